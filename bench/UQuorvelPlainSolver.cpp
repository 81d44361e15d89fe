// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelPlainSolver.h"

#include <algorithm>

namespace Quorvel {

namespace {

constexpr std::size_t TableSize = (std::size_t{1} << 22) - 3; // a prime: keys spread evenly
constexpr int Order[TPosition::Width] = {4, 3, 5, 2, 6, 1, 7};

} // namespace

TPlainSolver::TPlainSolver() : Table(TableSize) {}

void TPlainSolver::Clear() {
    std::fill(Table.begin(), Table.end(), 0);
    ExploredCount = 0;
}

int TPlainSolver::Negamax(const TPosition& P, int Alpha, int Beta) {
    ++ExploredCount;
    const int Moves = P.MoveCount();
    if (Moves == TPosition::Cells)
        return 0;
    if (P.CanWinNext())
        return (TPosition::Cells + 1 - Moves) / 2;
    // Not winning at once, the mover wins at best with its ball after next.
    int Max = (TPosition::Cells - 1 - Moves) / 2;
    const std::uint64_t Key = P.Key();
    const std::uint64_t Entry = Table[Key % TableSize];
    if (Entry && (Entry >> 8) == Key)
        Max = static_cast<int>(Entry & 255) - 64;
    if (Beta > Max) {
        Beta = Max;
        if (Alpha >= Beta)
            return Beta;
    }
    for (const int C : Order) {
        if (!P.CanPlay(C))
            continue;
        TPosition Child = P;
        Child.Play(C);
        const int Score = -Negamax(Child, -Beta, -Alpha);
        if (Score >= Beta)
            return Score;
        Alpha = std::max(Alpha, Score);
    }
    Table[Key % TableSize] = Key << 8 | static_cast<std::uint64_t>(Alpha + 64);
    return Alpha;
}

int TPlainSolver::Solve(const TPosition& P) {
    const int Moves = P.MoveCount();
    if (Moves == TPosition::Cells)
        return 0;
    if (P.CanWinNext())
        return (TPosition::Cells + 1 - Moves) / 2;
    int Min = -(TPosition::Cells - Moves) / 2;
    int Max = (TPosition::Cells + 1 - Moves) / 2;
    while (Min < Max) {
        int Mid = Min + (Max - Min) / 2;
        if (Mid <= 0 && Min / 2 < Mid)
            Mid = Min / 2;
        else if (Mid >= 0 && Max / 2 > Mid)
            Mid = Max / 2;
        const int R = Negamax(P, Mid, Mid + 1);
        if (R <= Mid)
            Max = R;
        else
            Min = R;
    }
    return Min;
}

} // namespace Quorvel
