// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueChart.h"

#include <QCategoryAxis>
#include <QChart>
#include <QLineSeries>
#include <QMouseEvent>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

#include "UQuorvelRevueText.h"

namespace Quorvel {

// Draws a game's outcome as a line over its move numbers, with markers for mistakes and a dashed
// vertical line at the selected move. StartGame empties the series and resets both axes; AddMove
// then takes points in whatever order they come and keeps the line sorted, while ShowVerdicts
// builds the markers from a whole review. The four series share one pair of axes. Range, Names and
// Selected hold what is needed to rebuild the outcome axis and stretch the cursor to it. A left
// press in the plot area becomes a move number and leaves as MoveClicked.
TQuorvelRevueChart::TQuorvelRevueChart(QWidget* Parent)
    // Made with its chart: a chart set later would leave the view's first one behind.
    : QChartView(new QChart, Parent), Chart(chart()), Line(new QLineSeries),
      Mistakes(new QScatterSeries), Decisive(new QScatterSeries), Cursor(new QLineSeries),
      MoveAxis(new QValueAxis), OutcomeAxis(new QCategoryAxis) {
    setRenderHint(QPainter::Antialiasing);
    setAccessibleName("Courbe de la partie");
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(150);
    Chart->legend()->hide();
    Chart->setMargins(QMargins(4, 4, 8, 4));
    Chart->setBackgroundRoundness(0);

    Line->setPen(QPen(QColor(0x10, 0x2d, 0x4b), 2));
    Line->setPointsVisible(true);
    Line->setMarkerSize(5);
    Mistakes->setMarkerSize(10);
    Mistakes->setColor(QColor(0xe0, 0x80, 0x20));
    Mistakes->setBorderColor(Qt::white);
    Decisive->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    Decisive->setMarkerSize(14);
    Decisive->setColor(QColor(0xb0, 0x10, 0x10));
    Decisive->setBorderColor(Qt::white);
    Cursor->setPen(QPen(QColor(0x3a, 0x5f, 0x8a, 160), 2, Qt::DashLine));
    // Later series are drawn over earlier ones: the cursor stays behind the line, and the decisive
    // square covers the round mistake marker that the same move also gets.
    for (QXYSeries* series : std::initializer_list<QXYSeries*>{Cursor, Line, Mistakes, Decisive}) {
        Chart->addSeries(series);
    }

    MoveAxis->setLabelFormat("%d");
    MoveAxis->setTickType(QValueAxis::TicksDynamic);
    MoveAxis->setTickAnchor(0);
    MoveAxis->setTickInterval(5);
    MoveAxis->setMinorGridLineVisible(false);
    MoveAxis->setTitleText("Coup");
    OutcomeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
    Chart->addAxis(MoveAxis, Qt::AlignBottom);
    Chart->addAxis(OutcomeAxis, Qt::AlignLeft);
    // An axis can be attached to a series once both belong to the chart, hence this second pass.
    for (QXYSeries* series : std::initializer_list<QXYSeries*>{Cursor, Line, Mistakes, Decisive}) {
        series->attachAxis(MoveAxis);
        series->attachAxis(OutcomeAxis);
    }
    StartGame(0, "Joueur 1", "Joueur 2");
}

void TQuorvelRevueChart::StartGame(int MoveCount, const QString& Player1, const QString& Player2) {
    Moves = MoveCount;
    Names[0] = Player1;
    Names[1] = Player2;
    Line->clear();
    Mistakes->clear();
    Decisive->clear();
    // The half move leaves room for the last marker: 30 moves give 0 to 30.5, an empty game 0 to
    // 1.5.
    MoveAxis->setRange(0, std::max(MoveCount, 1) + 0.5);
    // Zero makes the next call go through even if the old scale was larger, so the labels take the
    // new names.
    Range = 0;
    SetValueRange(5);
    SelectMove(0);
}

void TQuorvelRevueChart::SetValueRange(int Largest) {
    // Whole steps of five, so that the chart keeps its scale while points arrive; it never
    // shrinks below a point already shown.
    const int range = std::max(5, (Largest + 4) / 5 * 5) + 1;
    // The extra one keeps the outermost point off the edge: 5 gives 6, 7 gives 11.
    if (range <= Range) {
        return;
    }
    Range = range;
    // The bands are rebuilt from the bottom up, because each band appended must end above the one
    // before.
    for (const QString& label : OutcomeAxis->categoriesLabels()) {
        OutcomeAxis->remove(label);
    }
    OutcomeAxis->setStartValue(-range);
    OutcomeAxis->append(Names[1] + " gagne", -0.5);
    OutcomeAxis->append("nul", 0.5);
    OutcomeAxis->append(Names[0] + " gagne", range);
    OutcomeAxis->setRange(-range, range);
    // The cursor runs from -Range to Range, so it is drawn again at the new height.
    SelectMove(Selected);
}

void TQuorvelRevueChart::AddMove(const TMoveReview& Move) {
    const QPointF point(Move.Number, ChartValue(Move));
    const QList<QPointF> points = Line->points();
    qsizetype at = 0;
    // Finds the first point not left of the new one. A move already there is replaced, so a number
    // never appears twice.
    while (at < points.size() && points[at].x() < point.x()) {
        ++at;
    }
    if (at < points.size() && points[at].x() == point.x()) {
        Line->replace(at, point);
    } else {
        Line->insert(at, point);
    }
    SetValueRange(std::abs(ChartValue(Move)));
}

void TQuorvelRevueChart::ShowVerdicts(const TGameReview& Review) {
    QList<QPointF> mistakes;
    QList<QPointF> decisive;
    for (const TMoveReview& move : Review.Moves) {
        if (!move.Scored) {
            continue;
        }
        const QPointF point(move.Number, ChartValue(move));
        if (move.Verdict == TVerdict::Mistake || move.Verdict == TVerdict::Decisive) {
            mistakes << point;
        }
        if (move.Verdict == TVerdict::Decisive) {
            decisive << point;
        }
    }
    // Runs after each scored move, so an unchanged series is left alone and not redrawn.
    if (mistakes != Mistakes->points()) {
        Mistakes->replace(mistakes);
    }
    if (decisive != Decisive->points()) {
        Decisive->replace(decisive);
    }
}

void TQuorvelRevueChart::SelectMove(int Number) {
    Selected = Number;
    Cursor->replace(QList<QPointF>{QPointF(Number, -Range), QPointF(Number, Range)});
}

QList<QPointF> TQuorvelRevueChart::Points() const {
    return Line->points();
}

QList<QPointF> TQuorvelRevueChart::MistakePoints() const {
    return Mistakes->points();
}

QList<QPointF> TQuorvelRevueChart::DecisivePoints() const {
    return Decisive->points();
}

// Converts from view to scene to chart to axis values, then keeps x alone: 12.4 gives move 12, and
// a value past either end is held to 0 or Moves.
int TQuorvelRevueChart::MoveAt(QPoint Point) const {
    const QPointF value = Chart->mapToValue(Chart->mapFromScene(mapToScene(Point)), Line);
    return std::clamp(static_cast<int>(std::lround(value.x())), 0, Moves);
}

void TQuorvelRevueChart::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() == Qt::LeftButton &&
        Chart->plotArea().contains(Chart->mapFromScene(mapToScene(Event->position().toPoint())))) {
        emit MoveClicked(MoveAt(Event->position().toPoint()));
        return;
    }
    QChartView::mousePressEvent(Event);
}

} // namespace Quorvel
