// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The collection of proved puzzles built into the programs (review/puzzles/, made by
// quorvel-puzzle-maker from games people reach).

#include <string_view>
#include <vector>

#include "UQuorvelPuzzle.h"

namespace Quorvel {

// The collection file's own text, as it was built in.
std::string_view PuzzleCollectionText();
// Its puzzles, sorted by band: wins from the nearest, then draws, fewer tempting columns
// first. Read once.
const std::vector<TPuzzle>& PuzzleCollection();

} // namespace Quorvel
