// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A score and the distance it promises, written once for the search and for everyone who
// reads its answers.
//
// A score is seen from the side to move: 0 a draw; when the side to move can force a win,
// 22 minus its own balls on the board once its winning ball has dropped; when the opponent
// can, the same count for the opponent, negated. The empty board scores +1. Balls is the
// number of balls on the board before the mover's move.

#include "UQuorvelPosition.h"

namespace Quorvel {

inline constexpr int NoScore = -100; // a full column
inline constexpr int BallsEach = TPosition::Cells / 2;

// A win with the mover's next ball, and a loss to the opponent's next ball.
constexpr int WinNowScore(int Balls) {
    return (TPosition::Cells + 1 - Balls) / 2;
}
constexpr int LoseNextScore(int Balls) {
    return -((TPosition::Cells - Balls) / 2);
}
// A position whose last mover has just made four, seen from the side to move.
constexpr int LostScore(int Balls) {
    return -WinNowScore(Balls - 1);
}

// -1, 0 or 1: the outcome a score stands for, from the same side.
constexpr int Outcome(int Score) {
    return (Score > 0) - (Score < 0);
}

// Which of the winner's balls makes the four: the 1st to the 21st.
constexpr int WinningBall(int Score) {
    return BallsEach + 1 - (Score > 0 ? Score : -Score);
}

// The mover's own moves until the end the score promises, the winning ball included; for a
// loss, the mover's moves until the opponent's four. 0 for a draw.
constexpr int MovesToEnd(int Score, int Balls) {
    if (Score > 0) {
        return WinningBall(Score) - Balls / 2;
    }
    if (Score < 0) {
        return WinningBall(Score) - (Balls + 1) / 2;
    }
    return 0;
}

// The scores of a win and of a loss MovesToEnd moves away: MovesToEnd's inverse.
constexpr int WinScore(int Distance, int Balls) {
    return BallsEach + 1 - Balls / 2 - Distance;
}
constexpr int LossScore(int Distance, int Balls) {
    return -(BallsEach + 1 - (Balls + 1) / 2 - Distance);
}

// Moves of the perfect continuation of a position with Balls balls scoring Score: to the
// winning ball, or to the full board for a draw.
constexpr int LineLength(int Balls, int Score) {
    if (Score > 0) {
        return 2 * MovesToEnd(Score, Balls) - 1;
    }
    if (Score < 0) {
        return 2 * MovesToEnd(Score, Balls);
    }
    return TPosition::Cells - Balls;
}

} // namespace Quorvel
