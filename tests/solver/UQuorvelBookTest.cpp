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

// Both file forms give back what was put in, and refuse what is cut short.
TEST(BookTest, EncodesAndDecodes) {
    const std::vector<TBookEntry> In = {{5, -3}, {1, 0}, {200000, 17}, {200001, -18}};
    const std::vector<TBookEntry> Sorted = {{1, 0}, {5, -3}, {200000, 17}, {200001, -18}};
    for (const auto Encode : {EncodeBook, EncodeIndexedBook}) {
        const std::vector<std::uint8_t> Bytes = Encode(3, In);
        int Depth = 0;
        std::vector<TBookEntry> Out;
        ASSERT_TRUE(DecodeBook(Bytes, Depth, Out));
        EXPECT_EQ(Depth, 3);
        EXPECT_EQ(Out, Sorted);
        for (std::size_t Cut = 0; Cut < Bytes.size(); ++Cut)
            EXPECT_FALSE(DecodeBook(std::span(Bytes.data(), Cut), Depth, Out)) << Cut;
    }
}

// Entries spread as a book's are, over several blocks: far apart, near, at both ends of the
// codes; each found where it lies, and codes between them not found.
std::vector<TBookEntry> SpreadEntries(std::mt19937& Random, std::size_t Count) {
    std::vector<TBookEntry> Entries;
    std::uint32_t Code = 1;
    for (std::size_t I = 0; I < Count; ++I) {
        const std::uint32_t Gap = I % 97 == 5 ? 1u << 28 : 1 + Random() % (I % 3 ? 8 : 3000);
        Code += Gap;
        Entries.emplace_back(Code, static_cast<int>(Random() % 43) - 21);
    }
    Entries.back().first = UINT32_MAX;
    return Entries;
}

TEST(BookTest, ViewFindsEveryEntryInPlace) {
    std::mt19937 Random(3);
    for (const std::size_t Count : {std::size_t{1}, std::size_t{BookBlockEntries},
                                    std::size_t{BookBlockEntries + 1}, std::size_t{1000}}) {
        const std::vector<TBookEntry> Entries = SpreadEntries(Random, Count);
        const std::vector<std::uint8_t> Bytes = EncodeIndexedBook(7, Entries);
        ASSERT_TRUE(BookDataLoads(Bytes)) << Count;
        TBookView View;
        ASSERT_TRUE(View.Open(Bytes));
        EXPECT_EQ(View.Depth(), 7);
        std::uint32_t Previous = 0;
        for (const auto& [Code, Score] : Entries) {
            int Found = 99;
            EXPECT_TRUE(View.Find(Code, Found)) << Code;
            EXPECT_EQ(Found, Score) << Code;
            if (Code - Previous > 1) {
                EXPECT_FALSE(View.Find(Code - 1, Found)) << Code - 1;
            }
            Previous = Code;
        }
        int Found;
        EXPECT_FALSE(View.Find(0, Found));
    }
    TBookView Empty;
    ASSERT_TRUE(Empty.Open(EncodeIndexedBook(0, {})));
    int Found;
    EXPECT_FALSE(Empty.Find(1, Found));
}

// A damaged or cut book is read only within its bytes (the sanitizers see each read), and a
// look-up answers either nothing or what the entry held before the damage, when the damage
// cannot show: only scores out of range and broken codes are caught.
TEST(BookTest, ViewOfADamagedBookReadsOnlyItsBytes) {
    std::mt19937 Random(4);
    const std::vector<TBookEntry> Entries = SpreadEntries(Random, 300);
    const std::vector<std::uint8_t> Good = EncodeIndexedBook(5, Entries);
    for (std::size_t Cut = 0; Cut < Good.size(); ++Cut) {
        const std::vector<std::uint8_t> Bytes(Good.begin(), Good.begin() + Cut);
        EXPECT_FALSE(BookDataLoads(Bytes)) << Cut;
        TBookView View;
        if (!View.Open(Bytes))
            continue;
        for (const auto& [Code, Score] : Entries) {
            int Found;
            if (View.Find(Code, Found)) {
                EXPECT_EQ(Found, Score) << "cut at " << Cut;
            }
        }
    }
    for (int N = 0; N < 300; ++N) {
        std::vector<std::uint8_t> Bytes = Good;
        Bytes[Random() % Bytes.size()] ^= static_cast<std::uint8_t>(1 + Random() % 255);
        TBookView View;
        if (!View.Open(Bytes))
            continue;
        for (const auto& [Code, Score] : Entries) {
            int Found = 0;
            if (View.Find(Code, Found)) {
                EXPECT_GE(Found, -21);
                EXPECT_LE(Found, 21);
            }
        }
    }
}

// The loader's check of a whole book: a book is taken only if each score is possible and the
// codes ascend, so that a damaged book is never made or merged; at start the programs read
// only the header of the one built in.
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
    for (const auto Encode : {EncodeBook, EncodeIndexedBook})
        for (const TCase& C : Cases) {
            const std::vector<std::uint8_t> Bytes = Encode(C.Depth, C.Entries);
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
