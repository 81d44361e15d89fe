// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Practice in the review window: each mistake of the chosen player asked again on the board
// from the position before it, while the form hides what would give the answer away.

#include <QWidget>

#include "UQuorvelPractice.h"

class QLabel;
class QPushButton;

namespace Quorvel {

class TQuorvelRevueBoard;
class TQuorvelRevueModel;

class TQuorvelRevuePractice : public QWidget {
    Q_OBJECT
public:
    // Shows its questions on Board, from the review in Model.
    TQuorvelRevuePractice(const TQuorvelRevueModel* Model, TQuorvelRevueBoard* Board);

    // Starts on the mistakes of Players in the model's review, which is complete.
    void Start(TPracticePlayers Players);
    void ColumnChosen(int Column); // 1..7, a click on the board or a key: an answer

    const TPractice& Questions() const { return Practice; }

signals:
    void Ended(); // the user asked for the review back

private:
    void SolutionBtnClick();
    void NextBtnClick();
    void ShowQuestion();
    void ShowScores(bool Shown);

    const TQuorvelRevueModel* Model;
    TQuorvelRevueBoard* Board;
    TPractice Practice;
    bool ScoresShown = false; // the open question's scores are on the board

    QLabel* TitleLabel = nullptr;    // "Question 2 sur 5 : coup 8, Marc"
    QLabel* ColoursLabel = nullptr;  // who has which balls
    QLabel* QuestionLabel = nullptr; // the question, then the summary; announced
    QLabel* AnswerLabel = nullptr;   // what the last answer or the solution says; announced
    QPushButton* SolutionBtn = nullptr;
    QPushButton* NextBtn = nullptr;
    QPushButton* EndBtn = nullptr;
};

} // namespace Quorvel
