// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueReviewing.h"

#include <algorithm>
#include <new>

#include "UQuorvelGrade.h"
#include "UQuorvelRevueModel.h"
#include "UQuorvelThreats.h"

namespace Quorvel {

// Turns the move selected in a game, or a variation branched off it, into what the board and its
// texts show. Refresh is the centre: it searches the scores of the game's last position when they
// are wanted, restarts the perfect continuation from the position shown and, after a bad move, the
// line that would have kept the result, then signals the change. The variation's own changes run
// it too. BuildScene and the text methods only read this state, so after a new selection they need
// a Refresh before the lines match it.
TQuorvelRevueReviewing::TQuorvelRevueReviewing(TQuorvelRevueModel& Shown)
    : TQuorvelRevueActivity(Shown) {
    // Progress of the two lines is only passed on: sent to Refresh, it would restart the very
    // lines that reported it.
    connect(&Line, &TQuorvelRevueLine::changed, this, &TQuorvelRevueActivity::changed);
    connect(&BestLine, &TQuorvelRevueLine::changed, this, &TQuorvelRevueActivity::changed);
    connect(&Variation, &TQuorvelRevueVariation::changed, this, &TQuorvelRevueReviewing::Refresh);
}

TPosition TQuorvelRevueReviewing::ShownPosition() const {
    return Variation.Active() ? Variation.Position() : Model.ShownPosition();
}

// Gives the selected move's number when it was scored and graded below Good, otherwise 0, which
// callers use as "none". A variation gives 0 even if it branches from a bad move.
int TQuorvelRevueReviewing::BadMoveShown() const {
    const int n = Model.Selected();
    if (Variation.Active() || n == 0) {
        return 0;
    }
    const TMoveReview& move = Model.Move(n);
    return move.Scored && move.Grade != TGrade::Best && move.Grade != TGrade::Good ? n : 0;
}

void TQuorvelRevueReviewing::SearchEnd() {
    const TPosition end = PositionAfter(Model.Game(), Model.MoveCount());
    // A four before the last move ends the game too, though the last mover has none.
    if (!Model.HasGame() || Model.Mode() != TRevueMode::Review || Variation.Active() ||
        Model.Selected() != Model.MoveCount() || end.IsOver() || Model.Review().EndMove != 0) {
        return;
    }
    // Refresh runs often for the same position, so a search under way or already answered for this
    // key is left alone.
    if ((EndScores || EndWork.Running()) && EndKey == end.Key()) {
        return;
    }
    // The old search stops and its scores go before the key changes, so that scores of one
    // position are not kept under the key of another.
    EndWork.Stop();
    EndScores.reset();
    EndKey = end.Key();
    // The position is captured by value because the search outlives this call.
    EndWork.Start([this, end](int Generation) {
        std::optional<TColumnScores> scores;
        try {
            EndWork.Checkpoint();
            scores = SearchScores(end, EndWork.StopFlag());
        } catch (const ESearchStopped&) {
            // A stopped search posts nothing, whereas a failed allocation below still posts its
            // empty scores.
            return;
        } catch (const std::bad_alloc&) {
            // the labels stay empty
        }
        EndWork.PostLast(Generation, [this, scores] {
            EndScores = scores;
            emit changed();
        });
    });
}

std::optional<TColumnChoices> TQuorvelRevueReviewing::EndChoices() const {
    const TPosition end = PositionAfter(Model.Game(), Model.MoveCount());
    // The key is compared again because the game may have changed since the search: old scores
    // then give no labels.
    if (!EndScores || EndKey != end.Key() || Model.Selected() != Model.MoveCount() ||
        Model.Review().EndMove != 0) {
        return std::nullopt;
    }
    return ChoicesOf(*EndScores, end.MoveCount());
}

void TQuorvelRevueReviewing::Refresh() {
    // Comes before the settings test because the end's scores do not depend on the continuation
    // being switched on.
    SearchEnd();
    if (!Model.Settings().Continuation || Model.Mode() != TRevueMode::Review) {
        Line.Clear();
        BestLine.Clear();
    } else {
        Line.Start(ShownPosition());
        if (const int bad = BadMoveShown()) {
            const TMoveReview& move = Model.Move(bad);
            // The moves before the bad one are replayed and the computer's choice takes its place.
            // For a bad move 12, that is 11 moves plus one, so this line starts with as many balls
            // as the one played.
            TPosition kept = PositionAfter(Model.Game(), bad - 1);
            kept.Play(ComputerColumn(move.Scores));
            BestLine.Start(kept);
        } else {
            BestLine.Clear();
        }
    }
    emit changed();
}

void TQuorvelRevueReviewing::End() {
    // The branches stay: back in the review they are where they were left.
    EndWork.Stop();
    // Leaves before the lines are cleared: a change signalled by the variation runs Refresh, which
    // can start them again.
    Variation.Leave();
    Line.Clear();
    BestLine.Clear();
}

void TQuorvelRevueReviewing::ColumnChosen(int Column) {
    if (Variation.Active()) {
        Variation.Play(Column);
        return;
    }
    // The move to come from the position shown, never after the game's four.
    const int from = Model.Selected();
    const int end = Model.Review().EndMove;
    if (end != 0 && from >= end) {
        return;
    }
    // Moves counts from 0, so the entry at from is move from + 1. The size test comes first, since
    // at the game's end there is no such entry.
    if (from < Model.MoveCount() && Model.Game().Moves[static_cast<std::size_t>(from)] == Column) {
        Model.Select(from + 1); // the game's own move: its position, no branch
        return;
    }
    Variation.Begin(Model.Game(), from, Column);
}

bool TQuorvelRevueReviewing::KeepLine() {
    if (!LineShown() || Line.Moves().empty()) {
        return false;
    }
    const int from = LineFrom();
    std::vector<int> moves = Variation.Moves();
    // At least one ball of the line is shown, so keeping it has a visible effect. With 2 variation
    // moves and a line of 5 not yet stepped, 7 moves are kept and 3 shown. The empty line refused
    // above would make that minimum count a move that does not exist.
    const int shown = static_cast<int>(moves.size()) + std::max(Line.Shown(), 1);
    moves.insert(moves.end(), Line.Moves().begin(), Line.Moves().end());
    return Variation.Keep(Model.Game(), from, moves, shown);
}

int TQuorvelRevueReviewing::LineFrom() const {
    return Variation.Active() ? Variation.From() : Model.Selected();
}

QString TQuorvelRevueReviewing::LineRowText() const {
    if (!LineShown() || Line.Moves().empty()) {
        return QString();
    }
    const QString names[2] = {Model.PlayerName(1), Model.PlayerName(2)};
    const int from = LineFrom();
    return (Variation.Active() ? Variation.Text() + QString::fromUtf8(", puis suite parfaite : ")
            : from == 0        ? QString::fromUtf8("Suite parfaite depuis le début : ")
                        : QString::fromUtf8("Suite parfaite après le coup %1 : ").arg(from)) +
           ColumnsText(Line, names);
}

bool TQuorvelRevueReviewing::DropVariation() {
    // Tests for branches, not for an active variation, so branches left behind earlier can be
    // dropped too.
    if (!Variation.HasBranches()) {
        return false;
    }
    Variation.Drop();
    return true;
}

void TQuorvelRevueReviewing::StepLine(int Steps) {
    if (LineShown()) {
        Line.StepBy(Steps);
    }
}

bool TQuorvelRevueReviewing::CanStepLine(int Steps) const {
    return LineShown() && Line.CanStep(Steps);
}

void TQuorvelRevueReviewing::BuildScene(TBoardScene& Scene) const {
    if (Variation.Active()) {
        // Nothing appears or goes: the board never moves when a variation starts or ends.
        const TPosition& p = Variation.Position();
        Scene.Position = p;
        // Relies on an active variation holding at least one move.
        Scene.LastColumn = Variation.Moves().back();
        Scene.Branch = Variation.ShownIndex();
        Scene.Text = Variation.Text() + ". " + VariationStatus();
        if (!Variation.Over() && Variation.Scores()) {
            Scene.Labels = ChoicesOf(*Variation.Scores(), p.MoveCount());
        }
        Scene.Four = p.HasFour();
    } else {
        Scene.Position = Model.ShownPosition();
        Scene.LastColumn = Model.LastColumn();
        Scene.Text = Model.PositionStatus();
        Scene.Labels = Model.ShownChoices();
        // Without the first test, a game with no four (EndMove 0) would claim one at its start,
        // where the selection is also 0.
        Scene.Four = Model.Review().EndMove > 0 && Model.Selected() == Model.Review().EndMove;
        // The selected move's decision: where the best ball it missed would have gone.
        if (const int n = Model.Selected();
            n > 0 && Model.Move(n).Scored && Model.Move(n).Grade != TGrade::Best) {
            // Heights are taken before the move, so each cell is where the ball would have landed:
            // on two balls, height 2 counting from 0. Good moves are included here, though
            // BadMoveShown passes them over.
            const TPosition before = PositionAfter(Model.Game(), n - 1);
            for (const int column : BestColumns(Model.Move(n))) {
                Scene.Missed.push_back({column, before.ColumnHeight(column)});
            }
        }
    }
    Scene.Line = ShownBalls(Line);
    Scene.LineFour = LineFourShown(Line);
    if (Model.Settings().Threats) {
        std::vector<TThreat> leftOpen;
        int opponent = 0; // whose four a blunder left open
        const int n = Model.Selected();
        if (!Variation.Active() && n > 0 && Model.Move(n).Scored &&
            Model.Move(n).Grade == TGrade::Blunder) {
            leftOpen = ThreatsLeftOpen(PositionAfter(Model.Game(), n - 1), Model.Move(n).Column);
            // Players are 1 and 2, so 3 minus one gives the other. Left at 0, opponent matches
            // neither in the loop below.
            opponent = 3 - Model.Move(n).Player;
        }
        const TPosition shown = ShownPosition();
        for (int player = 1; player <= 2; ++player) {
            for (const TThreat& threat : Threats(shown, player)) {
                const bool open = player == opponent && std::find(leftOpen.begin(), leftOpen.end(),
                                                                  threat) != leftOpen.end();
                // The row is turned into a height from the bottom: with 6 rows, row 6 becomes 0
                // and row 1 becomes 5. A threat left open by the blunder takes level 3 even when
                // it is also playable.
                Scene.Threats.push_back({threat.Column, TPosition::Height - threat.Row, player,
                                         open              ? 3
                                         : threat.Playable ? 2
                                                           : 1});
            }
        }
    }
}

bool TQuorvelRevueReviewing::LineShown() const {
    return Model.Settings().Continuation && Line.Started();
}

bool TQuorvelRevueReviewing::CanStepLineBack() const {
    return CanStepLine(-1);
}

bool TQuorvelRevueReviewing::CanStepLineOn() const {
    return CanStepLine(1);
}

QString TQuorvelRevueReviewing::PlayedLineText() const {
    if (!LineShown()) {
        return QString();
    }
    const QString names[2] = {Model.PlayerName(1), Model.PlayerName(2)};
    if (const int bad = BadMoveShown()) {
        const TMoveReview& move = Model.Move(bad);
        const int other = 3 - move.Player;
        // The score is seen from the player who moved: if player 1 played and it is negative,
        // player 2 is named; 0 names nobody.
        return AfterColumnText(
            move.Column,
            move.Score == 0 ? QString() : Model.PlayerName(move.Score > 0 ? move.Player : other),
            Line, names);
    }
    // While the search runs the heading is already given; a finished line without moves leaves the
    // text empty.
    if (!Line.Finished() || !Line.Moves().empty()) {
        return QString::fromUtf8("Suite parfaite : ") + ColumnsText(Line, names);
    }
    return QString();
}

QString TQuorvelRevueReviewing::KeptLineText() const {
    const int bad = BadMoveShown();
    if (!LineShown() || bad == 0) {
        return QString();
    }
    const TMoveReview& move = Model.Move(bad);
    const int other = 3 - move.Player;
    // Must be the same choice as in Refresh, or the column named would not be the one BestLine
    // follows.
    const int best = ComputerColumn(move.Scores);
    const QString names[2] = {Model.PlayerName(1), Model.PlayerName(2)};
    // A finished line with no moves means the better column ended the game by itself.
    const QString moves = BestLine.Finished() && BestLine.Moves().empty()
                              ? QString::fromUtf8("aussitôt")
                              : QString::fromUtf8("ainsi : ") + ColumnsText(BestLine, names);
    return move.Forced == 0 ? QString::fromUtf8("Avec la colonne %1, la partie restait nulle %2")
                                  .arg(best)
                                  .arg(moves)
                            : QString::fromUtf8("Avec la colonne %1, %2 gagnait %3")
                                  .arg(best)
                                  .arg(Model.PlayerName(move.Forced > 0 ? move.Player : other))
                                  .arg(moves);
}

QString TQuorvelRevueReviewing::ShownMoves() const {
    std::vector<int> moves = Variation.Active() ? Variation.Game().Moves : Model.Game().Moves;
    if (!Variation.Active()) {
        // The game is cut at the selection, while a variation gives all its moves. Moves 4, 4, 3
        // with two selected give "44"; the start gives "-".
        moves.resize(static_cast<std::size_t>(Model.Selected()));
    }
    QString text;
    for (const int column : moves) {
        text += QChar('0' + column);
    }
    return text.isEmpty() ? QString("-") : text;
}

QString TQuorvelRevueReviewing::VariationStatus() const {
    const TPosition& p = Variation.Position();
    const int mover = p.PlayerToMove(); // the other one made the last move
    // The four is tested before the full board, since the last ball can complete one and that is a
    // win, not a draw.
    if (p.HasFour()) {
        return QString::fromUtf8("Variante : %1 gagne").arg(Model.PlayerName(3 - mover));
    }
    if (p.MoveCount() == TPosition::Cells) {
        return QString::fromUtf8("Variante : partie nulle");
    }
    return QString::fromUtf8("Variante : à %1 de jouer").arg(Model.PlayerName(mover));
}

} // namespace Quorvel
