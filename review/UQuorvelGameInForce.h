// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The game in the game's own state, for the tests that compare what the review reads with
// what the game's Open loads. Kept apart so that the review links no game state.

#include "UQuorvelReview.h"

namespace Quorvel {

// The game in force in the game's state, as LoadGame leaves it.
TGame GameInForce();

} // namespace Quorvel
