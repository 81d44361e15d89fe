// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelSolver.h"

#include <algorithm>
#include <array>
#include <bit>

#include "UQuorvelBook.h"

namespace Quorvel {

namespace {

// The search's helpers go into each copy of the search, so that they count bits as it does.
#if defined(__GNUC__)
#define QUORVEL_IN_SEARCH __attribute__((always_inline)) inline
#else
#define QUORVEL_IN_SEARCH inline
#endif

// Between moves that open as many fours, the nearer the centre first: 7 for the first of
// CentreFirst down to 1 for its last.
constexpr TIndexedArray<int, 1, TPosition::Width> Centrality = [] {
    TIndexedArray<int, 1, TPosition::Width> Rank{};
    for (int I = 0; I < TPosition::Width; ++I)
        Rank[TPosition::CentreFirst[static_cast<std::size_t>(I)]] = TPosition::Width - I;
    return Rank;
}();

// Centrality by the cell's bit, without the column's division: measured on moves 12 of the
// bench games, 2.8 % fewer instructions for the same positions.
constexpr auto CentralityOfCell = [] {
    std::array<int, 64> Out{};
    for (int Bit = 0; Bit < TPosition::Width * TPosition::ColumnBits; ++Bit)
        Out[static_cast<std::size_t>(Bit)] = Centrality[Bit / TPosition::ColumnBits + 1];
    return Out;
}();

int ColumnOf(std::uint64_t Cell) {
    return std::countr_zero(Cell) / TPosition::ColumnBits + 1;
}

// Empty cells from which a position shares its entry with its mirror. Nearer the end it costs
// more than the positions it saves. Measured on real games' move-11 positions: the mirror
// from 20 empty cells gives 4 % fewer instructions a position than from 12 (on generated
// 16-ball positions) for 0.6 % more positions.
constexpr int MirrorEmpty = 20;

// Positions with at most EndgameEmpty empty cells are searched by Endgame: more than half of
// all positions are within 11 cells of the end, and there the shared table's cache misses
// cost more than the positions it saves. From EndgameTableEmpty empty cells, Endgame keeps
// what it proves in the thread's small table of 2^EndgameTableLog2 slots (256 KB). Measured
// on the bench's strong games, moves 12 and 13, one thread: 40 % less time for 35 % more
// positions; from 8 or 9 empty cells without a table of its own, 15 to 25 % less time; from
// 10 to 16 cells, 2^12 to 2^16 slots, and a table from 4 to 8 cells all within the noise.
// Measured again on the published sets and on the bench games' move 12, one CPU: from 14
// cells a fifth less time on middle-easy but 10 % more positions on move 12 for no less time;
// from 10 cells 60 % more time on middle-easy; the small table from 4 or 5 cells 1 to 2 % fewer
// positions and instructions but 3 to 7 % more time, from 8 cells 9 % more positions. Within
// 3 to 7 cells of the end, the moves in centre order with no ordering, or each child's slot of
// the small table fetched ahead, within the noise.
constexpr int EndgameEmpty = 12;
constexpr int EndgameTableEmpty = 6;
constexpr int EndgameTableLog2 = 15;

// Plies below the root within which a helper thread orders moves its own way. Measured on a
// balanced 11-ball position with 15 threads: 2 or 6 plies explore a quarter more positions
// than 4, 10 plies four times as many, and the same order in every thread as many too.
constexpr int HelperPlies = 4;

// Plies below the root within which a thread of a pool leaves for later the moves another
// thread is searching, so that the threads part instead of searching the same subtree.
// Measured on the bench's hard 11-ball position, 15 threads: 95 to 120 ms instead of 150 to
// 190 ms with 14 plies, as fast with 10 or 18, slower with every ply; the bench games'
// reviews on 15 threads a fifth less time in all, on two as long as without.
constexpr int DeferPlies = 14;

// A position and its mirror share one table entry, under the smaller of their keys, while
// enough cells are empty for mirror positions to meet in one search.
struct TTableKey {
    std::uint64_t Key;
    bool Mirrored = false;
    explicit TTableKey(const TPosition& P) : Key(P.Key()) {
        if (P.MoveCount() > TPosition::Cells - MirrorEmpty)
            return;
        const std::uint64_t M = P.MirrorKey();
        Mirrored = M < Key;
        Key = Mirrored ? M : Key;
    }
    int Column(int C) const { return Mirrored && C ? TPosition::Width + 1 - C : C; }
};

// Narrows Lower..Upper by the follow-up: when every column is even, the opponent can answer
// each move on top of it, and the mover then cannot win, or loses at the latest with the
// board's last ball; when one column is odd, the mover's ball there evens them and the
// follow-up is its own. Measured on the bench's strong games, moves 12 and 13: 4 % fewer
// positions from the first, 8 % fewer again and 3 % less time from the second.
QUORVEL_IN_SEARCH int MostAgainstFollowUp(TPosition::TFollowUp F) {
    switch (F) {
    case TPosition::TFollowUp::None:
        break;
    case TPosition::TFollowUp::MoverCannotWin:
        return 0;
    case TPosition::TFollowUp::MoverLoses:
        return -1;
    }
    return TPosition::Cells; // no bound
}
QUORVEL_IN_SEARCH void FollowUpBounds(const TPosition& P, int& Lower, int& Upper) {
    if (const TPosition::TFollowUp F = P.FollowUp(); F != TPosition::TFollowUp::None) {
        Upper = std::min(Upper, MostAgainstFollowUp(F));
        return;
    }
    if (const std::uint64_t Cell = P.EvenUpMove()) {
        TPosition Evened = P;
        Evened.PlayCell(Cell);
        Lower = std::max(Lower, -MostAgainstFollowUp(Evened.FollowUp()));
    }
}

// What is known of the score of P before any look-up: the opponent cannot win with its next
// ball, nor the mover with this one, and the follow-up.
QUORVEL_IN_SEARCH void FirstBounds(const TPosition& P, int& Lower, int& Upper) {
    Lower = LoseNextScore(P.MoveCount() + 2);
    Upper = WinNowScore(P.MoveCount() + 2);
    FollowUpBounds(P, Lower, Upper);
}

// Whether a score in Lower..Upper answers the window Alpha..Beta without a search, and the
// answer (fail-soft) in Settled.
QUORVEL_IN_SEARCH bool Settles(int Lower, int Upper, int Alpha, int Beta, int& Settled) {
    if (Lower >= Upper || Lower >= Beta) {
        Settled = Lower;
        return true;
    }
    if (Upper <= Alpha) {
        Settled = Upper;
        return true;
    }
    return false;
}

// A move to search, and the opponent's threats once it is played.
struct TMove {
    std::uint64_t Cell;
    std::uint64_t Threats;
    int Order;
};

// Moves (landing cells of P) into List, best first; returns how many. First the moves that
// open the most fours; when Waiting, those the opponent cannot fill at once count half as much
// again: a four that can be played next is blocked next, one that waits for its column to fill
// stays. Between moves that open as many, the nearer the centre first. Measured on real games'
// move-11 positions: 15 % fewer positions than counting every four alike (the mover's or the
// opponent's rows, or a bonus for a four to play at once, did not pay; nor did a bonus for
// fours on the rows of the mover's parity, or ordering by the moves that cut off before).
// Near the end, the centre alone, each move's threats found only when it is searched, did not
// pay either: from 7 to 12 empty cells 2 to 6 % fewer instructions, 3 to 31 % more positions,
// no less time.
QUORVEL_IN_SEARCH int OrderMoves(const TPosition& P, std::uint64_t Moves, TMove* List,
                                 bool Waiting) {
    const std::uint64_t Playable = P.PossibleMoves();
    int Count = 0;
    for (std::uint64_t Rest = Moves; Rest; Rest &= Rest - 1) {
        const std::uint64_t Cell = Rest & -Rest;
        const std::uint64_t After = P.ThreatsAfter(Cell);
        const int Fours =
            Waiting ? 2 * std::popcount(After) + std::popcount(After & ~(Playable | Cell << 1))
                    : std::popcount(After);
        const TMove M{Cell, After, Fours * 8 + CentralityOfCell[std::countr_zero(Cell)]};
        int J = Count++;
        for (; J > 0 && List[J - 1].Order < M.Order; --J)
            List[J] = List[J - 1];
        List[J] = M;
    }
    return Count;
}

// Whether a search of the window Alpha..Beta (narrowed by what is known) orders its moves with
// the waiting fours' bonus: when the window asks how a close game ends, not whether one side
// wins with two balls or more to spare. A waiting four decides a long game's end; a win that
// comes sooner is made of fours played at once. Measured against the bonus everywhere: 36 %
// and 50 % fewer positions on the published middle-easy and begin-easy sets (a third and a
// half less time on one CPU), as many on the bench games' move-11 positions (0.01 % more);
// WaitingMost 0, 2 or 3: 3.4 %, 0.06 % and 0.2 % more there, no fewer on the sets.
constexpr int WaitingMost = 1; // the bonus while the window lies within -WaitingMost..WaitingMost
QUORVEL_IN_SEARCH bool CountsWaiting(int Alpha, int Beta) {
    return Alpha <= WaitingMost && Beta >= -WaitingMost;
}

} // namespace

TSolver::TSolver(int TableLog2, bool WithBook)
    : OwnTable(std::make_unique<TTransTable>(TableLog2)), Table(*OwnTable),
      EndgameTable(EndgameTableLog2), UseBook(WithBook), BookMoves(WithBook ? BookDepth() : -1) {}

TSolver::TSolver(TTransTable& Shared, bool WithBook)
    : Table(Shared), EndgameTable(EndgameTableLog2), UseBook(WithBook),
      BookMoves(WithBook ? BookDepth() : -1) {}

namespace {
std::atomic<int> Searching{0};
std::atomic<int> MostSearching{0};
} // namespace

int TSolver::SearchingThreads() {
    return Searching.load();
}
int TSolver::MostSearchingThreads() {
    return MostSearching.load();
}
void TSolver::ResetMostSearchingThreads() {
    MostSearching = Searching.load();
}

void TSolver::EnterSearch() {
    if (Inside)
        return;
    Inside = true;
    const int Now = ++Searching;
    for (int Most = MostSearching.load();
         Now > Most && !MostSearching.compare_exchange_weak(Most, Now);) {
    }
}

void TSolver::LeaveSearch() {
    if (Inside) {
        Inside = false;
        --Searching;
    }
}

void TSolver::SetLongSearch(std::uint64_t After, std::function<void()> Call) {
    Long = std::move(Call);
    LongAt = Long && After < UINT64_MAX - ExploredCount ? ExploredCount + After : UINT64_MAX;
}

void TSolver::SetUseBook(bool Use) {
    if (Use == UseBook)
        return;
    UseBook = Use;
    BookMoves = Use ? BookDepth() : -1;
}

void TSolver::Checkpoint() {
    if (ExploredCount >= LongAt) {
        LongAt = UINT64_MAX;
        Long();
    }
    if (StopRaised() || ExploredCount >= ExploredLimit ||
        (Race && Race->load(std::memory_order_relaxed))) {
        // Leaving the search: the throw passes through no handler of this file.
        LeaveSearch();
        throw ESearchStopped{};
    }
}

inline void TSolver::CountPosition() {
    if ((++ExploredCount & 4095) == 0)
        Checkpoint();
}

// Fail-soft alpha-beta. The mover cannot win at once. A result at or below Alpha is an upper
// bound of the score, one at or above Beta a lower bound, one between them the score.
QUORVEL_SEARCH_CLONES int TSolver::Negamax(const TPosition& P, std::uint64_t Threats, int Alpha,
                                           int Beta) {
    if (P.MoveCount() >= TPosition::Cells - EndgameEmpty)
        return Endgame(P, Threats, Alpha, Beta);
    CountPosition();
    const std::uint64_t Next = P.NonLosingMoves(Threats);
    if (Next == 0)
        return LoseNextScore(P.MoveCount());

    // Unless they are Endgame's, the children's table slots are fetched at once, while this
    // node's own entry is read and its moves ordered: most of them miss the cache. Probing
    // them only from 15 empty cells: a fifth more time on middle-easy.
    const bool ProbeChildren = P.MoveCount() < TPosition::Cells - EndgameEmpty - 1;
    std::uint64_t ChildKeys[TPosition::Width];
    if (ProbeChildren) {
        int Count = 0;
        for (std::uint64_t Rest = Next; Rest; Rest &= Rest - 1) {
            TPosition Child = P;
            Child.PlayCell(Rest & -Rest);
            ChildKeys[Count] = TTableKey(Child).Key;
            Table.Prefetch(ChildKeys[Count++]);
        }
    }

    int Lower, Upper;
    FirstBounds(P, Lower, Upper);
    int BestColumn = 0;
    const TTableKey Key(P);
    TBounds Known;
    if (Table.Find(Key.Key, Known)) {
        Lower = std::max(Lower, Known.Lower);
        Upper = std::min(Upper, Known.Upper);
        BestColumn = Key.Column(Known.BestColumn);
    } else if (P.MoveCount() <= BookMoves) {
        int Score;
        if (BookScore(P, Score))
            return Score;
    }
    if (int Settled; Settles(Lower, Upper, Alpha, Beta, Settled))
        return Settled;
    const int A0 = std::max(Alpha, Lower);
    int A = A0;
    const int B = std::min(Beta, Upper);

    int Best = -TPosition::Cells;
    int Chosen = 0;
    // Searches one move; true when it refutes the window.
    const auto Try = [&](std::uint64_t Cell, std::uint64_t ChildThreats) {
        TPosition Child = P;
        Child.PlayCell(Cell);
        const int Score = -Negamax(Child, ChildThreats, -B, -A);
        if (Score > Best) {
            Best = Score;
            Chosen = ColumnOf(Cell);
        }
        if (Score >= B) { // cut-off: this move already refutes the window
            Table.Store(Key.Key, {Score, Upper, Key.Column(Chosen)});
            return true;
        }
        A = std::max(A, Score);
        return false;
    };
    // The table's best move first, then the others in order.
    const std::uint64_t BestCell = BestColumn ? Next & TPosition::ColumnMask(BestColumn) : 0;
    const std::uint64_t Others = Next ^ BestCell;
    TMove List[TPosition::Width];
    const int Count = OrderMoves(P, Others, List, CountsWaiting(A0, B));
    // A child already known to lose by enough cuts this node off without a search. Nearer the
    // end, the probes cost more than they save.
    if (ProbeChildren) {
        int Probed = 0;
        bool AllKnown = true;
        int MostKnown = -TPosition::Cells; // the best that the known children leave the mover
        for (std::uint64_t Rest = Next; Rest; Rest &= Rest - 1) {
            TBounds ChildKnown;
            if (!Table.Find(ChildKeys[Probed++], ChildKnown)) {
                AllKnown = false;
                continue;
            }
            if (-ChildKnown.Upper >= B) {
                Table.Store(Key.Key,
                            {-ChildKnown.Upper, Upper, Key.Column(ColumnOf(Rest & -Rest))});
                return -ChildKnown.Upper;
            }
            MostKnown = std::max(MostKnown, -ChildKnown.Lower);
        }
        // Every child known, and none can reach the window: this node fails low unsearched.
        if (AllKnown && MostKnown <= A0) {
            const int Bound = std::max(MostKnown, Lower);
            Table.Store(Key.Key, {Lower, Bound, 0});
            return Bound;
        }
    }
    if (BestCell && Try(BestCell, P.ThreatsAfter(BestCell)))
        return Best;
    // A helper starts from another move near the root, chosen by the position and its number.
    if (HelperNumber && Count > 1 && P.MoveCount() < RootMoves + HelperPlies) {
        const std::uint64_t Mix =
            (Key.Key ^ HelperNumber * 0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull;
        const int Shift = static_cast<int>((Mix >> 59) % static_cast<std::uint64_t>(Count));
        std::rotate(List, List + Shift, List + Count);
    }
    if (Race && P.MoveCount() < RootMoves + DeferPlies) {
        int Deferred[TPosition::Width];
        int DeferredCount = 0;
        for (int I = 0; I < Count; ++I) {
            std::uint64_t ChildKey;
            if (ProbeChildren) {
                ChildKey = ChildKeys[std::popcount(Next & (List[I].Cell - 1))];
            } else {
                TPosition Child = P;
                Child.PlayCell(List[I].Cell);
                ChildKey = TTableKey(Child).Key;
            }
            // The first move is always searched at once.
            if ((I > 0 || BestCell) && Table.Busy(ChildKey)) {
                Deferred[DeferredCount++] = I;
                continue;
            }
            Table.Enter(ChildKey);
            Entered[EnteredCount++] = ChildKey;
            const bool Cut = Try(List[I].Cell, List[I].Threats);
            Table.Leave(Entered[--EnteredCount]);
            if (Cut)
                return Best;
        }
        for (int J = 0; J < DeferredCount; ++J)
            if (Try(List[Deferred[J]].Cell, List[Deferred[J]].Threats))
                return Best;
    } else {
        for (int I = 0; I < Count; ++I)
            if (Try(List[I].Cell, List[I].Threats))
                return Best;
    }
    if (Best <= A0) {
        Best = std::max(Best, Lower);
        Table.Store(Key.Key, {Lower, Best, Key.Column(Chosen)});
    } else {
        Table.Store(Key.Key, {Best, Best, Key.Column(Chosen)});
    }
    return Best;
}

// Negamax without the shared table, and so without the best move it keeps, the children's
// probes and the helpers' own order; with the solver's own small table while enough cells
// are empty.
QUORVEL_SEARCH_CLONES int TSolver::Endgame(const TPosition& P, std::uint64_t Threats, int Alpha,
                                           int Beta) {
    CountPosition();
    const std::uint64_t Next = P.NonLosingMoves(Threats);
    if (Next == 0)
        return LoseNextScore(P.MoveCount());
    if (P.MoveCount() >= TPosition::Cells - 2)
        return 0; // neither side can make four with the last two balls
    int Lower, Upper;
    FirstBounds(P, Lower, Upper);
    const bool Keep = P.MoveCount() <= TPosition::Cells - EndgameTableEmpty;
    const std::uint64_t Key = P.Key();
    if (Keep)
        EndgameTable.Narrow(Key, Lower, Upper);
    if (int Settled; Settles(Lower, Upper, Alpha, Beta, Settled))
        return Settled;
    const int A0 = std::max(Alpha, Lower);
    int A = A0;
    const int B = std::min(Beta, Upper);

    TMove List[TPosition::Width];
    const int Count = OrderMoves(P, Next, List, CountsWaiting(A0, B));
    int Best = -TPosition::Cells;
    for (int I = 0; I < Count; ++I) {
        TPosition Child = P;
        Child.PlayCell(List[I].Cell);
        const int Score = -Endgame(Child, List[I].Threats, -B, -A);
        if (Score >= B) {
            if (Keep)
                EndgameTable.Store(Key, Score, Upper);
            return Score;
        }
        Best = std::max(Best, Score);
        A = std::max(A, Score);
    }
    Best = std::max(Best, Lower);
    if (Keep)
        EndgameTable.Store(Key, Best <= A0 ? Lower : Best, Best);
    return Best;
}

bool TSolver::Immediate(const TPosition& P, int& Score) {
    Score = 0;
    if (P.MoveCount() >= TPosition::Cells)
        return true;
    if (P.CanWinNext()) {
        Score = WinNowScore(P.MoveCount());
        return true;
    }
    return P.MoveCount() <= BookMoves && BookScore(P, Score);
}

int TSolver::LeastScore(const TPosition& P) {
    return LoseNextScore(P.MoveCount());
}

int TSolver::KnownLeast(const TPosition& P) const {
    int Least = LeastScore(P);
    if (BookMoves < 0 || P.MoveCount() != BookMoves + 1)
        return Least;
    for (int C = 1; C <= TPosition::Width; ++C) {
        if (!P.LastMoverOnTop(C))
            continue;
        const TPosition Before = P.Undone(C);
        int Score;
        if (!Before.HasFour() && BookScore(Before, Score))
            Least = std::max(Least, -Score);
    }
    return Least;
}

int TSolver::MostScore(const TPosition& P) {
    return WinNowScore(P.MoveCount()) - 1;
}

int TSolver::Probe(const TPosition& P, int Value) {
    LeaveEntered();
    RootMoves = P.MoveCount();
    EnterSearch();
    const int R = Negamax(P, P.OpponentThreats(), Value, Value + 1);
    LeaveSearch();
    return R;
}

// What a stopped search had entered. Not from a handler around the search: GCC takes calls
// through the chooser of the search's copies not to throw, so a handler in this file around
// one is never run and a cleanup there ends the program.
void TSolver::LeaveEntered() {
    while (EnteredCount > 0)
        Table.Leave(Entered[--EnteredCount]);
}

TSolver::~TSolver() {
    LeaveEntered();
    LeaveSearch();
}

int TSolver::ProbeValue(int Min, int Max) {
    // While the range reaches far, it is halved from its ends: a probe far from the score
    // costs little, and decisive positions have scores far from 0. Within NearZero of 0 each
    // probe is at the value nearest 0: a balanced position's score is small, and the
    // fail-soft bounds often jump the rest. Measured against halving all the way: 8 % fewer
    // positions on real games' move-11 positions, as many on the published middle-game set;
    // probing nearest 0 all the way saves 6 % more on the first and costs 3.5 times as many
    // on the second.
    constexpr int NearZero = 8;
    if (Min >= -NearZero && Max <= NearZero)
        return std::clamp(0, Min, Max - 1);
    const int Mid = Min + (Max - Min) / 2;
    if (Mid <= 0 && Min / 2 < Mid)
        return Min / 2;
    if (Mid >= 0 && Max / 2 > Mid)
        return Max / 2;
    return Mid;
}

int TSolver::Solve(const TPosition& P) {
    int Score;
    if (Immediate(P, Score))
        return Score;
    int Min = KnownLeast(P);
    int Max = MostScore(P);
    // Null-window searches narrow Min..Max. A bound from the book is often the score: the
    // first probe asks whether it is.
    bool First = Min > LeastScore(P);
    while (Min < Max) {
        const int Mid = First ? Min : ProbeValue(Min, Max);
        First = false;
        const int R = Probe(P, Mid);
        if (R <= Mid)
            Max = R;
        else
            Min = R;
    }
    return Min;
}

int TSolver::ScoreMove(const TPosition& P, int Column) {
    if (!P.CanPlay(Column))
        return NoScore;
    if (P.IsWinningMove(Column))
        return WinNowScore(P.MoveCount());
    TPosition Child = P;
    Child.Play(Column);
    return -Solve(Child);
}

TColumnScores TSolver::ScoreMoves(const TPosition& P) {
    TColumnScores Scores;
    for (int C = 1; C <= TPosition::Width; ++C)
        Scores[C] = ScoreMove(P, C);
    return Scores;
}

int TSolver::WinDrawLoss(const TPosition& P) {
    if (P.MoveCount() >= TPosition::Cells)
        return 0;
    if (P.CanWinNext())
        return 1;
    RootMoves = P.MoveCount();
    int Score;
    if (!(P.MoveCount() <= BookMoves && BookScore(P, Score))) {
        EnterSearch();
        Score = Negamax(P, P.OpponentThreats(), -1, 1);
        LeaveSearch();
    }
    return (Score > 0) - (Score < 0);
}

} // namespace Quorvel
