// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The review window's side of the game library: the one database of the window, opened once,
// and what it keeps of the games opened, reviewed and played. Without a library (before
// Open, or when none could be had) or when it refuses a write, nothing is kept and the window
// goes on as before.

#include <QString>

#include <memory>
#include <optional>
#include <string>

#include "UQuorvelLibrary.h"

namespace Quorvel {

class TQuorvelRevueRecords {
public:
    // The database at Path: the program gives the user's own (TLibrary::DefaultPath()), a
    // test one in a folder of its own. Once only.
    void Open(const std::string& Path);

    bool Usable() const { return Library_ && Library_->Usable(); }
    TLibrary& Library() { return *Library_; } // only when Usable
    TLibrary* Get() const { return Usable() ? Library_.get() : nullptr; }
    // What the library said on opening (a damaged file moved aside), French, empty when all
    // went as usual; and the last write it refused, for the status line.
    QString Notice() const {
        return Library_ ? QString::fromStdString(Library_->Notice()) : QString();
    }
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
    std::unique_ptr<TLibrary> Library_;
    QString Failure;
};

} // namespace Quorvel
