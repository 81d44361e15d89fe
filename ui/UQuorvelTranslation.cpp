// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Quorvel {

bool InstallQtFrench(QCoreApplication& Application) {
    auto* translator = new QTranslator(&Application);
    if (!translator->load(QLocale(QLocale::French, QLocale::France), "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

bool UseFrench(QCoreApplication& Application) {
    if (QLocale::system().language() != QLocale::French) {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }
    return InstallQtFrench(Application);
}

} // namespace Quorvel
