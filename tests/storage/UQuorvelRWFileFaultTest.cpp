// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>

#include "StorageTestHelpers.h"

using namespace Quorvel;
using namespace Quorvel::Test;
namespace fs = std::filesystem;

namespace {

// Counts every call through the seam, fails the FailAt-th with FailErrno, and tracks the
// descriptors still open. With NoUnnamedFiles the file system refuses O_TMPFILE, and with
// ClosedFolder the folder refuses new files, both without counting a call.
struct TFaultInjector {
    static inline int Calls = 0;
    static inline int FailAt = 0;
    static inline int FailErrno = 0;
    static inline bool NoUnnamedFiles = false;
    static inline bool ClosedFolder = false;
    static inline std::vector<std::string> Trace;
    static inline std::set<int> OpenFds;

    static bool Fails(const char* Name) {
        Trace.emplace_back(Name);
        if (++Calls == FailAt) {
            errno = FailErrno;
            return true;
        }
        return false;
    }

    static void Install(int At, int Errno) {
        Calls = 0;
        FailAt = At;
        FailErrno = Errno;
        Trace.clear();
        OpenFds.clear();
        FileCalls.Open = [](const char* Path, int Flags, mode_t Mode) {
            const bool unnamed = (Flags & O_TMPFILE) == O_TMPFILE;
            if ((unnamed && NoUnnamedFiles) || ((unnamed || Flags & O_CREAT) && ClosedFolder)) {
                errno = unnamed && !ClosedFolder ? EOPNOTSUPP : EACCES;
                return -1;
            }
            if (Fails("open")) {
                return -1;
            }
            const int fd = SystemFileCalls.Open(Path, Flags, Mode);
            if (fd >= 0) {
                OpenFds.insert(fd);
            }
            return fd;
        };
        FileCalls.Read = [](int Fd, void* Buffer, std::size_t Count) -> ssize_t {
            return Fails("read") ? -1 : SystemFileCalls.Read(Fd, Buffer, Count);
        };
        FileCalls.Write = [](int Fd, const void* Buffer, std::size_t Count) -> ssize_t {
            return Fails("write") ? -1 : SystemFileCalls.Write(Fd, Buffer, Count);
        };
        FileCalls.Fsync = [](int Fd) { return Fails("fsync") ? -1 : SystemFileCalls.Fsync(Fd); };
        FileCalls.Fchmod = [](int Fd, mode_t Mode) {
            return Fails("fchmod") ? -1 : SystemFileCalls.Fchmod(Fd, Mode);
        };
        FileCalls.Fchown = [](int Fd, uid_t Owner, gid_t Group) {
            return Fails("fchown") ? -1 : SystemFileCalls.Fchown(Fd, Owner, Group);
        };
        FileCalls.Ftruncate = [](int Fd, off_t Length) {
            return Fails("ftruncate") ? -1 : SystemFileCalls.Ftruncate(Fd, Length);
        };
        FileCalls.Close = [](int Fd) {
            // A failed close still releases the descriptor, as on Linux.
            OpenFds.erase(Fd);
            const int result = SystemFileCalls.Close(Fd);
            return Fails("close") ? -1 : result;
        };
        FileCalls.Rename = [](const char* From, const char* To) {
            return Fails("rename") ? -1 : SystemFileCalls.Rename(From, To);
        };
        FileCalls.Linkat = [](int FromFolder, const char* From, int ToFolder, const char* To,
                              int Flags) {
            return Fails("linkat") ? -1
                                   : SystemFileCalls.Linkat(FromFolder, From, ToFolder, To, Flags);
        };
        FileCalls.Unlink = [](const char* Path) {
            return Fails("unlink") ? -1 : SystemFileCalls.Unlink(Path);
        };
        FileCalls.Stat = [](const char* Path, struct stat* Info) {
            return Fails("stat") ? -1 : SystemFileCalls.Stat(Path, Info);
        };
        FileCalls.Fstat = [](int Fd, struct stat* Info) {
            return Fails("fstat") ? -1 : SystemFileCalls.Fstat(Fd, Info);
        };
    }
};

class FaultInjection : public TempFolderTest {
protected:
    void TearDown() override {
        TFaultInjector::NoUnnamedFiles = false;
        TFaultInjector::ClosedFolder = false;
        TempFolderTest::TearDown();
    }

    void EverySaveFailure(bool Unnamed);

    // Number of seam calls that Action makes when nothing fails.
    template <typename F> int CountCalls(F Action) {
        TFaultInjector::Install(0, 0);
        Action();
        FileCalls = SystemFileCalls;
        return TFaultInjector::Calls;
    }
};

// The folder TemporaryFileIsUnnamedOrShort looks into from inside the seam.
std::string CurrentFolder;

struct ErrnoCase {
    int Errno;
    int Code;
    std::string Text;
};

const ErrnoCase ErrnoCases[] = {
    {EIO, EIO, "Erreur E/S 5"},
    {ENOSPC, 101, "Disque plein"},
    {EACCES, 5, "Accès au fichier refusé"},
    {EMFILE, 4, "Trop de fichiers ouverts"},
};

// Saves over Target, holding Old, with call At failing as E says, and checks the error if
// one is raised. True when it was; the seam is the system's again afterwards.
bool SaveFailing(const std::string& Target, const Bytes& Old, int At, const ErrnoCase& E) {
    WriteBytes(Target, Old);
    TFaultInjector::Install(At, E.Errno);
    bool raised = false;
    try {
        SaveGame(Target);
    } catch (const EInOutError& error) {
        raised = true;
        EXPECT_EQ(error.ErrorCode, E.Code);
        EXPECT_EQ(std::string(error.what()), E.Text);
    }
    FileCalls = SystemFileCalls;
    return raised;
}

} // namespace

// Every call of a save failing in turn, with an unnamed temporary file and with a named
// one: the right error, no descriptor left open, the old file untouched, no temporary file
// left, the game as it was.
TEST_F(FaultInjection, EverySaveFailureKeepsTheOldFile) {
    for (const bool unnamed : {true, false}) {
        TFaultInjector::NoUnnamedFiles = !unnamed;
        SCOPED_TRACE(unnamed ? "unnamed temporary file" : "named temporary file");
        EverySaveFailure(unnamed);
    }
}

void FaultInjection::EverySaveFailure(bool Unnamed) {
    const std::string target = PathOf("game.qrv");
    const Bytes old = Record({4, 4}, "Old", "Game");
    ResetGame();
    Play("123");
    const TGameSnapshot before;
    const int total = CountCalls([&] {
        WriteBytes(target, old);
        SaveGame(target);
    });

    for (const ErrnoCase& e : ErrnoCases) {
        std::set<std::string> failedCalls;
        for (int at = 1; at <= total; ++at) {
            const bool raised = SaveFailing(target, old, at, e);
            const std::string failed = TFaultInjector::Trace.at(at - 1);
            SCOPED_TRACE("errno " + std::to_string(e.Errno) + " at call " + std::to_string(at) +
                         " (" + failed + ")");
            EXPECT_TRUE(TFaultInjector::OpenFds.empty());
            EXPECT_EQ(TGameSnapshot(), before);
            EXPECT_EQ(std::distance(fs::directory_iterator(Folder), {}), 1);
            if (raised) {
                failedCalls.insert(failed);
                EXPECT_EQ(ReadBytes(target), old);
            } else {
                EXPECT_EQ(ReadBytes(target), Record({1, 2, 3}, "Joueur 1", "Joueur 2"))
                    << "only the folder sync, closing the untouched old file, or a refused "
                       "temporary file, may fail quietly";
            }
        }
        // The target's own open fails for every errno; a refused temporary file (EACCES)
        // falls back to writing in place.
        std::set<std::string> expected{"open",  "fstat", "fchown", "fchmod", "write",
                                       "fsync", "close", "rename", "linkat"};
        if (!Unnamed) {
            expected.erase("linkat");
        }
        EXPECT_EQ(failedCalls, expected);
    }
}

// Every call of a load failing in turn: the right error, the file closed, the game intact.
TEST_F(FaultInjection, EveryLoadFailureLeavesTheGame) {
    const std::string source = PathOf("game.qrv");
    WriteBytes(source, Record({5, 5, 5}, "New", "Names"));
    Play("66");
    const TGameSnapshot before;
    const int total = CountCalls([&] {
        LoadGame(source);
        ResetGame();
        Play("66");
        Player1Name = before.Player1Name;
        Player2Name = before.Player2Name;
    });
    ASSERT_EQ(total, 3) << "open, read, close";

    for (const ErrnoCase& e : ErrnoCases) {
        for (int at = 1; at <= total; ++at) {
            TFaultInjector::Install(at, e.Errno);
            ExpectInOutError([&] { LoadGame(source); }, e.Code, e.Text);
            FileCalls = SystemFileCalls;
            SCOPED_TRACE("errno " + std::to_string(e.Errno) + " at call " + std::to_string(at));
            EXPECT_TRUE(TFaultInjector::OpenFds.empty());
            EXPECT_EQ(TGameSnapshot(), before);
        }
    }
}

// A folder that refuses new files still lets a writable file be saved in place.
TEST_F(FaultInjection, ClosedFolderFallsBackToWritingInPlace) {
    const std::string target = PathOf("game.qrv");
    WriteBytes(target, Bytes(300, 9));
    Play("7");
    TFaultInjector::ClosedFolder = true;
    TFaultInjector::Install(0, 0);
    SaveGame(target);
    FileCalls = SystemFileCalls;
    EXPECT_EQ(ReadBytes(target), Record({7}, "Joueur 1", "Joueur 2")) << "the old tail is cut";
}

// Written in place, the old file is never emptied: a failed write leaves the old record, and
// a failure once the record is written leaves a file that loads as the new game.
TEST_F(FaultInjection, FailedSaveInPlaceKeepsARecord) {
    const std::string target = PathOf("game.qrv");
    const Bytes old = Record({4, 4}, "Old", "Game", 26);
    const Bytes saved = Record({1, 2, 3}, "Joueur 1", "Joueur 2");
    Play("123");
    TFaultInjector::ClosedFolder = true;
    const int total = CountCalls([&] {
        WriteBytes(target, old);
        SaveGame(target);
    });
    TFaultInjector::ClosedFolder = true;

    for (const ErrnoCase& e : ErrnoCases) {
        std::set<std::string> failedCalls;
        for (int at = 1; at <= total; ++at) {
            const bool raised = SaveFailing(target, old, at, e);
            const std::string failed = TFaultInjector::Trace.at(at - 1);
            const auto written =
                std::find(TFaultInjector::Trace.begin(), TFaultInjector::Trace.end(), "write");
            const bool beforeWrite = TFaultInjector::Trace.begin() + (at - 1) <= written;
            SCOPED_TRACE("errno " + std::to_string(e.Errno) + " at call " + std::to_string(at) +
                         " (" + failed + ")");
            EXPECT_TRUE(TFaultInjector::OpenFds.empty());
            const Bytes now = ReadBytes(target);
            if (!raised) {
                EXPECT_EQ(now, saved);
                continue;
            }
            failedCalls.insert(failed);
            if (beforeWrite) {
                EXPECT_EQ(now, old);
            } else {
                ASSERT_GE(now.size(), saved.size());
                EXPECT_EQ(Bytes(now.begin(), now.begin() + 94), saved);
            }
        }
        EXPECT_EQ(failedCalls, (std::set<std::string>{"open", "fstat", "read", "write", "ftruncate",
                                                      "fsync", "close"}));
    }
}

// A call that a signal interrupts is made again: the save or load goes through.
TEST_F(FaultInjection, InterruptedCallsAreRepeated) {
    const std::string target = PathOf("game.qrv");
    const Bytes old = Record({4, 4}, "Old", "Game");
    const Bytes saved = Record({1, 2, 3}, "Joueur 1", "Joueur 2");
    for (const bool closedFolder : {false, true}) {
        SCOPED_TRACE(closedFolder ? "in place" : "replaced");
        ResetGame();
        Play("123");
        TFaultInjector::ClosedFolder = closedFolder;
        const int total = CountCalls([&] {
            WriteBytes(target, old);
            SaveGame(target);
        });
        for (int at = 1; at <= total; ++at) {
            WriteBytes(target, old);
            TFaultInjector::Install(at, EINTR);
            EXPECT_NO_THROW(SaveGame(target))
                << "call " << at << " " << TFaultInjector::Trace.at(at - 1);
            FileCalls = SystemFileCalls;
            EXPECT_EQ(ReadBytes(target), saved) << "call " << at;
            EXPECT_TRUE(TFaultInjector::OpenFds.empty());
            EXPECT_EQ(std::distance(fs::directory_iterator(Folder), {}), 1);
        }
    }
    for (int at = 1; at <= 3; ++at) {
        ResetGame();
        TFaultInjector::Install(at, EINTR);
        EXPECT_NO_THROW(LoadGame(target)) << "call " << at;
        FileCalls = SystemFileCalls;
        EXPECT_EQ(MoveCount, 3);
    }
}

// A loop of symbolic links is a wrong name, not a bare system error.
TEST_F(FaultInjection, LoopOfLinksIsAWrongName) {
    WriteBytes(PathOf("game.qrv"), Record({2}));
    Play("5");
    for (const bool save : {true, false}) {
        TFaultInjector::Install(1, ELOOP);
        ExpectInOutError(
            [&] { save ? SaveGame(PathOf("game.qrv")) : LoadGame(PathOf("game.qrv")); }, 3,
            "Nom de fichier incorrect");
        FileCalls = SystemFileCalls;
    }
    EXPECT_EQ(ReadBytes(PathOf("game.qrv")), Record({2}));
}

// The replacing file has no name while it is written, or a short one on file systems without
// unnamed files, so that the longest names the file system allows can be saved.
TEST_F(FaultInjection, TemporaryFileIsUnnamedOrShort) {
    static std::vector<std::string> namesWhileWriting;
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary file" : "named temporary file");
        for (const std::size_t length : {8u, 244u, 250u, 255u}) {
            const std::string name = std::string(length - 4, 'g') + ".QRV";
            WriteBytes(PathOf(name), Record({6}));
            ResetGame();
            Play("34");
            TFaultInjector::NoUnnamedFiles = !unnamed;
            TFaultInjector::Install(0, 0);
            FileCalls.Write = [](int Fd, const void* Buffer, std::size_t Count) -> ssize_t {
                namesWhileWriting.clear();
                for (const auto& entry : fs::directory_iterator(fs::path(CurrentFolder))) {
                    namesWhileWriting.push_back(entry.path().filename().string());
                }
                return SystemFileCalls.Write(Fd, Buffer, Count);
            };
            CurrentFolder = Folder.string();
            SaveGame(PathOf(name));
            FileCalls = SystemFileCalls;
            EXPECT_EQ(ReadBytes(PathOf(name)), Record({3, 4}, "Joueur 1", "Joueur 2")) << length;
            ResetGame();
            LoadGame(PathOf(name));
            EXPECT_EQ(MoveCount, 2) << length;
            EXPECT_EQ(namesWhileWriting.size(), unnamed ? 1u : 2u) << length;
            for (const std::string& seen : namesWhileWriting) {
                EXPECT_TRUE(seen == name || seen.size() <= 20) << seen;
            }
            fs::remove(PathOf(name));
        }
    }
}

// A save killed while it writes leaves the old file, and nothing else, behind.
TEST_F(FaultInjection, SaveKilledWhileWritingLeavesNothing) {
    const Bytes old = Record({4, 4}, "Old", "Game");
    WriteBytes(PathOf("game.qrv"), old);
    Play("1");
    const TChildResult result = RunInChild([&] {
        FileCalls.Write = [](int, const void*, std::size_t) -> ssize_t {
            ::raise(SIGKILL);
            return -1;
        };
        SaveGame(PathOf("game.qrv"));
    });
    EXPECT_FALSE(result.Finished);
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder), {}), 1);
    EXPECT_EQ(ReadBytes(PathOf("game.qrv")), old);
}
