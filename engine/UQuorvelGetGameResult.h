// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Judges the whole board: in progress, drawn, or won by either player.

#include <cstdint>

#include "UQuorvelBoardSize.h"

namespace Quorvel {

inline constexpr std::uint8_t ResultInProgress = 0;
inline constexpr std::uint8_t ResultDraw = 1;
inline constexpr std::uint8_t ResultPlayer1Won = 2;
inline constexpr std::uint8_t ResultPlayer2Won = 3;

struct TDiagonal {
    std::int32_t StartCol;
    std::int32_t StartRow;
    std::int32_t StepCol;
    std::int32_t StepRow; // rows count from the top: -1 climbs
    std::int32_t Length;
};

// Every diagonal of at least four cells: 1..6 rise to the right, 7..12 fall to the right.
inline constexpr TIndexedArray<TDiagonal, 1, 12> Diagonals{{{
    {1, 4, 1, -1, 4},
    {1, 5, 1, -1, 5},
    {1, 6, 1, -1, 6},
    {2, 6, 1, -1, 6},
    {3, 6, 1, -1, 5},
    {4, 6, 1, -1, 4},
    {1, 3, 1, 1, 4},
    {1, 2, 1, 1, 5},
    {1, 1, 1, 1, 6},
    {2, 1, 1, 1, 6},
    {3, 1, 1, 1, 5},
    {4, 1, 1, 1, 4},
}}};

// Each scan is true when it finds four consecutive balls of one colour; Colour is then 1 or 2.
bool CheckRow(std::uint8_t Row, std::uint8_t& Colour);        // Row 1..6, left to right
bool CheckColumn(std::uint8_t Column, std::uint8_t& Colour);  // Column 1..7, top to bottom
bool CheckDiagonal(std::uint8_t Index, std::uint8_t& Colour); // Index 1..12 of Diagonals

// Rows top to bottom, then columns left to right, then diagonals 1..12: the first four found
// decides the winner. A draw only when no four exists and no ball is left to play.
std::uint8_t GetGameResult();

} // namespace Quorvel
