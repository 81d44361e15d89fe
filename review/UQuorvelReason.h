// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a move allowed, in one French sentence, from the few patterns a player knows, each
// confirmed by the move's exact scores: a four at once missed, a four at once left to the
// opponent (under the ball just played, or not blocked), a double threat on the next move,
// the parity of threats at the end of the game; otherwise where the line leads.

#include <string>
#include <vector>

#include "UQuorvelGrade.h"
#include "UQuorvelPosition.h"
#include "UQuorvelReview.h"
#include "UQuorvelSolver.h"

namespace Quorvel {

enum class TReasonKind {
    None,         // a best or good move: nothing to explain
    MissedFour,   // the mover could make four at once and did not
    UnderThreat,  // the cell just above the ball is the opponent's four
    FourAtOnce,   // the opponent's four at once, there before the move, is not blocked
    DoubleThreat, // the opponent's next ball makes two fours of which only one can be stopped
    Parity,       // at the end of the game, the opponent's threat on its own rows decides it
    Line,         // none of these: the continuation shows it
};

struct TReason {
    TReasonKind Kind = TReasonKind::None;
    std::vector<int> Columns; // where: the fours missed or left, the reply, the threat
    int Row = 0;              // Parity: the threat's row, 1..6 from the bottom
    int Score = 0;            // the move's score, and the best the mover had
    int Forced = 0;
    int Balls = 0;            // before the move
    std::vector<int> Keeping; // the columns that kept what the mover could force
    int BestColumn = 0;       // the best, as the computer picks it
    bool PlayedKeeps = false; // the column played is one of Keeping
};

// Why playing Column (which CanPlay) from Before, whose columns score Scores, was graded
// imprécision or worse; Kind None for a better grade.
TReason ReasonOf(const TPosition& Before, const TColumnScores& Scores, int Column);

// The sentence, with the note on the columns that kept the outcome: "L'adversaire aligne
// quatre juste au-dessus, en colonne 3. Seul coup : la colonne 4 gardait le
// nul." Empty for None.
std::string ReasonSentence(const TReason& Reason);

// The note alone, with its leading space: " Seul coup : la colonne 4 gardait le nul."; empty
// when the mover was lost already.
std::string KeepingNote(const TReason& Reason);

// The sentence for a scored move of Game's review; empty below imprécision, after the end or
// while the move is not scored.
std::string MoveReason(const TGame& Game, const TMoveReview& Move);

} // namespace Quorvel
