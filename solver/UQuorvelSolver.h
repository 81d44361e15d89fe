// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Exact scores of positions under perfect play by both sides.
//
// A score is seen from the side to move: 0 a draw; when the side to move can force a win,
// 22 minus its own balls on the board once its winning ball has dropped; when the opponent
// can, the same count for the opponent, negated. The empty board scores +1.

#include <atomic>
#include <cstdint>
#include <memory>

#include "UQuorvelIndexedArray.h"
#include "UQuorvelPosition.h"
#include "UQuorvelTransTable.h"

// The search in two copies, one for processors that count bits in one instruction and one for
// any other, chosen when the program is loaded. Not under ThreadSanitizer, whose
// instrumentation of the chooser runs before its run-time is ready.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUORVEL_THREAD_SANITIZER
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define QUORVEL_THREAD_SANITIZER
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(QUORVEL_THREAD_SANITIZER)
#define QUORVEL_SEARCH_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define QUORVEL_SEARCH_CLONES
#endif

namespace Quorvel {

inline constexpr int NoScore = -100; // a full column in TColumnScores
using TColumnScores = TIndexedArray<int, 1, TPosition::Width>;

// Thrown out of a search once its stop flag is raised; the table keeps only what was proved.
struct ESearchStopped {};

class TSolver {
public:
    // A table of 2^TableLog2 entries of 8 bytes; UseBook false searches every position.
    explicit TSolver(int TableLog2 = 24, bool UseBook = true);
    // Searches with a table that other solvers may use at the same time.
    TSolver(TTransTable& Shared, bool UseBook);

    // P must not hold a four already. A full board scores 0.
    int Solve(const TPosition& P);
    // The score of each column: NoScore when full, a four at once as that win.
    TColumnScores ScoreMoves(const TPosition& P);
    int ScoreMove(const TPosition& P, int Column); // one column of ScoreMoves, 1..7
    // 1 the side to move can force a win, 0 a draw, -1 a loss; cheaper than Solve.
    int WinDrawLoss(const TPosition& P);

    std::uint64_t Explored() const { return ExploredCount; } // calls of the search so far
    void ResetExplored() { ExploredCount = 0; }
    void ClearTable() { Table.Clear(); }
    std::size_t TableBytes() const { return Table.Bytes(); }
    // While *Flag is true, searches throw ESearchStopped within a few thousand positions.
    void SetStopFlag(const std::atomic<bool>* Flag) { Stop = Flag; }
    // Searches throw ESearchStopped once Explored() reaches Limit, checked as often as the
    // stop flag: a budget that does not depend on the machine's speed.
    void SetExploredLimit(std::uint64_t Limit) { ExploredLimit = Limit; }

private:
    std::unique_ptr<TTransTable> OwnTable;
    TTransTable& Table;
    bool UseBook;
    std::uint64_t ExploredCount = 0;
    const std::atomic<bool>* Stop = nullptr;
    std::uint64_t ExploredLimit = UINT64_MAX;

    // Threats: P.OpponentThreats(), which the caller has at hand from ordering the moves.
    QUORVEL_SEARCH_CLONES int Negamax(const TPosition& P, std::uint64_t Threats, int Alpha,
                                      int Beta);
};

} // namespace Quorvel
