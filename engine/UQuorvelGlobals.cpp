// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelGlobals.h"

namespace Quorvel {

// Defines the single copy of the game state that the header declares, all zero or false at start
// except the two names.
TBoard Board{};
TMoveList Moves{};
std::int32_t MoveCount = 0;
TNextRows NextRow{};
std::uint8_t CurrentPlayer = 0;
std::string Player1Name = "Joueur 1";
std::string Player2Name = "Joueur 2";
std::int32_t BallsLeft1 = 0;
std::int32_t BallsLeft2 = 0;
std::int32_t RedoLimit = 0;
std::int32_t CurrentColumn = 0;
bool BoardDirty = false;

} // namespace Quorvel
