// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The yardstick for the solver's speed: the textbook method and nothing more. Negamax
// alpha-beta, the centre columns first, a table of upper bounds, and null-window searches
// that narrow the score. Scores as TSolver gives them.

#include <cstdint>
#include <vector>

#include "UQuorvelPosition.h"

namespace Quorvel {

class TPlainSolver {
public:
    TPlainSolver(); // a table of about 2^22 entries of 8 bytes, as TSolver's in the bench
    int Solve(const TPosition& P); // P must not hold a four already
    void Clear();                  // forgets every position and resets the count
    std::uint64_t Explored() const { return ExploredCount; }

private:
    std::vector<std::uint64_t> Table; // key above 8 bits, upper bound + 64 below; 0 empty
    std::uint64_t ExploredCount = 0;

    int Negamax(const TPosition& P, int Alpha, int Beta);
};

} // namespace Quorvel
