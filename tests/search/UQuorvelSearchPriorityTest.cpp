// SPDX-License-Identifier: GPL-3.0-or-later
// On one CPU, what the player waits for goes first: a line asked for while a review runs
// finishes before the review scores its next move, and the review then ends as it would.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "SearchTestMain.h"
#include "UQuorvelLine.h"
#include "UQuorvelReview.h"
#include "UQuorvelSearchService.h"

using namespace Quorvel;

namespace {

TEST(SearchPriority, ALineAskedForFinishesBeforeTheReviewsNextMove) {
    TSearchService& Service = TSearchService::Instance();
    ASSERT_EQ(Service.Budget(), 1);
    TGame Game;
    for (const char C : std::string("2252576253462244111563365343671351441"))
        Game.Moves.push_back(C - '0');
    TPosition Asked;
    ASSERT_EQ(ParseMoves("5554224333234511764415115", Asked), 0);

    std::mutex Lock;
    std::condition_variable Changed;
    int Scored = 0;        // moves the review has scored
    int ScoredAtLine = -1; // when the line ended
    TReviewOptions Options;
    Options.MoveScored = [&](const TMoveReview&) {
        std::unique_lock Guard(Lock);
        if (++Scored > 1)
            return;
        Changed.notify_all();
        Guard.unlock();
        // The review holds the one CPU until the line asks for it.
        const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Service.Waiting() == 0 && std::chrono::steady_clock::now() < Until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    TGameReview Reviewed;
    TSearchLane Review(TSearchPriority::Background);
    Review.Start([&](int) { Reviewed = ReviewGame(Game, Options); });
    {
        std::unique_lock Guard(Lock);
        Changed.wait(Guard, [&] { return Scored > 0; });
    }
    std::vector<int> Line;
    TSearchLane Player(TSearchPriority::Waited);
    Player.Start([&](int) {
        Line = PerfectLine(Asked);
        const std::lock_guard Guard(Lock);
        ScoredAtLine = Scored;
    });
    Player.Join();
    Review.Join();
    EXPECT_FALSE(Line.empty());
    EXPECT_EQ(ScoredAtLine, 1);
    EXPECT_TRUE(Reviewed.Complete);
    EXPECT_GT(Scored, 1);
}

} // namespace

int main(int argc, char** argv) {
    if (!Quorvel::Test::KeepCpus(1))
        return 1;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
