// SPDX-License-Identifier: GPL-3.0-or-later
// make bench: quorvel-analyse on ten generated games, as a beginner plays (each move the best
// with probability 0.8, else a random legal one, from a fixed seed), and on a game of perfect
// play; wall time and peak memory of each review on every CPU, and the time on two CPUs, as
// markdown tables.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "UQuorvelGameProcess.h"
#include "UQuorvelGlobals.h"
#include "UQuorvelRWFile.h"
#include "UQuorvelReview.h"
#include "UQuorvelSolver.h"

namespace {

using namespace Quorvel;

constexpr int GameCount = 10;
constexpr double BestChance = 0.8;
constexpr double MedianTarget = 0.5; // seconds, every CPU
constexpr double SlowestTarget = 2;
constexpr double TwoCpuTarget = 6;                // slowest, on two CPUs
constexpr long MemoryTarget = 300'000'000 / 1024; // KiB

// Plays until a four or a full board; BestChance 1 is perfect play.
std::vector<int> MakeGame(unsigned Seed, double Chance) {
    std::mt19937 random(Seed);
    std::uniform_real_distribution<double> draw(0, 1);
    TSolver solver(22);
    TPosition p;
    std::vector<int> moves;
    while (p.MoveCount() < TPosition::Cells) {
        std::vector<int> choice;
        if (draw(random) < Chance) {
            const TColumnScores scores = solver.ScoreMoves(p);
            const int best = *std::max_element(scores.Items.begin(), scores.Items.end());
            for (int c = 1; c <= TPosition::Width; ++c) {
                if (scores[c] == best) {
                    choice.push_back(c);
                }
            }
        } else {
            for (int c = 1; c <= TPosition::Width; ++c) {
                if (p.CanPlay(c)) {
                    choice.push_back(c);
                }
            }
        }
        const int column = choice[random() % choice.size()];
        moves.push_back(column);
        const bool four = p.IsWinningMove(column);
        p.Play(column);
        if (four) {
            break;
        }
    }
    return moves;
}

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
    std::vector<std::vector<int>> games(GameCount + 1);
    {
        std::vector<std::jthread> makers;
        for (int i = 0; i < GameCount; ++i) {
            makers.emplace_back([&games, i] {
                games[static_cast<std::size_t>(i)] = MakeGame(2026 + i, BestChance);
            });
        }
        makers.emplace_back([&games] { games[GameCount] = MakeGame(0, 1.0); });
    }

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
        SaveMoves(games[i], path);
        const TMeasure measure = Review(path, 0);
        const TMeasure twoCpus = Review(path, 2);
        std::filesystem::remove(path);
        std::string moves;
        for (const int c : games[i]) {
            moves += static_cast<char>('0' + c);
        }
        const bool perfect = i == static_cast<std::size_t>(GameCount);
        std::printf("| %s `%s` | %zu | %.2f s | %ld MiB | %.2f s |\n",
                    perfect ? "perfect play" : ("generated " + std::to_string(i + 1)).c_str(),
                    moves.c_str(), games[i].size(), measure.Seconds, measure.PeakKiB / 1024,
                    twoCpus.Seconds);
        if (!perfect) {
            times.push_back(measure.Seconds);
            twoCpuTimes.push_back(twoCpus.Seconds);
            peaks.push_back(measure.PeakKiB);
        }
    }
    std::filesystem::remove(folder);

    auto yes = [](bool Met) { return Met ? "yes" : "NO"; };
    const double median = Median(times);
    const double slowest = *std::max_element(times.begin(), times.end());
    const double slowestTwo = *std::max_element(twoCpuTimes.begin(), twoCpuTimes.end());
    const long maxPeak = *std::max_element(peaks.begin(), peaks.end());
    std::printf("\n| %d generated games | min | median | max | target | met |\n"
                "|---|---|---|---|---|---|\n",
                GameCount);
    std::printf("| review time, %d CPUs | %.2f s | %.2f s | %.2f s | median %.1f s, max %.0f s "
                "| %s |\n",
                AvailableCpus(), *std::min_element(times.begin(), times.end()), median, slowest,
                MedianTarget, SlowestTarget,
                yes(median <= MedianTarget && slowest <= SlowestTarget));
    std::printf("| review time, 2 CPUs | %.2f s | %.2f s | %.2f s | max %.0f s | %s |\n",
                *std::min_element(twoCpuTimes.begin(), twoCpuTimes.end()), Median(twoCpuTimes),
                slowestTwo, TwoCpuTarget, yes(slowestTwo <= TwoCpuTarget));
    std::printf("| peak memory | %ld MiB | %ld MiB | %ld MiB | at most 300 MB | %s |\n",
                *std::min_element(peaks.begin(), peaks.end()) / 1024, Median(peaks) / 1024,
                maxPeak / 1024, yes(maxPeak <= MemoryTarget));
    return 0;
}
