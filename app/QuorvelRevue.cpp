// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the review window: QuorvelRevue [FICHIER.QRV]. The window is shown first, so
// that a file that cannot be read is reported over it.

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "UQuorvelErrorText.h"
#include "UQuorvelReview.h"
#include "UQuorvelRevueMain.h"
#include "UQuorvelRevueWork.h"
#include "UQuorvelSearchService.h"
#include "UQuorvelSolver.h"
#include "UQuorvelTranslation.h"

namespace {

constexpr const char* Usage =
    "Usage : QuorvelRevue [--seed N] [FICHIER.QRV]\n"
    "Revoit une partie enregistrée par Quorvel, coup par coup, en jeu parfait.\n"
    "\n"
    "  FICHIER.QRV   la partie à ouvrir ; sans lui, la fenêtre s'ouvre vide\n"
    "  --seed N      la graine du hasard de l'ordinateur (1 par défaut) : la même\n"
    "                graine rejoue les mêmes coups\n"
    "  -h, --help    affiche cette aide\n"
    "\n"
    "Exemple : QuorvelRevue ~/GAME.QRV\n";

} // namespace

int main(int argc, char** argv) {
    const char* file = nullptr;
    std::optional<std::uint64_t> seed;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seed") == 0 && !file) {
            const char* text = i + 1 < argc ? argv[++i] : "";
            char* end = nullptr;
            errno = 0;
            const unsigned long long value = std::strtoull(text, &end, 10);
            if (*text < '0' || *text > '9' || *end != '\0' || errno == ERANGE) {
                std::fprintf(stderr, "QuorvelRevue : graine invalide « %s »\n%s",
                             Quorvel::PrintableText(text).c_str(), Usage);
                return 2;
            }
            seed = value;
            continue;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            // As any command-line program: help that could not be written is an error.
            if (std::fputs(Usage, stdout) == EOF || std::fflush(stdout) != 0) {
                std::fprintf(stderr,
                             "QuorvelRevue : écriture impossible sur la sortie standard : %s\n",
                             Quorvel::ErrorText(errno).c_str());
                return 2;
            }
            return 0;
        }
        if (std::strcmp(argv[i], "--") == 0 && i + 1 < argc && !file) {
            file = argv[++i];
        } else if (argv[i][0] == '-' || file) {
            std::fprintf(stderr, "QuorvelRevue : argument inattendu « %s »\n%s",
                         Quorvel::PrintableText(argv[i]).c_str(), Usage);
            return 2;
        } else {
            file = argv[i];
        }
    }
    // Only a file name: no option of Qt's is taken from the command line.
    int noArguments = argc > 0 ? 1 : 0;
    Quorvel::PreferFrenchLocale();
    QApplication application(noArguments, argv);
    QGuiApplication::setDesktopFileName("org.quorvel.QuorvelRevue");
    Quorvel::UseFrench(application); // Qt's own dialogs speak French too, dates and sizes too
    // For the end-to-end tests: the review waits after its first move until the window ends
    // it, so that "still running" never depends on the machine's speed.
    if (qEnvironmentVariableIsSet("QUORVEL_REVUE_HOLD")) {
        Quorvel::TQuorvelRevueWork::Hold();
    }
    // One table for every search of the window, the computer's move's too: a review's.
    Quorvel::TSearchService::Instance().SetTableBytes(Quorvel::ReviewTableBytes(true));
    Quorvel::TQuorvelRevueForm form;
    if (seed) {
        form.Model().SetSeed(*seed);
    }
    form.UseLibrary(Quorvel::TLibrary::DefaultPath());
    form.show();
    if (file) {
        form.OpenFile(QFile::decodeName(file));
    }
    // For the end-to-end tests and the screenshots: who is at the keyboard, without the
    // question, which would stop them.
    if (qEnvironmentVariableIsSet("QUORVEL_REVUE_KEYBOARD")) {
        form.Model().SetKeyboardName(qEnvironmentVariable("QUORVEL_REVUE_KEYBOARD"));
    }
    QTimer::singleShot(0, &form, [&form] { form.AskKeyboardNameOnce(); });
    const int status = application.exec();
    // For measuring: the most threads inside a search at once, over the whole run.
    if (qEnvironmentVariableIsSet("QUORVEL_REVUE_THREADS")) {
        std::fprintf(stderr, "QuorvelRevue : au plus %d fils en recherche à la fois\n",
                     Quorvel::TSolver::MostSearchingThreads());
    }
    return status;
}
