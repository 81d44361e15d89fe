// SPDX-License-Identifier: GPL-3.0-or-later
// make bench: the computer's answer at each level, on every position of the bench games, as
// `quorvel-analyse --positions --computer` gives it on two CPUs (0 and 1, as taskset -c 0,1),
// beyond the process's fixed cost (the same command answering the empty board from the book).
// Each position is answered by a process of its own; the slowest answers of each level are
// timed again and their median kept. With a second program (computer_bench OTHER), each
// answer is timed for both in turn, so that both columns see the same load.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include "UQuorvelBenchGames.h"
#include "UQuorvelLevel.h"

namespace {

using namespace Quorvel;

constexpr double Target = 0.1;  // seconds at the slowest, every level
constexpr int Again = 5;        // runs of each slowest answer
constexpr int SlowestAgain = 8; // answers of each level timed again
constexpr int FixedRuns = 21;
constexpr std::size_t FixedEvery = 10; // positions between two more runs of the fixed cost

// Wall seconds of Program answering Moves at Level on CPUs 0 and 1.
double Answer(const std::string& Program, const std::string& Moves, TLevel Level) {
    int input[2];
    if (pipe(input) != 0) {
        std::perror("computer_bench");
        std::exit(1);
    }
    const std::string level = std::string(Level == TLevel::Beginner ? "debutant"
                                          : Level == TLevel::Medium ? "moyen"
                                          : Level == TLevel::Strong ? "fort"
                                                                    : "parfait") +
                              ":1";
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        cpu_set_t two;
        CPU_ZERO(&two);
        CPU_SET(0, &two);
        CPU_SET(1, &two);
        sched_setaffinity(0, sizeof two, &two);
        dup2(input[0], STDIN_FILENO);
        close(input[0]);
        close(input[1]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execl(Program.c_str(), Program.c_str(), "--positions", "--computer", level.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    const std::string line = (Moves.empty() ? std::string("-") : Moves) + '\n';
    const bool written =
        write(input[1], line.data(), line.size()) == static_cast<ssize_t>(line.size());
    close(input[1]);
    int status = 0;
    waitpid(child, &status, 0);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - started;
    if (!written || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "computer_bench: %s failed on %s\n", Program.c_str(), line.c_str());
        std::exit(1);
    }
    return spent.count();
}

double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

struct TTimed {
    std::string Moves;
    std::vector<double> Seconds; // a program each
};

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> programs = {QUORVEL_ANALYSE};
    if (argc > 1) {
        programs.emplace_back(argv[1]);
    }
    const std::size_t n = programs.size();
    std::vector<std::string> positions;
    for (const TBenchGame& game : MakeBenchGames()) {
        std::string moves;
        for (std::size_t i = 0; i < game.Moves.size(); ++i) {
            positions.push_back(moves); // the position before each move: never over
            moves += static_cast<char>('0' + game.Moves[i]);
        }
    }

    // The fixed cost, taken again through each level's runs, so that it sees the same load.
    std::vector<std::vector<double>> fixedRuns(n);
    auto timeFixed = [&] {
        for (std::size_t p = 0; p < n; ++p) {
            fixedRuns[p].push_back(Answer(programs[p], "", TLevel::Perfect));
        }
    };
    for (int r = 0; r < FixedRuns; ++r) {
        timeFixed();
    }
    std::vector<double> fixed(n);
    for (std::size_t p = 0; p < n; ++p) {
        fixed[p] = Median(fixedRuns[p]);
    }

    std::printf("The computer's answer beyond the process's fixed cost, on CPUs 0 and 1, every "
                "position of the bench games (%zu); the %d slowest of each level timed %d times "
                "again, their median kept; fixed cost %.1f ms at first",
                positions.size(), SlowestAgain, Again, fixed[0] * 1000);
    if (n > 1) {
        std::printf(" (%s: %.1f ms)", programs[1].c_str(), fixed[1] * 1000);
    }
    std::printf(":\n\n| level | median | slowest | %starget | met |\n|---|---|---|---|---|%s\n",
                n > 1 ? "other's median | other's slowest | " : "", n > 1 ? "---|---|" : "");
    for (const TLevel level : AllLevels) {
        std::vector<TTimed> timed;
        for (std::size_t i = 0; i < positions.size(); ++i) {
            if (i % FixedEvery == 0) {
                timeFixed();
                for (std::size_t p = 0; p < n; ++p) {
                    // The latest runs: the load drifts.
                    const auto& runs = fixedRuns[p];
                    fixed[p] = Median({runs.end() - FixedRuns, runs.end()});
                }
            }
            const std::string& moves = positions[i];
            TTimed t{moves, std::vector<double>(n)};
            for (std::size_t p = 0; p < n; ++p) {
                t.Seconds[p] = std::max(0.0, Answer(programs[p], moves, level) - fixed[p]);
            }
            timed.push_back(std::move(t));
        }
        std::vector<double> median(n), slowest(n);
        std::vector<std::string> slowestMoves(n);
        for (std::size_t p = 0; p < n; ++p) {
            std::vector<double> all;
            for (const TTimed& t : timed) {
                all.push_back(t.Seconds[p]);
            }
            median[p] = Median(all);
            // One slow run under load is not an answer's time: the slowest again, in turn.
            std::sort(timed.begin(), timed.end(), [p](const TTimed& A, const TTimed& B) {
                return A.Seconds[p] > B.Seconds[p];
            });
            for (std::size_t i = 0; i < timed.size() && i < SlowestAgain; ++i) {
                std::vector<double> runs;
                for (int r = 0; r < Again; ++r) {
                    runs.push_back(Answer(programs[p], timed[i].Moves, level) - fixed[p]);
                }
                if (Median(runs) > slowest[p]) {
                    slowest[p] = Median(runs);
                    slowestMoves[p] = timed[i].Moves;
                }
            }
        }
        const bool met = slowest[0] <= Target;
        std::printf("| %s | %.3f s | %.3f s `%s` | ", std::string(LevelName(level)).c_str(),
                    median[0], slowest[0], slowestMoves[0].c_str());
        if (n > 1) {
            std::printf("%.3f s | %.3f s `%s` | ", median[1], slowest[1], slowestMoves[1].c_str());
        }
        std::printf("at most %.1f s | %s |\n", Target, met ? "yes" : "NO");
    }
    return 0;
}
