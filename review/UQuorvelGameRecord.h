// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A saved game's record as the game to review, and back, without the game's own state.

#include "UQuorvelRWFile.h"
#include "UQuorvelReview.h"

namespace Quorvel {

// The moves and names LoadGame would leave in force: zero bytes skipped, a column off the
// board or full placing nothing, moves after a four kept, each name cut to 25 bytes.
TGame GameFromRecord(const TGameRecord& Record);

// The record SaveGame would write for Game in force: its first 42 moves, names cut to 25
// bytes.
TGameRecord RecordFromGame(const TGame& Game);

} // namespace Quorvel
