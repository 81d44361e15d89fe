// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Puzzles: positions where the side to move has exactly one column reaching the best outcome
// it can force (a win; or, with no win, a draw). The solver's scores prove the column unique.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "UQuorvelPosition.h"
#include "UQuorvelRating.h"
#include "UQuorvelReview.h"
#include "UQuorvelSolver.h"

namespace Quorvel {

struct TPuzzle {
    std::string Moves; // the moves so far, digits 1..7, empty for the empty board
    int Column = 0;    // the one column, 1..7
    int Score = 0;     // its exact score, from the side to move
    bool operator==(const TPuzzle&) const = default;
};

// The one column of Scores (NoScore for a full one) reaching the best outcome: the only
// winning column, or with no win the only drawing one; 0 when there are several or the
// position is lost.
int OnlyColumn(const TColumnScores& Scores);

// A puzzle of a game: the position before move Number, which Player played elsewhere.
struct TGamePuzzle {
    TPuzzle Puzzle;
    int Number = 0; // the move played instead of the column, 1..
    int Player = 0; // 1 or 2
    int Played = 0; // the column played
};

// The moves of a complete Review whose mover had one column and played another.
std::vector<TGamePuzzle> GamePuzzles(const TGameReview& Review);

// "POS COLUMN SCORE", POS "-" for the empty board: the line --puzzles writes.
std::string PuzzleLine(const TPuzzle& Puzzle);
// The puzzle of such a line (spaces or tabs between fields), or nothing when it is not one:
// bad moves, a game already over, a column off the board or full.
std::optional<TPuzzle> ParsePuzzleLine(std::string_view Line);

// What a puzzle asks, for sorting and choosing: how far the win is and how many other
// columns look as good at first sight.
struct TPuzzleBand {
    int Distance = 0; // the win in the mover's own moves, the winning ball included; 0 a draw
    int Tempting = 0; // the other playable columns that do not hand over a four at once
    bool operator==(const TPuzzleBand&) const = default;
};
// Wins this far or farther share one band: "gagne en 8 et plus".
inline constexpr int FarthestBand = 8;
TPuzzleBand BandOf(const TPuzzle& Puzzle);
// "gagne en 3", "gagne en 8 et plus", "nul".
std::string BandName(const TPuzzleBand& Band);

// A puzzle's own rating, the opponent a try is rated against: nearer wins and fewer tempting
// columns are easier; a draw to hold is as hard as a win in 4. A fixed estimate, sure to
// within its deviation.
TRating PuzzleRating(const TPuzzleBand& Band);

// The same position seen once whatever its mirror: the smaller of its key and its mirror's.
std::uint64_t CanonicalKey(const TPuzzle& Puzzle);

// Whether Solver's scores of the puzzle's position give exactly its column as the only one
// reaching the best outcome, with exactly its score.
bool ProvePuzzle(TSolver& Solver, const TPuzzle& Puzzle);

// The puzzles of a collection's text, one a line; throws std::runtime_error naming the line
// of the first one that is not a puzzle.
std::vector<TPuzzle> ParsePuzzles(std::string_view Text);
// Sorts as the collection is: by band, then by moves.
void SortPuzzles(std::vector<TPuzzle>& Puzzles);

} // namespace Quorvel
