// SPDX-License-Identifier: GPL-3.0-or-later
// How soon a puzzle of the review window is ready: from "Problème suivant" to the position's
// scores known, and from a right move to the defence on the board, over puzzles solved one
// after another as a player near their rating would meet them. A player who takes Think
// milliseconds over each move and over each verdict; 0 for one who never waits.
//   puzzle_bench [PUZZLES [THINK_MS]]   (run it under taskset -c 0,1 for 2 CPUs)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "UQuorvelLibrary.h"
#include "UQuorvelRevueModel.h"
#include "UQuorvelSearchService.h"

using namespace Quorvel;

namespace {

double WaitReady(TQuorvelRevuePuzzles& Puzzles) {
    QElapsedTimer clock;
    clock.start();
    while (Puzzles.Thinking()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

void Pause(int Ms) {
    if (Ms > 0) {
        QTest::qWait(Ms);
    }
}

void Print(const char* What, std::vector<double> Ms) {
    if (Ms.empty()) {
        return;
    }
    std::sort(Ms.begin(), Ms.end());
    const auto at = [&](double Q) { return Ms[static_cast<std::size_t>(Q * (Ms.size() - 1))]; };
    std::printf("%-28s n=%zu  median %.2f ms  p90 %.2f ms  max %.2f ms\n", What, Ms.size(), at(0.5),
                at(0.9), Ms.back());
}

} // namespace

int main(int Argc, char** Argv) {
    QCoreApplication app(Argc, Argv);
    const int count = Argc > 1 ? std::atoi(Argv[1]) : 40;
    const int think = Argc > 2 ? std::atoi(Argv[2]) : 500;
    QTemporaryDir folder;
    qputenv("XDG_DATA_HOME", folder.path().toUtf8());
    TQuorvelRevueModel model;
    model.UseLibrary(TLibrary::DefaultPath());
    QElapsedTimer entered;
    entered.start();
    model.EnterMode(TRevueMode::Puzzles); // the collection read, the library opened
    TQuorvelRevuePuzzles& puzzles = model.PuzzleActivity();
    std::vector<double> first = {static_cast<double>(entered.nsecsElapsed()) / 1e6};
    first.back() += WaitReady(puzzles);
    std::vector<double> next, reply;
    for (int n = 0; n < count; ++n) {
        // Solved with the computer's winning column each time, so that the rating climbs.
        while (puzzles.State() == TPuzzleState::Playing) {
            Pause(think);
            const TPosition p = puzzles.Position();
            const TColumnScores scores = TSearchService::Instance().ScoreMoves(p);
            int column = 0;
            for (const int c : TPosition::CentreFirst) {
                if (column == 0 && p.CanPlay(c) && scores[c] >= puzzles.Served().Puzzle.Score) {
                    column = c;
                }
            }
            model.ColumnChosen(column);
            if (puzzles.State() == TPuzzleState::Playing) {
                reply.push_back(WaitReady(puzzles));
            }
        }
        Pause(think);
        QElapsedTimer clock;
        clock.start();
        puzzles.Next();
        const double shown = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        next.push_back(shown + WaitReady(puzzles));
    }
    std::printf("%d CPUs, %d puzzles, %d ms over each move, rating %.0f\n",
                TSearchService::Instance().Budget(), count, think,
                model.Library()->RatingOf(model.KeyboardName().toStdString()).Rating);
    Print("first puzzle ready", first);
    Print("next puzzle ready", next);
    Print("defence after a right move", reply);
    return 0;
}
