// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The yardstick for the solver's speed, the textbook method and nothing more: negamax
// alpha-beta over bitboards, moves that lose at once left out, the centre columns first, a
// table of about 2^23 entries of bounds indexed by the key modulo its size (a prime), and
// null-window searches that narrow the score. Scores as TSolver gives them.

#include <cstdint>
#include <vector>

#include "UQuorvelPosition.h"

namespace Quorvel {

class TPlainSolver {
public:
    TPlainSolver();
    int Solve(const TPosition& P); // P must not hold a four already
    void Clear();                  // forgets every position and resets the count
    std::uint64_t Explored() const { return ExploredCount; }

private:
    std::vector<std::uint64_t> Table; // the key, lower + 32 and upper bound + 32 (6 bits each)
    std::uint64_t ExploredCount = 0;

    int Negamax(const TPosition& P, int Alpha, int Beta);
};

} // namespace Quorvel
