// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The perfect-play review of a game: what each mover could force, and what the move played
// kept of it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "UQuorvelBoardSize.h"
#include "UQuorvelGrade.h"
#include "UQuorvelPosition.h"
#include "UQuorvelSolver.h"

namespace Quorvel {

enum class TReviewResult { Player1, Player2, Draw, Unfinished };

// A game to review: the column of each move in order, and the names as the game keeps them
// (Windows-1252 bytes).
struct TGame {
    std::vector<int> Moves;
    std::string Player1Name;
    std::string Player2Name;
    bool operator==(const TGame&) const = default;
};

struct TMoveReview {
    int Number = 0; // 1..MoveCount
    int Player = 0; // 1 or 2
    int Column = 0; // 1..7
    TVerdict Verdict = TVerdict::AfterEnd;
    TGrade Grade = TGrade::Best; // how good the move was; known once Scored
    TColumnScores Scores{}; // from the mover's side, NoScore for a full column; not after the end
    int Score = 0;          // Scores[Column]
    int Forced = 0;         // the best of Scores: what the mover could force before the move
    bool Scored = false;    // Scores, Score, Forced and Verdict are known; never after the end
};

struct TGameReview {
    TGame Game;
    std::vector<TMoveReview> Moves; // one per move of the game
    TReviewResult Result = TReviewResult::Unfinished;
    int EndMove = 0;       // the move that made the first four, 0 if none
    int Decisive = 0;      // number of the decisive mistake, 0 if none or not known yet
    bool Complete = false; // every move before the end is scored
};

// Columns of Move scoring Move.Forced; empty after the end.
std::vector<int> BestColumns(const TMoveReview& Move);
// Columns of Move that keep the outcome the mover could force.
std::vector<int> KeepingColumns(const TMoveReview& Move);

// A move list replayed from the empty board: the one replay every face of the review uses.
struct TReplay {
    TPosition Position; // after the moves played
    int Played = 0;     // moves played
    int EndMove = 0;    // the move that made the first four, 0 if none did
};
// Plays the first Count moves of Moves (all of them when it has fewer): a column off the board
// or full ends the replay there, and so does the first four when StopAtFour.
TReplay Replay(const std::vector<int>& Moves, int Count, bool StopAtFour);

// Position after the first Count moves of Game, replayed without judging: moves after a four
// are played too, as the board after them shows them.
TPosition PositionAfter(const TGame& Game, int Count);

// The moves of Game with its result and the moves after its end, nothing scored yet.
TGameReview StartReview(const TGame& Game);
// Judges the scored moves of Review from their scores. The decisive mistake is the last
// mistake, known once every move after it is scored.
void JudgeMoves(TGameReview& Review);

struct TReviewProgress {
    int Done;    // moves analysed so far
    int Total;   // moves to analyse
    int Current; // the first move not analysed yet, 0 once all are
};
using TProgressReport = std::function<void(const TReviewProgress&)>;

// The table of a review whose searches start past an 11-ball book, and of any other, for
// the program to state to the search service. The first is small enough to stay near the
// processors: measured on the bench games on two CPUs, 16 MB in place of 128 MB took the
// median review from 0.15 s to 0.09 s, for 1 % more positions.
inline constexpr std::size_t BookReviewTableBytes = std::size_t{16} << 20;
inline constexpr std::size_t DefaultReviewTableBytes = std::size_t{128} << 20;
// The one of the two a review with UseBook or not needs, from the book built in.
std::size_t ReviewTableBytes(bool UseBook);

struct TReviewOptions {
    int Threads = 0; // at most; 0: the search service's budget
    bool UseBook = true;
    bool LatestFirst = false; // score the last moves first: they are the quickest
    // Raised: the review ends within milliseconds and returns what it has.
    const std::atomic<bool>* Stop = nullptr;
    // From the calling thread about ten times a second while the review runs, and at the end.
    TProgressReport Progress;
    // From a worker thread, as soon as a move's seven scores are known; Move is judged as far
    // as it can be alone (never Decisive).
    std::function<void(const TMoveReview& Move)> MoveScored;
    // When set, gets the positions the review's searches explored added.
    std::uint64_t* Explored = nullptr;
};

// Reviews every move of Game before its end, one task a column, by the search service at the
// calling thread's priority: on the calling thread, and on the service's helpers once long;
// a thread with no task left joins the columns still searched. Threads that cannot be had
// mean fewer; throws std::bad_alloc only when not even one search can run.
TGameReview ReviewGame(const TGame& Game, const TReviewOptions& Options = {});

struct TLineOptions {
    bool Columns = false; // the seven column scores in place of the score
    bool Stats = false;   // positions explored and microseconds after them
    bool UseBook = true;  // false: every position searched
    bool Score = true;    // false: no score, only what Answer writes
    // When set, writes more of the line's answer after the score: given the line's position,
    // which may be over.
    std::function<void(std::ostream& Out, const TPosition& P)> Answer;
};

// Longer lines are reported as bad and skipped: a line is a move string and a few words.
inline constexpr std::size_t MaxLineBytes = 1000;

enum class TLinesResult {
    AllGood,
    SomeBad,     // some line was reported as bad; the others were scored
    WriteFailed, // Out refused a line: the lines after it were not read
};

// Reads lines whose first field is a move string, "-" for the empty board, and writes each
// one's move string and score to Out, flushed at once; a bad line is reported on Errors with
// its number. A line ends at LF, CR or CR LF; blank lines are skipped. A string that ends on
// a four scores as the loss it is, with no column to play. A failed read is an end of In:
// the caller, who knows the file, reports it.
TLinesResult ScoreLines(std::istream& In, std::ostream& Out, std::ostream& Errors,
                        const TLineOptions& Options);
} // namespace Quorvel
