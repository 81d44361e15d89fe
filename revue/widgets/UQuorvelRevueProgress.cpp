// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueProgress.h"

#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGraphicsLayout>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

#include "UQuorvelRevueColours.h"

namespace Quorvel {

namespace {

// Draws two series over one time axis: accuracies against a fixed scale on the left, puzzle
// ratings against a scale on the right that grows with the data. Times arrive as ISO text and
// become milliseconds since the epoch, the unit in which the points are stored and the time range
// is worked out. Show replaces both series and then fits the axes, so each call needs the complete
// lists, not just the new points. FollowPalette does the colours and fonts apart from the data,
// once at construction and again when the widget's palette or font changes.
double Milliseconds(const std::string& Utc) {
    return static_cast<double>(
        QDateTime::fromString(QString::fromStdString(Utc), Qt::ISODate).toMSecsSinceEpoch());
}

} // namespace

TQuorvelRevueProgress::TQuorvelRevueProgress(QWidget* Parent)
    : QChartView(new QChart, Parent), Accuracy(new QLineSeries), Rating(new QLineSeries),
      TimeAxis(new QDateTimeAxis), AccuracyAxis(new QValueAxis), RatingAxis(new QValueAxis) {
    setObjectName("ProgressChart");
    setAccessibleName(QString::fromUtf8("Courbe des progrès"));
    setRenderHint(QPainter::Antialiasing);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(90);
    QChart* chart = this->chart();
    chart->setMargins(QMargins(4, 4, 4, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    // Each axis in the colour of its line says what the line is: no legend to take room.
    chart->legend()->hide();
    Accuracy->setName(QString::fromUtf8("Précision"));
    Rating->setName(QString::fromUtf8("Classement aux problèmes"));
    for (QLineSeries* series : {Accuracy, Rating}) {
        series->setPointsVisible(true);
        series->setMarkerSize(6);
        // The chart owns the series from here on, and the axes from addAxis below, so this class
        // deletes none of them.
        chart->addSeries(series);
    }
    TimeAxis->setFormat("dd/MM");
    TimeAxis->setTickCount(5);
    TimeAxis->setTitleText("Date");
    // Short titles: they fit an 800 x 600 screen's chart whole.
    AccuracyAxis->setTitleText(QString::fromUtf8("Précision %"));
    AccuracyAxis->setRange(0, 100);
    // Three ticks over 0 to 100 fall on 0, 50 and 100.
    AccuracyAxis->setTickCount(3);
    AccuracyAxis->setLabelFormat("%d");
    RatingAxis->setTitleText("Classement");
    RatingAxis->setTickCount(3);
    RatingAxis->setLabelFormat("%d");
    chart->addAxis(TimeAxis, Qt::AlignBottom);
    chart->addAxis(AccuracyAxis, Qt::AlignLeft);
    chart->addAxis(RatingAxis, Qt::AlignRight);
    // A series can be attached only to an axis already in the same chart, hence after addSeries
    // and addAxis. Both lines share the time axis, while each has its own vertical one: a
    // percentage and a rating would not fit one scale.
    Accuracy->attachAxis(TimeAxis);
    Accuracy->attachAxis(AccuracyAxis);
    Rating->attachAxis(TimeAxis);
    Rating->attachAxis(RatingAxis);
    FollowPalette();
    // With no points this still gives the axes sensible ranges: the last four weeks, and ratings
    // from 1400 to 1600.
    Show({}, {});
}

// Works from the current palette and font and keeps nothing, so it can be run again at any time.
// It needs the series and axes to exist.
void TQuorvelRevueProgress::FollowPalette() {
    const QPalette& colours = palette();
    const QColor text = colours.color(QPalette::Text);
    const QColor base = colours.color(QPalette::Base);
    QChart* chart = this->chart();
    chart->setBackgroundBrush(base);
    chart->setPlotAreaBackgroundVisible(false);
    // The colours of the two players' balls, made readable on the background.
    const QColor accuracy = ReadableOn(QColor(0xc0, 0x80, 0x00), base);
    const QColor rating = ReadableOn(QColor(0x20, 0x70, 0xc0), base);
    Accuracy->setPen(QPen(accuracy, 2));
    Accuracy->setColor(accuracy);
    // Dashed, so that the two lines can be told apart without their colours.
    Rating->setPen(QPen(rating, 2, Qt::DashLine));
    Rating->setColor(rating);
    for (QAbstractAxis* axis :
         std::initializer_list<QAbstractAxis*>{TimeAxis, AccuracyAxis, RatingAxis}) {
        axis->setLabelsFont(font());
        axis->setLabelsBrush(text);
        axis->setTitleFont(font());
        axis->setTitleBrush(text);
        axis->setLinePenColor(colours.color(QPalette::Mid));
        axis->setGridLineColor(colours.color(QPalette::Mid));
        axis->setTruncateLabels(false);
    }
    // After the loop, which gave all three axes the plain text colour: the two vertical axes then
    // take the colour of their line, and only the time axis keeps the plain one.
    AccuracyAxis->setTitleBrush(accuracy);
    AccuracyAxis->setLabelsBrush(accuracy);
    RatingAxis->setTitleBrush(rating);
    RatingAxis->setLabelsBrush(rating);
}

// The colours and fonts were copied into the chart's items, which do not follow the widget by
// themselves. The event still goes on to the base class, whatever its type.
void TQuorvelRevueProgress::changeEvent(QEvent* Event) {
    if (Event->type() == QEvent::PaletteChange || Event->type() == QEvent::FontChange) {
        FollowPalette();
    }
    QChartView::changeEvent(Event);
}

// The points keep the order of the vectors, since nothing is sorted here; the line joins them in
// that order. The time range below does not depend on it.
void TQuorvelRevueProgress::Show(const std::vector<TAccuracyPoint>& Accuracies,
                                 const std::vector<TPuzzleTry>& Tries) {
    QList<QPointF> accuracies;
    for (const TAccuracyPoint& point : Accuracies) {
        accuracies.append({Milliseconds(point.When), point.Accuracy});
    }
    QList<QPointF> ratings;
    for (const TPuzzleTry& tried : Tries) {
        ratings.append({Milliseconds(tried.When), tried.RatingAfter.Rating});
    }
    // One replacement of the whole list, rather than a clear and an append for each point, so the
    // chart is told of the change once.
    Accuracy->replace(accuracies);
    Rating->replace(ratings);
    double first = static_cast<double>(QDateTime::currentMSecsSinceEpoch());
    double last = first;
    bool any = false;
    for (const QList<QPointF>* points : {&accuracies, &ratings}) {
        for (const QPointF& point : *points) {
            // The first point found replaces the present moment in both bounds. Without any, a set
            // of old games would have the axis stretched up to today.
            first = any ? std::min(first, point.x()) : point.x();
            last = any ? std::max(last, point.x()) : point.x();
            any = true;
        }
    }
    // At least four days across, so that no two of the five ticks name the same day; without
    // any point, the last four weeks.
    constexpr double day = 24.0 * 3600 * 1000;
    if (!any) {
        first -= 28 * day;
    }
    // The padding goes on both sides. A single point has a span of 0, so the pad is 2 days and the
    // axis 4 days wide; a span of 3 days would need only half a day, but gets the minimum of 1 and
    // is 5 wide; a span of 10 gives 12. The empty chart's 28 days become 30, from 29 days ago to
    // tomorrow.
    const double pad = std::max(day, (4 * day - (last - first)) / 2);
    TimeAxis->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(first - pad)),
                       QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(last + pad)));
    // These bounds only widen, so small changes near 1500 are not blown up to the full height of
    // the chart.
    double low = 1400;
    double high = 1600;
    for (const QPointF& point : ratings) {
        low = std::min(low, point.y());
        high = std::max(high, point.y());
    }
    // Rounded outwards to whole hundreds: ratings between 1387 and 1632 give an axis from 1300 to
    // 1700. A rating of exactly 1700 stays on the upper edge.
    RatingAxis->setRange(std::floor(low / 100) * 100, std::ceil(high / 100) * 100);
}

QList<QPointF> TQuorvelRevueProgress::AccuracyPoints() const {
    return Accuracy->points();
}

QList<QPointF> TQuorvelRevueProgress::RatingPoints() const {
    return Rating->points();
}

QString TQuorvelRevueProgress::TimeTitle() const {
    return TimeAxis->titleText();
}

QString TQuorvelRevueProgress::AccuracyTitle() const {
    return AccuracyAxis->titleText();
}

QString TQuorvelRevueProgress::RatingTitle() const {
    return RatingAxis->titleText();
}

} // namespace Quorvel
