// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The outcome chart: a point a move, what player 1 could force before it (wins above the
// axis, sooner wins further out, losses below), the mistakes marked, the selected move shown.

#include <QChartView>
#include <QList>
#include <QPointF>
#include <QString>

#include "UQuorvelReview.h"

class QCategoryAxis;
class QChart;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace Quorvel {

class TQuorvelRevueChart : public QChartView {
    Q_OBJECT
public:
    explicit TQuorvelRevueChart(QWidget* Parent);

    // Starts again on a game of MoveCount moves, none scored.
    void StartGame(int MoveCount, const QString& Player1, const QString& Player2);
    // Adds the point of a move just scored, in its place among the others.
    void AddMove(const TMoveReview& Move);
    // Marks the mistakes and the decisive one as Review now judges them.
    void ShowVerdicts(const TGameReview& Review);
    void SelectMove(int Number); // 0: the empty board

    QList<QPointF> Points() const;           // (move, value), by move
    int ValueRange() const { return Range; } // the outcome axis runs from -ValueRange on
    QList<QPointF> MistakePoints() const;    // the decisive one too
    QList<QPointF> DecisivePoints() const;
    int MoveAt(QPoint Point) const; // the move nearest a point of the view, 0..MoveCount

signals:
    void MoveClicked(int Number);

protected:
    void mousePressEvent(QMouseEvent* Event) override;

private:
    void SetValueRange(int Largest);

    QChart* Chart;
    QLineSeries* Line;
    QScatterSeries* Mistakes;
    QScatterSeries* Decisive;
    QLineSeries* Cursor;
    QValueAxis* MoveAxis;
    QCategoryAxis* OutcomeAxis;
    int Moves = 0;
    int Range = 0;
    int Selected = 0;
    QString Names[2];
};

} // namespace Quorvel
