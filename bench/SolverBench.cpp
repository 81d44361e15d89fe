// SPDX-License-Identifier: GPL-3.0-or-later
// The solver against published figures: positions explored and time per position.
//   solver_bench [SET.txt ...]
// Each SET.txt holds lines "MOVES SCORE". A begin-stage set is generated as well: positions of
// 4 to 14 balls from games of random moves that do not lose at once, each score checked
// against the book or, deeper, against its mirror solved afresh. Every position is searched
// without the book and with an empty table of 2^22 entries, as the published figures were.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "UQuorvelBook.h"
#include "UQuorvelSolver.h"

using namespace Quorvel;

namespace {

struct TCase {
    std::string Moves;
    int Expected;
};

struct TResult {
    int Score = 0;
    std::uint64_t Explored = 0;
    double Seconds = 0;
};

struct TPublished {
    const char* Explored;
    const char* Time;
};

// The published solver's means on its sets of the same names, one thread.
const std::map<std::string, TPublished> Published = {
    {"end-easy", {"51.3", "4.57 µs"}},
    {"middle-easy", {"450", "37.5 µs"}},
    {"begin", {"begin-easy 3,298; begin-medium 1.20 M", "255 µs; 96.6 ms"}},
};

TResult Run(TSolver& Solver, const std::string& Moves) {
    TPosition P;
    ParseMoves(Moves, P);
    Solver.ClearTable();
    Solver.ResetExplored();
    const auto Start = std::chrono::steady_clock::now();
    TResult R;
    R.Score = Solver.Solve(P);
    R.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    R.Explored = Solver.Explored();
    return R;
}

// On Threads threads, each with its own solver: the counts do not depend on the threads.
std::vector<TResult> RunAll(const std::vector<TCase>& Cases, int Threads) {
    std::vector<TResult> Results(Cases.size());
    std::atomic<std::size_t> Next{0};
    std::vector<std::thread> Pool;
    for (int T = 0; T < Threads; ++T)
        Pool.emplace_back([&] {
            TSolver Solver(22, false);
            for (std::size_t I; (I = Next++) < Cases.size();)
                Results[I] = Run(Solver, Cases[I].Moves);
        });
    for (auto& T : Pool)
        T.join();
    return Results;
}

std::string Duration(double Seconds) {
    char Text[32];
    if (Seconds < 1e-3)
        std::snprintf(Text, sizeof Text, "%.2f µs", Seconds * 1e6);
    else if (Seconds < 1)
        std::snprintf(Text, sizeof Text, "%.2f ms", Seconds * 1e3);
    else
        std::snprintf(Text, sizeof Text, "%.2f s", Seconds);
    return Text;
}

void Report(const std::string& Name, const std::vector<TCase>& Cases,
            const std::vector<TResult>& Results, const char* Threads) {
    std::size_t Agree = 0;
    double Explored = 0, Seconds = 0, Longest = 0;
    std::vector<std::uint64_t> Counts;
    for (std::size_t I = 0; I < Cases.size(); ++I) {
        Agree += Results[I].Score == Cases[I].Expected;
        Explored += static_cast<double>(Results[I].Explored);
        Counts.push_back(Results[I].Explored);
        Seconds += Results[I].Seconds;
        Longest = std::max(Longest, Results[I].Seconds);
    }
    const double N = static_cast<double>(Cases.size());
    std::sort(Counts.begin(), Counts.end());
    const auto It = Published.find(Name);
    std::printf("| %s | %zu | %zu / %zu | %.1f | %llu | %s | %s | %s | %s | %s |\n", Name.c_str(),
                Cases.size(), Agree, Cases.size(), Explored / N,
                static_cast<unsigned long long>(Counts[Counts.size() / 2]),
                Duration(Seconds / N).c_str(), Duration(Longest).c_str(),
                It != Published.end() ? It->second.Explored : "",
                It != Published.end() ? It->second.Time : "", Threads);
    std::fflush(stdout);
}

std::vector<TCase> ReadSet(const std::filesystem::path& File) {
    std::vector<TCase> Cases;
    std::ifstream In(File);
    TCase C;
    while (In >> C.Moves >> C.Expected)
        Cases.push_back(C);
    return Cases;
}

// Positions of 4 to 14 balls, their scores checked independently of the search measured.
std::vector<TCase> BeginSet(int Count, int Threads) {
    std::mt19937 Random(20261222);
    std::vector<TCase> Cases;
    while (static_cast<int>(Cases.size()) < Count) {
        const int Balls = 4 + static_cast<int>(Random() % 11);
        TPosition P;
        std::string Moves;
        while (P.MoveCount() < Balls) {
            const std::uint64_t Safe = P.NonLosingMoves();
            std::vector<int> Choices;
            for (int C = 1; C <= TPosition::Width; ++C)
                if (Safe & TPosition::ColumnMask(C))
                    Choices.push_back(C);
            if (Choices.empty() || P.CanWinNext())
                break;
            const int C = Choices[Random() % Choices.size()];
            P.Play(C);
            Moves += static_cast<char>('0' + C);
        }
        if (P.MoveCount() == Balls && !P.CanWinNext())
            Cases.push_back({Moves, 0});
    }
    // The expected score: the book's where it has one, else the mirror's, searched afresh.
    std::vector<TCase> Mirrors;
    for (const TCase& C : Cases) {
        std::string M;
        for (char Ch : C.Moves)
            M += static_cast<char>('0' + TPosition::Width + 1 - (Ch - '0'));
        Mirrors.push_back({M, 0});
    }
    std::vector<TCase> Deep;
    for (const TCase& C : Mirrors)
        if (static_cast<int>(C.Moves.size()) > BookDepth())
            Deep.push_back(C);
    const std::vector<TResult> DeepScores = RunAll(Deep, Threads);
    std::size_t J = 0;
    for (TCase& C : Cases) {
        TPosition P;
        ParseMoves(C.Moves, P);
        if (!BookScore(P, C.Expected))
            C.Expected = DeepScores[J++].Score;
    }
    return Cases;
}

} // namespace

int main(int Argc, char** Argv) {
    const int Threads = std::max(1u, std::thread::hardware_concurrency());
    std::printf("| set | positions | expected scores found | mean positions explored | median | "
                "mean time | max time | published explored | published time | threads |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    for (int I = 1; I < Argc; ++I) {
        const std::filesystem::path File = Argv[I];
        const std::vector<TCase> Cases = ReadSet(File);
        if (Cases.empty())
            continue;
        Report(File.stem().string(), Cases, RunAll(Cases, 1), "1");
    }
    const std::vector<TCase> Begin = BeginSet(60, Threads);
    // One position a thread at a time: each time is one search, slowed a little by the others.
    Report("begin", Begin, RunAll(Begin, Threads), "all, one position each");
    return 0;
}
