// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "EngineTestHelpers.h"
#include "UQuorvelGameProcess.h"
#include "UQuorvelGetGameResult.h"
#include "UQuorvelGlobals.h"

using namespace Quorvel;
using Quorvel::Test::BoardPicture;
using Quorvel::Test::Play;

namespace {

class GameProcess : public ::testing::Test {
protected:
    void SetUp() override { ResetGame(); }
};

void ExpectEmptyBoard() {
    for (int c = 1; c <= ColumnCount; ++c) {
        EXPECT_EQ(NextRow[c], 6) << "column " << c;
        for (int r = 1; r <= RowCount; ++r) {
            EXPECT_EQ(Board[c][r], 0) << c << "," << r;
        }
    }
    EXPECT_EQ(BallsLeft1, 21);
    EXPECT_EQ(BallsLeft2, 21);
    EXPECT_EQ(CurrentPlayer, 0);
}

} // namespace

// Each test runs in its own process, so this one sees the values before any reset.
TEST(StartUp, NamesHaveDefaultsAndEverythingElseIsZero) {
    EXPECT_EQ(Player1Name, "Joueur 1");
    EXPECT_EQ(Player2Name, "Joueur 2");
    EXPECT_FALSE(BoardDirty);
    EXPECT_EQ(MoveCount, 0);
    EXPECT_EQ(RedoLimit, 0);
    EXPECT_EQ(CurrentColumn, 0);
    EXPECT_EQ(BallsLeft1, 0);
    EXPECT_EQ(BallsLeft2, 0);
    for (int c = 1; c <= ColumnCount; ++c) {
        EXPECT_EQ(NextRow[c], 0);
    }
}

// Before the first reset every landing row is 0: no column, valid or not, takes a ball.
TEST(StartUp, PlayMoveBeforeFirstResetPlacesNothing) {
    BallsLeft1 = 21;
    for (int c = -1; c <= 9; ++c) {
        CurrentColumn = c;
        PlayMove(true);
    }
    EXPECT_EQ(MoveCount, 0);
    EXPECT_EQ(BallsLeft1, 21);
    std::string empty;
    for (int r = 1; r <= RowCount; ++r) {
        empty += ".......\n";
    }
    EXPECT_EQ(BoardPicture(), empty);
}

// A reset clears board, history and redo limit but leaves names, column and dirty flag.
TEST_F(GameProcess, ResetGameClearsStateButNotNamesColumnOrFlag) {
    Play("1234567123");
    UndoMove();
    Player1Name = "Ann";
    CurrentColumn = 5;
    BoardDirty = true;

    ResetGame();

    ExpectEmptyBoard();
    EXPECT_EQ(MoveCount, 0);
    EXPECT_EQ(RedoLimit, 0);
    for (int i = 1; i <= MaxMoves; ++i) {
        EXPECT_EQ(Moves[i], 0) << "move " << i;
    }
    EXPECT_EQ(Player1Name, "Ann");
    EXPECT_EQ(CurrentColumn, 5);
    EXPECT_TRUE(BoardDirty);
}

// Undo and redo rebuild from an empty board, so ClearBoard must keep the history.
TEST_F(GameProcess, ClearBoardKeepsMoveListAndRedoLimit) {
    Play("4455");
    UndoMove();
    const TMoveList moves = Moves;

    ClearBoard();

    ExpectEmptyBoard();
    EXPECT_EQ(Moves, moves);
    EXPECT_EQ(MoveCount, 3);
    EXPECT_EQ(RedoLimit, 4);
}

// Balls fill a column from the bottom, players alternate, a full column takes nothing.
TEST_F(GameProcess, SevenBallsIntoOneColumn) {
    Play("111111");
    EXPECT_EQ(BoardPicture(), "o......\nx......\no......\nx......\no......\nx......\n");
    EXPECT_EQ(NextRow[1], 1);

    Play("1");

    EXPECT_EQ(MoveCount, 6);
    EXPECT_EQ(RedoLimit, 6);
    EXPECT_EQ(CurrentPlayer, 0);
    EXPECT_EQ(BallsLeft1, 18);
    EXPECT_EQ(BallsLeft2, 18);
    EXPECT_EQ(NextRow[1], 1);
    EXPECT_EQ(Moves[7], 0);
}

TEST_F(GameProcess, FullBoardAfterFortyTwoMoves) {
    Play("111111222222333333444444555555666666777777");
    EXPECT_EQ(MoveCount, 42);
    EXPECT_EQ(RedoLimit, 42);
    EXPECT_EQ(BallsLeft1, 0);
    EXPECT_EQ(BallsLeft2, 0);
    for (int c = 1; c <= ColumnCount; ++c) {
        EXPECT_EQ(NextRow[c], 1) << "column " << c;
    }
    AddMove(3);
    EXPECT_EQ(MoveCount, 42);
}

TEST_F(GameProcess, UndoThreeThenRedoBackToTheSamePosition) {
    Play("3344556712");
    const std::string tenBalls = BoardPicture();

    for (int i = 0; i < 3; ++i) {
        UndoMove();
    }
    EXPECT_EQ(MoveCount, 7);
    EXPECT_EQ(RedoLimit, 10);
    EXPECT_EQ(BallsOnBoard(), 7);
    EXPECT_EQ(CurrentPlayer, 1);
    EXPECT_EQ(Moves[8], 7);
    EXPECT_EQ(Moves[9], 1);
    EXPECT_EQ(Moves[10], 2);
    EXPECT_EQ(CurrentColumn, 6) << "left at the last replayed move";

    for (int i = 0; i < 3; ++i) {
        RedoMove();
    }
    EXPECT_EQ(BoardPicture(), tenBalls);
    EXPECT_EQ(MoveCount, 10);

    RedoMove();
    EXPECT_EQ(MoveCount, 10);
    EXPECT_EQ(BoardPicture(), tenBalls);
}

// A new move after an undo keeps RedoLimit: redo replays the old tail on top of it.
TEST_F(GameProcess, NewMoveAfterUndoKeepsTheOldTailForRedo) {
    Play("3344556712");
    UndoMove();
    UndoMove();
    UndoMove();
    Play("5");

    EXPECT_EQ(MoveCount, 8);
    EXPECT_EQ(Moves[8], 5);
    EXPECT_EQ(RedoLimit, 10);

    RedoMove();
    RedoMove();
    EXPECT_EQ(MoveCount, 10);
    EXPECT_EQ(BoardPicture(), ".......\n.......\n.......\n....o..\n..ooo..\nxoxxxx.\n");
}

TEST_F(GameProcess, UndoAtStartAndRedoAtLimitChangeNothing) {
    UndoMove();
    EXPECT_EQ(MoveCount, 0);
    ExpectEmptyBoard();

    Play("4");
    CurrentColumn = 2;
    RedoMove();
    EXPECT_EQ(MoveCount, 1);
    EXPECT_EQ(BallsOnBoard(), 1);
    EXPECT_EQ(CurrentColumn, 2) << "no replay, column untouched";

    UndoMove();
    EXPECT_EQ(CurrentColumn, 2) << "nothing left to replay";
    UndoMove();
    EXPECT_EQ(MoveCount, 0);
    EXPECT_EQ(RedoLimit, 1);
}

TEST_F(GameProcess, ReplayedMoveNeverTouchesHistory) {
    Play("12");
    const TMoveList moves = Moves;
    CurrentColumn = 5;
    PlayMove(false);
    EXPECT_EQ(Board[5][6], 1);
    EXPECT_EQ(Moves, moves);
    EXPECT_EQ(MoveCount, 2);
    EXPECT_EQ(RedoLimit, 2);
}

// A redo whose column has filled meanwhile places nothing; the redo button (balls < limit)
// and RedoMove (MoveCount < limit) then disagree.
TEST_F(GameProcess, RedoIntoAColumnThatFilledPlacesNothing) {
    Play("1111121");
    EXPECT_EQ(RedoLimit, 7);
    UndoMove();
    UndoMove();
    Play("1");
    EXPECT_EQ(MoveCount, 6);
    for (int i = 1; i <= 7; ++i) {
        EXPECT_EQ(Moves[i], 1) << "move " << i;
    }

    RedoMove();

    EXPECT_EQ(MoveCount, 7);
    EXPECT_EQ(RedoLimit, 7);
    EXPECT_EQ(BallsOnBoard(), 6);
    EXPECT_LT(BallsOnBoard(), RedoLimit) << "the redo button stays enabled";
    RedoMove();
    EXPECT_EQ(MoveCount, 7);
    EXPECT_EQ(BallsOnBoard(), 6);
}

// Redo can replay past a win; the scan order then reports player 1 (column 1 comes first).
TEST_F(GameProcess, RedoPastAWinGivesBothColoursFour) {
    Play("171727161");
    EXPECT_EQ(GetGameResult(), ResultPlayer1Won);
    EXPECT_EQ(RedoLimit, 9);
    UndoMove();
    UndoMove();
    Play("7");
    EXPECT_EQ(GetGameResult(), ResultPlayer2Won);
    EXPECT_EQ(RedoLimit, 9);

    RedoMove();

    EXPECT_EQ(BoardPicture(), ".......\n.......\nx.....o\nx.....o\nx.....o\nxx....o\n");
    EXPECT_EQ(GetGameResult(), ResultPlayer1Won);
}

// Columns outside the board place nothing and change nothing.
TEST_F(GameProcess, ColumnsOutsideTheBoardAreIgnored) {
    Play("4");
    for (int column : {0, -1, -40, 8, 255, 100000}) {
        CurrentColumn = column;
        PlayMove(true);
        EXPECT_EQ(MoveCount, 1) << "column " << column;
        EXPECT_EQ(RedoLimit, 1) << "column " << column;
        EXPECT_EQ(CurrentPlayer, 1) << "column " << column;
        EXPECT_EQ(BallsOnBoard(), 1) << "column " << column;
    }
}
