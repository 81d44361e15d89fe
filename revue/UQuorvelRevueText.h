// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the review window writes: the short outcomes over the columns, the rows of the move
// list, and each player's counts. The review's own words come from UQuorvelReport.

#include <QColor>
#include <QPalette>
#include <QString>

#include "UQuorvelReview.h"

namespace Quorvel {

// "gagne 18e", "nul", "perd 20e": OutcomeText in a few characters.
QString ShortOutcome(int Score);

// How a column's score stands against the best the mover could force.
enum class TColumnKind { Best, Keeps, GivesAway };
TColumnKind ColumnKind(int Score, int Forced);

// The verdict's sign, so that no verdict is told by its colour alone: "!", "=", "?", "??", "".
QString VerdictSign(TVerdict Verdict);
// The colour the window writes the verdict in.
QColor VerdictColour(TVerdict Verdict);

// The contrast of two colours as the accessibility guidelines compute it, 1..21.
double Contrast(const QColor& A, const QColor& B);
// Colour, made lighter or darker as little as needed to read at 4.5:1 on Background: the
// verdicts keep their hue under a dark palette.
QColor ReadableOn(const QColor& Colour, const QColor& Background);
// The decisive row's background: the palette's base tinted red.
QColor DecisiveBackground(const QPalette& Palette);

// What a row of the move list says: "meilleur coup", or "en cours d'analyse" until scored.
QString RowVerdict(const TMoveReview& Move);
// "Coup 14, Marc, colonne 4 : erreur décisive": the row as a screen reader reads it.
QString RowSentence(const TMoveReview& Move, const QString& Name);

// A player's moves as the review judges them, once all are scored.
struct TPlayerCounts {
    int Best = 0;
    int Good = 0;
    int Mistakes = 0; // the decisive one too
    int Scored = 0;   // moves before the end that are scored
};
TPlayerCounts CountMoves(const TGameReview& Review, int Player);
// The share of the player's scored moves that kept what they could force, 0..100, rounded;
// -1 without a scored move.
int Precision(const TPlayerCounts& Counts);
// "Zoé : 4 meilleurs coups, 2 bons coups, 5 erreurs ; précision 55 %"
QString CountsSentence(const TPlayerCounts& Counts, const QString& Name);

// What player 1 could force before Move, as the chart plots it: Move.Forced from player 1's
// side, so that wins are above 0 and sooner wins further from it.
int ChartValue(const TMoveReview& Move);

} // namespace Quorvel
