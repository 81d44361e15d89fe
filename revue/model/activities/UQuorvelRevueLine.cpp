// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueLine.h"

#include <algorithm>
#include <new>

#include <QStringList>

#include "UQuorvelGrade.h"
#include "UQuorvelLine.h"
#include "UQuorvelRevueScene.h"

namespace Quorvel {

// Searches a position's perfect line in the background and lets it be stepped through ball by
// ball. Start hands PerfectLine to Work; the columns it reports are posted to Arrived, which
// appends them to Found, and a last post sets Complete. Step, from 0 to Found.size(), is how many
// are shown. The free functions derive balls and text by replaying Moves() from From(), so they
// need no state of their own.
TQuorvelRevueLine::TQuorvelRevueLine(QObject* Parent) : QObject(Parent) {}

TQuorvelRevueLine::~TQuorvelRevueLine() {
    // The task captures this, and Work, declared first, is destroyed after Found; the search must
    // end before the members go.
    Work.Stop();
}

void TQuorvelRevueLine::Start(const TPosition& P) {
    // Clear leaves Start_ untouched, so the key alone would make a cleared position look already
    // started. On a match, the stepping is kept too.
    if (Begun && P.Key() == Start_.Key()) {
        return;
    }
    Work.Stop();
    Begun = true;
    Start_ = P;
    Found.clear();
    Step = 0;
    // A finished game has an empty line that is complete at once, with no search.
    Complete = P.IsOver();
    if (!Complete) {
        // P is captured by value, as the reference may be gone while the task still runs.
        Work.Start([this, P](int Generation) {
            try {
                PerfectLine(
                    P,
                    [this, Generation](int Column) {
                        // The search posts its column rather than writing to Found itself; Found
                        // grows in Arrived.
                        Work.Post(Generation, [this, Column] { Arrived(Column); });
                        Work.Checkpoint();
                    },
                    Work.StopFlag());
            } catch (const ESearchStopped&) {
                return; // a newer question, or none
            } catch (const std::bad_alloc&) {
                return; // the moves found stay; the line is not finished
            }
            // Both catches return before this, so an interrupted line stays incomplete and its
            // text keeps the "…".
            Work.PostLast(Generation, [this] {
                Complete = true;
                emit changed();
            });
        });
    }
    emit changed();
}

void TQuorvelRevueLine::Clear() {
    Work.Stop();
    if (!Begun) {
        return;
    }
    Begun = false;
    Complete = false;
    Found.clear();
    Step = 0;
    emit changed();
}

void TQuorvelRevueLine::Arrived(int Column) {
    Found.push_back(Column);
    // A line is read one ball at a time: it opens on its first ball, the rest is stepped.
    if (Step == 0) {
        Step = 1;
    }
    emit changed();
}

std::vector<TLineBall> ShownBalls(const TQuorvelRevueLine& Line) {
    std::vector<TLineBall> balls;
    if (!Line.Started()) {
        return balls;
    }
    TPosition p = Line.From();
    for (int i = 0; i < Line.Shown(); ++i) {
        const int column = Line.Moves()[static_cast<std::size_t>(i)];
        // Height and player are read before Play changes them: a ball dropped on two others has
        // Height 2.
        balls.push_back({column, p.ColumnHeight(column), p.PlayerToMove(), i + 1});
        p.Play(column);
    }
    return balls;
}

bool LineFourShown(const TQuorvelRevueLine& Line) {
    // With no ball shown the answer is false, even if the starting position already holds a four.
    if (!Line.Started() || Line.Shown() == 0) {
        return false;
    }
    TPosition p = Line.From();
    for (int i = 0; i < Line.Shown(); ++i) {
        p.Play(Line.Moves()[static_cast<std::size_t>(i)]);
    }
    return p.HasFour();
}

namespace {

// Longer than this, a line is said by its first moves and how it ends.
constexpr int LongLine = 8;
// A line of 8 is written whole; one of 9 lists 6 and sums up the last 3.
constexpr int ListedMoves = 6;

// How a finished line ends after its first Listed moves: "puis Marc gagne en 12", the
// distance counted as the labels count it, for the winner to move.
QString EndOfLine(const TQuorvelRevueLine& Line, int Listed, const QString Names[2]) {
    TPosition p = Line.From();
    for (int i = 0; i < Listed; ++i) {
        p.Play(Line.Moves()[static_cast<std::size_t>(i)]);
    }
    int rest = static_cast<int>(Line.Moves().size()) - Listed;
    TPosition end = p;
    for (int i = Listed; i < static_cast<int>(Line.Moves().size()); ++i) {
        end.Play(Line.Moves()[static_cast<std::size_t>(i)]);
    }
    // The caller has checked that the line is finished, so no four means a draw.
    if (!end.HasFour()) {
        return QString::fromUtf8("puis la partie est nulle");
    }
    int balls = p.MoveCount();
    // The winner plays the last ball, so an even rest starts with the loser. With 8 left, one ball
    // is added and rest becomes 7, which is (7 + 1) / 2 = 4 moves for the winner; with 5 left it
    // is 3.
    if (rest % 2 == 0) {
        ++balls; // the loser plays first: counted from the winner's turn
        --rest;
    }
    // The side to move after the four is the loser, and 3 minus 1 or 2 gives the other player.
    const int winner = 3 - end.PlayerToMove();
    return QString::fromUtf8("puis %1 %2")
        .arg(Names[winner - 1],
             QString::fromStdString(ShortOutcome(WinScore((rest + 1) / 2, balls), balls)));
}

} // namespace

QString ColumnsText(const TQuorvelRevueLine& Line, const QString Names[2]) {
    const int count = static_cast<int>(Line.Moves().size());
    const int listed = count > LongLine ? ListedMoves : count;
    QStringList columns;
    for (int i = 0; i < listed; ++i) {
        columns << QString::number(Line.Moves()[static_cast<std::size_t>(i)]);
    }
    // The ending can be worded once the line is complete; until then a long line shows its first
    // six columns and "…".
    if (listed < count && Line.Finished()) {
        return columns.join(", ") + QString::fromUtf8(" … ") + EndOfLine(Line, listed, Names);
    }
    if (!Line.Finished() || listed < count) {
        columns << QString::fromUtf8("…");
    }
    return columns.join(", ");
}

QString LineStepText(const TQuorvelRevueLine& Line) {
    if (!Line.Started() || Line.Moves().empty()) {
        return QString();
    }
    return QString::fromUtf8("%1/%2%3")
        .arg(Line.Shown())
        .arg(Line.Moves().size())
        .arg(Line.Finished() ? QString() : QString::fromUtf8("…"));
}

QString LineStepWords(const TQuorvelRevueLine& Line) {
    if (!Line.Started() || Line.Moves().empty()) {
        return QString();
    }
    return QString::fromUtf8("boule %1 sur %2%3")
        .arg(Line.Shown())
        .arg(Line.Moves().size())
        .arg(Line.Finished() ? QString() : QString::fromUtf8(", d'autres à venir"));
}

QString AfterColumnText(int Column, const QString& Winner, const TQuorvelRevueLine& Line,
                        const QString Names[2]) {
    // The last arg fills the lowest placeholder left: %2 in the draw sentence, %3 once the winner
    // has taken %2.
    return (Winner.isEmpty()
                ? QString::fromUtf8("Après la colonne %1, la partie est nulle ainsi : %2")
                      .arg(Column)
                : QString::fromUtf8("Après la colonne %1, %2 gagne ainsi : %3")
                      .arg(Column)
                      .arg(Winner))
        .arg(ColumnsText(Line, Names));
}

bool TQuorvelRevueLine::CanStep(int Steps) const {
    const int step = Step + Steps;
    // A step past either end is refused here, whereas StepBy clamps it: at ball 2 of 5,
    // CanStep(10) is false but StepBy(10) goes to 5.
    return Begun && Steps != 0 && step >= 0 && step <= static_cast<int>(Found.size());
}

void TQuorvelRevueLine::StepBy(int Steps) {
    const int step = std::clamp(Step + Steps, 0, static_cast<int>(Found.size()));
    if (step != Step) {
        Step = step;
        emit changed();
    }
}

} // namespace Quorvel
