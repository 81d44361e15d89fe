// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Searches shared out among threads on one table, so that every thread works until the last
// score is known. The threads are the caller's: the search service lends them.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "UQuorvelPosition.h"

namespace Quorvel {

class TSolver;

// The CPUs this process may run on (its affinity), at least 1.
int AvailableCpus();

inline constexpr int NoBound = 1000; // in a TSearchTask's AtMost: nothing known

// One search of the pool: the score of Column in Position, or of Position itself when
// Column is 0. AtMost, when set, may hold a bound that some other search has proved by the
// time this task starts: its score is at most *AtMost, unless that is NoBound. The score of
// Position bounds each of its columns, and meets the best: a column known to reach it needs
// one probe less.
struct TSearchTask {
    TPosition Position;
    int Column = 0;
    const std::atomic<int>* AtMost = nullptr;
};

// Each thread takes the next task no one has started; once none is left it joins the running
// task that the fewest threads search, as a helper that orders moves its own way. The threads
// on one task share its score's range, narrowed by null-window probes: the first to finish a
// probe narrows it for all, and the others drop theirs. Scores are exact, whoever finds them.
class TSearchPool {
public:
    explicit TSearchPool(std::vector<TSearchTask> Tasks);
    ~TSearchPool();

    // Searches with Solver (its table is the one the threads share) until every task is
    // scored; Done(task index, score) once a task, from the thread that scored it. Throws
    // ESearchStopped when Solver's stop flag is raised; a thread may leave so and come back
    // later, or others finish what it left.
    void Work(TSolver& Solver, const std::function<void(std::size_t, int)>& Done);
    // Work returns once its thread's current search ends, leaving the other tasks unscored.
    void Abandon() { Abandoned = true; }

private:
    struct TState;
    std::vector<TSearchTask> Tasks;
    std::unique_ptr<TState[]> States;
    std::atomic<std::size_t> Next{0};
    std::atomic<bool> Abandoned{false};
};

} // namespace Quorvel
