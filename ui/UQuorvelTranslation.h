// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Qt's own texts (the file dialogs' buttons, the standard boxes) in French, as the rest of
// our windows speak.

class QCoreApplication;

namespace Quorvel {

// Loads Qt's French translation from where Qt keeps its translations and installs it in
// Application. Returns whether it was found; without it Qt's texts stay in English.
bool InstallQtFrench(QCoreApplication& Application);

} // namespace Quorvel
