// SPDX-License-Identifier: GPL-3.0-or-later
// Puzzles: the one column reaching the best outcome, found in a game and in the collection,
// and proved by the solver.

#include <gtest/gtest.h>

#include <set>

#include "UQuorvelPuzzle.h"
#include "UQuorvelPuzzleCollection.h"

namespace Quorvel {
namespace {

constexpr int F = NoScore;

TEST(OnlyColumn, IsTheOneColumnOfTheBestOutcome) {
    struct TCase {
        TColumnScores Scores;
        int Expected;
    };
    const TCase cases[] = {
        {{{-10, -12, 2, -13, -10, -12, -12}}, 3}, // one win among losses
        {{{-10, 5, 2, -13, -10, -12, -12}}, 0},   // two wins, however far apart
        {{{-3, 0, -2, -2, -5, -4, -3}}, 2},       // no win: the one draw
        {{{0, 0, -2, -2, -5, -4, -3}}, 0},        // two draws
        {{{-3, 0, 4, -2, 0, 0, -3}}, 3},          // a win beside draws
        {{{F, F, F, 0, F, F, F}}, 4},             // a forced move is one too
        {{{-3, -1, -2, -2, -5, -4, -3}}, 0},      // lost: nothing to find
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(OnlyColumn(c.Scores), c.Expected) << c.Scores[1] << ' ' << c.Scores[2];
    }
}

// The game of the README: Marc held the win only with column 3 at move 14 and played 4.
const TGame ReadmeGame{
    {4, 4, 3, 5, 5, 2, 6, 3, 3, 6, 2, 5, 5, 4, 4, 6, 6, 1, 1, 7, 5}, "Zo\xe9", "Marc"};

TEST(GamePuzzles, AreTheMovesThatMissedTheOneColumnEachProved) {
    const TGameReview review = ReviewGame(ReadmeGame);
    ASSERT_TRUE(review.Complete);
    const std::vector<TGamePuzzle> puzzles = GamePuzzles(review);
    TSolver solver(20);
    bool sawMove14 = false;
    std::set<int> numbers;
    for (const TGamePuzzle& found : puzzles) {
        EXPECT_TRUE(ProvePuzzle(solver, found.Puzzle)) << PuzzleLine(found.Puzzle);
        EXPECT_NE(found.Played, found.Puzzle.Column);
        EXPECT_EQ(found.Puzzle.Moves.size(), static_cast<std::size_t>(found.Number - 1));
        EXPECT_EQ(found.Player, found.Number % 2 == 1 ? 1 : 2);
        numbers.insert(found.Number);
        sawMove14 = sawMove14 || (found.Number == 14 && found.Puzzle.Column == 3 &&
                                  found.Puzzle.Score == 2 && found.Played == 4);
    }
    EXPECT_TRUE(sawMove14);
    // Every other move had several columns, or none, or played the one.
    for (const TMoveReview& move : review.Moves) {
        if (!numbers.contains(move.Number) && move.Scored) {
            const int only =
                OnlyColumn(solver.ScoreMoves(PositionAfter(ReadmeGame, move.Number - 1)));
            EXPECT_TRUE(only == 0 || only == move.Column) << "move " << move.Number;
        }
    }
}

TEST(PuzzleLine, ReadsBackWhatItWritesAndRefusesTheRest) {
    const TPuzzle empty{"", 4, 1};
    EXPECT_EQ(PuzzleLine(empty), "- 4 1");
    EXPECT_EQ(ParsePuzzleLine("- 4 1"), empty);
    EXPECT_EQ(ParsePuzzleLine("112233\t4  18"), (TPuzzle{"112233", 4, 18}));
    for (const char* bad : {"", "- 4", "- 4 1 2", "- 8 1", "- 0 1", "- 4 x", "12a 4 1",
                            "1111111 4 1", // a seventh ball in a column
                            "1212121 3 0", // the game is over
                            "111111 1 0",  // a full column
                            "- 44 1", "- 4 99"}) {
        EXPECT_FALSE(ParsePuzzleLine(bad)) << bad;
    }
}

TEST(BandOf, CountsTheDistanceAndTheColumnsThatDoNotLoseAtOnce) {
    // Yellow's three on the bottom row: only 4 wins at once, and no other column hands Blue
    // a four, so all six others tempt.
    EXPECT_EQ(BandOf({"112233", 4, 18}), (TPuzzleBand{1, 6}));
    EXPECT_EQ(BandName({1, 6}), "gagne en 1");
    EXPECT_EQ(BandName({8, 0}), "gagne en 8 et plus");
    EXPECT_EQ(BandName({0, 2}), "nul");
    // The empty board: a win with the 21st ball, in the farthest band.
    EXPECT_EQ(BandOf({"", 4, 1}).Distance, FarthestBand);
    // A mirror is the same puzzle.
    EXPECT_EQ(CanonicalKey({"112233", 4, 18}), CanonicalKey({"776655", 4, 18}));
    EXPECT_NE(CanonicalKey({"112233", 4, 18}), CanonicalKey({"112234", 4, 18}));
}

TEST(ProvePuzzle, RefusesAWrongColumnOrScore) {
    TSolver solver(16);
    EXPECT_TRUE(ProvePuzzle(solver, {"112233", 4, 18}));
    EXPECT_FALSE(ProvePuzzle(solver, {"112233", 4, 17})); // not the exact score
    EXPECT_FALSE(ProvePuzzle(solver, {"112233", 5, 18})); // not the column
    EXPECT_FALSE(ProvePuzzle(solver, {"", 3, 1}));        // the empty board wins only in 4
}

// The collection's own promises: its size, every band, each position once whatever its
// mirror and with a choice of columns, sorted as the maker sorts.
TEST(PuzzleCollection, HoldsItsCountBandsAndNoRepeatOrMirror) {
    const std::vector<TPuzzle>& puzzles = PuzzleCollection();
    EXPECT_GE(puzzles.size(), 5000u);
    std::set<std::uint64_t> keys;
    std::set<int> distances;
    for (const TPuzzle& puzzle : puzzles) {
        EXPECT_TRUE(keys.insert(CanonicalKey(puzzle)).second) << PuzzleLine(puzzle);
        distances.insert(BandOf(puzzle).Distance);
        TPosition p;
        ParseMoves(puzzle.Moves, p);
        int playable = 0;
        for (int c = 1; c <= TPosition::Width; ++c) {
            playable += p.CanPlay(c) ? 1 : 0;
        }
        EXPECT_GE(playable, 2) << PuzzleLine(puzzle); // a choice to make
    }
    for (int distance = 0; distance <= FarthestBand; ++distance) {
        EXPECT_TRUE(distances.contains(distance)) << BandName({distance, 0});
    }
    std::vector<TPuzzle> sorted = puzzles;
    SortPuzzles(sorted);
    EXPECT_TRUE(sorted == puzzles);
}

// The sample the solver checks: every 50th puzzle of the collection from the first, and the
// last of each band, so that the far wins and the draws are in it.
TEST(PuzzleCollection, SampleIsProvedByTheSolver) {
    const std::vector<TPuzzle>& puzzles = PuzzleCollection();
    TSolver solver;
    for (std::size_t i = 0; i < puzzles.size(); ++i) {
        const bool lastOfBand =
            i + 1 == puzzles.size() || !(BandOf(puzzles[i]) == BandOf(puzzles[i + 1]));
        if (i % 50 == 0 || lastOfBand) {
            EXPECT_TRUE(ProvePuzzle(solver, puzzles[i]))
                << "problème " << i + 1 << " : " << PuzzleLine(puzzles[i]);
        }
    }
}

} // namespace
} // namespace Quorvel
