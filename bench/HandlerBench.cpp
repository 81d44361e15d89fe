// SPDX-License-Identifier: GPL-3.0-or-later
// CPU time of one click (play, repaint, judge, status) and of one undo 41 moves deep, on
// the offscreen platform. Prints table rows.

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "UQuorvelGameProcess.h"
#include "UQuorvelGetGameResult.h"
#include "UQuorvelGlobals.h"
#include "UQuorvelMain.h"
#include "UQuorvelPlayers.h"

using namespace Quorvel;

namespace {

// Counts the processor time of the whole process, all threads together, so time spent waiting is
// left out. Only the difference of two readings is used: 2 s and 500,000 ns read as 2,000,500 µs.
double CpuMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// 41 moves in which nobody ever lines up four, so that no message box interrupts the clicks.
std::vector<int> QuietGame() {
    // Searches greedily on the global board itself, taking the lowest column that leaves the game
    // in progress; the list must stay in step with that board.
    std::vector<int> columns;
    ResetGame();
    while (columns.size() < 41) {
        bool played = false;
        for (int c = 1; c <= ColumnCount && !played; ++c) {
            const int before = MoveCount;
            CurrentColumn = c;
            PlayMove(true);
            // An unchanged count means the move was refused, so there is nothing to undo.
            if (MoveCount == before) {
                continue;
            }
            if (GetGameResult() == ResultInProgress) {
                columns.push_back(c);
                played = true;
            } else {
                // Takes back the move that ended the game, so that the next column is tried from
                // the same position.
                UndoMove();
            }
        }
        if (!played) { // dead end: start over with another opening
            // The next opening is one column further, back to 1 after the last: a game begun in
            // column 1 restarts in column 2.
            const int first = columns.empty() ? 1 : columns.front() % ColumnCount + 1;
            ResetGame();
            columns.assign(1, first);
            CurrentColumn = first;
            PlayMove(true);
        }
    }
    return columns;
}

// Needs at least one value; for an even count it takes the upper of the middle two, index 1025 of
// 2050.
double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QuorvelForm = new TQuorvelForm;
    PlayersForm = new TPlayersForm(QuorvelForm);
    QuorvelForm->show();
    if (!QTest::qWaitForWindowExposed(QuorvelForm)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    const std::vector<int> game = QuietGame();

    std::vector<double> clicks;
    for (int round = 0; round < 50; ++round) {
        QuorvelForm->NewGameBtnClick();
        for (int column : game) {
            // The click handler takes no argument: the column reaches it through this global.
            CurrentColumn = column;
            const double start = CpuMicroseconds();
            QuorvelForm->GameDisplayClick();
            clicks.push_back(CpuMicroseconds() - start);
        }
    }
    std::vector<double> undos;
    for (int round = 0; round < 500; ++round) {
        const double start = CpuMicroseconds();
        QuorvelForm->UndoBtnClick();
        undos.push_back(CpuMicroseconds() - start);
        // Untimed, it puts move 41 back so that every undo starts from the same depth.
        QuorvelForm->RedoBtnClick();
    }
    // The last round ends on move 41 and each undo is redone, so any other state means the timings
    // measured something else.
    if (MoveCount != 41 || GameResult != ResultInProgress) {
        std::fprintf(stderr, "the benchmark game went wrong\n");
        return 1;
    }
    const double click = Median(clicks) / 1000, undo = Median(undos) / 1000;
    std::printf("| CPU time of one click, median of %zu | %.3f ms | | | under 0.5 ms | %s |\n",
                clicks.size(), click, click < 0.5 ? "yes" : "NO");
    std::printf(
        "| CPU time of one undo 41 moves deep, median of %zu | %.3f ms | | | under 1 ms | %s |\n",
        undos.size(), undo, undo < 1.0 ? "yes" : "NO");
    delete QuorvelForm;
    return 0;
}
