// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <random>
#include <string>
#include <unordered_set>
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

// The loader takes a book only if each score is possible and the codes ascend, so that a
// damaged book is never used; it does not search or look at children, to stay fast.
TEST(BookTest, LoaderTakesOnlyWellFormedBooks) {
    struct TCase {
        const char* What;
        int Depth;
        std::vector<TBookEntry> Entries;
        bool Loads;
    };
    const std::vector<TCase> Cases = {
        {"scores at both ends", 3, {{1, -21}, {5, 0}, {200000, 21}}, true},
        {"a score past 21", 3, {{1, 0}, {5, 22}}, false},
        {"a score below -21", 3, {{1, -22}, {5, 0}}, false},
        {"a score of 99", 3, {{5, 99}}, false},
        {"a code twice", 3, {{5, 1}, {5, 1}}, false},
        {"a depth no code holds", 13, {{5, 1}}, false},
        {"no entry", 0, {}, true},
    };
    for (const TCase& C : Cases) {
        const std::vector<std::uint8_t> Bytes = EncodeBook(C.Depth, C.Entries);
        EXPECT_EQ(BookDataLoads(Bytes), C.Loads) << C.What;
        if (C.Loads) {
            EXPECT_FALSE(BookDataLoads(std::span(Bytes.data(), Bytes.size() - 1))) << C.What;
        }
    }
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

// Every entry shallower than the book's last level is the best of its children's scores, each
// child a four at once or an entry of the book: all of them, reached by playing every column
// from the empty board as the maker does.
TEST(BookTest, EveryParentFollowsFromItsChildren) {
    ASSERT_GE(BookDepth(), 1);
    std::vector<TPosition> Level{TPosition{}};
    std::size_t Checked = 0;
    for (int Depth = 0; Depth < BookDepth(); ++Depth) {
        std::vector<TPosition> Next;
        std::unordered_set<std::uint32_t> Seen;
        for (const TPosition& P : Level) {
            int Best = -TPosition::Cells;
            for (int C = 1; C <= TPosition::Width; ++C) {
                if (!P.CanPlay(C) || P.IsWinningMove(C))
                    continue;
                TPosition Child = P;
                Child.Play(C);
                int Score = (TPosition::Cells + 1 - Child.MoveCount()) / 2; // a four at once
                if (!Child.CanWinNext()) {
                    ASSERT_TRUE(BookScore(Child, Score)) << Depth + 1 << " balls";
                }
                Best = std::max(Best, -Score);
                if (Seen.insert(BookCode(Child)).second)
                    Next.push_back(Child);
            }
            int Entry;
            if (P.CanWinNext()) {
                EXPECT_FALSE(BookScore(P, Entry));
                continue;
            }
            ASSERT_TRUE(BookScore(P, Entry)) << Depth << " balls";
            ASSERT_EQ(Entry, Best) << "code " << BookCode(P);
            ++Checked;
        }
        Level = std::move(Next);
    }
    EXPECT_GT(Checked, 0u);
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
