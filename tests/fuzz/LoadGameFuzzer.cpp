// SPDX-License-Identifier: GPL-3.0-or-later
// Loads arbitrary bytes as a saved game; the game must come out consistent or unchanged.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "FuzzHelpers.h"
#include "UQuorvelGameProcess.h"
#include "UQuorvelGetGameResult.h"
#include "UQuorvelGlobals.h"
#include "UQuorvelRWFile.h"

using namespace Quorvel;
using Quorvel::Test::Require;

namespace {

void CheckInvariants() {
    int balls[3] = {0, 0, 0};
    for (int c = 1; c <= ColumnCount; ++c) {
        const int next = NextRow[c];
        Require(next >= 1 && next <= RowCount, "landing row on the board");
        for (int r = 1; r <= RowCount; ++r) {
            const int cell = Board[c][r];
            Require(cell <= 2, "cell value");
            ++balls[cell];
            if (r > next) {
                Require(cell != 0, "column filled from the bottom");
            }
            if (r < next) {
                Require(cell == 0, "nothing above the landing row");
            }
        }
        Require(Board[c][next] == 0 || next == 1, "landing row empty unless full");
    }
    Require(BallsLeft1 == BallsPerPlayer - balls[1], "player 1's balls match the board");
    Require(BallsLeft2 == BallsPerPlayer - balls[2], "player 2's balls match the board");
    Require(balls[1] - balls[2] == CurrentPlayer, "player to move matches the counts");
    Require(MoveCount == balls[1] + balls[2] && RedoLimit == MoveCount, "history matches");
    Require(Player1Name.size() <= MaxNameLength && Player2Name.size() <= MaxNameLength, "names");
    Require(GetGameResult() <= ResultPlayer2Won, "result code");
}

// The input lives in an anonymous memory file, so nothing is left on disk; LoadGame opens it
// by its /proc path like any other file.
int InputFd() {
    static const int fd = ::memfd_create("quorvel-fuzz-input", 0);
    Require(fd >= 0, "memory file");
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    ResetGame();
    CurrentColumn = 4; // one move in play, which a failed load must keep
    PlayMove(true);
    const int fd = InputFd();
    Require(::ftruncate(fd, 0) == 0 && ::pwrite(fd, Data, Size, 0) == static_cast<ssize_t>(Size),
            "writing the input");
    try {
        LoadGame("/proc/self/fd/" + std::to_string(fd));
    } catch (const EInOutError& e) {
        Require(Size < sizeof(TGameRecord) && e.ErrorCode == 100, "only short files fail");
        Require(MoveCount == 1 && Board[4][RowCount] == 1, "a failed load changes nothing");
    }
    CheckInvariants();
    return 0;
}
