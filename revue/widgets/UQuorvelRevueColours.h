// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The colours the review window writes in: the grades', readable on any palette, and the
// decisive row's background. The words are the model's (UQuorvelRevueSentences).

#include <QColor>
#include <QPalette>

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

} // namespace Quorvel
