// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "EngineTestHelpers.h"
#include "UQuorvelGetGameResult.h"

using namespace Quorvel;
using Quorvel::Test::SetBoard;

namespace {

// One position and the result expected for it. SetBoard skips every character but 'x', 'o' and
// '.', so Picture may separate its rows with newlines or run them together, as FullDrawnBoard
// does.
struct ResultCase {
    const char* Name;
    const char* Picture;
    std::uint8_t Expected;
    // GoogleTest finds this friend by argument-dependent lookup and prints the case's name instead
    // of a dump of the struct's bytes.
    friend void PrintTo(const ResultCase& Case, std::ostream* Out) { *Out << Case.Name; }
};

// Twenty-one balls each, no four anywhere.
constexpr const char* FullDrawnBoard = "xxooxxo"
                                       "ooxxoox"
                                       "xxooxxo"
                                       "ooxxoox"
                                       "xxooxxo"
                                       "ooxxoox";

// Positions need not be reachable: FallingDiagonal hangs above two empty rows. Where both colours
// have four, the expected winner pins the scan order: in RowBeatsColumn, 'x' fills column 1 from
// row 1 to 4, yet the 'o' four in row 2 decides.
const ResultCase ResultCases[] = {
    {"EmptyBoard", ".......\n.......\n.......\n.......\n.......\n.......", ResultInProgress},
    {"RowLeftEnd", ".......\n.......\n.......\n.......\n.......\nxxxxooo", ResultPlayer1Won},
    {"RowRightEnd", ".......\n.......\n.......\n.......\n.......\nxxxoooo", ResultPlayer2Won},
    {"RowRunBrokenByOtherColour", ".......\n.......\n.......\n.......\n.......\nxxxoxxx",
     ResultInProgress},
    {"RowRunBrokenByGap", ".......\n.......\n.......\n.......\n.......\nxx.xx..", ResultInProgress},
    {"RowFourAfterColourChange", ".......\n.......\n.......\n.......\n.......\noxoxxxx",
     ResultPlayer1Won},
    {"ColumnTopFour", "...o...\n...o...\n...o...\n...o...\n...x...\n...x...", ResultPlayer2Won},
    {"ColumnBottomFour", ".......\n.......\n......x\n......x\n......x\n......x", ResultPlayer1Won},
    {"ColumnThreeOnly", ".......\n.......\n.......\no......\no......\no......", ResultInProgress},
    {"RisingDiagonalRecord3", ".......\n.......\n...x...\n..xo...\n.xoo...\nxooo...",
     ResultPlayer1Won},
    {"RisingDiagonalRecord6", ".......\n.......\n......o\n.....ox\n....oxx\n...oxxx",
     ResultPlayer2Won},
    {"RisingDiagonalRecord4Middle", ".......\n.......\n....x..\n...xo..\n..xoo..\n.xooo..",
     ResultPlayer1Won},
    {"FallingDiagonal", "o......\nxo.....\nxxo....\nxxxo...\n.......\n.......", ResultPlayer2Won},
    {"RowBeatsColumn", "x......\nxoooo..\nx......\nx......\n.......\n.......", ResultPlayer2Won},
    {"RowBeatsEarlierColumnOfOtherColour", ".......\n.......\no......\no......\no......\noxxxx..",
     ResultPlayer1Won},
    {"FullBoardWithoutFourIsDraw", FullDrawnBoard, ResultDraw},
    {"FullBoardWhoseLastBallMadeFourIsWin",
     "xxxxooo"
     "ooxxoox"
     "xxooxxo"
     "ooxxoox"
     "xxooxxo"
     "ooxxoox",
     ResultPlayer1Won},
};

class GameResult : public ::testing::TestWithParam<ResultCase> {};

} // namespace

// The whole board is scanned in a fixed order: rows, columns, then diagonals.
TEST_P(GameResult, JudgesThePosition) {
    // SetBoard resets the game first, so no case depends on the one before it.
    SetBoard(GetParam().Picture);
    EXPECT_EQ(GetGameResult(), GetParam().Expected) << GetParam().Picture;
}

// Each Name becomes part of a test name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Positions, GameResult, ::testing::ValuesIn(ResultCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Every diagonal record finds four placed on its first four cells and on its last four.
TEST(Diagonals, EachRecordFindsFourAtBothEnds) {
    for (int index = 1; index <= 12; ++index) {
        const TDiagonal& d = Diagonals[index];
        // For a Length of 6 the starts are 0 and 2, covering cells 0-3 and 2-5; for a Length of 4
        // both are 0.
        for (int start : {0, d.Length - 4}) {
            SetBoard("");
            for (int i = start; i < start + 4; ++i) {
                // Only the board is written, so the ball counts stay as the reset left them.
                Board[d.StartCol + i * d.StepCol][d.StartRow + i * d.StepRow] = 2;
            }
            std::uint8_t colour = 0;
            EXPECT_TRUE(CheckDiagonal(static_cast<std::uint8_t>(index), colour))
                << "record " << index << " from cell " << start;
            EXPECT_EQ(colour, 2);
            // The full scan must reach this record too, after rows and columns that hold no four.
            EXPECT_EQ(GetGameResult(), ResultPlayer2Won) << "record " << index;
        }
    }
}

TEST(Scans, ReportTheColourOfTheFour) {
    // The four is flanked by 'x', so the colour must come from the run and not from the row's
    // first cell.
    SetBoard(".......\n.......\n.......\n.......\n.......\nxoooox.");
    std::uint8_t colour = 0;
    EXPECT_TRUE(CheckRow(6, colour));
    EXPECT_EQ(colour, 2);
    // Row 5 is all empty, and so are the five upper cells of column 1: equal empty cells are no
    // four.
    EXPECT_FALSE(CheckRow(5, colour));
    EXPECT_FALSE(CheckColumn(1, colour));
}
