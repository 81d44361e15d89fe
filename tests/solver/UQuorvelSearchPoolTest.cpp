// SPDX-License-Identifier: GPL-3.0-or-later
#include <atomic>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "SolverTestHelpers.h"
#include "UQuorvelSearchPool.h"
#include "UQuorvelSolver.h"

using namespace Quorvel;
using Quorvel::Test::RandomPosition;

namespace {

// Random positions of 10 to 24 balls whose search without the book explores enough positions
// for threads to meet in the table, and few enough for a sanitizer build.
std::vector<TPosition> Positions(unsigned Seed, int Count) {
    std::mt19937 Random(Seed);
    std::vector<TPosition> Out;
    for (int N = 0; static_cast<int>(Out.size()) < Count; ++N) {
        const TPosition P = RandomPosition(Random, 10 + N % 15);
        TSolver Fresh(16, false);
        Fresh.Solve(P);
        if (Fresh.Explored() >= 1000 && Fresh.Explored() <= 100000)
            Out.push_back(P);
    }
    return Out;
}

// Runs Work on Threads threads at once.
template <typename F> void OnThreads(int Threads, F Work) {
    std::vector<std::thread> All;
    for (int I = 0; I < Threads; ++I)
        All.emplace_back(Work);
    for (std::thread& T : All)
        T.join();
}

// Threads that share out many tasks, and join the unfinished ones once none is left, give
// each task's score exactly once, the score of one thread alone.
TEST(SearchPoolTest, EveryTaskScoredOnceAsOneThreadScoresIt) {
    std::vector<TSearchTask> Tasks;
    std::vector<int> Expected;
    TSolver Alone(20, false);
    for (const TPosition& P : Positions(77, 5))
        for (int C = 0; C <= TPosition::Width; ++C) {
            Tasks.push_back({P, C});
            Expected.push_back(C ? Alone.ScoreMove(P, C) : Alone.Solve(P));
        }
    TTransTable Shared(12);
    TSearchPool Pool(Tasks);
    std::mutex Lock;
    std::vector<int> Scores(Tasks.size(), NoScore - 1);
    std::vector<int> Calls(Tasks.size(), 0);
    OnThreads(5, [&] {
        TSolver Solver(Shared, false);
        Pool.Work(Solver, [&](std::size_t I, int Score) {
            const std::lock_guard Guard(Lock);
            Scores[I] = Score;
            ++Calls[I];
        });
    });
    EXPECT_EQ(Scores, Expected);
    EXPECT_EQ(Calls, std::vector<int>(Tasks.size(), 1));
}

// A proved bound on each task, the position's own score for it and each of its columns,
// leaves every score as it was: it narrows the range from the right end.
TEST(SearchPoolTest, ABoundOnATaskLeavesItsScore) {
    std::vector<TSearchTask> Tasks;
    std::vector<int> Expected;
    TSolver Alone(20, false);
    const std::vector<TPosition> Some = Positions(91, 4);
    std::vector<std::atomic<int>> Bounds(Some.size());
    for (std::size_t I = 0; I < Some.size(); ++I) {
        Bounds[I] = Alone.Solve(Some[I]);
        for (int C = 0; C <= TPosition::Width; ++C) {
            Tasks.push_back({Some[I], C, &Bounds[I]});
            Expected.push_back(C ? Alone.ScoreMove(Some[I], C) : Alone.Solve(Some[I]));
        }
    }
    std::atomic<int> Unknown = NoBound;
    Tasks.push_back({Some[0], 4, &Unknown});
    Expected.push_back(Alone.ScoreMove(Some[0], 4));
    TTransTable Shared(12);
    TSearchPool Pool(Tasks);
    std::mutex Lock;
    std::vector<int> Scores(Tasks.size(), NoScore - 1);
    OnThreads(3, [&] {
        TSolver Solver(Shared, false);
        Pool.Work(Solver, [&](std::size_t I, int Score) {
            const std::lock_guard Guard(Lock);
            Scores[I] = Score;
        });
    });
    EXPECT_EQ(Scores, Expected);
}

// A thread that leaves its pool part-way, as a thread asked back does, and comes back later
// finds every task scored once, exactly: what it left is taken up again.
TEST(SearchPoolTest, AThreadThatLeavesAndComesBackLeavesEveryScoreExact) {
    std::vector<TSearchTask> Tasks;
    std::vector<int> Expected;
    TSolver Alone(20, false);
    for (const TPosition& P : Positions(13, 4))
        for (int C = 1; C <= TPosition::Width; ++C) {
            Tasks.push_back({P, C});
            Expected.push_back(Alone.ScoreMove(P, C));
        }
    TTransTable Shared(12);
    TSearchPool Pool(Tasks);
    std::vector<int> Scores(Tasks.size(), NoScore - 1);
    std::vector<int> Calls(Tasks.size(), 0);
    TSolver Solver(Shared, false);
    int Left = 0;
    for (std::uint64_t Budget = 5000;; Budget *= 2) {
        Solver.ResetExplored();
        Solver.SetExploredLimit(Budget);
        try {
            Pool.Work(Solver, [&](std::size_t I, int Score) {
                Scores[I] = Score;
                ++Calls[I];
            });
            break;
        } catch (const ESearchStopped&) {
            ++Left;
        }
    }
    EXPECT_GT(Left, 0);
    EXPECT_EQ(Scores, Expected);
    EXPECT_EQ(Calls, std::vector<int>(Tasks.size(), 1));
}

} // namespace
