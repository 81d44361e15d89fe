// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueChart.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsLayout>
#include <QHelpEvent>
#include <QLineSeries>
#include <QMouseEvent>
#include <QScatterSeries>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

#include "UQuorvelRevueColours.h"
#include "UQuorvelRevueSentences.h"

namespace Quorvel {

// Plots a game as one line over its moves, with markers on the mistakes, a shaded band for each
// player's wins and a vertical cursor on the selected move. The constructor builds the series and
// axes once; StartGame then lays out an empty game, and ShowReview, which uses the names StartGame
// stored, fills in points and tips and can be called again. BandValue turns a score into a height,
// while MoveAt turns a mouse position back into a move for tooltips and clicks. A click only emits
// MoveClicked: the cursor moves when SelectMove is called.
TQuorvelRevueChart::TQuorvelRevueChart(QWidget* Parent)
    // Made with its chart: a chart set later would leave the view's first one behind.
    : QChartView(new QChart, Parent), Chart(chart()), Line(new QLineSeries),
      Mistakes(new QScatterSeries), Decisive(new QScatterSeries), Cursor(new QLineSeries),
      MoveAxis(new QValueAxis), OutcomeAxis(new QCategoryAxis) {
    setRenderHint(QPainter::Antialiasing);
    setAccessibleName("Courbe de la partie");
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(90);
    Chart->legend()->hide();
    Chart->setMargins(QMargins(4, 4, 8, 4));
    // No frame inside the view: on an 800 x 600 screen the axis title needs that room.
    Chart->layout()->setContentsMargins(0, 0, 0, 0);
    Chart->setBackgroundRoundness(0);

    Line->setPointsVisible(true);
    Line->setMarkerSize(5);
    Mistakes->setMarkerSize(10);
    Decisive->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    Decisive->setMarkerSize(14);
    // Each player's wins in a band of its own, in the colour of its balls, under the line.
    for (QAreaSeries*& band : Bands) {
        band = new QAreaSeries(new QLineSeries(this), new QLineSeries(this));
        band->setPen(Qt::NoPen);
        Chart->addSeries(band);
    }
    // Series added later are drawn over earlier ones, so the decisive square (14) covers the
    // smaller mistake marker (10) at the same point.
    for (QXYSeries* series : std::initializer_list<QXYSeries*>{Cursor, Line, Mistakes, Decisive}) {
        Chart->addSeries(series);
    }

    MoveAxis->setLabelFormat("%d");
    // Ticks count from 0 in steps of 5, whatever the game's length. Ticks spread evenly over a
    // range such as 0..30.5 would fall between moves.
    MoveAxis->setTickType(QValueAxis::TicksDynamic);
    MoveAxis->setTickAnchor(0);
    MoveAxis->setTickInterval(5);
    MoveAxis->setMinorGridLineVisible(false);
    MoveAxis->setTitleText("Coup");
    OutcomeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
    // attachAxis works only once both the series and the axis belong to the chart, so this comes
    // after addSeries and before the loop below.
    Chart->addAxis(MoveAxis, Qt::AlignBottom);
    Chart->addAxis(OutcomeAxis, Qt::AlignLeft);
    for (QAbstractSeries* series : std::initializer_list<QAbstractSeries*>{
             Bands[0], Bands[1], Cursor, Line, Mistakes, Decisive}) {
        series->attachAxis(MoveAxis);
        series->attachAxis(OutcomeAxis);
    }
    StartGame(0, "Joueur 1", "Joueur 2");
}

// Needs the series, bands and axes to exist already. The marker colours go through ReadableOn to
// keep their contrast with the base; the bands have an alpha of 56 out of 255, so the background
// shows through them.
void TQuorvelRevueChart::FollowPalette() {
    const QPalette& colours = palette();
    const QColor text = colours.color(QPalette::Text);
    const QColor base = colours.color(QPalette::Base);
    Chart->setBackgroundBrush(base);
    Chart->setPlotAreaBackgroundVisible(false);
    Line->setPen(QPen(text, 2));
    Line->setColor(text);
    Mistakes->setColor(ReadableOn(QColor(0xe0, 0x80, 0x20), base));
    Mistakes->setBorderColor(base);
    Decisive->setColor(ReadableOn(QColor(0xb0, 0x10, 0x10), base));
    Decisive->setBorderColor(base);
    Bands[0]->setBrush(QColor(0xf0, 0xb8, 0x30, 56));
    Bands[1]->setBrush(QColor(0x40, 0x90, 0xe0, 56));
    QColor cursor = colours.color(QPalette::Highlight);
    Cursor->setPen(QPen(cursor, 2, Qt::DashLine));
    QFont labels = font();
    for (QAbstractAxis* axis :
         {static_cast<QAbstractAxis*>(MoveAxis), static_cast<QAbstractAxis*>(OutcomeAxis)}) {
        axis->setLabelsFont(labels);
        axis->setLabelsBrush(text);
        axis->setTitleFont(labels);
        axis->setTitleBrush(text);
        axis->setLinePenColor(colours.color(QPalette::Mid));
        axis->setGridLineColor(colours.color(QPalette::Mid));
        axis->setTruncateLabels(false);
    }
}

void TQuorvelRevueChart::changeEvent(QEvent* Event) {
    if (Event->type() == QEvent::PaletteChange || Event->type() == QEvent::FontChange) {
        FollowPalette();
    }
    QChartView::changeEvent(Event);
}

double TQuorvelRevueChart::BandValue(int Player1Score) {
    if (Player1Score == 0) {
        return 0;
    }
    // Magnitude 1 lands on BandStart, 1.5, and magnitude BallsPerPlayer on BandEnd, 3.5; one
    // halfway between them gives 2.5. A score of 0 has returned already, since it would fall short
    // of BandStart here.
    const double far =
        BandStart + (BandEnd - BandStart) * (std::abs(Player1Score) - 1) / (BallsPerPlayer - 1.0);
    return Player1Score > 0 ? far : -far;
}

void TQuorvelRevueChart::StartGame(int Count, const QString& Player1, const QString& Player2) {
    Moves = Count;
    Tips.clear();
    Names[0] = Player1;
    Names[1] = Player2;
    Line->clear();
    Mistakes->clear();
    Decisive->clear();
    // Half a move of room on the right keeps the last marker off the edge: 30 moves give 30.5. An
    // empty game still gets a range, 0..1.5.
    const double right = std::max(Count, 1) + 0.5;
    MoveAxis->setRange(0, right);
    for (int i = 0; i < 2; ++i) {
        const double sign = i == 0 ? 1 : -1;
        // The bands reach 0.25 past the values BandValue can give: 1.25..3.75 for player 1 and
        // -3.75..-1.25 for player 2.
        const double near = sign * (BandStart - 0.25);
        const double far = sign * (BandEnd + 0.25);
        Bands[i]->upperSeries()->replace({QPointF(0, far), QPointF(right, far)});
        Bands[i]->lowerSeries()->replace({QPointF(0, near), QPointF(right, near)});
    }
    // The labels carry the players' names, so the last game's must go before the new ones are
    // appended. categoriesLabels returns a copy, which makes removing inside the loop sound.
    for (const QString& label : OutcomeAxis->categoriesLabels()) {
        OutcomeAxis->remove(label);
    }
    const double range = BandEnd + 0.3;
    // Each category starts where the one before it ends, so they are appended from the bottom up:
    // -3.8..-0.75 for player 2, -0.75..0.75 for a draw, 0.75..3.8 for player 1.
    OutcomeAxis->setStartValue(-range);
    OutcomeAxis->append(Names[1] + " gagne", -DrawBand);
    OutcomeAxis->append("nul", DrawBand);
    OutcomeAxis->append(Names[0] + " gagne", range);
    OutcomeAxis->setRange(-range, range);
    FollowPalette();
    SelectMove(0);
}

void TQuorvelRevueChart::ShowReview(const TGameReview& Review) {
    QList<QPointF> points;
    QList<QPointF> mistakes;
    QList<QPointF> decisive;
    // One tip for each move plus one for the empty board, so a move's Number indexes it directly
    // and must lie in 1..Moves.size(). Unscored moves keep an empty tip.
    Tips.assign(Review.Moves.size() + 1, QString());
    Tips[0] = QString::fromUtf8("Début de la partie");
    // Scores are the mover's; the chart is player 1's. A score of 1 for player 2 becomes -1, drawn
    // at -1.5.
    const auto player1Score = [](const TMoveReview& Move, int Score) {
        return Move.Player == 1 ? Score : -Score;
    };
    // No move leads to the empty board, so its value is what the first mover could force from it.
    if (!Review.Moves.empty() && Review.Moves.front().Scored) {
        const TMoveReview& first = Review.Moves.front();
        points << QPointF(0, BandValue(player1Score(first, first.Forced)));
    }
    for (const TMoveReview& move : Review.Moves) {
        // An unscored move adds no point; the line then runs straight between its scored
        // neighbours.
        if (!move.Scored) {
            continue;
        }
        Tips[static_cast<std::size_t>(move.Number)] =
            RowSentence(move, Names[move.Player == 1 ? 0 : 1]);
        // After the move: what its column gave the mover.
        const QPointF point(move.Number, BandValue(player1Score(move, move.Score)));
        points << point;
        if (IsMistake(move.Grade)) {
            mistakes << point;
        }
        if (move.Verdict == TVerdict::Decisive) {
            decisive << point;
        }
    }
    // Replacing a series redraws it, so one whose points have not changed is left alone.
    if (points != Line->points()) {
        Line->replace(points);
    }
    if (mistakes != Mistakes->points()) {
        Mistakes->replace(mistakes);
    }
    if (decisive != Decisive->points()) {
        Decisive->replace(decisive);
    }
}

void TQuorvelRevueChart::SelectMove(int Number) {
    Selected = Number;
    const double range = BandEnd + 0.3;
    // The same range as the outcome axis has in StartGame, so that the cursor spans the full
    // height; change both together.
    Cursor->replace(QList<QPointF>{QPointF(Number, -range), QPointF(Number, range)});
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

// Goes from view to scene to chart, then to the axis values through Line; the height is ignored.
// In a 30-move game 12.4 gives 12, a point left of the axis gives 0, and 30.5 rounds to 31 and is
// clamped to 30.
int TQuorvelRevueChart::MoveAt(QPoint Point) const {
    const QPointF value = Chart->mapToValue(Chart->mapFromScene(mapToScene(Point)), Line);
    return std::clamp(static_cast<int>(std::lround(value.x())), 0, Moves);
}

// Tips is empty between StartGame and the first ShowReview, hence the bounds check.
QString TQuorvelRevueChart::TipAt(QPoint Point) const {
    const auto move = static_cast<std::size_t>(MoveAt(Point));
    return move < Tips.size() ? Tips[move] : QString();
}

bool TQuorvelRevueChart::event(QEvent* Event) {
    if (Event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(Event);
        const QString tip = TipAt(help->pos());
        if (tip.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        // Handled even without a tip, so that the base class does not act on it as well.
        return true;
    }
    return QChartView::event(Event);
}

void TQuorvelRevueChart::mousePressEvent(QMouseEvent* Event) {
    // Only the plot area counts: a click on the titles or axis labels goes to the base class,
    // though MoveAt would clamp it to some move.
    if (Event->button() == Qt::LeftButton &&
        Chart->plotArea().contains(Chart->mapFromScene(mapToScene(Event->position().toPoint())))) {
        emit MoveClicked(MoveAt(Event->position().toPoint()));
        return;
    }
    QChartView::mousePressEvent(Event);
}

} // namespace Quorvel
