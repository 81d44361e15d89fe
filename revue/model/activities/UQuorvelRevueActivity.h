// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One thing the review window does with its board: reviewing the game, practising on its
// mistakes, playing on. The model holds the one that is active and routes the board's
// clicks and the keys to it; each owns its state, asks for its searches and says what the
// board shows. A puzzle would be one more.

#include <QObject>

#include "UQuorvelRevueScene.h"

namespace Quorvel {

class TQuorvelRevueModel;

// What takes the place of the move list, the chart and the summary.
enum class TRevueMode { Review, Practice, PlayOn, Puzzles, Library };

class TQuorvelRevueActivity : public QObject {
    Q_OBJECT
public:
    explicit TQuorvelRevueActivity(TQuorvelRevueModel& Owner) : Model(Owner) {}

    virtual TRevueMode Mode() const = 0;
    // A click on column Column (1..7) of the board, or its key.
    virtual void ColumnChosen(int Column) = 0;
    // Fills what the board shows while this activity is active; the names are set before.
    virtual void BuildScene(TBoardScene& Scene) const = 0;
    // Stops its searches and frees what it holds, once it is no longer active.
    virtual void End() {}
    // A line on the board stepped one ball back (-1) or on (+1), where the activity shows
    // one; whether that step can be taken now.
    virtual void StepLine(int /*Steps*/) {}
    virtual bool CanStepLine(int /*Steps*/) const { return false; }

signals:
    void changed();                    // its state: the board and its panel follow
    void message(const QString& Text); // for the status line

protected:
    TQuorvelRevueModel& Model;
};

} // namespace Quorvel
