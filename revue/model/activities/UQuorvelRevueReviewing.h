// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reviewing the game, the activity beneath the others: the selected position with its
// choices, a free variation played on the board in place of a move, the perfect continuation
// of the position shown ("Voir la suite") with, on a move below "bon coup", what the best
// column kept, and the threats ("Menaces"); and the position shared as a move string.

#include <QString>

#include "UQuorvelRevueActivity.h"
#include "UQuorvelRevueLine.h"
#include "UQuorvelRevueVariation.h"

namespace Quorvel {

class TQuorvelRevueReviewing : public TQuorvelRevueActivity {
    Q_OBJECT
public:
    explicit TQuorvelRevueReviewing(TQuorvelRevueModel& Model);

    TRevueMode Mode() const override { return TRevueMode::Review; }
    // A variation in place of the selected move's choice, or the variation's next move.
    void ColumnChosen(int Column) override;
    void BuildScene(TBoardScene& Scene) const override;
    void End() override; // the variation and the lines dropped

    // The lines follow the position shown and the settings; called by the model when
    // either moves.
    void Refresh();
    bool InVariation() const { return Variation.Active(); }
    bool DropVariation(); // returns whether there was one
    void VariationBack() { Variation.Back(); }
    bool CanPlayOn() const { return Variation.Active() && !Variation.Over(); }
    void StepLine(int Steps) { Line.StepBy(Steps); }
    const TQuorvelRevueVariation& Sketch() const { return Variation; }
    const TQuorvelRevueLine& BoardLine() const { return Line; }
    const TQuorvelRevueLine& KeptLine() const { return BestLine; }

    // The moves of the position shown from the empty board, as quorvel-analyse reads them.
    QString ShownMoves() const;
    TPosition ShownPosition() const;
    // Under the board in a variation: "Variante : à Zoé de jouer", "Variante : Zoé gagne".
    QString VariationStatus() const;
    // What the continuation says: the line played, and what the best column kept.
    QString PlayedLineText() const;
    QString KeptLineText() const;
    bool CanStepLineBack() const;
    bool CanStepLineOn() const;

private:
    // The selected move when it was below "bon coup" and a variation does not hide it, else 0.
    int BadMoveShown() const;
    bool LineShown() const;

    TQuorvelRevueLine Line;     // from the position shown
    TQuorvelRevueLine BestLine; // after the best column, in place of a move below "bon coup"
    TQuorvelRevueVariation Variation;
};

} // namespace Quorvel
