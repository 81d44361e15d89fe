// SPDX-License-Identifier: GPL-3.0-or-later
#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "SolverTestHelpers.h"
#include "UQuorvelBook.h"
#include "UQuorvelSolver.h"

using namespace Quorvel;
using Quorvel::Test::PlainMinimax;
using Quorvel::Test::RandomPosition;

namespace {

// Near the end, the solver agrees with plain minimax on the score and on every column.
TEST(SolverTest, AgreesWithPlainMinimax) {
    std::mt19937 Random(42);
    TSolver Solver(16, false);
    for (int N = 0; N < 150; ++N) {
        std::string Moves;
        const TPosition P = RandomPosition(Random, 30 + static_cast<int>(Random() % 3), &Moves);
        ASSERT_EQ(Solver.Solve(P), PlainMinimax(P)) << Moves;
        const TColumnScores Scores = Solver.ScoreMoves(P);
        for (int C = 1; C <= TPosition::Width; ++C) {
            if (!P.CanPlay(C)) {
                EXPECT_EQ(Scores[C], NoScore) << Moves << " column " << C;
                continue;
            }
            TPosition Child = P;
            Child.Play(C);
            const int Expected = P.IsWinningMove(C) ? (TPosition::Cells + 1 - P.MoveCount()) / 2
                                                    : -PlainMinimax(Child);
            EXPECT_EQ(Scores[C], Expected) << Moves << " column " << C;
        }
    }
}

// Win, draw or loss is the sign of the score, whatever the table already holds.
TEST(SolverTest, WinDrawLossIsTheSignOfTheScore) {
    std::mt19937 Random(7);
    TSolver Solver(18, false);
    TSolver Fresh(18, false);
    for (int N = 0; N < 200; ++N) {
        const TPosition P = RandomPosition(Random, 24 + static_cast<int>(Random() % 8));
        const int Score = Fresh.Solve(P);
        Fresh.ClearTable();
        EXPECT_EQ(Solver.WinDrawLoss(P), (Score > 0) - (Score < 0));
    }
}

// A position and its mirror have the same score, and mirrored columns the same scores.
TEST(SolverTest, MirrorScoresTheSame) {
    std::mt19937 Random(99);
    TSolver Solver(20, false);
    for (int N = 0; N < 40; ++N) {
        const TPosition P = RandomPosition(Random, 18 + static_cast<int>(Random() % 8));
        const TColumnScores Scores = Solver.ScoreMoves(P);
        Solver.ClearTable();
        const TColumnScores Mirrored = Solver.ScoreMoves(P.Mirror());
        for (int C = 1; C <= TPosition::Width; ++C)
            EXPECT_EQ(Scores[C], Mirrored[TPosition::Width + 1 - C]);
    }
}

// Edge cases of the score: a four at once, a loss to the opponent's next ball, a full board.
TEST(SolverTest, ScoresAtTheEdges) {
    TSolver Solver(16, false);
    TPosition P;
    ASSERT_EQ(ParseMoves("121212", P), 0);
    EXPECT_EQ(Solver.Solve(P), 18); // player 1's fourth ball wins: 22 - 4
    ASSERT_EQ(ParseMoves("31415", P), 0);
    EXPECT_EQ(Solver.Solve(P), -18); // two open ends: player 1's fourth ball wins
    EXPECT_EQ(Solver.WinDrawLoss(P), -1);

    // A drawn game, just before its last ball and once the board is full.
    std::mt19937 Random(3);
    for (;;) {
        P = TPosition{};
        while (P.MoveCount() < TPosition::Cells && !P.HasFour()) {
            int C;
            do {
                C = static_cast<int>(Random() % TPosition::Width) + 1;
            } while (!P.CanPlay(C));
            if (P.MoveCount() == TPosition::Cells - 1 && !P.IsWinningMove(C)) {
                EXPECT_EQ(Solver.Solve(P), 0);
            }
            P.Play(C);
        }
        if (!P.HasFour())
            break;
    }
    EXPECT_EQ(Solver.Solve(P), 0);
    EXPECT_EQ(Solver.WinDrawLoss(P), 0);
}

// Counting the positions explored: a search explores some, and the count can be reset.
TEST(SolverTest, CountsPositionsExplored) {
    TSolver Solver(16, false);
    TPosition P;
    ASSERT_EQ(ParseMoves("4444335", P), 0);
    Solver.Solve(P);
    EXPECT_GT(Solver.Explored(), 0u);
    Solver.ResetExplored();
    EXPECT_EQ(Solver.Explored(), 0u);
}

// The game is solved: the first player wins, by the middle column only; its neighbours give
// the second player a draw, the outer columns a win.
TEST(SolverTest, FirstMovesOfTheSolvedGame) {
    ASSERT_GE(BookDepth(), 2);
    TSolver Solver;
    const TPosition Empty;
    EXPECT_EQ(Solver.Solve(Empty), 1);
    const TColumnScores Scores = Solver.ScoreMoves(Empty);
    const int Expected[] = {-2, -1, 0, 1, 0, -1, -2};
    for (int C = 1; C <= TPosition::Width; ++C)
        EXPECT_EQ(Scores[C], Expected[C - 1]) << "column " << C;
}

// One ball past the book, the positions that ball may have been dropped on bound the score
// from below, often more tightly than the position it was dropped on, and sometimes exactly;
// the search from such a bound still finds the score the search without the book does.
TEST(SolverTest, KnownLeastBoundsFromTheBookOneBallPast) {
    struct TCase {
        const char* Moves; // 13 balls
        int Parent;        // minus the book's score of the 12 first
        int Known;         // the bound, with a book of 12 balls
        int Score;
    };
    const TCase Cases[] = {
        {"4456632442332", 5, 13, 13},  {"4456632442337", 5, 13, 13}, {"4444443265533", -4, -2, -2},
        {"4447355446325", -3, -2, -2}, {"4475452255512", 6, 12, 13}, {"4423244122551", 3, 5, 10},
        {"4414324456157", 8, 12, 14},
    };
    TSolver Book(16, true);
    TSolver Plain(18, false);
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Moves);
        TPosition P;
        ASSERT_EQ(ParseMoves(c.Moves, P), 0);
        const int Known = Book.KnownLeast(P);
        EXPECT_GE(Known, TSolver::LeastScore(P));
        EXPECT_LE(Known, c.Score);
        EXPECT_EQ(Plain.Solve(P), c.Score);
        EXPECT_EQ(Book.Solve(P), c.Score);
        if (BookDepth() == 12) {
            TPosition Parent;
            ASSERT_EQ(ParseMoves(std::string(c.Moves).substr(0, 12), Parent), 0);
            int ParentScore = 0;
            ASSERT_TRUE(BookScore(Parent, ParentScore));
            EXPECT_EQ(-ParentScore, c.Parent);
            EXPECT_EQ(Known, c.Known);
            EXPECT_GT(Known, c.Parent);
        } else {
            EXPECT_EQ(Known, TSolver::LeastScore(P)); // not one ball past this book
        }
    }
}

} // namespace

namespace {

// A raised stop flag ends a long search at once, and the table stays usable afterwards.
TEST(SolverTest, StopFlagEndsALongSearch) {
    TSolver Solver(18, false);
    std::atomic<bool> Stop = true;
    Solver.SetStopFlag(&Stop);
    EXPECT_THROW(Solver.Solve(TPosition{}), ESearchStopped);
    EXPECT_LT(Solver.Explored(), 10000u);
    Stop = false;
    std::mt19937 Random(5);
    for (int N = 0; N < 20; ++N) {
        const TPosition P = RandomPosition(Random, 31);
        EXPECT_EQ(Solver.Solve(P), PlainMinimax(P));
    }
}

// A limit on positions explored ends a search near that count, whatever the clock, lets a
// search that needs fewer finish with its exact score, and leaves the table usable.
TEST(SolverTest, ExploredLimitEndsASearchAtItsCount) {
    TSolver Solver(18, false);
    for (const std::uint64_t Limit : {std::uint64_t{4096}, std::uint64_t{100000}}) {
        Solver.ResetExplored();
        Solver.SetExploredLimit(Limit);
        EXPECT_THROW(Solver.Solve(TPosition{}), ESearchStopped);
        EXPECT_GE(Solver.Explored(), Limit);
        EXPECT_LT(Solver.Explored(), Limit + 4096);
    }
    std::mt19937 Random(9);
    Solver.SetExploredLimit(50000000);
    for (int N = 0; N < 20; ++N) {
        const TPosition P = RandomPosition(Random, 31);
        Solver.ResetExplored();
        EXPECT_EQ(Solver.Solve(P), PlainMinimax(P));
    }
    Solver.SetExploredLimit(UINT64_MAX);
}

} // namespace

namespace {

// Threads that search at once on one small shared table, so that they replace each other's
// entries, find the scores that one thread finds alone.
TEST(SolverTest, ThreadsSharingATableAgreeWithOneThread) {
    std::mt19937 Random(2024);
    std::vector<TPosition> Positions;
    for (int N = 0; N < 100; ++N)
        Positions.push_back(RandomPosition(Random, 14 + static_cast<int>(Random() % 7)));
    std::vector<int> Alone;
    TSolver One(20, false);
    for (const TPosition& P : Positions)
        Alone.push_back(One.Solve(P));

    TTransTable Shared(12);
    std::vector<int> Together(Positions.size());
    std::atomic<std::size_t> Next{0};
    std::vector<std::thread> Threads;
    for (int T = 0; T < 8; ++T)
        Threads.emplace_back([&] {
            TSolver Solver(Shared, false);
            for (std::size_t I; (I = Next++) < Positions.size();)
                Together[I] = Solver.Solve(Positions[I]);
        });
    for (std::thread& T : Threads)
        T.join();
    EXPECT_EQ(Together, Alone);
}

// A random position of Balls balls whose search on a fresh table of 2^TableLog2 entries
// explores at least Least positions: long enough for the table to matter.
struct TLongSearch {
    TPosition P;
    int Score = 0;
    std::uint64_t FreshCount = 0;
};
TLongSearch LongSearch(unsigned Seed, int Balls, int TableLog2, std::uint64_t Least) {
    std::mt19937 Random(Seed);
    TLongSearch L;
    do {
        L.P = RandomPosition(Random, Balls);
        TSolver Fresh(TableLog2, false);
        L.Score = Fresh.Solve(L.P);
        L.FreshCount = Fresh.Explored();
    } while (L.FreshCount < Least);
    return L;
}

// Clearing the table forgets every position: a search after it explores as many positions as
// a fresh solver's, and fewer without it.
TEST(SolverTest, ClearTableForgets) {
    const TLongSearch L = LongSearch(8, 16, 20, 1000);
    TSolver Solver(20, false);
    Solver.Solve(L.P);
    Solver.ResetExplored();
    EXPECT_EQ(Solver.Solve(L.P), L.Score);
    EXPECT_LT(Solver.Explored(), L.FreshCount);
    for (int Round = 0; Round < 3; ++Round) {
        Solver.ClearTable();
        Solver.ResetExplored();
        EXPECT_EQ(Solver.Solve(L.P), L.Score);
        EXPECT_EQ(Solver.Explored(), L.FreshCount);
    }
}

// Many clears in a row wrap the generation of a small table round: the table must still
// forget at every one of them.
TEST(SolverTest, ClearTableForgetsAcrossManyClears) {
    const TLongSearch L = LongSearch(11, 26, 6, 200);
    TSolver Solver(6, false);
    for (int Round = 0; Round < 100; ++Round) {
        Solver.ClearTable();
        Solver.ResetExplored();
        ASSERT_EQ(Solver.Solve(L.P), L.Score) << "round " << Round;
        ASSERT_EQ(Solver.Explored(), L.FreshCount) << "round " << Round;
    }
}

} // namespace
