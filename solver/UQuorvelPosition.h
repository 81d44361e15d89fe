// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A position as two bitboards, seen from the side to move. Columns count 1..7 from the left.
// The search calls the small functions here at every node: they are inline.

#include <array>
#include <bit>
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
    static constexpr int ColumnBits = Height + 1;
    // The columns from the centre out, 3 before 5: the order every tie is broken in.
    static constexpr std::array<int, Width> CentreFirst = {4, 3, 5, 2, 6, 1, 7};

    bool CanPlay(int Column) const { // Column 1..7; false for a full column
        return Column >= 1 && Column <= Width &&
               (Mask & std::uint64_t{1} << (Height - 1 + (Column - 1) * ColumnBits)) == 0;
    }
    void Play(int Column) { PlayCell(PossibleMoves() & ColumnMask(Column)); } // CanPlay holds
    // CanPlay(Column): the mover makes four with it.
    bool IsWinningMove(int Column) const {
        return WinningCells() & PossibleMoves() & ColumnMask(Column);
    }
    bool CanWinNext() const { return WinningCells() & PossibleMoves(); }
    bool HasFour() const; // the player who moved last has four in a line
    // The cells of the fours through the top ball of Column, a bit each; 0 when there is none.
    std::uint64_t FourThrough(int Column) const;
    // A four made or the board full: nothing more is played.
    bool IsOver() const { return Moves == Cells || HasFour(); }
    // 1 or 2: the player whose ball drops next, were the game not over.
    int PlayerToMove() const { return MoverAfter(Moves); }
    // 1 or 2: the player of the move after Count moves.
    static constexpr int MoverAfter(int Count) { return Count % 2 + 1; }
    int MoveCount() const { return Moves; }
    int ColumnHeight(int Column) const;          // balls in Column, 0..6
    int CellOwner(int Column, int Height) const; // 0 empty, 1 player 1, 2 player 2; Height 0..5

    std::uint64_t Key() const { return Current + Mask; } // unique for the position, below 2^49
    std::uint64_t MirrorKey() const { return MirrorBits(Key()); } // Key with columns reversed
    TPosition Mirror() const;
    // Whether the top ball of Column is the last mover's, so that it may have been the last
    // ball dropped; then Undone(Column) is the position before it was.
    bool LastMoverOnTop(int Column) const;
    TPosition Undone(int Column) const;

    // Moves that do not hand the opponent a four at once, as a bit per landing cell; 0 when
    // every move loses. Only meaningful when the mover cannot win at once.
    std::uint64_t NonLosingMoves() const { return NonLosingMoves(OpponentThreats()); }
    // The same, given Threats == OpponentThreats().
    std::uint64_t NonLosingMoves(std::uint64_t Threats) const {
        std::uint64_t Possible = PossibleMoves();
        const std::uint64_t Forced = Possible & Threats;
        if (Forced) {
            if (Forced & (Forced - 1))
                return 0; // two threats at once: one of them stays open
            Possible = Forced;
        }
        return Possible & ~(Threats >> 1); // never play just under an opponent's four
    }
    // Empty cells that would give the opponent four.
    std::uint64_t OpponentThreats() const { return FourCells(Current ^ Mask) & ~Mask; }
    // Empty cells that would give Player (1 or 2) four: the one geometry of a four.
    std::uint64_t ThreatCells(int Player) const {
        return Player == PlayerToMove() ? WinningCells() : OpponentThreats();
    }
    // The bit of the cell of Column (1..7) at Level (0 the bottom, 0..5).
    static constexpr std::uint64_t Cell(int Column, int Level) {
        return std::uint64_t{1} << ((Column - 1) * ColumnBits + Level);
    }
    // Empty cells that would give the mover four once it has played Move: OpponentThreats()
    // of the position after Move.
    std::uint64_t ThreatsAfter(std::uint64_t Move) const {
        return FourCells(Current | Move) & ~(Mask | Move);
    }
    // Landing cell of every playable column.
    std::uint64_t PossibleMoves() const { return (Mask + Bottom) & Playable; }
    // Open fours the mover holds after playing Move.
    int MoveScore(std::uint64_t Move) const { return std::popcount(ThreatsAfter(Move)); }
    void PlayCell(std::uint64_t Move) { // Move: one landing cell bit
        Current ^= Mask;
        Mask |= Move;
        ++Moves;
    }
    // When every column holds an even number of balls, the opponent can answer each move on
    // top of it to the end: the mover then gets the empty cells of odd rows, the opponent
    // those of even rows. Whether the mover has no four that way, so cannot win (and whether
    // the opponent has one, so that the mover loses), or neither, or the columns are not even.
    enum class TFollowUp { None, MoverCannotWin, MoverLoses };
    TFollowUp FollowUp() const {
        if ((Mask + Bottom) & Playable & ~OddRows)
            return TFollowUp::None; // a column's next cell is on an even row
        const std::uint64_t Empty = Playable & ~Mask;
        if (Aligned(Current | (Empty & OddRows)))
            return TFollowUp::None;
        return Aligned((Current ^ Mask) | (Empty & ~OddRows)) ? TFollowUp::MoverLoses
                                                              : TFollowUp::MoverCannotWin;
    }
    // The landing cell after which every column holds an even number of balls, when there is
    // one: when exactly one column holds an odd number. 0 otherwise.
    std::uint64_t EvenUpMove() const {
        const std::uint64_t Odd = (Mask + Bottom) & Playable & ~OddRows;
        return Odd & (Odd - 1) ? 0 : Odd;
    }
    static constexpr std::uint64_t ColumnMask(int Column) {
        return ((std::uint64_t{1} << Height) - 1) << ((Column - 1) * ColumnBits);
    }

private:
    static constexpr std::uint64_t Bottom = 0x40810204081ull; // bit 0 of every column
    static constexpr std::uint64_t Playable = Bottom * ((std::uint64_t{1} << Height) - 1);
    static constexpr std::uint64_t OddRows = Bottom * 0b010101; // rows 1, 3 and 5 from the bottom

    std::uint64_t Current = 0; // balls of the side to move
    std::uint64_t Mask = 0;    // all balls
    int Moves = 0;

    // Empty cells that would give the mover four.
    std::uint64_t WinningCells() const { return FourCells(Current) & ~Mask; }

    // Whether the balls in Pos hold four in a line.
    static bool Aligned(std::uint64_t Pos) {
        return Aligned<1>(Pos) || Aligned<ColumnBits>(Pos) || Aligned<ColumnBits - 1>(Pos) ||
               Aligned<ColumnBits + 1>(Pos);
    }
    template <int S> static bool Aligned(std::uint64_t Pos) { // along one direction of step S
        const std::uint64_t Pairs = Pos & (Pos >> S);
        return Pairs & (Pairs >> 2 * S);
    }
    // Cells that complete four for the balls in Pos, empty or not.
    static std::uint64_t FourCells(std::uint64_t Pos) {
        std::uint64_t R = (Pos << 1) & (Pos << 2) & (Pos << 3); // vertical: only above
        R |= LineCells<ColumnBits>(Pos);                        // across
        R |= LineCells<ColumnBits - 1>(Pos);                    // down to the right
        R |= LineCells<ColumnBits + 1>(Pos);                    // up to the right
        return R & Playable;
    }
    // Along one direction of step S: the cells beside three in a row or in a gapped row.
    template <int S> static std::uint64_t LineCells(std::uint64_t Pos) {
        std::uint64_t P = (Pos << S) & (Pos << 2 * S);
        std::uint64_t R = (P & (Pos << 3 * S)) | (P & (Pos >> S));
        P >>= 3 * S; // (Pos >> S) & (Pos >> 2 * S): no ball is high enough to be shifted out
        return R | (P & (Pos << S)) | (P & (Pos >> 3 * S));
    }
    // The columns in reverse order, each a group of ColumnBits bits.
    static std::uint64_t MirrorBits(std::uint64_t B) {
        constexpr std::uint64_t C = (std::uint64_t{1} << ColumnBits) - 1;
        constexpr int S = ColumnBits;
        return (B & C) << 6 * S | (B & C << S) << 4 * S | (B & C << 2 * S) << 2 * S |
               (B & C << 3 * S) | (B >> 2 * S & C << 2 * S) | (B >> 4 * S & C << S) |
               (B >> 6 * S & C);
    }
};

// Plays Moves (digits 1..7, player 1 first) into Out, from the empty board. Returns 0 when the
// whole string is valid, otherwise the 1-based number of the first bad move: another
// character, a full column, or a move after a four.
int ParseMoves(std::string_view Moves, TPosition& Out);

} // namespace Quorvel
