// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRWFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include "UQuorvelGlobals.h"

namespace Quorvel {

std::string FollowLinks(std::string Path) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(Path, error))) {
            return Path;
        }
        const std::filesystem::path target = std::filesystem::read_symlink(Path, error);
        if (error) {
            return Path;
        }
        Path = target.is_absolute() ? target.string()
                                    : (std::filesystem::path(Path).parent_path() / target).string();
    }
    return Path; // a loop: opening it reports the error
}

const TFileCalls SystemFileCalls = {
    [](const char* Path, int Flags, mode_t Mode) { return ::open(Path, Flags, Mode); },
    ::read,
    ::write,
    ::pwrite,
    ::fsync,
    ::fchmod,
    ::fchown,
    ::ftruncate,
    ::close,
    ::rename,
    ::linkat,
    ::unlink,
    [](const char* Path, struct stat* Info) { return ::stat(Path, Info); },
    [](int Fd, struct stat* Info) { return ::fstat(Fd, Info); },
};
TFileCalls FileCalls = SystemFileCalls;

namespace {

namespace fs = std::filesystem;

constexpr int ErrorFileNotFound = 2;
constexpr int ErrorPathNotFound = 3;
constexpr int ErrorTooManyOpenFiles = 4;
constexpr int ErrorAccessDenied = 5;
constexpr int ErrorReadPastEnd = 100;
constexpr int ErrorDiskFull = 101;

// Code is one of the codes above.
[[noreturn]] void RaiseInOutError(int Code) {
    switch (Code) {
    case ErrorFileNotFound:
        throw EInOutError(Code, "Fichier introuvable");
    case ErrorPathNotFound:
        throw EInOutError(Code, "Nom de fichier incorrect");
    case ErrorTooManyOpenFiles:
        throw EInOutError(Code, "Trop de fichiers ouverts");
    case ErrorAccessDenied:
        throw EInOutError(Code, "Accès au fichier refusé");
    case ErrorReadPastEnd:
        throw EInOutError(Code, "Lecture au-delà de la fin de fichier");
    case ErrorDiskFull:
        throw EInOutError(Code, "Disque plein");
    default:
        throw EInOutError(Code, "Erreur E/S " + std::to_string(Code));
    }
}

// Calls Call again for as long as a signal interrupts it before it has done anything.
template <typename F> auto Retried(F Call) {
    for (;;) {
        const auto result = Call();
        if (result != -1 || errno != EINTR) {
            return result;
        }
    }
}

// The folder that holds Path.
std::string FolderOf(const std::string& Path) {
    const fs::path parent = fs::path(Path).parent_path();
    return parent.empty() ? "." : parent.string();
}

// A missing file is "not found" only when its folder exists; otherwise the path is wrong.
bool FolderExists(const std::string& Path) {
    struct stat info {};
    const std::string folder = FolderOf(Path);
    return Retried([&] { return FileCalls.Stat(folder.c_str(), &info); }) == 0 &&
           S_ISDIR(info.st_mode);
}

[[noreturn]] void RaiseGameError(int Errno, const std::string& Path) {
    switch (Errno) {
    case ENOENT:
        RaiseInOutError(FolderExists(Path) ? ErrorFileNotFound : ErrorPathNotFound);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        RaiseInOutError(ErrorPathNotFound);
    case EMFILE:
    case ENFILE:
        RaiseInOutError(ErrorTooManyOpenFiles);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        RaiseInOutError(ErrorAccessDenied);
    case ENOSPC:
    case EDQUOT:
        RaiseInOutError(ErrorDiskFull);
    default: // not through RaiseInOutError: errno values overlap its codes
        throw EInOutError(Errno, "Erreur E/S " + std::to_string(Errno), Errno);
    }
}

// The game's code and text for Errno, with Errno kept beside them.
[[noreturn]] void RaiseSystemError(int Errno, const std::string& Path) {
    try {
        RaiseGameError(Errno, Path);
    } catch (const EInOutError& Error) {
        throw EInOutError(Error.ErrorCode, Error.what(), Errno);
    }
}

// An open file that is closed on every path; a failed close is an error unless one is
// already being reported. A close is never repeated: the descriptor is gone whatever it
// returns, and an interrupted one has still closed it.
class TOpenFile {
public:
    TOpenFile(const std::string& Path, int Fd) : FPath(Path), FFd(Fd) {}
    TOpenFile(const TOpenFile&) = delete;
    TOpenFile& operator=(const TOpenFile&) = delete;
    ~TOpenFile() {
        if (FFd >= 0) {
            FileCalls.Close(FFd);
        }
    }

    int Fd() const { return FFd; }
    void Check(int Result) const {
        if (Result != 0) {
            RaiseSystemError(errno, FPath);
        }
    }
    void Close() {
        const int fd = FFd;
        FFd = -1; // closed even when close reports an error
        Check(FileCalls.Close(fd) != 0 && errno != EINTR ? -1 : 0);
    }

private:
    std::string FPath;
    int FFd;
};

void WriteAll(const TOpenFile& File, const void* Data, std::size_t Size) {
    const auto* bytes = static_cast<const unsigned char*>(Data);
    while (Size > 0) {
        const ssize_t n = Retried([&] { return FileCalls.Write(File.Fd(), bytes, Size); });
        if (n == 0) {
            errno = ENOSPC;
        }
        File.Check(n > 0 ? 0 : -1);
        bytes += n;
        Size -= static_cast<std::size_t>(n);
    }
}

// With O_NONBLOCK in Flags, never waits, even for the other end of a pipe; on a regular
// file O_NONBLOCK does nothing.
TOpenFile OpenFile(const std::string& Path, int Flags) {
    const int fd = Retried([&] { return FileCalls.Open(Path.c_str(), Flags | O_CLOEXEC, 0); });
    if (fd < 0) {
        RaiseSystemError(errno, Path);
    }
    return TOpenFile(Path, fd);
}

// Reads Size bytes; false at an end of file before that. A pipe that holds no more yet is
// waited for when Wait is set, else it is an end too. Path names the file in errors.
bool ReadAll(int Fd, const std::string& Path, void* Data, std::size_t Size, bool Wait) {
    auto* bytes = static_cast<unsigned char*>(Data);
    while (Size > 0) {
        const ssize_t n = Retried([&] { return FileCalls.Read(Fd, bytes, Size); });
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!Wait) {
                return false;
            }
            pollfd ready{Fd, POLLIN, 0};
            Retried([&] { return ::poll(&ready, 1, -1); });
            continue;
        }
        if (n == 0) {
            return false;
        }
        if (n < 0) {
            RaiseSystemError(errno, Path);
        }
        bytes += n;
        Size -= static_cast<std::size_t>(n);
    }
    return true;
}

void PutName(const std::string& Name, std::uint8_t& Length,
             std::array<char, MaxNameLength>& Chars) {
    const std::string cut = CutName(Name);
    Length = static_cast<std::uint8_t>(cut.size());
    Chars.fill(0);
    std::copy(cut.begin(), cut.end(), Chars.begin());
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A new file being written beside the one it replaces. Unnamed (O_TMPFILE) where the file
// system allows it, so that a save cut short leaves nothing behind; it gets a name only
// once the record is on disk.
struct TTempFile {
    int Fd = -1;
    std::string Path; // empty while the file has no name
};

// A short name in Folder, whatever the length of the target's name.
std::string TempName(const std::string& Folder) {
    static std::random_device random;
    return (fs::path(Folder) / (".quorvel-" + std::to_string(random() % 1000000) + ".tmp"))
        .string();
}

// Fd is -1, with errno set, when the folder refuses a new file.
TTempFile CreateTemp(const std::string& Folder) {
    TTempFile temp;
    struct stat proc {};
    // An unnamed file is named through /proc in the end.
    if (Retried([&] { return FileCalls.Stat("/proc/self/fd", &proc); }) == 0) {
        temp.Fd = Retried(
            [&] { return FileCalls.Open(Folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); });
        // EISDIR: a kernel that has no unnamed files.
        if (temp.Fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) {
            return temp;
        }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp.Path = TempName(Folder);
        temp.Fd = Retried([&] {
            return FileCalls.Open(temp.Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        });
        if (temp.Fd >= 0 || errno != EEXIST) {
            return temp;
        }
    }
    return temp;
}

// Gives the unnamed temporary file a name in Folder.
void NameTemp(TTempFile& Temp, const TOpenFile& File, const std::string& Folder) {
    const std::string self = "/proc/self/fd/" + std::to_string(Temp.Fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = TempName(Folder);
        const int result = Retried([&] {
            return FileCalls.Linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(),
                                    AT_SYMLINK_FOLLOW);
        });
        if (result == 0) {
            Temp.Path = name;
            return;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    File.Check(-1);
}

// The new file takes the old one's owner and group as far as the user may give them: root
// keeps both, anyone else the group when they belong to it.
void KeepOwner(const TOpenFile& File, const struct stat& Old) {
    const auto allowed = [&](uid_t Owner) {
        if (Retried([&] { return FileCalls.Fchown(File.Fd(), Owner, Old.st_gid); }) == 0) {
            return true;
        }
        if (errno != EPERM && errno != EINVAL) {
            File.Check(-1);
        }
        return false;
    };
    if (!allowed(Old.st_uid)) {
        allowed(static_cast<uid_t>(-1));
    }
}

void SyncFolder(const std::string& Path) {
    const std::string folder = FolderOf(Path);
    const int fd = Retried(
        [&] { return FileCalls.Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0); });
    if (fd >= 0) {
        FileCalls.Fsync(fd); // best effort: the record itself is already on disk
        FileCalls.Close(fd);
    }
}

// Writes the Size bytes of Data to a new file beside Target and moves it over Target; the new
// file keeps Old's owner and permissions when Old is given. False, with nothing changed, when
// Target exists but its folder refuses new files.
bool ReplaceFile(const std::string& Target, const void* Data, std::size_t Size,
                 const struct stat* Old) {
    const std::string folder = FolderOf(Target);
    TTempFile temp = CreateTemp(folder);
    if (temp.Fd < 0) {
        const int error = errno;
        if (Old && (error == EACCES || error == EPERM || error == EROFS)) {
            return false;
        }
        RaiseSystemError(error, Target);
    }

    try {
        TOpenFile file(Target, temp.Fd);
        if (Old) {
            KeepOwner(file, *Old); // before the mode: a change of owner clears set-id bits
        }
        const mode_t mode = Old ? Old->st_mode & 07777 : NewFileMode();
        file.Check(Retried([&] { return FileCalls.Fchmod(file.Fd(), mode); }));
        WriteAll(file, Data, Size);
        file.Check(Retried([&] { return FileCalls.Fsync(file.Fd()); }));
        if (temp.Path.empty()) {
            NameTemp(temp, file, folder);
        }
        file.Close();
        file.Check(Retried([&] { return FileCalls.Rename(temp.Path.c_str(), Target.c_str()); }));
    } catch (...) {
        if (!temp.Path.empty()) {
            FileCalls.Unlink(temp.Path.c_str());
        }
        throw;
    }
    SyncFolder(Target);
    return true;
}

// While it lives, Signal is held back from this thread, so that a write fails with its error
// instead of ending the program (SIGPIPE: a pipe with no reader left; SIGXFSZ: past the file
// size limit); one raised meanwhile is dropped.
class TSignalHeld {
public:
    explicit TSignalHeld(int Signal) : FSignal(Signal) {
        sigemptyset(&FSet);
        sigaddset(&FSet, Signal);
        sigset_t pending;
        FWasPending = sigpending(&pending) == 0 && sigismember(&pending, Signal) == 1;
        pthread_sigmask(SIG_BLOCK, &FSet, &FOld);
    }
    ~TSignalHeld() {
        sigset_t pending;
        if (!FWasPending && sigpending(&pending) == 0 && sigismember(&pending, FSignal) == 1) {
            const timespec now{};
            sigtimedwait(&FSet, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &FOld, nullptr);
    }
    TSignalHeld(const TSignalHeld&) = delete;
    TSignalHeld& operator=(const TSignalHeld&) = delete;

private:
    int FSignal;
    sigset_t FSet;
    sigset_t FOld;
    bool FWasPending;
};

// Writes Data over the start of File, which is Old and is read through Path, and only then
// cuts what follows. A write that fails part-way (a file size limit, a full disk) puts the
// old bytes back and the old length, so that the file never mixes two games; a failure after
// the whole record is written leaves a file that loads as the new game. A file whose old
// bytes cannot be read is refused before anything is written.
void WriteInPlace(TOpenFile& File, const std::string& Path, const struct stat& Old,
                  const void* Data, std::size_t Size) {
    std::vector<unsigned char> before(Size);
    const std::size_t kept =
        std::min<std::size_t>(static_cast<std::size_t>(std::max<off_t>(Old.st_size, 0)), Size);
    {
        TOpenFile reader = OpenFile(Path, O_RDONLY | O_NONBLOCK);
        ReadAll(reader.Fd(), Path, before.data(), kept, false);
        reader.Close();
    }
    const TSignalHeld held(SIGXFSZ);
    const auto* bytes = static_cast<const unsigned char*>(Data);
    std::size_t done = 0;
    while (done < Size) {
        const ssize_t n =
            Retried([&] { return FileCalls.Write(File.Fd(), bytes + done, Size - done); });
        if (n <= 0) {
            const int error = n == 0 ? ENOSPC : errno;
            // Best effort: the bytes are put back where they were, and the file cut back to
            // its old length if the record had made it longer.
            std::size_t back = 0;
            while (back < std::min(done, kept)) {
                const ssize_t m = Retried([&] {
                    return FileCalls.Pwrite(File.Fd(), before.data() + back,
                                            std::min(done, kept) - back, static_cast<off_t>(back));
                });
                if (m <= 0) {
                    break;
                }
                back += static_cast<std::size_t>(m);
            }
            if (done > kept) {
                Retried([&] { return FileCalls.Ftruncate(File.Fd(), Old.st_size); });
            }
            errno = error;
            File.Check(-1);
        }
        done += static_cast<std::size_t>(n);
    }
    File.Check(Retried([&] { return FileCalls.Ftruncate(File.Fd(), static_cast<off_t>(Size)); }));
    File.Check(Retried([&] { return FileCalls.Fsync(File.Fd()); }));
    File.Close();
}

} // namespace

TGameRecord MakeGameRecord(const std::vector<int>& Columns, const std::string& Name1,
                           const std::string& Name2) {
    TGameRecord record{};
    for (std::size_t i = 0; i < Columns.size() && i < MaxMoves; ++i) {
        record.Moves[static_cast<int>(i) + 1] = static_cast<std::uint8_t>(Columns[i]);
    }
    PutName(Name1, record.Name1Length, record.Name1);
    PutName(Name2, record.Name2Length, record.Name2);
    return record;
}

std::string RecordName(std::uint8_t Length, const std::array<char, MaxNameLength>& Chars) {
    return std::string(Chars.data(), std::min<std::size_t>(Length, MaxNameLength));
}

void WriteGameRecord(const std::string& FileName, const TGameRecord& Record) {
    WriteWholeFile(FileName, &Record, sizeof Record);
}

void WriteWholeFile(const std::string& FileName, const void* Data, std::size_t Size) {
    const std::string target = FollowLinks(FileName);

    // Opened for writing first, as by any program that writes to it: a file the user may
    // not write is refused even where its folder would let it be replaced.
    const int fd = Retried(
        [&] { return FileCalls.Open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC, 0); });
    if (fd < 0) {
        if (errno != ENOENT) {
            RaiseSystemError(errno, target);
        }
        ReplaceFile(target, Data, Size, nullptr);
        return;
    }

    TOpenFile existing(target, fd); // closed without a check unless written to
    struct stat info {};
    existing.Check(Retried([&] { return FileCalls.Fstat(fd, &info); }));
    if (!S_ISREG(info.st_mode)) {
        const TSignalHeld held(SIGPIPE); // a pipe whose reader left must not end the program
        WriteAll(existing, Data, Size);  // a device or a pipe cannot be replaced
        existing.Close();
    } else if (!ReplaceFile(target, Data, Size, &info)) {
        WriteInPlace(existing, target, info, Data,
                     Size); // the folder is closed but the file is not
    }
}

namespace {

TGameRecord ReadFile(const std::string& FileName, bool Wait) {
    TGameRecord record{};
    TOpenFile file = OpenFile(FileName, O_RDONLY | (Wait ? 0 : O_NONBLOCK));
    const bool whole = ReadAll(file.Fd(), FileName, &record, sizeof record, Wait);
    file.Close();
    if (!whole) {
        RaiseInOutError(ErrorReadPastEnd);
    }
    return record;
}

} // namespace

TGameRecord ReadGameRecord(const std::string& FileName) {
    return ReadFile(FileName, false);
}

TGameRecord ReadGameRecordWaiting(const std::string& FileName) {
    return ReadFile(FileName, true);
}

TGameRecord ReadGameRecordWaiting(int Fd) {
    TGameRecord record{};
    if (!ReadAll(Fd, "-", &record, sizeof record, true)) {
        RaiseInOutError(ErrorReadPastEnd);
    }
    return record;
}

} // namespace Quorvel
