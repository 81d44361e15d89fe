// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Exact scores of positions under perfect play by both sides, as UQuorvelScore.h defines them.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "UQuorvelIndexedArray.h"
#include "UQuorvelPosition.h"
#include "UQuorvelScore.h"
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

using TColumnScores = TIndexedArray<int, 1, TPosition::Width>;

// Thrown out of a search once its stop flag is raised; the table keeps only what was proved.
struct ESearchStopped {};

class TSolver {
public:
    // A table of 2^TableLog2 entries of 8 bytes; UseBook false searches every position.
    explicit TSolver(int TableLog2 = 24, bool UseBook = true);
    // Searches with a table that other solvers may use at the same time.
    TSolver(TTransTable& Shared, bool UseBook);
    ~TSolver();

    // P must not hold a four already. A full board scores 0.
    int Solve(const TPosition& P);
    // The score of each column: NoScore when full, a four at once as that win.
    TColumnScores ScoreMoves(const TPosition& P);
    int ScoreMove(const TPosition& P, int Column); // one column of ScoreMoves, 1..7
    // 1 the side to move can force a win, 0 a draw, -1 a loss; cheaper than Solve.
    int WinDrawLoss(const TPosition& P);

    std::uint64_t Explored() const { return ExploredCount; } // calls of the search so far
    void ResetExplored() { ExploredCount = 0; }
    void ClearTable() {
        Table.Clear();
        EndgameTable.Clear();
    }
    std::size_t TableBytes() const { return Table.Bytes(); }
    // While *Flag is true, searches throw ESearchStopped within a few thousand positions.
    void SetStopFlag(const std::atomic<bool>* Flag) { Stop = Flag; }
    bool UsesBook() const { return UseBook; }
    // Searches throw ESearchStopped once Explored() reaches Limit, checked as often as the
    // stop flag: a budget that does not depend on the machine's speed.
    void SetExploredLimit(std::uint64_t Limit) { ExploredLimit = Limit; }
    // While *Flag is true, searches throw ESearchStopped as for the stop flag: whoever lent
    // this thread wants it back. nullptr for none.
    void SetYieldFlag(const std::atomic<bool>* Flag) { Yield = Flag; }
    bool StopRaised() const {
        return (Stop && Stop->load(std::memory_order_relaxed)) ||
               (Yield && Yield->load(std::memory_order_relaxed));
    }
    // Call() once, from inside the search, when After more positions than now have been
    // explored (checked as often as the stop flag): a search that has shown itself long.
    // Call must not throw. An empty Call cancels it.
    void SetLongSearch(std::uint64_t After, std::function<void()> Call);
    void SetUseBook(bool Use);

    // Threads inside a search of any solver now, and the most at once since the last reset:
    // counted where the search starts and ends, whoever called it.
    static int SearchingThreads();
    static int MostSearchingThreads();
    static void ResetMostSearchingThreads();

    // For threads that search one position together on a shared table: Helper > 0 orders the
    // moves near the root in its own way, so that the threads part ways and fill the table
    // for each other; 0 is the usual order. Every score stays exact.
    void SetHelper(unsigned Helper) { HelperNumber = Helper; }
    // While *Flag is true, searches throw ESearchStopped as for the stop flag: another thread
    // has the answer. nullptr for none.
    void SetRaceFlag(const std::atomic<bool>* Flag) { Race = Flag; }

    // The parts of Solve, for threads that share one position's search. True with the score
    // when P needs no search: a full board, a four at once, a book position.
    bool Immediate(const TPosition& P, int& Score);
    // Otherwise the score lies in LeastScore..MostScore, and Probe(P, Value) is at most Value
    // when the score is (an upper bound of it then), and a lower bound above Value when not.
    static int LeastScore(const TPosition& P);
    // LeastScore, or more when the book proves more: one ball past the book, P's score is at
    // least minus that of every position its last ball may have been dropped on.
    int KnownLeast(const TPosition& P) const;
    static int MostScore(const TPosition& P);
    int Probe(const TPosition& P, int Value);
    // The value to probe next when the score lies in Min..Max, Min < Max.
    static int ProbeValue(int Min, int Max);

    // Tells the table that what a stopped search had entered is no longer searched; after
    // it, the solver touches its table no more until its next search, its end included.
    void LeaveEntered();

private:
    std::unique_ptr<TTransTable> OwnTable;
    TTransTable& Table;
    TLocalTable EndgameTable; // this solver's own, for the positions Endgame searches
    bool UseBook;
    int BookMoves; // BookDepth(), -1 without the book: read once, not at every table miss
    std::uint64_t ExploredCount = 0;
    const std::atomic<bool>* Stop = nullptr;
    std::uint64_t ExploredLimit = UINT64_MAX;
    unsigned HelperNumber = 0;
    const std::atomic<bool>* Race = nullptr;
    const std::atomic<bool>* Yield = nullptr;
    std::uint64_t LongAt = UINT64_MAX;
    std::function<void()> Long;
    bool Inside = false; // counted in SearchingThreads()
    void EnterSearch();
    void LeaveSearch();
    void Checkpoint(); // every few thousand positions; throws ESearchStopped to stop
    int RootMoves = 0; // balls of the position Solve was called on
    // The positions this solver told the table it is searching, innermost last; a stopped
    // search leaves them entered until the next probe or the solver's end.
    std::uint64_t Entered[TPosition::Cells];
    int EnteredCount = 0;

    // Threats: P.OpponentThreats(), which the caller has at hand from ordering the moves.
    QUORVEL_SEARCH_CLONES int Negamax(const TPosition& P, std::uint64_t Threats, int Alpha,
                                      int Beta);
    // Negamax for the positions near the end.
    QUORVEL_SEARCH_CLONES int Endgame(const TPosition& P, std::uint64_t Threats, int Alpha,
                                      int Beta);
    void CountPosition(); // throws ESearchStopped when the search must stop
};

} // namespace Quorvel
