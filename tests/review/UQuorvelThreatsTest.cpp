// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UQuorvelLevel.h"
#include "UQuorvelThreats.h"

namespace Quorvel {
namespace {

TEST(Threats, HandMadePositions) {
    struct TCase {
        const char* Moves;
        std::vector<TThreat> Player1, Player2;
    };
    const TCase cases[] = {
        {"", {}, {}},
        // Three across on the bottom row for each: the first's ends can be played, the
        // second's hang over empty cells.
        {"445566", {{3, 6, true}, {7, 6, true}}, {{3, 5, false}, {7, 5, false}}},
        // Three up: the cell on top.
        {"121212", {{1, 3, true}}, {{2, 3, true}}},
        // A gap in a diagonal, high over an empty column; the second's two across make none.
        {"1224444", {{3, 4, false}}, {}},
        // Both want the bottom of column 5: three across for the first, a diagonal down to
        // it for the second, each diagonal also reaching high into column 1.
        {"2222443733", {{1, 3, false}, {1, 6, true}, {5, 6, true}}, {{1, 2, false}, {5, 6, true}}},
    };
    for (const TCase& c : cases) {
        TPosition p;
        ASSERT_EQ(ParseMoves(c.Moves, p), 0) << c.Moves;
        EXPECT_EQ(Threats(p, 1), c.Player1) << c.Moves;
        EXPECT_EQ(Threats(p, 2), c.Player2) << c.Moves;
    }
}

TEST(Threats, LeftOpenByAMove) {
    struct TCase {
        const char* Before;
        int Column;
        std::vector<TThreat> Open;
    };
    const TCase cases[] = {
        // The second player's three across on the second row: playing under an end opens it.
        {"34531475", 2, {{2, 5, true}}},
        {"34531475", 6, {{6, 5, true}}},
        {"34531475", 4, {}},
        // Not stopping three up leaves the top open; stopping it leaves nothing.
        {"12121", 3, {{1, 3, true}}},
        {"12121", 1, {}},
    };
    for (const TCase& c : cases) {
        TPosition p;
        ASSERT_EQ(ParseMoves(c.Before, p), 0) << c.Before;
        EXPECT_EQ(ThreatsLeftOpen(p, c.Column), c.Open) << c.Before << " then " << c.Column;
    }
}

// The solver's own bitboard of the cells that would give the player not to move four.
TEST(Threats, AgreeWithTheSolversCellsOverRandomGames) {
    TRandom random(11);
    for (int game = 0; game < 200; ++game) {
        TPosition p;
        while (p.MoveCount() < TPosition::Cells && !p.HasFour()) {
            const int waiting = p.MoveCount() % 2 == 0 ? 2 : 1;
            std::uint64_t cells = 0;
            for (const TThreat& t : Threats(p, waiting)) {
                const int height = TPosition::Height - t.Row;
                cells |= std::uint64_t{1} << ((t.Column - 1) * TPosition::ColumnBits + height);
                EXPECT_EQ(t.Playable, p.ColumnHeight(t.Column) == height);
            }
            ASSERT_EQ(cells, p.OpponentThreats());
            int column;
            do {
                column = 1 + random.Below(TPosition::Width);
            } while (!p.CanPlay(column));
            p.Play(column);
        }
    }
}

} // namespace
} // namespace Quorvel
