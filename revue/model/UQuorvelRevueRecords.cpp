// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueRecords.h"

namespace Quorvel {

// Carries the window's reads and writes to the one library and turns its ELibraryError into a
// plain result: nothing, an empty name or false. Each call checks Usable first, so before Open it
// returns that result without touching Library_. A caught error leaves its text in Failure, which
// a later success does not clear.
void TQuorvelRevueRecords::Open(const std::string& Path) {
    // A second call keeps the library already open, even when Path differs.
    if (!Library_) {
        Library_ = std::make_unique<TLibrary>(Path);
    }
}

std::optional<TGameReview> TQuorvelRevueRecords::RecordedReview(const TGame& Game) {
    if (!Usable() || Game.Moves.empty()) {
        return std::nullopt;
    }
    try {
        return Library_->RecordedReview(Game);
    } catch (const ELibraryError& Error) {
        Failure = QString::fromStdString(Error.what());
        return std::nullopt;
    }
}

bool TQuorvelRevueRecords::Record(const TGameReview& Review) {
    if (!Usable() || Review.Game.Moves.empty()) {
        return false;
    }
    try {
        Library_->RecordGame(Review);
        return true;
    } catch (const ELibraryError& Error) {
        Failure = QString::fromStdString(Error.what());
        return false;
    }
}

QString TQuorvelRevueRecords::KeyboardName() {
    if (!Usable()) {
        return QString();
    }
    try {
        return QString::fromStdString(Library_->KeyboardName());
    } catch (const ELibraryError& Error) {
        Failure = QString::fromStdString(Error.what());
        return QString();
    }
}

bool TQuorvelRevueRecords::SetKeyboardName(const QString& Name) {
    // A name of spaces alone is refused, and "  Zoé " is passed on as "Zoé".
    if (!Usable() || Name.trimmed().isEmpty()) {
        return false;
    }
    try {
        Library_->SetKeyboardName(Name.trimmed().toStdString());
        return true;
    } catch (const ELibraryError& Error) {
        Failure = QString::fromStdString(Error.what());
        return false;
    }
}

} // namespace Quorvel
