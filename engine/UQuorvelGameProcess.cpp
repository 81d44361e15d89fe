// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelGameProcess.h"

#include "UQuorvelGlobals.h"

namespace Quorvel {

// Keeps the shared game state in step: the board, landing rows, balls left, player to move and
// move list. PlayMove is the one place that drops a ball; undo and redo only shift MoveCount, then
// rebuild the board by playing the list again through it.
void ClearMoves() {
    Moves.Fill(0);
    MoveCount = 0;
}

void ClearBoard() {
    for (int c = 1; c <= ColumnCount; ++c) {
        NextRow[c] = RowCount;
        Board[c].Fill(0);
    }
    BallsLeft1 = BallsPerPlayer;
    BallsLeft2 = BallsPerPlayer;
    CurrentPlayer = 0;
}

void ResetGame() {
    ClearBoard();
    ClearMoves();
    RedoLimit = 0;
}

void AddMove(std::uint8_t Column) {
    if (MoveCount < MaxMoves) {
        ++MoveCount;
        Moves[MoveCount] = Column;
    }
}

void RemoveMove() {
    if (MoveCount > 0) {
        --MoveCount;
    }
}

void PlayMove(bool Record) {
    const int c = CurrentColumn;
    if (!TBoard::InRange(c)) {
        return;
    }
    const int r = NextRow[c];
    if (!TColumn::InRange(r) || Board[c][r] != 0) {
        return;
    }

    bool placed = false;
    if (CurrentPlayer == 0 && BallsLeft1 > 0) {
        Board[c][r] = 1;
        CurrentPlayer = 1;
        --BallsLeft1;
        placed = true;
    } else if (CurrentPlayer == 1 && BallsLeft2 > 0) {
        Board[c][r] = 2;
        CurrentPlayer = 0;
        --BallsLeft2;
        placed = true;
    }

    if (placed && Record) {
        AddMove(static_cast<std::uint8_t>(c));
        if (BallsOnBoard() > RedoLimit) {
            ++RedoLimit;
        }
    }
    // Stops at row 1, so a full column still has a valid landing row and is refused because that
    // cell is taken.
    if (NextRow[c] > 1) {
        --NextRow[c];
    }
}

namespace {

void ReplayMoves() {
    ClearBoard();
    for (int i = 1; i <= MoveCount; ++i) {
        CurrentColumn = Moves[i];
        // Recording here would append to the very list being read.
        PlayMove(false);
    }
}

} // namespace

void UndoMove() {
    if (MoveCount == 0) {
        return;
    }
    RemoveMove();
    ReplayMoves();
}

void RedoMove() {
    if (MoveCount >= RedoLimit) {
        return;
    }
    // Brings back the entry that RemoveMove left in the list.
    ++MoveCount;
    ReplayMoves();
}

} // namespace Quorvel
