// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelBenchGames.h"

#include <algorithm>
#include <random>
#include <thread>

#include "UQuorvelSolver.h"

namespace Quorvel {

namespace {

// Makes repeatable games by mixing the solver's best moves with random legal ones, each game from
// its own fixed seed. Both public functions first build the whole list with names and empty move
// lists, then start one thread per game to fill in its own slot. The threads hold a reference to
// the vector, so it must not grow while they run, and all must be joined before it is returned.
constexpr double BeginnerChance = 0.8;
constexpr double StrongChance = 0.95;
constexpr double StrongerChance = 0.9;

// Plays until a four or a full board; Chance 1 is perfect play.
std::vector<int> MakeGame(unsigned Seed, double Chance) {
    std::mt19937 random(Seed);
    std::uniform_real_distribution<double> draw(0, 1);
    TSolver solver(22);
    TPosition p;
    std::vector<int> moves;
    while (p.MoveCount() < TPosition::Cells) {
        std::vector<int> choice;
        // The draw lies in [0, 1), so a Chance of 1.0 takes this branch on every move.
        if (draw(random) < Chance) {
            const TColumnScores scores = solver.ScoreMoves(p);
            const int best = *std::max_element(scores.Items.begin(), scores.Items.end());
            for (int c = 1; c <= TPosition::Width; ++c) {
                // Ties all stay in, so the seed also decides between equally good columns.
                if (scores[c] == best) {
                    choice.push_back(c);
                }
            }
        } else {
            for (int c = 1; c <= TPosition::Width; ++c) {
                if (p.CanPlay(c)) {
                    choice.push_back(c);
                }
            }
        }
        // Never empty: the highest score matches at least one column, and a board that is not full
        // has an open one.
        const int column = choice[random() % choice.size()];
        moves.push_back(column);
        const bool four = p.IsWinningMove(column);
        p.Play(column);
        if (four) {
            break;
        }
    }
    return moves;
}

} // namespace

std::vector<TBenchGame> MakeBenchGames() {
    std::vector<TBenchGame> games;
    for (int i = 0; i < BenchGamesPerLevel; ++i) {
        games.push_back({"beginner " + std::to_string(i + 1), {}, false});
    }
    for (int i = 0; i < BenchGamesPerLevel; ++i) {
        games.push_back({"strong " + std::to_string(i + 1), {}, false});
    }
    games.push_back({"perfect play", {}, true});
    {
        // The inner block ends the threads' lives: each jthread joins in its destructor, so every
        // game is finished before the return.
        std::vector<std::jthread> makers;
        for (int i = 0; i < BenchGamesPerLevel; ++i) {
            makers.emplace_back([&games, i] {
                games[static_cast<std::size_t>(i)].Moves = MakeGame(2026 + i, BeginnerChance);
            });
            makers.emplace_back([&games, i] {
                // Strong games follow the beginners: with 10 per level, i = 3 fills slot 13, named
                // "strong 4".
                games[static_cast<std::size_t>(BenchGamesPerLevel + i)].Moves =
                    MakeGame(4052 + i, StrongChance);
            });
        }
        makers.emplace_back([&games] { games.back().Moves = MakeGame(0, 1.0); });
    }
    return games;
}

std::vector<TBenchGame> MakeStrongerGames() {
    std::vector<TBenchGame> games;
    for (int i = 0; i < StrongerGames; ++i) {
        games.push_back({"best 9/10 " + std::to_string(i + 1), {}, false});
    }
    std::vector<std::jthread> makers;
    for (int i = 0; i < StrongerGames; ++i) {
        makers.emplace_back([&games, i] {
            games[static_cast<std::size_t>(i)].Moves = MakeGame(9090 + i, StrongerChance);
        });
    }
    // Without this, the return could move the list out while threads still write to it, since
    // locals are destroyed only after the result is built.
    makers.clear(); // joined
    return games;
}

} // namespace Quorvel
