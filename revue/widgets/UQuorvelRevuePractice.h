// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The panel of practice in the review window: what the model's practising activity says and
// the commands that ask it on; the form hides what would give the answer away.

#include <QWidget>

#include "UQuorvelPractice.h"
#include "UQuorvelRevueControls.h"

class QLabel;
class QPushButton;

namespace Quorvel {

class TQuorvelRevueModel;

class TQuorvelRevuePractice : public QWidget {
    Q_OBJECT
public:
    // Shows the model's practising activity and asks it to change.
    explicit TQuorvelRevuePractice(TQuorvelRevueModel* Model);

    void Entered(); // shown for a new practice: the names in place, the focus on a button
    const TPractice& Questions() const; // the activity's, for the tests

private:
    void ShowState();

    TQuorvelRevueModel* Model;
    QLabel* TitleLabel = nullptr;    // "Question 2 sur 5 : coup 8, Marc"
    QLabel* ColoursLabel = nullptr;  // who has which balls
    QLabel* QuestionLabel = nullptr; // the question, then the summary; announced
    QLabel* AnswerLabel = nullptr;   // what the last answer or the solution says; announced
    QPushButton* SolutionBtn = nullptr;
    QPushButton* NextBtn = nullptr;
    QPushButton* EndBtn = nullptr;
    QPushButton* WhyBtn = nullptr;   // after a wrong answer: its refutation on the board
    QPushButton* RetryBtn = nullptr; // at the end: the questions missed at the first try
    QLabel* WhyLabel = nullptr;      // the refutation in words
    TLineSteps Steps;                // the refutation one ball at a time
};

} // namespace Quorvel
