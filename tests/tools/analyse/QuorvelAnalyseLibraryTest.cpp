// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-analyse's puzzles, collection and library, run as a user runs it, each run with its
// own data folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "UQuorvelLibrary.h"
#include "UQuorvelPuzzleCollection.h"

namespace Quorvel {
namespace {

namespace fs = std::filesystem;

// Each test here starts a built program in a child process and checks its exit status, standard
// output and standard error. Saved games are written byte by byte into a temporary folder, and the
// output comes back through two files there into a TRun. Text output is compared line by line or
// as a whole, while JSON output goes through a second child, a Python interpreter that evaluates a
// condition on it. The library tests prepare the data folder first, then let the program find it
// through XDG_DATA_HOME.
struct TRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Reads in binary, so the bytes come back unchanged; a file that can't be opened gives an empty
// string.
std::string ReadText(const fs::path& Path) {
    std::ifstream in(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A last line without its line end counts like the others, so this can't tell whether the output
// ended with one. Empty text gives no lines.
std::vector<std::string> Lines(const std::string& Text) {
    std::vector<std::string> lines;
    std::istringstream in(Text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// GoogleTest builds a new fixture for each test, so no library passes from one test to the next,
// but the runs within a test share the same data folder.
class AnalyseLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "quorvel-analyse-XXXXXX").string();
        // mkdtemp replaces the X's inside name itself, so Folder can only be set after it.
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        Folder = name;
        // Only named, not created: a test relies on the folder being absent until something makes
        // it.
        Data = Folder / "data";
    }
    void TearDown() override { fs::remove_all(Folder); }

    // Program with Args, its data folder Data, its outputs in files.
    TRun Run(const std::vector<std::string>& Args, const char* Program = QUORVEL_ANALYSE) {
        std::vector<std::string> all{Program};
        all.insert(all.end(), Args.begin(), Args.end());
        // argv points into the strings of all, so all must not change between here and execv.
        std::vector<char*> argv;
        for (std::string& arg : all) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        // Every run truncates and reuses these two files; earlier results survive because TRun
        // holds copies of the text.
        const fs::path out = Folder / "stdout", err = Folder / "stderr";
        const std::string data = Data.string();
        const pid_t child = fork();
        if (child == 0) {
            // With an empty standard input, a program that reads it meets the end at once instead
            // of waiting on the terminal.
            dup2(open("/dev/null", O_RDONLY), 0);
            dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
            dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
            setenv("XDG_DATA_HOME", data.c_str(), 1);
            execv(argv[0], argv.data());
            // Reached only if execv fails. _exit leaves without running the test program's exit
            // handlers or flushing its copied buffers.
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // The files are read only after waitpid, when the child has finished writing. A child
        // ended by a signal gives 128, whichever signal it was.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : 128, ReadText(out), ReadText(err)};
    }

    // A saved game of these moves and names.
    fs::path SaveFile(const std::vector<int>& Moves, const std::string& Name1,
                      const std::string& Name2) {
        // The record is 94 bytes: 42 for the moves, then 1 + 25 for each name. "Marc" becomes the
        // byte 4, its four letters and 21 zeros. Names must fit in 25 bytes and moves in 42.
        std::string record;
        for (const int column : Moves) {
            // The column is stored as the byte value 1 to 7, not as a digit character.
            record += static_cast<char>(column);
        }
        record.resize(42, '\0');
        for (const std::string& name : {Name1, Name2}) {
            record += static_cast<char>(name.size());
            record += name;
            record.resize(record.size() + 25 - name.size(), '\0');
        }
        // The name is fixed, so a second call in the same test replaces the first game.
        const fs::path path = Folder / "GAME.QRV";
        std::ofstream(path, std::ios::binary) << record;
        return path;
    }

    // The JSON read by Python's json module; Check, a Python expression over it named j,
    // must hold.
    void ExpectJson(const std::string& Json, const std::string& Check) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Python opens it.
        std::ofstream(Folder / "out.json", std::ios::binary) << Json;
        // Python exits with 1 when the expression is false, and also when the JSON can't be parsed
        // or the expression raises an exception.
        const TRun run = Run({"-c",
                              "import json,sys; j = json.load(open(sys.argv[1])); "
                              "sys.exit(0 if (" +
                                  Check + ") else 1)",
                              (Folder / "out.json").string()},
                             QUORVEL_PYTHON);
        EXPECT_EQ(run.Status, 0) << Check << '\n' << Json << run.Err;
    }

    fs::path Folder;
    fs::path Data;
};

// The game of the README: Zoé and Marc each had one column to keep the win several times.
const std::vector<int> ReadmeMoves{4, 4, 3, 5, 5, 2, 6, 3, 3, 6, 2, 5, 5, 4, 4, 6, 6, 1, 1, 7, 5};

TEST_F(AnalyseLibraryTest, PuzzlesOfAGameInTextAndJson) {
    const fs::path game = SaveFile(ReadmeMoves, "Zo\xe9", "Marc");
    const TRun text = Run({"--puzzles", game.string()});
    ASSERT_EQ(text.Status, 0) << text.Err;
    const std::vector<std::string> lines = Lines(text.Out);
    // Each line holds the moves so far, the column to find and its score. "44 4 1" is the position
    // after two moves, so it concerns move 3.
    EXPECT_EQ(lines, (std::vector<std::string>{"44 4 1", "443552 4 2", "44355263 4 3",
                                               "443552633 4 4", "4435526336 4 4", "44355263362 4 2",
                                               "443552633625 4 4", "4435526336255 3 2"}));
    // The printed puzzles are also proved by the solver, independently of the expected list.
    TSolver solver(20);
    for (const std::string& line : lines) {
        EXPECT_TRUE(ProvePuzzle(solver, *ParsePuzzleLine(line))) << line;
    }
    const TRun json = Run({"--puzzles", "--json", game.string()});
    ASSERT_EQ(json.Status, 0) << json.Err;
    // The last position has 13 balls, so the puzzle is move 14, an even number and therefore
    // Marc's; he played 4 where 3 was the answer.
    ExpectJson(json.Out, "len(j) == 8 and j[7] == {'position': '4435526336255', 'column': 3, "
                         "'score': 2, 'number': 14, 'player': 'Marc', 'played': 4} and "
                         "j[0]['player'] == 'Zoé' and j[0]['number'] == 3");
    // A game without any: nothing, and success.
    const TRun none = Run({"--puzzles", SaveFile({}, "", "").string()});
    EXPECT_EQ(none.Status, 0);
    EXPECT_EQ(none.Out, "");
}

TEST_F(AnalyseLibraryTest, CollectionAsItIsBuiltIn) {
    const TRun text = Run({"--puzzles", "--collection"});
    ASSERT_EQ(text.Status, 0) << text.Err;
    EXPECT_EQ(text.Out, PuzzleCollectionText());
    const TRun json = Run({"--puzzles", "--collection", "--json"});
    ASSERT_EQ(json.Status, 0) << json.Err;
    const TPuzzle& first = PuzzleCollection().front();
    ExpectJson(json.Out, "len(j) == " + std::to_string(PuzzleCollection().size()) +
                             " and j[0]['column'] == " + std::to_string(first.Column) +
                             " and j[0]['distance'] == 1 and j[-1]['distance'] == 0");
}

TEST_F(AnalyseLibraryTest, LibraryListsTheRecordedGames) {
    // No library yet: nothing listed, and none made.
    const TRun empty = Run({"--library"});
    EXPECT_EQ(empty.Status, 0) << empty.Err;
    EXPECT_EQ(empty.Out, "");
    EXPECT_FALSE(fs::exists(Data));
    {
        // The inner block destroys the library object before the program opens the same file.
        TLibrary library((Data / "quorvel" / "quorvel.sqlite").string());
        TGame game{ReadmeMoves, "Zo\xe9", "Marc"};
        library.RecordGame(ReviewGame(game), "2026-12-12T10:00:00Z");
        // Keeps the first nine moves, 443552633, which gives an unfinished game beside the
        // complete one.
        game.Moves.resize(9);
        library.RecordGame(ReviewGame(game), "2026-12-13T10:00:00Z");
    }
    const TRun text = Run({"--library"});
    ASSERT_EQ(text.Status, 0) << text.Err;
    // The game with the later date, also recorded last, comes first.
    EXPECT_EQ(Lines(text.Out),
              (std::vector<std::string>{
                  "2026-12-13T10:00:00Z  Zoé contre Marc  partie inachevée après 9 coups  "
                  "26,5 %  37,3 %  443552633",
                  "2026-12-12T10:00:00Z  Zoé contre Marc  Zoé gagne au coup 21  35,6 %  16,8 %  "
                  "443552633625544661175"}))
        << text.Out;
    const TRun json = Run({"--library", "--json"});
    ASSERT_EQ(json.Status, 0) << json.Err;
    // The older, complete game is therefore j[1]. Its accuracies are JSON numbers with a point,
    // where the French text has a comma.
    ExpectJson(json.Out, "len(j) == 2 and j[1]['players'] == ['Zoé', 'Marc'] and "
                         "j[1]['result'] == 'player1' and j[1]['accuracy'] == [35.6, 16.8] and "
                         "j[1]['moves'] == '443552633625544661175' and "
                         "j[1]['recorded'] == '2026-12-12T10:00:00Z'");
}

TEST_F(AnalyseLibraryTest, DamagedLibraryIsMovedAsideAndSaidSo) {
    fs::create_directories(Data / "quorvel");
    // 900 letters x have no SQLite header, so the file can't be opened as a database.
    std::ofstream(Data / "quorvel" / "quorvel.sqlite", std::ios::binary) << std::string(900, 'x');
    const TRun run = Run({"--library"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("mise de côté sous le nom « quorvel.sqlite.endommagee-"),
              std::string::npos)
        << run.Err;
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(Data / "quorvel")) {
        // Adds 1 only when both the name and the content match: the damaged file must be kept byte
        // for byte, and exactly once.
        aside += entry.path().filename().string().starts_with("quorvel.sqlite.endommagee-") &&
                 ReadText(entry.path()) == std::string(900, 'x');
    }
    EXPECT_EQ(aside, 1);
}

TEST_F(AnalyseLibraryTest, WhatGoesWithTheNewOptions) {
    const std::string game = SaveFile(ReadmeMoves, "", "").string();
    // --puzzles needs either a game or --collection, not both, and --library takes no game.
    const std::vector<std::vector<std::string>> refused = {
        {"--library", game},
        {"--library", "--puzzles"},
        {"--library", "--coup", "3"},
        {"--collection"},
        {"--puzzles", "--collection", game},
        {"--puzzles", "--positions"},
        {"--puzzles", "--coup", "3", game},
        {"--puzzles"},
    };
    for (const std::vector<std::string>& args : refused) {
        const TRun run = Run(args);
        EXPECT_EQ(run.Status, 2) << args[0] << ' ' << args[1];
        EXPECT_NE(run.Err.find("Usage : "), std::string::npos) << args[0] << ' ' << args[1];
    }
    const TRun help = Run({"--help"});
    for (const char* option : {"--puzzles", "--collection", "--library"}) {
        EXPECT_NE(help.Out.find(option), std::string::npos) << option;
    }
}

} // namespace
} // namespace Quorvel
