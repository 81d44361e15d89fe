// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueVariation.h"

#include <QStringList>

#include <new>

#include "UQuorvelReview.h"

namespace Quorvel {

namespace {

bool PositionOver(const TPosition& P) {
    return P.IsOver();
}

} // namespace

TQuorvelRevueVariation::TQuorvelRevueVariation(QObject* Parent) : QObject(Parent) {}

TQuorvelRevueVariation::~TQuorvelRevueVariation() {
    Work.Stop();
}

bool TQuorvelRevueVariation::Begin(const TGame& Game, int From, int Column) {
    if (From < 0 || From > static_cast<int>(Game.Moves.size())) {
        return false;
    }
    const TPosition start = PositionAfter(Game, From);
    if (PositionOver(start) || !start.CanPlay(Column)) {
        return false;
    }
    Base = Game;
    From_ = From;
    Moves_.clear();
    Position_ = start;
    return Play(Column);
}

bool TQuorvelRevueVariation::Play(int Column) {
    if (Over() || !Position_.CanPlay(Column)) {
        return false;
    }
    Position_.Play(Column);
    Moves_.push_back(Column);
    Changed();
    return true;
}

void TQuorvelRevueVariation::Back() {
    if (Moves_.empty()) {
        return;
    }
    Moves_.pop_back();
    if (Moves_.empty()) {
        Drop();
        return;
    }
    Position_ = PositionAfter(Game(), From_ + static_cast<int>(Moves_.size()));
    Changed();
}

void TQuorvelRevueVariation::Drop() {
    Work.Stop();
    const bool was = Active();
    Moves_.clear();
    Scores_.reset();
    if (was) {
        emit changed();
    }
}

bool TQuorvelRevueVariation::Over() const {
    return PositionOver(Position_);
}

TGame TQuorvelRevueVariation::Game() const {
    TGame game = Base;
    game.Moves.resize(static_cast<std::size_t>(From_));
    game.Moves.insert(game.Moves.end(), Moves_.begin(), Moves_.end());
    return game;
}

TPlayOn TQuorvelRevueVariation::AsPlayOn() const {
    const TGame game = Game();
    return StartPlayOn(game, static_cast<int>(game.Moves.size()), 0);
}

QString TQuorvelRevueVariation::Text() const {
    if (Moves_.empty()) {
        return QString();
    }
    QStringList columns;
    for (const int column : Moves_) {
        columns << QString::number(column);
    }
    return QString::fromUtf8("Variante : coup %1, puis %2").arg(From_ + 1).arg(columns.join(", "));
}

void TQuorvelRevueVariation::Changed() {
    Work.Stop();
    Scores_.reset();
    if (!Over()) {
        Work.Start([this, P = Position_](int Generation) {
            std::optional<TColumnScores> scores;
            try {
                Work.Checkpoint();
                scores = SearchScores(P, Work.StopFlag());
            } catch (const ESearchStopped&) {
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
