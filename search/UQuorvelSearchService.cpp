// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelSearchService.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "UQuorvelBook.h"

namespace Quorvel {

namespace {

// A thread that holds, or may hold, one thread of the budget.
struct THolder {
    TSearchPriority Priority = TSearchPriority::Waited; // of the search it holds it for
    bool Helper = false;
    bool Holds = false;
    bool Asked = false;              // asked to give it back, counted in Leaving
    bool Searching = false;          // inside a search, which needs a thread of the budget
    std::atomic<bool> Leave = false; // its search throws ESearchStopped to give it back
};

// The calling threads' own: their priority, their hold, and their solver on the table.
struct TCaller {
    THolder Holder;
    TSearchPriority Priority = TSearchPriority::Waited;
    int Requests = 0; // TSearchRequest nesting: while above 0 the hold is kept between searches
    std::optional<TSolver> Solver;
    std::uint64_t Epoch = 0; // of the table Solver searches
};
thread_local TCaller Me;
thread_local THolder* Lent = nullptr; // a helper's own, while it helps

THolder& Mine() {
    return Lent ? *Lent : Me.Holder;
}

// One search that helpers may join.
struct TActive {
    TSearchPool* Pool = nullptr;
    const std::function<void(std::size_t, int)>* Done = nullptr;
    TSearchOptions Options;
    TSearchPriority Priority = TSearchPriority::Waited;
    int Wanted = 0;    // helpers it may have at most
    int Helpers = 0;   // helpers on it now
    bool Long = false; // it has shown itself long: helpers are welcome
    std::uint64_t Explored = 0;
    std::exception_ptr Failure;
};

struct THelper {
    THolder Holder;
    TActive* Assigned = nullptr;
    std::optional<TSolver> Solver;
    std::uint64_t Epoch = 0;
    std::thread Thread;
};

struct TJobThread {
    std::function<void()> Job;
    bool Busy = false;
    TSearchPriority Priority = TSearchPriority::Waited;
    std::thread Thread;
};

struct TWaiter {
    TSearchPriority Priority;
    std::uint64_t Ticket;
};

bool Before(const TWaiter& A, const TWaiter& B) {
    return A.Priority != B.Priority ? A.Priority < B.Priority : A.Ticket < B.Ticket;
}

} // namespace

struct TSearchService::TImpl {
    std::mutex Lock;
    std::condition_variable Changed; // holds given back, helpers' ends and assignments, jobs
    int Budget = AvailableCpus();
    int Free = Budget;
    int Leaving = 0; // holders asked to give theirs back that have not yet
    bool Ending = false;
    std::size_t WantedBytes = DefaultTableBytes;
    std::unique_ptr<TTransTable> Table;
    std::uint64_t Epoch = 1; // a new one each time the table is made again
    std::uint64_t Tickets = 0;
    std::vector<TWaiter*> Waiters;
    std::vector<THolder*> Holders;
    std::vector<TActive*> Active;
    std::vector<std::unique_ptr<THelper>> Helpers;
    std::vector<std::unique_ptr<TJobThread>> Jobs;
    int Searches = 0; // running, for ClearTable and SetTableBytes
    // The table's memory is had from the system on a job thread once a search goes past the
    // book. Measured on the bench games on 2 CPUs: the median review 0.076 s to 0.050 s.
    bool Populating = false;
    std::uint64_t PopulatedEpoch = 0; // Epoch of the table populated, or being populated
    std::atomic<bool> StopPopulating = false;

    TTransTable& TableLocked() {
        if (!Table)
            Table = LargestTable(WantedBytes);
        return *Table;
    }

    bool FirstWaiter(const TWaiter& W) const {
        return std::none_of(Waiters.begin(), Waiters.end(),
                            [&](const TWaiter* O) { return O != &W && Before(*O, W); });
    }

    // Asks holders back until the waiters can be served: helpers of background searches
    // first, then helpers of searches as urgent as the first waiter, then background callers
    // when a waited-for search waits.
    void AskBack() {
        if (Waiters.empty())
            return;
        const TWaiter& First = **std::min_element(Waiters.begin(), Waiters.end(),
                                                  [](auto* A, auto* B) { return Before(*A, *B); });
        int Needed = static_cast<int>(Waiters.size()) - Free - Leaving;
        const auto Ask = [&](auto Chosen) {
            for (THolder* H : Holders)
                if (Needed > 0 && H->Holds && !H->Asked && Chosen(*H)) {
                    H->Asked = true;
                    H->Leave = true;
                    ++Leaving;
                    --Needed;
                }
        };
        Ask([](const THolder& H) { return H.Helper && H.Priority == TSearchPriority::Background; });
        Ask([&](const THolder& H) { return H.Helper && H.Priority >= First.Priority; });
        Ask([&](const THolder& H) { return !H.Helper && H.Priority > First.Priority; });
    }

    // Waits for a thread of the budget; throws ESearchStopped once *Stop is raised, which
    // is looked at every few milliseconds.
    void Acquire(std::unique_lock<std::mutex>& Guard, THolder& H, TSearchPriority Priority,
                 const std::atomic<bool>* Stop = nullptr) {
        TWaiter W{Priority, ++Tickets};
        Waiters.push_back(&W);
        while (!(Free > 0 && FirstWaiter(W))) {
            if (Stop && Stop->load()) {
                Waiters.erase(std::find(Waiters.begin(), Waiters.end(), &W));
                Changed.notify_all();
                throw ESearchStopped{};
            }
            AskBack();
            if (Stop)
                Changed.wait_for(Guard, std::chrono::milliseconds(5));
            else
                Changed.wait(Guard);
        }
        Waiters.erase(std::find(Waiters.begin(), Waiters.end(), &W));
        --Free;
        H.Holds = true;
        H.Priority = Priority;
        H.Leave = false;
        Holders.push_back(&H);
        Changed.notify_all(); // the next waiter may be served too
        OfferHelpers();       // or, with none left, a long search helped again
    }

    void GiveBack(THolder& H) {
        if (!H.Holds)
            return;
        H.Holds = false;
        Holders.erase(std::find(Holders.begin(), Holders.end(), &H));
        if (H.Asked) {
            H.Asked = false;
            --Leaving;
        }
        H.Leave = false;
        ++Free;
        Changed.notify_all();
        OfferHelpers();
    }

    // Free threads of the budget to long searches, the most urgent first, while no one waits.
    void OfferHelpers() {
        for (const TSearchPriority P : {TSearchPriority::Waited, TSearchPriority::Background})
            for (TActive* A : Active) {
                while (Waiters.empty() && Free > 0 && A->Priority == P && A->Long &&
                       A->Helpers < A->Wanted) {
                    THelper* H = IdleHelper();
                    if (!H)
                        return;
                    H->Assigned = A;
                    H->Holder.Helper = true;
                    H->Holder.Holds = true;
                    H->Holder.Priority = A->Priority;
                    H->Holder.Leave = false;
                    Holders.push_back(&H->Holder);
                    ++A->Helpers;
                    --Free;
                    Changed.notify_all();
                }
            }
    }

    THelper* IdleHelper() {
        for (const auto& H : Helpers)
            if (!H->Assigned && !H->Holder.Holds)
                return H.get();
        auto New = std::make_unique<THelper>();
        THelper* H = New.get();
        try {
            H->Thread = std::thread([this, H] { HelperLoop(*H); });
        } catch (const std::system_error&) {
            return nullptr; // as many as the system gives
        }
        Helpers.push_back(std::move(New));
        return H;
    }

    void HelperLoop(THelper& H) {
        std::unique_lock Guard(Lock);
        for (;;) {
            Changed.wait(Guard, [&] { return H.Assigned || Ending; });
            if (!H.Assigned)
                return;
            TActive& A = *H.Assigned;
            H.Holder.Searching = true;
            Lent = &H.Holder;
            Guard.unlock();
            std::uint64_t Explored = 0;
            std::exception_ptr Failure;
            try {
                if (!H.Solver || H.Epoch != Epoch) {
                    H.Solver.reset();
                    H.Solver.emplace(*Table, A.Options.UseBook);
                    H.Epoch = Epoch;
                }
                TSolver& S = *H.Solver;
                S.SetUseBook(A.Options.UseBook);
                S.SetStopFlag(A.Options.Stop);
                S.SetYieldFlag(&H.Holder.Leave);
                const std::uint64_t Before = S.Explored();
                try {
                    A.Pool->Work(S, *A.Done);
                } catch (const ESearchStopped&) {
                }
                S.LeaveEntered();
                Explored = S.Explored() - Before;
            } catch (const std::bad_alloc&) {
                // no memory for its solver: the others search without it
            } catch (...) {
                Failure = std::current_exception();
                A.Pool->Abandon();
            }
            Guard.lock();
            Lent = nullptr;
            H.Holder.Searching = false;
            A.Explored += Explored;
            if (Failure && !A.Failure)
                A.Failure = Failure;
            --A.Helpers;
            H.Assigned = nullptr;
            GiveBack(H.Holder);
            Changed.notify_all();
        }
    }

    void JobLoop(TJobThread& T) {
        std::unique_lock Guard(Lock);
        for (;;) {
            Changed.wait(Guard, [&] { return T.Job || Ending; });
            if (!T.Job)
                return;
            std::function<void()> Job = std::move(T.Job);
            const TSearchPriority Priority = T.Priority;
            Guard.unlock();
            [&]() noexcept {
                const TSearchRequest Request(Priority);
                Job();
            }();
            Job = nullptr;
            Guard.lock();
            T.Busy = false;
        }
    }

    // Runs Job on a parked job thread, made when none is idle.
    void RunLocked(TSearchPriority Priority, std::function<void()> Job) {
        TJobThread* T = nullptr;
        for (const auto& J : Jobs)
            if (!J->Busy && !T)
                T = J.get();
        if (!T) {
            auto New = std::make_unique<TJobThread>();
            T = New.get();
            New->Thread = std::thread([this, T] { JobLoop(*T); });
            Jobs.push_back(std::move(New));
        }
        T->Job = std::move(Job);
        T->Busy = true;
        T->Priority = Priority;
        Changed.notify_all();
    }

    void PopulateLocked() {
        // On one CPU it would only take turns with the search that touches the memory anyway.
        if (Budget < 2 || PopulatedEpoch == Epoch || Populating)
            return;
        TTransTable& T = TableLocked();
        Populating = true;
        PopulatedEpoch = Epoch;
        try {
            RunLocked(TSearchPriority::Background, [this, &T] {
                T.Populate(StopPopulating);
                const std::lock_guard Guard(Lock);
                Populating = false;
                Changed.notify_all();
            });
        } catch (const std::exception&) {
            Populating = false; // no thread for it: the searches touch the memory themselves
        }
    }

    // Stops the table's population and waits for its end, before the table goes.
    void StopPopulation(std::unique_lock<std::mutex>& Guard) {
        StopPopulating = true;
        Changed.wait(Guard, [&] { return !Populating; });
        StopPopulating = false;
    }

    TSolver& CallerSolver(const TSearchOptions& Options) {
        {
            const std::lock_guard Guard(Lock);
            TTransTable& T = TableLocked();
            if (!Me.Solver || Me.Epoch != Epoch) {
                Me.Solver.reset();
                Me.Solver.emplace(T, Options.UseBook);
                Me.Epoch = Epoch;
            }
        }
        TSolver& S = *Me.Solver;
        S.SetUseBook(Options.UseBook);
        S.SetStopFlag(Options.Stop);
        S.SetYieldFlag(&Me.Holder.Leave);
        return S;
    }

    // The calling thread's hold, kept (a request) or given back.
    void Hold(std::unique_lock<std::mutex>& Guard, const std::atomic<bool>* Stop = nullptr) {
        if (Me.Holder.Holds && Me.Holder.Leave)
            GiveBack(Me.Holder); // asked back between two searches: the waiter goes first
        if (!Me.Holder.Holds)
            Acquire(Guard, Me.Holder, Me.Priority, Stop);
    }
    void Unhold() {
        if (Me.Requests == 0)
            GiveBack(Me.Holder);
    }

    void Search(std::vector<TSearchTask> Tasks, const std::function<void(std::size_t, int)>& Done,
                const TSearchOptions& Options) {
        TSolver& S = CallerSolver(Options);
        const int Book = Options.UseBook ? BookDepth() : -1;
        const bool PastBook = std::any_of(Tasks.begin(), Tasks.end(), [&](const TSearchTask& T) {
            return T.Position.MoveCount() + (T.Column != 0) > Book;
        });
        TSearchPool Pool(std::move(Tasks));
        TActive A;
        A.Pool = &Pool;
        A.Done = &Done;
        A.Options = Options;
        A.Priority = Me.Priority;
        A.Wanted = std::clamp(Options.Threads > 0 ? Options.Threads : Budget, 1, Budget) - 1;
        const std::uint64_t Before = S.Explored();
        std::unique_lock Guard(Lock);
        if (PastBook)
            PopulateLocked();
        Hold(Guard, Options.Stop);
        ++Searches;
        Me.Holder.Searching = true;
        Active.push_back(&A);
        Guard.unlock();
        if (A.Wanted > 0)
            S.SetLongSearch(LongSearchPositions, [this, &A] {
                const std::lock_guard Inner(Lock);
                A.Long = true;
                OfferHelpers();
            });
        std::exception_ptr Failure;
        for (;;) {
            try {
                Pool.Work(S, Done);
                break;
            } catch (const ESearchStopped&) {
                if (Me.Holder.Leave && !(Options.Stop && *Options.Stop)) {
                    // Asked back: the waiter searches, this search goes on once it may.
                    Guard.lock();
                    GiveBack(Me.Holder);
                    try {
                        Acquire(Guard, Me.Holder, A.Priority, Options.Stop);
                    } catch (const ESearchStopped&) {
                        Failure = std::current_exception();
                        Guard.unlock();
                        break;
                    }
                    Guard.unlock();
                    continue;
                }
                Failure = std::current_exception();
            } catch (...) {
                Failure = std::current_exception();
                Pool.Abandon();
            }
            break;
        }
        S.SetLongSearch(0, {});
        S.LeaveEntered();
        Guard.lock();
        Active.erase(std::find(Active.begin(), Active.end(), &A));
        for (const auto& H : Helpers)
            if (H->Assigned == &A)
                H->Holder.Leave = true; // nothing left for it, or the search is stopped
        Changed.wait(Guard, [&] { return A.Helpers == 0; });
        --Searches;
        Me.Holder.Searching = false;
        Unhold();
        Guard.unlock();
        if (Options.Explored)
            *Options.Explored += S.Explored() - Before + A.Explored;
        if (!Failure)
            Failure = A.Failure;
        if (Failure)
            std::rethrow_exception(Failure);
    }
};

TSearchService& TSearchService::Instance() {
    static TSearchService Service;
    return Service;
}

TSearchService::TSearchService() : Impl(std::make_unique<TImpl>()) {}

TSearchService::~TSearchService() {
    {
        const std::lock_guard Guard(Impl->Lock);
        Impl->Ending = true;
        Impl->StopPopulating = true;
        Impl->Changed.notify_all();
    }
    for (const auto& H : Impl->Helpers)
        H->Thread.join();
    for (const auto& J : Impl->Jobs)
        J->Thread.join();
}

void TSearchService::SetTableBytes(std::size_t Bytes) {
    std::unique_lock Guard(Impl->Lock);
    Impl->WantedBytes = Bytes;
    if (Impl->Table && Impl->Searches == 0 && Impl->Table->Bytes() != Bytes) {
        Impl->StopPopulation(Guard);
        // Each thread's solver is made again on the new one before its next search.
        Me.Solver.reset();
        for (const auto& H : Impl->Helpers)
            H->Solver.reset();
        Impl->Table.reset();
        ++Impl->Epoch;
    }
}

std::size_t TSearchService::TableBytes() {
    const std::lock_guard Guard(Impl->Lock);
    return Impl->TableLocked().Bytes();
}

void TSearchService::ClearTable() {
    const std::lock_guard Guard(Impl->Lock);
    Impl->TableLocked().Clear();
}

int TSearchService::Budget() const {
    return Impl->Budget;
}

int TSearchService::Waiting() {
    const std::lock_guard Guard(Impl->Lock);
    return static_cast<int>(Impl->Waiters.size());
}

void TSearchService::Search(std::vector<TSearchTask> Tasks,
                            const std::function<void(std::size_t, int)>& Done,
                            const TSearchOptions& Options) {
    if (!Tasks.empty())
        Impl->Search(std::move(Tasks), Done, Options);
}

int TSearchService::Solve(const TPosition& P, const TSearchOptions& Options) {
    int Score = 0;
    if (Impl->CallerSolver(Options).Immediate(P, Score))
        return Score; // no thread of the budget for a look-up
    Search(
        {{P, 0}}, [&Score](std::size_t, int S) { Score = S; }, Options);
    return Score;
}

TColumnScores TSearchService::ScoreMoves(const TPosition& P, const TSearchOptions& Options) {
    TSolver& S = Impl->CallerSolver(Options);
    TColumnScores Scores;
    std::vector<TSearchTask> Tasks;
    std::vector<int> Columns;
    for (int C = 1; C <= TPosition::Width; ++C) {
        int Score;
        if (!P.CanPlay(C) || P.IsWinningMove(C)) {
            Scores[C] = S.ScoreMove(P, C);
            continue;
        }
        TPosition Child = P;
        Child.Play(C);
        if (S.Immediate(Child, Score)) {
            Scores[C] = -Score;
            continue;
        }
        Tasks.push_back({P, C});
        Columns.push_back(C);
    }
    Search(
        std::move(Tasks), [&](std::size_t I, int Score) { Scores[Columns[I]] = Score; }, Options);
    return Scores;
}

void TSearchService::Alone(const std::function<void()>& Work) {
    std::unique_lock Guard(Impl->Lock);
    Impl->Hold(Guard);
    ++Impl->Searches;
    Me.Holder.Searching = true;
    Guard.unlock();
    const auto Done = [&] {
        Guard.lock();
        --Impl->Searches;
        Me.Holder.Searching = false;
        Impl->Unhold();
    };
    try {
        Work();
    } catch (...) {
        Done();
        throw;
    }
    Done();
}

void TSearchService::Run(TSearchPriority Priority, std::function<void()> Job) {
    const std::lock_guard Guard(Impl->Lock);
    Impl->RunLocked(Priority, std::move(Job));
}

TSearchPriority TSearchService::Priority() {
    return Me.Priority;
}

TSearchRequest::TSearchRequest(TSearchPriority Priority) : Saved(Me.Priority) {
    Me.Priority = Priority;
    ++Me.Requests;
}

TSearchRequest::~TSearchRequest() {
    Me.Priority = Saved;
    if (--Me.Requests == 0 && Me.Holder.Holds && !Me.Holder.Searching) {
        TSearchService::TImpl& I = *TSearchService::Instance().Impl;
        const std::lock_guard Guard(I.Lock);
        I.GiveBack(Me.Holder);
    }
}

void TSearchService::Pause(const std::function<void()>& Wait) {
    THolder& H = Mine();
    TImpl& I = *Instance().Impl;
    const TSearchPriority Priority = H.Priority;
    bool Held;
    {
        const std::lock_guard Guard(I.Lock);
        Held = H.Holds;
        I.GiveBack(H);
    }
    Wait();
    if (Held && H.Searching) {
        std::unique_lock Guard(I.Lock);
        I.Acquire(Guard, H, Priority);
    }
}

// Lanes.

namespace {

// One gate for all jobs: a test holds them all, whichever lane started them.
std::mutex GateMutex;
std::condition_variable GateChanged;
bool GateHeld = false;
int GateWaiting = 0;

} // namespace

struct TSearchLane::TEnd {
    std::mutex Lock;
    std::condition_variable Changed;
    bool Done = true;
};

TSearchLane::TSearchLane(TSearchPriority Of) : Priority(Of), End(std::make_shared<TEnd>()) {}

TSearchLane::~TSearchLane() {
    Stop();
}

int TSearchLane::Start(std::function<void(int Generation)> Job) {
    Stop();
    Stopping = false;
    const int generation = ++Generation;
    End->Done = false;
    Joinable = true;
    TSearchService::Instance().Run(Priority, [Job = std::move(Job), generation, E = End] {
        Job(generation);
        const std::lock_guard Guard(E->Lock);
        E->Done = true;
        E->Changed.notify_all();
    });
    return generation;
}

void TSearchLane::Join() {
    if (!Joinable)
        return;
    std::unique_lock Guard(End->Lock);
    End->Changed.wait(Guard, [this] { return End->Done; });
    Joinable = false;
}

void TSearchLane::Stop() {
    if (Joinable) {
        Stopping = true;
        {
            const std::lock_guard Guard(GateMutex);
            GateChanged.notify_all(); // a held job sees the flag
        }
        Join();
    }
    ++Generation;
}

void TSearchLane::Checkpoint() {
    std::unique_lock Guard(GateMutex);
    if (!GateHeld || Stopping)
        return;
    Guard.unlock();
    // A held job holds no thread of the budget.
    TSearchService::Pause([this] {
        std::unique_lock Inner(GateMutex);
        if (!GateHeld || Stopping)
            return;
        ++GateWaiting;
        GateChanged.notify_all();
        GateChanged.wait(Inner, [this] { return !GateHeld || Stopping; });
        --GateWaiting;
    });
}

void TSearchLane::Hold() {
    const std::lock_guard Guard(GateMutex);
    GateHeld = true;
}

void TSearchLane::Release() {
    const std::lock_guard Guard(GateMutex);
    GateHeld = false;
    GateChanged.notify_all();
}

int TSearchLane::Held() {
    const std::lock_guard Guard(GateMutex);
    return GateWaiting;
}

} // namespace Quorvel
