// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-analyse: the perfect-play review of a saved game, or the scores of move strings.
// Data goes to standard output; messages and progress to standard error. Exit status 0, 1
// when some input line was bad, 2 when the program could not run.

#include <chrono>
#include <cstdio>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include <unistd.h>

#include "UQuorvelRWFile.h"
#include "UQuorvelReport.h"
#include "UQuorvelReview.h"

namespace {

using namespace Quorvel;

// Turns the command line into one of two runs, and the outcome of that run into an exit status.
// ParseOptions fills a TOptions or ends the program early with a status; main then either hands
// standard input to ScoreLines or calls Review, which loads the game, checks --coup against it and
// writes the review as text or JSON. TProgressBar is the callback Review installs when standard
// error is a terminal. LoadGame has to come first in Review, because MoveCount and GameInForce are
// read from shared state, not from a returned game.
constexpr const char* Usage =
    "Usage : quorvel-analyse [--json] [--coup N] FICHIER.QRV\n"
    "        quorvel-analyse --positions [--columns] [--stats] < LIGNES\n";

constexpr const char* Help =
    "Revoit une partie enregistrée en jeu parfait : pour chaque coup, ce que le joueur\n"
    "pouvait forcer avant de le jouer, la ou les meilleures colonnes, et un verdict\n"
    "(meilleur coup, bon coup, erreur, erreur décisive).\n"
    "\n"
    "  --json       la même analyse en JSON, pour d'autres programmes\n"
    "  --coup N     le plateau après le coup N plutôt que la position finale\n"
    "  --positions  lit des lignes qui commencent par une suite de coups (les colonnes\n"
    "               1 à 7 jouées, le joueur 1 d'abord) et écrit chaque suite suivie\n"
    "               de son score\n"
    "  --columns    avec --positions : le score de chacune des sept colonnes (- si pleine)\n"
    "  --stats      avec --positions : positions explorées et microsecondes en plus\n"
    "  -h, --help   cette aide\n"
    "  --version    la version\n"
    "\n"
    "Exemples :\n"
    "  quorvel-analyse GAME.QRV\n"
    "  echo 4453 | quorvel-analyse --positions --columns\n";

// An empty BoardMove means that --coup was not given, which Review takes as the final position.
// File is filled only when Positions is false.
struct TOptions {
    bool Json = false;
    std::optional<int> BoardMove;
    bool Positions = false;
    TLineOptions Lines;
    std::string File;
};

// Returns the status rather than exiting, so that ParseOptions can pass it straight up to main.
int UsageError(const std::string& Message) {
    std::cerr << "quorvel-analyse: " << Message << '\n' << Usage;
    return 2;
}

// A whole non-negative number, or nothing.
std::optional<int> WholeNumber(std::string_view Text) {
    // Four digits at most, so std::stoi sees 9999 at the largest and cannot overflow. The digit
    // test also refuses signs and spaces: "007" gives 7 and "0" gives 0, but "-1" and "+1" give
    // nothing.
    if (Text.empty() || Text.size() > 4 || Text.find_first_not_of("0123456789") != Text.npos) {
        return std::nullopt;
    }
    return std::stoi(std::string(Text));
}

// Returns an exit status when the program must stop here.
std::optional<int> ParseOptions(int argc, char** argv, TOptions& Options) {
    bool files = false; // after "--" every argument is a file
    std::optional<std::string> file;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A lone "-" and an empty argument count as file names. The empty test must stay ahead of
        // arg[0], which would read past the end of an empty view.
        if (files || arg.empty() || arg[0] != '-' || arg == "-") {
            if (file) {
                return UsageError("un seul fichier à la fois");
            }
            file = std::string(arg);
        } else if (arg == "--") {
            files = true;
        } else if (arg == "-h" || arg == "--help") {
            std::cout << Usage << '\n' << Help;
            return 0;
        } else if (arg == "--version") {
            // QUORVEL_VERSION has to be a string literal, since it is joined to its neighbours at
            // compile time.
            std::cout << "quorvel-analyse " QUORVEL_VERSION "\n";
            return 0;
        } else if (arg == "--json") {
            Options.Json = true;
        } else if (arg == "--positions") {
            Options.Positions = true;
        } else if (arg == "--columns") {
            Options.Lines.Columns = true;
        } else if (arg == "--stats") {
            Options.Lines.Stats = true;
        } else if (arg == "--coup" || arg.starts_with("--coup=")) {
            std::string_view value;
            if (arg == "--coup") {
                if (i + 1 == argc) {
                    return UsageError("--coup attend un numéro de coup");
                }
                // Takes the next argument whatever it looks like: "--coup --json" fails as a bad
                // number instead of turning JSON on.
                value = argv[++i];
            } else {
                // Skips the seven characters of "--coup="; with nothing after them the value is
                // empty, which WholeNumber refuses.
                value = arg.substr(7);
            }
            Options.BoardMove = WholeNumber(value);
            if (!Options.BoardMove) {
                return UsageError("--coup attend un numéro de coup");
            }
        } else {
            return UsageError("option inconnue : " + std::string(arg));
        }
    }
    // Combinations are judged once every argument has been read, so the order of the options does
    // not matter.
    if (Options.Positions) {
        if (file || Options.Json || Options.BoardMove) {
            return UsageError("--positions lit l'entrée standard, sans fichier ni autre option");
        }
    } else if (Options.Lines.Columns || Options.Lines.Stats) {
        return UsageError("--columns et --stats vont avec --positions");
    } else if (!file) {
        return UsageError("il manque le fichier de la partie");
    } else {
        Options.File = *file;
    }
    return std::nullopt;
}

// A bar on standard error, once the review has taken about a second, when that is a terminal.
class TProgressBar {
public:
    void operator()(const TReviewProgress& Progress) {
        using namespace std::chrono;
        // Current is 0 once no move is left to analyse. The line is erased only if a bar was
        // drawn, so a quick review writes no control codes at all.
        if (Progress.Current == 0) {
            if (Shown) {
                std::cerr << "\r\x1b[K" << std::flush;
            }
            return;
        }
        if (steady_clock::now() - Started < seconds(1)) {
            return;
        }
        constexpr int Width = 30;
        // Multiplies before dividing to keep the fraction: 10 moves of 40 give 10 * 30 / 40 = 7
        // marks, where 10 / 40 first would give 0.
        const int filled = Progress.Done * Width / Progress.Total;
        const int left = Progress.Total - Progress.Done;
        // The carriage return redraws over the same line, and the closing erase code wipes what a
        // longer previous text left behind, as when "restants" becomes "restant".
        std::cerr << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
                  << std::string(static_cast<std::size_t>(Width - filled), '.')
                  << "] analyse du coup " << Progress.Current << " ; " << left
                  << (left == 1 ? " restant" : " restants") << "\x1b[K" << std::flush;
        Shown = true;
    }

private:
    // The clock starts when the bar is built, after the file has been loaded, so only the review
    // counts towards the one-second delay.
    std::chrono::steady_clock::time_point Started = std::chrono::steady_clock::now();
    bool Shown = false;
};

int Review(const TOptions& Options) {
    try {
        LoadGame(Options.File);
    } catch (const EInOutError& Error) {
        std::cerr << "quorvel-analyse: " << Options.File << " : " << Error.what() << '\n';
        return 2;
    }
    // Read after LoadGame, so the default is the last move of this game. The range check below
    // applies with --json too, although only the text form uses boardMove.
    const int boardMove = Options.BoardMove.value_or(MoveCount);
    if (boardMove > MoveCount) {
        std::cerr << "quorvel-analyse: --coup " << boardMove << " : la partie n'a que " << MoveCount
                  << (MoveCount > 1 ? " coups" : " coup") << '\n';
        return 2;
    }

    TReviewOptions reviewOptions;
    // Tests standard error rather than standard output, so the bar still shows when the review
    // itself is redirected to a file.
    if (isatty(STDERR_FILENO)) {
        reviewOptions.Progress = TProgressBar();
    }
    const TGameReview review = ReviewGame(GameInForce(), reviewOptions);
    if (Options.Json) {
        WriteJsonReview(std::cout, review);
    } else {
        WriteTextReview(std::cout, review, boardMove, isatty(STDOUT_FILENO) == 1);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    TOptions options;
    if (const auto status = ParseOptions(argc, argv, options)) {
        return *status;
    }
    int status;
    try {
        if (options.Positions) {
            status = ScoreLines(std::cin, std::cout, std::cerr, options.Lines) ? 0 : 1;
        } else {
            status = Review(options);
        }
    } catch (const std::bad_alloc&) {
        std::cerr << "quorvel-analyse: mémoire insuffisante\n";
        return 2;
    }
    // Output is buffered, so a full disk may show only at this flush. An earlier write error is
    // caught here as well, because the stream stays failed; either way 2 replaces the status of
    // the run.
    if (!std::cout.flush()) {
        std::cerr << "quorvel-analyse: écriture impossible sur la sortie standard\n";
        return 2;
    }
    return status;
}
