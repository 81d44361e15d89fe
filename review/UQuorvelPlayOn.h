// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Playing on from a position of a game, by hand or against perfect play, and saving the
// game so played as the game saves its own.

#include <atomic>
#include <string>

#include "UQuorvelPosition.h"
#include "UQuorvelReview.h"
#include "UQuorvelSolver.h"

namespace Quorvel {

// The computer's column from a position's seven scores: the best score, which is the
// soonest win or the latest loss, and among equals the first in the order 4, 3, 5, 2, 6, 1, 7,
// so that it plays the same every time. 0 when every column is full.
int ComputerColumn(const TColumnScores& Scores);

struct TPlayOn {
    TGame Game;         // the original moves up to Start, then those played on; original names
    int Start = 0;      // moves taken from the original game
    int Computer = 0;   // the player the computer plays: 0 nobody, 1 or 2; may change any time
    TPosition Position; // after every move of Game
};

// The first Start moves of Game, then play goes on. Start is cut to the moves before the
// first four (or the first move that cannot be played), so a game that is over stays over.
TPlayOn StartPlayOn(const TGame& Game, int Start, int Computer);

// Player1 or Player2 after a four, Draw on a full board, else Unfinished.
TReviewResult PlayOnResult(const TPlayOn& PlayOn);
bool PlayOnOver(const TPlayOn& PlayOn);
int PlayerToMove(const TPlayOn& PlayOn); // 1 or 2; 0 once over
bool ComputerToMove(const TPlayOn& PlayOn);

// A move for the player to move, the computer's side included. False, and nothing played,
// for a full column, a column off the board, or a game that is over.
bool PlayColumn(TPlayOn& PlayOn, int Column);

// The computer's move from the scores searched in Searched, the position it was asked about;
// nothing when that is no longer the position or the computer is not to move (the user undid
// or changed sides during the search). Returns the column played, or 0.
int PlayComputerMove(TPlayOn& PlayOn, const TPosition& Searched, const TColumnScores& Scores);

// Takes back moves up to the last position after Start where the user is to move: the last
// move alone when nobody is the computer, else the computer's reply with the user's move
// before it. Never below Start: when the only moves after it are the computer's, nothing is
// taken back, since it would play them again at once. Returns whether anything was.
bool CanUndo(const TPlayOn& PlayOn);
bool UndoPlayOn(TPlayOn& PlayOn);

// A name as the game shows it, UTF-8; an empty one as "Joueur 1" or "Joueur 2".
std::string PlayerName(const TGame& Game, int Player);
// The game's status line: "Partie gagnée par : Zoé", "Partie nulle", else "Zoé à vous".
std::string PlayOnStatus(const TPlayOn& PlayOn);
// "L'ordinateur joue la colonne 4", to announce.
std::string ComputerMoveText(int Column);

// Saves the game played so far to FileName as SaveGame would save it in force, the game's
// own state untouched. Throws EInOutError with its French text.
void SavePlayOn(const TPlayOn& PlayOn, const std::string& FileName);

// The seven scores of P for the computer's choice or the hints, all NoScore once P is over.
// Searched by the search service at the calling thread's priority. Outside the opening book
// this can take seconds, so it is meant for a worker thread: it throws ESearchStopped soon
// after *Stop is raised.
TColumnScores SearchScores(const TPosition& P, const std::atomic<bool>* Stop = nullptr);

} // namespace Quorvel
