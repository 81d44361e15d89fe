// SPDX-License-Identifier: GPL-3.0-or-later
// Glicko-2 against the worked example of its published description.

#include <gtest/gtest.h>

#include "UQuorvelRating.h"

namespace Quorvel {
namespace {

// Glickman's example: 1500 (200, 0.06) beats 1400 (30), loses to 1550 (100) and 1700 (300),
// and ends at 1464.06 (151.52, 0.05999).
TEST(Rated, GivesThePublishedExample) {
    const TRating after = Rated(
        {1500, 200, 0.06}, {{{1400, 30, 0.06}, 1}, {{1550, 100, 0.06}, 0}, {{1700, 300, 0.06}, 0}});
    EXPECT_NEAR(after.Rating, 1464.06, 0.01);
    EXPECT_NEAR(after.Deviation, 151.52, 0.01);
    EXPECT_NEAR(after.Volatility, 0.05999, 0.00001);
}

TEST(Rated, GrowsOnlyTheDeviationWithoutResults) {
    const TRating after = Rated({1500, 200, 0.06}, {});
    EXPECT_DOUBLE_EQ(after.Rating, 1500);
    EXPECT_NEAR(after.Deviation, 200.27, 0.01);
}

TEST(Rated, RisesOnAWinAndFallsOnALoss) {
    const TRating start;
    const TRating puzzle{1200, 60, 0.06};
    EXPECT_GT(Rated(start, {{puzzle, 1}}).Rating, start.Rating);
    EXPECT_LT(Rated(start, {{puzzle, 0}}).Rating, start.Rating);
    EXPECT_LT(Rated(start, {{puzzle, 1}}).Deviation, start.Deviation);
}

} // namespace
} // namespace Quorvel
