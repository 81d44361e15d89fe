// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelPlainSolver.h"

#include <algorithm>

namespace Quorvel {

namespace {

// Solve settles full boards and immediate wins itself, then closes in on the score with Negamax
// probes whose window is one point wide. Negamax relies on the mover having no winning move, and
// keeps that true for its children by playing only non-losing moves. The table outlives a call, so
// bounds found by one probe serve later probes and later positions until Clear.
constexpr std::size_t TableSize = (std::size_t{1} << 23) - 15; // a prime: keys spread evenly
constexpr int Order[TPosition::Width] = {4, 3, 5, 2, 6, 1, 7};

} // namespace

TPlainSolver::TPlainSolver() : Table(TableSize) {}

void TPlainSolver::Clear() {
    std::fill(Table.begin(), Table.end(), 0);
    ExploredCount = 0;
}

// The mover cannot win at once.
int TPlainSolver::Negamax(const TPosition& P, int Alpha, int Beta) {
    ++ExploredCount;
    const int Moves = P.MoveCount();
    const std::uint64_t Next = P.NonLosingMoves();
    // Whatever is played, the opponent wins with its next ball: after 10 moves the score is -(42 -
    // 10) / 2 = -16.
    if (Next == 0)
        return -(TPosition::Cells - Moves) / 2;
    if (Moves >= TPosition::Cells - 2)
        return 0;
    // The opponent cannot win with its next ball, nor the mover with this one.
    const int Min = -(TPosition::Cells - 2 - Moves) / 2;
    if (Alpha < Min) {
        Alpha = Min;
        if (Alpha >= Beta)
            return Alpha;
    }
    int Max = (TPosition::Cells - 1 - Moves) / 2;
    const std::uint64_t Key = P.Key();
    // Both bounds are kept: a probe's cut-off answers the next probe at the same node.
    std::uint64_t& Entry = Table[Key % TableSize];
    int Lower = Min;
    // Zero marks an empty slot. Different keys can share a slot, so the stored key is compared
    // too; it has the 52 bits above the two bounds.
    if (Entry && (Entry >> 12) == Key) {
        Max = std::min(Max, static_cast<int>(Entry & 63) - 32);
        Lower = std::max(Min, static_cast<int>((Entry >> 6) & 63) - 32);
        if (Lower >= Beta)
            return Lower;
        Alpha = std::max(Alpha, Lower);
    }
    if (Beta > Max) {
        Beta = Max;
        if (Alpha >= Beta)
            return Beta;
    }
    for (const int C : Order) {
        if (!(Next & TPosition::ColumnMask(C)))
            continue;
        TPosition Child = P;
        Child.Play(C);
        // The child is scored from the opponent's side, so the window is swapped and negated along
        // with the result.
        const int Score = -Negamax(Child, -Beta, -Alpha);
        if (Score >= Beta) {
            // A cut-off proves only a lower bound, so the upper one stays Max: Score 3 with Max 10
            // is stored as 35 and 42.
            Entry = Key << 12 | static_cast<std::uint64_t>(Score + 32) << 6 |
                    static_cast<std::uint64_t>(Max + 32);
            return Score;
        }
        Alpha = std::max(Alpha, Score);
    }
    // No move reached Beta, so Alpha is now an upper bound.
    Entry = Key << 12 | static_cast<std::uint64_t>(Lower + 32) << 6 |
            static_cast<std::uint64_t>(Alpha + 32);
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
        // Moves the probe out to half the bound on its side of zero. On an empty board Min is -21
        // and Max 21, so Mid goes from 0 to -10. Mid stays at least Min and below Max, so each
        // probe narrows the interval.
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
