// SPDX-License-Identifier: GPL-3.0-or-later
// The solver against a plain alpha-beta solver and published figures: positions explored,
// positions a second and time per position, one thread.
//   solver_bench [SET.txt ...]   the sets, then generated begin-stage positions
//   solver_bench --first-moves   the time to score each first move, without the book
// Each SET.txt holds lines "MOVES SCORE". Every position is searched without the book, from an
// empty table of about 2^22 entries, as the published figures were; only the search is timed.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "UQuorvelBook.h"
#include "UQuorvelPlainSolver.h"
#include "UQuorvelSolver.h"

using namespace Quorvel;

namespace {

struct TCase {
    std::string Moves;
    int Expected; // NoScore when unknown: then the two solvers must agree
};

struct TRun {
    std::vector<int> Scores;
    double Explored = 0; // in all
    double Seconds = 0;  // in all
};

struct TPublished {
    const char* Explored;
    const char* Time;
};

// The published solver's means on its sets of the same names, one thread.
const std::map<std::string, TPublished> Published = {
    {"end-easy", {"51.3", "4.57 µs"}},
    {"middle-easy", {"450", "37.5 µs"}},
};

constexpr int BeginBalls = 16;
constexpr int BeginCount = 100;
constexpr unsigned BeginSeed = 20261222;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Clear, then Solve, for either solver; only the search is timed.
template <class TAny> TRun RunAll(TAny& Solver, const std::vector<TCase>& Cases) {
    TRun R;
    for (const TCase& C : Cases) {
        TPosition P;
        ParseMoves(C.Moves, P);
        Solver.Clear();
        const double Start = Now();
        R.Scores.push_back(Solver.Solve(P));
        R.Seconds += Now() - Start;
        R.Explored += static_cast<double>(Solver.Explored());
    }
    return R;
}

// The published interface of TSolver, under the plain solver's names.
struct TOurs {
    TSolver Solver{22, false};
    void Clear() {
        Solver.ClearTable();
        Solver.ResetExplored();
    }
    int Solve(const TPosition& P) { return Solver.Solve(P); }
    std::uint64_t Explored() const { return Solver.Explored(); }
};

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

std::string Rate(double Explored, double Seconds) {
    char Text[32];
    std::snprintf(Text, sizeof Text, "%.1f M", Explored / Seconds / 1e6);
    return Text;
}

std::string Mean(double Explored, std::size_t N) {
    char Text[32];
    const double M = Explored / static_cast<double>(N);
    std::snprintf(Text, sizeof Text, M < 1000 ? "%.1f" : "%.0f", M);
    return Text;
}

void Report(const std::string& Name, const std::vector<TCase>& Cases) {
    TOurs Ours;
    TPlainSolver Plain;
    const TRun A = RunAll(Ours, Cases);
    const TRun B = RunAll(Plain, Cases);
    std::size_t RightA = 0, RightB = 0;
    for (std::size_t I = 0; I < Cases.size(); ++I) {
        const int Expected = Cases[I].Expected == NoScore ? B.Scores[I] : Cases[I].Expected;
        RightA += A.Scores[I] == Expected;
        RightB += B.Scores[I] == Expected;
    }
    const std::size_t N = Cases.size();
    const double D = static_cast<double>(N);
    const auto It = Published.find(Name);
    const bool Known = It != Published.end();
    std::printf("| %s | %zu | %zu / %zu | %s | %s | %s | %s | %s | %s | %s | %s | %.2f× |\n",
                Name.c_str(), N, RightA, RightB, Mean(A.Explored, N).c_str(),
                Mean(B.Explored, N).c_str(), Known ? It->second.Explored : "",
                Rate(A.Explored, A.Seconds).c_str(), Rate(B.Explored, B.Seconds).c_str(),
                Duration(A.Seconds / D).c_str(), Duration(B.Seconds / D).c_str(),
                Known ? It->second.Time : "", A.Seconds / B.Seconds);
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

// Positions of Balls balls from games of random moves that lose nothing at once, and where
// the mover cannot win at once. No published score: the two solvers must agree.
std::vector<TCase> BeginSet(int Balls, int Count, unsigned Seed) {
    std::mt19937 Random(Seed);
    std::vector<TCase> Cases;
    while (static_cast<int>(Cases.size()) < Count) {
        TPosition P;
        std::string Moves;
        while (P.MoveCount() < Balls && !P.CanWinNext()) {
            const std::uint64_t Safe = P.NonLosingMoves();
            std::vector<int> Choices;
            for (int C = 1; C <= TPosition::Width; ++C)
                if (Safe & TPosition::ColumnMask(C))
                    Choices.push_back(C);
            if (Choices.empty())
                break;
            const int C = Choices[Random() % Choices.size()];
            P.Play(C);
            Moves += static_cast<char>('0' + C);
        }
        if (P.MoveCount() == Balls && !P.CanWinNext())
            Cases.push_back({Moves, NoScore});
    }
    return Cases;
}

// Each first move scored from the empty board by one thread, without the book.
void FirstMoves() {
    std::printf("| column | score | positions explored | time |\n|---|---|---|---|\n");
    TSolver Solver(24, false);
    double Total = 0;
    for (int C = 1; C <= TPosition::Width; ++C) {
        Solver.ClearTable();
        Solver.ResetExplored();
        const double Start = Now();
        const int Score = Solver.ScoreMove(TPosition{}, C);
        const double Seconds = Now() - Start;
        Total += Seconds;
        std::printf("| %d | %d | %llu | %s |\n", C, Score,
                    static_cast<unsigned long long>(Solver.Explored()), Duration(Seconds).c_str());
        std::fflush(stdout);
    }
    std::printf("| all | | | %s |\n", Duration(Total).c_str());
}

} // namespace

int main(int Argc, char** Argv) {
    if (Argc == 2 && std::strcmp(Argv[1], "--first-moves") == 0) {
        FirstMoves();
        return 0;
    }
    // The book is decoded on first use; nothing else has touched it yet.
    const auto Loading = std::chrono::steady_clock::now();
    const int Depth = BookDepth();
    const double LoadSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Loading).count();
    std::printf("Opening book: every position of up to %d balls, decoded in %.1f ms "
                "(target: at most 30 ms).\n\n",
                Depth, LoadSeconds * 1e3);
    std::printf("| set | positions | right, ours / plain | explored, ours | plain | published | "
                "positions/s, ours | plain | mean time, ours | plain | published | "
                "time, ours / plain |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (int I = 1; I < Argc; ++I) {
        const std::filesystem::path File = Argv[I];
        const std::vector<TCase> Cases = ReadSet(File);
        if (!Cases.empty())
            Report(File.stem().string(), Cases);
    }
    const std::string Begin = "generated: " + std::to_string(BeginCount) + " × " +
                              std::to_string(BeginBalls) + " balls, seed " +
                              std::to_string(BeginSeed);
    Report(Begin, BeginSet(BeginBalls, BeginCount, BeginSeed));
    return 0;
}
