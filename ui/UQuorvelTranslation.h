// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Qt's own texts (the file dialogs' buttons, the standard boxes) in French, as the rest of
// our windows speak.

class QCoreApplication;

namespace Quorvel {

// Loads Qt's French translation from where Qt keeps its translations and installs it in
// Application. Returns whether it was found; without it Qt's texts stay in English.
bool InstallQtFrench(QCoreApplication& Application);

// Before the application is made: when the environment's locale is not French ("C.UTF-8"
// among them), its dates and Qt's words are asked in French (LC_TIME and LC_MESSAGES), the
// other categories kept, so that Qt's own lists (a file dialog's sizes, kinds and months),
// which follow the system's locale, speak French too.
void PreferFrenchLocale();

// The same, and French dates, numbers and sizes wherever Qt formats them by the default
// locale, when the environment's locale is not French already ("C.UTF-8" among them); the
// file dialog's kinds of file ("Dossier") too. Returns whether the translation was found.
bool UseFrench(QCoreApplication& Application);

} // namespace Quorvel
