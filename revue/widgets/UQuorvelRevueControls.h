// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The small parts the review window's form and panels are made of: its labels and notices
// and its boxes. The panels take them from here, never from the form.

#include <QString>

#include <functional>

class QBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QWidget;

namespace Quorvel {

class TQuorvelRevueLine;

// The property that marks a label as a notice, for the form's accessibility factory.
inline constexpr const char* NoticeProperty = "quorvelNotice";

// The program's name, in its window's title and over its boxes.
inline constexpr const char* RevueTitle = "QuorvelRevue";
// The one name of its saved games in its file dialogs.
QString RevueFileFilter();

// A word-wrapped plain-text label in the window's font, added to Layout.
QLabel* AddTextLabel(QLayout* Layout, int PixelHeight, bool Bold);
// The same, as a notification that screen readers speak wherever the focus is, each time it
// is announced.
QLabel* AddNotice(QLayout* Layout, int PixelHeight, bool Bold);
void Announce(QLabel* Notice);
// Shows an error in a box over Parent, as the game shows its own.
void ShowErrorBox(QWidget* Parent, const QString& Text);
// Asks Question over Parent; true when the user chose to go on.
bool ConfirmBox(QWidget* Parent, const QString& Question, const QString& GoOn);

// A line's steps: one ball back, where it is ("3 sur 9"), one ball on.
struct TLineSteps {
    QPushButton* Back = nullptr;
    QLabel* Where = nullptr;
    QPushButton* On = nullptr;
};
// Adds them to Layout, named Prefix + "BackBtn", "StepLabel", "OnBtn", with Ctrl+Left and
// Ctrl+Right on Panel (off while it is hidden); each click or key calls Step with -1 or +1.
TLineSteps AddLineSteps(QBoxLayout* Layout, QWidget* Panel, const QString& Prefix,
                        const std::function<void(int)>& Step);
// Shows where Line is stepped ("3/9", said "boule 3 sur 9"), hidden without Line, and
// which steps can be taken.
void ShowLineSteps(const TLineSteps& Steps, const TQuorvelRevueLine* Line, bool CanBack,
                   bool CanOn);

} // namespace Quorvel
