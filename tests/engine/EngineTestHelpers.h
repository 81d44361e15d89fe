// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "UQuorvelGameProcess.h"
#include "UQuorvelGlobals.h"

namespace Quorvel::Test {

// Plays each digit of Columns as a recorded move, as clicks would.
inline void Play(std::string_view Columns) {
    for (char c : Columns) {
        CurrentColumn = c - '0';
        PlayMove(true);
    }
}

// Sets the board from six lines of seven cells, top row first: 'x' player 1, 'o' player 2,
// '.' empty. Ball counts follow the picture; gravity is not checked.
inline void SetBoard(std::string_view Picture) {
    ResetGame();
    int row = 1;
    int col = 1;
    for (char ch : Picture) {
        if (ch != 'x' && ch != 'o' && ch != '.') {
            continue;
        }
        Board[col][row] = ch == 'x' ? 1 : ch == 'o' ? 2 : 0;
        BallsLeft1 -= ch == 'x';
        BallsLeft2 -= ch == 'o';
        if (++col > ColumnCount) {
            col = 1;
            ++row;
        }
    }
}

// The board as the same picture, for readable failure messages.
inline std::string BoardPicture() {
    std::string out;
    for (int r = 1; r <= RowCount; ++r) {
        for (int c = 1; c <= ColumnCount; ++c) {
            out += ".xo"[Board[c][r]];
        }
        out += '\n';
    }
    return out;
}

} // namespace Quorvel::Test
