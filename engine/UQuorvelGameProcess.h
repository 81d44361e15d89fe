// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Resets, moves, and undo/redo by replaying the move list from an empty board.

#include <cstdint>

namespace Quorvel {

void ClearMoves(); // every Moves entry 0, MoveCount 0
void ClearBoard(); // empty board, 21 balls each, player 1 to move; history untouched
void ResetGame();  // ClearBoard, ClearMoves, RedoLimit 0

void AddMove(std::uint8_t Column); // appends Column; ignored once 42 moves are recorded
void RemoveMove();                 // drops the last move in force; its entry stays in Moves

// Drops a ball for the player to move into CurrentColumn. A full column, or a column or
// row outside the board, changes nothing. Record: a player's move (kept in the history),
// not a replay.
void PlayMove(bool Record);

void UndoMove(); // one move back; nothing at MoveCount 0
void RedoMove(); // one move forward; nothing once MoveCount reaches RedoLimit

} // namespace Quorvel
