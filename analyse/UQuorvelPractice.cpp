// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelPractice.h"

#include <algorithm>
#include <cassert>

#include "UQuorvelReport.h"

namespace Quorvel {

namespace {

// Turns the mistakes of a review into questions and runs a practice session over them.
// PracticeQuestions copies what each question needs, StartPractice puts the list in a TPractice,
// and the caller then works through it with OpenQuestion, AnswerColumn or ShowSolution, and
// NextQuestion, until PracticeOver. Tried, Solved and SolutionShown describe the open question
// alone and are cleared by NextQuestion, while RightAtFirstTry stays with its question for
// PracticeSummary.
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

const char* KeptText(const TPracticeQuestion& Question) {
    return Question.KeepWin ? "la victoire" : "le nul";
}

// The first try decides the record; later ones are for learning only.
void RecordTry(TPractice& Practice, bool Right) {
    if (!Practice.Tried) {
        Practice.Tried = true;
        Practice.Questions[Practice.Current].RightAtFirstTry = Right;
    }
}

} // namespace

// Questions keep the order of the game. Scores and best columns are copied from the review, so
// judging an answer later needs no new search.
std::vector<TPracticeQuestion> PracticeQuestions(const TGameReview& Review,
                                                 TPracticePlayers Players) {
    std::vector<TPracticeQuestion> questions;
    for (const TMoveReview& move : Review.Moves) {
        const bool mistake =
            move.Verdict == TVerdict::Mistake || move.Verdict == TVerdict::Decisive;
        if (!move.Scored || !mistake || !Chosen(Players, move.Player)) {
            continue;
        }
        TPracticeQuestion question;
        question.Number = move.Number;
        question.Player = move.Player;
        question.Played = move.Column;
        // Number counts the mistake itself, so the board of the question stops one move earlier.
        question.Before = PositionAfter(Review.Game, move.Number - 1);
        // Every column of a lost position loses: a mistake kept a win or a draw.
        question.KeepWin = move.Forced > 0;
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

// A list without questions is over from the start.
bool PracticeOver(const TPractice& Practice) {
    return Practice.Current >= Practice.Questions.size();
}

// The reference points into Practice.Questions and holds only while that vector is left alone.
// Callers must test PracticeOver first: the assert vanishes when NDEBUG is defined.
const TPracticeQuestion& OpenQuestion(const TPractice& Practice) {
    assert(!PracticeOver(Practice));
    return Practice.Questions[Practice.Current];
}

std::string QuestionText(const TPracticeQuestion& Question) {
    return std::string("Trouvez une colonne qui garde ") + KeptText(Question);
}

// A session that is over, a column out of range and a full column all return before RecordTry, so
// none of them uses up the first try. Otherwise, in a question about keeping a win with scores 5,
// 2 and -1, the 5 is Best, the 2 Keeps and the -1 Wrong.
TPracticeAnswer AnswerColumn(TPractice& Practice, int Column) {
    TPracticeAnswer answer;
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
    const bool best = std::ranges::find(question.Best, Column) != question.Best.end();
    // Testing for exactly 0 is enough when a draw is to be kept: the best score there is a draw,
    // so no column can win.
    const bool keeps = Outcome(score) == (question.KeepWin ? 1 : 0);
    RecordTry(Practice, keeps);
    // Once solved, a question stays solved, even if a wrong column is tried afterwards.
    Practice.Solved = Practice.Solved || keeps;
    const std::string kept = KeptText(question);
    if (best) {
        answer.Kind = TAnswerKind::Best;
        answer.Text = column + " : garde " + kept +
                      (question.Best.size() == 1 ? ", c'est le meilleur coup."
                                                 : ", c'est un des meilleurs coups.");
    } else if (keeps) {
        // Only a win can be kept more slowly: every column keeping a draw scores the same.
        answer.Kind = TAnswerKind::Keeps;
        answer.Text = column + " : garde " + kept + ", mais un meilleur coup gagne plus vite.";
    } else {
        answer.Kind = TAnswerKind::Wrong;
        answer.Text = column + " : ne garde pas " + kept + ". Essayez encore.";
    }
    return answer;
}

std::string ShowSolution(TPractice& Practice) {
    if (PracticeOver(Practice)) {
        return {};
    }
    // Looking counts as a failed first try, unless a column was tried before: a right first answer
    // keeps its credit, and a right answer after looking earns none.
    RecordTry(Practice, false);
    Practice.SolutionShown = true;
    const std::vector<int>& best = OpenQuestion(Practice).Best;
    return (best.size() == 1 ? "Meilleure colonne : " : "Meilleures colonnes : ") +
           ColumnList(best);
}

// Moves on whether or not the question was solved. Current stops at Questions.size(), the value
// PracticeOver tests for.
void NextQuestion(TPractice& Practice) {
    if (PracticeOver(Practice)) {
        return;
    }
    ++Practice.Current;
    Practice.Tried = false;
    Practice.Solved = false;
    Practice.SolutionShown = false;
}

int RightAtFirstTryCount(const TPractice& Practice) {
    return static_cast<int>(std::ranges::count_if(
        Practice.Questions, [](const TPracticeQuestion& Q) { return Q.RightAtFirstTry; }));
}

std::string PracticeSummary(const TPractice& Practice) {
    if (Practice.Questions.empty()) {
        return "Aucune erreur à corriger";
    }
    // The total takes in every question, including those passed over without an answer.
    const std::string out = " sur " + std::to_string(Practice.Questions.size());
    return Plural(RightAtFirstTryCount(Practice), "erreur" + out + " corrigée du premier coup",
                  "erreurs" + out + " corrigées du premier coup");
}

} // namespace Quorvel
