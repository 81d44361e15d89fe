// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "UQuorvelLevel.h"
#include "UQuorvelPlayOn.h"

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
    EXPECT_EQ(ComputerPlayerName(DefaultLevel), "Ordinateur (Moyen)");
}

// SplitMix64's published first outputs from seed 0.
TEST(Level, RandomNumbersAreSplitMix64) {
    TRandom random(0);
    EXPECT_EQ(random.Next(), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(random.Next(), 0x6E789E6AA1B965F4ull);
    EXPECT_EQ(random.Next(), 0x06C45D188009454Full);
}

TPosition Played(const char* Moves) {
    TPosition p;
    EXPECT_EQ(ParseMoves(Moves, p), 0) << Moves;
    return p;
}

// Positions of random games with Least to Most balls, not over.
std::vector<TPosition> RandomPositions(int Count, int Least, int Most, std::uint64_t Seed) {
    std::vector<TPosition> positions;
    TRandom random(Seed);
    while (static_cast<int>(positions.size()) < Count) {
        TPosition p;
        const int balls = Least + random.Below(Most - Least + 1);
        while (p.MoveCount() < balls && !p.HasFour()) {
            const int column = 1 + random.Below(TPosition::Width);
            if (p.CanPlay(column)) {
                p.Play(column);
            }
        }
        if (!p.HasFour() && p.MoveCount() == balls) {
            positions.push_back(p);
        }
    }
    return positions;
}

// The choice depends on the position, the level and the seed only: a small table or a large
// one, one thread or four, a bound from the move before or none, the book's depth aside.
TEST(Level, SameColumnWhateverTheTableAndThreads) {
    TSolver small(16), large(22);
    std::vector<TPosition> positions = RandomPositions(24, 14, 30, 3);
    for (const TPosition& p : RandomPositions(3, 12, 13, 4)) {
        positions.push_back(p);
    }
    for (const TPosition& p : positions) {
        for (const TLevel level : AllLevels) {
            for (const std::uint64_t seed : {1u, 2u}) {
                const int column = LevelColumn(small, p, level, seed, nullptr, 1);
                ASSERT_TRUE(p.CanPlay(column));
                EXPECT_EQ(LevelColumn(large, p, level, seed, nullptr, 4), column)
                    << LevelName(level) << ' ' << seed;
            }
        }
    }
    // A game over has no column.
    for (const char* over : {"1212121", "442761225377252342545563474175371666631311"}) {
        for (const TLevel level : AllLevels) {
            EXPECT_EQ(LevelColumn(small, Played(over), level, 1), 0) << over;
        }
    }
}

// Through a game, what the computer's move kept bounds its next search: the same columns.
TEST(Level, ComputerThroughAGamePlaysAsEachPositionAlone) {
    for (const TLevel level : AllLevels) {
        TSolver solver(20), fresh(20);
        TComputer computer(level, 9, 1);
        TRandom person(5);
        TPosition p = Played("4444");
        while (!p.HasFour() && p.MoveCount() < TPosition::Cells) {
            const int column =
                p.MoveCount() % 2 == 0 ? computer.Play(solver, p) : SimpleStrategyColumn(p, person);
            if (p.MoveCount() % 2 == 0) {
                fresh.ClearTable();
                EXPECT_EQ(LevelColumn(fresh, p, level, 9, nullptr, 1), column)
                    << LevelName(level) << " after " << p.MoveCount();
            }
            p.Play(column);
        }
    }
}

// "Parfait" is perfect play: the computer's column of the exact scores.
TEST(Level, PerfectPlaysTheBestColumn) {
    TSolver solver(22);
    for (const TPosition& p : RandomPositions(40, 12, 34, 11)) {
        EXPECT_EQ(LevelColumn(solver, p, TLevel::Perfect, 1, nullptr, 1),
                  ComputerColumn(solver.ScoreMoves(p)));
    }
}

// The yardstick: a four, a block, never under the opponent's four, else near the centre.
TEST(Level, SimpleStrategy) {
    struct TCase {
        const char* Moves;
        const char* Columns; // those it may play
    };
    const TCase cases[] = {
        {"121212", "1"},             // its own four before the opponent's
        {"12121", "1"},              // the opponent's four stopped
        {"3112263", "35"},           // 4 is under the opponent's four on the second row
        {"444444333333555555", "2"}, // of two fours, the one nearer the centre
        {"", "345"},
        {"444444", "35"},
    };
    for (const TCase& c : cases) {
        const TPosition p = Played(c.Moves);
        std::string seen;
        TRandom random(1);
        for (int i = 0; i < 40; ++i) {
            const char column = static_cast<char>('0' + SimpleStrategyColumn(p, random));
            if (seen.find(column) == std::string::npos) {
                seen += column;
            }
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, c.Columns) << c.Moves;
    }
    TRandom random(1);
    EXPECT_EQ(SimpleStrategyColumn(Played("1212121"), random), 0);
}

// What a move did with what could be seen before it.
TEST(Level, SightOfAMove) {
    struct TCase {
        const char* Moves;
        int Column;
        TMoveSight Sight;
    };
    const TCase cases[] = {
        {"121212", 1, {.CouldWin = true}},
        {"121212", 2, {.CouldWin = true, .MissedWin = true}},
        {"12121", 1, {.CouldBlock = true}},
        {"12121", 4, {.CouldBlock = true, .MissedBlock = true}},
        {"3112263", 4, {.Under = true}},
        {"3112263", 5, {}},
        {"222614462", 5, {.CouldDouble = true}},
        {"222614462", 4, {.CouldDouble = true, .MissedDouble = true}},
        {"611221431", 1, {.LetDouble = true}},
    };
    for (const TCase& c : cases) {
        const TMoveSight s = SightOf(Played(c.Moves), c.Column);
        const TMoveSight& w = c.Sight;
        EXPECT_EQ(s.CouldWin, w.CouldWin) << c.Moves << ' ' << c.Column;
        EXPECT_EQ(s.MissedWin, w.MissedWin) << c.Moves << ' ' << c.Column;
        EXPECT_EQ(s.CouldBlock, w.CouldBlock) << c.Moves << ' ' << c.Column;
        EXPECT_EQ(s.MissedBlock, w.MissedBlock) << c.Moves << ' ' << c.Column;
        EXPECT_EQ(s.CouldDouble, w.CouldDouble) << c.Moves << ' ' << c.Column;
        EXPECT_EQ(s.MissedDouble, w.MissedDouble) << c.Moves << ' ' << c.Column;
        EXPECT_EQ(s.LetDouble, w.LetDouble) << c.Moves << ' ' << c.Column;
        EXPECT_EQ(s.Under, w.Under) << c.Moves << ' ' << c.Column;
    }
}

// A level's games against the yardstick: its points and what it missed.
struct TMeasured {
    double StrategyPoints = 0;
    int Games = 0;
    int CouldWin = 0, MissedWin = 0, CouldBlock = 0, MissedBlock = 0;
    int MissedDouble = 0, LetDouble = 0, Under = 0;
};

TMeasured Measure(TLevel Level, int Games) {
    TMeasured m;
    std::vector<TMeasured> each(static_cast<std::size_t>(Games));
    std::atomic<int> next{0};
    {
        std::vector<std::jthread> workers;
        for (int w = 0; w < 4; ++w) {
            workers.emplace_back([&] {
                TSolver solver(20);
                for (int g; (g = next++) < Games;) {
                    TMeasured& one = each[static_cast<std::size_t>(g)];
                    const int levelSide = g % 2;
                    TComputer computer(Level, 100 + g, 1);
                    TRandom strategy(200 + g);
                    TPosition p;
                    while (!p.HasFour() && p.MoveCount() < TPosition::Cells) {
                        const bool level = p.MoveCount() % 2 == levelSide;
                        const int column =
                            level ? computer.Play(solver, p) : SimpleStrategyColumn(p, strategy);
                        if (level) {
                            const TMoveSight s = SightOf(p, column);
                            one.CouldWin += s.CouldWin;
                            one.MissedWin += s.MissedWin;
                            one.CouldBlock += s.CouldBlock;
                            one.MissedBlock += s.MissedBlock;
                            one.MissedDouble += s.MissedDouble;
                            one.LetDouble += s.LetDouble;
                            one.Under += s.Under;
                        }
                        p.Play(column);
                    }
                    const bool levelWon = p.HasFour() && (p.MoveCount() - 1) % 2 == levelSide;
                    one.StrategyPoints = !p.HasFour() ? 0.5 : levelWon ? 0 : 1;
                }
            });
        }
    }
    for (const TMeasured& one : each) {
        m.StrategyPoints += one.StrategyPoints;
        m.CouldWin += one.CouldWin;
        m.MissedWin += one.MissedWin;
        m.CouldBlock += one.CouldBlock;
        m.MissedBlock += one.MissedBlock;
        m.MissedDouble += one.MissedDouble;
        m.LetDouble += one.LetDouble;
        m.Under += one.Under;
    }
    m.Games = Games;
    return m;
}

// Measured in seeded games against the yardstick, sides alternating: each level up gives it
// fewer points and misses less; a beginner nearly always makes its own four and often misses
// a block. The full ladder, 100 games a level, is the bench's.
TEST(Level, LevelsMeasuredAgainstTheSimpleStrategy) {
    constexpr int games = 60;
    std::array<TMeasured, 4> m;
    for (std::size_t l = 0; l < 4; ++l) {
        m[l] = Measure(AllLevels[l], games);
    }
    const TMeasured& beginner = m[0];
    const TMeasured& medium = m[1];
    EXPECT_GE(beginner.StrategyPoints / games, 0.55);
    EXPECT_LE(beginner.MissedWin * 10, beginner.CouldWin);
    EXPECT_GE(beginner.MissedBlock * 10, beginner.CouldBlock);
    EXPECT_LE(medium.MissedBlock * 4, medium.CouldBlock);
    EXPECT_LE(m[3].StrategyPoints, 0.05 * games);
    EXPECT_EQ(m[3].MissedWin + m[3].MissedBlock + m[3].MissedDouble + m[3].LetDouble + m[3].Under,
              0);
    for (std::size_t l = 1; l < 4; ++l) {
        EXPECT_LT(m[l].StrategyPoints, m[l - 1].StrategyPoints) << LevelName(AllLevels[l]);
        EXPECT_LT(m[l].MissedBlock, m[l - 1].MissedBlock) << LevelName(AllLevels[l]);
        EXPECT_LE(m[l].MissedDouble + m[l].LetDouble + m[l].Under,
                  m[l - 1].MissedDouble + m[l - 1].LetDouble + m[l - 1].Under)
            << LevelName(AllLevels[l]);
    }
}

} // namespace
} // namespace Quorvel
