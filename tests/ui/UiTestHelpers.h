// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Starting the windows for a test, and answering the modal windows a handler opens, in
// order, while the real boxes run.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>

#include "UQuorvelGlobals.h"
#include "UQuorvelMain.h"
#include "UQuorvelPlayers.h"

namespace Quorvel::Test {

struct TSeenBox {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QStringList Buttons;
    QString DefaultButton;
    Qt::TextFormat Format = Qt::AutoText;
    QPoint Centre;
};

class TModalAnswers {
public:
    using TAnswer = std::function<void(QWidget*)>;

    TModalAnswers() {
        Timer.setInterval(5);
        QObject::connect(&Timer, &QTimer::timeout, [this] { Poll(); });
        Timer.start();
    }

    // Each answer must close the window it is given.
    void Push(TAnswer Answer) { Queue.push_back(std::move(Answer)); }

    // A message box answered with Key; what it showed lands in Seen.
    void PushKey(Qt::Key Key) {
        Push([this, Key](QWidget* Window) {
            Record(Window);
            QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier);
            QApplication::sendEvent(Window->focusWidget() ? Window->focusWidget() : Window, &press);
        });
    }

    bool Done() const { return Queue.empty(); }
    std::vector<TSeenBox> Seen;

private:
    void Record(QWidget* Window) {
        TSeenBox seen;
        seen.Title = Window->windowTitle();
        seen.Centre = Window->geometry().center();
        if (auto* box = qobject_cast<QMessageBox*>(Window)) {
            seen.Text = box->text();
            seen.Icon = box->icon();
            seen.Format = box->textFormat();
            for (QAbstractButton* button : box->buttons()) {
                seen.Buttons << button->text();
            }
            if (box->defaultButton()) {
                seen.DefaultButton = box->defaultButton()->text();
            }
        }
        Seen.push_back(seen);
    }

    void Poll() {
        QWidget* window = QApplication::activeModalWidget();
        // Wait until it has the focus, as a person would see it.
        if (Queue.empty() || !window || !window->isVisible() || !window->isActiveWindow()) {
            return;
        }
        TAnswer answer = std::move(Queue.front());
        Queue.pop_front();
        answer(window);
        // An answer that failed part-way leaves its window open: fail the test, do not hang.
        // A window reopened and answered since is left alone.
        const int answered = ++Answered;
        QTimer::singleShot(3000, window, [this, window, answered] {
            if (Answered == answered && window->isVisible()) {
                window->close();
            }
        });
    }

    int Answered = 0;
    QTimer Timer;
    std::deque<TAnswer> Queue;
};

// Base of the widget test classes: each test gets the two windows started afresh, with the
// default names, and fails if a modal window it expected never opened.
class TWindowTest : public QObject {
    Q_OBJECT

protected:
    TModalAnswers* Answers = nullptr;

private slots:
    void init() {
        Player1Name = "Joueur 1";
        Player2Name = "Joueur 2";
        Answers = new TModalAnswers;
        QuorvelForm = new TQuorvelForm;
        PlayersForm = new TPlayersForm(QuorvelForm);
        QuorvelForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(QuorvelForm));
    }
    void cleanup() {
        QVERIFY2(Answers->Done(), "an expected modal window never opened");
        delete QuorvelForm; // owns the players dialog
        QuorvelForm = nullptr;
        PlayersForm = nullptr;
        delete Answers;
    }
};

} // namespace Quorvel::Test
