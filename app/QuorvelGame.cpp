// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: default names are set by static initialisation, then the main window, then the
// players dialog, then the event loop.

#include <QApplication>

#include "UQuorvelMain.h"
#include "UQuorvelPlayers.h"
#include "UQuorvelTranslation.h"

int main(int argc, char** argv) {
    // The game takes no options, not even Qt's own.
    int noArguments = argc > 0 ? 1 : 0;
    QApplication application(noArguments, argv);
    // Names the desktop entry: it is the app id on Wayland, where the compositor finds the
    // program's name and icon by it. X11 keeps WM_CLASS "QuorvelGame" (StartupWMClass).
    QGuiApplication::setDesktopFileName("org.quorvel.Quorvel");
    Quorvel::InstallQtFrench(application); // Qt's own dialogs speak French too
    Quorvel::QuorvelForm = new Quorvel::TQuorvelForm;
    Quorvel::PlayersForm = new Quorvel::TPlayersForm(Quorvel::QuorvelForm);
    Quorvel::QuorvelForm->show();
    const int code = application.exec();
    delete Quorvel::QuorvelForm;
    return code;
}
