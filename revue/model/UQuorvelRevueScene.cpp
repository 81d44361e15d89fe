// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueScene.h"

#include "UQuorvelGrade.h"

namespace Quorvel {

// Pairs one decision's scores with the columns BestColumns picks from them, leaving Played at its
// default 0.
TColumnChoices ChoicesOf(const TColumnScores& Scores, int BallsOnBoard) {
    TColumnChoices choices;
    choices.Scores = Scores;
    choices.BallsOnBoard = BallsOnBoard;
    choices.Best = BestColumns(Scores);
    return choices;
}

} // namespace Quorvel
