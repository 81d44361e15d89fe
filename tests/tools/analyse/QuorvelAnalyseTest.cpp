// SPDX-License-Identifier: GPL-3.0-or-later
// The built quorvel-analyse run on saved games and move strings, its output read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "UQuorvelLevel.h"
#include "UQuorvelLine.h"
#include "UQuorvelPosition.h"
#include "UQuorvelSolver.h"

namespace Quorvel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

struct TRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

std::string ReadText(const fs::path& Path) {
    std::ifstream in(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Descriptors a child is given in place of the fixture's files.
constexpr int Closed = -2;

struct TChild {
    std::string Input;                        // its standard input, unless InputFd is set
    int InputFd = -1;                         // a descriptor of the test's, or Closed
    int OutputFd = -1;                        // standard output: the fixture's file unless set
    std::string OutputPath;                   // or this file
    std::vector<std::pair<int, int>> MoreFds; // the test's descriptor at the child's number
    std::vector<std::string> Env;             // NAME=value
    bool IgnorePipeSignal = false;
};

int ExitStatus(int Status) {
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
}

// Waits up to a minute for Child; kills it and returns -1 after that.
int WaitAtMostAMinute(pid_t Child) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
        int status = 0;
        if (waitpid(Child, &status, WNOHANG) == Child) {
            return ExitStatus(status);
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(Child, SIGKILL);
            waitpid(Child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::vector<char*> ArgumentList(const std::vector<std::string>& Args) {
    std::vector<char*> argv;
    for (const std::string& arg : Args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

// Writes Data to Fd in two parts, the second a little later, as a slow program would.
void WriteSlowly(int Fd, const std::string& Data) {
    const std::size_t half = Data.size() / 2;
    EXPECT_EQ(write(Fd, Data.data(), half), static_cast<ssize_t>(half));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(write(Fd, Data.data() + half, Data.size() - half),
              static_cast<ssize_t>(Data.size() - half));
}

// What a program wrote to a terminal, and how it ended.
struct TTerminalRun {
    int Status = -1;
    std::string Output;
};

// Runs Args on a new pseudo-terminal Columns wide, with Env added. Once Interrupt says so of
// what has been written, Ctrl-C is typed; the run ends at the program's end.
TTerminalRun RunOnTerminal(const std::vector<std::string>& Args, int Columns,
                           const std::vector<std::string>& Env,
                           const std::function<bool(const std::string&)>& Interrupt = {}) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(Columns);
    int terminal = -1;
    std::vector<char*> argv = ArgumentList(Args);
    const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
    if (child == 0) {
        signal(SIGPIPE, SIG_DFL);
        for (const std::string& setting : Env) {
            putenv(const_cast<char*>(setting.c_str()));
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    TTerminalRun run;
    bool interrupted = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
        pollfd ready{terminal, POLLIN, 0};
        if (poll(&ready, 1, 100) > 0) {
            char buffer[4096];
            const ssize_t n = read(terminal, buffer, sizeof buffer);
            if (n <= 0) {
                break; // EIO once the program and its terminal are gone
            }
            run.Output.append(buffer, static_cast<std::size_t>(n));
        }
        if (Interrupt && !interrupted && Interrupt(run.Output)) {
            EXPECT_EQ(write(terminal, "\x03", 1), 1);
            interrupted = true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            ADD_FAILURE() << "still running after a minute";
            break;
        }
    }
    close(terminal);
    int status = 0;
    waitpid(child, &status, 0);
    run.Status = ExitStatus(status);
    return run;
}

class AnalyseTest : public ::testing::Test {
protected:
    fs::path Folder;

    void SetUp() override {
        char name[] = "/tmp/quorvel-analyse-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        Folder = name;
        signal(SIGPIPE, SIG_IGN); // a program that left early fails a write here, not the test
    }
    void TearDown() override { fs::remove_all(Folder); }

    // Starts Args (the program first) as Setup says: by default a file for each of standard
    // input, output and error, not a terminal.
    pid_t Start(const std::vector<std::string>& Args, const TChild& Setup) {
        const fs::path in = Folder / "stdin", out = Folder / "stdout", err = Folder / "stderr";
        if (Setup.InputFd == -1) {
            std::ofstream(in, std::ios::binary) << Setup.Input;
        }
        const std::string output = Setup.OutputPath.empty() ? out.string() : Setup.OutputPath;
        std::vector<char*> argv = ArgumentList(Args);
        const std::string data = (Folder / "data").string(); // never the user's own
        const pid_t child = fork();
        if (child == 0) {
            setenv("XDG_DATA_HOME", data.c_str(), 1);
            for (const auto& [number, fd] : Setup.MoreFds) {
                dup2(fd, number);
            }
            const int fds[3] = {Setup.InputFd == -1 ? open(in.c_str(), O_RDONLY) : Setup.InputFd,
                                Setup.OutputFd == -1
                                    ? open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                                    : Setup.OutputFd,
                                open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)};
            for (int i = 0; i < 3; ++i) {
                if (fds[i] == Closed) {
                    close(i);
                } else if (fds[i] != i) {
                    dup2(fds[i], i);
                }
            }
            for (const std::string& setting : Setup.Env) {
                putenv(const_cast<char*>(setting.c_str()));
            }
            signal(SIGPIPE, Setup.IgnorePipeSignal ? SIG_IGN : SIG_DFL);
            execv(argv[0], argv.data());
            _exit(127);
        }
        return child;
    }

    // Waits for Child and reads back what it wrote.
    TRun Finish(pid_t Child) {
        TRun run;
        run.Status = WaitAtMostAMinute(Child);
        run.Out = ReadText(Folder / "stdout");
        run.Err = ReadText(Folder / "stderr");
        return run;
    }

    // Runs Program with Args, Input on its standard input; files, not a terminal.
    TRun Run(const std::vector<std::string>& Args, const std::string& Input = "",
             const char* Program = QUORVEL_ANALYSE) {
        std::vector<std::string> all{Program};
        all.insert(all.end(), Args.begin(), Args.end());
        TChild setup;
        setup.Input = Input;
        return Finish(Start(all, setup));
    }

    // A saved game: the move bytes, then the two names as length and 25 bytes.
    fs::path SaveFile(const std::string& Name, const Bytes& MoveBytes, const std::string& Name1,
                      const std::string& Name2) {
        Bytes record(MoveBytes);
        record.resize(42, 0);
        for (const std::string& name : {Name1, Name2}) {
            record.push_back(static_cast<unsigned char>(name.size()));
            record.insert(record.end(), name.begin(), name.end());
            record.resize(record.size() + 25 - name.size(), 0);
        }
        const fs::path path = Folder / Name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(record.data()),
                   static_cast<std::streamsize>(record.size()));
        return path;
    }

    // The JSON parsed by Python's json module, checked against the text review of the same game.
    void ExpectJsonAgrees(const TRun& Text, const TRun& Json) {
        std::ofstream(Folder / "review.txt", std::ios::binary) << Text.Out;
        std::ofstream(Folder / "review.json", std::ios::binary) << Json.Out;
        const TRun check = Run({QUORVEL_CHECK_JSON, (Folder / "review.json").string(),
                                (Folder / "review.txt").string()},
                               "", QUORVEL_PYTHON);
        EXPECT_EQ(check.Status, 0) << check.Out << check.Err;
    }
};

std::vector<std::string> Lines(const std::string& Text) {
    std::vector<std::string> lines;
    std::istringstream in(Text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The score by plain minimax over every continuation: no pruning, no table, no book.
int PlainMinimax(const TPosition& P) {
    if (P.MoveCount() == TPosition::Cells) {
        return 0;
    }
    int best = -TPosition::Cells;
    for (int c = 1; c <= TPosition::Width; ++c) {
        if (P.CanPlay(c)) {
            if (P.IsWinningMove(c)) {
                return (TPosition::Cells + 1 - P.MoveCount()) / 2;
            }
            TPosition child = P;
            child.Play(c);
            best = std::max(best, -PlainMinimax(child));
        }
    }
    return best;
}

// The seven column scores by plain minimax, Full for a full column, after Separator each but
// the first.
std::string MinimaxColumns(const TPosition& P, const std::string& Full,
                           const std::string& Separator) {
    std::string scores;
    for (int c = 1; c <= TPosition::Width; ++c) {
        scores += c > 1 ? Separator : "";
        if (!P.CanPlay(c)) {
            scores += Full;
        } else if (P.IsWinningMove(c)) {
            scores += std::to_string((TPosition::Cells + 1 - P.MoveCount()) / 2);
        } else {
            TPosition child = P;
            child.Play(c);
            scores += std::to_string(-PlainMinimax(child));
        }
    }
    return scores;
}

int Sign(int Score) {
    return (Score > 0) - (Score < 0);
}

int BestScore(const TColumnScores& Scores) {
    int best = NoScore;
    for (int c = 1; c <= TPosition::Width; ++c) {
        best = std::max(best, Scores[c]);
    }
    return best;
}

// The moves in a line of the JSON output: its "number" to its "verdict".
std::string JsonMove(const std::string& Json, int Number) {
    const std::string key = "{\"number\": " + std::to_string(Number) + ",";
    const std::size_t at = Json.find(key);
    return at == std::string::npos ? "" : Json.substr(at, Json.find('}', at) - at + 1);
}

// A game whose only mistake comes late: a fixed opening, then the solver's best column for
// both sides, except that the first mover with at most 11 empty cells that can throw its
// outcome away does so. The decisive mistake is that move, whatever the opening held.
TEST_F(AnalyseTest, DecisiveMistakeOfAGameMadeByTheSolver) {
    const std::string opening = "3555354551334443";
    TSolver solver(22);
    TPosition p;
    ASSERT_EQ(ParseMoves(opening, p), 0);
    Bytes moves;
    for (const char c : opening) {
        moves.push_back(static_cast<unsigned char>(c - '0'));
    }
    int mistake = 0;
    while (p.MoveCount() < TPosition::Cells) {
        const TColumnScores scores = solver.ScoreMoves(p);
        const int best = BestScore(scores);
        int column = 0;
        for (int c = TPosition::Width; c >= 1; --c) {
            const bool wanted = mistake == 0 && TPosition::Cells - p.MoveCount() <= 11
                                    ? scores[c] != NoScore && Sign(scores[c]) != Sign(best)
                                    : scores[c] == best;
            column = wanted ? c : column;
        }
        if (column == 0) {
            column = std::find(scores.Items.begin(), scores.Items.end(), best) -
                     scores.Items.begin() + 1;
        } else if (scores[column] != best) {
            mistake = p.MoveCount() + 1;
            // Small enough for plain minimax: the column played really gives the outcome away.
            TPosition after = p;
            after.Play(column);
            ASSERT_NE(Sign(-PlainMinimax(after)), Sign(PlainMinimax(p)));
        }
        moves.push_back(static_cast<unsigned char>(column));
        const bool four = p.IsWinningMove(column);
        p.Play(column);
        if (four) {
            break;
        }
    }
    ASSERT_NE(mistake, 0);

    const fs::path file = SaveFile("mistake.qrv", moves, "Zo\xe9", "Bonnie & Clyde");
    const TRun text = Run({file.string()});
    const TRun json = Run({"--json", file.string()});
    ASSERT_EQ(text.Status, 0) << text.Err;
    ASSERT_EQ(json.Status, 0) << json.Err;
    const std::string at = "erreur décisive : coup " + std::to_string(mistake) + ", colonne ";
    EXPECT_NE(text.Out.find(at), std::string::npos) << text.Out;
    EXPECT_NE(json.Out.find("\"decisive\": " + std::to_string(mistake) + ",\n"), std::string::npos)
        << json.Out;
    EXPECT_NE(json.Out.find("\"players\": [\"Zoé\", \"Bonnie & Clyde\"]"), std::string::npos);
    ExpectJsonAgrees(text, json);

    // From the mistake on, every position is small: the scores are plain minimax's.
    TPosition q;
    for (int i = 1; i <= static_cast<int>(moves.size()); ++i) {
        if (i >= mistake) {
            const std::string scores = MinimaxColumns(q, "null", ", ");
            EXPECT_NE(JsonMove(json.Out, i).find("\"scores\": [" + scores + "]"), std::string::npos)
                << JsonMove(json.Out, i);
        }
        q.Play(moves[static_cast<std::size_t>(i - 1)]);
    }
}

// Player 1 makes four down column 1 at move 7; the three moves after it are listed, not judged.
TEST_F(AnalyseTest, MovesAfterAFourAreAfterTheEnd) {
    const fs::path file = SaveFile("after.qrv", {1, 2, 1, 2, 1, 2, 1, 3, 3, 5}, "A", "B");
    const TRun text = Run({file.string()});
    const TRun json = Run({"--json", file.string()});
    ASSERT_EQ(text.Status, 0) << text.Err;
    ASSERT_EQ(json.Status, 0) << json.Err;
    EXPECT_NE(text.Out.find("Résultat : A gagne au coup 7\n"), std::string::npos) << text.Out;
    EXPECT_NE(text.Out.find("3 coups joués après la fin de la partie"), std::string::npos);
    EXPECT_NE(json.Out.find("\"result\": \"player1\""), std::string::npos);
    EXPECT_NE(JsonMove(json.Out, 7).find("\"verdict\": \"best\""), std::string::npos);
    for (int i = 8; i <= 10; ++i) {
        EXPECT_NE(
            JsonMove(json.Out, i)
                .find(
                    "\"scores\": null, \"score\": null, \"best\": [], \"verdict\": \"after-end\""),
            std::string::npos)
            << JsonMove(json.Out, i);
    }
    // The board after the game shows the three extra balls, as the game would.
    EXPECT_NE(text.Out.find("|X O O . O . .|\n+"), std::string::npos) << text.Out;
    ExpectJsonAgrees(text, json);
}

// Zero bytes are skipped, bytes above 7 and a seventh ball in column 1 place nothing: the
// moves in force are 1 1 1 1 1 1 4, as the game's Open makes them.
TEST_F(AnalyseTest, MovesInForceAreThoseTheGameLoads) {
    const fs::path file =
        SaveFile("odd.qrv", {0, 1, 9, 1, 1, 255, 1, 1, 1, 1, 0, 8, 4}, "Joueur 1", "Joueur 2");
    const TRun json = Run({"--json", file.string()});
    ASSERT_EQ(json.Status, 0) << json.Err;
    std::string columns;
    for (int i = 1; !JsonMove(json.Out, i).empty(); ++i) {
        const std::string move = JsonMove(json.Out, i);
        columns += move.substr(move.find("\"column\": ") + 10, 1);
    }
    EXPECT_EQ(columns, "1111114");
    EXPECT_NE(JsonMove(json.Out, 7).find("\"scores\": [null, "), std::string::npos)
        << "column 1 is full before move 7";
    EXPECT_NE(json.Out.find("\"result\": \"unfinished\""), std::string::npos);

    const TRun text = Run({"--coup", "6", file.string()});
    ASSERT_EQ(text.Status, 0) << text.Err;
    EXPECT_NE(text.Out.find("Position après le coup 6 :\n 1 2 3 4 5 6 7\n|O . . . . . .|\n"),
              std::string::npos)
        << text.Out;
    EXPECT_NE(text.Out.find("partie inachevée après 7 coups"), std::string::npos);
    ExpectJsonAgrees(Run({file.string()}), json);
}

// Each player's précision, in the summary and as JSON numbers with one decimal; nothing for a
// player without a reviewed move.
TEST_F(AnalyseTest, PrecisionOfEachPlayer) {
    struct TCase {
        Bytes Moves;
        std::string Text1, Text2, Json;
    };
    const std::vector<TCase> cases = {
        {{}, "sans coup jugé", "sans coup jugé", "[null, null]"},
        {{4}, "100 %", "sans coup jugé", "[100.0, null]"},
        {{1}, "0 %", "sans coup jugé", "[0.0, null]"}, // the win thrown away at once
        {{4, 4}, "100 %", "100 %", "[100.0, 100.0]"},
    };
    for (const TCase& c : cases) {
        const fs::path file = SaveFile("game.qrv", c.Moves, "A", "B");
        const TRun text = Run({file.string()});
        const TRun json = Run({"--json", file.string()});
        if (!c.Moves.empty()) {
            EXPECT_NE(text.Out.find("\nPrécision d'A : " + c.Text1 +
                                    "\nPrécision de B : " + c.Text2 + "\n"),
                      std::string::npos)
                << text.Out;
        }
        EXPECT_NE(json.Out.find("\"accuracy\": " + c.Json + "\n}"), std::string::npos) << json.Out;
        ExpectJsonAgrees(text, json);
    }
}

// One rule for names: the text shows control characters as "?", the JSON carries the decoded
// characters with every control, the C1 ones included, escaped.
TEST_F(AnalyseTest, NamesInTextAndJson) {
    struct TCase {
        std::string Bytes;
        std::string Text;
        std::string Json;
    };
    const std::vector<TCase> cases = {
        {"B\x81ob", "B?ob", R"("B\u0081ob")"},
        {"\x1b[31mR\x9d", "?[31mR?", R"("\u001b[31mR\u009d")"},
        {"Zo\xe9 \x80\x9c", "Zoé €œ", R"("Zoé €œ")"},
        {"a\"b\\", "a\"b\\", R"("a\"b\\")"},
    };
    for (const TCase& c : cases) {
        const fs::path file = SaveFile("names.qrv", {4, 4}, c.Bytes, "");
        const TRun text = Run({file.string()});
        const TRun json = Run({"--json", file.string()});
        EXPECT_NE(text.Out.find("Analyse de la partie : " + c.Text + " (X, jaune) contre Joueur 2"),
                  std::string::npos)
            << text.Out;
        EXPECT_NE(json.Out.find("\"players\": [" + c.Json + ", \"\"]"), std::string::npos)
            << json.Out;
        ExpectJsonAgrees(text, json);
    }
}

// Every failed read, in every mode (a file, "-", --positions), names what could not be read
// and says in French what happened, in one form; bad command lines give the usage. Exit
// status 2 and nothing on standard output for all.
TEST_F(AnalyseTest, UnreadableFilesAndBadOptions) {
    const fs::path whole = SaveFile("whole.qrv", {4}, "A", "B");
    const fs::path shortFile = Folder / "short.qrv";
    fs::copy_file(whole, shortFile);
    fs::resize_file(shortFile, 93);
    const int folder = open(Folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    const std::string failed = "quorvel-analyse: lecture impossible de ";
    const std::string input = failed + "l'entrée standard : ";
    const std::string incomplete = "partie incomplète (moins de 94 octets)\n";
    struct TCase {
        std::vector<std::string> Args;
        std::string Message; // the whole of standard error, or what comes before the usage
        int InputFd = -1;    // -1: an empty file
        bool Usage = false;
    };
    const std::vector<TCase> cases = {
        {{(Folder / "missing.qrv").string()},
         failed + (Folder / "missing.qrv").string() + " : fichier introuvable\n"},
        {{(Folder / "none" / "x.qrv").string()},
         failed + (Folder / "none" / "x.qrv").string() + " : dossier introuvable\n"},
        {{(whole / "x.qrv").string()},
         failed + (whole / "x.qrv").string() + " : un élément du chemin n'est pas un dossier\n"},
        {{"--json", Folder.string()}, failed + Folder.string() + " : est un dossier\n"},
        {{shortFile.string()}, failed + shortFile.string() + " : " + incomplete},
        {{"-"}, input + incomplete},
        {{"-"}, input + "descripteur fermé\n", Closed},
        {{"--positions"}, input + "descripteur fermé\n", Closed},
        {{"--json", "-"}, input + "est un dossier\n", folder},
        {{"--positions"}, input + "est un dossier\n", folder},
        {{"--bogus", whole.string()}, "quorvel-analyse: option inconnue : --bogus\n", -1, true},
        {{}, "quorvel-analyse: il manque le fichier de la partie\n", -1, true},
        {{"--coup", "x", whole.string()},
         "quorvel-analyse: --coup attend un numéro de coup\n",
         -1,
         true},
        {{"--coup", "2", whole.string()}, "quorvel-analyse: --coup 2 : la partie n'a que 1 coup\n"},
        {{"--columns", whole.string()}, "quorvel-analyse: --columns", -1, true},
        {{whole.string(), whole.string()},
         "quorvel-analyse: un seul fichier à la fois\n",
         -1,
         true},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> args{QUORVEL_ANALYSE};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        TChild setup;
        setup.InputFd = c.InputFd;
        const TRun run = Finish(Start(args, setup));
        EXPECT_EQ(run.Status, 2) << c.Message;
        if (c.Usage) {
            EXPECT_TRUE(run.Err.starts_with(c.Message)) << run.Err;
            EXPECT_NE(run.Err.find("\nUsage : quorvel-analyse"), std::string::npos) << run.Err;
        } else {
            EXPECT_EQ(run.Err, c.Message);
        }
        EXPECT_EQ(run.Out, "") << c.Message;
    }
    close(folder);
}

TEST_F(AnalyseTest, HelpAndVersion) {
    const TRun help = Run({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("--positions"), std::string::npos);
    const TRun version = Run({"--version"});
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out, "quorvel-analyse " QUORVEL_VERSION "\n");
}

// Random late positions from a fixed seed: no four, and none to be made at once.
std::string RandomMoves(std::mt19937& Random, int Balls) {
    for (;;) {
        TPosition p;
        std::string moves;
        for (int tries = 0; p.MoveCount() < Balls && tries < 500; ++tries) {
            const int c = static_cast<int>(Random() % TPosition::Width) + 1;
            if (p.CanPlay(c) && !p.IsWinningMove(c)) {
                p.Play(c);
                moves += static_cast<char>('0' + c);
            }
        }
        if (p.MoveCount() == Balls && !p.CanWinNext()) {
            return moves;
        }
    }
}

// Late positions, scored by plain minimax here; a bad line is named and the others still run.
TEST_F(AnalyseTest, PositionsAndColumns) {
    std::mt19937 random(12);
    const std::vector<std::string> positions = {RandomMoves(random, 30), RandomMoves(random, 31),
                                                RandomMoves(random, 33)};
    const std::string input =
        positions[0] + " 0\n" + positions[1] + "\n\n44444445\n" + positions[2] + "\t7 x\n1212121\n";
    std::vector<std::string> scores, columns;
    for (const std::string& moves : positions) {
        TPosition p;
        ASSERT_EQ(ParseMoves(moves, p), 0) << moves;
        scores.push_back(moves + ' ' + std::to_string(PlainMinimax(p)));
        columns.push_back(moves + ' ' + MinimaxColumns(p, "-", " "));
    }
    // Player 1 made four with its 4th ball: the side to move lost, to the 4th ball. No column
    // can be played, but the game is over, not full: its score alone, with --columns too.
    scores.push_back("1212121 -18");
    columns.push_back("1212121 -18");

    const TRun plain = Run({"--positions"}, input);
    EXPECT_EQ(plain.Status, 1);
    EXPECT_EQ(Lines(plain.Out), scores);
    EXPECT_EQ(plain.Err, "quorvel-analyse: ligne 4 : coup 7 incorrect\n");

    const TRun perColumn = Run({"--positions", "--columns"}, input);
    EXPECT_EQ(perColumn.Status, 1);
    EXPECT_EQ(Lines(perColumn.Out), columns);

    const TRun stats = Run({"--positions", "--stats"}, positions[2] + "\n");
    EXPECT_EQ(stats.Status, 0);
    const std::vector<std::string> line = Lines(stats.Out);
    ASSERT_EQ(line.size(), 1u);
    std::istringstream fields(line[0]);
    std::string moves;
    long score = 0, explored = -1, microseconds = -1;
    EXPECT_TRUE(fields >> moves >> score >> explored >> microseconds) << line[0];
    EXPECT_EQ(moves + ' ' + std::to_string(score), scores[2]);
    EXPECT_GE(explored, 0);
    EXPECT_GE(microseconds, 0);
}

// The game of the README: 21 moves, most of them past the opening book, so that its review
// keeps every worker busy for a while.
const Bytes LongGame = {4, 4, 3, 5, 5, 2, 6, 3, 3, 6, 2, 5, 5, 4, 4, 6, 6, 1, 1, 7, 5};

// Under a memory limit, or a limit on processes that leaves a thread or none, the review
// still comes out whole, the same as without a limit.
TEST_F(AnalyseTest, LimitsOfMemoryAndProcesses) {
    const fs::path file = SaveFile("long.qrv", LongGame, "Zo\xe9", "Marc");
    const TRun free = Run({file.string()});
    ASSERT_EQ(free.Status, 0) << free.Err;
    fs::permissions(Folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The other user may not reach the build tree (a checkout in a private folder): a copy of
    // the program beside the game is run.
    const fs::path program = Folder / "quorvel-analyse";
    fs::copy_file(QUORVEL_ANALYSE, program);
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    struct TCase {
        std::string Limit;
        bool ProcessLimit; // counts the user's processes, and spares root: run as nobody then
    };
    std::vector<TCase> cases = {{"ulimit -u 4", true}, {"ulimit -u 1", true}};
#ifndef __SANITIZE_ADDRESS__ // its shadow memory needs terabytes of address space
    cases.push_back({"ulimit -v 1000000", false});
    cases.push_back({"ulimit -v 150000", false}); // less than the default table and a thread
#endif
    for (const TCase& c : cases) {
        std::vector<std::string> args;
        if (c.ProcessLimit && geteuid() == 0) {
            args = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
        }
        args.insert(args.end(), {"/bin/bash", "-c", c.Limit + " && exec \"$0\" \"$1\"",
                                 program.string(), file.string()});
        TChild setup;
        setup.Env = {"ASAN_OPTIONS=detect_leaks=0"}; // LeakSanitizer needs a thread at the end
        const TRun limited = Finish(Start(args, setup));
        EXPECT_EQ(limited.Status, 0) << c.Limit << ": " << limited.Err;
        EXPECT_EQ(limited.Out, free.Out) << c.Limit;
    }
}

// Threads of Child, sampled until it ends: the most seen at once.
int MostThreads(pid_t Child, TRun& Run) {
    int most = 0;
    const fs::path tasks = "/proc/" + std::to_string(Child) + "/task";
    for (;;) {
        int status = 0;
        if (waitpid(Child, &status, WNOHANG) == Child) {
            Run.Status = ExitStatus(status);
            return most;
        }
        std::error_code error;
        const auto count = std::distance(fs::directory_iterator(tasks, error), {});
        most = std::max(most, static_cast<int>(count));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Bound to one CPU, the review runs one worker beside the thread that waits for it.
TEST_F(AnalyseTest, AsManyWorkersAsCpus) {
    cpu_set_t cpus;
    ASSERT_EQ(sched_getaffinity(0, sizeof cpus, &cpus), 0);
    int first = 0;
    while (!CPU_ISSET(first, &cpus)) {
        ++first;
    }
    const fs::path file = SaveFile("long.qrv", LongGame, "A", "B");
    TRun bound;
    const int most = MostThreads(
        Start({"/usr/bin/taskset", "-c", std::to_string(first), QUORVEL_ANALYSE, file.string()},
              {}),
        bound);
    EXPECT_EQ(bound.Status, 0);
    EXPECT_GE(most, 1);
    EXPECT_LE(most, 2);
}

// The writing end of a named pipe, once a reader has opened it; -1 after a minute.
int OpenOnceRead(const fs::path& Fifo) {
    for (int tries = 0; tries < 6000; ++tries) {
        const int fd = open(Fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            fcntl(fd, F_SETFL, 0);
            return fd;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "nobody opened " << Fifo;
    return -1;
}

// A pipe, a named pipe or standard input whose writer is slow is waited for.
TEST_F(AnalyseTest, WaitsForASlowWriter) {
    const fs::path file = SaveFile("game.qrv", {4, 4, 3, 5}, "A", "B");
    const TRun direct = Run({file.string()});
    ASSERT_EQ(direct.Status, 0) << direct.Err;
    const std::string record = ReadText(file);
    const fs::path fifo = Folder / "fifo.qrv";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    for (const std::string name : {"-", "/dev/stdin", "/dev/fd/5", fifo.c_str()}) {
        int pipeFds[2];
        ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0); // the child keeps only its own ends
        TChild setup;
        if (name == "/dev/fd/5") {
            setup.MoreFds = {{5, pipeFds[0]}};
        } else {
            setup.InputFd = pipeFds[0];
        }
        const pid_t child = Start({QUORVEL_ANALYSE, name}, setup);
        close(pipeFds[0]);
        if (name == fifo) {
            close(pipeFds[1]);
            std::this_thread::sleep_for(std::chrono::milliseconds(300)); // no writer yet
            pipeFds[1] = OpenOnceRead(fifo);
        }
        WriteSlowly(pipeFds[1], record);
        close(pipeFds[1]);
        const TRun run = Finish(child);
        EXPECT_EQ(run.Status, 0) << name << ": " << run.Err;
        EXPECT_EQ(run.Out, direct.Out) << name;
    }
}

// Standard input that cannot be read is an error, not an end.
TEST_F(AnalyseTest, ReadErrorsOfStandardInput) {
    const int folder = open(Folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    const std::vector<std::pair<int, std::string>> cases = {{folder, "est un dossier"},
                                                            {Closed, "descripteur fermé"}};
    for (const auto& [fd, why] : cases) {
        TChild setup;
        setup.InputFd = fd;
        const TRun run = Finish(Start({QUORVEL_ANALYSE, "--positions"}, setup));
        EXPECT_EQ(run.Status, 2) << why;
        EXPECT_EQ(run.Err,
                  "quorvel-analyse: lecture impossible de l'entrée standard : " + why + "\n");
    }
    close(folder);
}

// A line past 1,000 bytes is bad, however long, and the lines after it are still scored.
TEST_F(AnalyseTest, LongLinesAreBadAndTheRunGoesOn) {
    const std::string longest = "44 " + std::string(997, 'x');
    const std::string input =
        "4453\n" + longest + "\n" + longest + "y\n" + std::string(20'000'000, '4') + "\n4\n";
    const TRun run = Run({"--positions"}, input);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(Lines(run.Out), (std::vector<std::string>{"4453 -2", "44 1", "4 -1"}));
    EXPECT_EQ(run.Err, "quorvel-analyse: ligne 3 : ligne trop longue (plus de 1000 octets)\n"
                       "quorvel-analyse: ligne 4 : ligne trop longue (plus de 1000 octets)\n");
}

// CR alone ends a line as LF and CR LF do; more than 2^31 lines are counted right.
TEST_F(AnalyseTest, LineEnds) {
    const TRun cr = Run({"--positions"}, "4453\r44\r\n\r\n\r8\r");
    EXPECT_EQ(Lines(cr.Out), (std::vector<std::string>{"4453 -2", "44 1"}));
    EXPECT_EQ(cr.Err, "quorvel-analyse: ligne 5 : coup 1 incorrect\n");

    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0); // the child keeps only its own ends
    TChild setup;
    setup.InputFd = pipeFds[0];
    const pid_t child = Start({QUORVEL_ANALYSE, "--positions"}, setup);
    close(pipeFds[0]);
    const std::string blank(std::size_t{1} << 20, '\n');
    for (int i = 0; i < 2048; ++i) { // 2^31 empty lines
        ASSERT_EQ(write(pipeFds[1], blank.data(), blank.size()),
                  static_cast<ssize_t>(blank.size()));
    }
    ASSERT_EQ(write(pipeFds[1], "8\n", 2), 2);
    close(pipeFds[1]);
    const TRun many = Finish(child);
    EXPECT_EQ(many.Err, "quorvel-analyse: ligne 2147483649 : coup 1 incorrect\n");
}

// What Fd gives up to its first line end, waiting at most a minute for each part.
std::string FirstLine(int Fd) {
    std::string first;
    pollfd ready{Fd, POLLIN, 0};
    while (first.find('\n') == std::string::npos && poll(&ready, 1, 60'000) > 0) {
        char buffer[64];
        const ssize_t n = read(Fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        first.append(buffer, static_cast<std::size_t>(n));
    }
    return first;
}

// Each line is written as soon as it is scored; once the reader has gone, the run stops at
// the next line with a message, even with SIGPIPE ignored and more input to come.
TEST_F(AnalyseTest, EachLineAsItComesAndTheFirstFailedWriteStops) {
    int in[2], out[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    TChild setup;
    setup.InputFd = in[0];
    setup.OutputFd = out[1];
    setup.IgnorePipeSignal = true;
    const pid_t child = Start({QUORVEL_ANALYSE, "--positions"}, setup);
    close(in[0]);
    close(out[1]);
    ASSERT_EQ(write(in[1], "4453\n", 5), 5);
    const std::string first = FirstLine(out[0]);
    EXPECT_EQ(first, "4453 -2\n");
    close(out[0]);
    ASSERT_EQ(write(in[1], "44\n", 3), 3); // and the input stays open
    const TRun run = Finish(child);
    close(in[1]);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(
        run.Err,
        "quorvel-analyse: écriture impossible sur la sortie standard : le lecteur est parti\n");

    // A full disk stops the run at the first line: the bad second line is never read.
    TChild toFull;
    toFull.Input = "4453\n9\n";
    toFull.OutputPath = "/dev/full";
    const TRun full = Finish(Start({QUORVEL_ANALYSE, "--positions"}, toFull));
    EXPECT_EQ(full.Status, 2);
    EXPECT_EQ(full.Err,
              "quorvel-analyse: écriture impossible sur la sortie standard : disque plein\n");
}

// Help, version and review that cannot be written fail, as any command-line tool does.
TEST_F(AnalyseTest, WriteErrorsOfEveryOutput) {
    const fs::path file = SaveFile("game.qrv", {4}, "A", "B");
    TChild full, closed, gone;
    full.OutputPath = "/dev/full";
    closed.OutputFd = Closed;
    int pipeFds[2]; // a pipe whose reader has gone
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    close(pipeFds[0]);
    gone.OutputFd = pipeFds[1];
    gone.IgnorePipeSignal = true;
    struct TCase {
        std::string Arg;
        TChild Setup;
        std::string Why;
    };
    const std::vector<TCase> cases = {
        {"--help", full, "disque plein"},         {"--version", full, "disque plein"},
        {"--help", closed, "descripteur fermé"},  {"--version", closed, "descripteur fermé"},
        {file.string(), full, "disque plein"},    {file.string(), gone, "le lecteur est parti"},
        {"--help", gone, "le lecteur est parti"},
    };
    for (const TCase& c : cases) {
        const TRun run = Finish(Start({QUORVEL_ANALYSE, c.Arg}, c.Setup));
        EXPECT_EQ(run.Status, 2) << c.Arg;
        EXPECT_EQ(run.Err,
                  "quorvel-analyse: écriture impossible sur la sortie standard : " + c.Why + "\n")
            << c.Arg;
    }
    close(pipeFds[1]);
}

// The pieces of a terminal's output between carriage returns and line ends.
std::vector<std::string> Redraws(const std::string& Output) {
    std::vector<std::string> pieces(1);
    for (const char c : Output) {
        if (c == '\r' || c == '\n') {
            pieces.emplace_back();
        } else {
            pieces.back() += c;
        }
    }
    return pieces;
}

// The progress bar of a long review stays on one line of a narrow terminal, and goes on
// Ctrl-C: escape codes clear it, or spaces on a terminal that knows none.
TEST_F(AnalyseTest, ProgressBarFitsTheTerminalAndGoesOnCtrlC) {
    // Without the book the first moves take minutes: the review is still running at Ctrl-C.
    const fs::path file = SaveFile("long.qrv", {4, 4}, "A", "B");
    struct TCase {
        std::string Term;
        int Columns;
        std::string ClearedBy;
    };
    for (const TCase& c : std::vector<TCase>{{"TERM=xterm", 40, "\r\x1b[K"},
                                             {"TERM=dumb", 30, "\r" + std::string(29, ' ') + "\r"},
                                             {"TERM=xterm", 12, "\r\x1b[K"}}) {
        const TTerminalRun run = RunOnTerminal(
            {QUORVEL_ANALYSE, "--no-book", file.string()}, c.Columns, {c.Term},
            [](const std::string& Output) { return std::ranges::count(Output, '\r') >= 3; });
        EXPECT_EQ(run.Status, 128 + SIGINT) << c.Term << " " << c.Columns;
        EXPECT_EQ(run.Output.find('\n'), std::string::npos) << run.Output;
        std::string plain = run.Output;
        for (const std::string drop : {"\x1b[K", "^C"}) { // "^C": the terminal's echo
            for (std::size_t at; (at = plain.find(drop)) != std::string::npos;) {
                plain.erase(at, drop.size());
            }
        }
        for (const std::string& piece : Redraws(plain)) {
            EXPECT_LT(piece.size(), static_cast<std::size_t>(c.Columns)) << piece;
        }
        EXPECT_TRUE(run.Output.ends_with(c.ClearedBy)) << c.Term << ": " << run.Output;
        if (c.Term == "TERM=dumb") {
            EXPECT_EQ(run.Output.find('\x1b'), std::string::npos) << run.Output;
        }
    }
}

// Colours only on a terminal that takes them and a user who wants them; names of files with
// control characters come out escaped, not obeyed by the terminal.
TEST_F(AnalyseTest, WhatReachesTheTerminal) {
    const fs::path file = SaveFile("game.qrv", {4, 4}, "A", "B");
    struct TCase {
        std::vector<std::string> Env;
        bool Colours;
    };
    for (const TCase& c : std::vector<TCase>{{{"TERM=xterm"}, true},
                                             {{"TERM=xterm", "NO_COLOR=1"}, false},
                                             {{"TERM=xterm", "NO_COLOR="}, true},
                                             {{"TERM=dumb"}, false}}) {
        const TTerminalRun run = RunOnTerminal({QUORVEL_ANALYSE, file.string()}, 80, c.Env);
        EXPECT_EQ(run.Status, 0);
        EXPECT_NE(run.Output.find("Position après le coup 2"), std::string::npos) << run.Output;
        EXPECT_EQ(run.Output.find("\x1b[") != std::string::npos, c.Colours) << c.Env.back();
    }

    // A C1 control in UTF-8, and the same byte raw (a CSI to an 8-bit terminal).
    const std::string odd = (Folder / "a\nb\x1b[31m\xc2\x9b\x9b[2J.qrv").string();
    const TTerminalRun missing = RunOnTerminal({QUORVEL_ANALYSE, odd}, 80, {"TERM=xterm"});
    EXPECT_EQ(missing.Status, 2);
    EXPECT_EQ(missing.Output, "quorvel-analyse: lecture impossible de " + Folder.string() +
                                  "/a\\nb\\x1b[31m\\u009b\\x9b[2J.qrv : fichier introuvable\r\n");
}

// "-" is the empty board; without the book the scores are the same, found by search. (A
// review without the book starts with the empty board, which takes minutes: the progress
// bar's test runs one.)
TEST_F(AnalyseTest, EmptyBoardAndNoBook) {
    const std::string input = "-\n- x\n4453\n";
    const std::vector<std::string> scores = {"- 1", "- 1", "4453 -2"};
    EXPECT_EQ(Lines(Run({"--positions"}, input).Out), scores);
    const TRun columns = Run({"--positions", "--columns"}, "-\n");
    EXPECT_EQ(columns.Out, "- -2 -1 0 1 0 -1 -2\n");

    std::mt19937 random(5);
    const std::string late = RandomMoves(random, 26);
    TPosition p;
    ASSERT_EQ(ParseMoves(late, p), 0);
    const TRun search = Run({"--positions", "--no-book", "--columns"}, late + "\n");
    EXPECT_EQ(search.Status, 0) << search.Err;
    EXPECT_EQ(search.Out, late + ' ' + MinimaxColumns(p, "-", " ") + '\n');
}

// The score, then the perfect continuation: legal, to the four or the full board as the score
// says; "-" for a game already over.
TEST_F(AnalyseTest, PerfectLineOfEachPosition) {
    std::mt19937 random(31);
    const std::vector<std::string> positions = {RandomMoves(random, 16), RandomMoves(random, 24),
                                                "-"};
    const TRun run =
        Run({"--positions", "--line"}, positions[0] + "\n" + positions[1] + " 4\n-\n1212121\n");
    EXPECT_EQ(run.Status, 0) << run.Err;
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), 4u) << run.Out;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        std::istringstream fields(lines[i]);
        std::string moves, line;
        int score = 0;
        ASSERT_TRUE(fields >> moves >> score >> line) << lines[i];
        EXPECT_EQ(moves, positions[i]);
        TPosition start, end;
        const std::string before = moves == "-" ? "" : moves;
        ASSERT_EQ(ParseMoves(before, start), 0);
        TSolver solver(20);
        EXPECT_EQ(score, solver.Solve(start)) << lines[i];
        ASSERT_EQ(ParseMoves(before + line, end), 0) << lines[i];
        EXPECT_EQ(static_cast<int>(line.size()), LineLength(start.MoveCount(), score));
        EXPECT_EQ(end.HasFour(), score != 0) << lines[i];
    }
    EXPECT_EQ(lines[3], "1212121 -18 -");
}

// The seed reaches the level from the first line on, its name with or without its accent;
// "-" for a game already over. The columns are the library's, whose levels are measured there.
TEST_F(AnalyseTest, ComputerColumnOfEachPosition) {
    std::string columns, expected;
    TSolver solver(16);
    for (const char* level : {"débutant:1", "debutant:2", "DÉBUTANT:3", "Débutant:4"}) {
        const TRun run = Run({"--positions", "--computer", level}, "-\n");
        EXPECT_EQ(run.Status, 0) << run.Err;
        columns += run.Out;
        const std::uint64_t seed = static_cast<std::uint64_t>(level[std::strlen(level) - 1] - '0');
        expected +=
            "- " + std::to_string(LevelColumn(solver, TPosition(), TLevel::Beginner, seed)) + '\n';
    }
    EXPECT_EQ(columns, expected);
    const std::string first = columns.substr(0, 4);
    EXPECT_NE(columns, first + first + first + first) << "the seed changes nothing";

    std::mt19937 random(5);
    const std::string late = RandomMoves(random, 26);
    const std::string input = late + "\n1212121\n-\n";
    const TRun run = Run({"--positions", "--computer=moyen:7"}, input);
    EXPECT_EQ(run.Status, 0) << run.Err;
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), 3u) << run.Out;
    TPosition p;
    ASSERT_EQ(ParseMoves(late, p), 0);
    ASSERT_EQ(lines[0].substr(0, late.size() + 1), late + ' ');
    EXPECT_TRUE(p.CanPlay(std::stoi(lines[0].substr(late.size() + 1)))) << lines[0];
    EXPECT_EQ(lines[1], "1212121 -");
    EXPECT_EQ(lines[2], "- 4");
    // Without a seed, seed 0; perfect play needs none.
    EXPECT_EQ(Run({"--positions", "--computer", "moyen"}, input).Out,
              Run({"--positions", "--computer", "moyen:0"}, input).Out);
    EXPECT_EQ(Run({"--positions", "--computer", "parfait:5"}, "-\n").Out, "- 4\n");
}

// Each answer is written as soon as its line is read, the input still open.
TEST_F(AnalyseTest, LineAndComputerAnswerAsTheyRead) {
    std::mt19937 random(8);
    const std::string late = RandomMoves(random, 22);
    for (const char* option : {"--line", "--computer=fort:3"}) {
        int in[2], out[2];
        ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
        TChild setup;
        setup.InputFd = in[0];
        setup.OutputFd = out[1];
        const pid_t child = Start({QUORVEL_ANALYSE, "--positions", option}, setup);
        close(in[0]);
        close(out[1]);
        // A position searched, then one over.
        const std::string line = late + '\n';
        ASSERT_EQ(write(in[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
        const std::string first = FirstLine(out[0]);
        EXPECT_EQ(first.substr(0, late.size() + 1), late + ' ') << first;
        EXPECT_EQ(first.back(), '\n') << first;
        ASSERT_EQ(write(in[1], "1212121\n", 8), 8);
        const std::string second = FirstLine(out[0]);
        EXPECT_EQ(second, option == std::string("--line") ? "1212121 -18 -\n" : "1212121 -\n");
        close(in[1]);
        EXPECT_EQ(Finish(child).Status, 0);
        close(out[0]);
    }
}

TEST_F(AnalyseTest, LineAndComputerGoAloneWithPositions) {
    struct TCase {
        std::vector<std::string> Args;
        std::string Message;
    };
    const std::vector<TCase> cases = {
        {{"--line"}, "--columns, --stats, --line et --computer vont avec --positions"},
        {{"--computer", "fort", "x.qrv"}, "--columns, --stats, --line et --computer vont"},
        {{"--positions", "--line", "--columns"}, "--line et --computer vont seuls avec"},
        {{"--positions", "--computer", "fort", "--stats"}, "--line et --computer vont seuls"},
        {{"--positions", "--line", "--computer", "fort"}, "--line et --computer vont seuls"},
        {{"--positions", "--computer"}, "--computer attend un niveau"},
        {{"--positions", "--computer", "expert"}, "niveau inconnu : expert"},
        {{"--positions", "--computer", "fort:"}, "graine incorrecte : "},
        {{"--positions", "--computer", "fort:-1"}, "graine incorrecte : -1"},
        {{"--positions", "--computer", "fort:99999999999999999999"}, "graine incorrecte"},
    };
    for (const TCase& c : cases) {
        const TRun run = Run(c.Args, "-\n");
        EXPECT_EQ(run.Status, 2) << c.Message;
        EXPECT_NE(run.Err.find("quorvel-analyse: " + c.Message), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("Usage : quorvel-analyse"), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, "") << c.Message;
    }
}

} // namespace
} // namespace Quorvel
