// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueText.h"

#include "UQuorvelReport.h"

namespace Quorvel {

namespace {

QString Ordinal(int N) {
    return QString::number(N) + (N == 1 ? "re" : "e");
}

QString Counted(int N, const char* One, const char* Many) {
    return QString::fromStdString(Plural(N, One, Many));
}

} // namespace

QString ShortOutcome(int Score) {
    if (Score > 0) {
        return "gagne " + Ordinal(BallsPerPlayer + 1 - Score);
    }
    if (Score < 0) {
        return "perd " + Ordinal(BallsPerPlayer + 1 + Score);
    }
    return "nul";
}

TColumnKind ColumnKind(int Score, int Forced) {
    if (Score == Forced) {
        return TColumnKind::Best;
    }
    return Outcome(Score) == Outcome(Forced) ? TColumnKind::Keeps : TColumnKind::GivesAway;
}

QString VerdictSign(TVerdict Verdict) {
    switch (Verdict) {
    case TVerdict::Best:
        return "!";
    case TVerdict::Good:
        return "=";
    case TVerdict::Mistake:
        return "?";
    case TVerdict::Decisive:
        return "??";
    case TVerdict::AfterEnd:
        break;
    }
    return "";
}

QColor VerdictColour(TVerdict Verdict) {
    switch (Verdict) {
    case TVerdict::Best:
        return QColor(0x1b, 0x7a, 0x3a);
    case TVerdict::Good:
        return QColor(0x3a, 0x5f, 0x8a);
    case TVerdict::Mistake:
        return QColor(0xc0, 0x50, 0x10);
    case TVerdict::Decisive:
        return QColor(0xb0, 0x10, 0x10);
    case TVerdict::AfterEnd:
        break;
    }
    return QColor(0x70, 0x70, 0x70);
}

QString RowVerdict(const TMoveReview& Move) {
    if (!Move.Scored && Move.Verdict != TVerdict::AfterEnd) {
        return QString::fromUtf8("en cours d'analyse");
    }
    return QString::fromStdString(VerdictWord(Move.Verdict));
}

QString RowSentence(const TMoveReview& Move, const QString& Name) {
    return QString("Coup %1, %2, colonne %3 : %4")
        .arg(Move.Number)
        .arg(Name)
        .arg(Move.Column)
        .arg(RowVerdict(Move));
}

TPlayerCounts CountMoves(const TGameReview& Review, int Player) {
    TPlayerCounts counts;
    for (const TMoveReview& move : Review.Moves) {
        if (move.Player != Player || !move.Scored) {
            continue;
        }
        ++counts.Scored;
        switch (move.Verdict) {
        case TVerdict::Best:
            ++counts.Best;
            break;
        case TVerdict::Good:
            ++counts.Good;
            break;
        case TVerdict::Mistake:
        case TVerdict::Decisive:
            ++counts.Mistakes;
            break;
        case TVerdict::AfterEnd:
            break;
        }
    }
    return counts;
}

int Precision(const TPlayerCounts& Counts) {
    if (Counts.Scored == 0) {
        return -1;
    }
    return (200 * (Counts.Best + Counts.Good) + Counts.Scored) / (2 * Counts.Scored);
}

QString CountsSentence(const TPlayerCounts& Counts, const QString& Name) {
    QString text = Name + " : " + Counted(Counts.Best, "meilleur coup", "meilleurs coups") + ", " +
                   Counted(Counts.Good, "bon coup", "bons coups") + ", " +
                   Counted(Counts.Mistakes, "erreur", "erreurs");
    const int precision = Precision(Counts);
    if (precision >= 0) {
        text += QString::fromUtf8(" ; précision %1 %").arg(precision);
    }
    return text;
}

int ChartValue(const TMoveReview& Move) {
    return Move.Player == 1 ? Move.Forced : -Move.Forced;
}

} // namespace Quorvel
