// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelPosition.h"

#include <bit>

namespace Quorvel {

bool TPosition::HasFour() const {
    return Aligned(Current ^ Mask);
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

int ParseMoves(std::string_view Moves, TPosition& Out) {
    Out = TPosition{};
    for (std::size_t I = 0; I < Moves.size(); ++I) {
        const int Number = static_cast<int>(I) + 1;
        const char Ch = Moves[I];
        if (Ch < '1' || Ch > '7')
            return Number;
        const int Column = Ch - '0';
        if (!Out.CanPlay(Column) || Out.HasFour())
            return Number;
        Out.Play(Column);
    }
    return 0;
}

} // namespace Quorvel
