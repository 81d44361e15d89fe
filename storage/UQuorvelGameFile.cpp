// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelGameFile.h"

#include <vector>

#include "UQuorvelGameProcess.h"
#include "UQuorvelGlobals.h"
#include "UQuorvelRWFile.h"

namespace Quorvel {

namespace {

// Carries the game between the global state and a saved record. Saving gathers moves 1 to
// MoveCount and both names into a record; each way of loading reads a record, then hands it to
// PlayRecord, which resets the game and replays it.
TGameRecord RecordInForce() {
    std::vector<int> moves;
    for (int i = 1; i <= MoveCount; ++i) {
        moves.push_back(Moves[i]);
    }
    return MakeGameRecord(moves, Player1Name, Player2Name);
}

// Replaces the game with Record's: names, then every non-zero move replayed.
void PlayRecord(const TGameRecord& Record) {
    ResetGame();
    Player1Name = RecordName(Record.Name1Length, Record.Name1);
    Player2Name = RecordName(Record.Name2Length, Record.Name2);
    for (int i = 1; i <= MaxMoves; ++i) {
        if (Record.Moves[i] != 0) {
            // PlayMove is not given the column, so it is set here first.
            CurrentColumn = Record.Moves[i];
            PlayMove(true);
        }
    }
}

} // namespace

void SaveGame(const std::string& FileName) {
    WriteGameRecord(FileName, RecordInForce());
}

void LoadGame(const std::string& FileName) {
    // The read finishes before PlayRecord starts, so one that throws never reaches ResetGame.
    PlayRecord(ReadGameRecord(FileName));
}

void LoadGameWaiting(const std::string& FileName) {
    PlayRecord(ReadGameRecordWaiting(FileName));
}

void LoadGameWaiting(int Fd) {
    PlayRecord(ReadGameRecordWaiting(Fd));
}

} // namespace Quorvel
