// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The outcome chart: point N is the position after move N, as the board shows it, from the
// empty board at 0 to the result; what player 1 can force there, in three bands apart (their
// wins above, draws in the middle, losses below, sooner wins further out); the mistakes
// marked, the selected move shown. Fonts and colours are the palette's.

#include <QChartView>
#include <QList>
#include <QPointF>
#include <QString>

#include <vector>

#include "UQuorvelReview.h"

class QAreaSeries;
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
    void StartGame(int Count, const QString& Player1, const QString& Player2);
    // The points known in Review, the mistakes and the decisive one as it now judges them.
    void ShowReview(const TGameReview& Review);
    void SelectMove(int Number); // 0: the empty board

    // Where a score for player 1 lies: 0 for a draw, in BandStart..BandEnd for a win, sooner
    // ones higher, and as far below for a loss.
    static double BandValue(int Player1Score);
    static constexpr double BandStart = 1.5;
    static constexpr double BandEnd = 3.5;
    static constexpr double DrawBand = 0.75; // the draw band runs from -DrawBand to DrawBand

    QList<QPointF> Points() const;        // (position after move N, value), by N
    QList<QPointF> MistakePoints() const; // erreurs and gaffes, the decisive one too
    QList<QPointF> DecisivePoints() const;
    int MoveAt(QPoint Point) const; // the move nearest a point of the view, 0..MoveCount
    // The tooltip there: the move, its grade and what it leads to, as its row says them.
    QString TipAt(QPoint Point) const;

signals:
    void MoveClicked(int Number);

protected:
    bool event(QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;

    void changeEvent(QEvent* Event) override;

private:
    void FollowPalette();

    QChart* Chart;
    QLineSeries* Line;
    QScatterSeries* Mistakes;
    QScatterSeries* Decisive;
    QLineSeries* Cursor;
    QAreaSeries* Bands[2] = {}; // player 1's wins, player 2's
    QValueAxis* MoveAxis;
    QCategoryAxis* OutcomeAxis;
    int Moves = 0;
    int Selected = 0;
    QString Names[2];
    std::vector<QString> Tips; // by move, 0 the empty board; scored moves only
};

} // namespace Quorvel
