// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "StorageTestHelpers.h"

using namespace Quorvel;
using namespace Quorvel::Test;
namespace fs = std::filesystem;

namespace {

class SavedGame : public TempFolderTest {};

} // namespace

// The file is the move list then two length-prefixed 25-byte names, nothing else.
TEST_F(SavedGame, OneMoveGameHasTheExactBytes) {
    Play("4");
    SaveGame(PathOf("GAME.QRV"));

    Bytes expected(94, 0);
    expected[0] = 4;
    expected[42] = 8;
    const std::string one = "Joueur 1", two = "Joueur 2";
    std::copy(one.begin(), one.end(), expected.begin() + 43);
    expected[68] = 8;
    std::copy(two.begin(), two.end(), expected.begin() + 69);
    EXPECT_EQ(ReadBytes(PathOf("GAME.QRV")), expected);
}

// Names survive a round trip byte for byte, whatever their length or bytes.
TEST_F(SavedGame, NamesRoundTrip) {
    const std::string cases[][2] = {
        {"", ""},
        {"Abcdefghijklmnopqrstuvwxy", "0123456789012345678901234"},
        {"Ren\xe9\x20\x80\xff", "\x9c\x01"},
    };
    for (const auto& names : cases) {
        Player1Name = names[0];
        Player2Name = names[1];
        SaveGame(PathOf("names.qrv"));
        const Bytes bytes = ReadBytes(PathOf("names.qrv"));
        EXPECT_EQ(bytes.size(), 94u);
        EXPECT_EQ(bytes[42], names[0].size());
        EXPECT_EQ(bytes[68], names[1].size());
        Player1Name = Player2Name = "changed";
        LoadGame(PathOf("names.qrv"));
        EXPECT_EQ(Player1Name, names[0]);
        EXPECT_EQ(Player2Name, names[1]);
    }
}

namespace {

struct LoadCase {
    const char* Name;
    Bytes File;
    int MoveCount;
    const char* Picture;
    friend void PrintTo(const LoadCase& Case, std::ostream* Out) { *Out << Case.Name; }
};

const LoadCase LoadCases[] = {
    {"ZerosBetweenMovesAreSkipped", Record({3, 0, 0, 5}), 2,
     ".......\n.......\n.......\n.......\n.......\n..x.o..\n"},
    {"SeventhBallInAFullColumnIsNotRecorded", Record({1, 1, 1, 1, 1, 1, 1}), 6,
     "o......\nx......\no......\nx......\no......\nx......\n"},
    {"ColumnBytesOffTheBoardPlaceNothing", Record({8, 4, 255, 0, 9, 4, 200, 7, 128}), 3,
     ".......\n.......\n.......\n.......\n...o...\n...x..x\n"},
    {"GameGoingOnAfterAWinIsReplayedWhole", Record({1, 2, 1, 2, 1, 2, 1, 2, 3}), 9,
     ".......\n.......\nxo.....\nxo.....\nxo.....\nxox....\n"},
};

class LoadFixture : public TempFolderTest, public ::testing::WithParamInterface<LoadCase> {};

} // namespace

TEST_P(LoadFixture, RebuildsTheBoardByReplay) {
    WriteBytes(PathOf("fixture.qrv"), GetParam().File);
    Play("7777");
    LoadGame(PathOf("fixture.qrv"));
    EXPECT_EQ(BoardPicture(), GetParam().Picture);
    EXPECT_EQ(MoveCount, GetParam().MoveCount);
    EXPECT_EQ(RedoLimit, GetParam().MoveCount) << "nothing is left to redo";
    EXPECT_EQ(BallsOnBoard(), GetParam().MoveCount);
    EXPECT_EQ(Player1Name, "A");
    EXPECT_EQ(Player2Name, "B");
}

INSTANTIATE_TEST_SUITE_P(Files, LoadFixture, ::testing::ValuesIn(LoadCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(SavedGame, NameLengthAboveTwentyFiveIsCut) {
    Bytes file = Record({2}, std::string(25, 'n'), "z");
    file[42] = 200;
    file[68] = 26;
    WriteBytes(PathOf("long.qrv"), file);
    LoadGame(PathOf("long.qrv"));
    EXPECT_EQ(Player1Name, std::string(25, 'n'));
    EXPECT_EQ(Player2Name, "z" + std::string(24, '\0'));
}

TEST_F(SavedGame, BytesAfterTheRecordAreIgnored) {
    Bytes file = Record({6, 6}, "Ann", "Bob");
    file.insert(file.end(), {1, 2, 3, 4, 5, 6, 7});
    WriteBytes(PathOf("long.qrv"), file);
    LoadGame(PathOf("long.qrv"));
    EXPECT_EQ(MoveCount, 2);
    EXPECT_EQ(Player2Name, "Bob");
}

// A short file fails on the read, before anything in the game changes.
TEST_F(SavedGame, ShortFileFailsAndChangesNothing) {
    Play("334");
    Player1Name = "Ann";
    const TGameSnapshot before;
    for (std::size_t size : {93u, 1u, 0u}) {
        Bytes file = Record({1, 2, 3});
        file.resize(size);
        WriteBytes(PathOf("short.qrv"), file);
        ExpectInOutError([&] { LoadGame(PathOf("short.qrv")); }, 100,
                         "Lecture au-delà de la fin de fichier");
        EXPECT_EQ(TGameSnapshot(), before) << size << " bytes";
    }
}

// Only the moves in force are saved, so a load gives back the position on screen.
TEST_F(SavedGame, SaveAfterUndoKeepsOnlyTheMovesInForce) {
    Play("3344556712");
    UndoMove();
    UndoMove();
    UndoMove();
    const std::string shown = BoardPicture();
    SaveGame(PathOf("undone.qrv"));

    const Bytes bytes = ReadBytes(PathOf("undone.qrv"));
    EXPECT_EQ(bytes[6], 6);
    EXPECT_EQ(bytes[7], 0) << "undone moves are not written";

    Play("1");
    SaveGame(PathOf("undone.qrv"));
    LoadGame(PathOf("undone.qrv"));
    EXPECT_EQ(MoveCount, 8);
    EXPECT_EQ(RedoLimit, 8);
    UndoMove();
    EXPECT_EQ(BoardPicture(), shown);
}

TEST_F(SavedGame, ExistingFileIsReplacedKeepingItsPermissions) {
    WriteBytes(PathOf("old.qrv"), Bytes(300, 9));
    ASSERT_EQ(::chmod(PathOf("old.qrv").c_str(), 0640), 0);
    Play("5");
    SaveGame(PathOf("old.qrv"));
    EXPECT_EQ(ReadBytes(PathOf("old.qrv")), Record({5}, "Joueur 1", "Joueur 2"));
    struct stat info {};
    ASSERT_EQ(::stat(PathOf("old.qrv").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder), {}), 1) << "no temporary file left";
}

TEST_F(SavedGame, NewFileHasNoExtensionAddedAndUsualPermissions) {
    const mode_t mask = ::umask(022);
    SaveGame(PathOf("plain"));
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(PathOf("plain").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_EQ(info.st_size, 94);
}

TEST_F(SavedGame, SaveThroughALinkReplacesTheFileItPointsAt) {
    fs::create_directory(Folder / "real");
    WriteBytes(PathOf("real/game.qrv"), Bytes(94, 0));
    fs::create_symlink("real/game.qrv", Folder / "link.qrv");
    Play("2");
    SaveGame(PathOf("link.qrv"));
    EXPECT_TRUE(fs::is_symlink(Folder / "link.qrv"));
    EXPECT_EQ(ReadBytes(PathOf("real/game.qrv"))[0], 2);
}

TEST_F(SavedGame, ReadOnlyFileLoads) {
    WriteBytes(PathOf("ro.qrv"), Record({4}));
    ASSERT_EQ(::chmod(PathOf("ro.qrv").c_str(), 0444), 0);
    LoadGame(PathOf("ro.qrv"));
    EXPECT_EQ(MoveCount, 1);
}

// Real failures of the file system, each with its code and text.
TEST_F(SavedGame, RealFailuresRaiseTheirCodes) {
    WriteBytes(PathOf("file"), Record({1}));
    fs::create_directory(Folder / "folder");
    fs::create_symlink("loop2", Folder / "loop1");
    fs::create_symlink("loop1", Folder / "loop2");
    Play("12");
    const TGameSnapshot before;
    struct Case {
        bool Save;
        std::string Path;
        int Code;
        const char* Text;
    };
    const Case cases[] = {
        {false, PathOf("missing.qrv"), 2, "Fichier introuvable"},
        {false, PathOf("nofolder/game.qrv"), 3, "Nom de fichier incorrect"},
        {false, PathOf("file/game.qrv"), 3, "Nom de fichier incorrect"},
        {false, PathOf("folder"), 5, "Accès au fichier refusé"},
        {true, PathOf("nofolder/game.qrv"), 3, "Nom de fichier incorrect"},
        {true, PathOf("file/game.qrv"), 3, "Nom de fichier incorrect"},
        {true, PathOf("folder"), 5, "Accès au fichier refusé"},
        {true, "/dev/full", 101, "Disque plein"},
        {false, PathOf("loop1"), 3, "Nom de fichier incorrect"},
        {true, PathOf("loop1"), 3, "Nom de fichier incorrect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.Save ? "save " : "load ") + c.Path);
        ExpectInOutError([&] { c.Save ? SaveGame(c.Path) : LoadGame(c.Path); }, c.Code, c.Text);
        EXPECT_EQ(TGameSnapshot(), before);
    }
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_TRUE(fs::is_directory(Folder / "folder"));
}

// The record routines are LoadGame and SaveGame without the game in force: the same bytes,
// the same errors, and the game left as it was.
TEST_F(SavedGame, RecordRoutinesLeaveTheGameAlone) {
    Play("12");
    const TGameSnapshot before;
    Bytes odd = Record({0, 9, 4, 255, 4}, std::string(25, 'x'), "Zo\xe9");
    odd[42] = 200; // a length the game cuts to 25
    WriteBytes(PathOf("odd.qrv"), odd);
    const TGameRecord read = ReadGameRecord(PathOf("odd.qrv"));
    Bytes bytes(sizeof read);
    std::memcpy(bytes.data(), &read, sizeof read);
    EXPECT_EQ(bytes, odd);
    WriteGameRecord(PathOf("copy.qrv"), read);
    EXPECT_EQ(ReadBytes(PathOf("copy.qrv")), odd);
    EXPECT_EQ(TGameSnapshot(), before);

    SaveGame(PathOf("saved.qrv"));
    WriteGameRecord(PathOf("made.qrv"), MakeGameRecord({1, 2}, "Joueur 1", "Joueur 2"));
    EXPECT_EQ(ReadBytes(PathOf("made.qrv")), ReadBytes(PathOf("saved.qrv")));

    WriteBytes(PathOf("short.qrv"), Bytes(93, 1));
    fs::create_directory(Folder / "folder");
    struct Case {
        bool Save;
        std::string Path;
        int Errno; // kept beside the game's code
    };
    const Case cases[] = {
        {false, PathOf("missing.qrv"), ENOENT},
        {false, PathOf("nofolder/x.qrv"), ENOENT},
        {false, PathOf("folder"), EISDIR},
        {false, PathOf("short.qrv"), 0},
        {true, PathOf("nofolder/x.qrv"), ENOENT},
        {true, PathOf("folder"), EISDIR},
        {true, "/dev/full", ENOSPC},
    };
    const TGameRecord record = MakeGameRecord({4}, "A", "B");
    for (const Case& c : cases) {
        SCOPED_TRACE((c.Save ? "save " : "load ") + c.Path);
        auto caught = [](const std::function<void()>& Action) {
            try {
                Action();
            } catch (const EInOutError& e) {
                return std::tuple(e.ErrorCode, std::string(e.what()), e.SystemError);
            }
            return std::tuple(0, std::string("no error"), 0);
        };
        const auto game = caught([&] { c.Save ? SaveGame(c.Path) : LoadGame(c.Path); });
        const auto routine = caught([&] {
            c.Save ? WriteGameRecord(c.Path, record) : static_cast<void>(ReadGameRecord(c.Path));
        });
        EXPECT_EQ(game, routine);
        EXPECT_NE(std::get<0>(routine), 0);
        EXPECT_EQ(std::get<2>(routine), c.Errno);
        EXPECT_EQ(TGameSnapshot(), before);
    }
}

TEST_F(SavedGame, SaveToADeviceWritesInPlace) {
    SaveGame("/dev/null");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// Names as long as the file system allows save and load like any other.
TEST_F(SavedGame, LongestNamesSaveAndLoad) {
    for (const std::size_t length : {244u, 250u, 255u}) {
        const std::string name = std::string(length - 4, 'n') + ".QRV";
        ResetGame();
        Play("52");
        SaveGame(PathOf(name));
        ResetGame();
        LoadGame(PathOf(name));
        EXPECT_EQ(MoveCount, 2) << length;
        SaveGame(PathOf(name)); // over the existing file
        EXPECT_EQ(ReadBytes(PathOf(name)), Record({5, 2}, "Joueur 1", "Joueur 2")) << length;
    }
}

// A named pipe with nobody at the other end: open and save return at once with an error.
TEST_F(SavedGame, PipeWithNoOneAtTheOtherEndNeverBlocks) {
    ASSERT_EQ(::mkfifo(PathOf("pipe.QRV").c_str(), 0644), 0);
    Play("12");
    const TChildResult load = RunInChild([&] { LoadGame(PathOf("pipe.QRV")); });
    EXPECT_TRUE(load.Finished) << "the open waited for a writer";
    EXPECT_EQ(load.Code, 100);
    EXPECT_EQ(load.Text, "Lecture au-delà de la fin de fichier");
    const TChildResult save = RunInChild([&] { SaveGame(PathOf("pipe.QRV")); });
    EXPECT_TRUE(save.Finished) << "the open waited for a reader";
    EXPECT_EQ(save.Code, ENXIO);
    EXPECT_EQ(save.Text, "Erreur E/S " + std::to_string(ENXIO));
    EXPECT_TRUE(fs::is_fifo(Folder / "pipe.QRV"));
}

// With the other end open, a pipe carries the record both ways.
TEST_F(SavedGame, PipeWithTheOtherEndOpenCarriesTheRecord) {
    ASSERT_EQ(::mkfifo(PathOf("pipe.QRV").c_str(), 0644), 0);
    const int reader = ::open(PathOf("pipe.QRV").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    Play("4");
    SaveGame(PathOf("pipe.QRV"));
    Bytes got(200);
    got.resize(static_cast<std::size_t>(std::max<ssize_t>(0, ::read(reader, got.data(), 200))));
    ::close(reader);
    EXPECT_EQ(got, Record({4}, "Joueur 1", "Joueur 2"));

    const int writer = ::open(PathOf("pipe.QRV").c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    const Bytes file = Record({5, 5}, "Ann", "Bob");
    ASSERT_EQ(::write(writer, file.data(), file.size()), 94);
    LoadGame(PathOf("pipe.QRV"));
    ::close(writer);
    EXPECT_EQ(MoveCount, 2);
    EXPECT_EQ(Player1Name, "Ann");
}

// A pipe whose reader leaves between the open and the write: the save fails with EPIPE, and
// the program goes on.
TEST_F(SavedGame, PipeWhoseReaderLeavesFailsTheSave) {
    ASSERT_EQ(::mkfifo(PathOf("pipe.QRV").c_str(), 0644), 0);
    Play("4");
    const TChildResult save = RunInChild([&] {
        static int Reader = -1;
        Reader = ::open(PathOf("pipe.QRV").c_str(), O_RDONLY | O_NONBLOCK);
        FileCalls.Open = [](const char* Path, int Flags, mode_t Mode) {
            const int Fd = SystemFileCalls.Open(Path, Flags, Mode);
            ::close(Reader); // the reader goes away once the save has the pipe open
            return Fd;
        };
        SaveGame(PathOf("pipe.QRV"));
    });
    EXPECT_TRUE(save.Finished) << "the save ended the program";
    EXPECT_EQ(save.Code, EPIPE);
    EXPECT_EQ(save.Text, "Erreur E/S " + std::to_string(EPIPE));
}

namespace {

// A folder another user may write, in which that user runs saves.
class SharedFolder : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        ASSERT_EQ(::chmod(Folder.c_str(), 0777), 0);
    }
    // As OtherUser when the tests run as root, as the test's own user otherwise.
    std::optional<uid_t> User() const {
        return ::geteuid() == 0 ? std::optional<uid_t>(OtherUser) : std::nullopt;
    }
};

} // namespace

// A file the user may not write is refused as by any program that opens it for writing,
// although the folder would let a rename replace it.
TEST_F(SharedFolder, FileTheUserMayNotWriteIsRefused) {
    const Bytes old = Record({7}, "Old", "File");
    WriteBytes(PathOf("mine.qrv"), old);
    ASSERT_EQ(::chmod(PathOf("mine.qrv").c_str(), 0444), 0);
    WriteBytes(PathOf("theirs.qrv"), old);
    ASSERT_EQ(::chmod(PathOf("theirs.qrv").c_str(), 0644), 0);
    if (User()) {
        ASSERT_EQ(::chown(PathOf("mine.qrv").c_str(), *User(), *User()), 0);
    }
    Play("3");
    std::vector<std::string> files{"mine.qrv"};
    if (User()) {
        files.push_back("theirs.qrv"); // root's file, in a folder the other user may write
    }
    for (const std::string& name : files) {
        const TChildResult result = RunInChild([&] { SaveGame(PathOf(name)); }, User());
        ASSERT_TRUE(result.Finished) << name;
        EXPECT_EQ(result.Code, 5) << name;
        EXPECT_EQ(result.Text, "Accès au fichier refusé");
        EXPECT_EQ(ReadBytes(PathOf(name)), old) << name;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder), {}), 2) << "no temporary file left";

    // The same user still saves a new file, and then replaces it.
    for (int round = 0; round < 2; ++round) {
        const TChildResult result = RunInChild([&] { SaveGame(PathOf("new.qrv")); }, User());
        ASSERT_TRUE(result.Finished);
        EXPECT_EQ(result.Code, 0) << result.Text;
    }
    EXPECT_EQ(ReadBytes(PathOf("new.qrv")), Record({3}, "Joueur 1", "Joueur 2"));
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder), {}), 3);
}

// Written in place in a folder that refuses new files, a save that the file size limit cuts
// short puts the old bytes back: never the new moves with the old names. SIGXFSZ is ignored as
// a shell's "ulimit -f" is usually run, or left to end the program, which the save holds off.
TEST_F(SharedFolder, SaveCutShortInAClosedFolderKeepsTheOldFile) {
    struct TCase {
        const char* What;
        Bytes Old;
        rlim_t Limit;
        bool Ignored;
    };
    const TCase cases[] = {
        {"the record cut midway", Record({4, 4}, "Old", "Game"), 50, true},
        {"nothing written", Record({4, 4}, "Old", "Game"), 0, true},
        {"the signal left as it is", Record({4, 4}, "Old", "Game"), 50, false},
        {"a shorter file", Bytes(10, 7), 50, true},
        {"a longer file", Bytes(300, 9), 93, true},
    };
    struct TOpenAgain {
        const fs::path& Folder;
        ~TOpenAgain() { ::chmod(Folder.c_str(), 0777); }
    } openAgain{Folder};
    Play("123");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_EQ(::chmod(Folder.c_str(), 0777), 0);
        WriteBytes(PathOf("game.qrv"), c.Old);
        ASSERT_EQ(::chmod(PathOf("game.qrv").c_str(), 0666), 0);
        ASSERT_EQ(::chmod(Folder.c_str(), 0555), 0); // no new file beside it, even for root's
        const TChildResult result = RunInChild(
            [&] {
                if (c.Ignored) {
                    ::signal(SIGXFSZ, SIG_IGN);
                }
                const rlimit limit{c.Limit, c.Limit};
                ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
                SaveGame(PathOf("game.qrv"));
            },
            User());
        ASSERT_TRUE(result.Finished) << "the save ended the program";
        EXPECT_EQ(result.Code, EFBIG);
        EXPECT_EQ(ReadBytes(PathOf("game.qrv")), c.Old);
    }
    // With room enough, the same save goes through in place.
    const TChildResult result = RunInChild([&] { SaveGame(PathOf("game.qrv")); }, User());
    ASSERT_TRUE(result.Finished);
    EXPECT_EQ(result.Code, 0) << result.Text;
    EXPECT_EQ(ReadBytes(PathOf("game.qrv")), Record({1, 2, 3}, "Joueur 1", "Joueur 2"));
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder), {}), 1) << "written in place";
}

// Root replacing another user's file gives it back to that user and group, with its mode.
TEST_F(SharedFolder, RootKeepsTheOwnerAndGroupOfAReplacedFile) {
    if (!User()) {
        GTEST_SKIP() << "needs root to give a file away";
    }
    WriteBytes(PathOf("theirs.qrv"), Record({7}));
    ASSERT_EQ(::chown(PathOf("theirs.qrv").c_str(), *User(), *User() - 1), 0);
    ASSERT_EQ(::chmod(PathOf("theirs.qrv").c_str(), 0640), 0);
    Play("6");
    SaveGame(PathOf("theirs.qrv"));
    struct stat info {};
    ASSERT_EQ(::stat(PathOf("theirs.qrv").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, *User());
    EXPECT_EQ(info.st_gid, *User() - 1);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(PathOf("theirs.qrv")), Record({6}, "Joueur 1", "Joueur 2"));
}

namespace {

// A small tmpfs of our own, so that a full disk and a read-only file system are real.
class SmallFileSystem : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        if (::geteuid() != 0) {
            GTEST_SKIP() << "needs root to mount a tmpfs";
        }
        if (::mount("quorvel", Folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here";
        }
        Mounted = true;
    }
    void TearDown() override {
        if (Mounted) {
            ::umount2(Folder.c_str(), MNT_DETACH);
        }
        TempFolderTest::TearDown();
    }
    bool Mounted = false;
};

} // namespace

TEST_F(SmallFileSystem, FullDiskKeepsTheOldFile) {
    const Bytes old = Record({7, 7}, "Old", "File");
    WriteBytes(PathOf("game.qrv"), old);
    {
        std::ofstream filler(PathOf("filler"), std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size())) {
        }
    }
    Play("1");
    ExpectInOutError([&] { SaveGame(PathOf("game.qrv")); }, 101, "Disque plein");
    EXPECT_EQ(ReadBytes(PathOf("game.qrv")), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder), {}), 2) << "temporary file removed";
}

TEST_F(SmallFileSystem, ReadOnlyFileSystemRefusesSavesButLoads) {
    WriteBytes(PathOf("game.qrv"), Record({3}));
    ASSERT_EQ(::mount("quorvel", Folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
    ExpectInOutError([&] { SaveGame(PathOf("game.qrv")); }, 5, "Accès au fichier refusé");
    ExpectInOutError([&] { SaveGame(PathOf("new.qrv")); }, 5, "Accès au fichier refusé");
    EXPECT_EQ(ReadBytes(PathOf("game.qrv")), Record({3}));
    LoadGame(PathOf("game.qrv"));
    EXPECT_EQ(MoveCount, 1);
}
