// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRating.h"

#include <cmath>
#include <numbers>

namespace Quorvel {

namespace {

constexpr double Scale = 173.7178; // from the Glicko scale to Glicko-2's
constexpr double Epsilon = 0.000001;

// The weight of a result by how sure the opponent's rating is: 1 at deviation 0, about 0.67 at
// 350.
double G(double Phi) {
    return 1 / std::sqrt(1 + 3 * Phi * Phi / (std::numbers::pi * std::numbers::pi));
}

// The score to expect against an opponent, 0.5 between equal ratings whatever the deviation.
double Expected(double Mu, double MuJ, double PhiJ) {
    return 1 / (1 + std::exp(-G(PhiJ) * (Mu - MuJ)));
}

} // namespace

TRating Rated(const TRating& Player, const std::vector<TRatedResult>& Results, double Tau) {
    const double mu = (Player.Rating - 1500) / Scale;
    const double phi = Player.Deviation / Scale;
    const double sigma = Player.Volatility;
    // Without results inverseV would stay 0 and v would be infinite, hence the early return. A
    // deviation of 50 with volatility 0.06 grows to about 51.1.
    if (Results.empty()) {
        return {Player.Rating, Scale * std::sqrt(phi * phi + sigma * sigma), sigma};
    }
    double inverseV = 0;
    double sum = 0; // of g(phi_j) (s_j - E)
    for (const TRatedResult& result : Results) {
        const double muJ = (result.Opponent.Rating - 1500) / Scale;
        const double phiJ = result.Opponent.Deviation / Scale;
        const double e = Expected(mu, muJ, phiJ);
        inverseV += G(phiJ) * G(phiJ) * e * (1 - e);
        sum += G(phiJ) * (result.Score - e);
    }
    const double v = 1 / inverseV;
    const double delta = v * sum;

    // The new volatility: the root of f by the Illinois method, as the paper's step 5.
    const double a = std::log(sigma * sigma);
    // X is the logarithm of the squared volatility, so the volatility found stays positive.
    const auto f = [&](double X) {
        const double ex = std::exp(X);
        const double d = phi * phi + v + ex;
        return ex * (delta * delta - phi * phi - v - ex) / (2 * d * d) - (X - a) / (Tau * Tau);
    };
    double lower = a;
    double upper;
    // The root must lie between the two bounds. In the other branch, going down k steps adds k /
    // Tau to f, so the search for a value that is not negative ends.
    if (delta * delta > phi * phi + v) {
        upper = std::log(delta * delta - phi * phi - v);
    } else {
        int k = 1;
        while (f(a - k * Tau) < 0) {
            ++k;
        }
        upper = a - k * Tau;
    }
    double fLower = f(lower);
    double fUpper = f(upper);
    while (std::abs(upper - lower) > Epsilon) {
        const double c = lower + (lower - upper) * fLower / (fUpper - fLower);
        const double fC = f(c);
        if (fC * fUpper <= 0) {
            lower = upper;
            fLower = fUpper;
        } else {
            // Halving the value kept at the unmoved end stops that end from holding back the
            // convergence.
            fLower /= 2;
        }
        upper = c;
        fUpper = fC;
    }
    // Half of the logarithm of the square gives back the volatility itself.
    const double newSigma = std::exp(lower / 2);
    const double phiStar = std::sqrt(phi * phi + newSigma * newSigma);
    const double newPhi = 1 / std::sqrt(1 / (phiStar * phiStar) + 1 / v);
    const double newMu = mu + newPhi * newPhi * sum;
    return {Scale * newMu + 1500, Scale * newPhi, newSigma};
}

} // namespace Quorvel
