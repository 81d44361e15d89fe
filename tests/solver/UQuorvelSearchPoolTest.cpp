// SPDX-License-Identifier: GPL-3.0-or-later
#include <atomic>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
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

// Several threads on one position, on a table small enough for them to replace each other's
// entries, find the score one thread finds alone, and the seven column scores too.
TEST(SearchPoolTest, ThreadsOnOnePositionAgreeWithOneThread) {
    TSolver Alone(20, false);
    TSolver Together(12, false);
    for (const TPosition& P : Positions(31, 8)) {
        Alone.ClearTable();
        const int Score = Alone.Solve(P);
        const TColumnScores Scores = Alone.ScoreMoves(P);
        Together.ClearTable();
        EXPECT_EQ(Together.SolveOnThreads(P, 6), Score);
        Together.ClearTable();
        EXPECT_EQ(Together.ScoreMovesOnThreads(P, 6), Scores);
    }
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
    const int Threads = RunOnThreads(5, [&](int) {
        TSolver Solver(Shared, false);
        Pool.Work(Solver, [&](std::size_t I, int Score) {
            const std::lock_guard Guard(Lock);
            Scores[I] = Score;
            ++Calls[I];
        });
    });
    EXPECT_GE(Threads, 1);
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
    RunOnThreads(3, [&](int) {
        TSolver Solver(Shared, false);
        Pool.Work(Solver, [&](std::size_t I, int Score) {
            const std::lock_guard Guard(Lock);
            Scores[I] = Score;
        });
    });
    EXPECT_EQ(Scores, Expected);
}

// A raised stop flag ends a search on threads as it ends one on a single thread; the
// positions each thread explored are counted.
TEST(SearchPoolTest, StopFlagEndsASearchOnThreads) {
    TSolver Solver(16, false);
    std::atomic<bool> Stop = true;
    Solver.SetStopFlag(&Stop);
    EXPECT_THROW(Solver.SolveOnThreads(TPosition{}, 4), ESearchStopped);
    EXPECT_THROW(Solver.ScoreMovesOnThreads(TPosition{}, 4), ESearchStopped);
    Stop = false;
    Solver.ResetExplored();
    const TPosition P = Positions(5, 1).back();
    Solver.SolveOnThreads(P, 4);
    EXPECT_GT(Solver.Explored(), 0u);
}

// Each thread number runs once, the calling thread's 0 among them, and the first failure
// comes back to the caller once every thread has ended.
TEST(SearchPoolTest, RunOnThreadsRunsEachNumberOnce) {
    for (const int Wanted : {1, 3, 8}) {
        std::vector<std::atomic<int>> Runs(static_cast<std::size_t>(Wanted));
        const int Ran = RunOnThreads(Wanted, [&](int N) { ++Runs[static_cast<std::size_t>(N)]; });
        EXPECT_GE(Ran, 1);
        EXPECT_LE(Ran, Wanted);
        for (int N = 0; N < Wanted; ++N)
            EXPECT_EQ(Runs[static_cast<std::size_t>(N)], N < Ran ? 1 : 0) << Wanted;
    }
    std::atomic<int> Ended = 0;
    EXPECT_THROW(RunOnThreads(4,
                              [&](int N) {
                                  ++Ended;
                                  if (N == 2)
                                      throw std::runtime_error("failed");
                              }),
                 std::runtime_error);
    EXPECT_GE(Ended, 1);
}

} // namespace
