// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What both windows share, without the game's form or its state: the windows' font, the
// names' encoding, file dialogs and the message boxes' caption.

#include <QFont>
#include <QString>

#include <string>

class QFileDialog;

namespace Quorvel {

// The windows' font: "MS Sans Serif", or a look-alike, at a height in pixels.
QFont WindowFont(int PixelHeight, bool Bold);

// Names are Windows-1252 bytes in the game; these convert them for the screen and back.
// A character Windows-1252 has not becomes "?".
QString FromName(const std::string& Name);
std::string ToName(const QString& Text);

// The file chosen in a file dialog shown modally, or an empty name when it was cancelled.
QString ChosenFile(QFileDialog* Dialog);

// The message box caption: the executable's name up to its first dot, lower case after
// the first letter ("Quorvelgame").
QString ApplicationTitle();

} // namespace Quorvel
