// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The whole game state, shared by every unit. Indices count from 1, as the players do.

#include <cstdint>
#include <string>

#include "UQuorvelBoardSize.h"

namespace Quorvel {

extern TBoard Board;               // 0 empty, 1 player 1's ball, 2 player 2's ball
extern TMoveList Moves;            // entries past MoveCount may hold undone or stale moves
extern std::int32_t MoveCount;     // moves in force, 0..42
extern TNextRows NextRow;          // 6 for an empty column, never below 1
extern std::uint8_t CurrentPlayer; // 0 player 1, 1 player 2
extern std::string Player1Name;    // Windows-1252 bytes, at most 25
extern std::string Player2Name;
extern std::int32_t BallsLeft1;
extern std::int32_t BallsLeft2;
extern std::int32_t RedoLimit;     // highest MoveCount that redo may reach
extern std::int32_t CurrentColumn; // column under the mouse, and the one PlayMove plays into
extern bool BoardDirty;            // balls left the board: the next paint starts from empty

// Balls on the board, derived from what each player still holds.
inline std::int32_t BallsOnBoard() {
    return MaxMoves - BallsLeft1 - BallsLeft2;
}

// The first 25 bytes of Name: what a name variable can hold.
inline std::string CutName(const std::string& Name) {
    return Name.substr(0, MaxNameLength);
}

} // namespace Quorvel
