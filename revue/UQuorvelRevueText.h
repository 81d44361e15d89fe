// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the review window writes and in which colours: the rows of the move list, each
// player's counts, and colours readable on any palette. The words of grades and outcomes come
// from UQuorvelGrade, the review's sentences from UQuorvelReport.

#include <QColor>
#include <QPalette>
#include <QString>

#include "UQuorvelReview.h"

namespace Quorvel {

// The colour a grade is written in; the decisive mistake's own.
QColor GradeColour(const TMoveReview& Move);

// The contrast of two colours as the accessibility guidelines compute it, 1..21.
double Contrast(const QColor& A, const QColor& B);
// Colour, made lighter or darker as little as needed to read at 4.5:1 on Background: the
// grades keep their hue under a dark palette.
QColor ReadableOn(const QColor& Colour, const QColor& Background);
// The decisive row's background: the palette's base tinted red.
QColor DecisiveBackground(const QPalette& Palette);

// A scored move's outcome as a label, "gagne en 3", with the balls before it.
QString MoveOutcome(const TMoveReview& Move, int Score);
// What a row of the move list says: "gaffe décisive", or "en cours d'analyse" until scored.
QString RowVerdict(const TMoveReview& Move);
// The row as a screen reader reads it, with its cost and the best column: "Coup 6, Bo,
// colonne 3 : gaffe, perd en 1 ; la colonne 4 perdait en 7".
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

} // namespace Quorvel
