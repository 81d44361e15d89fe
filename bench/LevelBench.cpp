// SPDX-License-Identifier: GPL-3.0-or-later
// make bench: the computer's levels measured in games. Each level against the simple strategy
// (SimpleStrategyColumn), sides alternating, then each level against the next, sides
// alternating. Prints the strategy's score against each level, the review's précision of
// each level's moves, what each level missed of what a player sees (its fours at once, the
// blocks of the opponent's, the double threats) and its moves under a threat, as markdown.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "UQuorvelGrade.h"
#include "UQuorvelLevel.h"
#include "UQuorvelReview.h"
#include "UQuorvelSearchPool.h"

namespace {

using namespace Quorvel;

// A side of a game: a level, or the simple strategy.
struct TSide {
    bool Strategy = false;
    TLevel Level = TLevel::Perfect;
};

struct TSights {
    int Moves = 0;
    int CouldWin = 0, MissedWin = 0, CouldBlock = 0, MissedBlock = 0;
    int CouldDouble = 0, MissedDouble = 0, LetDouble = 0, Under = 0;
    void Add(const TMoveSight& S) {
        ++Moves;
        CouldWin += S.CouldWin;
        MissedWin += S.MissedWin;
        CouldBlock += S.CouldBlock;
        MissedBlock += S.MissedBlock;
        CouldDouble += S.CouldDouble;
        MissedDouble += S.MissedDouble;
        LetDouble += S.LetDouble;
        Under += S.Under;
    }
    void Add(const TSights& S) {
        Moves += S.Moves;
        CouldWin += S.CouldWin;
        MissedWin += S.MissedWin;
        CouldBlock += S.CouldBlock;
        MissedBlock += S.MissedBlock;
        CouldDouble += S.CouldDouble;
        MissedDouble += S.MissedDouble;
        LetDouble += S.LetDouble;
        Under += S.Under;
    }
};

struct TGameResult {
    std::vector<int> Moves;
    std::vector<TColumnScores> Scores; // exact, when the referee scored the game
    int Winner = 0;                    // 0 a draw
    TSights Sights[2];                 // of each side's moves
};

// Plays one game; Referee scores every move when Score is set.
TGameResult PlayGame(const TSide (&Sides)[2], std::uint64_t Seed, TSolver& Referee, TSolver& Own,
                     bool Score) {
    TGameResult game;
    TPosition p;
    TRandom strategy(Seed);
    TComputer computers[2] = {{Sides[0].Level, Seed, 1}, {Sides[1].Level, Seed + 1, 1}};
    while (!p.HasFour() && p.MoveCount() < TPosition::Cells) {
        const int side = p.MoveCount() % 2;
        TColumnScores scores;
        scores.Fill(NoScore);
        if (Score) {
            scores = Referee.ScoreMoves(p);
        }
        const int column =
            Sides[side].Strategy ? SimpleStrategyColumn(p, strategy) : computers[side].Play(Own, p);
        game.Sights[side].Add(SightOf(p, column));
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
    double Points = 0; // of the level's opponent: the strategy, or the level above
    double Precision = 0;
    int Games = 0;
    TSights Sights; // of the level's moves against the strategy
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

std::string Share(int Part, int Whole) {
    return std::to_string(Part) + " of " + std::to_string(Whole);
}

} // namespace

int main(int argc, char** argv) {
    const int games = argc > 1 ? std::max(2, std::atoi(argv[1])) : 100;
    const int threads = AvailableCpus();
    TTransTable shared(26);

    // The jobs: 0-3 each level against the strategy, 4-6 each level against the next.
    struct TJob {
        int Tally;
        int Game;
    };
    std::vector<TJob> jobs;
    for (int t = 0; t < 7; ++t) {
        for (int g = 0; g < games; ++g) {
            jobs.push_back({t, g});
        }
    }
    std::vector<TTally> tallies(7);
    std::mutex lock;
    OnThreads(threads, jobs.size(), [&](std::size_t J) {
        thread_local TSolver referee(shared, true);
        thread_local TSolver own(22);
        const TJob job = jobs[J];
        const int levelSide = job.Game % 2; // the level (or the lower level) moves first in even
        TSide sides[2];
        if (job.Tally < 4) {
            sides[levelSide] = {false, AllLevels[static_cast<std::size_t>(job.Tally)]};
            sides[1 - levelSide] = {true, TLevel::Perfect};
        } else {
            sides[levelSide] = {false, AllLevels[static_cast<std::size_t>(job.Tally - 4)]};
            sides[1 - levelSide] = {false, AllLevels[static_cast<std::size_t>(job.Tally - 3)]};
        }
        const TGameResult game =
            PlayGame(sides, 1000 * static_cast<std::uint64_t>(job.Tally) + job.Game + 1, referee,
                     own, job.Tally < 4);
        const double precision = job.Tally < 4 ? Precision(game, levelSide + 1) : 0;
        std::lock_guard hold(lock);
        TTally& t = tallies[static_cast<std::size_t>(job.Tally)];
        t.Points += game.Winner == 0 ? 0.5 : game.Winner == 2 - levelSide ? 1 : 0;
        t.Precision += precision;
        ++t.Games;
        t.Sights.Add(game.Sights[levelSide]);
    });

    struct TTarget {
        double Least, Most;
    };
    constexpr std::array<TTarget, 4> targets = {
        {{0.65, 0.85}, {0.40, 0.60}, {0.10, 0.30}, {0, 0.05}}};
    std::printf("Levels, %d games each against the simple strategy (a four when it can, a block "
                "when it must, never under a threat, else a central column at random), sides "
                "alternating; what each level missed in those games:\n\n",
                games);
    std::printf("| level | strategy's score | target | met | précision | own fours missed | "
                "blocks missed | double threats missed | double threats let | under a threat "
                "|\n|---|---|---|---|---|---|---|---|---|---|\n");
    for (std::size_t t = 0; t < 4; ++t) {
        const TTally& tally = tallies[t];
        const double score = tally.Points / tally.Games;
        const TSights& s = tally.Sights;
        std::printf(
            "| %s | %.2f | %.2f–%.2f | %s | %.1f %% | %s | %s | %s | %d | %d |\n",
            std::string(LevelName(AllLevels[t])).c_str(), score, targets[t].Least, targets[t].Most,
            score >= targets[t].Least - 1e-9 && score <= targets[t].Most + 1e-9 ? "yes" : "NO",
            tally.Precision / tally.Games, Share(s.MissedWin, s.CouldWin).c_str(),
            Share(s.MissedBlock, s.CouldBlock).c_str(),
            Share(s.MissedDouble, s.CouldDouble).c_str(), s.LetDouble, s.Under);
    }
    std::printf("\nEach level against the next, %d games, sides alternating:\n\n| levels | the "
                "higher level's score |\n|---|---|\n",
                games);
    for (std::size_t t = 4; t < 7; ++t) {
        std::printf("| %s against %s | %.2f |\n", std::string(LevelName(AllLevels[t - 4])).c_str(),
                    std::string(LevelName(AllLevels[t - 3])).c_str(),
                    tallies[t].Points / tallies[t].Games);
    }
    return 0;
}
