// SPDX-License-Identifier: GPL-3.0-or-later
// Parses arbitrary bytes as a move string: the verdict must match a replay of the prefix,
// and a valid position near the end must score as its best column does.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "FuzzHelpers.h"
#include "UQuorvelPosition.h"
#include "UQuorvelSolver.h"

using namespace Quorvel;
using Quorvel::Test::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string_view Moves(reinterpret_cast<const char*>(Data), Size);
    TPosition P;
    const int Bad = ParseMoves(Moves, P);
    Require(Bad >= 0 && static_cast<std::size_t>(Bad) <= Size, "first bad move in the string");
    if (Bad == 0) {
        Require(P.MoveCount() == static_cast<int>(Size), "every move played");
        // Near the end of the game a solve is quick: the scores must be consistent.
        if (P.MoveCount() >= 34 && !P.HasFour()) {
            static TSolver Solver(12, false);
            const int Score = Solver.Solve(P);
            Require(Score >= -21 && Score <= 21, "score in range");
            const TColumnScores Scores = Solver.ScoreMoves(P);
            int Best = -100;
            for (int C = 1; C <= TPosition::Width; ++C)
                if (Scores[C] != NoScore && Scores[C] > Best)
                    Best = Scores[C];
            Require(P.MoveCount() == TPosition::Cells || Best == Score, "best column's score");
        }
        return 0;
    }
    TPosition Prefix;
    Require(ParseMoves(Moves.substr(0, static_cast<std::size_t>(Bad) - 1), Prefix) == 0,
            "the moves before the first bad one are valid");
    Require(Prefix.MoveCount() == Bad - 1, "prefix length");
    return 0;
}
