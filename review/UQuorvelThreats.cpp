// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelThreats.h"

#include <array>

namespace Quorvel {

namespace {

constexpr int W = TPosition::Width;
constexpr int H = TPosition::Height;

// Owner of column c (0-based), height h (0 the bottom); 0 off the board.
int Owner(const TPosition& P, int C, int Hgt) {
    return C < 0 || C >= W || Hgt < 0 || Hgt >= H ? 0 : P.CellOwner(C + 1, Hgt);
}

// Balls of Player in a row from (C, Hgt), not counting it, stepping (DC, DH).
int Run(const TPosition& P, int Player, int C, int Hgt, int DC, int DH) {
    int count = 0;
    for (C += DC, Hgt += DH; Owner(P, C, Hgt) == Player; C += DC, Hgt += DH) {
        ++count;
    }
    return count;
}

bool CompletesFour(const TPosition& P, int Player, int C, int Hgt) {
    constexpr std::array<std::array<int, 2>, 4> directions = {{{1, 0}, {0, 1}, {1, 1}, {1, -1}}};
    for (const auto& [dc, dh] : directions) {
        if (Run(P, Player, C, Hgt, dc, dh) + Run(P, Player, C, Hgt, -dc, -dh) >= 3) {
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<TThreat> Threats(const TPosition& P, int Player) {
    std::vector<TThreat> threats;
    for (int c = 0; c < W; ++c) {
        const int landing = P.ColumnHeight(c + 1);
        for (int h = H - 1; h >= landing; --h) {
            if (CompletesFour(P, Player, c, h)) {
                threats.push_back({c + 1, H - h, h == landing});
            }
        }
    }
    return threats;
}

std::vector<TThreat> ThreatsLeftOpen(const TPosition& Before, int Column) {
    TPosition after = Before;
    after.Play(Column);
    std::vector<TThreat> open = Threats(after, after.MoveCount() % 2 == 0 ? 1 : 2);
    std::erase_if(open, [](const TThreat& T) { return !T.Playable; });
    return open;
}

} // namespace Quorvel
