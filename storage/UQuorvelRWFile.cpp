// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRWFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <unistd.h>

#include "UQuorvelGameProcess.h"

namespace Quorvel {

const TFileCalls SystemFileCalls = {
    [](const char* Path, int Flags, mode_t Mode) { return ::open(Path, Flags, Mode); },
    ::read,
    ::write,
    ::fsync,
    ::fchmod,
    ::close,
    ::rename,
    ::unlink,
    [](const char* Path, struct stat* Info) { return ::stat(Path, Info); },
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

// The folder that holds Path.
std::string FolderOf(const std::string& Path) {
    const fs::path parent = fs::path(Path).parent_path();
    return parent.empty() ? "." : parent.string();
}

// A missing file is "not found" only when its folder exists; otherwise the path is wrong.
bool FolderExists(const std::string& Path) {
    struct stat info {};
    return FileCalls.Stat(FolderOf(Path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

[[noreturn]] void RaiseSystemError(int Errno, const std::string& Path) {
    switch (Errno) {
    case ENOENT:
        RaiseInOutError(FolderExists(Path) ? ErrorFileNotFound : ErrorPathNotFound);
    case ENOTDIR:
    case ENAMETOOLONG:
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
        throw EInOutError(Errno, "Erreur E/S " + std::to_string(Errno));
    }
}

// An open file that is closed on every path; a failed close is an error unless one is
// already being reported.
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
        Check(FileCalls.Close(fd));
    }

private:
    std::string FPath;
    int FFd;
};

void WriteAll(const TOpenFile& File, const void* Data, std::size_t Size) {
    const auto* bytes = static_cast<const unsigned char*>(Data);
    while (Size > 0) {
        const ssize_t n = FileCalls.Write(File.Fd(), bytes, Size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n == 0) {
            errno = ENOSPC;
        }
        File.Check(n > 0 ? 0 : -1);
        bytes += n;
        Size -= static_cast<std::size_t>(n);
    }
}

TOpenFile OpenFile(const std::string& Path, int Flags) {
    const int fd = FileCalls.Open(Path.c_str(), Flags | O_CLOEXEC, 0);
    if (fd < 0) {
        RaiseSystemError(errno, Path);
    }
    return TOpenFile(Path, fd);
}

// Reads Size bytes; false at an end of file before that.
bool ReadAll(const TOpenFile& File, void* Data, std::size_t Size) {
    auto* bytes = static_cast<unsigned char*>(Data);
    while (Size > 0) {
        const ssize_t n = FileCalls.Read(File.Fd(), bytes, Size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n == 0) {
            return false;
        }
        File.Check(n > 0 ? 0 : -1);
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

std::string GetName(std::uint8_t Length, const std::array<char, MaxNameLength>& Chars) {
    return std::string(Chars.data(), std::min<std::size_t>(Length, MaxNameLength));
}

TGameRecord MakeRecord() {
    TGameRecord record{};
    for (int i = 1; i <= MoveCount; ++i) {
        record.Moves[i] = Moves[i];
    }
    PutName(Player1Name, record.Name1Length, record.Name1);
    PutName(Player2Name, record.Name2Length, record.Name2);
    return record;
}

// Where a link points, so that saving through it replaces the file and keeps the link.
std::string FollowLinks(std::string Path) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(Path, error))) {
            return Path;
        }
        const fs::path target = fs::read_symlink(Path, error);
        if (error) {
            return Path;
        }
        Path = target.is_absolute() ? target.string()
                                    : (fs::path(Path).parent_path() / target).string();
    }
    return Path; // a loop: opening it reports the error
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A new, empty file beside Target. Returns -1 with errno set when the folder refuses it.
int CreateTempBeside(const std::string& Target, std::string& TempPath) {
    const fs::path target(Target);
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        TempPath = (target.parent_path() / ("." + target.filename().string() + "." +
                                            std::to_string(random() % 1000000) + ".tmp"))
                       .string();
        const int fd =
            FileCalls.Open(TempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

void WriteInPlace(const std::string& Target, const TGameRecord& Record, bool Regular) {
    TOpenFile file = OpenFile(Target, O_WRONLY | O_TRUNC);
    WriteAll(file, &Record, sizeof Record);
    if (Regular) {
        file.Check(FileCalls.Fsync(file.Fd()));
    }
    file.Close();
}

void SyncFolder(const std::string& Path) {
    const int fd = FileCalls.Open(FolderOf(Path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd >= 0) {
        FileCalls.Fsync(fd); // best effort: the record itself is already on disk
        FileCalls.Close(fd);
    }
}

} // namespace

void SaveGame(const std::string& FileName) {
    const TGameRecord record = MakeRecord();
    const std::string target = FollowLinks(FileName);

    struct stat info {};
    const bool exists = FileCalls.Stat(target.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) {
        RaiseSystemError(errno, target);
    }
    if (exists && S_ISDIR(info.st_mode)) {
        RaiseInOutError(ErrorAccessDenied);
    }
    if (exists && !S_ISREG(info.st_mode)) {
        WriteInPlace(target, record, false); // a device or a pipe cannot be replaced
        return;
    }

    std::string tempPath;
    const int fd = CreateTempBeside(target, tempPath);
    if (fd < 0) {
        const int error = errno;
        if (exists && (error == EACCES || error == EPERM || error == EROFS)) {
            WriteInPlace(target, record, true); // the folder is closed but the file may not be
            return;
        }
        RaiseSystemError(error, target);
    }

    try {
        TOpenFile file(tempPath, fd);
        file.Check(FileCalls.Fchmod(file.Fd(), exists ? info.st_mode & 07777 : NewFileMode()));
        WriteAll(file, &record, sizeof record);
        file.Check(FileCalls.Fsync(file.Fd()));
        file.Close();
        file.Check(FileCalls.Rename(tempPath.c_str(), target.c_str()));
    } catch (...) {
        FileCalls.Unlink(tempPath.c_str());
        throw;
    }
    SyncFolder(target);
}

void LoadGame(const std::string& FileName) {
    TGameRecord record{};
    {
        TOpenFile file = OpenFile(FileName, O_RDONLY);
        const bool whole = ReadAll(file, &record, sizeof record);
        file.Close();
        if (!whole) {
            RaiseInOutError(ErrorReadPastEnd);
        }
    }

    ResetGame();
    Player1Name = GetName(record.Name1Length, record.Name1);
    Player2Name = GetName(record.Name2Length, record.Name2);
    for (int i = 1; i <= MaxMoves; ++i) {
        if (record.Moves[i] != 0) {
            CurrentColumn = record.Moves[i];
            PlayMove(true);
        }
    }
}

} // namespace Quorvel
