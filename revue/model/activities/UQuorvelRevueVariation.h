// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The variations played over the review, as on an analysis board: the game is the trunk and
// each branch leaves it after one of its moves (or from the start) with moves of its own.
// One position is shown, the game's or a branch's after some of its moves; the column
// scores of a branch's position are searched on the background. Branches stay until they are
// dropped, and dropping them is asked first by whoever calls Drop.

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

// A branch: the game's first From moves, then Moves (one at least).
struct TVariationBranch {
    int From = 0;
    std::vector<int> Moves;
    bool operator==(const TVariationBranch&) const = default;
};

class TQuorvelRevueVariation : public QObject {
    Q_OBJECT
public:
    explicit TQuorvelRevueVariation(QObject* Parent = nullptr);
    ~TQuorvelRevueVariation() override;

    // Plays Column after the first From moves of Game, never in place of its move From + 1:
    // shows the branch that already starts so, or a new one. False, and nothing changed, for
    // a full column, a position that is over, or the game's own move (its next position).
    bool Begin(const TGame& Game, int From, int Column);
    // The next move from the branch's position shown: on along the branch when it is its
    // next move, else into the branch that goes so, else a new branch of the moves shown and
    // Column. False for a full column or a position that is over.
    bool Play(int Column);
    // The moves of Moves after the first From of Game kept as a branch (the one that already
    // goes so, or a new one) and shown after Depth of them, the moves the game itself played
    // left out; false when nothing is left of them, or they cannot be played.
    bool Keep(const TGame& Game, int From, const std::vector<int>& Moves, int Depth);
    // One move back along the shown branch; from its first move, the game shown again.
    void Back();
    // One move on along the shown branch; false at its end.
    bool On();
    // Branch Index (0-based) shown after Depth of its moves (1..its size).
    bool Show(int Index, int Depth);
    void Leave();     // the game's position shown again, the branches kept
    void Drop();      // every branch gone
    void DropShown(); // the shown branch gone, the game shown

    bool Active() const { return Shown_ >= 0; } // a branch's position is shown
    bool HasBranches() const { return !Branches_.empty(); }
    const std::vector<TVariationBranch>& Branches() const { return Branches_; }
    int ShownIndex() const { return Shown_; } // -1 for the game
    int ShownDepth() const { return Depth_; } // moves of the shown branch on the board
    int From() const;                         // of the shown branch
    std::vector<int> Moves() const;           // of the shown branch, up to the position shown
    const TPosition& Position() const { return Position_; }
    bool Over() const; // a four, or the full board
    // The game's first moves with the shown branch's after them, the game's names: as it
    // would be saved or played on. BranchGame: a whole branch.
    TGame Game() const;
    TGame BranchGame(int Index) const;
    TPlayOn AsPlayOn() const;
    // The shown branch, "Variante après le coup 12 : 4, 3", with its moves to the one shown;
    // empty while the game is shown. BranchText: a whole branch, as the move list says it.
    QString Text() const;
    QString BranchText(int Index) const;
    // Of the position reached, for its side to move; none while searched or once over.
    const std::optional<TColumnScores>& Scores() const { return Scores_; }
    bool Searching() const { return Work.Running(); }

signals:
    void changed();

private:
    // Shows Index after Depth moves and searches its position's scores.
    void ShowBranch(int Index, int Depth);
    // The branch that leaves the game after From with Moves as its first moves, or -1.
    int Find(int From, const std::vector<int>& Moves) const;

    TQuorvelRevueWork Work;
    TGame Base;
    std::vector<TVariationBranch> Branches_;
    int Shown_ = -1;
    int Depth_ = 0;
    TPosition Position_;
    std::optional<TColumnScores> Scores_;
};

// "Variante après le coup 12 : 4, 3", "Variante depuis le début : 4": where a branch leaves
// the game, said as the position is ("Après le coup 12"), then its moves.
QString BranchWords(int From, const std::vector<int>& Moves);

} // namespace Quorvel
