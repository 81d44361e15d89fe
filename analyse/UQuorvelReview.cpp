// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelReview.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Quorvel {

namespace {

// Replays the moves in force, scores every column before each one on several threads, and judges
// what each move gave away; it also scores move strings read from a stream. ReviewGame collects
// the positions, shares the columns out as tasks between workers with a solver each, waits for
// them while reporting progress, and calls JudgeMoves once all scores are in. BestColumns and
// KeepingColumns read the judged result. ScoreLines works alone, on one thread with one solver.
constexpr std::size_t TableBudget = std::size_t{512} << 20; // bytes for all tables together
constexpr std::size_t EntryBytes = 8;

// Needs every analysed move fully scored. If the mover could force 5, playing a 5 is Best, a 2 is
// Good because it still wins, and a 0 or -3 is a Mistake.
void JudgeMoves(TGameReview& Review) {
    for (TMoveReview& move : Review.Moves) {
        if (move.Verdict == TVerdict::AfterEnd) {
            continue;
        }
        move.Score = move.Scores[move.Column];
        // Starting from NoScore makes the maximum pass over full columns, which requires NoScore
        // to be lower than any real score.
        move.Forced = NoScore;
        for (int c = 1; c <= ColumnCount; ++c) {
            move.Forced = std::max(move.Forced, move.Scores[c]);
        }
        if (move.Score == move.Forced) {
            move.Verdict = TVerdict::Best;
        } else if (Outcome(move.Score) == Outcome(move.Forced)) {
            move.Verdict = TVerdict::Good;
        } else {
            move.Verdict = TVerdict::Mistake;
            // Each mistake overwrites the one before, so the last one remains and is promoted
            // after the loop.
            Review.Decisive = move.Number;
        }
    }
    if (Review.Decisive != 0) {
        Review.Moves[static_cast<std::size_t>(Review.Decisive - 1)].Verdict = TVerdict::Decisive;
    }
}

} // namespace

// Relies on Forced, which JudgeMoves sets. Ties are all returned, in ascending column order.
std::vector<int> BestColumns(const TMoveReview& Move) {
    std::vector<int> columns;
    if (Move.Verdict != TVerdict::AfterEnd) {
        for (int c = 1; c <= ColumnCount; ++c) {
            if (Move.Scores[c] != NoScore && Move.Scores[c] == Move.Forced) {
                columns.push_back(c);
            }
        }
    }
    return columns;
}

std::vector<int> KeepingColumns(const TMoveReview& Move) {
    std::vector<int> columns;
    if (Move.Verdict != TVerdict::AfterEnd) {
        for (int c = 1; c <= ColumnCount; ++c) {
            // The NoScore test matters in a lost position: NoScore is lower than any losing score,
            // so Outcome would count a full column as a loss like the others.
            if (Move.Scores[c] != NoScore && Outcome(Move.Scores[c]) == Outcome(Move.Forced)) {
                columns.push_back(c);
            }
        }
    }
    return columns;
}

TPosition PositionAfter(int Count) {
    TPosition p;
    for (int i = 1; i <= Count; ++i) {
        p.Play(Moves[i]);
    }
    return p;
}

int ReviewThreads() {
    // hardware_concurrency may return 0 when the number is unknown; one thread is used then.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// A table of 2^24 entries of 8 bytes takes 128 MiB, so 4 threads fill the budget exactly and 5
// drop to 2^23, 320 MiB in all. The floor of 2^16 is 512 KiB a table, which still fits for 1024
// threads, the most ReviewGame starts; raising that cap would break the budget.
int TableLog2For(int Threads) {
    int log2 = 24;
    while (log2 > 16 && static_cast<std::size_t>(Threads) * EntryBytes << log2 > TableBudget) {
        --log2;
    }
    return log2;
}

TGameReview ReviewGame(int Threads, const TProgressReport& Report) {
    TGameReview review;
    std::vector<TPosition> before; // position before each analysed move
    TPosition p;
    bool over = false;
    for (int i = 1; i <= MoveCount; ++i) {
        TMoveReview move;
        move.Number = i;
        move.Player = i % 2 == 1 ? 1 : 2;
        move.Column = Moves[i];
        // The engine records only moves it placed, so CanPlay fails only on a broken state.
        over = over || !p.CanPlay(move.Column);
        if (!over) {
            move.Verdict = TVerdict::Best; // judged once scored
            // Stored before the move is played, so the move that makes the four is analysed too.
            // Analysed moves are an unbroken run from the first, so before[m] and review.Moves[m]
            // belong to the same move.
            before.push_back(p);
            p.Play(move.Column);
            if (p.HasFour()) {
                review.EndMove = i;
                over = true;
            }
        }
        review.Moves.push_back(move);
    }
    if (review.EndMove != 0) {
        review.Result = review.Moves[static_cast<std::size_t>(review.EndMove - 1)].Player == 1
                            ? TReviewResult::Player1
                            : TReviewResult::Player2;
    } else if (p.MoveCount() == TPosition::Cells) {
        review.Result = TReviewResult::Draw;
    }

    // One task a column of each analysed move, the earliest (the costliest) first.
    const int total = static_cast<int>(before.size());
    const int tasks = total * ColumnCount;
    std::atomic<int> nextTask = 0;
    // Built at its final size because atomics can be neither copied nor moved.
    std::vector<std::atomic<int>> columnsLeft(static_cast<std::size_t>(total));
    for (auto& left : columnsLeft) {
        left = ColumnCount;
    }
    std::atomic<int> movesDone = 0;
    std::mutex lock;
    std::condition_variable finished;
    // Guarded by lock, as is failure while workers run.
    int running = 0;
    std::exception_ptr failure;

    auto work = [&](int TableLog2) {
        try {
            // Built inside the try block: an exception leaving a thread would end the program, so
            // a failed table allocation is carried to the caller through failure.
            TSolver solver(TableLog2);
            for (int t = nextTask++; t < tasks; t = nextTask++) {
                // With seven columns, task 16 is m = 2 and c = 3: the third move, column 3.
                const auto m = static_cast<std::size_t>(t / ColumnCount);
                const int c = t % ColumnCount + 1;
                // Needs no lock, since each task writes its own element and review.Moves no longer
                // changes size.
                review.Moves[m].Scores[c] = solver.ScoreMove(before[m], c);
                if (--columnsLeft[m] == 0) {
                    ++movesDone;
                }
            }
        } catch (...) {
            // This guard ends with the catch block; held any longer, it would deadlock with the
            // one taken below by the same thread.
            const std::lock_guard guard(lock);
            failure = std::current_exception();
            nextTask = tasks; // the others stop after their task
        }
        const std::lock_guard guard(lock);
        --running;
        finished.notify_all();
    };

    // No more threads than tasks, but at least 1 so that the value stays valid for an empty game.
    const int threads = std::clamp(std::min(Threads, tasks), 1, 1024);
    const int tableLog2 = TableLog2For(threads);
    if (tasks > 0) {
        std::vector<std::jthread> workers;
        // Set before any worker starts, since a quick one may count itself out while others are
        // still being created.
        running = threads;
        for (int i = 0; i < threads; ++i) {
            workers.emplace_back(work, tableLog2);
        }
        std::unique_lock wait(lock);
        while (running > 0) {
            finished.wait_for(wait, std::chrono::milliseconds(100));
            if (Report && running > 0) {
                // Released during the report so that a slow callback does not hold up workers that
                // are finishing.
                wait.unlock();
                int current = 0;
                for (int m = 0; m < total && current == 0; ++m) {
                    if (columnsLeft[static_cast<std::size_t>(m)] > 0) {
                        current = m + 1;
                    }
                }
                Report({movesDone, total, current});
                wait.lock();
            }
        }
    }
    // Leaving the block above joined every worker, so failure and the scores can be read here
    // without the lock. After a failure there is no final report and no judging.
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (Report) {
        Report({total, total, 0});
    }
    JudgeMoves(review);
    return review;
}

bool ScoreLines(std::istream& In, std::ostream& Out, std::ostream& Errors,
                const TLineOptions& Options) {
    TSolver solver;
    bool allGood = true;
    std::string line;
    for (int number = 1; std::getline(In, line); ++number) {
        // Counting \r as blank lets lines with Windows endings through.
        const std::size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos) {
            continue;
        }
        // With no blank after the moves, the length is huge and substr cuts it at the end of the
        // line. Further fields are ignored.
        const std::string moves = line.substr(start, line.find_first_of(" \t\r", start) - start);
        TPosition p;
        if (const int bad = ParseMoves(moves, p); bad != 0) {
            Errors << "quorvel-analyse: ligne " << number << " : coup " << bad << " incorrect\n";
            allGood = false;
            continue;
        }

        // Explored then counts this line alone, although the solver serves them all.
        solver.ResetExplored();
        const auto started = std::chrono::steady_clock::now();
        Out << moves;
        if (p.HasFour()) {
            // The game is over: the player who moved last won with the ball just dropped.
            const int score = -(BallsPerPlayer + 1 - (p.MoveCount() + 1) / 2);
            if (Options.Columns) {
                Out << " - - - - - - -";
            } else {
                Out << ' ' << score;
            }
        } else if (Options.Columns) {
            const TColumnScores scores = solver.ScoreMoves(p);
            for (int c = 1; c <= ColumnCount; ++c) {
                if (scores[c] == NoScore) {
                    Out << " -";
                } else {
                    Out << ' ' << scores[c];
                }
            }
        } else {
            Out << ' ' << solver.Solve(p);
        }
        if (Options.Stats) {
            const auto spent = std::chrono::steady_clock::now() - started;
            Out << ' ' << solver.Explored() << ' '
                << std::chrono::duration_cast<std::chrono::microseconds>(spent).count();
        }
        Out << '\n';
    }
    return allGood;
}

} // namespace Quorvel
