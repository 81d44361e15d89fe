// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The board's size and the arrays indexed by column, row and move, without the game's state:
// what every library may include.

#include <cstddef>
#include <cstdint>

#include "UQuorvelIndexedArray.h"

namespace Quorvel {

inline constexpr int ColumnCount = 7;
inline constexpr int RowCount = 6;
inline constexpr int MaxMoves = ColumnCount * RowCount;
inline constexpr int BallsPerPlayer = MaxMoves / 2;
inline constexpr std::size_t MaxNameLength = 25;

using TColumn = TIndexedArray<std::uint8_t, 1, RowCount>;      // cells by row, top first
using TBoard = TIndexedArray<TColumn, 1, ColumnCount>;         // Board[column][row]
using TMoveList = TIndexedArray<std::uint8_t, 1, MaxMoves>;    // column of each move
using TNextRows = TIndexedArray<std::uint8_t, 1, ColumnCount>; // landing row per column

} // namespace Quorvel
