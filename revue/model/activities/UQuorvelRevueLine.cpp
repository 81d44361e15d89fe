// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueLine.h"

#include <algorithm>
#include <new>

#include <QStringList>

#include "UQuorvelLine.h"
#include "UQuorvelRevueScene.h"

namespace Quorvel {

TQuorvelRevueLine::TQuorvelRevueLine(QObject* Parent) : QObject(Parent) {}

TQuorvelRevueLine::~TQuorvelRevueLine() {
    Work.Stop();
}

void TQuorvelRevueLine::Start(const TPosition& P) {
    if (Begun && P.Key() == Start_.Key()) {
        return;
    }
    Work.Stop();
    Begun = true;
    Start_ = P;
    Found.clear();
    Step = 0;
    Complete = P.IsOver();
    if (!Complete) {
        Work.Start([this, P](int Generation) {
            try {
                PerfectLine(
                    P,
                    [this, Generation](int Column) {
                        Work.Post(Generation, [this, Column] { Arrived(Column); });
                        Work.Checkpoint();
                    },
                    Work.StopFlag());
            } catch (const ESearchStopped&) {
                return; // a newer question, or none
            } catch (const std::bad_alloc&) {
                return; // the moves found stay; the line is not finished
            }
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
    const bool following = Step == static_cast<int>(Found.size());
    Found.push_back(Column);
    if (following) {
        Step = static_cast<int>(Found.size());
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
        balls.push_back({column, p.ColumnHeight(column), p.PlayerToMove(), i + 1});
        p.Play(column);
    }
    return balls;
}

QString ColumnsText(const TQuorvelRevueLine& Line) {
    QStringList columns;
    for (const int column : Line.Moves()) {
        columns << QString::number(column);
    }
    if (!Line.Finished()) {
        columns << QString::fromUtf8("…");
    }
    return columns.join(", ");
}

QString AfterColumnText(int Column, const QString& Winner, const TQuorvelRevueLine& Line) {
    return (Winner.isEmpty()
                ? QString::fromUtf8("Après la colonne %1, la partie est nulle ainsi : %2")
                      .arg(Column)
                : QString::fromUtf8("Après la colonne %1, %2 gagne ainsi : %3")
                      .arg(Column)
                      .arg(Winner))
        .arg(ColumnsText(Line));
}

void TQuorvelRevueLine::StepBy(int Steps) {
    const int step = std::clamp(Step + Steps, 0, static_cast<int>(Found.size()));
    if (step != Step) {
        Step = step;
        emit changed();
    }
}

} // namespace Quorvel
