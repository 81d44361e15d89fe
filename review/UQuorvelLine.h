// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The perfect continuation of a position: what both sides play from it under perfect play,
// to the four or the full board.

#include <atomic>
#include <functional>
#include <vector>

#include "UQuorvelPosition.h"
#include "UQuorvelSolver.h"

namespace Quorvel {

// The moves from P when each side plays the computer's column (ComputerColumn): the soonest
// win for the winner, the latest loss for the loser, searched by the search service as one
// request. Empty when P is over. OnMove, when set,
// gets each column as soon as it is found: those inside the opening book at once. Throws
// ESearchStopped soon after *Stop is raised, the moves found so far already handed over.
std::vector<int> PerfectLine(const TPosition& P, const std::function<void(int Column)>& OnMove = {},
                             const std::atomic<bool>* Stop = nullptr);

} // namespace Quorvel
