// SPDX-License-Identifier: GPL-3.0-or-later
// make bench: quorvel-analyse on the bench's games (ten as beginners play, ten as strong
// players play, and one of perfect play, from fixed seeds); wall time and peak memory of each
// review on every CPU, and the time on two CPUs, as markdown tables. The rows of the second
// table are over the beginners' and the strong players' games.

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

constexpr double SlowestTarget = 0.25;    // seconds, every CPU
constexpr double MedianTwoTarget = 0.1;   // on two CPUs
constexpr double SlowestTwoTarget = 0.5;  // on two CPUs
constexpr long MemoryTarget = 200 * 1024; // KiB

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

// Cpus 0: every CPU this process may use; else the first Cpus of them.
TMeasure Review(const std::string& Path, int Cpus) {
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
        execl(QUORVEL_ANALYSE, QUORVEL_ANALYSE, Path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - started;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "analyse_bench: quorvel-analyse failed on %s\n", Path.c_str());
        std::exit(1);
    }
    return {spent.count(), usage.ru_maxrss};
}

template <typename T> T Median(std::vector<T> Values) {
    std::sort(Values.begin(), Values.end());
    const std::size_t n = Values.size();
    return n % 2 == 1 ? Values[n / 2] : (Values[n / 2 - 1] + Values[n / 2]) / 2;
}

} // namespace

int main() {
    // The games are made in parallel, before anything is timed.
    const std::vector<TBenchGame> games = MakeBenchGames();

    char folder[] = "/tmp/quorvel-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::perror("analyse_bench");
        return 1;
    }
    std::printf(
        "| game | moves | review time | peak memory | on 2 CPUs |\n|---|---|---|---|---|\n");
    std::vector<double> times;
    std::vector<double> twoCpuTimes;
    std::vector<long> peaks;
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
        if (!games[i].Perfect) {
            times.push_back(measure.Seconds);
            twoCpuTimes.push_back(twoCpus.Seconds);
            peaks.push_back(measure.PeakKiB);
        }
    }
    std::filesystem::remove(folder);

    auto yes = [](bool Met) { return Met ? "yes" : "NO"; };
    const double slowest = *std::max_element(times.begin(), times.end());
    const double medianTwo = Median(twoCpuTimes);
    const double slowestTwo = *std::max_element(twoCpuTimes.begin(), twoCpuTimes.end());
    const long maxPeak = *std::max_element(peaks.begin(), peaks.end());
    std::printf("\n| %zu games, beginners and strong | min | median | max | target | met |\n"
                "|---|---|---|---|---|---|\n",
                times.size());
    std::printf("| review time, %d CPUs | %.2f s | %.2f s | %.2f s | max %.2f s | %s |\n",
                AvailableCpus(), *std::min_element(times.begin(), times.end()), Median(times),
                slowest, SlowestTarget, yes(slowest <= SlowestTarget));
    std::printf("| review time, 2 CPUs | %.2f s | %.2f s | %.2f s | median %.1f s, max %.1f s "
                "| %s |\n",
                *std::min_element(twoCpuTimes.begin(), twoCpuTimes.end()), medianTwo, slowestTwo,
                MedianTwoTarget, SlowestTwoTarget,
                yes(medianTwo <= MedianTwoTarget && slowestTwo <= SlowestTwoTarget));
    std::printf("| peak memory | %ld MiB | %ld MiB | %ld MiB | at most 200 MiB | %s |\n",
                *std::min_element(peaks.begin(), peaks.end()) / 1024, Median(peaks) / 1024,
                maxPeak / 1024, yes(maxPeak <= MemoryTarget));
    return 0;
}
