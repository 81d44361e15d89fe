// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueVariation.h"

#include <QStringList>

#include <algorithm>
#include <new>

#include "UQuorvelReview.h"

namespace Quorvel {

// Keeps side lines that branch off a recorded game, and one shown position within them, given by a
// branch index and a depth. Begin and Keep take a game and make or find a branch; Play, Back, On
// and Show then move within the list. Each move to a branch position ends in ShowBranch, which
// rebuilds the position from Base and starts a score search. Listeners hear changed at once, while
// the scores are still empty, and again when the search delivers. Shown_ and Depth_ are set
// together, -1 and 0 standing for the game.
TQuorvelRevueVariation::TQuorvelRevueVariation(QObject* Parent) : QObject(Parent) {}

// The search's task holds this and uses Work, so it is stopped while the members still exist.
TQuorvelRevueVariation::~TQuorvelRevueVariation() {
    Work.Stop();
}

// A longer branch matches too: 4, 3 finds 4, 3, 5. The size test must precede std::equal, which
// reads Moves.size() elements of the branch. The first match wins.
int TQuorvelRevueVariation::Find(int From, const std::vector<int>& Moves) const {
    for (std::size_t i = 0; i < Branches_.size(); ++i) {
        const TVariationBranch& branch = Branches_[i];
        if (branch.From == From && branch.Moves.size() >= Moves.size() &&
            std::equal(Moves.begin(), Moves.end(), branch.Moves.begin())) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool TQuorvelRevueVariation::Begin(const TGame& Game, int From, int Column) {
    if (From < 0 || From > static_cast<int>(Game.Moves.size())) {
        return false;
    }
    const TPosition start = PositionAfter(Game, From);
    // With From at the game's end there is no next move, so no column counts as already played.
    const bool played = From < static_cast<int>(Game.Moves.size()) &&
                        Game.Moves[static_cast<std::size_t>(From)] == Column;
    if (start.IsOver() || !start.CanPlay(Column) || played) {
        return false;
    }
    // A branch stores only where it leaves Base, so its From would point into the wrong moves
    // under another game.
    if (Base.Moves != Game.Moves) {
        Branches_.clear(); // another game: its branches went with the last one
    }
    Base = Game;
    int index = Find(From, {Column});
    if (index < 0) {
        Branches_.push_back({From, {Column}});
        index = static_cast<int>(Branches_.size()) - 1;
    }
    // Depth 1 even when the branch found is longer: its later moves stay ahead, for On.
    ShowBranch(index, 1);
    return true;
}

bool TQuorvelRevueVariation::Keep(const TGame& Game, int From, const std::vector<int>& Moves,
                                  int Depth) {
    std::vector<int> moves = Moves;
    int from = From;
    const int played = static_cast<int>(Game.Moves.size());
    while (!moves.empty() && from < played &&
           Game.Moves[static_cast<std::size_t>(from)] == moves.front()) {
        moves.erase(moves.begin());
        ++from;
        --Depth;
    }
    if (from < 0 || from > played || moves.empty()) {
        return false;
    }
    // The whole line is tried on a scratch position first, so a refusal leaves Base and the
    // branches untouched.
    TPosition p = PositionAfter(Game, from);
    for (const int column : moves) {
        if (p.IsOver() || !p.CanPlay(column)) {
            return false;
        }
        p.Play(column);
    }
    if (Base.Moves != Game.Moves) {
        Branches_.clear();
    }
    Base = Game;
    int index = Find(from, moves);
    if (index < 0) {
        Branches_.push_back({from, moves});
        index = static_cast<int>(Branches_.size()) - 1;
    }
    ShowBranch(index, std::clamp(Depth, 1, static_cast<int>(moves.size())));
    return true;
}

bool TQuorvelRevueVariation::Play(int Column) {
    if (!Active() || Over() || !Position_.CanPlay(Column)) {
        return false;
    }
    const TVariationBranch& branch = Branches_[static_cast<std::size_t>(Shown_)];
    std::vector<int> moves = Moves();
    moves.push_back(Column);
    // Only the end of a branch may grow. Earlier, at depth 1 of 4, 3, 5, column 3 steps on to
    // depth 2, while column 2 opens a separate branch 4, 2 and leaves 4, 3, 5 whole.
    if (Depth_ == static_cast<int>(branch.Moves.size())) {
        // At its end: the branch grows.
        Branches_[static_cast<std::size_t>(Shown_)].Moves.push_back(Column);
        ShowBranch(Shown_, Depth_ + 1);
        return true;
    }
    int index = Find(branch.From, moves);
    if (index < 0) {
        Branches_.push_back({branch.From, moves});
        index = static_cast<int>(Branches_.size()) - 1;
    }
    ShowBranch(index, static_cast<int>(moves.size()));
    return true;
}

void TQuorvelRevueVariation::Back() {
    if (!Active()) {
        return;
    }
    if (Depth_ <= 1) {
        Leave();
        return;
    }
    ShowBranch(Shown_, Depth_ - 1);
}

bool TQuorvelRevueVariation::On() {
    if (!Active() ||
        Depth_ >= static_cast<int>(Branches_[static_cast<std::size_t>(Shown_)].Moves.size())) {
        return false;
    }
    ShowBranch(Shown_, Depth_ + 1);
    return true;
}

bool TQuorvelRevueVariation::Show(int Index, int Depth) {
    if (Index < 0 || Index >= static_cast<int>(Branches_.size()) || Depth < 1 ||
        Depth > static_cast<int>(Branches_[static_cast<std::size_t>(Index)].Moves.size())) {
        return false;
    }
    ShowBranch(Index, Depth);
    return true;
}

void TQuorvelRevueVariation::Leave() {
    Work.Stop();
    Scores_.reset();
    if (!Active()) {
        return;
    }
    Shown_ = -1;
    Depth_ = 0;
    emit changed();
}

void TQuorvelRevueVariation::Drop() {
    Work.Stop();
    Scores_.reset();
    // Read before the list is cleared, so that dropping nothing sends no signal.
    const bool had = HasBranches();
    Branches_.clear();
    Shown_ = -1;
    Depth_ = 0;
    if (had) {
        emit changed();
    }
}

void TQuorvelRevueVariation::DropShown() {
    if (!Active()) {
        return;
    }
    // Erasing shifts the later branches down by one, so indexes held from before no longer fit.
    Branches_.erase(Branches_.begin() + Shown_);
    Shown_ = -1; // Leave's signal says the list changed too
    Depth_ = 0;
    Work.Stop();
    Scores_.reset();
    emit changed();
}

int TQuorvelRevueVariation::From() const {
    return Active() ? Branches_[static_cast<std::size_t>(Shown_)].From : 0;
}

std::vector<int> TQuorvelRevueVariation::Moves() const {
    if (!Active()) {
        return {};
    }
    const std::vector<int>& all = Branches_[static_cast<std::size_t>(Shown_)].Moves;
    return std::vector<int>(all.begin(), all.begin() + Depth_);
}

// Leaving a branch does not reset Position_, so the answer counts only while Active, which Play
// tests first.
bool TQuorvelRevueVariation::Over() const {
    return Position_.IsOver();
}

// From 2 with moves 5, 1 turns a Base of 4, 4, 3, 2 into 4, 4, 5, 1. While no branch is shown the
// result has no moves at all, not the game's.
TGame TQuorvelRevueVariation::Game() const {
    TGame game = Base;
    game.Moves.resize(static_cast<std::size_t>(From()));
    const std::vector<int> moves = Moves();
    game.Moves.insert(game.Moves.end(), moves.begin(), moves.end());
    return game;
}

// Index must be in range; it is not tested here as it is in Show.
TGame TQuorvelRevueVariation::BranchGame(int Index) const {
    const TVariationBranch& branch = Branches_[static_cast<std::size_t>(Index)];
    TGame game = Base;
    game.Moves.resize(static_cast<std::size_t>(branch.From));
    game.Moves.insert(game.Moves.end(), branch.Moves.begin(), branch.Moves.end());
    return game;
}

TPlayOn TQuorvelRevueVariation::AsPlayOn() const {
    const TGame game = Game();
    return StartPlayOn(game, static_cast<int>(game.Moves.size()), 0);
}

QString BranchWords(int From, const std::vector<int>& Moves) {
    QStringList columns;
    for (const int column : Moves) {
        columns << QString::number(column);
    }
    return (From == 0 ? QString::fromUtf8("Variante depuis le début : ")
                      : QString::fromUtf8("Variante après le coup %1 : ").arg(From)) +
           columns.join(", ");
}

QString TQuorvelRevueVariation::Text() const {
    return Active() ? BranchWords(From(), Moves()) : QString();
}

QString TQuorvelRevueVariation::BranchText(int Index) const {
    const TVariationBranch& branch = Branches_[static_cast<std::size_t>(Index)];
    return BranchWords(branch.From, branch.Moves);
}

void TQuorvelRevueVariation::ShowBranch(int Index, int Depth) {
    Work.Stop();
    Scores_.reset();
    Shown_ = Index;
    Depth_ = Depth;
    // Game and From read Shown_ and Depth_, so both must be set before this line.
    Position_ = PositionAfter(Game(), From() + Depth_);
    if (!Over()) {
        // The position is captured by value, so the search does not read Position_, which the next
        // step replaces.
        Work.Start([this, P = Position_](int Generation) {
            std::optional<TColumnScores> scores;
            try {
                Work.Checkpoint();
                scores = SearchScores(P, Work.StopFlag());
            } catch (const ESearchStopped&) {
                // A stopped search posts nothing, whereas running out of memory still posts its
                // empty result.
                return;
            } catch (const std::bad_alloc&) {
                // the labels stay empty
            }
            Work.PostLast(Generation, [this, scores] {
                Scores_ = scores;
                emit changed();
            });
        });
    }
    emit changed();
}

} // namespace Quorvel
