// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the opening book: every position with at most DEPTH balls, mirrors once, those won at
// once left out. Only the positions of DEPTH balls are searched; shallower ones follow from
// their children.
//
//   quorvel-book-maker [--from-book] DEPTH OUTPUT.bin [THREADS]
//       the whole book in one process, on THREADS threads (by default one for each CPU it may
//       run on)
//   quorvel-book-maker --count DEPTH
//       how many positions of DEPTH balls are searched
//   quorvel-book-maker [--from-book] --shard K/N DEPTH SHARD.bin [THREADS]
//       searches the K-th of N equal runs of those positions, ordered by book code, so that
//       any machine computes the same shard; written as a book of that depth's entries
//   quorvel-book-maker --merge DEPTH OUTPUT.bin SHARD.bin...
//       checks that the shards hold every position of DEPTH balls exactly once, each score
//       possible, and that any shallower entry they hold follows from its children, then
//       writes the book (a whole book given as its only shard is checked and written again)
//   quorvel-book-maker --show FILE.bin
//       each entry of a book or shard as the moves to its position and its score, as
//       quorvel-analyse --positions writes them
//
// An output is written only over a regular file or where there is none; a link is followed
// to its file. Messages are in French, as in our other programs.
//
// Searches append each score to TARGET.progress as it is found, so an interrupted run goes on
// where it stopped; the target is renamed into place once complete. Under a limit on memory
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
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "UQuorvelBook.h"
#include "UQuorvelErrorText.h"
#include "UQuorvelRWFile.h"
#include "UQuorvelSearchPool.h"
#include "UQuorvelSolver.h"

using namespace Quorvel;

namespace {

constexpr int MaxDepth = 12; // what a book code holds
constexpr int ShardTableLog2 = 26;

using TScores = std::map<std::uint32_t, int>;

bool ParseInt(std::string_view Text, int& Out) {
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Out);
    return Error == std::errc{} && End == Text.data() + Text.size();
}

void Say(const std::string& Text) {
    std::cerr << "quorvel-book-maker: " << Text << "\n";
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

bool ReadFile(const std::string& Name, std::vector<std::uint8_t>& Bytes) {
    std::ifstream In(Name, std::ios::binary);
    if (!In) {
        Failed(Name, errno);
        return false;
    }
    Bytes.assign(std::istreambuf_iterator<char>(In), {});
    if (In.bad()) {
        Failed(Name, errno);
        return false;
    }
    return true;
}

// Where an output named Name goes: its links followed to their file. Refused with the reason,
// unless that is a regular file, or nothing yet in a folder that exists: a device, a pipe or
// a folder is never replaced.
bool OutputTarget(const std::string& Name, std::string& Target) {
    Target = FollowLinks(Name);
    struct stat Info {};
    if (stat(Target.c_str(), &Info) == 0) {
        if (S_ISREG(Info.st_mode))
            return true;
        if (S_ISDIR(Info.st_mode))
            Failed(Name, EISDIR);
        else
            Say(Name + " : n'est pas un fichier ordinaire, il n'est pas remplacé");
        return false;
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

// Writes Bytes to Name through a new file beside it, renamed into place once on disk; on
// failure nothing of it is left.
bool WriteFile(const std::string& Name, const std::vector<std::uint8_t>& Bytes) {
    std::string Target;
    if (!OutputTarget(Name, Target))
        return false;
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

double SecondsSince(std::chrono::steady_clock::time_point Start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// The score a position of this level can have: a win no sooner than the mover's next ball but
// one (a win at once is never searched), a loss no sooner than the opponent's next ball.
bool ScorePossible(const TPosition& P, int Score) {
    const int Mine = P.MoveCount() / 2;
    const int Theirs = (P.MoveCount() + 1) / 2;
    if (Score > 0)
        return TPosition::Cells / 2 + 1 - Score >= Mine + 2;
    if (Score < 0)
        return TPosition::Cells / 2 + 1 + Score >= Theirs + 1;
    return true;
}

// The scores of ProgressFile for positions of Todo, from whole lines only: a cut last line, a
// line of another shard or an impossible score is dropped, and its position searched again. The
// file is then written again with only those lines, so that the next score starts a line of
// its own.
bool ReadProgress(const std::string& ProgressFile, const std::vector<TPosition>& Todo,
                  TScores& Known) {
    std::map<std::uint32_t, const TPosition*> Mine;
    for (const TPosition& P : Todo)
        Mine.emplace(BookCode(P), &P);
    std::ifstream In(ProgressFile);
    if (!In) {
        if (errno == ENOENT)
            return true;
        Failed(ProgressFile, errno);
        return false;
    }
    std::string Line, Kept;
    std::size_t Dropped = 0;
    while (std::getline(In, Line)) {
        const bool Whole = !In.eof();
        const std::size_t Space = Line.find(' ');
        std::uint32_t Code = 0;
        int Score = 0;
        const std::string_view Text(Line);
        const auto CodeEnd = Space == Line.npos ? nullptr : Line.data() + Space;
        bool Good = Whole && CodeEnd;
        if (Good) {
            const auto [End, Error] = std::from_chars(Line.data(), CodeEnd, Code);
            Good =
                Error == std::errc{} && End == CodeEnd && ParseInt(Text.substr(Space + 1), Score);
        }
        const auto It = Good ? Mine.find(Code) : Mine.end();
        if (It == Mine.end() || !ScorePossible(*It->second, Score)) {
            ++Dropped;
            continue;
        }
        Known[Code] = Score;
        Kept += Line + "\n";
    }
    if (In.bad()) {
        Failed(ProgressFile, errno);
        return false;
    }
    if (Dropped == 0)
        return true;
    Say(ProgressFile +
        " : lignes écartées, leurs positions cherchées à nouveau : " + std::to_string(Dropped));
    return WriteFile(ProgressFile, std::vector<std::uint8_t>(Kept.begin(), Kept.end()));
}

// The largest table of at most 2^WantedLog2 entries that can be had with Room left beside it,
// which is held until the threads are made, so that refused memory cannot end a search
// midway; none below a megabyte.
std::unique_ptr<TTransTable> LargestTable(int WantedLog2, std::unique_ptr<char[]>& Room) {
    constexpr int SmallestLog2 = 17;
    for (int Log2 = WantedLog2; Log2 >= SmallestLog2; --Log2) {
        try {
            auto Table = std::make_unique<TTransTable>(Log2);
            Room = std::make_unique<char[]>((Log2 > 20 ? std::size_t{64} : std::size_t{8}) << 20);
            return Table;
        } catch (const std::bad_alloc&) {
        }
    }
    throw EOutOfMemory{"pas assez de mémoire pour une seule recherche"};
}

struct TSearchCounts {
    std::uint64_t Explored = 0;    // positions the searches went through
    std::size_t WithoutSearch = 0; // scores found without exploring a position: from the book
};

// Scores Todo on up to Threads threads sharing one table, appending each to ProgressFile and to
// Known; scores already in ProgressFile are not searched again. Positions are handed out in
// small runs in order: neighbours by code share most of their subtrees. The first write to
// ProgressFile that fails stops every thread, and what it had begun is cut off again.
bool SearchAll(const std::string& Label, const std::vector<TPosition>& Todo,
               const std::string& ProgressName, int Threads, int TableLog2, bool UseBook,
               TScores& Known, TSearchCounts& Counts) {
    const auto Start = std::chrono::steady_clock::now();
    std::string ProgressFile;
    if (!OutputTarget(ProgressName, ProgressFile) || !ReadProgress(ProgressFile, Todo, Known))
        return false;
    std::vector<const TPosition*> Left;
    for (const TPosition& P : Todo)
        if (!Known.count(BookCode(P)))
            Left.push_back(&P);
    if (Left.empty()) {
        std::cerr << Label << Todo.size() << " positions, toutes déjà cherchées\n";
        return true;
    }

    constexpr std::size_t Chunk = 8;
    // The book first: the table takes what is left of the memory beside it.
    if (UseBook)
        BookDepth();
    std::unique_ptr<char[]> Room;
    const std::unique_ptr<TTransTable> OwnTable = LargestTable(TableLog2, Room);
    TTransTable& Table = *OwnTable;
    std::FILE* Progress = std::fopen(ProgressFile.c_str(), "a");
    if (!Progress) {
        Failed(ProgressName, errno);
        return false;
    }
    // Nothing is allocated by the threads, whose first allocation would cost each an arena of
    // its own: the file's buffer and the scores' room are had here, the book above.
    std::vector<char> Buffer(1 << 16);
    std::setvbuf(Progress, Buffer.data(), _IOFBF, Buffer.size());
    std::vector<int> Scores(Left.size());
    std::fseek(Progress, 0, SEEK_END);
    long Committed = std::ftell(Progress); // the end of the last whole run of lines
    std::atomic<std::size_t> NextChunk{0};
    std::atomic<bool> WriteFailed{false};
    std::size_t Done = 0;
    std::mutex Lock;
    const bool Interactive = isatty(STDERR_FILENO);
    auto Search = [&] {
        TSolver Solver(Table, UseBook);
        for (;;) {
            const std::size_t First = NextChunk.fetch_add(Chunk);
            if (First >= Left.size() || WriteFailed)
                return;
            const std::size_t Last = std::min(First + Chunk, Left.size());
            std::uint64_t Explored = 0;
            std::size_t WithoutSearch = 0;
            for (std::size_t I = First; I < Last; ++I) {
                Solver.ResetExplored();
                Scores[I] = Solver.Solve(*Left[I]);
                Explored += Solver.Explored();
                WithoutSearch += Solver.Explored() == 0;
            }
            const std::lock_guard<std::mutex> Guard(Lock);
            if (WriteFailed)
                return;
            bool Written = true;
            for (std::size_t I = First; I < Last; ++I)
                Written =
                    Written && std::fprintf(Progress, "%u %d\n", BookCode(*Left[I]), Scores[I]) > 0;
            if (!Written || std::fflush(Progress) != 0) {
                Failed(ProgressName, errno);
                WriteFailed = true;
                return;
            }
            Committed = std::ftell(Progress);
            Counts.Explored += Explored;
            Counts.WithoutSearch += WithoutSearch;
            Done += Last - First;
            if (Interactive)
                std::fprintf(stderr, "\r%zu / %zu cherchées, %.0f s", Done, Left.size(),
                             SecondsSince(Start));
        }
    };
    std::atomic<bool> OutOfMemory{false};
    auto Work = [&] {
        try {
            Search();
        } catch (const std::bad_alloc&) {
            OutOfMemory = true;
            WriteFailed = true; // the others stop too
        }
    };
    // As many threads as the system gives, no more than there are runs of positions.
    const std::size_t Wanted = std::min(
        {static_cast<std::size_t>(Threads), (Left.size() + Chunk - 1) / Chunk, std::size_t{1024}});
    std::vector<std::thread> Pool;
    Pool.reserve(Wanted);
    {
        // Said before any thread can report a failure.
        const std::lock_guard<std::mutex> Guard(Lock);
        for (std::size_t T = 0; T < Wanted; ++T) {
            try {
                Pool.emplace_back(Work);
            } catch (const std::system_error&) {
                break;
            }
        }
        Room.reset(); // the searches' own room
        std::cerr << Label << Todo.size() << " positions, " << Left.size()
                  << " à chercher ; fils : " << std::max<std::size_t>(Pool.size(), 1);
        if (Pool.size() < Wanted)
            std::cerr << " (demandés : " << Wanted << ", le système n'en donne pas plus)";
        std::cerr << ", table : " << (Table.Bytes() >> 20) << " Mo\n";
    }
    if (Pool.empty())
        Work(); // no thread to be had: this one searches alone
    for (auto& T : Pool)
        T.join();
    if (Interactive)
        std::cerr << "\n";
    const bool Closed = std::fclose(Progress) == 0;
    const int CloseError = errno;
    if (WriteFailed && !OutOfMemory) {
        // No cut line left, even one the close wrote: the file ends with the last whole run,
        // or is gone if it held none.
        if (Committed <= 0)
            std::remove(ProgressFile.c_str());
        else if (truncate(ProgressFile.c_str(), Committed) != 0)
            Failed(ProgressName, errno);
    }
    if (!Closed && !WriteFailed) {
        Failed(ProgressName, CloseError);
        return false;
    }
    if (!WriteFailed)
        for (std::size_t I = 0; I < Left.size(); ++I)
            Known[BookCode(*Left[I])] = Scores[I];
    if (OutOfMemory)
        throw EOutOfMemory{ErrorText(ENOMEM) + " pendant les recherches ; " + ProgressName +
                           " garde les scores trouvés"};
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
                    const int Score = Child.CanWinNext()
                                          ? (TPosition::Cells + 1 - Child.MoveCount()) / 2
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
    std::cerr << "Usage : quorvel-book-maker [--from-book] PROFONDEUR SORTIE.bin [FILS]\n"
                 "        quorvel-book-maker --count PROFONDEUR\n"
                 "        quorvel-book-maker [--from-book] --shard K/N PROFONDEUR PART.bin [FILS]\n"
                 "        quorvel-book-maker --merge PROFONDEUR SORTIE.bin PART.bin...\n"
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
    if (!SearchAll(Label, Searched(Levels), Output + ".progress", Threads, 28, UseBook, Known,
                   Counts))
        return 1;
    const auto Bytes = Assemble(Levels, Known);
    if (!WriteFile(Output, Bytes))
        return 1;
    std::remove((FollowLinks(Output + ".progress")).c_str());
    std::cerr << "livre : profondeur " << Depth << ", " << Known.size() << " positions, "
              << Bytes.size() << " octets, " << Report(Counts) << ", " << SecondsSince(Start)
              << " s\n";
    return 0;
}

int Shard(int K, int N, int Depth, const std::string& Output, int Threads, bool UseBook) {
    const auto Start = std::chrono::steady_clock::now();
    std::string Target;
    if (!OutputTarget(Output, Target))
        return 1;
    const std::vector<TPosition> All = Searched(Enumerate(Depth));
    // The K-th run of N, by position in code order: the same on every machine.
    const auto Begin = All.begin() + static_cast<std::ptrdiff_t>(All.size() * (K - 1) / N);
    const auto End = All.begin() + static_cast<std::ptrdiff_t>(All.size() * K / N);
    const std::vector<TPosition> Mine(Begin, End);
    const std::string Label = "part " + std::to_string(K) + "/" + std::to_string(N) +
                              " de profondeur " + std::to_string(Depth) + " : ";
    TScores Known;
    TSearchCounts Counts;
    if (!SearchAll(Label, Mine, Output + ".progress", Threads, ShardTableLog2, UseBook, Known,
                   Counts))
        return 1;
    std::vector<TBookEntry> Entries;
    for (const TPosition& P : Mine)
        Entries.emplace_back(BookCode(P), Known.at(BookCode(P)));
    if (!WriteFile(Output, EncodeBook(Depth, Entries)))
        return 1;
    std::remove((FollowLinks(Output + ".progress")).c_str());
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

int Merge(int Depth, const std::string& Output, const std::vector<std::string>& Shards) {
    std::string Target;
    if (!OutputTarget(Output, Target))
        return 1;
    const auto Levels = Enumerate(Depth);
    const auto Positions = ByCode(Levels);
    const std::size_t SearchedCount =
        Levels.back().size() -
        static_cast<std::size_t>(std::count_if(Levels.back().begin(), Levels.back().end(),
                                               [](const TPosition& P) { return P.CanWinNext(); }));
    TScores Known;
    // Shallower entries, as a whole book holds them: each must follow from its children.
    std::map<std::uint32_t, std::pair<int, const std::string*>> Claimed;
    for (const std::string& Name : Shards) {
        std::vector<std::uint8_t> Bytes;
        std::vector<TBookEntry> Entries;
        int ShardDepth = -1;
        if (!ReadFile(Name, Bytes))
            return 1;
        if (!DecodeBook(Bytes, ShardDepth, Entries) || ShardDepth != Depth) {
            Say(Name + " : pas une part de profondeur " + std::to_string(Depth));
            return 1;
        }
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
                continue;
            }
            if (!Known.emplace(Code, Score).second) {
                Say(Name + " : " + Named(P) + " est aussi dans une autre part");
                return 1;
            }
        }
    }
    if (Known.size() != SearchedCount) {
        Say("les parts tiennent " + std::to_string(Known.size()) + " des " +
            std::to_string(SearchedCount) + " positions de profondeur " + std::to_string(Depth) +
            ", il en manque " + std::to_string(SearchedCount - Known.size()));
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
              << Bytes.size() << " octets, parts : " << Shards.size() << "\n";
    return 0;
}

// 0 once standard output has taken what was written to it, else 1 with the reason.
int Written() {
    if (!std::cout.flush()) {
        Say("écriture impossible sur la sortie standard : " + ErrorText(errno));
        return 1;
    }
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
    if (Args.size() == 2 && Args[0] == "--count" && ParseInt(Args[1], Depth) && Depth >= 0 &&
        Depth <= MaxDepth) {
        std::cout << Searched(Enumerate(Depth)).size() << "\n";
        return Written();
    }
    if (Args.size() == 2 && Args[0] == "--show" && !FromBook)
        return Show(std::string(Args[1]));
    if (Args.size() >= 4 && Args.size() <= 5 && Args[0] == "--shard") {
        const std::string_view Part = Args[1];
        const std::size_t Slash = Part.find('/');
        int K = 0, N = 0;
        const int Threads = ThreadsAt(4, 1);
        if (Slash == Part.npos || !ParseInt(Part.substr(0, Slash), K) ||
            !ParseInt(Part.substr(Slash + 1), N) || K < 1 || K > N || !ParseInt(Args[2], Depth) ||
            Depth < 0 || Depth > MaxDepth || Threads < 1)
            return Usage();
        return Shard(K, N, Depth, std::string(Args[3]), Threads, FromBook);
    }
    if (Args.size() >= 3 && Args[0] == "--merge" && !FromBook) {
        if (!ParseInt(Args[1], Depth) || Depth < 0 || Depth > MaxDepth)
            return Usage();
        return Merge(Depth, std::string(Args[2]),
                     std::vector<std::string>(Args.begin() + 3, Args.end()));
    }
    const int Threads = ThreadsAt(2, AvailableCpus());
    if (Args.size() < 2 || Args.size() > 3 || !ParseInt(Args[0], Depth) || Depth < 0 ||
        Depth > MaxDepth || Threads < 1)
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
