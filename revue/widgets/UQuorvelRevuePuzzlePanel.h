// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The panel of puzzles in the review window: what the model's puzzle activity says, and the
// commands that ask it on.

#include <QWidget>

class QLabel;
class QPushButton;

namespace Quorvel {

class TQuorvelRevueModel;

class TQuorvelRevuePuzzlePanel : public QWidget {
    Q_OBJECT
public:
    // Shows the model's puzzle activity and asks it to change.
    explicit TQuorvelRevuePuzzlePanel(TQuorvelRevueModel* Model);

    void Entered(); // shown: the first puzzle said, the focus on a button

private:
    void ShowState();

    TQuorvelRevueModel* Model;
    QLabel* TitleLabel = nullptr;  // "Les jaunes jouent et gagnent en 3 coups"; announced
    QLabel* OriginLabel = nullptr; // "de votre partie du 12 décembre"
    QLabel* RatingLabel = nullptr;
    QLabel* AnswerLabel = nullptr; // the last move's verdict; announced
    QLabel* HintLabel = nullptr;
    QLabel* SolutionLabel = nullptr;
    QPushButton* HintBtn = nullptr;
    QPushButton* SolutionBtn = nullptr;
    QPushButton* BackBtn = nullptr; // ◀ the solution's last ball taken back
    QPushButton* OnBtn = nullptr;   // ▶ its next ball
    QPushButton* NextBtn = nullptr;
    QPushButton* EndBtn = nullptr;
};

} // namespace Quorvel
