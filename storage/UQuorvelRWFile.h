// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Saved games: one 94-byte record of moves and names, no header.

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

#include "UQuorvelBoardSize.h"
#include "UQuorvelGameFile.h"

namespace Quorvel {

struct TGameRecord {
    TMoveList Moves;          // a column 1..7 per move, 0 after the last
    std::uint8_t Name1Length; // 0..25; larger values are read as 25
    std::array<char, MaxNameLength> Name1;
    std::uint8_t Name2Length;
    std::array<char, MaxNameLength> Name2;
};
static_assert(sizeof(TGameRecord) == 94);
static_assert(offsetof(TGameRecord, Name1Length) == 42);
static_assert(offsetof(TGameRecord, Name2Length) == 68);

// A failed file operation. ErrorCode: 2 not found, 3 bad path, 4 too many open files,
// 5 access denied, 100 file too short, 101 disk full, else the system's errno.
// what() is the French text, UTF-8, without a final full stop.
class EInOutError : public std::runtime_error {
public:
    EInOutError(int Code, const std::string& Text, int Errno = 0)
        : std::runtime_error(Text), ErrorCode(Code), SystemError(Errno) {}
    int ErrorCode;
    int SystemError; // the errno the system gave, for our programs' own words; 0 if none
};

// A record of Moves (the first MaxMoves) and the two names, each cut to 25 bytes.
TGameRecord MakeGameRecord(const std::vector<int>& Moves, const std::string& Name1,
                           const std::string& Name2);
// A name of a record, as the game reads it: Length bytes, at most 25.
std::string RecordName(std::uint8_t Length, const std::array<char, MaxNameLength>& Chars);

// The record in FileName, opened and read as LoadGame does, with the same errors; the game
// is left as it is. LoadGame is this, then the record played.
TGameRecord ReadGameRecord(const std::string& FileName);
// The same, waiting for a pipe as LoadGameWaiting does.
TGameRecord ReadGameRecordWaiting(const std::string& FileName);
TGameRecord ReadGameRecordWaiting(int Fd);

// Writes Record to FileName by the rules of SaveGame, which is this with the record in force.
void WriteGameRecord(const std::string& FileName, const TGameRecord& Record);
// The same rules for any Size bytes at Data: written whole to a new file beside FileName and
// renamed over it once on disk; a pipe or a device written as it is. Throws EInOutError.
void WriteWholeFile(const std::string& FileName, const void* Data, std::size_t Size);

// Where Path's symbolic links lead, so that writing through one replaces the file and keeps
// the link; a link to nothing yet leads to the file it names.
std::string FollowLinks(std::string Path);

// The system calls the two routines make, in one place so tests can make any of them fail.
struct TFileCalls {
    int (*Open)(const char* Path, int Flags, mode_t Mode);
    ssize_t (*Read)(int Fd, void* Buffer, std::size_t Count);
    ssize_t (*Write)(int Fd, const void* Buffer, std::size_t Count);
    ssize_t (*Pwrite)(int Fd, const void* Buffer, std::size_t Count, off_t Offset);
    int (*Fsync)(int Fd);
    int (*Fchmod)(int Fd, mode_t Mode);
    int (*Fchown)(int Fd, uid_t Owner, gid_t Group);
    int (*Ftruncate)(int Fd, off_t Length);
    int (*Close)(int Fd);
    int (*Rename)(const char* From, const char* To);
    int (*Linkat)(int FromFolder, const char* From, int ToFolder, const char* To, int Flags);
    int (*Unlink)(const char* Path);
    int (*Stat)(const char* Path, struct stat* Info);
    int (*Fstat)(int Fd, struct stat* Info);
};
extern const TFileCalls SystemFileCalls;
extern TFileCalls FileCalls; // SystemFileCalls unless a test swaps some out

} // namespace Quorvel
