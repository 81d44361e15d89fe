// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelPosition.h"

#include <bit>

namespace Quorvel {

bool TPosition::HasFour() const {
    // Current is a subset of Mask, so the XOR leaves the last mover's balls.
    return Aligned(Current ^ Mask);
}

std::uint64_t TPosition::FourThrough(int Column) const {
    const int H = Column >= 1 && Column <= Width ? ColumnHeight(Column) : 0;
    if (H == 0)
        return 0;
    const std::uint64_t Ball = Cell(Column, H - 1);
    const std::uint64_t Balls = Current & Ball ? Current : Current ^ Mask;
    std::uint64_t Fours = 0;
    for (const int S : {1, ColumnBits, ColumnBits - 1, ColumnBits + 1}) {
        // The first cells of the lines of four, then those of them that reach Ball.
        std::uint64_t Starts = Balls & (Balls >> S) & (Balls >> 2 * S) & (Balls >> 3 * S);
        // A line starting at bit b covers b, b+S, b+2S and b+3S, so it holds Ball only when it
        // starts there or up to three steps lower: a vertical four on bits 0..3 with Ball at 3
        // starts at Ball >> 3.
        Starts &= Ball | (Ball >> S) | (Ball >> 2 * S) | (Ball >> 3 * S);
        Fours |= Starts | (Starts << S) | (Starts << 2 * S) | (Starts << 3 * S);
    }
    return Fours;
}

int TPosition::ColumnHeight(int Column) const {
    return std::popcount(Mask & ColumnMask(Column));
}

int TPosition::CellOwner(int Column, int H) const {
    if (!(Mask & Cell(Column, H)))
        return 0;
    const bool Mover = Current & Cell(Column, H);
    return Mover ? PlayerToMove() : 3 - PlayerToMove();
}

TPosition TPosition::Mirror() const {
    TPosition M = *this;
    M.Current = MirrorBits(Current);
    M.Mask = MirrorBits(Mask);
    return M;
}

bool TPosition::LastMoverOnTop(int Column) const {
    const int H = ColumnHeight(Column);
    // Testing H first keeps an empty column from asking for level -1, a negative shift in column
    // 1.
    return H > 0 && !(Current & Cell(Column, H - 1));
}

TPosition TPosition::Undone(int Column) const {
    const std::uint64_t Top = Cell(Column, ColumnHeight(Column) - 1);
    TPosition Before = *this;
    Before.Mask = Mask & ~Top;
    // The XOR gives the balls of the player who dropped Top, that ball included, so it is cleared
    // here too.
    Before.Current = (Current ^ Mask) & ~Top;
    Before.Moves = Moves - 1;
    return Before;
}

int ParseMoves(std::string_view Moves, TPosition& Out) {
    Out = TPosition{};
    for (std::size_t I = 0; I < Moves.size(); ++I) {
        const int Number = static_cast<int>(I) + 1;
        const char Ch = Moves[I];
        if (Ch < '1' || Ch > '7')
            return Number;
        const int Column = Ch - '0';
        // HasFour looks at the board before this move, so "1212121" returns 0 despite its winning
        // last ball; an eighth digit returns 8, and Out keeps the first seven moves.
        if (!Out.CanPlay(Column) || Out.HasFour())
            return Number;
        Out.Play(Column);
    }
    return 0;
}

} // namespace Quorvel
