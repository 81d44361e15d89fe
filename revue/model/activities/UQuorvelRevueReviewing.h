// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reviewing the game, the activity beneath the others: the selected position with the
// choices of the move to come, variations played on the board as branches of the game, the
// perfect continuation
// of the position shown ("Voir la suite") with, on a move below "bon coup", what the best
// column kept, and the threats ("Menaces"); and the position shared as a move string.

#include <QString>

#include <cstdint>
#include <optional>

#include "UQuorvelRevueActivity.h"
#include "UQuorvelRevueLine.h"
#include "UQuorvelRevueVariation.h"

namespace Quorvel {

class TQuorvelRevueReviewing : public TQuorvelRevueActivity {
    Q_OBJECT
public:
    explicit TQuorvelRevueReviewing(TQuorvelRevueModel& Model);

    TRevueMode Mode() const override { return TRevueMode::Review; }
    // The move to come from the position shown: the game's next one, else a branch's.
    void ColumnChosen(int Column) override;
    void BuildScene(TBoardScene& Scene) const override;
    void End() override; // the lines dropped, the game shown; the branches kept
    // The continuation, one ball at a time.
    void StepLine(int Steps) override;
    bool CanStepLine(int Steps) const override;

    // The lines follow the position shown and the settings; called by the model when
    // either moves.
    void Refresh();
    bool InVariation() const { return Variation.Active(); } // a branch's position shown
    bool HasBranches() const { return Variation.HasBranches(); }
    // The labels of the game's last position, when it is not over, are being searched.
    bool SearchingEnd() const { return EndWork.Running(); }
    bool DropVariation(); // every branch; returns whether there was one
    void VariationBack() { Variation.Back(); }
    bool VariationOn() { return Variation.On(); }
    bool ShowBranch(int Index, int Depth) { return Variation.Show(Index, Depth); }
    void LeaveVariation() { Variation.Leave(); }
    // The continuation shown kept as a branch from the position shown, shown at the ball the
    // line was stepped to; false without a line.
    bool KeepLine();
    // The continuation's row in the move list, said from where it leaves ("Suite parfaite
    // après le coup 12 : 4, 3, …"), empty when none is shown; the game's move it leaves
    // after.
    QString LineRowText() const;
    int LineFrom() const;
    bool CanPlayOn() const { return Variation.Active() && !Variation.Over(); }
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
    // The choices of the game's last position when it is not over, which no move of the
    // review scores: searched once that position is shown; none before.
    std::optional<TColumnChoices> EndChoices() const;

private:
    // The selected move when it was below "bon coup" and a variation does not hide it, else 0.
    int BadMoveShown() const;
    bool LineShown() const;

    TQuorvelRevueLine Line;     // from the position shown
    TQuorvelRevueLine BestLine; // after the best column, in place of a move below "bon coup"
    TQuorvelRevueVariation Variation;
    void SearchEnd();
    TQuorvelRevueWork EndWork;
    std::uint64_t EndKey = 0;
    std::optional<TColumnScores> EndScores;
};

} // namespace Quorvel
