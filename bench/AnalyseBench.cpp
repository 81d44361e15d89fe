// SPDX-License-Identifier: GPL-3.0-or-later
// make bench: quorvel-analyse on ten generated games (each move the best with probability
// 0.8, else a random legal one, from a fixed seed) and on a game of perfect play; wall time
// and peak memory of each review, as markdown tables.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "UQuorvelGameProcess.h"
#include "UQuorvelGlobals.h"
#include "UQuorvelRWFile.h"
#include "UQuorvelSolver.h"

namespace {

using namespace Quorvel;

constexpr int GameCount = 10;
constexpr double BestChance = 0.8;
constexpr double TimeTarget = 30;                   // seconds for a game
constexpr long MemoryTarget = 1'000'000'000 / 1024; // KiB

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

TMeasure Review(const std::string& Path) {
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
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
    std::printf("| game | moves | review time | peak memory |\n|---|---|---|---|\n");
    std::vector<double> times;
    std::vector<long> peaks;
    for (std::size_t i = 0; i < games.size(); ++i) {
        const std::string path = std::string(folder) + "/game" + std::to_string(i + 1) + ".QRV";
        SaveMoves(games[i], path);
        const TMeasure measure = Review(path);
        std::filesystem::remove(path);
        std::string moves;
        for (const int c : games[i]) {
            moves += static_cast<char>('0' + c);
        }
        const bool perfect = i == static_cast<std::size_t>(GameCount);
        std::printf("| %s `%s` | %zu | %.2f s | %ld MiB |\n",
                    perfect ? "perfect play" : ("generated " + std::to_string(i + 1)).c_str(),
                    moves.c_str(), games[i].size(), measure.Seconds, measure.PeakKiB / 1024);
        if (!perfect) {
            times.push_back(measure.Seconds);
            peaks.push_back(measure.PeakKiB);
        }
    }
    std::filesystem::remove(folder);

    const double maxTime = *std::max_element(times.begin(), times.end());
    const long maxPeak = *std::max_element(peaks.begin(), peaks.end());
    std::printf("\n| %d generated games, %u cores | min | median | max | target | met |\n"
                "|---|---|---|---|---|---|\n",
                GameCount, std::thread::hardware_concurrency());
    std::printf("| review time | %.2f s | %.2f s | %.2f s | at most %.0f s a game | %s |\n",
                *std::min_element(times.begin(), times.end()), Median(times), maxTime, TimeTarget,
                maxTime <= TimeTarget ? "yes" : "NO");
    std::printf("| peak memory | %ld MiB | %ld MiB | %ld MiB | at most 1 GB | %s |\n",
                *std::min_element(peaks.begin(), peaks.end()) / 1024, Median(peaks) / 1024,
                maxPeak / 1024, maxPeak <= MemoryTarget ? "yes" : "NO");
    return 0;
}
