// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The search service: the one owner of the process's searching threads and of its table.
//
// Every search of the process goes through it. Its threads are made once and parked between
// searches; one budget, the CPUs the process may run on, covers every search at once, so
// that no more threads search than there are CPUs; what the player waits for is served
// before background work, which gives its threads back when asked. A search starts on the
// calling thread and calls parked helpers in only once it has explored LongSearchPositions.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "UQuorvelPosition.h"
#include "UQuorvelSearchPool.h"
#include "UQuorvelSolver.h"
#include "UQuorvelTransTable.h"

namespace Quorvel {

enum class TSearchPriority {
    Waited,     // the player waits for it: the computer's move, a line asked for, labels
    Background, // the rest of a review
};

struct TSearchOptions {
    bool UseBook = true;
    const std::atomic<bool>* Stop = nullptr; // raised: ESearchStopped within milliseconds
    int Threads = 0; // at most this many threads, the calling one included; 0 for the budget
    std::uint64_t* Explored = nullptr; // when set, gets every thread's positions added
};

// Positions a search explores on the calling thread alone before it calls helpers in: about
// a millisecond, far more than waking a thread costs, and more than most positions need.
inline constexpr std::uint64_t LongSearchPositions = std::uint64_t{1} << 15;

// The table when the program states none: a review's past an 11-ball book.
inline constexpr std::size_t DefaultTableBytes = std::size_t{16} << 20;

class TSearchService {
public:
    static TSearchService& Instance(); // the process's one service
    ~TSearchService();                 // ends the parked threads
    TSearchService(const TSearchService&) = delete;
    TSearchService& operator=(const TSearchService&) = delete;

    // The program states its table's size before its first search; when the table is made
    // already and no search runs, it is made again. The system may give less (LargestTable).
    void SetTableBytes(std::size_t Bytes);
    std::size_t TableBytes(); // of the table, made now if not yet
    // Forgets every position; not while a search runs.
    void ClearTable();
    // The CPUs the process could run on when the service was made: its threads' budget.
    int Budget() const;

    // Exact scores, as TSolver's. P must not hold a four. Throws ESearchStopped once
    // Options.Stop is raised; std::bad_alloc when no search can be had at all.
    int Solve(const TPosition& P, const TSearchOptions& Options = {});
    TColumnScores ScoreMoves(const TPosition& P, const TSearchOptions& Options = {});
    // A pool's tasks (see TSearchPool); Done(task, score) once a task, from the thread that
    // scored it, which may be any of the service's.
    void Search(std::vector<TSearchTask> Tasks, const std::function<void(std::size_t, int)>& Done,
                const TSearchOptions& Options = {});
    // Work on the calling thread once one thread of the budget is its: a search with a solver
    // of the caller's own, which calls no helper in and is not asked to give its thread back.
    void Alone(const std::function<void()>& Work);

    // Runs Job on a parked thread of the service (made when none is idle, then kept), with
    // Priority for its searches. Job must not throw.
    void Run(TSearchPriority Priority, std::function<void()> Job);
    // The priority of the calling thread's searches.
    static TSearchPriority Priority();

    // Runs Wait (a wait for something else) with the calling thread's thread of the budget
    // given back; from inside a search (a task's Done), one is taken again before it goes on.
    static void Pause(const std::function<void()>& Wait);

    int Waiting(); // searches waiting for a thread of the budget now, for tests

private:
    friend class TSearchRequest;
    struct TImpl;
    TSearchService();
    std::unique_ptr<TImpl> Impl;
};

// While it lives, the calling thread's searches have Priority, and the thread of the budget
// the first of them takes is kept for the next until the request ends (or is asked back for
// a search of higher priority), so that a line of searches is not cut by background work.
class TSearchRequest {
public:
    explicit TSearchRequest(TSearchPriority Priority);
    ~TSearchRequest();
    TSearchRequest(const TSearchRequest&) = delete;
    TSearchRequest& operator=(const TSearchRequest&) = delete;

private:
    TSearchPriority Saved;
};

// One job at a time on a parked thread of the service: its stop flag, a generation so that a
// stopped job's late results can be told from the current one's, and its end waited for in
// one place. Tests may hold every job at its next checkpoint.
class TSearchLane {
public:
    explicit TSearchLane(TSearchPriority Priority = TSearchPriority::Waited);
    ~TSearchLane(); // stops and waits
    TSearchLane(const TSearchLane&) = delete;
    TSearchLane& operator=(const TSearchLane&) = delete;

    // Stops the job running, if any, then runs Job(Generation) with the lane's priority.
    int Start(std::function<void(int Generation)> Job);
    // Raises the stop flag, wakes a held job and waits for its end; a new generation.
    void Stop();
    void Join();                              // waits for the job's end
    bool Running() const { return Joinable; } // started, its end not waited for yet
    bool Current(int JobGeneration) const { return JobGeneration == Generation; }
    const std::atomic<bool>* StopFlag() const { return &Stopping; }

    // From the job: where a test may hold it. Returns at once unless held; a held job gives
    // its thread of the budget back and returns when released or stopped.
    void Checkpoint();
    static void Hold();
    static void Release();
    static int Held(); // jobs waiting at a checkpoint now

private:
    struct TEnd;
    TSearchPriority Priority;
    std::atomic<bool> Stopping = false;
    int Generation = 0;
    bool Joinable = false;
    std::shared_ptr<TEnd> End;
};

} // namespace Quorvel
