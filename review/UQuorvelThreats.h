// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Threats: the empty cells where a player would complete four.

#include <vector>

#include "UQuorvelPosition.h"

namespace Quorvel {

struct TThreat {
    int Column = 0;        // 1..7
    int Row = 0;           // 1..6, from the top as the game counts
    bool Playable = false; // the cell is where a ball in its column lands now
    bool operator==(const TThreat&) const = default;
};

// Every empty cell of P that would give Player (1 or 2) four, column by column and from the
// top down.
std::vector<TThreat> Threats(const TPosition& P, int Player);

// The fours the opponent can make at once after the mover of Before plays Column, which
// CanPlay: the threats a move left open, whether it played under one or did not stop one.
std::vector<TThreat> ThreatsLeftOpen(const TPosition& Before, int Column);

} // namespace Quorvel
