// SPDX-License-Identifier: GPL-3.0-or-later
// The built quorvel-analyse run on saved games and move strings, its output read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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

class AnalyseTest : public ::testing::Test {
protected:
    fs::path Folder;

    void SetUp() override {
        char name[] = "/tmp/quorvel-analyse-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        Folder = name;
    }
    void TearDown() override { fs::remove_all(Folder); }

    // Runs Program with Args, Input on its standard input; pipes, not a terminal.
    TRun Run(const std::vector<std::string>& Args, const std::string& Input = "",
             const char* Program = QUORVEL_ANALYSE) {
        const fs::path in = Folder / "stdin", out = Folder / "stdout", err = Folder / "stderr";
        std::ofstream(in, std::ios::binary) << Input;
        std::vector<char*> argv{const_cast<char*>(Program)};
        for (const std::string& arg : Args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            const int fds[3] = {open(in.c_str(), O_RDONLY),
                                open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                                open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)};
            for (int i = 0; i < 3; ++i) {
                dup2(fds[i], i);
            }
            execv(Program, argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        TRun run;
        run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.Out = ReadText(out);
        run.Err = ReadText(err);
        return run;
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
    EXPECT_NE(json.Out.find("\"decisive\": " + std::to_string(mistake) + "\n"), std::string::npos)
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

// Files that cannot be read give the game's own texts and exit status 2, and nothing on
// standard output; so do bad command lines, with the usage.
TEST_F(AnalyseTest, UnreadableFilesAndBadOptions) {
    const fs::path whole = SaveFile("whole.qrv", {4}, "A", "B");
    const fs::path shortFile = Folder / "short.qrv";
    fs::copy_file(whole, shortFile);
    fs::resize_file(shortFile, 93);
    struct TCase {
        std::vector<std::string> Args;
        std::string Message;
    };
    const std::vector<TCase> cases = {
        {{(Folder / "missing.qrv").string()}, "Fichier introuvable"},
        {{shortFile.string()}, "Lecture au-delà de la fin de fichier"},
        {{(Folder / "none" / "x.qrv").string()}, "Nom de fichier incorrect"},
        {{"--json", Folder.string()}, "Accès au fichier refusé"},
        {{"--bogus", whole.string()}, "Usage : quorvel-analyse"},
        {{}, "Usage : quorvel-analyse"},
        {{"--coup", "x", whole.string()}, "Usage : quorvel-analyse"},
        {{"--coup", "2", whole.string()}, "la partie n'a que 1 coup"},
        {{"--columns", whole.string()}, "Usage : quorvel-analyse"},
        {{whole.string(), whole.string()}, "Usage : quorvel-analyse"},
    };
    for (const TCase& c : cases) {
        const TRun run = Run(c.Args);
        EXPECT_EQ(run.Status, 2) << c.Message;
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, "") << c.Message;
    }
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
    // Player 1 made four with its 4th ball: the side to move lost, to the 4th ball.
    scores.push_back("1212121 -18");
    columns.push_back("1212121 - - - - - - -");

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

} // namespace
} // namespace Quorvel
