// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The perfect-play review of the game in force: what each mover could force, and what the
// move played kept of it.

#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <vector>

#include "UQuorvelGlobals.h"
#include "UQuorvelPosition.h"
#include "UQuorvelSolver.h"

namespace Quorvel {

enum class TVerdict {
    Best,     // one of the best columns
    Good,     // keeps the outcome the mover could force, only slower or longer
    Mistake,  // gives away a win or a draw
    Decisive, // the last mistake: the outcome that could be forced never changed again
    AfterEnd, // played after a four, not analysed
};

enum class TReviewResult { Player1, Player2, Draw, Unfinished };

struct TMoveReview {
    int Number = 0; // 1..MoveCount
    int Player = 0; // 1 or 2
    int Column = 0; // 1..7
    TVerdict Verdict = TVerdict::AfterEnd;
    TColumnScores Scores{}; // from the mover's side, NoScore for a full column; not after the end
    int Score = 0;          // Scores[Column]
    int Forced = 0;         // the best of Scores: what the mover could force before the move
};

struct TGameReview {
    std::vector<TMoveReview> Moves; // one per move in force
    TReviewResult Result = TReviewResult::Unfinished;
    int EndMove = 0;  // the move that made the first four, 0 if none
    int Decisive = 0; // number of the decisive mistake, 0 if none
};

// -1, 0 or 1: the outcome a score stands for, from the same side.
inline int Outcome(int Score) {
    return (Score > 0) - (Score < 0);
}

// Columns of Move scoring Move.Forced; empty after the end.
std::vector<int> BestColumns(const TMoveReview& Move);
// Columns of Move that keep the outcome the mover could force.
std::vector<int> KeepingColumns(const TMoveReview& Move);

// Position after the first Count moves in force, 0 <= Count <= MoveCount, replayed without
// judging: moves after a four are played too.
TPosition PositionAfter(int Count);

struct TReviewProgress {
    int Done;    // moves analysed so far
    int Total;   // moves to analyse
    int Current; // the first move not analysed yet, 0 once all are
};
using TProgressReport = std::function<void(const TReviewProgress&)>;

// Threads that ReviewGame uses by default: one a core.
int ReviewThreads();
// Table size (log2 of entries) for each of Threads solvers, so that all fit in 512 MiB.
int TableLog2For(int Threads);

// Reviews Moves[1..MoveCount] on Threads threads, one solver each. Report, if set, is called
// from the calling thread about ten times a second while the review runs, and once at the end.
// Throws std::bad_alloc when the tables cannot be had.
TGameReview ReviewGame(int Threads, const TProgressReport& Report = {});

struct TLineOptions {
    bool Columns = false; // the seven column scores in place of the score
    bool Stats = false;   // positions explored and microseconds after them
};

// Reads lines whose first field is a move string and writes each one's move string and score
// to Out; a bad move string is reported on Errors with its line number. Blank lines are
// skipped. A string that ends on a four scores as the loss it is, with no column to play.
// Returns false if some line was bad.
bool ScoreLines(std::istream& In, std::ostream& Out, std::ostream& Errors,
                const TLineOptions& Options);

} // namespace Quorvel
