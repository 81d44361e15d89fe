// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelPractice.h"

#include <algorithm>
#include <cassert>

#include "UQuorvelReport.h"

namespace Quorvel {

namespace {

// Turns the poorly graded moves of a review into questions and runs a player through them one at a
// time. PracticeQuestions copies into each question its position, scores and best columns, so an
// answer is graded from those scores with no new search. TPractice adds an index to the open
// question and flags that belong to it alone: AnswerColumn and ShowSolution set them, NextQuestion
// clears them. The result of the first try stays in the question itself, where the summary and
// RetryMissed read it.
bool Chosen(TPracticePlayers Players, int Player) {
    switch (Players) {
    case TPracticePlayers::Player1:
        return Player == 1;
    case TPracticePlayers::Player2:
        return Player == 2;
    case TPracticePlayers::Both:
        break;
    }
    return true;
}

// Holds only for a question that is not lost: a lost one also has KeepWin false and would read as
// a draw.
const char* KeptText(const TPracticeQuestion& Question) {
    return Question.KeepWin ? "la victoire" : "le nul";
}

// What a right answer does: "garde la victoire", "garde le nul", "résiste le plus longtemps".
std::string Goal(const TPracticeQuestion& Question) {
    return Question.Lost ? "résiste le plus longtemps" : std::string("garde ") + KeptText(Question);
}

// The first try decides the record; later ones are for learning only.
void RecordTry(TPractice& Practice, bool Right) {
    // A wrong answer followed by a right one stays recorded as missed. ShowSolution comes through
    // here too, with Right false, so asking for the solution first uses up the try.
    if (!Practice.Tried) {
        Practice.Tried = true;
        Practice.Questions[Practice.Current].RightAtFirstTry = Right;
    }
}

} // namespace

std::vector<TPracticeQuestion> PracticeQuestions(const TGameReview& Review,
                                                 TPracticePlayers Players) {
    std::vector<TPracticeQuestion> questions;
    for (const TMoveReview& move : Review.Moves) {
        // Grades run from best to worst, so anything up to Good is no fault. An unscored move is
        // dropped before its grade is looked at.
        if (!move.Scored || move.Grade <= TGrade::Good || !Chosen(Players, move.Player)) {
            continue;
        }
        TPracticeQuestion question;
        question.Number = move.Number;
        question.Player = move.Player;
        question.Played = move.Column;
        // Move 7 is asked again from the position after 6 moves, where its player is to move.
        question.Before = PositionAfter(Review.Game, move.Number - 1);
        // The sign of Forced picks the goal: above 0 a win to keep, below 0 a loss to delay, and 0
        // leaves both flags false, which asks for the draw.
        question.KeepWin = move.Forced > 0;
        question.Lost = move.Forced < 0;
        question.Scores = move.Scores;
        question.Best = BestColumns(move);
        questions.push_back(question);
    }
    return questions;
}

TPractice StartPractice(const TGameReview& Review, TPracticePlayers Players) {
    TPractice practice;
    practice.Questions = PracticeQuestions(Review, Players);
    return practice;
}

bool PracticeOver(const TPractice& Practice) {
    return Practice.Current >= Practice.Questions.size();
}

const TPracticeQuestion& OpenQuestion(const TPractice& Practice) {
    // The assert is gone when NDEBUG is defined, so callers must test PracticeOver first, as those
    // here do. The reference points into Practice.Questions and lasts only while that vector is
    // not resized.
    assert(!PracticeOver(Practice));
    return Practice.Questions[Practice.Current];
}

std::string QuestionText(const TPracticeQuestion& Question) {
    return "Trouvez une colonne qui " + Goal(Question);
}

TPracticeAnswer AnswerColumn(TPractice& Practice, int Column) {
    TPracticeAnswer answer;
    // Returns the default answer, Refused with no text. Like the full column below, it leaves
    // before RecordTry, so the first try is still to come.
    if (PracticeOver(Practice) || !TColumnScores::InRange(Column)) {
        return answer;
    }
    const TPracticeQuestion& question = OpenQuestion(Practice);
    const std::string column = "Colonne " + std::to_string(Column);
    const int score = question.Scores[Column];
    if (score == NoScore) {
        answer.Text = "La colonne " + std::to_string(Column) + " est pleine.";
        return answer;
    }
    const TGrade grade = GradeOf(question.Scores, Column, question.Before.MoveCount());
    const bool right = grade <= TGrade::Good;
    RecordTry(Practice, right);
    // Once solved, the question stays solved, even if a worse column is tried afterwards.
    Practice.Solved = Practice.Solved || right;
    const std::string goal = Goal(question);
    if (grade == TGrade::Best) {
        answer.Kind = TAnswerKind::Best;
        answer.Text = column + " : " + goal +
                      (question.Best.size() == 1 ? ", c'est le meilleur coup."
                                                 : ", c'est un des meilleurs coups.");
        return answer;
    }
    answer.Kind = right ? TAnswerKind::Keeps : TAnswerKind::Wrong;
    // Best has already returned, so right now means a Good column. Lost is tested first because
    // goal and KeptText speak of keeping a result in the branches after it.
    if (question.Lost) {
        // Every column loses: say how soon.
        answer.Text = column + " : " + OutcomeSentence(score, question.Before.MoveCount()) +
                      (right ? ", un bon coup, mais un meilleur résiste plus longtemps."
                             : ". Essayez encore.");
    } else if (right) {
        // Only a win can be kept more slowly: every column keeping a draw scores the same.
        answer.Text = column + " : " + goal + ", mais un meilleur coup gagne plus vite.";
    } else if (Outcome(score) == 1) {
        answer.Text = column + " : " + goal + ", mais bien plus tard. Essayez encore.";
    } else {
        answer.Text = column + " : ne garde pas " + KeptText(question) + ". Essayez encore.";
    }
    return answer;
}

std::string ShowSolution(TPractice& Practice) {
    if (PracticeOver(Practice)) {
        return {};
    }
    // Changes nothing if an answer was already given: that first try stands.
    RecordTry(Practice, false);
    Practice.SolutionShown = true;
    const std::vector<int>& best = OpenQuestion(Practice).Best;
    return (best.size() == 1 ? "Meilleure colonne : " : "Meilleures colonnes : ") +
           ColumnList(best);
}

void NextQuestion(TPractice& Practice) {
    if (PracticeOver(Practice)) {
        return;
    }
    // After the last question Current equals the size, which is what PracticeOver tests. The three
    // flags must be cleared with each step, or the next question would start as already tried.
    ++Practice.Current;
    Practice.Tried = false;
    Practice.Solved = false;
    Practice.SolutionShown = false;
}

int RightAtFirstTryCount(const TPractice& Practice) {
    // Questions not reached yet count as missed, since RightAtFirstTry starts false.
    return static_cast<int>(std::ranges::count_if(
        Practice.Questions, [](const TPracticeQuestion& Q) { return Q.RightAtFirstTry; }));
}

TPractice RetryMissed(const TPractice& Done) {
    TPractice again;
    // Works on copies, so Done keeps its record. The new practice starts at question 0 with its
    // flags clear, and each question brings its scores along.
    for (TPracticeQuestion question : Done.Questions) {
        if (!question.RightAtFirstTry) {
            question.RightAtFirstTry = false;
            again.Questions.push_back(question);
        }
    }
    return again;
}

std::string PracticeSummary(const TPractice& Practice) {
    if (Practice.Questions.empty()) {
        return "Aucune faute à corriger";
    }
    // The total is glued in after the noun, while the number of right first tries decides between
    // singular and plural: 1 out of 5 takes the singular.
    const std::string out = " sur " + std::to_string(Practice.Questions.size());
    return Plural(RightAtFirstTryCount(Practice), "faute" + out + " corrigée du premier coup",
                  "fautes" + out + " corrigées du premier coup");
}

} // namespace Quorvel
