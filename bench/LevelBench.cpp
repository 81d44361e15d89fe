// SPDX-License-Identifier: GPL-3.0-or-later
// make bench: the computer's levels measured in games. Each level against perfect play,
// sides alternating, the level's first move its own and the opponent's first move random;
// then "Débutant" against "Moyen", sides alternating. Prints the review's précision of each
// level, the results and each level's slowest answer, as markdown tables.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>

#include "UQuorvelGrade.h"
#include "UQuorvelLevel.h"
#include "UQuorvelPlayOn.h"
#include "UQuorvelReview.h"
#include "UQuorvelSearchPool.h"

namespace {

using namespace Quorvel;

constexpr int SlowestAgain = 6; // answers of each level timed again on two CPUs

// A side of a game: a level, or perfect play whose first move is random.
struct TSide {
    bool Perfect = false;
    TLevel Level = TLevel::Perfect;
};

// A level's answer in a game, timed there.
struct TAnswer {
    TPosition Position;
    TLevel Level;
    std::uint64_t Seed;
    double Seconds;
    int Column;
};

// A four that could be made at once and was not.
bool MissedFour(const TAnswer& A) {
    return A.Position.CanWinNext() && !A.Position.IsWinningMove(A.Column);
}

// A four left to the opponent that another column would have stopped.
bool LeftFour(const TAnswer& A) {
    const std::uint64_t safe = A.Position.CanWinNext() ? 0 : A.Position.NonLosingMoves();
    return safe != 0 && (safe & TPosition::ColumnMask(A.Column)) == 0;
}

struct TGameResult {
    std::vector<int> Moves;
    std::vector<TColumnScores> Scores; // exact, for each move the referee scored
    int Winner = 0;                    // 0 a draw
    std::vector<TAnswer> Answers;      // the levels'
};

double SecondsSince(std::chrono::steady_clock::time_point Start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// Plays one game; Referee scores every move when Score is set, and always perfect play's.
TGameResult PlayGame(const TSide (&Sides)[2], std::uint64_t Seed, TSolver& Referee, TSolver& Own,
                     bool Score) {
    TGameResult game;
    TPosition p;
    TRandom random(Seed);
    Own.ClearTable(); // a new game against the computer starts with an empty table
    bool first[2] = {true, true};
    while (!p.HasFour() && p.MoveCount() < TPosition::Cells) {
        const int side = p.MoveCount() % 2;
        TColumnScores scores;
        scores.Fill(NoScore);
        if (Score || (Sides[side].Perfect && !first[side])) {
            scores = Referee.ScoreMoves(p);
        }
        int column;
        if (Sides[side].Perfect) {
            if (first[side]) {
                do {
                    column = 1 + random.Below(TPosition::Width);
                } while (!p.CanPlay(column));
            } else {
                column = ComputerColumn(scores);
            }
        } else {
            const auto started = std::chrono::steady_clock::now();
            column = LevelColumn(p, Sides[side].Level, Seed);
            game.Answers.push_back({p, Sides[side].Level, Seed, SecondsSince(started), column});
        }
        first[side] = false;
        game.Moves.push_back(column);
        game.Scores.push_back(scores);
        p.Play(column);
    }
    game.Winner = p.HasFour() ? 2 - p.MoveCount() % 2 : 0;
    return game;
}

// The review's précision of Player in Game, from the referee's scores.
double Precision(const TGameResult& Game, int Player) {
    TGame moves;
    moves.Moves = Game.Moves;
    TGameReview review = StartReview(moves);
    for (std::size_t i = 0; i < Game.Moves.size(); ++i) {
        TMoveReview& move = review.Moves[i];
        move.Scores = Game.Scores[i];
        move.Scored = true;
    }
    JudgeMoves(review);
    return Accuracy(review, Player).value_or(100);
}

struct TTally {
    double Precision = 0;
    int Scored = 0; // games with a précision
    int Won = 0, Drawn = 0, Lost = 0;
};

// Runs Work(I) for I below Count on Threads threads.
template <typename F> void OnThreads(int Threads, std::size_t Count, F Work) {
    std::atomic<std::size_t> next{0};
    std::vector<std::jthread> workers;
    for (int w = 0; w < Threads; ++w) {
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < Count;) {
                Work(i);
            }
        });
    }
}

// Keeps this process on two of its CPUs, as taskset -c would; false when it has fewer.
bool OnTwoCpus() {
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0 || CPU_COUNT(&cpus) < 2) {
        return false;
    }
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int c = 0, kept = 0; c < CPU_SETSIZE && kept < 2; ++c) {
        if (CPU_ISSET(c, &cpus)) {
            CPU_SET(c, &two);
            ++kept;
        }
    }
    return sched_setaffinity(0, sizeof two, &two) == 0;
}

} // namespace

int main(int argc, char** argv) {
    const int games = argc > 1 ? std::max(2, std::atoi(argv[1])) : 100;
    const int threads = AvailableCpus();
    TTransTable shared(26);

    // The jobs: four levels against perfect play, then Débutant against Moyen.
    struct TJob {
        int Tally;
        int Game;
    };
    std::vector<TJob> jobs;
    for (int t = 0; t < 5; ++t) {
        for (int g = 0; g < games; ++g) {
            jobs.push_back({t, g});
        }
    }
    std::vector<TTally> tallies(6); // 0-3 the levels against perfect play, 4 Débutant, 5 Moyen
    std::vector<TAnswer> answers;
    std::mutex lock;
    OnThreads(threads, jobs.size(), [&](std::size_t J) {
        thread_local TSolver referee(shared, true);
        thread_local TSolver own(23);
        const TJob job = jobs[J];
        const bool levelFirst = job.Game % 2 == 0;
        TSide sides[2];
        int tally[2];
        if (job.Tally < 4) {
            sides[levelFirst ? 0 : 1] = {false, AllLevels[static_cast<std::size_t>(job.Tally)]};
            sides[levelFirst ? 1 : 0] = {true, TLevel::Perfect};
            tally[levelFirst ? 0 : 1] = job.Tally;
            tally[levelFirst ? 1 : 0] = -1;
        } else {
            sides[levelFirst ? 0 : 1] = {false, TLevel::Beginner};
            sides[levelFirst ? 1 : 0] = {false, TLevel::Medium};
            tally[levelFirst ? 0 : 1] = 4;
            tally[levelFirst ? 1 : 0] = 5;
        }
        const TGameResult game = PlayGame(sides, J + 1, referee, own, job.Tally < 4);
        std::lock_guard hold(lock);
        answers.insert(answers.end(), game.Answers.begin(), game.Answers.end());
        for (int side = 0; side < 2; ++side) {
            if (tally[side] < 0) {
                continue;
            }
            TTally& t = tallies[static_cast<std::size_t>(tally[side])];
            if (job.Tally < 4) {
                t.Precision += Precision(game, side + 1);
                ++t.Scored;
            }
            t.Won += game.Winner == side + 1;
            t.Drawn += game.Winner == 0;
            t.Lost += game.Winner == 2 - side;
        }
    });

    // The slowest answers again, a few of each level with its table emptied, two at a time
    // on two CPUs: the games ran on every CPU at once, which slows each answer down.
    std::sort(answers.begin(), answers.end(),
              [](const TAnswer& A, const TAnswer& B) { return A.Seconds > B.Seconds; });
    std::vector<TAnswer> again;
    for (const TLevel level : AllLevels) {
        int taken = 0;
        for (const TAnswer& answer : answers) {
            if (answer.Level == level && taken++ < SlowestAgain) {
                again.push_back(answer);
            }
        }
    }
    // Over every game of the bench, each level's fours missed and left.
    std::array<int, 4> missed{}, left{};
    for (const TAnswer& answer : answers) {
        missed[static_cast<std::size_t>(answer.Level)] += MissedFour(answer);
        left[static_cast<std::size_t>(answer.Level)] += LeftFour(answer);
    }
    const bool two = OnTwoCpus();
    std::array<double, 4> slowest{};
    OnThreads(2, again.size(), [&](std::size_t I) {
        thread_local TSolver own(23);
        own.ClearTable();
        const TAnswer& answer = again[I];
        const auto started = std::chrono::steady_clock::now();
        LevelColumn(answer.Position, answer.Level, answer.Seed);
        const double seconds = SecondsSince(started);
        std::lock_guard hold(lock);
        double& most = slowest[static_cast<std::size_t>(answer.Level)];
        most = std::max(most, seconds);
    });

    std::printf("Levels, %d games each against perfect play, sides alternating, on %d CPU%s; the "
                "fours each level missed or left in all its games, Débutant against Moyen "
                "included; the slowest answer timed again with an empty table on %s:\n\n",
                games, threads, threads > 1 ? "s" : "", two ? "two CPUs" : "one CPU");
    std::printf("| level | positions explored a move | précision | won | drawn | lost | fours "
                "missed | fours left | slowest answer |\n|---|---|---|---|---|---|---|---|---|\n");
    for (std::size_t t = 0; t < 4; ++t) {
        const TTally& tally = tallies[t];
        const std::uint64_t limit = LevelExploredLimit(AllLevels[t]);
        std::printf("| %s | %s | %.1f %% | %d | %d | %d | %d | %d | %.2f s |\n",
                    std::string(LevelName(AllLevels[t])).c_str(),
                    limit == 0 ? "all" : std::to_string(limit).c_str(),
                    tally.Precision / std::max(1, tally.Scored), tally.Won, tally.Drawn, tally.Lost,
                    missed[t], left[t], slowest[t]);
    }
    const TTally& beginner = tallies[4];
    std::printf("\nDébutant against Moyen, %d games, sides alternating: Débutant won %d, drew %d, "
                "lost %d\n",
                games, beginner.Won, beginner.Drawn, beginner.Lost);
    return 0;
}
