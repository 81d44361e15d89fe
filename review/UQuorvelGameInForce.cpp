// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelGameInForce.h"

#include "UQuorvelGlobals.h"

namespace Quorvel {

// Copies the game's global state into a fresh TGame: moves 1 to MoveCount in order, then both
// names.
TGame GameInForce() {
    TGame game;
    for (int i = 1; i <= MoveCount; ++i) {
        game.Moves.push_back(Moves[i]);
    }
    game.Player1Name = Player1Name;
    game.Player2Name = Player2Name;
    return game;
}

} // namespace Quorvel
