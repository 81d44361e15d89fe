// SPDX-License-Identifier: GPL-3.0-or-later
// A saved game's record read as the game's own loader reads it, without its state.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "UQuorvelGameInForce.h"
#include "UQuorvelGameRecord.h"

namespace Quorvel {
namespace {

namespace fs = std::filesystem;

// A record with these move bytes and names; a name's length byte may say more than it holds.
TGameRecord Made(const std::vector<int>& MoveBytes, const std::string& Name1,
                 const std::string& Name2, int Length1 = -1) {
    TGameRecord record = MakeGameRecord(MoveBytes, Name1, Name2);
    if (Length1 >= 0) {
        record.Name1Length = static_cast<std::uint8_t>(Length1);
    }
    return record;
}

// Columns filling the board row by row, with no four: the 42 balls of a drawn game.
std::vector<int> FullBoard() {
    std::vector<int> moves;
    for (const int c : {1, 2, 3, 4, 5, 6, 7}) {
        moves.insert(moves.end(), {c, c, c});
    }
    std::vector<int> twice = moves;
    twice.insert(twice.end(), moves.begin(), moves.end());
    return twice;
}

// Whatever the record holds, the game to review is the one the game's Open leaves in force.
TEST(GameRecord, GameFromRecordIsWhatLoadGameLeavesInForce) {
    char pattern[] = "/tmp/quorvel-record-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    const std::vector<TGameRecord> records = {
        Made({}, "", ""),
        Made({4, 4, 3, 5}, "Zo\xe9", "Marc"),
        Made({4, 0, 4, 0, 0, 3}, "A", "B"),                               // zeros in the middle
        Made({8, 1, 255, 2, 0, 3, 11, 7}, "A", "B"),                      // columns off the board
        Made({1, 1, 1, 1, 1, 1, 1, 1, 2}, "A", "B"),                      // a full column
        Made({1, 2, 1, 2, 1, 2, 1, 3, 3, 5}, "A", "B"),                   // moves after a four
        Made({4}, std::string(25, 'x'), std::string("B\x81\0b", 4), 200), // a length the game cuts
        Made(FullBoard(), "\x1b[31m", std::string(25, '\0')),             // every cell, odd names
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        const fs::path file = folder / ("game" + std::to_string(i) + ".qrv");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(&records[i]), sizeof records[i]);
        LoadGame(file.string());
        const TGame game = GameFromRecord(records[i]);
        EXPECT_EQ(game, GameInForce());
        EXPECT_EQ(game, GameFromRecord(ReadGameRecord(file.string())));
        // And back: a game in force saves as its own record, which reads as the same game.
        EXPECT_EQ(GameFromRecord(RecordFromGame(game)), game);
    }
    fs::remove_all(folder);
}

TEST(GameRecord, RecordFromGameIsWhatSaveGameWrites) {
    const TGame game{{4, 4, 3}, "Zo\xe9", std::string(30, 'y')};
    const TGameRecord record = RecordFromGame(game);
    EXPECT_EQ(record.Moves[3], 3);
    EXPECT_EQ(record.Moves[4], 0);
    EXPECT_EQ(record.Name1Length, 3);
    EXPECT_EQ(record.Name2Length, 25) << "cut as the game cuts a name";
    EXPECT_EQ(RecordName(record.Name2Length, record.Name2), std::string(25, 'y'));
}

} // namespace
} // namespace Quorvel
