// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Qt's own texts (the file dialogs' buttons, the standard boxes) in French, as the rest of
// our windows speak.

class QCoreApplication;

namespace Quorvel {

// Loads Qt's French translation from where Qt keeps its translations and installs it in
// Application. Returns whether it was found; without it Qt's texts stay in English.
bool InstallQtFrench(QCoreApplication& Application);

// The same, and French dates, numbers and sizes wherever Qt formats them by the default
// locale, when the environment's locale is not French already ("C.UTF-8" among them).
// Returns whether the translation was found.
bool UseFrench(QCoreApplication& Application);

} // namespace Quorvel
