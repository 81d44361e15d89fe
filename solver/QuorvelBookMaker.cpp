// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the opening book: every position with at most DEPTH balls, mirrors once, those won at
// once left out. Only the positions of DEPTH balls are searched; shallower ones follow from
// their children.
//
//   quorvel-book-maker [--from-book] DEPTH OUTPUT.bin [THREADS]
//       the whole book in one process, on THREADS threads (every core by default)
//   quorvel-book-maker --count DEPTH
//       how many positions of DEPTH balls are searched
//   quorvel-book-maker [--from-book] --shard K/N DEPTH SHARD.bin [THREADS]
//       searches the K-th of N equal runs of those positions, ordered by book code, so that
//       any machine computes the same shard; written as a book of that depth's entries
//   quorvel-book-maker --merge DEPTH OUTPUT.bin SHARD.bin...
//       checks that the shards hold every position of DEPTH balls exactly once, then writes
//       the book
//
// Searches append each score to TARGET.progress as it is found, so an interrupted run goes on
// where it stopped; the target is renamed into place once complete.
//
// Every position is searched: the book built into the program is not read, so that a rebuild
// recomputes the book instead of copying it. --from-book takes the answers of a level the
// built-in book holds from it, for tests of the sharding and merging only.

#include <algorithm>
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
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <unistd.h>

#include "UQuorvelBook.h"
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

// Reports a failed read or write of Name with the reason errno gives.
void Failed(const std::string& Name) {
    std::cerr << "quorvel-book-maker: " << Name << ": " << std::strerror(errno) << "\n";
}

// Positions by ball count, one for each book code, by ascending code; those already decided
// (a four on the board) are neither kept nor expanded.
std::vector<std::vector<TPosition>> Enumerate(int Depth) {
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
    if (!In)
        return false;
    Bytes.assign(std::istreambuf_iterator<char>(In), {});
    return !In.bad();
}

// Writes Bytes to Name through a temporary file renamed into place; on failure nothing of it
// is left.
bool WriteFile(const std::string& Name, const std::vector<std::uint8_t>& Bytes) {
    const std::string Temporary = Name + ".tmp";
    std::FILE* Out = std::fopen(Temporary.c_str(), "wb");
    if (!Out) {
        Failed(Temporary);
        return false;
    }
    const bool Written = std::fwrite(Bytes.data(), 1, Bytes.size(), Out) == Bytes.size() &&
                         std::fflush(Out) == 0 && fsync(fileno(Out)) == 0;
    const int Error = errno;
    if (std::fclose(Out) != 0 || !Written) {
        errno = Written ? errno : Error;
        Failed(Temporary);
        std::remove(Temporary.c_str());
        return false;
    }
    if (std::rename(Temporary.c_str(), Name.c_str()) != 0) {
        Failed(Name);
        std::remove(Temporary.c_str());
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
    if (!In)
        return true;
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
        Failed(ProgressFile);
        return false;
    }
    if (Dropped == 0)
        return true;
    std::cerr << ProgressFile << ": " << Dropped
              << (Dropped == 1 ? " line dropped, searched again\n"
                               : " lines dropped, searched again\n");
    return WriteFile(ProgressFile, std::vector<std::uint8_t>(Kept.begin(), Kept.end()));
}

// Scores Todo on Threads threads sharing one table, appending each to ProgressFile and to
// Known; scores already in ProgressFile are not searched again. Positions are handed out in
// small runs in order: neighbours by code share most of their subtrees. The first write to
// ProgressFile that fails stops every thread.
bool SearchAll(const std::vector<TPosition>& Todo, const std::string& ProgressFile, int Threads,
               int TableLog2, bool UseBook, TScores& Known) {
    const auto Start = std::chrono::steady_clock::now();
    if (!ReadProgress(ProgressFile, Todo, Known))
        return false;
    std::vector<const TPosition*> Left;
    for (const TPosition& P : Todo)
        if (!Known.count(BookCode(P)))
            Left.push_back(&P);
    std::cerr << Todo.size() << " positions, " << Left.size() << " left to search on " << Threads
              << (Threads == 1 ? " thread\n" : " threads\n");
    if (Left.empty())
        return true;

    std::FILE* Progress = std::fopen(ProgressFile.c_str(), "a");
    if (!Progress) {
        Failed(ProgressFile);
        return false;
    }
    constexpr std::size_t Chunk = 8;
    std::atomic<std::size_t> NextChunk{0};
    std::atomic<bool> WriteFailed{false};
    std::size_t Done = 0;
    std::mutex Lock;
    const bool Interactive = isatty(STDERR_FILENO);
    TTransTable Table(TableLog2);
    auto Work = [&] {
        TSolver Solver(Table, UseBook);
        for (;;) {
            const std::size_t First = NextChunk.fetch_add(Chunk);
            if (First >= Left.size() || WriteFailed)
                return;
            const std::size_t Last = std::min(First + Chunk, Left.size());
            std::vector<std::pair<std::uint32_t, int>> Found;
            for (std::size_t I = First; I < Last; ++I)
                Found.emplace_back(BookCode(*Left[I]), Solver.Solve(*Left[I]));
            const std::lock_guard<std::mutex> Guard(Lock);
            if (WriteFailed)
                return;
            for (const auto& [Code, Score] : Found)
                Known[Code] = Score;
            bool Written = true;
            for (const auto& [Code, Score] : Found)
                Written = Written && std::fprintf(Progress, "%u %d\n", Code, Score) > 0;
            if (!Written || std::fflush(Progress) != 0) {
                Failed(ProgressFile);
                WriteFailed = true;
                return;
            }
            Done += Found.size();
            if (Interactive)
                std::fprintf(stderr, "\r%zu / %zu searched, %.0f s", Done, Left.size(),
                             SecondsSince(Start));
        }
    };
    std::vector<std::thread> Pool;
    for (int T = 0; T < Threads; ++T)
        Pool.emplace_back(Work);
    for (auto& T : Pool)
        T.join();
    if (Interactive)
        std::cerr << "\n";
    if (std::fclose(Progress) != 0 && !WriteFailed) {
        Failed(ProgressFile);
        return false;
    }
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
    return EncodeBook(Depth, Entries);
}

int Usage() {
    std::cerr << "usage: quorvel-book-maker [--from-book] DEPTH OUTPUT.bin [THREADS]\n"
                 "       quorvel-book-maker --count DEPTH\n"
                 "       quorvel-book-maker [--from-book] --shard K/N DEPTH SHARD.bin [THREADS]\n"
                 "       quorvel-book-maker --merge DEPTH OUTPUT.bin SHARD.bin...\n"
                 "DEPTH 0.."
              << MaxDepth << ", 1 <= K <= N, THREADS at least 1\n";
    return 2;
}

int WholeBook(int Depth, const std::string& Output, int Threads, bool UseBook) {
    const auto Start = std::chrono::steady_clock::now();
    const auto Levels = Enumerate(Depth);
    TScores Known;
    if (!SearchAll(Searched(Levels), Output + ".progress", Threads, 28, UseBook, Known))
        return 1;
    const auto Bytes = Assemble(Levels, Known);
    if (!WriteFile(Output, Bytes))
        return 1;
    std::remove((Output + ".progress").c_str());
    std::cerr << "book: depth " << Depth << ", " << Known.size() << " positions, " << Bytes.size()
              << " bytes, " << Threads << " threads, " << SecondsSince(Start) << " s\n";
    return 0;
}

int Shard(int K, int N, int Depth, const std::string& Output, int Threads, bool UseBook) {
    const auto Start = std::chrono::steady_clock::now();
    const std::vector<TPosition> All = Searched(Enumerate(Depth));
    // The K-th run of N, by position in code order: the same on every machine.
    const auto Begin = All.begin() + static_cast<std::ptrdiff_t>(All.size() * (K - 1) / N);
    const auto End = All.begin() + static_cast<std::ptrdiff_t>(All.size() * K / N);
    const std::vector<TPosition> Mine(Begin, End);
    std::cerr << "shard " << K << "/" << N << " of depth " << Depth << ": ";
    TScores Known;
    if (!SearchAll(Mine, Output + ".progress", Threads, ShardTableLog2, UseBook, Known))
        return 1;
    std::vector<TBookEntry> Entries;
    for (const TPosition& P : Mine)
        Entries.emplace_back(BookCode(P), Known.at(BookCode(P)));
    if (!WriteFile(Output, EncodeBook(Depth, Entries)))
        return 1;
    std::remove((Output + ".progress").c_str());
    std::cerr << "shard " << K << "/" << N << ": " << Entries.size() << " positions, "
              << SecondsSince(Start) << " s\n";
    return 0;
}

int Merge(int Depth, const std::string& Output, const std::vector<std::string>& Shards) {
    const auto Levels = Enumerate(Depth);
    const std::vector<TPosition> All = Searched(Levels);
    std::map<std::uint32_t, const TPosition*> ByCode;
    for (const TPosition& P : All)
        ByCode.emplace(BookCode(P), &P);
    TScores Known;
    for (const std::string& Name : Shards) {
        std::vector<std::uint8_t> Bytes;
        std::vector<TBookEntry> Entries;
        int ShardDepth = -1;
        if (!ReadFile(Name, Bytes) || !DecodeBook(Bytes, ShardDepth, Entries) ||
            ShardDepth != Depth) {
            std::cerr << "quorvel-book-maker: " << Name << ": not a shard of depth " << Depth
                      << "\n";
            return 1;
        }
        for (const auto& [Code, Score] : Entries) {
            const auto It = ByCode.find(Code);
            if (It != ByCode.end() && !ScorePossible(*It->second, Score)) {
                std::cerr << "quorvel-book-maker: " << Name << ": position " << Code
                          << " has the impossible score " << Score << "\n";
                return 1;
            }
            if (!Known.emplace(Code, Score).second) {
                std::cerr << "quorvel-book-maker: " << Name << ": position " << Code
                          << " is in another shard too\n";
                return 1;
            }
        }
    }
    std::size_t Missing = 0;
    for (const TPosition& P : All)
        Missing += Known.count(BookCode(P)) == 0;
    if (Missing > 0 || Known.size() != All.size()) {
        std::cerr << "quorvel-book-maker: the shards hold " << Known.size() << " of the "
                  << All.size() << " positions of depth " << Depth << ", " << Missing
                  << " missing\n";
        return 1;
    }
    const auto Bytes = Assemble(Levels, Known);
    if (!WriteFile(Output, Bytes))
        return 1;
    std::cerr << "book: depth " << Depth << ", " << Known.size() << " positions, " << Bytes.size()
              << " bytes, from " << Shards.size() << " shards\n";
    return 0;
}

} // namespace

int main(int Argc, char** Argv) {
    std::vector<std::string_view> Args(Argv + 1, Argv + Argc);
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
        return 0;
    }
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
    if (Args.size() >= 3 && Args[0] == "--merge") {
        if (!ParseInt(Args[1], Depth) || Depth < 0 || Depth > MaxDepth)
            return Usage();
        return Merge(Depth, std::string(Args[2]),
                     std::vector<std::string>(Args.begin() + 3, Args.end()));
    }
    const int Threads = ThreadsAt(2, static_cast<int>(std::thread::hardware_concurrency()));
    if (Args.size() < 2 || Args.size() > 3 || !ParseInt(Args[0], Depth) || Depth < 0 ||
        Depth > MaxDepth || Threads < 1)
        return Usage();
    return WholeBook(Depth, std::string(Args[1]), Threads, FromBook);
}
