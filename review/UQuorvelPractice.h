// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Practice on the moves of a reviewed game graded below "bon coup": each one asked again from
// the position before it, until a column graded "bon coup" or better is found.

#include <cstddef>
#include <string>
#include <vector>

#include "UQuorvelPosition.h"
#include "UQuorvelReview.h"
#include "UQuorvelSolver.h"

namespace Quorvel {

enum class TPracticePlayers { Player1, Player2, Both };

struct TPracticeQuestion {
    int Number = 0;               // the move to play again, 1..42
    int Player = 0;               // 1 or 2: who made it, and who is to move in Before
    int Played = 0;               // the column played then
    TPosition Before;             // the position after move Number - 1
    bool KeepWin = false;         // the mover could force a win
    bool Lost = false;            // the mover was lost: the longest resistance is asked
    TColumnScores Scores{};       // the move's scores, from the mover's side
    std::vector<int> Best;        // the columns of the best score
    bool RightAtFirstTry = false; // set by the first answer, unless the solution came first
};

enum class TAnswerKind {
    Refused, // a full column, a column off the board, or no question open: not a try
    Wrong,   // graded below "bon coup"
    Keeps,   // a "bon coup": a little slower or shorter than the best columns
    Best,    // one of the best columns
};

struct TPracticeAnswer {
    TAnswerKind Kind = TAnswerKind::Refused;
    std::string Text; // to show and announce, UTF-8
};

struct TPractice {
    std::vector<TPracticeQuestion> Questions; // in move order
    std::size_t Current = 0;    // the open question; Questions.size() once all are done
    bool Tried = false;         // the open question has had an answer or its solution
    bool Solved = false;        // a column keeping the outcome was given for it
    bool SolutionShown = false; // its best columns were asked for
};

// The scored moves graded below "bon coup" of the chosen player or players, in move order.
std::vector<TPracticeQuestion> PracticeQuestions(const TGameReview& Review,
                                                 TPracticePlayers Players);
TPractice StartPractice(const TGameReview& Review, TPracticePlayers Players);

bool PracticeOver(const TPractice& Practice);
// The open question; not once the practice is over.
const TPracticeQuestion& OpenQuestion(const TPractice& Practice);

// "Trouvez une colonne qui garde la victoire", "… le nul", or "… qui résiste le plus
// longtemps".
std::string QuestionText(const TPracticeQuestion& Question);

// Column 1..7 answered to the open question: "Colonne 3 : garde la victoire, c'est le
// meilleur coup.", "Colonne 6 : ne garde pas la victoire. Essayez encore.", "Colonne 2 : perd
// en 1 coup. Essayez encore." A column graded "bon coup" or better is right. Any column may
// be tried again, as often as wanted; only the first try is recorded.
TPracticeAnswer AnswerColumn(TPractice& Practice, int Column);

// The best columns of the open question, "Meilleures colonnes : 3 et 5"; asked before any
// answer, the question counts as not found at the first try. Empty once the practice is over.
std::string ShowSolution(TPractice& Practice);

// On to the next question, answered or not; a question left without an answer was not found
// at the first try.
void NextQuestion(TPractice& Practice);

int RightAtFirstTryCount(const TPractice& Practice);
// A practice on the questions of Done not found at the first try, asked again from the
// first; none when all were.
TPractice RetryMissed(const TPractice& Done);
// "3 erreurs sur 5 corrigées du premier coup", "1 erreur sur 1 corrigée du premier coup";
// "Aucune erreur à corriger" when there was no question.
std::string PracticeSummary(const TPractice& Practice);

} // namespace Quorvel
