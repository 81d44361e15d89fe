// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the board draws, as one value: the model builds it from the active activity, and the
// board has no other input.

#include <QString>

#include <optional>
#include <utility>
#include <vector>

#include "UQuorvelBoardSize.h"
#include "UQuorvelPosition.h"
#include "UQuorvelSolver.h"

namespace Quorvel {

// The column labels over the board: one decision's choices.
struct TColumnChoices {
    TColumnScores Scores{}; // from the side of the player deciding, NoScore for a full column
    int Played = 0;         // the column that player chose, 0 when not yet played
    std::vector<int> Best;  // the columns scoring best
    int BallsOnBoard = 0;   // before the decision
    bool operator==(const TColumnChoices&) const = default;
};

// The choices of the side to move from its column scores, none played yet.
TColumnChoices ChoicesOf(const TColumnScores& Scores, int BallsOnBoard);

// A line's balls, faded and numbered in their order, and the cells where a player would make
// four.
struct TLineBall {
    int Column = 0; // 1..7
    int Height = 0; // 0..5 from the bottom
    int Player = 0; // 1 or 2
    int Number = 0; // 1 for the line's first move
    bool operator==(const TLineBall&) const = default;
};
struct TThreatMark {
    int Column = 0;
    int Height = 0;
    int Player = 0;
    int Strength = 1; // 1 a threat, 2 one playable now, 3 the one a move left open, 4 a hint's
    bool operator==(const TThreatMark&) const = default;
};

struct TBoardScene {
    TPosition Position;
    int LastColumn = 0; // 1..7: its top ball is marked as the last played; 0 for none
    QString Text;       // ends the board's spoken description
    QString Names[2] = {QString("Joueur 1"), QString("Joueur 2")};
    std::optional<TColumnChoices> Labels; // over the columns; none while not known
    bool LabelsShown = true;              // hidden labels keep their place
    std::vector<TLineBall> Line;          // stepped: the balls played so far of a line
    bool LineFour = false;                // the line's last ball shown makes four: ringed
    std::vector<TThreatMark> Threats;
    bool Four = false; // the four through the last ball marked, when there is one
    // Where the best balls the selected move missed would have gone, as (column, height).
    std::vector<std::pair<int, int>> Missed;
    int Branch = -1; // the variation's branch shown (0-based), -1 for the game
};

} // namespace Quorvel
