// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A position as two bitboards, seen from the side to move. Columns count 1..7 from the left.

#include <cstdint>
#include <string_view>

namespace Quorvel {

// Bit 7 * (c - 1) + h is the cell of column c at height h (0 the bottom); bit 6 of each
// column stays empty, so shifted lines never wrap into the next column.
class TPosition {
public:
    static constexpr int Width = 7;
    static constexpr int Height = 6;
    static constexpr int Cells = Width * Height;

    bool CanPlay(int Column) const;       // Column 1..7; false for a full column
    void Play(int Column);                // CanPlay(Column) must hold
    bool IsWinningMove(int Column) const; // CanPlay(Column): the mover makes four with it
    bool CanWinNext() const;              // some playable column makes four at once
    bool HasFour() const;                 // the player who moved last has four in a line
    int MoveCount() const { return Moves; }
    int ColumnHeight(int Column) const;          // balls in Column, 0..6
    int CellOwner(int Column, int Height) const; // 0 empty, 1 player 1, 2 player 2; Height 0..5

    std::uint64_t Key() const;       // unique for the position, below 2^49
    std::uint64_t MirrorKey() const; // Key of the position with its columns reversed
    TPosition Mirror() const;

    // Moves that do not hand the opponent a four at once, as a bit per landing cell; 0 when
    // every move loses. Only meaningful when the mover cannot win at once.
    std::uint64_t NonLosingMoves() const;
    std::uint64_t PossibleMoves() const;     // landing cell of every playable column
    int MoveScore(std::uint64_t Move) const; // open fours the mover holds after playing Move
    void PlayCell(std::uint64_t Move);       // Move: one landing cell bit
    static std::uint64_t ColumnMask(int Column);

private:
    std::uint64_t Current = 0; // balls of the side to move
    std::uint64_t Mask = 0;    // all balls
    int Moves = 0;

    std::uint64_t WinningCells() const; // empty cells that would give the mover four
    std::uint64_t OpponentWinningCells() const;
};

// Plays Moves (digits 1..7, player 1 first) into Out, from the empty board. Returns 0 when the
// whole string is valid, otherwise the 1-based number of the first bad move: another
// character, a full column, or a move after a four.
int ParseMoves(std::string_view Moves, TPosition& Out);

} // namespace Quorvel
