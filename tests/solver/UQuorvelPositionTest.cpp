// SPDX-License-Identifier: GPL-3.0-or-later
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "SolverTestHelpers.h"
#include "UQuorvelGameProcess.h"
#include "UQuorvelGetGameResult.h"
#include "UQuorvelGlobals.h"
#include "UQuorvelPosition.h"

using namespace Quorvel;

namespace {

struct TParseCase {
    const char* Moves;
    int FirstBad; // 0 when valid
};

class ParseMovesTest : public ::testing::TestWithParam<TParseCase> {};

// A move string is rejected at its first bad move: another character, a full column, or a
// move after a four.
TEST_P(ParseMovesTest, RejectsAtTheFirstBadMove) {
    TPosition P;
    EXPECT_EQ(ParseMoves(GetParam().Moves, P), GetParam().FirstBad);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseMovesTest,
                         ::testing::Values(TParseCase{"", 0}, TParseCase{"4453", 0},
                                           TParseCase{"1111111", 7}, TParseCase{"111111", 0},
                                           TParseCase{"0", 1}, TParseCase{"448", 3},
                                           TParseCase{"44 5", 3}, TParseCase{"4a", 2},
                                           TParseCase{"1212121", 0}, // player 1 makes four
                                           TParseCase{"12121212", 8}, TParseCase{"1122334", 0},
                                           TParseCase{"11223345", 8},
                                           // rising diagonal by player 1, from 1 to 4
                                           TParseCase{"34145332244", 0},
                                           TParseCase{"341453322441", 12}));

// The solver's four detection agrees with the game's own judge after every move of random
// games, played until someone makes four or the board is full.
TEST(PositionTest, FourDetectionAgreesWithTheGame) {
    std::mt19937 Random(20261222);
    for (int Game = 0; Game < 2000; ++Game) {
        ResetGame();
        TPosition P;
        while (P.MoveCount() < TPosition::Cells && !P.HasFour()) {
            int C;
            do {
                C = static_cast<int>(Random() % TPosition::Width) + 1;
            } while (!P.CanPlay(C));
            const bool Wins = P.IsWinningMove(C);
            P.Play(C);
            CurrentColumn = C;
            PlayMove(true);
            const std::uint8_t Result = GetGameResult();
            const std::uint8_t LastMover =
                P.MoveCount() % 2 == 1 ? ResultPlayer1Won : ResultPlayer2Won;
            ASSERT_EQ(P.HasFour(), Result == LastMover) << "game " << Game;
            ASSERT_EQ(Wins, P.HasFour());
            if (!P.HasFour()) {
                ASSERT_EQ(Result == ResultDraw, P.MoveCount() == TPosition::Cells);
            }
        }
    }
}

// Cells as the game numbers them agree with the bitboards.
TEST(PositionTest, CellsAndHeightsFollowThePlay) {
    TPosition P;
    ASSERT_EQ(ParseMoves("4452", P), 0);
    EXPECT_EQ(P.ColumnHeight(4), 2);
    EXPECT_EQ(P.CellOwner(4, 0), 1);
    EXPECT_EQ(P.CellOwner(4, 1), 2);
    EXPECT_EQ(P.CellOwner(5, 0), 1);
    EXPECT_EQ(P.CellOwner(2, 0), 2);
    EXPECT_EQ(P.CellOwner(1, 0), 0);
    EXPECT_EQ(P.Mirror().CellOwner(6, 0), 2);
    EXPECT_EQ(P.Mirror().MirrorKey(), P.Key());
}

// Taking back a top ball of the last mover gives the position it was dropped on, whichever
// column it is in; a top ball of the mover's, or an empty column, was not the last ball.
TEST(PositionTest, UndoneIsThePositionBeforeTheBall) {
    struct TCase {
        const char* Moves;
        int Column;         // a column whose top ball is the last mover's
        const char* Before; // a move string that reaches the position without it
    };
    for (const TCase& c : {TCase{"4452", 2, "445"}, TCase{"4452", 4, "425"},
                           TCase{"44444", 4, "4444"}, TCase{"1234567", 1, "723456"}}) {
        SCOPED_TRACE(c.Moves);
        TPosition P, Before;
        ASSERT_EQ(ParseMoves(c.Moves, P), 0);
        ASSERT_EQ(ParseMoves(c.Before, Before), 0);
        ASSERT_TRUE(P.LastMoverOnTop(c.Column));
        const TPosition Undone = P.Undone(c.Column);
        EXPECT_EQ(Undone.Key(), Before.Key());
        EXPECT_EQ(Undone.MoveCount(), Before.MoveCount());
        EXPECT_EQ(Undone.PlayerToMove(), Before.PlayerToMove());
        TPosition Again = Undone;
        Again.Play(c.Column);
        EXPECT_EQ(Again.Key(), P.Key());
    }
    TPosition P;
    ASSERT_EQ(ParseMoves("4452", P), 0);
    EXPECT_FALSE(P.LastMoverOnTop(5)); // the mover's
    EXPECT_FALSE(P.LastMoverOnTop(1)); // empty
}

// With every column even, the opponent answering each move on top of it leaves the mover the
// odd rows' empty cells: whether it then has no four (and the opponent one), on fixed
// positions of each kind.
// The cells of the four through a column's top ball, in every direction; none through a ball
// that is in no four.
TEST(PositionTest, FourThroughTheTopBall) {
    struct Case {
        const char* Moves;
        int Column;
        std::vector<std::pair<int, int>> Cells; // column, height from 0
    };
    const Case cases[] = {
        {"1212121", 1, {{1, 0}, {1, 1}, {1, 2}, {1, 3}}},
        {"1122334", 4, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {"112244553", 3, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
        {"12233434474", 4, {{1, 0}, {2, 1}, {3, 2}, {4, 3}}},
        {"1122334", 2, {}},
        {"1122334", 6, {}},
    };
    for (const Case& c : cases) {
        TPosition P;
        ASSERT_EQ(ParseMoves(c.Moves, P), 0) << c.Moves;
        std::uint64_t Expected = 0;
        for (const auto& [Column, Height] : c.Cells)
            Expected |= TPosition::Cell(Column, Height);
        EXPECT_EQ(P.FourThrough(c.Column), Expected) << c.Moves << " through " << c.Column;
    }
}

TEST(PositionTest, FollowUpTellsWhoHasAFourOnTheirRows) {
    using F = TPosition::TFollowUp;
    const struct {
        const char* Moves;
        F Expected;
    } Cases[] = {
        {"", F::None},                                   // the bottom row is the mover's
        {"1", F::None},                                  // column 1 is odd
        {"2266124611462323231767337756371557", F::None}, // a four on the mover's rows
        {"355563312456414342665751671446", F::MoverCannotWin},
        {"1665526446265276115411321324254547", F::MoverCannotWin},
        {"42451422673114337236122375143147", F::MoverLoses},
        {"1414273574553745533471325423272271", F::MoverLoses},
    };
    for (const auto& C : Cases) {
        TPosition P;
        ASSERT_EQ(ParseMoves(C.Moves, P), 0) << C.Moves;
        EXPECT_EQ(P.FollowUp(), C.Expected) << C.Moves;
    }
}

// What the follow-up promises holds under perfect play, on random positions near the end: for
// the mover when every column is even, and for the mover whose ball evens them.
TEST(PositionTest, FollowUpBoundsThePlainMinimaxScore) {
    using F = TPosition::TFollowUp;
    std::mt19937 Random(20261226);
    int Checked[2][3] = {};
    const auto Enough = [&](int Side, F Kind) {
        return Checked[Side][static_cast<int>(Kind)] >= 30;
    };
    while (!Enough(0, F::MoverCannotWin) || !Enough(0, F::MoverLoses) ||
           !Enough(1, F::MoverCannotWin) || !Enough(1, F::MoverLoses)) {
        std::string Moves;
        const TPosition P =
            Quorvel::Test::RandomPosition(Random, 31 + static_cast<int>(Random() % 4), &Moves);
        const std::uint64_t Cell = P.EvenUpMove();
        const int Side = Cell ? 1 : 0;
        TPosition Evened = P;
        if (Cell)
            Evened.PlayCell(Cell);
        const F Kind = Evened.FollowUp();
        if (Kind == F::None || Enough(Side, Kind))
            continue;
        ++Checked[Side][static_cast<int>(Kind)];
        const int Score = Quorvel::Test::PlainMinimax(P);
        if (Side == 0)
            EXPECT_LE(Score, Kind == F::MoverLoses ? -1 : 0) << Moves;
        else
            EXPECT_GE(Score, Kind == F::MoverLoses ? 1 : 0) << Moves;
    }
}

} // namespace
