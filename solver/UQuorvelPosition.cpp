// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelPosition.h"

#include <bit>

namespace Quorvel {

namespace {

constexpr int ColumnBits = TPosition::Height + 1;

constexpr std::uint64_t BottomMask() {
    std::uint64_t M = 0;
    for (int C = 0; C < TPosition::Width; ++C)
        M |= std::uint64_t{1} << (C * ColumnBits);
    return M;
}

constexpr std::uint64_t Bottom = BottomMask();
constexpr std::uint64_t Playable = Bottom * ((std::uint64_t{1} << TPosition::Height) - 1);

std::uint64_t Top(int C) {
    return std::uint64_t{1} << (TPosition::Height - 1 + C * ColumnBits);
}
std::uint64_t BottomOf(int C) {
    return std::uint64_t{1} << (C * ColumnBits);
}

// Cells that complete four for the balls in Pos, empty or not.
std::uint64_t FourCells(std::uint64_t Pos) {
    std::uint64_t R = (Pos << 1) & (Pos << 2) & (Pos << 3); // vertical: only above
    for (int S : {ColumnBits, ColumnBits - 1, ColumnBits + 1}) {
        std::uint64_t P = (Pos << S) & (Pos << 2 * S);
        R |= P & (Pos << 3 * S);
        R |= P & (Pos >> S);
        P = (Pos >> S) & (Pos >> 2 * S);
        R |= P & (Pos << S);
        R |= P & (Pos >> 3 * S);
    }
    return R & Playable;
}

bool Aligned(std::uint64_t Pos) {
    for (int S : {1, ColumnBits, ColumnBits - 1, ColumnBits + 1}) {
        std::uint64_t M = Pos & (Pos >> S);
        if (M & (M >> 2 * S))
            return true;
    }
    return false;
}

std::uint64_t MirrorBits(std::uint64_t Bits) {
    constexpr std::uint64_t Column = (std::uint64_t{1} << ColumnBits) - 1;
    std::uint64_t R = 0;
    for (int C = 0; C < TPosition::Width; ++C)
        R |= ((Bits >> (C * ColumnBits)) & Column) << ((TPosition::Width - 1 - C) * ColumnBits);
    return R;
}

} // namespace

std::uint64_t TPosition::ColumnMask(int Column) {
    return ((std::uint64_t{1} << Height) - 1) << ((Column - 1) * ColumnBits);
}

bool TPosition::CanPlay(int Column) const {
    return Column >= 1 && Column <= Width && (Mask & Top(Column - 1)) == 0;
}

void TPosition::Play(int Column) {
    PlayCell((Mask + BottomOf(Column - 1)) & ColumnMask(Column));
}

void TPosition::PlayCell(std::uint64_t Move) {
    Current ^= Mask;
    Mask |= Move;
    ++Moves;
}

bool TPosition::IsWinningMove(int Column) const {
    return WinningCells() & PossibleMoves() & ColumnMask(Column);
}

bool TPosition::CanWinNext() const {
    return WinningCells() & PossibleMoves();
}

bool TPosition::HasFour() const {
    return Aligned(Current ^ Mask);
}

int TPosition::ColumnHeight(int Column) const {
    return std::popcount(Mask & ColumnMask(Column));
}

int TPosition::CellOwner(int Column, int H) const {
    const std::uint64_t Cell = std::uint64_t{1} << ((Column - 1) * ColumnBits + H);
    if (!(Mask & Cell))
        return 0;
    const bool Mover = Current & Cell;
    const bool Player1ToMove = Moves % 2 == 0;
    return Mover == Player1ToMove ? 1 : 2;
}

std::uint64_t TPosition::Key() const {
    return Current + Mask;
}

std::uint64_t TPosition::MirrorKey() const {
    return MirrorBits(Key());
}

TPosition TPosition::Mirror() const {
    TPosition M = *this;
    M.Current = MirrorBits(Current);
    M.Mask = MirrorBits(Mask);
    return M;
}

std::uint64_t TPosition::PossibleMoves() const {
    return (Mask + Bottom) & Playable;
}

std::uint64_t TPosition::WinningCells() const {
    return FourCells(Current) & ~Mask;
}

std::uint64_t TPosition::OpponentWinningCells() const {
    return FourCells(Current ^ Mask) & ~Mask;
}

std::uint64_t TPosition::NonLosingMoves() const {
    std::uint64_t Possible = PossibleMoves();
    const std::uint64_t Threats = OpponentWinningCells();
    const std::uint64_t Forced = Possible & Threats;
    if (Forced) {
        if (Forced & (Forced - 1))
            return 0; // two threats at once: one of them stays open
        Possible = Forced;
    }
    return Possible & ~(Threats >> 1); // never play just under an opponent's four
}

int TPosition::MoveScore(std::uint64_t Move) const {
    return std::popcount(FourCells(Current | Move) & ~(Mask | Move));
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
