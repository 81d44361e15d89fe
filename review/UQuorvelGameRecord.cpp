// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelGameRecord.h"

namespace Quorvel {

TGame GameFromRecord(const TGameRecord& Record) {
    TGame game;
    game.Player1Name = RecordName(Record.Name1Length, Record.Name1);
    game.Player2Name = RecordName(Record.Name2Length, Record.Name2);
    TIndexedArray<int, 1, ColumnCount> height{};
    for (int i = 1; i <= MaxMoves; ++i) {
        const int column = Record.Moves[i];
        // As the game's PlayMove: a column off the board or full places nothing.
        if (height.InRange(column) && height[column] < RowCount) {
            ++height[column];
            game.Moves.push_back(column);
        }
    }
    return game;
}

TGameRecord RecordFromGame(const TGame& Game) {
    return MakeGameRecord(Game.Moves, Game.Player1Name, Game.Player2Name);
}

} // namespace Quorvel
