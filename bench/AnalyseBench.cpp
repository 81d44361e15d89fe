// SPDX-License-Identifier: GPL-3.0-or-later
// make bench: quorvel-analyse on the bench's games (ten as beginners play, ten as strong
// players play, one of perfect play, and 24 of players who play a best column nine times in
// ten, from fixed seeds); wall time and peak memory of each review on every CPU, and the time
// on two CPUs, as markdown tables; then a process's fixed cost, a review of an 11-move game
// the book answers against --version. The summary rows leave out perfect play.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "UQuorvelBenchGames.h"
#include "UQuorvelGameProcess.h"
#include "UQuorvelGlobals.h"
#include "UQuorvelRWFile.h"
#include "UQuorvelReview.h"
#include "UQuorvelSearchPool.h"
#include "UQuorvelSolver.h"

namespace {

using namespace Quorvel;

constexpr double SlowestTarget = 0.15;          // seconds, every CPU
constexpr double MedianTwoTarget = 0.07;        // on two CPUs
constexpr double SlowestTwoTarget = 0.5;        // on two CPUs
constexpr long MemoryTarget = 200 * 1024;       // KiB
constexpr double FixedCostTarget = 2.5;         // times --version's
constexpr const char* BookGame = "44444222271"; // 11 moves: every position in the book
constexpr int FixedCostRuns = 41;

// Saved by the game's own routine, so the file is what a player would have.
void SaveMoves(const std::vector<int>& Game, const std::string& Path) {
    ResetGame();
    for (const int column : Game) {
        CurrentColumn = column;
        PlayMove(true);
    }
    SaveGame(Path);
}

struct TMeasure {
    double Seconds;
    long PeakKiB;
};

// Cpus 0: every CPU this process may use; else the first Cpus of them. Argument: a saved
// game, or an option.
TMeasure Review(const std::string& Argument, int Cpus) {
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        cpu_set_t all;
        if (Cpus > 0 && sched_getaffinity(0, sizeof all, &all) == 0) {
            cpu_set_t some;
            CPU_ZERO(&some);
            for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < Cpus; ++cpu) {
                if (CPU_ISSET(cpu, &all)) {
                    CPU_SET(cpu, &some);
                    ++taken;
                }
            }
            sched_setaffinity(0, sizeof some, &some);
        }
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execl(QUORVEL_ANALYSE, QUORVEL_ANALYSE, Argument.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - started;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "analyse_bench: quorvel-analyse failed on %s\n", Argument.c_str());
        std::exit(1);
    }
    return {spent.count(), usage.ru_maxrss};
}

template <typename T> T Median(std::vector<T> Values) {
    std::sort(Values.begin(), Values.end());
    const std::size_t n = Values.size();
    return n % 2 == 1 ? Values[n / 2] : (Values[n / 2 - 1] + Values[n / 2]) / 2;
}

struct TSummary {
    std::vector<double> Times, TwoCpuTimes;
    std::vector<long> Peaks;
    void Add(const TMeasure& All, const TMeasure& Two) {
        Times.push_back(All.Seconds);
        TwoCpuTimes.push_back(Two.Seconds);
        Peaks.push_back(All.PeakKiB);
    }
};

const char* Yes(bool Met) {
    return Met ? "yes" : "NO";
}

void PrintSummary(const char* What, const TSummary& S) {
    const double slowest = *std::max_element(S.Times.begin(), S.Times.end());
    const double medianTwo = Median(S.TwoCpuTimes);
    const double slowestTwo = *std::max_element(S.TwoCpuTimes.begin(), S.TwoCpuTimes.end());
    const long maxPeak = *std::max_element(S.Peaks.begin(), S.Peaks.end());
    std::printf("\n| %zu games, %s | min | median | max | target | met |\n"
                "|---|---|---|---|---|---|\n",
                S.Times.size(), What);
    std::printf("| review time, %d CPUs | %.2f s | %.2f s | %.2f s | max %.2f s | %s |\n",
                AvailableCpus(), *std::min_element(S.Times.begin(), S.Times.end()), Median(S.Times),
                slowest, SlowestTarget, Yes(slowest <= SlowestTarget));
    std::printf("| review time, 2 CPUs | %.3f s | %.3f s | %.2f s | median %.2f s, max %.1f s "
                "| %s |\n",
                *std::min_element(S.TwoCpuTimes.begin(), S.TwoCpuTimes.end()), medianTwo,
                slowestTwo, MedianTwoTarget, SlowestTwoTarget,
                Yes(medianTwo <= MedianTwoTarget && slowestTwo <= SlowestTwoTarget));
    std::printf("| peak memory | %ld MiB | %ld MiB | %ld MiB | at most 200 MiB | %s |\n",
                *std::min_element(S.Peaks.begin(), S.Peaks.end()) / 1024, Median(S.Peaks) / 1024,
                maxPeak / 1024, Yes(maxPeak <= MemoryTarget));
}

// A process's fixed cost: the review of a game the book answers whole against --version, run
// in turn so that both see the same load; medians.
void PrintFixedCost(const std::string& Folder) {
    std::vector<int> moves;
    for (const char* c = BookGame; *c; ++c) {
        moves.push_back(*c - '0');
    }
    const std::string path = Folder + "/book-game.QRV";
    SaveMoves(moves, path);
    std::printf("\n| a process, %d runs each, in turn | --version | review of `%s` | ratio | "
                "target | met |\n|---|---|---|---|---|---|\n",
                FixedCostRuns, BookGame);
    for (const int cpus : {0, 2}) {
        std::vector<double> version, review;
        for (int i = 0; i < FixedCostRuns; ++i) {
            version.push_back(Review("--version", cpus).Seconds);
            review.push_back(Review(path, cpus).Seconds);
        }
        const double ratio = Median(review) / Median(version);
        std::printf("| %d CPUs | %.2f ms | %.2f ms | %.2f× | at most %.1f× | %s |\n",
                    cpus ? cpus : AvailableCpus(), Median(version) * 1e3, Median(review) * 1e3,
                    ratio, FixedCostTarget, Yes(ratio <= FixedCostTarget));
    }
    std::filesystem::remove(path);
}

} // namespace

int main() {
    // The games are made in parallel, before anything is timed.
    std::vector<TBenchGame> games = MakeBenchGames();
    const std::size_t benchCount = games.size();
    for (TBenchGame& game : MakeStrongerGames()) {
        games.push_back(std::move(game));
    }

    char folder[] = "/tmp/quorvel-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::perror("analyse_bench");
        return 1;
    }
    std::printf(
        "| game | moves | review time | peak memory | on 2 CPUs |\n|---|---|---|---|---|\n");
    TSummary bench, stronger, all;
    for (std::size_t i = 0; i < games.size(); ++i) {
        const std::string path = std::string(folder) + "/game" + std::to_string(i + 1) + ".QRV";
        SaveMoves(games[i].Moves, path);
        const TMeasure measure = Review(path, 0);
        const TMeasure twoCpus = Review(path, 2);
        std::filesystem::remove(path);
        std::string moves;
        for (const int c : games[i].Moves) {
            moves += static_cast<char>('0' + c);
        }
        std::printf("| %s `%s` | %zu | %.2f s | %ld MiB | %.2f s |\n", games[i].Name.c_str(),
                    moves.c_str(), games[i].Moves.size(), measure.Seconds, measure.PeakKiB / 1024,
                    twoCpus.Seconds);
        std::fflush(stdout);
        if (!games[i].Perfect) {
            (i < benchCount ? bench : stronger).Add(measure, twoCpus);
            all.Add(measure, twoCpus);
        }
    }
    PrintSummary("beginners and strong", bench);
    PrintSummary("a best column nine times in ten", stronger);
    PrintSummary("all", all);
    PrintFixedCost(folder);
    std::filesystem::remove(folder);
    return 0;
}
