// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueText.h"

#include <algorithm>
#include <cmath>

#include "UQuorvelReport.h"

namespace Quorvel {

// Turns a reviewed game into French wording and colours for the move list, and keeps no state
// between calls. A row starts from RowVerdict, which RowSentence extends with the outcome and,
// below the best grade, with what the best columns gave. CountsSentence words the tally that
// CountMoves makes. On the colour side, GradeColour picks from fixed colours, and ReadableOn
// shifts a colour's lightness until Contrast, built on Luminance, is high enough. A decisive move
// takes the blunder's red even when its grade is milder.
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

// Relative luminance, 0 for black to 1 for white: each channel is made linear first, then
// weighted, green counting most.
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
    // The order of the colours does not matter. White against black gives 1.05 / 0.05 = 21, two
    // equal colours give 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor ReadableOn(const QColor& Colour, const QColor& Background) {
    constexpr double Wanted = 4.6; // above 4.5 once the colour is rounded to 8 bits
    // Near 0.18 black and white contrast about equally with the background (0.23 / 0.05 against
    // 1.05 / 0.23), so the side with more room is taken.
    const bool lighter = Luminance(Background) < 0.18;
    QColor colour = Colour.toHsl();
    // Steps of 0.02 cross the whole lightness range in 50, so the limit of 100 only ends the loop
    // when the clamp has been reached without enough contrast.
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
    // On a white base this gives about (243, 203, 203): three quarters of the base, one quarter of
    // the red.
    return QColor::fromRgbF(static_cast<float>(base.redF() * (1 - Tint) + red.redF() * Tint),
                            static_cast<float>(base.greenF() * (1 - Tint) + red.greenF() * Tint),
                            static_cast<float>(base.blueF() * (1 - Tint) + red.blueF() * Tint));
}

QString MoveOutcome(const TMoveReview& Move, int Score) {
    // Score is separate from Move.Score, so the same move can be worded with another column's
    // score. Move 6 is judged with 5 balls on the board.
    return QString::fromStdString(ShortOutcome(Score, Move.Number - 1));
}

QString RowVerdict(const TMoveReview& Move) {
    if (Move.Verdict == TVerdict::AfterEnd) {
        return QString::fromUtf8(AfterEndWord.data(), static_cast<qsizetype>(AfterEndWord.size()));
    }
    if (!Move.Scored) {
        return QString::fromUtf8("en cours d'analyse");
    }
    return QString::fromStdString(MoveGradeWord(Move));
}

namespace {

// "la colonne 4 perdait en 7", "les colonnes 3 et 5 gagnaient en 2": what the best columns
// gave, said after the move.
QString BestWas(const TMoveReview& Move) {
    const std::vector<int> best = BestColumns(Move);
    const bool several = best.size() > 1;
    const QString columns = QString::fromUtf8(several ? "les colonnes " : "la colonne ") +
                            QString::fromStdString(ColumnList(best));
    // Forced is counted from the position before the move, hence the ball count without it. Its
    // sign tells whether the mover was winning or losing; 0 is a draw.
    const int moves = MovesToEnd(Move.Forced, Move.Number - 1);
    if (Move.Forced > 0) {
        return columns + (several ? " gagnaient en " : " gagnait en ") + QString::number(moves);
    }
    if (Move.Forced < 0) {
        return columns + (several ? " perdaient en " : " perdait en ") + QString::number(moves);
    }
    return columns + (several ? " faisaient nul" : " faisait nul");
}

} // namespace

QString RowSentence(const TMoveReview& Move, const QString& Name) {
    QString text =
        QString("Coup %1, %2, colonne %3 : ").arg(Move.Number).arg(Name).arg(Move.Column) +
        RowVerdict(Move);
    if (Move.Scored) {
        text += ", " + MoveOutcome(Move, Move.Score);
        if (Move.Grade != TGrade::Best) {
            text += " ; " + BestWas(Move);
        }
    }
    return text;
}

TPlayerCounts CountMoves(const TGameReview& Review, int Player) {
    TPlayerCounts counts;
    for (const TMoveReview& move : Review.Moves) {
        // Moves without a score are left out of both totals, so the five grades always add up to
        // Scored.
        if (move.Player == Player && move.Scored) {
            ++counts.Scored;
            ++counts.Grades[static_cast<int>(move.Grade)];
        }
    }
    return counts;
}

QString CountsSentence(const TGameReview& Review, int Player, const QString& Name) {
    const TPlayerCounts counts = CountMoves(Review, Player);
    const auto count = [&counts](TGrade Grade, const char* One, const char* Many) {
        return QString::fromStdString(Plural(counts.Grades[static_cast<int>(Grade)], One, Many));
    };
    QString text = Name + " : " + count(TGrade::Best, "meilleur coup", "meilleurs coups") + ", " +
                   count(TGrade::Good, "bon coup", "bons coups") + ", " +
                   count(TGrade::Inaccuracy, "imprécision", "imprécisions") + ", " +
                   count(TGrade::Mistake, "erreur", "erreurs") + ", " +
                   count(TGrade::Blunder, "gaffe", "gaffes");
    // Without a scored move there is nothing to average, so the accuracy is left off.
    if (counts.Scored > 0) {
        text += QString::fromUtf8(" ; précision ") +
                QString::fromStdString(AccuracyText(Accuracy(Review, Player)));
    }
    return text;
}

} // namespace Quorvel
