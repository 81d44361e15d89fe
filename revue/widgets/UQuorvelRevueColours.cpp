// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueColours.h"

#include <algorithm>
#include <cmath>

#include "UQuorvelReport.h"

namespace Quorvel {

// Picks the review's colours and adjusts them to the background they are drawn on. A decisive
// verdict is tested before the grade and so overrides it. Contrast rests on Luminance, and
// ReadableOn calls it repeatedly until a colour stands out enough.
QColor GradeColour(const TMoveReview& Move) {
    if (Move.Verdict == TVerdict::Decisive) {
        return QColor(0xb0, 0x10, 0x10);
    }
    switch (Move.Grade) {
    case TGrade::Best:
        return QColor(0x1b, 0x7a, 0x3a);
    case TGrade::Good:
        return QColor(0x3a, 0x5f, 0x8a);
    case TGrade::Inaccuracy:
        return QColor(0x8a, 0x6a, 0x00);
    case TGrade::Mistake:
        return QColor(0xc0, 0x50, 0x10);
    case TGrade::Blunder:
        break;
    }
    return QColor(0xb0, 0x10, 0x10);
}

namespace {

// Undoes the sRGB curve channel by channel, then weights the sum: black gives 0, white gives 1.
double Luminance(const QColor& Colour) {
    const auto channel = [](double Value) {
        return Value <= 0.03928 ? Value / 12.92 : std::pow((Value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(Colour.redF()) + 0.7152 * channel(Colour.greenF()) +
           0.0722 * channel(Colour.blueF());
}

} // namespace

double Contrast(const QColor& A, const QColor& B) {
    const double a = Luminance(A);
    const double b = Luminance(B);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor ReadableOn(const QColor& Colour, const QColor& Background) {
    constexpr double Wanted = 4.6; // above 4.5 once the colour is rounded to 8 bits
    // Near 0.18 black and white contrast equally with the background; below it, going lighter
    // gains more.
    const bool lighter = Luminance(Background) < 0.18;
    QColor colour = Colour.toHsl();
    // A hundred steps of 0.02 cover the whole lightness range, so the loop ends at white or black
    // even when a mid-grey background keeps 4.6 out of reach.
    for (int step = 0; step < 100 && Contrast(colour, Background) < Wanted; ++step) {
        const float l = colour.lightnessF();
        colour.setHslF(colour.hslHueF(), colour.hslSaturationF(),
                       std::clamp(l + (lighter ? 0.02F : -0.02F), 0.0F, 1.0F));
    }
    return colour.toRgb();
}

QColor DecisiveBackground(const QPalette& Palette) {
    const QColor base = Palette.color(QPalette::Base);
    const QColor red(0xd0, 0x30, 0x30);
    constexpr double Tint = 0.25;
    // On a white base this gives (243, 203, 203).
    return QColor::fromRgbF(static_cast<float>(base.redF() * (1 - Tint) + red.redF() * Tint),
                            static_cast<float>(base.greenF() * (1 - Tint) + red.greenF() * Tint),
                            static_cast<float>(base.blueF() * (1 - Tint) + red.blueF() * Tint));
}

} // namespace Quorvel
