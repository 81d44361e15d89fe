// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The games make bench reviews, made the same on every run: beginners (the best move with
// probability 0.8, else a random legal one), strong players (0.95), and perfect play.

#include <string>
#include <vector>

namespace Quorvel {

struct TBenchGame {
    std::string Name; // "beginner 1", "strong 3", "perfect play"
    std::vector<int> Moves;
    bool Perfect = false; // not counted in the review's rows
};

inline constexpr int BenchGamesPerLevel = 10;
// The beginners', the strong players' and the game of perfect play.
inline constexpr int BenchGameCount = 2 * BenchGamesPerLevel + 1;

// Every bench game, made in parallel: the beginners', the strong players', then perfect play.
std::vector<TBenchGame> MakeBenchGames();

// Games of stronger players, who play a best column nine times in ten ("best 9/10 1" ...),
// the same on every run: the reviews these players ask for search the most.
inline constexpr int StrongerGames = 24;
std::vector<TBenchGame> MakeStrongerGames();

} // namespace Quorvel
