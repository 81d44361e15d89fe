// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-analyse: the perfect-play review of a saved game, or the scores of move strings.
// Data goes to standard output; messages and progress to standard error. Exit status 0, 1
// when some input line was bad, 2 when the program could not run.

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

#include <malloc.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "UQuorvelErrorText.h"
#include "UQuorvelGameRecord.h"
#include "UQuorvelLevel.h"
#include "UQuorvelLibrary.h"
#include "UQuorvelLine.h"
#include "UQuorvelPuzzle.h"
#include "UQuorvelPuzzleCollection.h"
#include "UQuorvelReport.h"
#include "UQuorvelReview.h"
#include "UQuorvelSearchService.h"

namespace {

using namespace Quorvel;

// Reads a saved game, move strings or the stored collections according to the command line, and
// writes scores, reviews or puzzles as text or JSON. main has ParseOptions fill one TOptions,
// which also refuses combinations that do not go together, then hands it to a single mode function
// whose return value is the exit status. All data goes through Out, whose TOutput buffer remembers
// the first write error; nothing flushes it on destruction, so Finish has to run last, and it
// turns a lost write into status 2. Long reviews can draw a TProgressBar on standard error, which
// shares the Clear globals with a signal handler so that an interrupt also removes the bar.
constexpr const char* Usage =
    "Usage : quorvel-analyse [--json] [--coup N] [--no-book] FICHIER.QRV\n"
    "        quorvel-analyse --positions [--columns] [--stats] [--no-book] < LIGNES\n"
    "        quorvel-analyse --positions --line [--no-book] < LIGNES\n"
    "        quorvel-analyse --positions --computer NIVEAU[:GRAINE] [--no-book] < LIGNES\n"
    "        quorvel-analyse --puzzles [--json] [--no-book] FICHIER.QRV\n"
    "        quorvel-analyse --puzzles --collection [--json]\n"
    "        quorvel-analyse --library [--json]\n";

// Printed after Usage on standard output for --help, with status 0; a wrong command line gets
// Usage alone, on standard error.
constexpr const char* Help =
    "Revoit une partie enregistrée en jeu parfait : pour chaque coup, ce que le joueur\n"
    "pouvait forcer avant de le jouer, la ou les meilleures colonnes, et une note\n"
    "(! meilleur coup, = bon coup, ?! imprécision, ? erreur, ?? gaffe) avec, pour\n"
    "les trois dernières, ce que le coup a permis ; puis la précision de chaque joueur.\n"
    "\n"
    "FICHIER - lit la partie sur l'entrée standard.\n"
    "\n"
    "  --json       la même analyse en JSON, pour d'autres programmes\n"
    "  --coup N     le plateau après le coup N plutôt que la position finale\n"
    "  --positions  lit des lignes qui commencent par une suite de coups (les colonnes\n"
    "               1 à 7 jouées, le joueur 1 d'abord, - pour le plateau vide) et écrit\n"
    "               chaque suite suivie de son score\n"
    "  --columns    avec --positions : le score de chacune des sept colonnes (- si pleine)\n"
    "  --stats      avec --positions : positions explorées et microsecondes en plus\n"
    "  --line       avec --positions : le score, puis la suite parfaite en une suite de\n"
    "               coups (- si la partie est finie)\n"
    "  --computer NIVEAU[:GRAINE]\n"
    "               avec --positions : la colonne que l'ordinateur joue au niveau debutant,\n"
    "               moyen, fort ou parfait (- si la partie est finie) ; GRAINE (0 sans\n"
    "               elle) fixe ses choix\n"
    "  --puzzles    les problèmes de la partie : les positions où le joueur avait une\n"
    "               seule colonne pour gagner (ou, sans victoire, pour le nul) et en a\n"
    "               joué une autre, une ligne chacune : POSITION COLONNE SCORE\n"
    "  --collection avec --puzzles : les problèmes de la collection, au même format\n"
    "  --library    les parties enregistrées dans la bibliothèque de parties\n"
    "  --no-book    cherche chaque position jusqu'au bout, sans la bibliothèque d'ouvertures\n"
    "  -h, --help   cette aide\n"
    "  --version    la version\n"
    "\n"
    "Exemples :\n"
    "  quorvel-analyse GAME.QRV\n"
    "  echo 4453 | quorvel-analyse --positions --columns\n"
    "  quorvel-analyse --puzzles GAME.QRV\n";

// Filled by ParseOptions and read by the mode functions. UseBook is copied into Lines once all
// arguments are read, and AnswerLines completes Lines for --line and --computer.
struct TOptions {
    bool Json = false;
    // Empty means the final position. 0 is a value of its own, the board before the first move, so
    // test whether it is set and not whether it is zero.
    std::optional<int> BoardMove;
    bool Positions = false;
    bool Puzzles = false;
    bool Collection = false;
    bool Library = false;
    bool UseBook = true;
    bool Line = false;
    std::optional<TLevel> Computer;
    std::uint64_t Seed = 0;
    TLineOptions Lines;
    std::string File;
};

// Text with the control characters a terminal would obey written as escapes: "a\nb",
// "\x1b[31m", and raw bytes that are not UTF-8, "\x9b".
std::string Escaped(std::string_view Text) {
    return PrintableText(Text);
}

// NO_COLOR set to anything, or a terminal that knows no escape codes.
bool PlainTerminal() {
    // An empty NO_COLOR counts as unset. getenv gives null for a missing variable, hence the
    // pointer tests before either value is read.
    const char* noColour = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    return (noColour && *noColour) || (term && std::string_view(term) == "dumb");
}

// NO_COLOR plays no part here: the progress bar uses an escape code to erase, not to colour, and
// only a dumb terminal needs spaces instead.
bool DumbTerminal() {
    const char* term = std::getenv("TERM");
    return term && std::string_view(term) == "dumb";
}

// Standard input read as it comes, without stdio's buffering, so that a read error is known.
class TInput : public std::streambuf {
public:
    explicit TInput(int File) : Fd(File) {}
    int Error() const { return FError; } // errno of a failed read, else 0

protected:
    // Called when the buffer is used up, and at the very first read since no get area is set
    // before. It refills the buffer from its start and returns the first character without
    // consuming it. to_int_type keeps a byte 0xFF apart from end of file: it becomes 255, not -1.
    int_type underflow() override {
        for (;;) {
            const ssize_t n = read(Fd, Buffer.data(), Buffer.size());
            if (n > 0) {
                setg(Buffer.data(), Buffer.data(), Buffer.data() + n);
                return traits_type::to_int_type(Buffer[0]);
            }
            // End of input leaves FError at 0, which is how Positions tells it from a failed read.
            if (n == 0) {
                return traits_type::eof();
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd ready{Fd, POLLIN, 0}; // a descriptor left non-blocking: wait all the same
                // No time limit; the loop then tries the read again. A read interrupted by a
                // signal (EINTR) is also simply repeated.
                poll(&ready, 1, -1);
            } else if (errno != EINTR) {
                // The istream sees the same end of file as for a normal end, so the caller must
                // look at Error() afterwards.
                FError = errno;
                return traits_type::eof();
            }
        }
    }
    // in_avail() asks this only once the buffer is used up, so the answer is then 0: nothing is
    // known to be ready without a read that might wait.
    std::streamsize showmanyc() override { return egptr() - gptr(); }

private:
    int Fd;
    int FError = 0;
    std::array<char, 1 << 16> Buffer;
};

// Standard output, whose first failed write is kept with its errno: nothing more is written
// after it.
class TOutput : public std::streambuf {
public:
    // The whole array is the put area, so overflow comes only after 65536 bytes, unless a flush
    // empties it earlier.
    explicit TOutput(int File) : Fd(File) { setp(Buffer.data(), Buffer.data() + Buffer.size()); }
    int Error() const { return FError; } // errno of the failed write, else 0

protected:
    // Drain must come first: it resets the put area, which makes room for C. Called with end of
    // file there is no character to store, and not_eof turns that into a value that still means
    // success.
    int_type overflow(int_type C) override {
        if (!Drain()) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(C, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(C);
            pbump(1);
        }
        return traits_type::not_eof(C);
    }
    // Reached through Out.flush(). The -1 sets the stream's bad bit, after which further output to
    // Out does nothing.
    int sync() override { return Drain() ? 0 : -1; }

private:
    // write may take only part of the data, so next moves on by what was taken: with 10 bytes
    // pending and 4 written, the next turn offers the other 6. Once FError is set the loop is
    // skipped on every later call, and the result stays false.
    bool Drain() {
        const char* next = pbase();
        while (FError == 0 && next < pptr()) {
            const ssize_t n = write(Fd, next, static_cast<std::size_t>(pptr() - next));
            if (n > 0) {
                next += n;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd ready{Fd, POLLOUT, 0};
                poll(&ready, 1, -1);
            } else if (n == 0 || errno != EINTR) {
                // A write that returns 0 sets no errno, so EIO stands for it; otherwise FError
                // would stay 0 and the loop would go on.
                FError = n == 0 ? EIO : errno;
            }
        }
        // Done after a failure too: the pending bytes are dropped, and the put area is never left
        // full.
        setp(Buffer.data(), Buffer.data() + Buffer.size());
        return FError == 0;
    }

    int Fd;
    int FError = 0;
    std::array<char, 1 << 16> Buffer;
};

// Must stay above Out, which is built on it: globals in one source file are constructed in the
// order they are written.
TOutput StandardOutput(STDOUT_FILENO);
std::ostream Out(&StandardOutput);

// Checks that everything written to standard output got there; the failure is told once.
int Finish(int Status) {
    // Positions calls Finish itself after a failed write, and main calls it again with the result;
    // the flag keeps the message from being printed twice.
    static bool told = false;
    if (!Out.flush() || StandardOutput.Error() != 0) {
        if (!told) {
            std::cerr << "quorvel-analyse: écriture impossible sur la sortie standard : "
                      << ErrorText(StandardOutput.Error()) << '\n';
        }
        told = true;
        return 2;
    }
    return Status;
}

// The status is returned rather than the program ended here, so that callers can pass it straight
// on as their optional status.
int UsageError(const std::string& Message) {
    std::cerr << "quorvel-analyse: " << Message << '\n' << Usage;
    return 2;
}

// A whole non-negative number, or nothing.
std::optional<int> WholeNumber(std::string_view Text) {
    // Four digits at most keeps stoi from overflowing or throwing: 9999 is the largest value.
    // "0012" gives 12, while "12345", "-1" and "+3" give nothing.
    if (Text.empty() || Text.size() > 4 || Text.find_first_not_of("0123456789") != Text.npos) {
        return std::nullopt;
    }
    return std::stoi(std::string(Text));
}

// NIVEAU[:GRAINE] of --computer.
std::optional<int> ParseComputer(std::string_view Value, TOptions& Options) {
    // Returns nothing on success and an exit status on error. "fort:42" splits at index 4 into
    // "fort" and "42"; without a colon, find gives npos and substr takes the whole value as the
    // level.
    const std::size_t colon = Value.find(':');
    Options.Computer = LevelFromName(Value.substr(0, colon));
    if (!Options.Computer) {
        return UsageError("niveau inconnu : " + Escaped(Value.substr(0, colon)) +
                          " (debutant, moyen, fort ou parfait)");
    }
    if (colon != Value.npos) {
        const std::string_view seed = Value.substr(colon + 1);
        const auto [end, error] =
            std::from_chars(seed.data(), seed.data() + seed.size(), Options.Seed);
        // from_chars stops at the first character that is not a digit, so the end has to be
        // compared: "12x" converts 12 and is refused here. A sign is refused for an unsigned type,
        // and a number past 64 bits comes back as an error.
        if (seed.empty() || error != std::errc() || end != seed.data() + seed.size()) {
            return UsageError("graine incorrecte : " + Escaped(seed) +
                              " (un nombre entier de 0 à 18446744073709551615)");
        }
    }
    return std::nullopt;
}

// --line and --computer: what each position's line gets after its move string.
void AnswerLines(TOptions& Options) {
    // Testing Line first hides nothing, since ParseOptions refuses --line together with --computer
    // before it calls this.
    if (Options.Line) {
        Options.Lines.Answer = [](std::ostream& To, const TPosition& P) {
            To << ' ';
            if (P.IsOver()) {
                To << '-';
                return;
            }
            // Each move as soon as it is found: those from the book at once.
            PerfectLine(P, [&](int Column) { To << Column << std::flush; });
        };
    } else if (Options.Computer) {
        // The column takes the place of the score on the line. The lambda below copies level, seed
        // and book choice, so later changes to Options do not reach it.
        Options.Lines.Score = false;
        // The computer's own table, the size it answers soonest with; its choice does not
        // depend on it.
        Options.Lines.Answer = [Level = *Options.Computer, Seed = Options.Seed,
                                UseBook = Options.UseBook,
                                Own = std::make_shared<std::optional<TSolver>>()](
                                   std::ostream& To, const TPosition& P) {
            if (P.IsOver()) {
                To << " -";
            } else {
                // The solver is made at the first position that is not over, then reused for the
                // following lines. It sits behind a shared_ptr because std::function needs a
                // copyable lambda, and its copies must use the same solver.
                if (!*Own) {
                    Own->emplace(ComputerTableLog2, UseBook);
                }
                To << ' ' << LevelColumn(**Own, P, Level, Seed);
            }
        };
    }
}

// --puzzles, --collection and --library: what goes with them.
std::optional<int> CheckPuzzleOptions(const TOptions& Options, bool File) {
    // Options that go with none of the three. --json and --no-book are left out because --puzzles
    // accepts them; --library tests UseBook separately. BoardMove counts as soon as it is set,
    // even to 0.
    const bool others = Options.Positions || Options.BoardMove || Options.Lines.Columns ||
                        Options.Lines.Stats || Options.Line || Options.Computer;
    if (Options.Library &&
        (others || Options.Puzzles || Options.Collection || File || !Options.UseBook)) {
        return UsageError("--library va seul, avec --json au plus");
    }
    // A --puzzles without a file passes all these checks; ParseOptions asks for the file further
    // on.
    if (Options.Collection && !Options.Puzzles) {
        return UsageError("--collection va avec --puzzles");
    }
    if (Options.Puzzles && others) {
        return UsageError("--puzzles va avec --json, --collection et --no-book seulement");
    }
    if (Options.Collection && File) {
        return UsageError("--puzzles --collection ne lit pas de fichier");
    }
    return std::nullopt;
}

// Returns an exit status when the program must stop here.
std::optional<int> ParseOptions(int argc, char** argv, TOptions& Options) {
    bool files = false; // after "--" every argument is a file
    std::optional<std::string> file;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A lone "-" is a file name here, which Review takes as standard input. An empty argument
        // counts as a file too, and the test for it must come before arg[0] is read.
        if (files || arg.empty() || arg[0] != '-' || arg == "-") {
            if (file) {
                return UsageError("un seul fichier à la fois");
            }
            file = std::string(arg);
        } else if (arg == "--") {
            files = true;
        } else if (arg == "-h" || arg == "--help") {
            Out << Usage << '\n' << Help;
            // Stops at once, so the order of arguments matters: "--help --xyz" gives the help and
            // 0, "--xyz --help" a usage error and 2.
            return 0;
        } else if (arg == "--version") {
            Out << "quorvel-analyse " QUORVEL_VERSION "\n";
            return 0;
        } else if (arg == "--json") {
            Options.Json = true;
        } else if (arg == "--positions") {
            Options.Positions = true;
        } else if (arg == "--puzzles") {
            Options.Puzzles = true;
        } else if (arg == "--collection") {
            Options.Collection = true;
        } else if (arg == "--library") {
            Options.Library = true;
        } else if (arg == "--columns") {
            Options.Lines.Columns = true;
        } else if (arg == "--stats") {
            Options.Lines.Stats = true;
        } else if (arg == "--no-book") {
            Options.UseBook = false;
        } else if (arg == "--line") {
            Options.Line = true;
        } else if (arg == "--computer" || arg.starts_with("--computer=")) {
            // Checked before ++i below, which would otherwise step onto the null pointer that ends
            // argv.
            if (arg == "--computer" && i + 1 == argc) {
                return UsageError("--computer attend un niveau : debutant, moyen, fort ou parfait");
            }
            // "--computer=" is 11 characters long, so "--computer=fort:7" passes on "fort:7". In
            // the other form ++i consumes the next argument, whatever it begins with.
            if (const auto status =
                    ParseComputer(arg == "--computer" ? argv[++i] : arg.substr(11), Options)) {
                return status;
            }
        } else if (arg == "--coup" || arg.starts_with("--coup=")) {
            std::string_view value;
            if (arg == "--coup") {
                if (i + 1 == argc) {
                    return UsageError("--coup attend un numéro de coup");
                }
                value = argv[++i];
            } else {
                // Skips the 7 characters of "--coup=": "--coup=12" leaves "12", and "--coup="
                // leaves an empty text that WholeNumber refuses.
                value = arg.substr(7);
            }
            Options.BoardMove = WholeNumber(value);
            if (!Options.BoardMove) {
                return UsageError("--coup attend un numéro de coup");
            }
        } else {
            return UsageError("option inconnue : " + Escaped(arg));
        }
    }
    // Only after the loop, since --no-book may stand anywhere on the command line.
    Options.Lines.UseBook = Options.UseBook;
    // Has to come before the early return below, which would let wrong combinations with
    // --collection or --library through.
    if (const auto status = CheckPuzzleOptions(Options, file.has_value())) {
        return status;
    }
    // These two read no file, so the demand for one further down must not apply to them.
    if (Options.Collection || Options.Library) {
        return std::nullopt;
    }
    if (Options.Positions) {
        if (file || Options.Json || Options.BoardMove) {
            return UsageError("--positions lit l'entrée standard, sans fichier ni autre option");
        }
        // Each option counts as 0 or 1 in the sum: --line alone gives 1 and passes, --line --stats
        // gives 2 and is refused. --columns with --stats is allowed because neither --line nor
        // --computer is there.
        if ((Options.Line || Options.Computer) &&
            (Options.Line + Options.Computer.has_value() + Options.Lines.Columns +
             Options.Lines.Stats) > 1) {
            return UsageError("--line et --computer vont seuls avec --positions");
        }
        // The options must be final by now, as the answer lambda for --computer copies them.
        AnswerLines(Options);
    } else if (Options.Lines.Columns || Options.Lines.Stats || Options.Line || Options.Computer) {
        return UsageError("--columns, --stats, --line et --computer vont avec --positions");
    } else if (!file) {
        return UsageError("il manque le fichier de la partie");
    } else {
        Options.File = *file;
    }
    return std::nullopt;
}

// What clears the progress bar, for the signal handler: escape codes, or spaces.
constexpr std::string_view ClearCode = "\r\x1b[K";
// A fixed array because the signal handler may not allocate. It holds a carriage return, spaces to
// cover the bar, and a second carriage return.
std::array<char, 512> ClearSpaces;
volatile std::sig_atomic_t ClearLength = 0; // bytes of what clears the bar; 0 when none is shown
volatile std::sig_atomic_t ClearWithSpaces = 0;

// Ctrl-C during the review: the bar goes, then the signal does what it would have done.
extern "C" void ClearBarAndStop(int Signal) {
    // write changes errno, and the interrupted code may be about to read its own value, so it is
    // put back before the signal goes on.
    const int saved = errno;
    if (ClearLength > 0) {
        const char* text = ClearWithSpaces ? ClearSpaces.data() : ClearCode.data();
        if (write(STDERR_FILENO, text, static_cast<std::size_t>(ClearLength)) < 0) {
            // nothing more can be done here
        }
    }
    errno = saved;
    // The signal is blocked while its handler runs, so the raised one is delivered when the
    // handler returns, with the default action already in place.
    std::raise(Signal); // the handler was reset: it ends the program as it would have
}

// A bar on standard error, once the review has taken about a second, when that is a terminal:
// one line as wide as the terminal allows, cleared at the end or on Ctrl-C.
class TProgressBar {
public:
    // Called with each state of the review. Current 0 means there is no move under way and takes
    // the bar away, whatever the time elapsed; other calls draw nothing until a second after the
    // bar object was made.
    void operator()(const TReviewProgress& Progress) {
        using namespace std::chrono;
        if (Progress.Current == 0) {
            Clear();
            return;
        }
        if (steady_clock::now() - Started < seconds(1)) {
            return;
        }
        if (!Shown) {
            Show();
        }
        // One column is left free so that a full line does not push the cursor onto the next row,
        // where a carriage return could no longer reach the bar. The width is asked again each
        // time, so the bar follows a resized terminal.
        const std::string line = BarLine(Progress, TerminalColumns() - 1);
        std::string text = "\r" + line;
        if (Dumb) {
            // Without an erase code, the rest of a longer previous line is covered with spaces: 50
            // drawn before and 45 now adds 5. The comparison comes first because the unsigned
            // subtraction would wrap round.
            text += std::string(line.size() < Drawn ? Drawn - line.size() : 0, ' ');
            // At 0 the handler writes nothing, so it does not use the array while it is being
            // rebuilt.
            ClearLength = 0;
            ClearSpaces.fill(' ');
            ClearSpaces[0] = '\r';
            // For a line of 40 characters, length is 41: a carriage return at index 0, spaces at 1
            // to 40, a carriage return at 41, 42 bytes in all. The limit of 511 keeps the last
            // index inside the array.
            const std::size_t length = std::min(ClearSpaces.size() - 1, line.size() + 1);
            ClearSpaces[length] = '\r';
            ClearLength = static_cast<std::sig_atomic_t>(length + 1);
        } else {
            text += "\x1b[K";
        }
        // Bytes serve as columns here because the bar is plain ASCII; an accented letter in its
        // text would break both the padding and Clear.
        Drawn = line.size();
        std::cerr << text << std::flush;
    }

private:
    std::chrono::steady_clock::time_point Started = std::chrono::steady_clock::now();
    bool Shown = false;
    bool Dumb = DumbTerminal();
    std::size_t Drawn = 0;
    // Filled by Show and put back by Clear, so they mean something only while Shown is true.
    struct sigaction OldInterrupt {};
    struct sigaction OldTerminate {};

    static int TerminalColumns() {
        winsize size{};
        // A terminal may report a width of 0 when it does not know it; that and a failed call both
        // give 80.
        if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
            return size.ws_col;
        }
        return 80;
    }

    // "[#####.....] analyse du coup 12 ; 30 restants", shortened to Columns; empty when not
    // even a short bar fits.
    static std::string BarLine(const TReviewProgress& Progress, int Columns) {
        // Tries the tails from longest to shortest and keeps the first that leaves enough room.
        // With move 12 and 20 columns, "] coup 12" takes 9 and the bracket 1, leaving the 10
        // required; with 19 columns only "]" remains, with a bar of 17. Below 5 columns nothing
        // fits.
        const int left = Progress.Total - Progress.Done;
        const std::string current = std::to_string(Progress.Current);
        const std::array<std::string, 3> tails = {"] analyse du coup " + current + " ; " +
                                                      Plural(left, "restant", "restants"),
                                                  "] coup " + current, "]"};
        for (const std::string& tail : tails) {
            // The size is cast to int because room goes negative when the tail is longer than the
            // line; unsigned, it would pass the test.
            const int room = Columns - 1 - static_cast<int>(tail.size());
            if (room >= (tail.size() > 1 ? 10 : 3)) {
                const int width = std::min(room, 30);
                // Multiplied before dividing, as Done / Total alone would round down to 0: 15 of
                // 45 moves over a width of 30 fills 10. Total must not be 0, and Done must not
                // exceed it, or the count of dots below would go negative.
                const int filled = Progress.Done * width / Progress.Total;
                // Built piece by piece: GCC 12 at -O3 takes "[" + a temporary for overlap.
                std::string bar = "[";
                bar.append(static_cast<std::size_t>(filled), '#');
                bar.append(static_cast<std::size_t>(width - filled), '.');
                return bar + tail;
            }
        }
        return "";
    }

    void Show() {
        Shown = true;
        ClearWithSpaces = Dumb;
        // Set before the handlers are installed, so that they find values that match this bar. On
        // a dumb terminal it stays 0 until the first line has filled ClearSpaces.
        ClearLength = Dumb ? 0 : static_cast<std::sig_atomic_t>(ClearCode.size());
        struct sigaction clear {};
        clear.sa_handler = ClearBarAndStop;
        // Restores the default action as the handler starts; without it, the raise in the handler
        // would call the handler again.
        clear.sa_flags = SA_RESETHAND;
        sigemptyset(&clear.sa_mask);
        for (auto [signal, old] : {std::pair{SIGINT, &OldInterrupt}, {SIGTERM, &OldTerminate}}) {
            // The old action is saved even when the signal is ignored, so Clear can restore both
            // signals without asking which one was changed.
            sigaction(signal, nullptr, old);
            if (old->sa_handler != SIG_IGN) { // a job started with the signal ignored keeps it
                sigaction(signal, &clear, nullptr);
            }
        }
    }

    // Does nothing when no bar was shown, as for a review that took less than a second, so it
    // never restores actions that Show has not saved.
    void Clear() {
        if (!Shown) {
            return;
        }
        sigaction(SIGINT, &OldInterrupt, nullptr);
        sigaction(SIGTERM, &OldTerminate, nullptr);
        ClearLength = 0;
        if (Dumb) {
            // Drawn still holds the width of the last line, which is what has to be covered.
            std::cerr << '\r' << std::string(Drawn, ' ') << '\r';
        } else {
            std::cerr << ClearCode;
        }
        std::cerr << std::flush;
        Shown = false;
    }
};

constexpr const char* StandardInput = "l'entrée standard";

// Every failed read, in every mode: "quorvel-analyse: lecture impossible de NAME : WHY".
int ReadFailure(const std::string& Shown, const std::string& Why) {
    // Shown is printed as it stands, so a file name must go through Escaped first, as Review does.
    std::cerr << "quorvel-analyse: lecture impossible de " << Shown << " : " << Why << '\n';
    return 2;
}

// One JSON object a puzzle, a line each, in an array.
void WriteJsonPuzzle(const TPuzzle& Puzzle, const std::optional<TGamePuzzle>& Found,
                     const TGame& Game, bool First) {
    // The separator goes before each object, so no comma is left after the last one; the caller
    // writes the brackets. An empty move string becomes "-", the same sign for the empty board
    // that --positions reads.
    Out << (First ? "\n  " : ",\n  ") << "{\"position\": \""
        << (Puzzle.Moves.empty() ? "-" : Puzzle.Moves) << "\", \"column\": " << Puzzle.Column
        << ", \"score\": " << Puzzle.Score;
    // A puzzle found in a game tells its move number, player and the column played; one from the
    // collection has no game, and gets its difficulty band instead. Game is read only in the first
    // case.
    if (Found) {
        Out << ", \"number\": " << Found->Number << ", \"player\": ";
        // The names in a game record are Windows-1252, and JSON output is UTF-8.
        WriteJsonString(
            Out, Utf8FromWindows1252(Found->Player == 1 ? Game.Player1Name : Game.Player2Name));
        Out << ", \"played\": " << Found->Played;
    } else {
        const TPuzzleBand band = BandOf(Puzzle);
        Out << ", \"distance\": " << band.Distance << ", \"tempting\": " << band.Tempting;
    }
    Out << '}';
}

// --puzzles FILE: the puzzles of a game, found by its review.
int GamePuzzleLines(const TOptions& Options, const TGame& Game) {
    TReviewOptions reviewOptions;
    reviewOptions.UseBook = Options.UseBook;
    // Only a terminal gets the bar, so a redirected standard error is not filled with redrawn
    // lines.
    if (isatty(STDERR_FILENO)) {
        reviewOptions.Progress = TProgressBar();
    }
    // The review is complete before the opening bracket is written, so no output waits half done
    // during the search.
    const std::vector<TGamePuzzle> puzzles = GamePuzzles(ReviewGame(Game, reviewOptions));
    if (Options.Json) {
        Out << '[';
        for (std::size_t i = 0; i < puzzles.size(); ++i) {
            WriteJsonPuzzle(puzzles[i].Puzzle, puzzles[i], Game, i == 0);
        }
        Out << (puzzles.empty() ? "]\n" : "\n]\n");
    } else {
        for (const TGamePuzzle& found : puzzles) {
            Out << PuzzleLine(found.Puzzle) << '\n';
        }
    }
    return 0;
}

// --puzzles --collection: the collection built in, as it is sorted.
int CollectionLines(const TOptions& Options) {
    const std::vector<TPuzzle>& puzzles = PuzzleCollection();
    if (Options.Json) {
        Out << '[';
        for (std::size_t i = 0; i < puzzles.size(); ++i) {
            // The empty game only fills the parameter; without a TGamePuzzle it is not read.
            WriteJsonPuzzle(puzzles[i], std::nullopt, TGame(), i == 0);
        }
        Out << (puzzles.empty() ? "]\n" : "\n]\n");
    } else {
        for (const TPuzzle& puzzle : puzzles) {
            Out << PuzzleLine(puzzle) << '\n';
        }
    }
    return 0;
}

// --library: the games recorded, newest first; nothing is made when there is no library yet.
int LibraryLines(const TOptions& Options) {
    const std::string path = TLibrary::DefaultPath();
    std::vector<TLibraryGame> games;
    // A library that does not exist yet is not an error: games stays empty, and the result is "[]"
    // or no line at all, with status 0.
    if (access(path.c_str(), F_OK) == 0) {
        TLibrary library(path);
        // Told apart from Usable: a library can have something to report and still be read.
        if (!library.Notice().empty()) {
            std::cerr << "quorvel-analyse: " << library.Notice() << '\n';
        }
        if (!library.Usable()) {
            return 2;
        }
        try {
            // All games are fetched before anything is printed, so an error here cannot leave a
            // JSON array cut short.
            games = library.Games();
        } catch (const ELibraryError& Error) {
            std::cerr << "quorvel-analyse: " << Error.what() << '\n';
            return 2;
        }
    }
    if (Options.Json) {
        Out << '[';
    }
    bool first = true;
    for (const TLibraryGame& entry : games) {
        std::string moves;
        for (const int column : entry.Game.Moves) {
            // Columns are single digits, so one character each is enough: 4, 4, 5, 3 becomes
            // "4453", the form --positions reads.
            moves += static_cast<char>('0' + column);
        }
        if (Options.Json) {
            Out << (first ? "\n  " : ",\n  ") << "{\"id\": " << entry.Id << ", \"recorded\": ";
            WriteJsonString(Out, entry.FirstRecorded);
            Out << ", \"players\": [";
            WriteJsonString(Out, Utf8FromWindows1252(entry.Game.Player1Name));
            Out << ", ";
            WriteJsonString(Out, Utf8FromWindows1252(entry.Game.Player2Name));
            Out << "], \"moves\": \"" << moves << "\", \"result\": \"" << ResultKey(entry.Result)
                << "\", \"accuracy\": [";
            WriteJsonAccuracy(Out, entry.Accuracy[0]);
            Out << ", ";
            WriteJsonAccuracy(Out, entry.Accuracy[1]);
            Out << "]}";
        } else {
            // Made only for the result sentence. The accuracies come from the library entry, and
            // ReviewGame is not run for the listing.
            TGameReview review = StartReview(entry.Game);
            Out << entry.FirstRecorded << "  " << PlayerText(entry.Game, 1) << " contre "
                << PlayerText(entry.Game, 2) << "  " << ResultSentence(review) << "  "
                << AccuracyText(entry.Accuracy[0]) << "  " << AccuracyText(entry.Accuracy[1])
                << "  " << (moves.empty() ? "-" : moves) << '\n';
        }
        first = false;
    }
    if (Options.Json) {
        // first is still true when there were no games, which gives "[]" on one line.
        Out << (first ? "]\n" : "\n]\n");
    }
    return 0;
}

int Review(const TOptions& Options) {
    // A file really named "-" has to be given as "./-".
    const bool fromInput = Options.File == "-";
    const std::string shown = fromInput ? std::string(StandardInput) : Escaped(Options.File);
    TGame game;
    try {
        // Waits for a pipe's data, as any command-line program does.
        game = GameFromRecord(fromInput ? ReadGameRecordWaiting(STDIN_FILENO)
                                        : ReadGameRecordWaiting(Options.File));
    } catch (const EInOutError& Error) {
        // 0 means that the data ended before a whole record, with no system error to explain;
        // otherwise it is the errno of the failure.
        const int error = Error.SystemError;
        return ReadFailure(shown, error == 0 ? "partie incomplète (moins de " +
                                                   std::to_string(sizeof(TGameRecord)) + " octets)"
                                  : fromInput ? ErrorText(error)
                                              : FileErrorText(Options.File, error));
    }
    // Leaves before the board move is looked at, as CheckPuzzleOptions has already refused --coup
    // with --puzzles.
    if (Options.Puzzles) {
        return GamePuzzleLines(Options, game);
    }
    const int moves = static_cast<int>(game.Moves.size());
    const int boardMove = Options.BoardMove.value_or(moves);
    // Checked before the review, which can take long. For a game of 20 moves, 0 to 20 are accepted
    // and 21 is refused.
    if (boardMove > moves) {
        std::cerr << "quorvel-analyse: --coup " << boardMove << " : la partie n'a que "
                  << Plural(moves, "coup", "coups") << '\n';
        return 2;
    }

    // The search service is one shared instance, so its table is sized before ReviewGame starts to
    // use it.
    TSearchService::Instance().SetTableBytes(ReviewTableBytes(Options.UseBook));
    TReviewOptions reviewOptions;
    reviewOptions.UseBook = Options.UseBook;
    if (isatty(STDERR_FILENO)) {
        reviewOptions.Progress = TProgressBar();
    }
    const TGameReview review = ReviewGame(game, reviewOptions);
    if (Options.Json) {
        WriteJsonReview(Out, review);
    } else {
        // boardMove matters to the text form alone. The last argument is true only when standard
        // output is a terminal and neither NO_COLOR nor a dumb TERM speaks against it.
        WriteTextReview(Out, review, boardMove, isatty(STDOUT_FILENO) == 1 && !PlainTerminal());
    }
    return 0;
}

// Positions of any depth, one after the other: the table of a review without the book.
constexpr std::size_t PositionsTableBytes = DefaultReviewTableBytes;

int Positions(const TOptions& Options) {
    TSearchService::Instance().SetTableBytes(PositionsTableBytes);
    TInput input(STDIN_FILENO);
    std::istream in(&input);
    const TLinesResult result = ScoreLines(in, Out, std::cerr, Options.Lines);
    if (result == TLinesResult::WriteFailed) {
        // Finish prints the reason for the failed write, which TOutput kept.
        return Finish(2);
    }
    // ScoreLines sees a failed read as the end of its input, so it is looked for here, and before
    // the bad lines: status 2 wins over 1.
    if (input.Error() != 0) {
        return ReadFailure(StandardInput, ErrorText(input.Error()));
    }
    return result == TLinesResult::SomeBad ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    // The workers hardly allocate: one arena, not 64 MiB of address space for each.
    mallopt(M_ARENA_MAX, 1);
    TOptions options;
    if (const auto status = ParseOptions(argc, argv, options)) {
        // Goes through Finish because --help and --version have only put their text in the buffer
        // so far.
        return Finish(*status);
    }
    int status;
    try {
        // ParseOptions lets at most one of these three through, so the order settles no conflict.
        // --puzzles with a file takes the last branch, as Review reads the game for it.
        status = options.Library      ? LibraryLines(options)
                 : options.Collection ? CollectionLines(options)
                 : options.Positions  ? Positions(options)
                                      : Review(options);
    } catch (const std::bad_alloc&) {
        std::cerr << "quorvel-analyse: mémoire insuffisante\n";
        return 2;
    }
    // Flushes what is still buffered; a status of 0 or 1 becomes 2 when that output cannot be
    // written.
    return Finish(status);
}
