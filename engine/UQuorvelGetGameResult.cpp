// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelGetGameResult.h"

#include "UQuorvelGlobals.h"

namespace Quorvel {

namespace {

// Runs the four-in-a-row counter along Length cells from (Col, Row) by (StepCol, StepRow).
bool ScanCells(int Col, int Row, int StepCol, int StepRow, int Length, std::uint8_t& Colour) {
    int run = 0;
    std::uint8_t colour = 0;
    // Stops at the fourth ball, so a later ball of the other colour cannot replace the winner's.
    for (int i = 0; i < Length && run < 4; ++i, Col += StepCol, Row += StepRow) {
        const std::uint8_t cell = Board[Col][Row];
        if (cell == 0) {
            // The colour is kept, but the count starts again: 1, 1, 0, 1 gives runs of 1, 2, 0, 1.
            run = 0;
        } else if (cell == colour) {
            ++run;
        } else {
            colour = cell;
            run = 1;
        }
    }
    // Set even when there is no four, so callers may use it only when the result is true.
    Colour = colour;
    return run == 4;
}

} // namespace

bool CheckRow(std::uint8_t Row, std::uint8_t& Colour) {
    return ScanCells(1, Row, 1, 0, ColumnCount, Colour);
}

bool CheckColumn(std::uint8_t Column, std::uint8_t& Colour) {
    return ScanCells(Column, 1, 0, 1, RowCount, Colour);
}

bool CheckDiagonal(std::uint8_t Index, std::uint8_t& Colour) {
    const TDiagonal& d = Diagonals[Index];
    return ScanCells(d.StartCol, d.StartRow, d.StepCol, d.StepRow, d.Length, Colour);
}

// Rows, columns and diagonals are tried in turn until one holds a four; no later scan runs, so
// colour still belongs to that four.
std::uint8_t GetGameResult() {
    std::uint8_t colour = 0;
    bool found = false;
    for (std::uint8_t row = 1; row <= RowCount && !found; ++row) {
        found = CheckRow(row, colour);
    }
    for (std::uint8_t column = 1; column <= ColumnCount && !found; ++column) {
        found = CheckColumn(column, colour);
    }
    for (std::uint8_t index = 1; index <= 12 && !found; ++index) {
        found = CheckDiagonal(index, colour);
    }
    if (found) {
        return colour == 1 ? ResultPlayer1Won : ResultPlayer2Won;
    }
    // Reached only without a four, so a win with the very last ball counts as a win, not a draw.
    return BallsLeft1 == 0 && BallsLeft2 == 0 ? ResultDraw : ResultInProgress;
}

} // namespace Quorvel
