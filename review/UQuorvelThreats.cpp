// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelThreats.h"

namespace Quorvel {

std::vector<TThreat> Threats(const TPosition& P, int Player) {
    const std::uint64_t cells = P.ThreatCells(Player);
    std::vector<TThreat> threats;
    for (int c = 1; c <= TPosition::Width; ++c) {
        const int landing = P.ColumnHeight(c);
        // A full column has landing equal to Height, so it adds nothing.
        for (int h = TPosition::Height - 1; h >= landing; --h) {
            if (cells & TPosition::Cell(c, h)) {
                // Heights rise from 0, rows go down from 1: with Height 6, h 5 is row 1.
                threats.push_back({c, TPosition::Height - h, h == landing});
            }
        }
    }
    return threats;
}

std::vector<TThreat> ThreatsLeftOpen(const TPosition& Before, int Column) {
    TPosition after = Before;
    after.Play(Column);
    // Play passed the turn, so this is the opponent; the ball just dropped may have made the cell
    // above it playable.
    std::vector<TThreat> open = Threats(after, after.PlayerToMove());
    std::erase_if(open, [](const TThreat& T) { return !T.Playable; });
    return open;
}

} // namespace Quorvel
