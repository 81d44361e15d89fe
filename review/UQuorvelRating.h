// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Ratings by Glicko-2 (Mark Glickman, "Example of the Glicko-2 system", 2013): a rating, how
// sure it is (the deviation) and how erratic the player is (the volatility).

#include <vector>

namespace Quorvel {

struct TRating {
    double Rating = 1500;
    double Deviation = 350;
    double Volatility = 0.06;
};

struct TRatedResult {
    TRating Opponent;
    double Score = 0; // 1 a win, 0.5 a draw, 0 a loss
};

// The system's constant: how much the volatility may change in one period.
inline constexpr double RatingTau = 0.5;

// Player's rating after one rating period with these results; with none, only the deviation
// grows.
TRating Rated(const TRating& Player, const std::vector<TRatedResult>& Results,
              double Tau = RatingTau);

} // namespace Quorvel
