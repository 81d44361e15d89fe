// SPDX-License-Identifier: GPL-3.0-or-later
// Every activity of the review window at once, on four CPUs: a review, two lines, a move's
// labels and the computer's move. Counted where the solver's searches start and end, never
// more threads search than the service's budget.

#include <atomic>
#include <latch>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "SearchTestMain.h"
#include "UQuorvelLevel.h"
#include "UQuorvelLine.h"
#include "UQuorvelPlayOn.h"
#include "UQuorvelReview.h"
#include "UQuorvelSearchService.h"

using namespace Quorvel;

namespace {

// EXPECT rather than ASSERT, since ASSERT returns without a value and this must return a position;
// a bad string fails the test, but the caller still searches whatever P holds.
TPosition Parsed(const char* Moves) {
    TPosition P;
    EXPECT_EQ(ParseMoves(Moves, P), 0) << Moves;
    return P;
}

TEST(SearchThreads, EveryActivityAtOnceNeverMoreSearchingThreadsThanCpus) {
    TSearchService& Service = TSearchService::Instance();
    // At most 4, not exactly 4, because a machine with fewer CPUs gives a smaller budget.
    ASSERT_LE(Service.Budget(), 4);
    TGame Game;
    for (const char C : std::string("2252576253462244111563365343671351441"))
        Game.Moves.push_back(C - '0');
    // Must equal the number of Start calls below: with one call fewer, the latch would never open
    // and Join would wait forever.
    constexpr int Activities = 5;
    std::latch AllStarted(Activities);
    std::vector<std::unique_ptr<TSearchLane>> Lanes;
    const auto Start = [&](TSearchPriority Priority, std::function<void()> Work) {
        Lanes.push_back(std::make_unique<TSearchLane>(Priority));
        // Work is moved into the job because the parameter is gone once this lambda returns, while
        // the lane may still be running it.
        Lanes.back()->Start([&AllStarted, Work = std::move(Work)](int) {
            AllStarted.arrive_and_wait(); // every activity searching at once
            Work();
        });
    };
    // Reset before the first lane starts, so that the peak read later belongs to these searches.
    TSolver::ResetMostSearchingThreads();
    TGameReview Reviewed;
    std::vector<int> First, Second;
    TColumnScores Labels;
    int Computer = 0;
    Start(TSearchPriority::Background, [&] { Reviewed = ReviewGame(Game); });
    Start(TSearchPriority::Waited, [&] { First = PerfectLine(Parsed("257771314714")); });
    Start(TSearchPriority::Waited, [&] { Second = PerfectLine(Parsed("4444422227")); });
    Start(TSearchPriority::Waited, [&] { Labels = SearchScores(Parsed("44444222271")); });
    Start(TSearchPriority::Waited,
          [&] { Computer = LevelColumn(Parsed("4444422227133"), TLevel::Strong, 3); });
    // The results are plain variables written on the lanes' threads, so they are read only after
    // every join.
    for (const auto& Lane : Lanes)
        Lane->Join();
    const int Most = TSolver::MostSearchingThreads();
    std::printf("searching threads at most: %d, budget %d\n", Most, Service.Budget());
    // A peak of 0 would meet the upper bound without any search having been counted.
    EXPECT_GE(Most, 1);
    EXPECT_LE(Most, Service.Budget());
    EXPECT_EQ(TSolver::SearchingThreads(), 0);
    EXPECT_TRUE(Reviewed.Complete);
    EXPECT_FALSE(First.empty());
    EXPECT_FALSE(Second.empty());
    EXPECT_NE(Labels[1], NoScore);
    // Columns count from 1, so the initial 0 cannot pass for a move.
    EXPECT_NE(Computer, 0);
}

} // namespace

int main(int argc, char** argv) {
    if (!Quorvel::Test::KeepCpus(4))
        return 1;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
