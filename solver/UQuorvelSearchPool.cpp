// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelSearchPool.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include <sched.h>

#include "UQuorvelSolver.h"

namespace Quorvel {

int AvailableCpus() {
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0)
        return std::max(1, CPU_COUNT(&cpus));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

namespace {

// A thread on a task, and the value it probes.
struct TSearcher {
    int Value = 0;
    std::atomic<bool> Moot{false}; // the task's range no longer holds Value, or it is scored
};

} // namespace

struct TSearchPool::TState {
    std::mutex Lock;
    bool Ready = false; // Searched, Sign, Min and Max are set
    TPosition Searched; // the position whose score is searched
    int Sign = 1;       // the task's score is Sign times Searched's
    int Min = 0, Max = 0;
    int First = NoBound; // the value to probe first, until a probe's result comes in
    unsigned Joined = 0; // threads that ever took it
    std::vector<TSearcher*> Searchers;
    std::atomic<bool> Done{false};
    std::atomic<unsigned> Searching{0};
};

TSearchPool::TSearchPool(std::vector<TSearchTask> AllTasks)
    : Tasks(std::move(AllTasks)), States(std::make_unique<TState[]>(Tasks.size())) {}

TSearchPool::~TSearchPool() = default;

void TSearchPool::Work(TSolver& Solver, const std::function<void(std::size_t, int)>& Done) {
    const auto Search = [&](std::size_t I) {
        TState& S = States[I];
        std::unique_lock Guard(S.Lock);
        if (S.Done)
            return;
        if (!S.Ready) {
            const TSearchTask& T = Tasks[I];
            S.Searched = T.Position;
            int Score;
            bool Known = false;
            if (T.Column && (!T.Position.CanPlay(T.Column) || T.Position.IsWinningMove(T.Column))) {
                Score = Solver.ScoreMove(T.Position, T.Column); // no search
                Known = true;
            } else {
                if (T.Column) {
                    S.Searched.Play(T.Column);
                    S.Sign = -1;
                }
                Known = Solver.Immediate(S.Searched, Score);
                Score *= S.Sign;
            }
            S.Ready = true;
            if (Known) {
                S.Done = true;
                Guard.unlock();
                Done(I, Score);
                return;
            }
            S.Min = Solver.KnownLeast(S.Searched);
            S.Max = TSolver::MostScore(S.Searched);
            if (S.Min > TSolver::LeastScore(S.Searched))
                S.First = S.Min; // a bound from the book is often the score
            // A bound often is the score: the first probe asks whether it is. Measured on the
            // bench games' move 12: 5 % fewer positions than a probe in the range's middle.
            if (const int AtMost = T.AtMost ? T.AtMost->load() : NoBound; AtMost != NoBound) {
                if (S.Sign > 0) {
                    S.Max = std::clamp(AtMost, S.Min, S.Max);
                    S.First = S.Max - 1;
                } else {
                    S.Min = std::clamp(-AtMost, S.Min, S.Max);
                    S.First = S.Min;
                }
            }
        }
        TSearcher Me;
        const unsigned Helper = S.Joined++;
        S.Searchers.push_back(&Me);
        ++S.Searching;
        const auto Leave = [&] {
            S.Searchers.erase(std::find(S.Searchers.begin(), S.Searchers.end(), &Me));
            --S.Searching;
            Solver.SetRaceFlag(nullptr);
            Solver.SetHelper(0);
        };
        Solver.SetHelper(Helper);
        Solver.SetRaceFlag(&Me.Moot);
        while (S.Min < S.Max) {
            // Every thread probes the value the one thread would: the first to finish moves
            // them all on. Probing the next values out from 0 at once was measured to explore
            // about a third more positions, and took longer.
            Me.Value = S.First != NoBound ? S.First : TSolver::ProbeValue(S.Min, S.Max);
            Me.Moot = false;
            Guard.unlock();
            int R;
            try {
                R = Solver.Probe(S.Searched, Me.Value);
            } catch (const ESearchStopped&) {
                Guard.lock();
                if (Me.Moot && !Solver.StopRaised())
                    continue;
                Leave();
                throw;
            }
            Guard.lock();
            S.First = NoBound;
            if (R <= Me.Value)
                S.Max = std::min(S.Max, R);
            else
                S.Min = std::max(S.Min, R);
            for (TSearcher* Other : S.Searchers)
                if (Other->Value < S.Min || Other->Value >= S.Max)
                    Other->Moot = true;
        }
        Leave();
        const bool First = !S.Done.exchange(true);
        const int Score = S.Sign * S.Min;
        Guard.unlock();
        if (First)
            Done(I, Score);
    };
    for (std::size_t I; (I = Next++) < Tasks.size();) {
        if (Solver.StopRaised())
            throw ESearchStopped{};
        if (Abandoned)
            return;
        Search(I);
    }
    for (;;) {
        if (Solver.StopRaised())
            throw ESearchStopped{};
        if (Abandoned)
            return;
        // The unfinished task with the fewest threads on it, the earliest on a tie.
        std::size_t Best = Tasks.size();
        unsigned Fewest = ~0u;
        for (std::size_t I = 0; I < Tasks.size(); ++I)
            if (!States[I].Done.load() && States[I].Searching.load() < Fewest) {
                Best = I;
                Fewest = States[I].Searching.load();
            }
        if (Best == Tasks.size())
            return;
        Search(Best);
    }
}

} // namespace Quorvel
