// SPDX-License-Identifier: GPL-3.0-or-later
// The game library over SQLite, each test with its database in a folder of its own: records,
// searches, tries and ratings, and what happens to the file when a process dies, the disk is
// full, or the file is damaged.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include <csignal>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "UQuorvelLibrary.h"

namespace Quorvel {
namespace {

namespace fs = std::filesystem;

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quorvel-library-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Folder = pattern;
        Path = (Folder / "quorvel" / "quorvel.sqlite").string();
    }
    void TearDown() override { fs::remove_all(Folder); }

    static std::string Bytes(const fs::path& File) {
        std::ifstream in(File, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The files in the database's folder beside it.
    std::vector<fs::path> Aside() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(fs::path(Path).parent_path())) {
            if (entry.path().filename().string().starts_with("quorvel.sqlite.endommagee-")) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    fs::path Folder;
    std::string Path;
};

// Player 2 leaves column 1 open at move 6; every position is in the book.
const TGame OpenColumn{{1, 2, 1, 2, 1, 2, 1}, "Zo\xe9", "Marc"};
const TGame Other{{4, 4, 3, 5, 5, 2, 6, 3, 3}, "Ana", "Zo\xe9"};

TEST_F(LibraryTest, RecordsAGameOnceAndKeepsItsFirstDate) {
    TLibrary library(Path);
    ASSERT_TRUE(library.Usable()) << library.Notice();
    EXPECT_EQ(library.Notice(), "");
    const TGameReview review = ReviewGame(OpenColumn);
    const std::int64_t id = library.RecordGame(review, "2026-12-12T10:00:00Z");
    EXPECT_EQ(library.RecordGame(review, "2026-12-20T10:00:00Z"), id);
    const std::vector<TLibraryGame> games = library.Games();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].Game, OpenColumn);
    EXPECT_EQ(games[0].FirstRecorded, "2026-12-12T10:00:00Z");
    EXPECT_EQ(games[0].Result, TReviewResult::Player1);
    EXPECT_EQ(games[0].Accuracy[0], Accuracy(review, 1));
    EXPECT_EQ(games[0].Accuracy[1], Accuracy(review, 2));
    // The same moves under other names are another game.
    TGameReview renamed = review;
    renamed.Game.Player2Name = "Bo";
    EXPECT_NE(library.RecordGame(renamed), id);
}

// A recorded review opens again judged from its scores, with no search at all.
TEST_F(LibraryTest, OpensARecordedReviewWithoutSearching) {
    TGameReview review;
    {
        TLibrary library(Path);
        int searched = 0;
        review = ReviewRecorded(library, Other, {}, &searched);
        EXPECT_EQ(searched, 9);
    }
    TLibrary again(Path);
    int searched = -1;
    const TGameReview recorded = ReviewRecorded(again, Other, {}, &searched);
    EXPECT_EQ(searched, 0);
    ASSERT_EQ(recorded.Moves.size(), review.Moves.size());
    EXPECT_TRUE(recorded.Complete);
    EXPECT_EQ(recorded.Decisive, review.Decisive);
    for (std::size_t i = 0; i < review.Moves.size(); ++i) {
        EXPECT_EQ(recorded.Moves[i].Scores, review.Moves[i].Scores);
        EXPECT_EQ(recorded.Moves[i].Grade, review.Moves[i].Grade);
        EXPECT_EQ(recorded.Moves[i].Verdict, review.Moves[i].Verdict);
    }
    // A review stopped part-way is kept but not taken for a complete one.
    TGameReview partial = ReviewGame(OpenColumn);
    partial.Moves[2].Scored = false;
    partial.Complete = false;
    again.RecordGame(partial);
    EXPECT_FALSE(again.RecordedReview(OpenColumn));
    again.RecordGame(ReviewGame(OpenColumn)); // the missing scores come in
    EXPECT_TRUE(again.RecordedReview(OpenColumn));
}

TEST_F(LibraryTest, SearchesByNameSortsAndRemoves) {
    TLibrary library(Path);
    const std::int64_t first = library.RecordGame(ReviewGame(OpenColumn), "2026-12-01T10:00:00Z");
    const std::int64_t second = library.RecordGame(ReviewGame(Other), "2026-12-02T10:00:00Z");
    const auto ids = [&](const TLibraryQuery& Query) {
        std::vector<std::int64_t> found;
        for (const TLibraryGame& game : library.Games(Query)) {
            found.push_back(game.Id);
        }
        return found;
    };
    using TIds = std::vector<std::int64_t>;
    EXPECT_EQ(ids({}), (TIds{second, first}));
    EXPECT_EQ(ids({"", TLibrarySort::OldestFirst}), (TIds{first, second}));
    EXPECT_EQ(ids({"zo", TLibrarySort::NewestFirst}), (TIds{second, first})); // "Zoé" both times
    EXPECT_EQ(ids({"MARC", TLibrarySort::NewestFirst}), (TIds{first}));
    EXPECT_EQ(ids({"%", TLibrarySort::NewestFirst}), TIds{}); // no wildcard from the player
    const std::vector<TLibraryGame> byAccuracy =
        library.Games({"", TLibrarySort::BestAccuracyFirst});
    const auto best = [](const TLibraryGame& G) {
        return std::max(G.Accuracy[0].value_or(-1), G.Accuracy[1].value_or(-1));
    };
    ASSERT_EQ(byAccuracy.size(), 2u);
    EXPECT_GE(best(byAccuracy[0]), best(byAccuracy[1]));
    const std::vector<TAccuracyPoint> zoe = library.AccuracyOverTime("Zoé");
    ASSERT_EQ(zoe.size(), 2u);
    EXPECT_EQ(zoe[0].Game, first);
    EXPECT_EQ(zoe[1].Accuracy, *library.Games({"Ana"})[0].Accuracy[1]);

    EXPECT_TRUE(library.RemoveGame(first));
    EXPECT_FALSE(library.RemoveGame(first));
    EXPECT_EQ(ids({}), (TIds{second}));
    EXPECT_FALSE(library.RecordedReview(OpenColumn));
}

TEST_F(LibraryTest, RatesTriesAndKeepsTheNameAtTheKeyboard) {
    const TPuzzle puzzle{"112233", 4, 18};
    {
        TLibrary library(Path);
        EXPECT_EQ(library.KeyboardName(), "");
        library.SetKeyboardName("Zoé");
        const TRating won = library.RecordTry("Zoé", puzzle, true, 4.5, "2026-12-01T10:00:00Z");
        EXPECT_GT(won.Rating, TRating().Rating);
        const TRating lost = library.RecordTry("Zoé", puzzle, false, 9, "2026-12-02T10:00:00Z");
        EXPECT_LT(lost.Rating, won.Rating);
        EXPECT_EQ(library.RatingOf("Marc").Rating, TRating().Rating);
    }
    TLibrary again(Path);
    EXPECT_EQ(again.KeyboardName(), "Zoé");
    const std::vector<TPuzzleTry> tries = again.Tries("Zoé");
    ASSERT_EQ(tries.size(), 2u);
    EXPECT_TRUE(tries[0].Solved);
    EXPECT_EQ(tries[0].Puzzle, puzzle);
    EXPECT_EQ(tries[0].Seconds, 4.5);
    EXPECT_EQ(tries[1].When, "2026-12-02T10:00:00Z");
    EXPECT_EQ(again.RatingOf("Zoé").Rating, tries[1].RatingAfter.Rating);
    EXPECT_EQ(tries[0].RatingAfter.Rating,
              Rated(TRating(), {{PuzzleRating(BandOf(puzzle)), 1}}).Rating);
}

TEST(LibraryPath, FollowsXdgDataHome) {
    // The variables as they were, put back at the end.
    struct TSaved {
        const char* Name;
        std::optional<std::string> Value;
    };
    std::vector<TSaved> saved;
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
        const char* value = std::getenv(name);
        saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    setenv("XDG_DATA_HOME", "/data/here", 1);
    EXPECT_EQ(TLibrary::DefaultPath(), "/data/here/quorvel/quorvel.sqlite");
    setenv("HOME", "/home/zoe", 1);
    for (const char* ignored : {"relative", ""}) { // not absolute: ignored, as XDG says
        setenv("XDG_DATA_HOME", ignored, 1);
        EXPECT_EQ(TLibrary::DefaultPath(), "/home/zoe/.local/share/quorvel/quorvel.sqlite");
    }
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(TLibrary::DefaultPath(), "/home/zoe/.local/share/quorvel/quorvel.sqlite");
    for (const TSaved& variable : saved) {
        if (variable.Value) {
            setenv(variable.Name, variable.Value->c_str(), 1);
        } else {
            unsetenv(variable.Name);
        }
    }
}

// A file that is not a database, or one whose pages are damaged, is moved aside byte for
// byte, the player told where, and a new library is started.
TEST_F(LibraryTest, MovesADamagedFileAsideAndStartsAgain) {
    const auto damage = [&](int Case) {
        fs::create_directories(fs::path(Path).parent_path());
        if (Case == 0) {
            std::ofstream(Path, std::ios::binary) << std::string(5000, 'x');
            return;
        }
        {
            TLibrary library(Path);
            for (int i = 0; i < 30; ++i) {
                library.RecordTry("Zoé", {"112233", 4, 18}, i % 2 == 0, i);
            }
        }
        // Every page past the first, the schema's, overwritten: the header still says SQLite.
        const auto size = fs::file_size(Path);
        std::fstream file(Path, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(4096);
        file << std::string(size - 4096, '\x7f');
    };
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c == 0 ? "not a database" : "damaged pages");
        fs::remove_all(fs::path(Path).parent_path());
        damage(c);
        const std::string before = Bytes(Path);
        TLibrary library(Path);
        ASSERT_TRUE(library.Usable()) << library.Notice();
        const std::vector<fs::path> aside = Aside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(library.MovedAside(), aside[0].string());
        EXPECT_EQ(Bytes(aside[0]), before);
        EXPECT_NE(library.Notice().find("endommagée"), std::string::npos) << library.Notice();
        EXPECT_NE(library.Notice().find(aside[0].filename().string()), std::string::npos);
        EXPECT_NE(library.Notice().find("une nouvelle a été commencée"), std::string::npos);
        EXPECT_EQ(library.Tries("Zoé").size(), 0u);
        library.RecordTry("Zoé", {"112233", 4, 18}, true, 1);
    }
}

// A library from a newer version is left as it is, not moved aside, not written.
TEST_F(LibraryTest, LeavesANewerLibraryAlone) {
    {
        TLibrary library(Path);
        library.SetKeyboardName("Zoé");
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Path.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    TLibrary library(Path);
    EXPECT_FALSE(library.Usable());
    EXPECT_NE(library.Notice().find("version plus récente"), std::string::npos);
    EXPECT_TRUE(Aside().empty());
    EXPECT_THROW(library.SetKeyboardName("Marc"), ELibraryError);
}

// Tries written by a child process, each reported on a pipe once committed.
struct TChild {
    pid_t Pid;
    int Committed; // read end
};
TChild TryInChild(const std::string& Path, const std::string& Player, int Tries,
                  rlim_t FileLimit = RLIM_INFINITY) {
    int pipeFds[2];
    EXPECT_EQ(pipe(pipeFds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        if (FileLimit != RLIM_INFINITY) {
            signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG instead
            const rlimit limit{FileLimit, FileLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        int status = 0;
        try {
            TLibrary library(Path);
            if (!library.Notice().empty()) {
                std::fprintf(stderr, "%s\n", library.Notice().c_str());
            }
            for (int i = 0; i < Tries; ++i) {
                library.RecordTry(Player, {"112233", 4, 18}, i % 3 != 0, i);
                const char one = 1;
                if (write(pipeFds[1], &one, 1) != 1) {
                    _exit(3);
                }
            }
        } catch (const ELibraryError& Error) {
            const std::string what = Error.what();
            std::fprintf(stderr, "%s\n", what.c_str());
            status = what.find("bibliothèque de parties : ") == 0 ? 4 : 5;
        }
        _exit(status);
    }
    close(pipeFds[1]);
    return {pid, pipeFds[0]};
}

int CountCommitted(int Fd, int Least = -1) { // reads until Least, or to the end
    int count = 0;
    char byte;
    while ((Least < 0 || count < Least) && read(Fd, &byte, 1) == 1) {
        ++count;
    }
    return count;
}

TEST_F(LibraryTest, KillDuringATryLosesAtMostThatTry) {
    TChild child = TryInChild(Path, "Zoé", 1'000'000);
    const int seen = CountCommitted(child.Committed, 40);
    ASSERT_EQ(seen, 40);
    kill(child.Pid, SIGKILL);
    int status = 0;
    waitpid(child.Pid, &status, 0);
    const int committed = seen + CountCommitted(child.Committed);
    close(child.Committed);
    EXPECT_TRUE(WIFSIGNALED(status));
    TLibrary library(Path);
    ASSERT_TRUE(library.Usable());
    EXPECT_EQ(library.Notice(), "");
    const std::vector<TPuzzleTry> tries = library.Tries("Zoé");
    // Every try reported committed is there; at most the one in progress besides.
    EXPECT_GE(tries.size(), static_cast<std::size_t>(committed));
    EXPECT_LE(tries.size(), static_cast<std::size_t>(committed) + 1);
    EXPECT_EQ(library.RatingOf("Zoé").Rating, tries.back().RatingAfter.Rating);
}

// A disk that fills up (the file size limit stands for it) fails the write in French and
// keeps every try before it.
TEST_F(LibraryTest, FullDiskKeepsWhatWasCommitted) {
    {
        TLibrary library(Path); // made before the limit
    }
    const auto size = fs::file_size(Path);
    TChild child = TryInChild(Path, "Zoé", 1'000'000, size + 64 * 1024);
    const int committed = CountCommitted(child.Committed);
    close(child.Committed);
    int status = 0;
    waitpid(child.Pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 4); // the library's own error, not a crash
    EXPECT_GT(committed, 0);
    TLibrary library(Path);
    ASSERT_TRUE(library.Usable());
    EXPECT_EQ(library.Notice(), "");
    EXPECT_EQ(library.Tries("Zoé").size(), static_cast<std::size_t>(committed));
}

// Two processes making the library and writing to it at once: every try of each is kept, and
// neither takes the other's new file for a damaged one.
TEST_F(LibraryTest, TwoProcessesShareTheFile) {
    TChild zoe = TryInChild(Path, "Zoé", 60);
    TChild marc = TryInChild(Path, "Marc", 60);
    for (TChild* child : {&zoe, &marc}) {
        EXPECT_EQ(CountCommitted(child->Committed), 60);
        close(child->Committed);
        int status = 0;
        waitpid(child->Pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    TLibrary library(Path);
    EXPECT_TRUE(Aside().empty());
    EXPECT_EQ(library.Tries("Zoé").size(), 60u);
    EXPECT_EQ(library.Tries("Marc").size(), 60u);
}

} // namespace
} // namespace Quorvel
