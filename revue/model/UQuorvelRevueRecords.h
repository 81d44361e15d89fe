// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The review window's side of the game library: the one database of the window, opened once,
// and what it keeps of the games opened, reviewed and played. A library that cannot be had
// or refuses a write only means nothing is kept; the window goes on as before.

#include <QString>

#include <memory>
#include <optional>
#include <string>

#include "UQuorvelLibrary.h"

namespace Quorvel {

class TQuorvelRevueRecords {
public:
    // The database at Path, by default the user's own under XDG_DATA_HOME.
    explicit TQuorvelRevueRecords(const std::string& Path = TLibrary::DefaultPath());

    bool Usable() const { return Library_.Usable(); }
    TLibrary& Library() { return Library_; }
    // What the library said on opening (a damaged file moved aside), French, empty when all
    // went as usual; and the last write it refused, for the status line.
    QString Notice() const { return QString::fromStdString(Library_.Notice()); }
    const QString& LastFailure() const { return Failure; }

    // The complete review of Game as recorded, judged from its scores; nothing without one.
    std::optional<TGameReview> RecordedReview(const TGame& Game);
    // Keeps Review's game and whatever scores it has; false when not kept (LastFailure says
    // why). A game without moves is nothing to keep.
    bool Record(const TGameReview& Review);

    // Who is at the keyboard, as kept; empty when never asked or no library.
    QString KeyboardName();
    bool SetKeyboardName(const QString& Name);

private:
    TLibrary Library_;
    QString Failure;
};

} // namespace Quorvel
