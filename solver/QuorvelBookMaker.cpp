// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the opening book: every position with at most DEPTH balls, mirrors once.
//   quorvel-book-maker DEPTH OUTPUT.bin [THREADS]
// The positions of DEPTH balls are searched, a chunk at a time on each thread, and each score
// is appended to OUTPUT.bin.progress as it is found, so an interrupted run picks up where it
// stopped. Shallower positions then follow from their children.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "UQuorvelBook.h"
#include "UQuorvelSolver.h"

using namespace Quorvel;

namespace {

// Positions by ball count, one for each book code; those already decided (a four on the
// board) are neither kept nor expanded.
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

} // namespace

int main(int Argc, char** Argv) {
    if (Argc < 3) {
        std::cerr << "usage: quorvel-book-maker DEPTH OUTPUT.bin [THREADS]\n";
        return 2;
    }
    const int Depth = std::atoi(Argv[1]);
    const std::string Output = Argv[2];
    const int Threads =
        Argc > 3 ? std::atoi(Argv[3]) : static_cast<int>(std::thread::hardware_concurrency());
    if (Depth < 0 || Depth > 12 || Threads < 1) {
        std::cerr << "quorvel-book-maker: DEPTH 0..12, THREADS at least 1\n";
        return 2;
    }
    const auto Start = std::chrono::steady_clock::now();
    const auto Levels = Enumerate(Depth);
    const auto& Leaves = Levels.back();

    const std::string ProgressFile = Output + ".progress";
    std::map<std::uint32_t, int> Known;
    {
        std::ifstream In(ProgressFile);
        std::uint32_t Code;
        int Score;
        while (In >> Code >> Score)
            Known[Code] = Score;
    }
    std::vector<const TPosition*> Todo;
    for (const TPosition& P : Leaves)
        if (!P.CanWinNext() && !Known.count(BookCode(P)))
            Todo.push_back(&P);
    std::cerr << "depth " << Depth << ": " << Leaves.size() << " positions, " << Todo.size()
              << " left to search on " << Threads << " threads\n";

    std::FILE* Progress = std::fopen(ProgressFile.c_str(), "a");
    if (!Progress) {
        std::perror(ProgressFile.c_str());
        return 1;
    }
    constexpr std::size_t Chunk = 8;
    std::atomic<std::size_t> NextChunk{0};
    std::atomic<std::size_t> Done{0};
    std::mutex Lock;
    // One table for every thread: neighbouring positions share most of their subtrees.
    TTransTable Table(28);
    auto Work = [&] {
        TSolver Solver(Table, false);
        for (;;) {
            const std::size_t First = NextChunk.fetch_add(Chunk);
            if (First >= Todo.size())
                return;
            const std::size_t Last = std::min(First + Chunk, Todo.size());
            std::vector<std::pair<std::uint32_t, int>> Found;
            for (std::size_t I = First; I < Last; ++I)
                Found.emplace_back(BookCode(*Todo[I]), Solver.Solve(*Todo[I]));
            const std::lock_guard<std::mutex> Guard(Lock);
            for (const auto& [Code, Score] : Found) {
                std::fprintf(Progress, "%u %d\n", Code, Score);
                Known[Code] = Score;
            }
            std::fflush(Progress);
            const std::size_t N = Done += Found.size();
            const double Seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
            std::fprintf(stderr, "\r%zu / %zu searched, %.0f s", N, Todo.size(), Seconds);
        }
    };
    std::vector<std::thread> Pool;
    for (int T = 0; T < Threads; ++T)
        Pool.emplace_back(Work);
    for (auto& T : Pool)
        T.join();
    std::fclose(Progress);
    std::cerr << "\n";

    // Shallower positions: the best child, each child a four at once or a known score.
    std::vector<TBookEntry> Entries;
    for (int D = Depth; D >= 0; --D)
        for (const TPosition& P : Levels[static_cast<std::size_t>(D)]) {
            if (P.CanWinNext())
                continue;
            const std::uint32_t Code = BookCode(P);
            if (D < Depth) {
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
    const auto Bytes = EncodeBook(Depth, Entries);
    std::ofstream Out(Output, std::ios::binary);
    Out.write(reinterpret_cast<const char*>(Bytes.data()),
              static_cast<std::streamsize>(Bytes.size()));
    if (!Out.flush()) {
        std::perror(Output.c_str());
        return 1;
    }
    const double Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    std::cerr << "book: depth " << Depth << ", " << Entries.size() << " positions, " << Bytes.size()
              << " bytes, " << Threads << " threads, " << Seconds << " s\n";
    return 0;
}
