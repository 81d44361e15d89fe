// SPDX-License-Identifier: GPL-3.0-or-later
// The review as a function of a list of moves, as the review window calls it.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include <sched.h>

#include "UQuorvelReview.h"
#include "UQuorvelSearchPool.h"

namespace Quorvel {
namespace {

// Player 2 leaves column 1 open at move 6 and player 1 makes four there at move 7; move 8 is
// played after the end. Every position is in the book, so the review is immediate.
const TGame OpenColumn{{1, 2, 1, 2, 1, 2, 1, 3}, "Zo\xe9", "Marc"};

TEST(ReviewGame, ScoresEveryMoveOfTheListGiven) {
    TReviewOptions options;
    options.Threads = 3;
    const TGameReview review = ReviewGame(OpenColumn, options);
    ASSERT_EQ(review.Moves.size(), 8u);
    EXPECT_TRUE(review.Complete);
    EXPECT_EQ(review.Result, TReviewResult::Player1);
    EXPECT_EQ(review.EndMove, 7);
    EXPECT_EQ(review.Decisive, 6);
    EXPECT_EQ(review.Moves[5].Verdict, TVerdict::Decisive);
    EXPECT_EQ(review.Moves[7].Verdict, TVerdict::AfterEnd);
    EXPECT_FALSE(review.Moves[7].Scored);
    EXPECT_EQ(review.Game.Player1Name, "Zo\xe9");
    TSolver solver(16);
    for (const TMoveReview& move : review.Moves) {
        if (move.Verdict == TVerdict::AfterEnd) {
            continue;
        }
        EXPECT_TRUE(move.Scored);
        EXPECT_EQ(move.Scores, solver.ScoreMoves(PositionAfter(OpenColumn, move.Number - 1)))
            << "move " << move.Number;
    }
}

// One thread, latest first: each move is handed over as soon as it is scored, last move first.
TEST(ReviewGame, LatestFirstHandsMovesOverAsTheyAreScored) {
    TReviewOptions options;
    options.Threads = 1;
    options.LatestFirst = true;
    std::mutex lock;
    std::vector<int> order;
    options.MoveScored = [&](const TMoveReview& Move) {
        const std::lock_guard guard(lock);
        EXPECT_TRUE(Move.Scored);
        EXPECT_NE(Move.Verdict, TVerdict::Decisive);
        order.push_back(Move.Number);
    };
    const TGameReview review = ReviewGame(OpenColumn, options);
    EXPECT_EQ(order, (std::vector<int>{7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(review.Decisive, 6);
}

// A stop raised mid-review returns what was scored, and no decisive mistake is guessed.
TEST(ReviewGame, StopReturnsWhatIsKnown) {
    std::atomic<bool> stop = false;
    TReviewOptions options;
    options.Threads = 1;
    options.LatestFirst = true;
    options.Stop = &stop;
    options.MoveScored = [&](const TMoveReview&) { stop = true; };
    const TGameReview review = ReviewGame(OpenColumn, options);
    EXPECT_FALSE(review.Complete);
    EXPECT_TRUE(review.Moves[6].Scored);
    EXPECT_FALSE(review.Moves[5].Scored);
    EXPECT_EQ(review.Decisive, 0);
}

// The decisive mistake is only named once every move after it is scored.
TEST(ReviewGame, DecisiveOnceTheMovesAfterItAreKnown) {
    TGameReview review = StartReview(OpenColumn);
    const TGameReview full = ReviewGame(OpenColumn);
    for (const int number : {7, 6, 5}) {
        review.Moves[static_cast<std::size_t>(number - 1)] =
            full.Moves[static_cast<std::size_t>(number - 1)];
    }
    review.Moves[6].Scored = false;
    JudgeMoves(review);
    EXPECT_EQ(review.Decisive, 0) << "move 7 could still be a mistake";
    review.Moves[6].Scored = true;
    JudgeMoves(review);
    EXPECT_EQ(review.Decisive, 6);
    EXPECT_EQ(review.Moves[5].Verdict, TVerdict::Decisive);
}

// A list that no file could give, with columns off the board or into a full column: the
// replay stops there, and the review scores the moves before it and lists the rest.
TEST(ReviewGame, ColumnsThatCannotBePlayedEndTheReplay) {
    struct Case {
        std::vector<int> Moves;
        int Playable; // moves before the first that cannot be played
    };
    const Case cases[] = {
        {{0, 4}, 0},
        {{4, 8, 4}, 1},
        {{4, 4, 11, 3}, 2},
        {{-1}, 0},
        {{4, 4, 4, 4, 4, 4, 4, 3}, 6},
        {{3, 4, 3, 4, 3, 4, 3, 255, 5}, 7}, // past a four as well
    };
    for (const Case& c : cases) {
        const TGame game{c.Moves, "A", "B"};
        SCOPED_TRACE(testing::PrintToString(c.Moves));
        for (int count = 0; count <= static_cast<int>(c.Moves.size()); ++count) {
            EXPECT_EQ(PositionAfter(game, count).MoveCount(), std::min(count, c.Playable));
        }
        TReviewOptions options;
        options.Threads = 2;
        const TGameReview review = ReviewGame(game, options);
        EXPECT_TRUE(review.Complete);
        for (const TMoveReview& move : review.Moves) {
            EXPECT_EQ(move.Verdict == TVerdict::AfterEnd,
                      move.Number > c.Playable ||
                          (review.EndMove != 0 && move.Number > review.EndMove))
                << "move " << move.Number;
        }
    }
}

// The one replay: up to the count, never past a column that cannot be played, and past the
// first four only when asked (the board after moves a file holds after the end).
TEST(Replay, StopsWhereItsRulesSay) {
    struct Case {
        std::vector<int> Moves;
        int Count;
        bool StopAtFour;
        int Played, EndMove;
    };
    const Case cases[] = {
        {OpenColumn.Moves, 8, false, 8, 7},
        {OpenColumn.Moves, 8, true, 7, 7},
        {OpenColumn.Moves, 5, true, 5, 0},
        {OpenColumn.Moves, 99, false, 8, 7},
        {{4, 8, 4}, 3, false, 1, 0},
        {{1, 1, 1, 1, 1, 1, 1, 2}, 8, false, 6, 0},
        {{}, 3, true, 0, 0},
        {{4, 4}, -1, true, 0, 0},
    };
    for (const Case& c : cases) {
        const TReplay replay = Replay(c.Moves, c.Count, c.StopAtFour);
        EXPECT_EQ(replay.Played, c.Played) << c.Moves.size() << ' ' << c.Count;
        EXPECT_EQ(replay.EndMove, c.EndMove) << c.Moves.size() << ' ' << c.Count;
        EXPECT_EQ(replay.Position.MoveCount(), c.Played);
    }
}

TEST(ReviewGame, AvailableCpusIsTheAffinity) {
    cpu_set_t one;
    CPU_ZERO(&one);
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &saved)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(AvailableCpus(), 1);
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(AvailableCpus(), CPU_COUNT(&saved));
}

} // namespace
} // namespace Quorvel
