// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueSentences.h"

#include <QDateTime>

#include "UQuorvelReport.h"

namespace Quorvel {

// Puts review data into French text without keeping any state between calls. RowSentence builds on
// RowVerdict and, once the move is scored, adds MoveOutcome; CountsSentence words the tally
// CountMoves makes. Move numbers start at 1, so Number - 1 is the balls already down: coup 6 is
// worded with 5.
QString MoveOutcome(const TMoveReview& Move, int Score) {
    return QString::fromStdString(ShortOutcome(Score, Move.Number - 1));
}

QString RowVerdict(const TMoveReview& Move) {
    // Tested before Scored, so a move after the end gets its own word rather than "en cours
    // d'analyse".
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
        // A best move has no better column to name, so its sentence stops at the outcome.
        if (Move.Grade != TGrade::Best) {
            text += " ; " + QString::fromStdString(BestColumnsSentence(Move));
        }
    }
    return text;
}

TPlayerCounts CountMoves(const TGameReview& Review, int Player) {
    TPlayerCounts counts;
    for (const TMoveReview& move : Review.Moves) {
        // Unscored moves are skipped before Grade is read, so the five Grades add up to Scored.
        // Grade is the array index and must stay within 0..4.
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
    // With no scored move the counts still read 0, but there is no précision to state.
    if (counts.Scored > 0) {
        text += QString::fromUtf8(" ; précision ") +
                QString::fromStdString(AccuracyText(Accuracy(Review, Player)));
    }
    return text;
}

QString FrenchSpaces(const QString& Text) {
    QString text = Text;
    for (const char* mark : {"?", "!", ":", ";", "»"}) {
        // Swaps a space that is already there and inserts none: "coup 6 : gaffe" changes, "coup 6:
        // gaffe" does not.
        text.replace(QChar(' ') + QString::fromUtf8(mark), QChar(0xa0) + QString::fromUtf8(mark));
    }
    return text.replace(QString::fromUtf8("« "), QString::fromUtf8("«\u00a0"));
}

QString ColoursText(const QString& Player1, const QString& Player2) {
    // Both names go in one arg call, so a "%2" inside the first is not taken for a placeholder.
    return QString("Boules jaunes : %1 ; bleues : %2").arg(Player1, Player2);
}

QString RecordedDate(const std::string& Utc, bool Short) {
    const QDateTime when = QDateTime::fromString(QString::fromStdString(Utc), Qt::ISODate);
    if (!when.isValid()) {
        return QString::fromStdString(Utc);
    }
    // Converted before the day is taken, since the local day can differ: 23:30 UTC on 31 December
    // is "1er janvier" at UTC+1.
    const QDate day = when.toLocalTime().date();
    static const char* const months[] = {"janvier",   "février", "mars",     "avril",
                                         "mai",       "juin",    "juillet",  "août",
                                         "septembre", "octobre", "novembre", "décembre"};
    // The usual French abbreviations; a short month is written whole.
    static const char* const shortMonths[] = {"janv.", "févr.", "mars",  "avr.", "mai",  "juin",
                                              "juil.", "août",  "sept.", "oct.", "nov.", "déc."};
    // "1er", as French writes the first of the month.
    const QString number = day.day() == 1 ? QString("1er") : QString::number(day.day());
    // month() runs from 1 to 12 and the tables from 0, so December reads entry 11.
    return QString("%1 %2 %3")
        .arg(number, QString::fromUtf8((Short ? shortMonths : months)[day.month() - 1]))
        .arg(day.year());
}

} // namespace Quorvel
