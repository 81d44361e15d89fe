// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The progress chart of "Mes parties": the précision of who is at the keyboard in each of
// their games analysed, and their puzzle rating after each try, over time. Fonts and colours
// are the palette's, as the review's chart.

#include <QChartView>
#include <QList>
#include <QPointF>

#include <vector>

#include "UQuorvelLibrary.h"

class QDateTimeAxis;
class QLineSeries;
class QValueAxis;

namespace Quorvel {

class TQuorvelRevueProgress : public QChartView {
    Q_OBJECT
public:
    explicit TQuorvelRevueProgress(QWidget* Parent = nullptr);

    void Show(const std::vector<TAccuracyPoint>& Accuracies, const std::vector<TPuzzleTry>& Tries);

    // (ms since the epoch, value) as drawn.
    QList<QPointF> AccuracyPoints() const;
    QList<QPointF> RatingPoints() const;
    QString TimeTitle() const;
    QString AccuracyTitle() const;
    QString RatingTitle() const;

protected:
    void changeEvent(QEvent* Event) override;

private:
    void FollowPalette();

    QLineSeries* Accuracy;
    QLineSeries* Rating;
    QDateTimeAxis* TimeAxis;
    QValueAxis* AccuracyAxis;
    QValueAxis* RatingAxis;
};

} // namespace Quorvel
