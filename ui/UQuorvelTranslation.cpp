// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Quorvel {

namespace {

// Qt 6 asks a file's kind ("Folder", "%1 File") under a context its French translation does
// not have yet; the same words are translated under Qt 5's, the file dialog's.
class TFileKinds : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* Context, const char* Source, const char* Disambiguation,
                      int N) const override {
        if (qstrcmp(Context, "QAbstractFileIconProvider") != 0) {
            return QString();
        }
        for (const char* comment : {Disambiguation, static_cast<const char*>(nullptr)}) {
            const QString older = QCoreApplication::translate("QFileDialog", Source, comment, N);
            if (older != QLatin1String(Source)) {
                return older;
            }
        }
        return QString();
    }
};

} // namespace

bool InstallQtFrench(QCoreApplication& Application) {
    auto* translator = new QTranslator(&Application);
    if (!translator->load(QLocale(QLocale::French, QLocale::France), "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void PreferFrenchLocale() {
    const QByteArray all = qgetenv("LC_ALL");
    const QByteArray lang = qgetenv("LANG");
    const auto chosen = [&](const char* Category) {
        const QByteArray own = qgetenv(Category);
        return !all.isEmpty() ? all : !own.isEmpty() ? own : lang;
    };
    if (chosen("LC_TIME").startsWith("fr") && chosen("LC_MESSAGES").startsWith("fr")) {
        return;
    }
    if (!all.isEmpty()) {
        // LC_ALL would hide the two categories: the others keep its locale through LANG.
        qputenv("LANG", all);
        qunsetenv("LC_ALL");
    }
    qputenv("LC_TIME", "fr_FR.UTF-8");
    qputenv("LC_MESSAGES", "fr_FR.UTF-8");
}

bool UseFrench(QCoreApplication& Application) {
    if (QLocale::system().language() != QLocale::French) {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }
    QCoreApplication::installTranslator(new TFileKinds(&Application));
    return InstallQtFrench(Application);
}

} // namespace Quorvel
