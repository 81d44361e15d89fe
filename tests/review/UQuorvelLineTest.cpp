// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "UQuorvelBook.h"
#include "UQuorvelLevel.h"
#include "UQuorvelLine.h"
#include "UQuorvelPlayOn.h"

namespace Quorvel {
namespace {

// A position after Balls random moves of Random that holds no four, or the empty board
// when the moves ran into one.
TPosition RandomPosition(TRandom& Random, int Balls) {
    TPosition p;
    while (p.MoveCount() < Balls) {
        const int column = 1 + Random.Below(TPosition::Width);
        if (!p.CanPlay(column)) {
            continue;
        }
        if (p.IsWinningMove(column)) {
            return {};
        }
        p.Play(column);
    }
    return p;
}

TEST(PerfectLine, EachMoveIsBestAndTheLineEndsAsTheScoreSays) {
    TSolver solver(22);
    TRandom random(2027);
    int tried = 0, draws = 0;
    while (tried < 40) {
        const TPosition start = RandomPosition(random, 14 + random.Below(24));
        if (start.MoveCount() == 0) {
            continue;
        }
        ++tried;
        const int score = solver.Solve(start);
        draws += score == 0;
        std::vector<int> handed;
        const std::vector<int> line =
            PerfectLine(start, [&](int Column) { handed.push_back(Column); });
        EXPECT_EQ(handed, line);
        ASSERT_EQ(static_cast<int>(line.size()), LineLength(start.MoveCount(), score))
            << "score " << score;
        TPosition p = start;
        int expected = score; // the mover's score, move after move
        for (std::size_t i = 0; i < line.size(); ++i) {
            ASSERT_FALSE(p.HasFour());
            ASSERT_TRUE(p.CanPlay(line[i]));
            const TColumnScores scores = solver.ScoreMoves(p);
            for (int c = 1; c <= TPosition::Width; ++c) {
                EXPECT_LE(scores[c], scores[line[i]]) << "move " << i + 1 << " column " << c;
            }
            EXPECT_EQ(scores[line[i]], expected);
            EXPECT_EQ(line[i], ComputerColumn(scores)); // among equals, as the computer plays
            p.Play(line[i]);
            expected = -expected;
        }
        // A four with the last move exactly when someone wins, else the full board.
        EXPECT_EQ(p.HasFour(), score != 0);
        if (score == 0) {
            EXPECT_EQ(p.MoveCount(), TPosition::Cells);
        }
    }
    EXPECT_GT(draws, 0); // the table of cases holds draws too
}

TEST(PerfectLine, OverPositionsHaveNoLineAndAStopEndsTheSearch) {
    TSolver solver(20);
    TPosition four;
    ASSERT_EQ(ParseMoves("1212121", four), 0);
    EXPECT_TRUE(PerfectLine(four).empty());
    TPosition full;
    ASSERT_EQ(ParseMoves("442761225377252342545563474175371666631311", full), 0);
    ASSERT_FALSE(full.HasFour());
    EXPECT_TRUE(PerfectLine(full).empty());

    // Past the book, the first move needs a search, which a raised flag stops at once: the
    // book's deepest positions of a real game, whatever that depth.
    const std::string game = "44415642446677666111213132222333575";
    ASSERT_LT(BookDepth(), static_cast<int>(game.size()));
    TPosition early;
    ASSERT_EQ(ParseMoves(game.substr(0, BookDepth()), early), 0);
    const std::atomic<bool> stop{true};
    int handed = 0;
    EXPECT_THROW(PerfectLine(
                     early, [&](int) { ++handed; }, &stop),
                 ESearchStopped);
    EXPECT_EQ(handed, 0);
}

TEST(LineLength, ToTheWinningBallOrTheFullBoard) {
    struct TCase {
        int Moves, Score, Length;
    };
    for (const TCase& c : {TCase{0, 1, 41},
                           {1, -1, 40},
                           {0, 0, 42},
                           {4, -2, 36},
                           {40, 1, 1},
                           {39, -1, 2},
                           {37, 0, 5}}) {
        EXPECT_EQ(LineLength(c.Moves, c.Score), c.Length) << c.Moves << ' ' << c.Score;
    }
}

} // namespace
} // namespace Quorvel
