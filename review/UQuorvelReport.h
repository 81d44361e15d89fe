// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The review written out: a French text with a picture of the board, or JSON.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "UQuorvelGrade.h"
#include "UQuorvelPosition.h"
#include "UQuorvelReview.h"

namespace Quorvel {

// Columns in words: "3", "3 et 5", "2, 3 et 5".
std::string ColumnList(const std::vector<int>& Columns);

// What the best columns gave the mover, said after a move that was not one of them: "la
// meilleure colonne était la 5 : gagne en 16 coups", "les meilleures colonnes étaient les 3
// et 5 : partie nulle".
std::string BestColumnsSentence(const TMoveReview& Move);

// What a score promises the side it is seen from: "gagne avec sa 18e boule", "nul",
// "perd avec la 20e boule adverse".
std::string OutcomeText(int Score);

// The board, top row first, in the players' colours when Colours is set, else with X for
// player 1 and O for player 2.
std::string BoardPicture(const TPosition& P, bool Colours);

// The review, a move a line, its summary, then the board after BoardMove moves (0 to the
// game's moves).
void WriteTextReview(std::ostream& Out, const TGameReview& Review, int BoardMove, bool Colours);

// The same review as one JSON object: players, moves, result, decisive, accuracy.
void WriteJsonReview(std::ostream& Out, const TGameReview& Review);

// A JSON string of UTF-8 text, control characters escaped, the C1 ones (U+0080..U+009F) too.
void WriteJsonString(std::ostream& Out, const std::string& Utf8);
// "player1", "player2", "draw" or "unfinished": the JSON key.
std::string ResultKey(TReviewResult Result);
// A précision as JSON: 87.5, 100.0; null for nothing.
void WriteJsonAccuracy(std::ostream& Out, std::optional<double> Percent);

// The words of the text review, for other faces of it.
// Player 1 or 2's name as the text shows it, "Joueur N" when it has none.
std::string PlayerText(const TGame& Game, int Player);
// "Zoé gagne au coup 21", "match nul", "partie inachevée après 12 coups".
std::string ResultSentence(const TGameReview& Review);
// "Marc tenait la victoire jusqu'au coup 14 ; erreur décisive : ...", "Aucune erreur
// décisive", or empty for a game without moves.
std::string DecisiveSentence(const TGameReview& Review);

} // namespace Quorvel
