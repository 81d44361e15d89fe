// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Practice in the review window: each mistake of the chosen player asked again on the board
// from the position before it; after a wrong answer its refutation can be played out, and at
// the end the questions missed at the first try asked again.

#include <QString>

#include "UQuorvelPractice.h"
#include "UQuorvelRevueActivity.h"
#include "UQuorvelRevueLine.h"

namespace Quorvel {

class TQuorvelRevuePractising : public TQuorvelRevueActivity {
    Q_OBJECT
public:
    explicit TQuorvelRevuePractising(TQuorvelRevueModel& Model);

    TRevueMode Mode() const override { return TRevueMode::Practice; }
    void ColumnChosen(int Column) override; // an answer
    void BuildScene(TBoardScene& Scene) const override;
    void End() override;

    // Starts on the mistakes of Players in the model's review, which is complete.
    void Start(TPracticePlayers Players);
    void ShowSolution();
    void Next();
    void Why(); // the last wrong answer's refutation played out on the board
    void Retry();
    // The refutation, stepped one ball at a time.
    void StepLine(int Steps) override { Refutation.StepBy(Steps); }
    bool CanStepLine(int Steps) const override;
    const TQuorvelRevueLine& RefutationLine() const { return Refutation; }

    const TPractice& Questions() const { return Practice; }
    bool Over() const { return PracticeOver(Practice); }
    // The words of its panel.
    QString Title() const;    // "Question 2 sur 5 : coup 8, Marc"
    QString Question() const; // the question, then the summary
    const QString& Answer() const { return AnswerText; }
    TAnswerKind AnswerKind() const { return LastKind; } // Refused for the solution or none
    QString WhyText() const;                            // the refutation in words
    bool CanWhy() const { return WrongColumn != 0; }
    bool CanRetry() const;

signals:
    void questionToAnnounce();
    void answerToAnnounce();

private:
    void OpenQuestion(bool Announce);

    TPractice Practice;
    bool ScoresShown = false; // the open question's scores are on the board
    QString AnswerText;
    TAnswerKind LastKind = TAnswerKind::Refused;
    TQuorvelRevueLine Refutation;
    int WrongColumn = 0; // the last wrong answer to the open question
};

} // namespace Quorvel
