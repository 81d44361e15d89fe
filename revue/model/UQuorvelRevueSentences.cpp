// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueSentences.h"

#include "UQuorvelReport.h"

namespace Quorvel {

QString MoveOutcome(const TMoveReview& Move, int Score) {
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

QString RowSentence(const TMoveReview& Move, const QString& Name) {
    QString text =
        QString("Coup %1, %2, colonne %3 : ").arg(Move.Number).arg(Name).arg(Move.Column) +
        RowVerdict(Move);
    if (Move.Scored) {
        text += ", " + MoveOutcome(Move, Move.Score);
        if (Move.Grade != TGrade::Best) {
            text += " ; " + QString::fromStdString(BestColumnsSentence(Move));
        }
    }
    return text;
}

TPlayerCounts CountMoves(const TGameReview& Review, int Player) {
    TPlayerCounts counts;
    for (const TMoveReview& move : Review.Moves) {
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
    if (counts.Scored > 0) {
        text += QString::fromUtf8(" ; précision ") +
                QString::fromStdString(AccuracyText(Accuracy(Review, Player)));
    }
    return text;
}

QString FrenchSpaces(const QString& Text) {
    QString text = Text;
    for (const char* mark : {"?", "!", ":", ";", "»"}) {
        text.replace(QChar(' ') + QString::fromUtf8(mark), QChar(0xa0) + QString::fromUtf8(mark));
    }
    return text.replace(QString::fromUtf8("« "), QString::fromUtf8("«\u00a0"));
}

QString ColoursText(const QString& Player1, const QString& Player2) {
    return QString("Boules jaunes : %1 ; bleues : %2").arg(Player1, Player2);
}

} // namespace Quorvel
