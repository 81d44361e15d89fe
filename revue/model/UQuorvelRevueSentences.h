// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the review window writes: the rows of the move list, each player's counts, who has
// which balls. The words of grades and outcomes come from UQuorvelGrade, the review's
// sentences from UQuorvelReport.

#include <QString>

#include <string>

#include "UQuorvelReview.h"

namespace Quorvel {

// A scored move's outcome as a label, "gagne en 3", with the balls before it.
QString MoveOutcome(const TMoveReview& Move, int Score);
// What a row of the move list says: "gaffe décisive", or "en cours d'analyse" until scored.
QString RowVerdict(const TMoveReview& Move);
// The row as a screen reader reads it, with its cost and the best column: "Coup 6, Bo,
// colonne 3 : gaffe, perd en 1 ; la meilleure colonne était la 4 : perd en 7 coups".
QString RowSentence(const TMoveReview& Move, const QString& Name);

// A player's moves by grade, the decisive one among the mistakes or blunders.
struct TPlayerCounts {
    int Grades[5] = {}; // by TGrade
    int Scored = 0;     // moves before the end that are scored
};
TPlayerCounts CountMoves(const TGameReview& Review, int Player);
// "Zoé : 4 meilleurs coups, 2 bons coups, 1 imprécision, 4 erreurs, 0 gaffe ; précision
// 62,5 %"
QString CountsSentence(const TGameReview& Review, int Player, const QString& Name);

// Text with a non-breaking space before ? ! : ; and » and after «, as French typography
// sets them, so that none is wrapped alone onto a line of its own.
QString FrenchSpaces(const QString& Text);

// "Boules jaunes : Zoé ; bleues : Marc", for the modes where the user plays a side.
QString ColoursText(const QString& Player1, const QString& Player2);

// The local day of a UTC time as the library keeps it ("2026-12-12T14:03:05Z"), in words:
// "12 décembre 2026", Short "12 déc. 2026"; the text itself when it is not such a time.
QString RecordedDate(const std::string& Utc, bool Short = false);

} // namespace Quorvel
