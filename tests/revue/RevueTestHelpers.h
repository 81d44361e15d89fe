// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the review window's tests share: its saved games, finding its parts, keys and clicks.

#include <QApplication>
#include <QObject>
#include <QString>
#include <QTest>

#include "RevueTestGames.h"
#include "UQuorvelRevueBoard.h"

namespace Quorvel::Test {

// The part of a window named Name (any, without a name); the test stops when there is none.
template <class T> T* Find(const QObject* Window, const char* Name = nullptr) {
    T* part = Name ? Window->findChild<T*>(QString::fromLatin1(Name)) : Window->findChild<T*>();
    if (!part) {
        qFatal("no part named %s", Name ? Name : "(any)");
    }
    return part;
}

// A key to the focused control, as a player's key goes, else to Window.
inline void KeyToFocus(QWidget* Window, int Key, Qt::KeyboardModifiers Modifiers = {}) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Window,
                    static_cast<Qt::Key>(Key), Modifiers);
}

// A click in the middle of column Column (1..7) of the review board.
inline void ClickColumn(TQuorvelRevueBoard* Board, int Column) {
    const QRect r = Board->BoardRect();
    const QPoint at(static_cast<int>(r.left() + (Column - 0.5) * r.width() / ColumnCount),
                    r.center().y());
    QTest::mouseClick(Board, Qt::LeftButton, {}, at);
}

} // namespace Quorvel::Test
