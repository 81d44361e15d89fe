// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueScene.h"

#include <algorithm>

namespace Quorvel {

TColumnChoices ChoicesOf(const TColumnScores& Scores, int BallsOnBoard) {
    TColumnChoices choices;
    choices.Scores = Scores;
    choices.BallsOnBoard = BallsOnBoard;
    int forced = NoScore;
    for (int c = 1; c <= ColumnCount; ++c) {
        forced = std::max(forced, Scores[c]);
    }
    for (int c = 1; c <= ColumnCount; ++c) {
        if (Scores[c] == forced && forced != NoScore) {
            choices.Best.push_back(c);
        }
    }
    return choices;
}

} // namespace Quorvel
