// SPDX-License-Identifier: GPL-3.0-or-later
// The solver against a plain alpha-beta solver and published figures: positions explored,
// positions a second and time per position, one thread.
//   solver_bench [SET.txt ...]   the sets, then generated begin-stage positions
//   solver_bench --first-moves   the time to score each first move, without the book
//   solver_bench --once [SET.txt ...]
//       each set searched once, not timed again and again: for callgrind's instruction counts
//   solver_bench --move-11 [POSITIONS.txt]
//       the seven columns after each bench game's first ten moves (or after each move string
//       of POSITIONS.txt), one thread, without the book, from an empty table
//   solver_bench --parallel [MOVES]
//       one hard 11-ball position (or MOVES) on one thread and on every CPU
// Each SET.txt holds lines "MOVES SCORE". Every position is searched without the book, from an
// empty table (2^22 entries of ours, about 2^23 of the plain solver's); only the search is
// timed. Run it on one CPU (taskset -c 0): both solvers are single-threaded.
// Each solver runs each set in a process of its own, so that neither inherits the other's
// cache, and repeats it: the time quoted is the median of the repeats.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "UQuorvelBenchGames.h"
#include "UQuorvelBook.h"
#include "UQuorvelPlainSolver.h"
#include "UQuorvelSearchService.h"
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
    {"begin-easy", {"3,298", "255 µs"}},
};

// Time a position against the plain solver's, on each published set.
constexpr double RatioTarget = 1.0;

constexpr int BeginBalls = 16;
constexpr int BeginCount = 100;
constexpr unsigned BeginSeed = 20261222;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int LeastRepeats = 5;              // 1 with --once
constexpr double LeastSeconds = 2; // repeats go on until the set took this long in all
constexpr int MostRepeats = 51;

template <typename T> T Median(std::vector<T> Values) {
    std::sort(Values.begin(), Values.end());
    const std::size_t n = Values.size();
    return n % 2 == 1 ? Values[n / 2] : (Values[n / 2 - 1] + Values[n / 2]) / 2;
}

// Clear, then Solve, for either solver, the whole set again and again; only the search is
// timed. Scores and positions explored are those of the first round: every round is the same.
template <class TAny> TRun RunAll(TAny& Solver, const std::vector<TCase>& Cases) {
    TRun R;
    std::vector<double> Rounds;
    double Spent = 0;
    while (static_cast<int>(Rounds.size()) < LeastRepeats ||
           (LeastRepeats > 1 && Spent < LeastSeconds &&
            static_cast<int>(Rounds.size()) < MostRepeats)) {
        const bool First = Rounds.empty();
        double Seconds = 0;
        for (const TCase& C : Cases) {
            TPosition P;
            ParseMoves(C.Moves, P);
            Solver.Clear();
            const double Start = Now();
            const int Score = Solver.Solve(P);
            Seconds += Now() - Start;
            if (First) {
                R.Scores.push_back(Score);
                R.Explored += static_cast<double>(Solver.Explored());
            }
        }
        Rounds.push_back(Seconds);
        Spent += Seconds;
    }
    R.Seconds = Median(Rounds);
    return R;
}

// RunAll in a child process, its results sent back through a pipe.
template <class TAny> TRun RunApart(const std::vector<TCase>& Cases) {
    int Pipe[2];
    if (pipe(Pipe) != 0) {
        std::perror("solver_bench");
        std::exit(1);
    }
    const pid_t Child = fork();
    if (Child < 0) {
        std::perror("solver_bench");
        std::exit(1);
    }
    if (Child == 0) {
        close(Pipe[0]);
        auto Solver = std::make_unique<TAny>();
        const TRun R = RunAll(*Solver, Cases);
        std::vector<double> Out{R.Explored, R.Seconds};
        for (const int Score : R.Scores)
            Out.push_back(Score);
        const auto* Bytes = reinterpret_cast<const char*>(Out.data());
        std::size_t Left = Out.size() * sizeof(double);
        while (Left > 0) {
            const ssize_t N = write(Pipe[1], Bytes, Left);
            if (N <= 0)
                _exit(1);
            Bytes += N;
            Left -= static_cast<std::size_t>(N);
        }
        _exit(0);
    }
    close(Pipe[1]);
    std::vector<double> In(2 + Cases.size());
    auto* Bytes = reinterpret_cast<char*>(In.data());
    std::size_t Left = In.size() * sizeof(double);
    while (Left > 0) {
        const ssize_t N = read(Pipe[0], Bytes, Left);
        if (N <= 0)
            break;
        Bytes += N;
        Left -= static_cast<std::size_t>(N);
    }
    close(Pipe[0]);
    int Status = 0;
    waitpid(Child, &Status, 0);
    if (Left > 0 || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
        std::fprintf(stderr, "solver_bench: a measuring process failed\n");
        std::exit(1);
    }
    TRun R;
    R.Explored = In[0];
    R.Seconds = In[1];
    for (std::size_t I = 0; I < Cases.size(); ++I)
        R.Scores.push_back(static_cast<int>(In[2 + I]));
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
    const TRun A = RunApart<TOurs>(Cases);
    const TRun B = RunApart<TPlainSolver>(Cases);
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
    const double Ratio = A.Seconds / B.Seconds;
    const std::string Met = !Known ? "" : Ratio <= RatioTarget ? "yes" : "NO";
    std::printf("| %s | %zu | %zu / %zu | %s | %s | %s | %s | %s | %s | %s | %s | %.2f× | %s |\n",
                Name.c_str(), N, RightA, RightB, Mean(A.Explored, N).c_str(),
                Mean(B.Explored, N).c_str(), Known ? It->second.Explored : "",
                Rate(A.Explored, A.Seconds).c_str(), Rate(B.Explored, B.Seconds).c_str(),
                Duration(A.Seconds / D).c_str(), Duration(B.Seconds / D).c_str(),
                Known ? It->second.Time : "", Ratio, Met.c_str());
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

constexpr double Move11MeanTarget = 0.15; // seconds
constexpr double Move11SlowestTarget = 0.5;

// The seven columns after the first ten moves, by one thread, without the book, from an empty
// table as large as a review's: of each bench game that reaches move 11, or of each move string of
// File.
int Move11(const char* File) {
    std::vector<std::pair<std::string, std::string>> Cases; // name, ten moves
    if (File) {
        std::ifstream In(File);
        for (std::string Moves; In >> Moves;)
            Cases.emplace_back(Moves, Moves);
        if (Cases.empty()) {
            std::fprintf(stderr, "solver_bench: no move string in %s\n", File);
            return 1;
        }
    } else {
        for (const TBenchGame& Game : MakeBenchGames()) {
            if (Game.Moves.size() <= 10)
                continue; // over before move 11
            std::string Moves;
            for (std::size_t I = 0; I < Game.Moves.size() && I < 10; ++I)
                Moves += static_cast<char>('0' + Game.Moves[I]);
            Cases.emplace_back(Game.Name, Moves);
        }
    }
    std::printf("| game | first ten moves | scores | positions explored | time |\n"
                "|---|---|---|---|---|\n");
    TSolver Solver(24, false);
    double Total = 0, Slowest = 0, Explored = 0;
    for (const auto& [Name, Moves] : Cases) {
        TPosition P;
        if (ParseMoves(Moves, P) != 0 || P.HasFour()) {
            std::fprintf(stderr, "solver_bench: %s is not a position to score\n", Moves.c_str());
            return 1;
        }
        Solver.ClearTable();
        Solver.ResetExplored();
        const double Start = Now();
        const TColumnScores Scores = Solver.ScoreMoves(P);
        const double Seconds = Now() - Start;
        std::string Text;
        for (int C = 1; C <= TPosition::Width; ++C) {
            // Appended piece by piece: GCC 12 at -O3 takes " " + a temporary for overlap.
            Text += C > 1 ? " " : "";
            Text += Scores[C] == NoScore ? "-" : std::to_string(Scores[C]);
        }
        std::printf("| %s | `%s` | %s | %llu | %s |\n", Name.c_str(), Moves.c_str(), Text.c_str(),
                    static_cast<unsigned long long>(Solver.Explored()), Duration(Seconds).c_str());
        std::fflush(stdout);
        Total += Seconds;
        Slowest = std::max(Slowest, Seconds);
        Explored += static_cast<double>(Solver.Explored());
    }
    const double Mean = Total / static_cast<double>(Cases.size());
    std::printf("\n| move 11, %zu positions, one thread, no book | mean | slowest | positions "
                "explored in all | target | met |\n|---|---|---|---|---|---|\n",
                Cases.size());
    std::printf("| the seven columns | %s | %s | %.0f | mean %.2f s, slowest %.1f s | %s |\n",
                Duration(Mean).c_str(), Duration(Slowest).c_str(), Explored, Move11MeanTarget,
                Move11SlowestTarget,
                Mean <= Move11MeanTarget && Slowest <= Move11SlowestTarget ? "yes" : "NO");
    return 0;
}

// A balanced 11-ball position of a strong players' game: among the slowest of the move-11 row.
constexpr const char* HardPosition = "44444222271";
constexpr double SpeedUpTarget = 5;

// One position solved on one thread, then on every CPU the process may use, each from an
// empty table as large as a review's; the median of a few runs.
int Parallel(const char* Moves) {
    TPosition P;
    if (ParseMoves(Moves, P) != 0 || P.HasFour()) {
        std::fprintf(stderr, "solver_bench: %s is not a position to score\n", Moves);
        return 1;
    }
    TSearchService& Service = TSearchService::Instance();
    const int Cpus = Service.Budget();
    Service.SetTableBytes(std::size_t{128} << 20);
    struct TTimed {
        int Score;
        double Explored, Seconds;
    };
    const auto Time = [&](int Threads) {
        std::vector<double> Runs;
        TTimed T{};
        for (int I = 0; I < 3; ++I) {
            Service.ClearTable();
            std::uint64_t Explored = 0;
            TSearchOptions Options;
            Options.UseBook = false;
            Options.Threads = Threads;
            Options.Explored = &Explored;
            const double Start = Now();
            T.Score = Service.Solve(P, Options);
            Runs.push_back(Now() - Start);
            T.Explored = static_cast<double>(Explored);
        }
        T.Seconds = Median(Runs);
        return T;
    };
    const TTimed One = Time(1);
    const TTimed All = Time(Cpus);
    if (All.Score != One.Score) {
        std::fprintf(stderr, "solver_bench: %d threads scored %s %d, one thread %d\n", Cpus, Moves,
                     All.Score, One.Score);
        return 1;
    }
    const double SpeedUp = One.Seconds / All.Seconds;
    std::printf("| `%s`, score %d, no book | positions explored | time |\n|---|---|---|\n", Moves,
                One.Score);
    std::printf("| one thread | %.0f | %s |\n", One.Explored, Duration(One.Seconds).c_str());
    std::printf("| %d threads | %.0f | %s |\n", Cpus, All.Explored, Duration(All.Seconds).c_str());
    std::printf("| speed-up | | %.1f× (target: at least %.0f×) | %s |\n", SpeedUp, SpeedUpTarget,
                SpeedUp >= SpeedUpTarget ? "yes" : "NO");
    return 0;
}

} // namespace

int main(int Argc, char** Argv) {
    if (Argc >= 2 && Argc <= 3 && std::strcmp(Argv[1], "--parallel") == 0)
        return Parallel(Argc == 3 ? Argv[2] : HardPosition);
    if (Argc >= 2 && Argc <= 3 && std::strcmp(Argv[1], "--move-11") == 0)
        return Move11(Argc == 3 ? Argv[2] : nullptr);
    if (Argc == 2 && std::strcmp(Argv[1], "--first-moves") == 0) {
        FirstMoves();
        return 0;
    }
    if (Argc >= 2 && std::strcmp(Argv[1], "--once") == 0) {
        LeastRepeats = 1;
        --Argc;
        ++Argv;
    }
    // The book is opened on first use; nothing else has touched it yet.
    const auto Opening = std::chrono::steady_clock::now();
    const int Depth = BookDepth();
    const double OpenSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Opening).count();
    // Look-ups of positions the book holds, each level alike, as a review's first moves ask.
    std::mt19937 Random(11);
    std::vector<TPosition> Asked;
    while (Asked.size() < 100000 && Depth > 0) {
        TPosition P;
        const int Balls = static_cast<int>(Random() % static_cast<unsigned>(Depth + 1));
        while (P.MoveCount() < Balls && !P.CanWinNext()) {
            const int C = 1 + static_cast<int>(Random() % TPosition::Width);
            if (P.CanPlay(C))
                P.Play(C);
        }
        if (!P.CanWinNext())
            Asked.push_back(P);
    }
    const double LookUpStart = Now();
    int Found = 0;
    for (const TPosition& P : Asked) {
        int Score;
        Found += BookScore(P, Score);
    }
    const double LookUp =
        (Now() - LookUpStart) / static_cast<double>(std::max<std::size_t>(Asked.size(), 1));
    std::printf(
        "Opening book: every position of up to %d balls, opened in %.1f µs (target: at most "
        "1 ms), %d of %zu positions found, a look-up %.2f µs on average.\n\n",
        Depth, OpenSeconds * 1e6, Found, Asked.size(), LookUp * 1e6);
    std::printf("| set | positions | right, ours / plain | explored, ours | plain | published | "
                "positions/s, ours | plain | time a position, ours | plain | published | "
                "time, ours / plain | at most 1.0× |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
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
