// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the review window: QuorvelRevue [FICHIER.QRV]. The window is shown first, so
// that a file that cannot be read is reported over it.

#include <QApplication>
#include <QFile>

#include "UQuorvelRevueMain.h"

int main(int argc, char** argv) {
    // Only a file name: no option of Qt's is taken from the command line.
    int noArguments = argc > 0 ? 1 : 0;
    QApplication application(noArguments, argv);
    QGuiApplication::setDesktopFileName("org.quorvel.QuorvelRevue");
    Quorvel::TQuorvelRevueForm form;
    form.show();
    if (argc > 1) {
        form.OpenFile(QFile::decodeName(argv[1]));
    }
    return application.exec();
}
