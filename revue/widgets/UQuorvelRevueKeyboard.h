// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The question "Qui joue à ce clavier ?": one name, kept in the library, so that "your
// games", the progress chart and the puzzle rating mean that person.

#include <QString>

class QWidget;

namespace Quorvel {

class TQuorvelRevueModel;

// Asks over Parent, the field filled with the name kept; keeps the name given. False when
// the user gave none or closed the question.
bool AskKeyboardName(QWidget* Parent, TQuorvelRevueModel& Model);

} // namespace Quorvel
