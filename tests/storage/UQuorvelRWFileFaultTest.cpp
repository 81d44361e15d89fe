// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "StorageTestHelpers.h"

using namespace Quorvel;
using namespace Quorvel::Test;
namespace fs = std::filesystem;

namespace {

// Counts every call through the seam, fails the FailAt-th with FailErrno, and tracks the
// descriptors still open.
struct TFaultInjector {
    static inline int Calls = 0;
    static inline int FailAt = 0;
    static inline int FailErrno = 0;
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
        FileCalls.Close = [](int Fd) {
            // A failed close still releases the descriptor, as on Linux.
            OpenFds.erase(Fd);
            const int result = SystemFileCalls.Close(Fd);
            return Fails("close") ? -1 : result;
        };
        FileCalls.Rename = [](const char* From, const char* To) {
            return Fails("rename") ? -1 : SystemFileCalls.Rename(From, To);
        };
        FileCalls.Unlink = [](const char* Path) {
            return Fails("unlink") ? -1 : SystemFileCalls.Unlink(Path);
        };
        FileCalls.Stat = [](const char* Path, struct stat* Info) {
            return Fails("stat") ? -1 : SystemFileCalls.Stat(Path, Info);
        };
    }
};

class FaultInjection : public TempFolderTest {
protected:
    // Number of seam calls that Action makes when nothing fails.
    template <typename F> int CountCalls(F Action) {
        TFaultInjector::Install(0, 0);
        Action();
        FileCalls = SystemFileCalls;
        return TFaultInjector::Calls;
    }
};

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

} // namespace

// Every call of a save failing in turn: the right error, no descriptor left open, the old
// file untouched, no temporary file left, the game as it was.
TEST_F(FaultInjection, EverySaveFailureKeepsTheOldFile) {
    const std::string target = PathOf("game.qrv");
    const Bytes old = Record({4, 4}, "Old", "Game");
    Play("123");
    const TGameSnapshot before;
    const int total = CountCalls([&] {
        WriteBytes(target, old);
        SaveGame(target);
    });

    for (const ErrnoCase& e : ErrnoCases) {
        std::set<std::string> failedCalls;
        for (int at = 1; at <= total; ++at) {
            WriteBytes(target, old);
            TFaultInjector::Install(at, e.Errno);
            bool raised = false;
            try {
                SaveGame(target);
            } catch (const EInOutError& error) {
                raised = true;
                EXPECT_EQ(error.ErrorCode, e.Code);
                EXPECT_EQ(std::string(error.what()), e.Text);
            }
            const std::string failed = TFaultInjector::Trace.at(at - 1);
            FileCalls = SystemFileCalls;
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
                    << "only the folder sync, or a refused temporary file, may fail quietly";
            }
        }
        std::set<std::string> expected{"stat",  "open",  "fchmod", "write",
                                       "fsync", "close", "rename"};
        if (e.Errno == EACCES) {
            expected.erase("open"); // a refused temporary file falls back to writing in place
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
    WriteBytes(target, Record({}));
    Play("7");
    TFaultInjector::Install(2, EACCES); // stat, then the temporary file's open
    SaveGame(target);
    FileCalls = SystemFileCalls;
    EXPECT_EQ(ReadBytes(target), Record({7}, "Joueur 1", "Joueur 2"));
}
