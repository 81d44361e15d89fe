// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Saved games for the review window's tests, written as the game writes them; without
// widgets, for the model's tests too.

#include <QString>

#include <fstream>
#include <string>
#include <vector>

#include "UQuorvelPosition.h"

namespace Quorvel::Test {

// The game of the README, played in the game's window: Zoé wins at move 21, Marc's move 14
// in column 4 is the decisive mistake.
inline const std::vector<int> ZoeMarcMoves = {4, 4, 3, 5, 5, 2, 6, 3, 3, 6, 2,
                                              5, 5, 4, 4, 6, 6, 1, 1, 7, 5};

// A 94-byte file: the moves, then each name as a length byte and 25 bytes.
inline void WriteGame(const QString& Path, const std::vector<int>& Moves, const std::string& Name1,
                      const std::string& Name2) {
    std::string bytes(94, '\0');
    for (std::size_t i = 0; i < Moves.size(); ++i) {
        bytes[i] = static_cast<char>(Moves[i]);
    }
    bytes[42] = static_cast<char>(Name1.size());
    bytes.replace(43, Name1.size(), Name1);
    bytes[68] = static_cast<char>(Name2.size());
    bytes.replace(69, Name2.size(), Name2);
    std::ofstream(Path.toStdString(), std::ios::binary).write(bytes.data(), 94);
}

// 42 random moves that never made four: a game with a review long enough to be seen running,
// which the tests hold rather than count on its length.
inline const std::string SlowGame = "257771314744647214154617633623313656555222";

inline std::vector<int> SlowMoves() {
    std::vector<int> moves;
    for (const char c : SlowGame) {
        moves.push_back(c - '0');
    }
    return moves;
}

// The position after Moves, played from the empty board.
inline TPosition After(const std::vector<int>& Moves) {
    TPosition p;
    for (const int column : Moves) {
        p.Play(column);
    }
    return p;
}

} // namespace Quorvel::Test
