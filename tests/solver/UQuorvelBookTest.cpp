// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SolverTestHelpers.h"
#include "UQuorvelBook.h"
#include "UQuorvelSolver.h"

using namespace Quorvel;
using Quorvel::Test::RandomPosition;

namespace {

// The book's file form gives back what was put in, and refuses what is cut short.
TEST(BookTest, EncodesAndDecodes) {
    const std::vector<TBookEntry> In = {{5, -3}, {1, 0}, {200000, 17}, {200001, -18}};
    const std::vector<std::uint8_t> Bytes = EncodeBook(3, In);
    int Depth = 0;
    std::vector<TBookEntry> Out;
    ASSERT_TRUE(DecodeBook(Bytes, Depth, Out));
    EXPECT_EQ(Depth, 3);
    const std::vector<TBookEntry> Sorted = {{1, 0}, {5, -3}, {200000, 17}, {200001, -18}};
    EXPECT_EQ(Out, Sorted);
    for (std::size_t Cut = 0; Cut < Bytes.size(); ++Cut)
        EXPECT_FALSE(DecodeBook(std::span(Bytes.data(), Cut), Depth, Out)) << Cut;
}

// A position and its mirror share one code; different positions do not.
TEST(BookTest, CodesTellPositionsApart) {
    TPosition A, B, C;
    ASSERT_EQ(ParseMoves("1245", A), 0);
    ASSERT_EQ(ParseMoves("7643", B), 0);
    ASSERT_EQ(ParseMoves("1254", C), 0);
    EXPECT_EQ(BookCode(A), BookCode(B));
    EXPECT_NE(BookCode(A), BookCode(C));
    TPosition Empty, One;
    ASSERT_EQ(ParseMoves("4", One), 0);
    EXPECT_NE(BookCode(Empty), BookCode(One));
}

// Book entries of its deepest levels from 8 balls on (or its last level, if shallower: a search
// from fewer balls takes minutes), searched again without it, and shallower
// entries, which follow from their children, checked against those.
TEST(BookTest, EntriesAgreeWithTheSearch) {
    ASSERT_GE(BookDepth(), 1);
    std::mt19937 Random(5);
    TSolver Search(22, false);
#ifdef QUORVEL_SANITIZED_BUILD
    const int Searched = 1; // seconds each under the sanitizers
#else
    const int Searched = 3;
#endif
    for (int Depth = std::max(std::min(8, BookDepth()), BookDepth() - 2); Depth <= BookDepth();
         ++Depth)
        for (int N = 0; N < Searched; ++N) {
            std::string Moves;
            const TPosition P = RandomPosition(Random, Depth, &Moves);
            int Score;
            ASSERT_TRUE(BookScore(P, Score)) << Moves;
            Search.ClearTable();
            EXPECT_EQ(Score, Search.Solve(P)) << Moves;
        }
    // Each child's score comes from the book too, so the best of them must be the entry.
    TSolver WithBook;
    for (int N = 0; N < 300; ++N) {
        std::string Moves;
        const TPosition P =
            RandomPosition(Random, static_cast<int>(Random() % BookDepth()), &Moves);
        int Score;
        ASSERT_TRUE(BookScore(P, Score)) << Moves;
        const TColumnScores Children = WithBook.ScoreMoves(P);
        EXPECT_EQ(Score, *std::max_element(Children.Items.begin(), Children.Items.end())) << Moves;
        EXPECT_EQ(WithBook.Explored(), 0u) << Moves;
    }
}

// Positions past the book's depth, or won at once, are not in it.
TEST(BookTest, KnowsOnlyItsOwnPositions) {
    TPosition P;
    ASSERT_EQ(ParseMoves("121212", P), 0); // player 1 wins at once
    int Score;
    EXPECT_FALSE(BookScore(P, Score));
    std::mt19937 Random(8);
    EXPECT_FALSE(BookScore(RandomPosition(Random, BookDepth() + 1), Score));
}

} // namespace
