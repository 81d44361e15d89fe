// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UQuorvelLevel.h"

namespace Quorvel {
namespace {

TEST(Level, NamesWithOrWithoutAccents) {
    struct TCase {
        const char* Name;
        std::optional<TLevel> Level;
    };
    const TCase cases[] = {
        {"debutant", TLevel::Beginner},
        {"Débutant", TLevel::Beginner},
        {"DÉBUTANT", TLevel::Beginner},
        {"moyen", TLevel::Medium},
        {"Fort", TLevel::Strong},
        {"PARFAIT", TLevel::Perfect},
        {"", std::nullopt},
        {"expert", std::nullopt},
        {"debutante", std::nullopt},
        {"débutant ", std::nullopt},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(LevelFromName(c.Name), c.Level) << c.Name;
    }
    for (const TLevel level : AllLevels) {
        EXPECT_EQ(LevelFromName(LevelName(level)), level);
    }
    EXPECT_EQ(LevelName(TLevel::Beginner), "Débutant");
}

// SplitMix64's published first outputs from seed 0.
TEST(Level, RandomNumbersAreSplitMix64) {
    TRandom random(0);
    EXPECT_EQ(random.Next(), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(random.Next(), 0x6E789E6AA1B965F4ull);
    EXPECT_EQ(random.Next(), 0x06C45D188009454Full);
}

bool Has(std::uint64_t Cells, int Column) {
    return (Cells & TPosition::ColumnMask(Column)) != 0;
}

// Positions of random games, with many balls so that every level searches them through.
std::vector<TPosition> RandomPositions(int Count) {
    std::vector<TPosition> positions;
    TRandom random(7);
    while (static_cast<int>(positions.size()) < Count) {
        TPosition p;
        const int balls = 16 + random.Below(18);
        while (p.MoveCount() < balls && !p.HasFour()) {
            const int column = 1 + random.Below(TPosition::Width);
            if (p.CanPlay(column)) {
                p.Play(column);
            }
        }
        if (!p.HasFour() && p.MoveCount() < TPosition::Cells) {
            positions.push_back(p);
        }
    }
    return positions;
}

// The rules on positions where they matter: a four to make at once, or fours to stop.
TEST(Level, FoursMadeFromMoyenAndStoppedFromFort) {
    int makeCases = 0, stopCases = 0;
    int beginnerMissed = 0, mediumLeft = 0;
    for (const TPosition& p : RandomPositions(400)) {
        const bool canWin = p.CanWinNext();
        const std::uint64_t safe = canWin ? 0 : p.NonLosingMoves();
        const bool toStop = safe != 0 && safe != p.PossibleMoves();
        if (!canWin && !toStop) {
            continue;
        }
        makeCases += canWin;
        stopCases += toStop;
        for (std::uint64_t seed = 0; seed < 6; ++seed) {
            for (const TLevel level : AllLevels) {
                const int column = LevelColumn(p, level, seed);
                ASSERT_TRUE(p.CanPlay(column));
                const bool made = p.IsWinningMove(column);
                const bool safeColumn = Has(safe, column);
                if (level >= TLevel::Medium && canWin) {
                    EXPECT_TRUE(made) << LevelName(level) << " seed " << seed;
                }
                if (level >= TLevel::Strong && toStop) {
                    EXPECT_TRUE(safeColumn) << LevelName(level) << " seed " << seed;
                }
                beginnerMissed += level == TLevel::Beginner && canWin && !made;
                mediumLeft += level == TLevel::Medium && toStop && !safeColumn;
            }
        }
    }
    EXPECT_GE(makeCases, 20);
    EXPECT_GE(stopCases, 20);
    // The rules are what tells the levels apart here.
    EXPECT_GT(beginnerMissed, 0);
    EXPECT_GT(mediumLeft, 0);
}

// The same columns on any machine and with any book: the bounded searches count positions
// and never use the book, the chance is our own, and the empty board's columns are in the
// book whatever its depth.
TEST(Level, FixedSeedsPlayFixedColumns) {
    struct TCase {
        const char* Moves;
        TLevel Level;
        const char* Columns; // for seeds 1, 2, ...
    };
    const TCase cases[] = {
        {"", TLevel::Beginner, "54645435"},
        {"", TLevel::Medium, "41444444"},
        {"", TLevel::Strong, "44144444"},
        {"", TLevel::Perfect, "44444444"},
        {"255235465151", TLevel::Beginner, "15547333"},
        {"255235465151", TLevel::Medium, "33432327"},
        {"255235465151", TLevel::Strong, "33333373"},
        {"255235465151", TLevel::Perfect, "33333333"},
        {"74352264575446722627", TLevel::Beginner, "13432277"},
        {"74352264575446722627", TLevel::Medium, "33332333"},
        {"74352264575446722627", TLevel::Strong, "33334333"},
        {"74352264575446722627", TLevel::Perfect, "33333333"},
        // Ten balls: the two lower levels' searches stop at their limits.
        {"4444443265", TLevel::Beginner, "621"},
        {"4444443265", TLevel::Medium, "557"},
        {"4444443265", TLevel::Strong, "515"},
    };
    // A game over, by a four or on a full board, has no column.
    for (const char* over : {"1212121", "442761225377252342545563474175371666631311"}) {
        TPosition p;
        ASSERT_EQ(ParseMoves(over, p), 0);
        for (const TLevel level : AllLevels) {
            EXPECT_EQ(LevelColumn(p, level, 1), 0) << over;
        }
    }
    for (const TCase& c : cases) {
        TPosition p;
        ASSERT_EQ(ParseMoves(c.Moves, p), 0);
        std::string columns;
        for (std::uint64_t seed = 1; columns.size() < std::string(c.Columns).size(); ++seed) {
            columns += std::to_string(LevelColumn(p, c.Level, seed));
        }
        EXPECT_EQ(columns, c.Columns) << c.Moves << ' ' << LevelName(c.Level);
    }
}

} // namespace
} // namespace Quorvel
