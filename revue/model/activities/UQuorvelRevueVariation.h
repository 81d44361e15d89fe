// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A free variation from the review: another column in place of one of the game's moves, and
// moves after it, with the column scores of each new position searched on the background. A
// variation is a sketch: dropping it asks nothing.

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "UQuorvelPlayOn.h"
#include "UQuorvelPosition.h"
#include "UQuorvelRevueWork.h"
#include "UQuorvelSolver.h"

namespace Quorvel {

class TQuorvelRevueVariation : public QObject {
    Q_OBJECT
public:
    explicit TQuorvelRevueVariation(QObject* Parent = nullptr);
    ~TQuorvelRevueVariation() override;

    // Plays Column in place of move From + 1 of Game, its first From moves kept. False, and
    // nothing changed, when that column cannot be played there.
    bool Begin(const TGame& Game, int From, int Column);
    // One more move of the variation; false for a full column or a position that is over.
    bool Play(int Column);
    // Takes back its last move; the first one taken back drops the variation.
    void Back();
    void Drop();

    bool Active() const { return !Moves_.empty(); }
    int From() const { return From_; }
    const std::vector<int>& Moves() const { return Moves_; }
    const TPosition& Position() const { return Position_; }
    bool Over() const; // a four, or the full board
    // The game's first moves with the variation after them, the game's names: as it would be
    // saved or played on.
    TGame Game() const;
    TPlayOn AsPlayOn() const;
    // "Variante : coup 12, puis 4, 3"; empty without a variation.
    QString Text() const;
    // Of the position reached, for its side to move; none while searched or once over.
    const std::optional<TColumnScores>& Scores() const { return Scores_; }
    bool Searching() const { return Work.Running(); }

signals:
    void changed();

private:
    void Changed(); // the position moved: its scores are searched again

    TQuorvelRevueWork Work;
    TGame Base;
    int From_ = 0;
    std::vector<int> Moves_;
    TPosition Position_;
    std::optional<TColumnScores> Scores_;
};

} // namespace Quorvel
