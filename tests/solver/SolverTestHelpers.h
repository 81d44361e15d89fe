// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <random>
#include <string>

#include "UQuorvelPosition.h"

namespace Quorvel::Test {

// A random game of Balls moves from a seeded generator, with no four on the board and none
// to be made at once by the side to move; Moves receives its move string.
inline TPosition RandomPosition(std::mt19937& Random, int Balls, std::string* Moves = nullptr) {
    for (;;) {
        TPosition P;
        std::string Played;
        int Tries = 0;
        while (P.MoveCount() < Balls && Tries++ < 200) {
            const int C = static_cast<int>(Random() % TPosition::Width) + 1;
            if (!P.CanPlay(C) || P.IsWinningMove(C))
                continue;
            P.Play(C);
            Played += static_cast<char>('0' + C);
        }
        if (P.MoveCount() == Balls && !P.CanWinNext()) {
            if (Moves)
                *Moves = Played;
            return P;
        }
    }
}

// The score by plain minimax over every continuation: no pruning, no table, no book.
inline int PlainMinimax(const TPosition& P) {
    if (P.MoveCount() == TPosition::Cells)
        return 0;
    int Best = -TPosition::Cells;
    for (int C = 1; C <= TPosition::Width; ++C) {
        if (!P.CanPlay(C))
            continue;
        if (P.IsWinningMove(C))
            return (TPosition::Cells + 1 - P.MoveCount()) / 2;
        TPosition Child = P;
        Child.Play(C);
        Best = std::max(Best, -PlainMinimax(Child));
    }
    return Best;
}

} // namespace Quorvel::Test
