// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the opening book: every position with at most DEPTH balls, mirrors once, those won at
// once left out. Only the positions of DEPTH balls are searched; shallower ones follow from
// their children.
//
//   quorvel-book-maker [--from-book] DEPTH OUTPUT.bin [THREADS]
//       the whole book in one process, on THREADS threads (by default, and at most, one for
//       each CPU it may run on: the search service's)
//   quorvel-book-maker --count DEPTH
//       how many positions of DEPTH balls are searched
//   quorvel-book-maker [--from-book] --shard K/N DEPTH SHARD.bin [THREADS]
//       searches the K-th of N equal runs of those positions, ordered by book code, so that
//       any machine computes the same shard; written as a book of that depth's entries
//   quorvel-book-maker [--from-book] --vouch DEPTH N SHARD.bin...
//       checks that each shard (K its file name's number) holds exactly the positions of the
//       K-th of N runs with possible scores, searches a sample of them again, and records
//       those that agree in the shards.manifest beside them; those it refuses are named, on
//       standard output too
//   quorvel-book-maker [--from-book] --merge DEPTH OUTPUT.bin SHARD.bin...
//       checks that the shards hold every position of DEPTH balls exactly once, each score
//       possible, each shard vouched for by its manifest, a sample of each searched again,
//       and that any shallower entry they hold follows from its children, then writes the
//       book (a whole book given as its only shard needs no manifest)
//   quorvel-book-maker --show FILE.bin
//       each entry of a book or shard as the moves to its position and its score, as
//       quorvel-analyse --positions writes them
//
// An output is written only over a regular file the user may write or where there is none; a
// link is followed to its file. The names the maker makes up itself (progress files, the
// manifest, temporary files) are never followed: a link there is refused. Messages are in
// French, as in our other programs.
//
// Searches append each score to TARGET.progress as it is found, with a check of the line, so
// an interrupted run goes on where it stopped; the target is renamed into place once
// complete. Under a limit on memory
// or processes the search runs on fewer threads and a smaller table; it gives up (exit 2)
// only when not even one search, or the list of positions, fits.
//
// Every position is searched: the book built into the program is not read, so that a rebuild
// recomputes the book instead of copying it. --from-book takes the answers of a level the
// built-in book holds from it, for tests of the sharding and merging only.

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "UQuorvelBook.h"
#include "UQuorvelErrorText.h"
#include "UQuorvelRWFile.h"
#include "UQuorvelScore.h"
#include "UQuorvelSearchService.h"
#include "UQuorvelSha256.h"
#include "UQuorvelSolver.h"

using namespace Quorvel;

namespace {

constexpr int MaxDepth = 12; // what a book code holds
// The tables: a shard's, a whole book's and that of the searches made again.
constexpr std::size_t ShardTableBytes = std::size_t{512} << 20;
constexpr std::size_t BookTableBytes = std::size_t{2048} << 20;
constexpr std::size_t RescoreTableBytes = std::size_t{128} << 20;
// A new number whenever what a shard holds changes meaning: the manifest vouches for a shard
// of this version only.
constexpr const char* MakerVersion = "2";
constexpr const char* ManifestName = "shards.manifest";

using TScores = std::map<std::uint32_t, int>;

bool ParseInt(std::string_view Text, int& Out) {
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Out);
    return Error == std::errc{} && End == Text.data() + Text.size();
}

void Say(const std::string& Text) {
    std::cerr << "quorvel-book-maker: " << PrintableText(Text) << "\n";
}

// Reports a failed read or write of Name with the reason Errno gives.
void Failed(const std::string& Name, int Errno) {
    Say(Name + " : " + FileErrorText(Name, Errno));
}

// Too little memory for even one search, or for the list of positions: exit 2.
struct EOutOfMemory {
    std::string Why;
};

// Positions by ball count, one for each book code, by ascending code; those already decided
// (a four on the board) are neither kept nor expanded.
std::vector<std::vector<TPosition>> Enumerate(int Depth) try {
    std::vector<std::vector<TPosition>> Levels(static_cast<std::size_t>(Depth) + 1);
    Levels[0].push_back(TPosition{});
    for (int D = 0; D < Depth; ++D) {
        std::map<std::uint32_t, TPosition> Next;
        for (const TPosition& P : Levels[static_cast<std::size_t>(D)])
            for (int C = 1; C <= TPosition::Width; ++C) {
                if (!P.CanPlay(C) || P.IsWinningMove(C))
                    continue;
                TPosition Child = P;
                Child.Play(C);
                Next.emplace(BookCode(Child), Child);
            }
        for (const auto& [Code, P] : Next)
            Levels[static_cast<std::size_t>(D) + 1].push_back(P);
    }
    return Levels;
} catch (const std::bad_alloc&) {
    throw EOutOfMemory{"la liste des positions de " + std::to_string(Depth) +
                       " billes ne tient pas dans la mémoire donnée"};
}

// The moves that lead to P, column by column (1..7), in an order the game allows.
std::string MovesTo(const TPosition& P) {
    std::array<int, TPosition::Width + 1> Played{};
    std::string Moves;
    // Depth first: the next ball must be the next player's, and the lowest one left in its
    // column.
    auto Place = [&](auto& Self) -> bool {
        if (static_cast<int>(Moves.size()) == P.MoveCount())
            return true;
        const int Player = Moves.size() % 2 == 0 ? 1 : 2;
        for (int C = 1; C <= TPosition::Width; ++C) {
            const int H = Played[static_cast<std::size_t>(C)];
            if (H == P.ColumnHeight(C) || P.CellOwner(C, H) != Player)
                continue;
            ++Played[static_cast<std::size_t>(C)];
            Moves.push_back(static_cast<char>('0' + C));
            if (Self(Self))
                return true;
            Moves.pop_back();
            --Played[static_cast<std::size_t>(C)];
        }
        return false;
    };
    Place(Place);
    return Moves.empty() ? "-" : Moves;
}

// The positions of the deepest level that need a search: those not won at once.
std::vector<TPosition> Searched(const std::vector<std::vector<TPosition>>& Levels) {
    std::vector<TPosition> Out;
    for (const TPosition& P : Levels.back())
        if (!P.CanWinNext())
            Out.push_back(P);
    return Out;
}

void SayLink(const std::string& Name) {
    Say(Name + " : est un lien symbolique, il n'est pas suivi");
}

// Reads the regular file Name whole; anything else is refused with the reason. Follow says
// whether a link is followed; Missing, when given, takes a file that is not there as empty.
bool ReadFile(const std::string& Name, std::vector<std::uint8_t>& Bytes, bool Follow = true,
              bool* Missing = nullptr) {
    Bytes.clear();
    const int Fd =
        open(Name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (Follow ? 0 : O_NOFOLLOW));
    if (Fd < 0) {
        if (Missing && errno == ENOENT)
            return *Missing = true;
        if (!Follow && errno == ELOOP)
            SayLink(Name);
        else
            Failed(Name, errno);
        return false;
    }
    if (Missing)
        *Missing = false;
    struct stat Info {};
    int Error = fstat(Fd, &Info) == 0 ? 0 : errno;
    if (Error == 0 && !S_ISREG(Info.st_mode)) {
        if (S_ISDIR(Info.st_mode))
            Failed(Name, EISDIR);
        else
            Say(Name + " : n'est pas un fichier ordinaire");
        close(Fd);
        return false;
    }
    std::array<std::uint8_t, 1 << 16> Buffer;
    while (Error == 0) {
        const ssize_t Got = read(Fd, Buffer.data(), Buffer.size());
        if (Got > 0)
            Bytes.insert(Bytes.end(), Buffer.begin(), Buffer.begin() + Got);
        else if (Got == 0)
            break;
        else if (errno != EINTR)
            Error = errno;
    }
    close(Fd);
    if (Error != 0) {
        Failed(Name, Error);
        return false;
    }
    return true;
}

// Whether Target, which Name leads to, may be written: a regular file the user may write, or
// nothing yet in a folder that exists. Refused with the reason otherwise: a device, a pipe, a
// folder or, where Target is a name we make up, a link is never replaced.
bool Replaceable(const std::string& Name, const std::string& Target) {
    struct stat Info {};
    if (lstat(Target.c_str(), &Info) == 0) {
        if (S_ISLNK(Info.st_mode)) {
            SayLink(Name);
            return false;
        }
        if (S_ISDIR(Info.st_mode)) {
            Failed(Name, EISDIR);
            return false;
        }
        if (!S_ISREG(Info.st_mode)) {
            Say(Name + " : n'est pas un fichier ordinaire, il n'est pas remplacé");
            return false;
        }
        // As the game does: a file the user may not write is not replaced, even where the
        // folder would let it be.
        if (faccessat(AT_FDCWD, Target.c_str(), W_OK, AT_EACCESS) != 0) {
            Failed(Name, errno);
            return false;
        }
        return true;
    }
    if (errno != ENOENT) {
        Failed(Name, errno);
        return false;
    }
    const std::size_t Slash = Target.find_last_of('/');
    const std::string Folder = Slash == std::string::npos ? "." : Target.substr(0, Slash + 1);
    const bool Found = stat(Folder.c_str(), &Info) == 0;
    const int Error = errno;
    if (!Found || !S_ISDIR(Info.st_mode)) {
        Say(Name + " : " + FileErrorText(Target, Found ? ENOTDIR : Error));
        return false;
    }
    return true;
}

// Where an output named Name goes: its links followed to their file, which must be
// Replaceable.
bool OutputTarget(const std::string& Name, std::string& Target) {
    Target = FollowLinks(Name);
    return Replaceable(Name, Target);
}

// Writes Bytes to Target through a new file beside it, renamed into place once on disk; on
// failure nothing of it is left. Name is the file as the user knows it.
bool WriteBeside(const std::string& Name, const std::string& Target,
                 const std::vector<std::uint8_t>& Bytes) {
    std::string Temporary = Target + ".XXXXXX";
    const int Fd = mkostemp(Temporary.data(), O_CLOEXEC);
    if (Fd < 0) {
        Say(Name + " : " + FileErrorText(Target, errno));
        return false;
    }
    int Error = 0;
    for (std::size_t Done = 0; Done < Bytes.size() && Error == 0;) {
        const ssize_t Written = write(Fd, Bytes.data() + Done, Bytes.size() - Done);
        if (Written >= 0)
            Done += static_cast<std::size_t>(Written);
        else if (errno != EINTR)
            Error = errno;
    }
    // mkostemp makes a private file: give it the mode a new file gets.
    const mode_t Mask = umask(0);
    umask(Mask);
    if (Error == 0 && (fchmod(Fd, 0666 & ~Mask) != 0 || fsync(Fd) != 0))
        Error = errno;
    if (close(Fd) != 0 && Error == 0)
        Error = errno;
    if (Error == 0 && std::rename(Temporary.c_str(), Target.c_str()) != 0)
        Error = errno;
    if (Error != 0) {
        unlink(Temporary.c_str());
        Failed(Name, Error);
        return false;
    }
    return true;
}

// Writes the output Name, its links followed.
bool WriteFile(const std::string& Name, const std::vector<std::uint8_t>& Bytes) {
    std::string Target;
    return OutputTarget(Name, Target) && WriteBeside(Name, Target, Bytes);
}

// Writes a file whose name we make up ourselves, never through a link.
bool WriteOwnFile(const std::string& Name, const std::vector<std::uint8_t>& Bytes) {
    return Replaceable(Name, Name) && WriteBeside(Name, Name, Bytes);
}

double SecondsSince(std::chrono::steady_clock::time_point Start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// The score a position of this level can have: a win no sooner than the mover's next ball but
// one (a win at once is never searched), a loss no sooner than the opponent's next ball.
bool ScorePossible(const TPosition& P, int Score) {
    if (Score > 0)
        return Score < WinNowScore(P.MoveCount());
    if (Score < 0)
        return Score >= LoseNextScore(P.MoveCount());
    return true;
}

// A progress line's check: the first 8 hexadecimal digits of the SHA-256 of "CODE SCORE TAG",
// where Tag ("K/N DEPTH") names the shard, so that a changed score or a line of another shard
// is caught. Writes 9 bytes to Out and allocates nothing.
void LineCheck(std::uint32_t Code, int Score, const std::string& Tag, char* Out) {
    char Text[64];
    const int Length = std::snprintf(Text, sizeof Text, "%u %d %s", Code, Score, Tag.c_str());
    const auto Sum =
        Sha256(reinterpret_cast<const std::uint8_t*>(Text), static_cast<std::size_t>(Length));
    std::snprintf(Out, 9, "%02x%02x%02x%02x", Sum[0], Sum[1], Sum[2], Sum[3]);
}

// The scores of ProgressFile for positions of Todo, from whole lines "CODE SCORE CHECK" only:
// a cut last line, a line of another shard, an impossible score, a check that fails, a line
// without a check (written before lines had one) and every line of a position given twice
// are dropped, and their positions searched again. The file is then written again with only
// the lines kept, so that the next score starts a line of its own. Exists says whether the
// file was there.
bool ReadProgress(const std::string& ProgressFile, const std::vector<TPosition>& Todo,
                  const std::string& Tag, TScores& Known, bool& Exists) {
    std::map<std::uint32_t, const TPosition*> Mine;
    for (const TPosition& P : Todo)
        Mine.emplace(BookCode(P), &P);
    std::vector<std::uint8_t> Bytes;
    bool Missing = false;
    if (!ReadFile(ProgressFile, Bytes, false, &Missing))
        return false;
    Exists = !Missing;
    const std::string Text(Bytes.begin(), Bytes.end());
    std::map<std::uint32_t, std::vector<std::pair<int, std::string>>> Lines;
    std::map<std::string, std::size_t> Dropped;
    for (std::size_t At = 0; At < Text.size();) {
        const std::size_t End = Text.find('\n', At);
        if (End == Text.npos) {
            ++Dropped["coupée"];
            break;
        }
        const std::string Line = Text.substr(At, End - At);
        At = End + 1;
        std::vector<std::string_view> Fields;
        for (std::size_t F = 0; F <= Line.size();) {
            const std::size_t Space = std::min(Line.find(' ', F), Line.size());
            Fields.emplace_back(Line.data() + F, Space - F);
            F = Space + 1;
        }
        std::uint32_t Code = 0;
        int Score = 0;
        bool Good = Fields.size() >= 2 && Fields.size() <= 3 && ParseInt(Fields[1], Score);
        if (Good) {
            const auto [CodeEnd, Error] =
                std::from_chars(Fields[0].data(), Fields[0].data() + Fields[0].size(), Code);
            Good = Error == std::errc{} && CodeEnd == Fields[0].data() + Fields[0].size();
        }
        const auto It = Good ? Mine.find(Code) : Mine.end();
        char Check[9];
        if (Good)
            LineCheck(Code, Score, Tag, Check);
        if (!Good)
            ++Dropped["illisibles"];
        else if (It == Mine.end())
            ++Dropped["d'une autre part"];
        else if (!ScorePossible(*It->second, Score))
            ++Dropped["score impossible"];
        else if (Fields.size() == 2)
            ++Dropped["sans contrôle"];
        else if (Fields[2] != Check)
            ++Dropped["contrôle faux"];
        else
            Lines[Code].emplace_back(Score, Line);
    }
    std::string Kept;
    for (const auto& [Code, Found] : Lines) {
        if (Found.size() > 1) {
            Dropped["en double"] += Found.size();
            continue;
        }
        Known[Code] = Found.front().first;
        Kept += Found.front().second + "\n";
    }
    if (Dropped.empty())
        return true;
    std::size_t Total = 0;
    std::string Why;
    for (const auto& [Reason, Count] : Dropped) {
        Total += Count;
        Why += (Why.empty() ? "" : ", ") + Reason + " : " + std::to_string(Count);
    }
    Say(ProgressFile + " : lignes écartées, leurs positions cherchées à nouveau : " +
        std::to_string(Total) + " (" + Why + ")");
    return WriteOwnFile(ProgressFile, std::vector<std::uint8_t>(Kept.begin(), Kept.end()));
}

// Where the room held beside the table goes, so that its allocation is not left out.
char* volatile HeldRoom = nullptr;

// Makes the service's table the largest of at most Bytes that the system gives with room left
// beside it, so that refused memory cannot end a search midway; its bytes. The book first:
// the table takes what is left of the memory beside it.
std::size_t MakeTable(std::size_t Bytes, bool UseBook) {
    if (UseBook)
        BookDepth();
    std::unique_ptr<char[]> Room;
    for (const std::size_t RoomBytes : {std::size_t{64} << 20, std::size_t{8} << 20}) {
        try {
            Room = std::make_unique_for_overwrite<char[]>(RoomBytes);
            HeldRoom = Room.get();
            break;
        } catch (const std::bad_alloc&) {
        }
    }
    try {
        if (!Room)
            throw std::bad_alloc();
        TSearchService& Service = TSearchService::Instance();
        Service.SetTableBytes(Bytes);
        const std::size_t Made = Service.TableBytes();
        HeldRoom = nullptr;
        return Made;
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory{"pas assez de mémoire pour une seule recherche"};
    }
}

struct TSearchCounts {
    std::uint64_t Explored = 0;    // positions the searches went through
    std::size_t WithoutSearch = 0; // scores found without exploring a position: from the book
};

// Scores Todo on up to Threads threads of the search service, appending each to ProgressFile
// and to Known; scores already in ProgressFile are not searched again. Positions are handed
// out in order: neighbours by code share most of their subtrees. The first write to
// ProgressFile that fails stops the search, and what it had begun is cut off again.
bool SearchAll(const std::string& Label, const std::vector<TPosition>& Todo,
               const std::string& ProgressName, const std::string& Tag, int Threads,
               std::size_t TableBytes, bool UseBook, TScores& Known, TSearchCounts& Counts) {
    const auto Start = std::chrono::steady_clock::now();
    const std::string& ProgressFile = ProgressName; // a name we make: never followed
    bool Exists = false;
    if (!ReadProgress(ProgressFile, Todo, Tag, Known, Exists))
        return false;
    std::vector<const TPosition*> Left;
    for (const TPosition& P : Todo)
        if (!Known.count(BookCode(P)))
            Left.push_back(&P);
    if (Left.empty()) {
        std::cerr << Label << Todo.size() << " positions, toutes déjà cherchées\n";
        return true;
    }

    const std::size_t Made = MakeTable(TableBytes, UseBook);
    // Made new when there was none, so that nothing that appeared meanwhile is written to.
    const int Fd = open(ProgressFile.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC |
                            (Exists ? 0 : O_EXCL),
                        0666);
    struct stat Info {};
    if (Fd < 0 || fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode)) {
        if (Fd < 0 && errno == ELOOP)
            SayLink(ProgressName);
        else if (Fd < 0 && errno == EEXIST)
            Say(ProgressName + " : un fichier est apparu à ce nom, il n'est pas remplacé");
        else if (Fd >= 0 && !S_ISREG(Info.st_mode))
            Say(ProgressName + " : n'est pas un fichier ordinaire, il n'est pas remplacé");
        else
            Failed(ProgressName, errno);
        if (Fd >= 0)
            close(Fd);
        return false;
    }
    // Kept to cut the file back once the stream is closed.
    const int Cut = dup(Fd);
    std::FILE* Progress = Cut < 0 ? nullptr : fdopen(Fd, "a");
    if (!Progress) {
        Failed(ProgressName, errno);
        close(Fd);
        if (Cut >= 0)
            close(Cut);
        return false;
    }
    // Nothing is allocated where a score is recorded, which may be on any of the service's
    // threads: the file's buffer and the scores' room are had here.
    std::vector<char> Buffer(1 << 16);
    std::setvbuf(Progress, Buffer.data(), _IOFBF, Buffer.size());
    std::vector<int> Scores(Left.size());
    std::fseek(Progress, 0, SEEK_END);
    long Committed = std::ftell(Progress); // the end of the last whole line
    std::atomic<bool> WriteFailed{false};
    std::size_t Done = 0;
    std::mutex Lock;
    const bool Interactive = isatty(STDERR_FILENO);
    auto Record = [&](std::size_t I, int Score) {
        const std::lock_guard<std::mutex> Guard(Lock);
        if (WriteFailed)
            return;
        Scores[I] = Score;
        char Check[9];
        LineCheck(BookCode(*Left[I]), Score, Tag, Check);
        if (std::fprintf(Progress, "%u %d %s\n", BookCode(*Left[I]), Score, Check) <= 0 ||
            std::fflush(Progress) != 0) {
            Failed(ProgressName, errno);
            WriteFailed = true; // the search stops
            return;
        }
        Committed = std::ftell(Progress);
        ++Done;
        if (Interactive)
            std::fprintf(stderr, "\r%zu / %zu cherchées, %.0f s", Done, Left.size(),
                         SecondsSince(Start));
    };
    // No more threads than runs of a few positions, nor than the service's budget.
    constexpr std::size_t Run = 8;
    TSearchService& Service = TSearchService::Instance();
    const std::size_t Wanted = std::min(
        {static_cast<std::size_t>(Threads), (Left.size() + Run - 1) / Run, std::size_t{1024}});
    const std::size_t Given =
        std::min(Wanted, static_cast<std::size_t>(std::max(Service.Budget(), 1)));
    std::cerr << Label << Todo.size() << " positions, " << Left.size()
              << " à chercher ; fils : " << Given;
    if (Given < Wanted)
        std::cerr << " (demandés : " << Wanted << ", le système n'en donne pas plus)";
    std::cerr << ", table : " << (Made >> 20) << " Mo\n";
    // The book's answers need no search, as a solver's own would take them.
    std::vector<TSearchTask> Tasks;
    std::vector<std::size_t> TaskOf;
    for (std::size_t I = 0; I < Left.size(); ++I) {
        int Score = 0;
        if (UseBook && Left[I]->MoveCount() <= BookDepth() && BookScore(*Left[I], Score)) {
            Record(I, Score);
            ++Counts.WithoutSearch;
        } else {
            Tasks.push_back({*Left[I], 0});
            TaskOf.push_back(I);
        }
    }
    bool OutOfMemory = false;
    if (!WriteFailed && !Tasks.empty()) {
        TSearchOptions Options;
        Options.UseBook = UseBook;
        Options.Stop = &WriteFailed;
        Options.Threads = static_cast<int>(Given);
        Options.Explored = &Counts.Explored;
        try {
            Service.Search(
                std::move(Tasks), [&](std::size_t T, int Score) { Record(TaskOf[T], Score); },
                Options);
        } catch (const ESearchStopped&) {
        } catch (const std::bad_alloc&) {
            OutOfMemory = true;
        }
    }
    if (Interactive)
        std::cerr << "\n";
    const bool Closed = std::fclose(Progress) == 0;
    const int CloseError = errno;
    if (WriteFailed) {
        // No cut line left, even one the close wrote: the file ends with the last whole line,
        // or is gone if it held none.
        if (Committed <= 0)
            unlink(ProgressFile.c_str());
        else if (ftruncate(Cut, Committed) != 0)
            Failed(ProgressName, errno);
    }
    close(Cut);
    if (!Closed && !WriteFailed && !OutOfMemory) {
        Failed(ProgressName, CloseError);
        return false;
    }
    if (OutOfMemory)
        throw EOutOfMemory{ErrorText(ENOMEM) + " pendant les recherches ; " + ProgressName +
                           " garde les scores trouvés"};
    if (!WriteFailed)
        for (std::size_t I = 0; I < Left.size(); ++I)
            Known[BookCode(*Left[I])] = Scores[I];
    return !WriteFailed;
}

// The whole book from the scores of every searched position of the deepest level.
std::vector<std::uint8_t> Assemble(const std::vector<std::vector<TPosition>>& Levels,
                                   TScores& Known) {
    const int Depth = static_cast<int>(Levels.size()) - 1;
    std::vector<TBookEntry> Entries;
    for (int D = Depth; D >= 0; --D)
        for (const TPosition& P : Levels[static_cast<std::size_t>(D)]) {
            if (P.CanWinNext())
                continue;
            const std::uint32_t Code = BookCode(P);
            if (D < Depth) {
                // The best child: each a four at once or a known score.
                int Best = -TPosition::Cells;
                for (int C = 1; C <= TPosition::Width; ++C) {
                    if (!P.CanPlay(C))
                        continue;
                    TPosition Child = P;
                    Child.Play(C);
                    const int Score = Child.CanWinNext() ? WinNowScore(Child.MoveCount())
                                                         : Known.at(BookCode(Child));
                    Best = std::max(Best, -Score);
                }
                Known[Code] = Best;
            }
            Entries.emplace_back(Code, Known.at(Code));
        }
    return EncodeIndexedBook(Depth, Entries);
}

int Usage() {
    std::cerr
        << "Usage : quorvel-book-maker [--from-book] PROFONDEUR SORTIE.bin [FILS]\n"
           "        quorvel-book-maker --count PROFONDEUR\n"
           "        quorvel-book-maker [--from-book] --shard K/N PROFONDEUR PART.bin [FILS]\n"
           "        quorvel-book-maker [--from-book] --vouch PROFONDEUR N PART.bin...\n"
           "        quorvel-book-maker [--from-book] --merge PROFONDEUR SORTIE.bin PART.bin...\n"
           "        quorvel-book-maker --show FICHIER.bin\n"
           "PROFONDEUR de 0 à "
        << MaxDepth << ", 1 <= K <= N, FILS au moins 1\n";
    return 2;
}

// What the searches of a run did: positions explored, and how many scores came without a
// search (from the built-in book, with --from-book only).
std::string Report(const TSearchCounts& Counts) {
    return "positions explorées : " + std::to_string(Counts.Explored) +
           ", réponses sans recherche : " + std::to_string(Counts.WithoutSearch);
}

int WholeBook(int Depth, const std::string& Output, int Threads, bool UseBook) {
    const auto Start = std::chrono::steady_clock::now();
    std::string Target;
    if (!OutputTarget(Output, Target))
        return 1;
    const auto Levels = Enumerate(Depth);
    TScores Known;
    TSearchCounts Counts;
    const std::string Label = "livre de profondeur " + std::to_string(Depth) + " : ";
    if (!SearchAll(Label, Searched(Levels), Output + ".progress", "1/1 " + std::to_string(Depth),
                   Threads, BookTableBytes, UseBook, Known, Counts))
        return 1;
    const auto Bytes = Assemble(Levels, Known);
    if (!WriteFile(Output, Bytes))
        return 1;
    unlink((Output + ".progress").c_str());
    std::cerr << "livre : profondeur " << Depth << ", " << Known.size() << " positions, "
              << Bytes.size() << " octets, " << Report(Counts) << ", " << SecondsSince(Start)
              << " s\n";
    return 0;
}

// The K-th of N runs of All, by position in code order: the same on every machine.
std::vector<TPosition> RunOf(const std::vector<TPosition>& All, std::uint64_t K, std::uint64_t N) {
    const auto Begin = All.begin() + static_cast<std::ptrdiff_t>(All.size() * (K - 1) / N);
    const auto End = All.begin() + static_cast<std::ptrdiff_t>(All.size() * K / N);
    return std::vector<TPosition>(Begin, End);
}

// What a shard's progress lines and manifest entry say it is: "K/N DEPTH".
std::string ShardTag(int K, int N, int Depth) {
    return std::to_string(K) + "/" + std::to_string(N) + " " + std::to_string(Depth);
}

int Shard(int K, int N, int Depth, const std::string& Output, int Threads, bool UseBook) {
    const auto Start = std::chrono::steady_clock::now();
    std::string Target;
    if (!OutputTarget(Output, Target))
        return 1;
    const std::vector<TPosition> Mine = RunOf(Searched(Enumerate(Depth)), K, N);
    const std::string Label = "part " + std::to_string(K) + "/" + std::to_string(N) +
                              " de profondeur " + std::to_string(Depth) + " : ";
    TScores Known;
    TSearchCounts Counts;
    if (!SearchAll(Label, Mine, Output + ".progress", ShardTag(K, N, Depth), Threads,
                   ShardTableBytes, UseBook, Known, Counts))
        return 1;
    std::vector<TBookEntry> Entries;
    for (const TPosition& P : Mine)
        Entries.emplace_back(BookCode(P), Known.at(BookCode(P)));
    if (!WriteFile(Output, EncodeBook(Depth, Entries)))
        return 1;
    unlink((Output + ".progress").c_str());
    std::cerr << "part " << K << "/" << N << " : " << Entries.size() << " positions, "
              << Report(Counts) << ", " << SecondsSince(Start) << " s\n";
    return 0;
}

// Every position of Levels by its code.
std::map<std::uint32_t, const TPosition*>
ByCode(const std::vector<std::vector<TPosition>>& Levels) {
    std::map<std::uint32_t, const TPosition*> Out;
    for (const auto& Level : Levels)
        for (const TPosition& P : Level)
            Out.emplace(BookCode(P), &P);
    return Out;
}

// A position as a message names it: the moves that lead to it.
std::string Named(const TPosition& P) {
    return "la position " + MovesTo(P);
}

// 0 once standard output has taken what was written to it, else 1 with the reason.
int Written() {
    if (!std::cout.flush()) {
        Say("écriture impossible sur la sortie standard : " + ErrorText(errno));
        return 1;
    }
    return 0;
}

// The scores of Positions searched again, on up to Threads threads of the search service.
std::vector<int> Rescore(const std::vector<const TPosition*>& Positions, int Threads,
                         bool UseBook) {
    std::vector<int> Scores(Positions.size());
    if (Positions.empty())
        return Scores;
    MakeTable(RescoreTableBytes, UseBook);
    std::vector<TSearchTask> Tasks;
    for (const TPosition* P : Positions)
        Tasks.push_back({*P, 0});
    TSearchOptions Options;
    Options.UseBook = UseBook;
    Options.Threads = std::max(Threads, 1);
    try {
        TSearchService::Instance().Search(
            std::move(Tasks), [&](std::size_t I, int Score) { Scores[I] = Score; }, Options);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory{ErrorText(ENOMEM) + " pendant les recherches de contrôle"};
    }
    return Scores;
}

// How many of a shard's Entries of the deepest level are searched again: all of them when the
// level holds at most SmallLevel positions to search, else one in a thousand and at least
// SampleLeast.
constexpr std::size_t SmallLevel = 3000;
constexpr std::size_t SampleLeast = 8;
std::size_t SampleSize(std::size_t Entries, std::size_t LevelSize) {
    if (LevelSize <= SmallLevel)
        return Entries;
    return std::min(Entries, std::max(SampleLeast, Entries / 1000));
}

// A random sample of Count of the indices below Size, different at each run.
std::vector<std::size_t> Sample(std::size_t Size, std::size_t Count) {
    static std::mt19937_64 Random{std::random_device{}()};
    std::vector<std::size_t> All(Size), Out;
    for (std::size_t I = 0; I < Size; ++I)
        All[I] = I;
    std::sample(All.begin(), All.end(), std::back_inserter(Out), Count, Random);
    return Out;
}

// Scores a shard claims, to be searched again: where each came from and what it says.
struct TClaim {
    std::size_t Input; // the index of the file that gives it
    const TPosition* Position;
    int Score;
};

// The claims whose score a new search does not give, each with the score found.
std::vector<std::pair<TClaim, int>> Disagreeing(const std::vector<TClaim>& Claims, int Threads,
                                                bool UseBook) {
    std::vector<const TPosition*> Positions;
    for (const TClaim& C : Claims)
        Positions.push_back(C.Position);
    const std::vector<int> Found = Rescore(Positions, Threads, UseBook);
    std::vector<std::pair<TClaim, int>> Out;
    for (std::size_t I = 0; I < Claims.size(); ++I)
        if (Found[I] != Claims[I].Score)
            Out.emplace_back(Claims[I], Found[I]);
    return Out;
}

// What a manifest line says of one shard: its "K/N DEPTH", the maker's version and the
// SHA-256 of the file.
struct TVouch {
    std::string Tag, Version, Sum;
    bool operator==(const TVouch&) const = default;
};
using TManifest = std::map<std::string, TVouch>; // by file name, in the manifest's folder

// The folder part of Name, with its slash ("" for none), and the rest.
std::string FolderOf(const std::string& Name) {
    const std::size_t Slash = Name.find_last_of('/');
    return Slash == Name.npos ? "" : Name.substr(0, Slash + 1);
}
std::string BaseOf(const std::string& Name) {
    return Name.substr(FolderOf(Name).size());
}

// The manifest Path, lines "FILE K/N DEPTH VERSION SHA256"; none there is an empty one. A
// line that does not read so is named and left out: the shard it named is vouched for again.
bool ReadManifest(const std::string& Path, TManifest& Out) {
    std::vector<std::uint8_t> Bytes;
    bool Missing = false;
    if (!ReadFile(Path, Bytes, false, &Missing))
        return false;
    const std::string Text(Bytes.begin(), Bytes.end());
    std::size_t Number = 0;
    for (std::size_t At = 0; At < Text.size();) {
        const std::size_t End = std::min(Text.find('\n', At), Text.size());
        const std::string Line = Text.substr(At, End - At);
        At = End + 1;
        ++Number;
        if (Line.empty() || Line[0] == '#')
            continue;
        char File[256], Part[32], Version[32], Sum[65];
        int Depth = 0, Used = 0;
        if (std::sscanf(Line.c_str(), "%255s %31s %d %31s %64s%n", File, Part, &Depth, Version, Sum,
                        &Used) == 5 &&
            static_cast<std::size_t>(Used) == Line.size() && std::strlen(Sum) == 64)
            Out[File] = {std::string(Part) + " " + std::to_string(Depth), Version, Sum};
        else
            Say(Path + " : ligne " + std::to_string(Number) + " illisible, laissée de côté");
    }
    return true;
}

bool WriteManifest(const std::string& Path, const TManifest& Manifest) {
    std::string Text = "# quorvel-book-maker : FICHIER K/N PROFONDEUR VERSION SHA256 de chaque "
                       "part vérifiée\n";
    for (const auto& [File, V] : Manifest)
        Text += File + " " + V.Tag + " " + V.Version + " " + V.Sum + "\n";
    return WriteOwnFile(Path, std::vector<std::uint8_t>(Text.begin(), Text.end()));
}

// Whether Entries are exactly the positions of Mine, in order.
bool SamePositions(const std::vector<TBookEntry>& Entries, const std::vector<TPosition>& Mine) {
    if (Entries.size() != Mine.size())
        return false;
    for (std::size_t I = 0; I < Mine.size(); ++I)
        if (Entries[I].first != BookCode(Mine[I]))
            return false;
    return true;
}

int Vouch(int Depth, int N, const std::vector<std::string>& Shards, int Threads, bool UseBook) {
    struct TCandidate {
        std::string Name;
        int K;
        std::vector<TBookEntry> Entries;
        std::string Sum;
    };
    std::map<std::string, TManifest> Manifests; // by folder
    std::set<std::string> Changed;
    std::vector<TCandidate> ToCheck;
    std::vector<std::string> Refused;
    std::size_t Already = 0;
    auto Refuse = [&](const std::string& Name) {
        Refused.push_back(Name);
        if (Manifests[FolderOf(Name)].erase(BaseOf(Name)))
            Changed.insert(FolderOf(Name));
    };
    for (const std::string& Name : Shards) {
        const std::string Base = BaseOf(Name);
        int K = 0;
        const auto [End, Error] = std::from_chars(Base.data(), Base.data() + Base.size(), K);
        if (Error != std::errc{} || K < 1 || K > N || std::string_view(End) != ".bin") {
            Say(Name + " : son nom n'est pas le numéro d'une part de 1 à " + std::to_string(N) +
                " suivi de .bin");
            return 2;
        }
        const std::string Folder = FolderOf(Name);
        if (!Manifests.count(Folder) && !ReadManifest(Folder + ManifestName, Manifests[Folder]))
            return 1;
        std::vector<std::uint8_t> Bytes;
        if (!ReadFile(Name, Bytes, false)) {
            Refuse(Name);
            continue;
        }
        const TVouch Wanted{ShardTag(K, N, Depth), MakerVersion,
                            Sha256Hex(Bytes.data(), Bytes.size())};
        const TManifest& Manifest = Manifests[Folder];
        if (const auto It = Manifest.find(Base); It != Manifest.end() && It->second == Wanted) {
            ++Already;
            continue;
        }
        std::vector<TBookEntry> Entries;
        int ShardDepth = -1;
        if (!DecodeBook(Bytes, ShardDepth, Entries) || ShardDepth != Depth) {
            Say(Name + " : pas une part de profondeur " + std::to_string(Depth));
            Refuse(Name);
            continue;
        }
        ToCheck.push_back({Name, K, std::move(Entries), Wanted.Sum});
    }
    std::size_t Searches = 0, Checked = 0;
    if (!ToCheck.empty()) {
        const std::vector<TPosition> All = Searched(Enumerate(Depth));
        std::vector<std::vector<TPosition>> Runs;
        std::vector<TClaim> Claims;
        std::vector<bool> Good(ToCheck.size(), true);
        for (std::size_t I = 0; I < ToCheck.size(); ++I) {
            const TCandidate& C = ToCheck[I];
            Runs.push_back(
                RunOf(All, static_cast<std::uint64_t>(C.K), static_cast<std::uint64_t>(N)));
            const std::vector<TPosition>& Mine = Runs.back();
            if (!SamePositions(C.Entries, Mine)) {
                Say(C.Name + " : ne tient pas les positions de la part " +
                    ShardTag(C.K, N, Depth).substr(0, ShardTag(C.K, N, Depth).find(' ')) +
                    " de profondeur " + std::to_string(Depth));
                Good[I] = false;
                continue;
            }
            for (std::size_t E = 0; E < Mine.size() && Good[I]; ++E)
                if (!ScorePossible(Mine[E], C.Entries[E].second)) {
                    Say(C.Name + " : " + Named(Mine[E]) + " a le score impossible " +
                        std::to_string(C.Entries[E].second));
                    Good[I] = false;
                }
            if (Good[I])
                for (const std::size_t E : Sample(Mine.size(), SampleSize(Mine.size(), All.size())))
                    Claims.push_back({I, &Mine[E], C.Entries[E].second});
        }
        Searches = Claims.size();
        for (const auto& [Claim, Found] : Disagreeing(Claims, Threads, UseBook)) {
            if (!Good[Claim.Input])
                continue;
            Say(ToCheck[Claim.Input].Name + " : " + Named(*Claim.Position) + " a le score " +
                std::to_string(Claim.Score) + ", une nouvelle recherche donne " +
                std::to_string(Found));
            Good[Claim.Input] = false;
        }
        for (std::size_t I = 0; I < ToCheck.size(); ++I) {
            const TCandidate& C = ToCheck[I];
            if (!Good[I]) {
                Refuse(C.Name);
                continue;
            }
            Manifests[FolderOf(C.Name)][BaseOf(C.Name)] = {ShardTag(C.K, N, Depth), MakerVersion,
                                                           C.Sum};
            Changed.insert(FolderOf(C.Name));
            ++Checked;
        }
    }
    for (const std::string& Folder : Changed)
        if (!WriteManifest(Folder + ManifestName, Manifests[Folder]))
            return 1;
    for (const std::string& Name : Refused)
        std::cout << Name << '\n';
    std::cerr << "parts garanties : " << Already + Checked << " dont " << Checked
              << " vérifiées à nouveau (positions cherchées à nouveau : " << Searches
              << "), refusées : " << Refused.size() << "\n";
    const int Status = Written();
    return Status != 0 ? Status : Refused.empty() ? 0 : 1;
}

int Merge(int Depth, const std::string& Output, const std::vector<std::string>& Shards, int Threads,
          bool UseBook) {
    std::string Target;
    if (!OutputTarget(Output, Target))
        return 1;
    const auto Levels = Enumerate(Depth);
    const auto Positions = ByCode(Levels);
    const std::vector<TPosition> All = Searched(Levels);
    TScores Known;
    // Shallower entries, as a whole book holds them: each must follow from its children.
    std::map<std::uint32_t, std::pair<int, const std::string*>> Claimed;
    std::vector<TClaim> Claims;
    std::map<std::string, TManifest> Manifests; // by folder
    for (std::size_t Input = 0; Input < Shards.size(); ++Input) {
        const std::string& Name = Shards[Input];
        std::vector<std::uint8_t> Bytes;
        std::vector<TBookEntry> Entries;
        int ShardDepth = -1;
        if (!ReadFile(Name, Bytes))
            return 1;
        if (!DecodeBook(Bytes, ShardDepth, Entries) || ShardDepth != Depth) {
            Say(Name + " : pas une part de profondeur " + std::to_string(Depth));
            return 1;
        }
        std::vector<TClaim> Deepest;
        bool Whole = false;
        for (const auto& [Code, Score] : Entries) {
            const auto It = Positions.find(Code);
            if (It == Positions.end() || It->second->CanWinNext()) {
                Say(Name + " : le code " + std::to_string(Code) +
                    " n'est celui d'aucune position du livre");
                return 1;
            }
            const TPosition& P = *It->second;
            if (!ScorePossible(P, Score)) {
                Say(Name + " : " + Named(P) + " a le score impossible " + std::to_string(Score));
                return 1;
            }
            if (P.MoveCount() < Depth) {
                Claimed[Code] = {Score, &Name};
                Whole = true;
                continue;
            }
            if (!Known.emplace(Code, Score).second) {
                Say(Name + " : " + Named(P) + " est aussi dans une autre part");
                return 1;
            }
            Deepest.push_back({Input, &P, Score});
        }
        // A shard is taken only as its manifest vouches for it: this file, of this depth and
        // maker, holding the positions of its part.
        if (!Whole) {
            const std::string Folder = FolderOf(Name), Manifest = Folder + ManifestName;
            if (!Manifests.count(Folder) && !ReadManifest(Manifest, Manifests[Folder]))
                return 1;
            const auto It = Manifests[Folder].find(BaseOf(Name));
            if (It == Manifests[Folder].end()) {
                Say(Name + " : " + Manifest + " ne garantit pas cette part (quorvel-book-maker " +
                    "--vouch)");
                return 1;
            }
            const TVouch& V = It->second;
            std::uint64_t K = 0, N = 0;
            const bool Parsed = std::sscanf(V.Tag.c_str(), "%lu/%lu", &K, &N) == 2;
            if (V.Sum != Sha256Hex(Bytes.data(), Bytes.size())) {
                Say(Name + " : a changé depuis que " + Manifest + " l'a garantie");
                return 1;
            }
            if (V.Version != MakerVersion ||
                V.Tag.substr(V.Tag.find(' ') + 1) != std::to_string(Depth) || !Parsed || K < 1 ||
                K > N || !SamePositions(Entries, RunOf(All, K, N))) {
                Say(Name + " : " + Manifest + " la garantit pour une autre part, profondeur ou " +
                    "version du programme");
                return 1;
            }
        }
        for (const std::size_t E : Sample(Deepest.size(), SampleSize(Deepest.size(), All.size())))
            Claims.push_back(Deepest[E]);
    }
    if (Known.size() != All.size()) {
        Say("les parts tiennent " + std::to_string(Known.size()) + " des " +
            std::to_string(All.size()) + " positions de profondeur " + std::to_string(Depth) +
            ", il en manque " + std::to_string(All.size() - Known.size()));
        return 1;
    }
    const auto Wrong = Disagreeing(Claims, Threads, UseBook);
    if (!Wrong.empty()) {
        const auto& [Claim, Found] = Wrong.front();
        Say(Shards[Claim.Input] + " : " + Named(*Claim.Position) + " a le score " +
            std::to_string(Claim.Score) + ", une nouvelle recherche donne " +
            std::to_string(Found));
        return 1;
    }
    const auto Bytes = Assemble(Levels, Known);
    for (const auto& [Code, Claim] : Claimed)
        if (Known.at(Code) != Claim.first) {
            Say(*Claim.second + " : " + Named(*Positions.at(Code)) + " a le score " +
                std::to_string(Claim.first) + ", ses enfants donnent " +
                std::to_string(Known.at(Code)));
            return 1;
        }
    if (!WriteFile(Output, Bytes))
        return 1;
    std::cerr << "livre : profondeur " << Depth << ", " << Known.size() << " positions, "
              << Bytes.size() << " octets, parts : " << Shards.size()
              << ", positions cherchées à nouveau : " << Claims.size() << "\n";
    return 0;
}

int Show(const std::string& Name) {
    std::vector<std::uint8_t> Bytes;
    std::vector<TBookEntry> Entries;
    int Depth = -1;
    if (!ReadFile(Name, Bytes))
        return 1;
    if (!DecodeBook(Bytes, Depth, Entries) || Depth < 0 || Depth > MaxDepth) {
        Say(Name + " : pas un livre d'ouvertures");
        return 1;
    }
    const auto Levels = Enumerate(Depth);
    const auto Positions = ByCode(Levels);
    for (const auto& [Code, Score] : Entries) {
        const auto It = Positions.find(Code);
        if (It == Positions.end()) {
            Say(Name + " : le code " + std::to_string(Code) +
                " n'est celui d'aucune position du livre");
            return 1;
        }
        std::cout << MovesTo(*It->second) << ' ' << Score << '\n';
    }
    return Written();
}

int Run(std::vector<std::string_view> Args) {
    const bool FromBook = !Args.empty() && Args[0] == "--from-book";
    if (FromBook)
        Args.erase(Args.begin());
    int Depth = -1;
    auto ThreadsAt = [&](std::size_t I, int Default) {
        int Threads = Default;
        return I < Args.size() && !ParseInt(Args[I], Threads) ? 0 : Threads;
    };
    auto DepthAt = [&](std::size_t I) {
        return ParseInt(Args[I], Depth) && Depth >= 0 && Depth <= MaxDepth;
    };
    // An empty name would make the progress file a hidden ".progress": refused at once.
    auto Named = [&](std::size_t I) {
        if (!Args[I].empty())
            return true;
        Say("nom de fichier vide");
        return false;
    };
    if (Args.size() == 2 && Args[0] == "--count" && DepthAt(1)) {
        std::cout << Searched(Enumerate(Depth)).size() << "\n";
        return Written();
    }
    if (Args.size() == 2 && Args[0] == "--show" && !FromBook)
        return Named(1) ? Show(std::string(Args[1])) : Usage();
    if (Args.size() >= 4 && Args.size() <= 5 && Args[0] == "--shard") {
        const std::string_view Part = Args[1];
        const std::size_t Slash = Part.find('/');
        int K = 0, N = 0;
        const int Threads = ThreadsAt(4, 1);
        if (Slash == Part.npos || !ParseInt(Part.substr(0, Slash), K) ||
            !ParseInt(Part.substr(Slash + 1), N) || K < 1 || K > N || !DepthAt(2) || Threads < 1 ||
            !Named(3))
            return Usage();
        return Shard(K, N, Depth, std::string(Args[3]), Threads, FromBook);
    }
    if (Args.size() >= 4 && Args[0] == "--vouch") {
        int N = 0;
        if (!DepthAt(1) || !ParseInt(Args[2], N) || N < 1)
            return Usage();
        for (std::size_t I = 3; I < Args.size(); ++I)
            if (!Named(I))
                return Usage();
        return Vouch(Depth, N, std::vector<std::string>(Args.begin() + 3, Args.end()),
                     AvailableCpus(), FromBook);
    }
    if (Args.size() >= 3 && Args[0] == "--merge") {
        if (!DepthAt(1))
            return Usage();
        for (std::size_t I = 2; I < Args.size(); ++I)
            if (!Named(I))
                return Usage();
        return Merge(Depth, std::string(Args[2]),
                     std::vector<std::string>(Args.begin() + 3, Args.end()), AvailableCpus(),
                     FromBook);
    }
    const int Threads = ThreadsAt(2, AvailableCpus());
    if (Args.size() < 2 || Args.size() > 3 || !DepthAt(0) || Threads < 1 || !Named(1))
        return Usage();
    return WholeBook(Depth, std::string(Args[1]), Threads, FromBook);
}

} // namespace

int main(int Argc, char** Argv) {
    try {
        return Run(std::vector<std::string_view>(Argv + 1, Argv + Argc));
    } catch (const EOutOfMemory& Error) {
        Say(Error.Why);
    } catch (const std::bad_alloc&) {
        Say(ErrorText(ENOMEM));
    }
    return 2;
}
