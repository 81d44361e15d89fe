// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelLevel.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <mutex>
#include <vector>

#include "UQuorvelBook.h" // BookDepth
#include "UQuorvelScore.h"
#include "UQuorvelSearchService.h"

namespace Quorvel {

namespace {

// How often, in a thousand, a level sees each thing on the board. What it does not see it
// plays as if it were not there.
struct TLevelRules {
    std::string_view Name;
    std::string_view Plain; // lower case, no accent
    bool Perfect;           // sees everything and plays the best column
    int OwnFour;            // makes its four at once
    int Block;              // stops the opponent's four at once
    int OwnDouble;          // makes a double threat it can make
    int Under;              // keeps away from a column under the opponent's four
    int LetDouble;          // keeps away from a column that lets the opponent make one
    int NearLoss;           // keeps away from a column lost within NearMoves of its moves
    int NearMoves;          // from 2: a loss at the next ball is the two above
    int Best; // then plays the best column it has not ruled out, else one near the centre
};

// Tuned by bench/LevelBench.cpp's ladder against SimpleStrategyColumn.
constexpr std::array<TLevelRules, 4> Rules = {{
    {"Débutant", "debutant", false, 970, 650, 250, 200, 120, 0, 0, 120},
    {"Moyen", "moyen", false, 995, 870, 450, 700, 300, 150, 3, 280},
    {"Fort", "fort", false, 1000, 970, 800, 850, 650, 450, 5, 600},
    {"Parfait", "parfait", true, 1000, 1000, 1000, 1000, 1000, 1000, 42, 1000},
}};

const TLevelRules& RulesOf(TLevel Level) {
    return Rules[static_cast<std::size_t>(Level)];
}

std::uint64_t Landing(const TPosition& P, int Column) {
    return P.PossibleMoves() & TPosition::ColumnMask(Column);
}

// The cell just above Column's ball would give the opponent four.
bool UnderThreat(const TPosition& P, int Column) {
    return (Landing(P, Column) << 1 & P.OpponentThreats()) != 0;
}

// The side to move cannot make four at once, and every move of its hands the other a four:
// two fours at once, or a four over a four.
bool Lost(const TPosition& P) {
    return !P.CanWinNext() && P.NonLosingMoves() == 0;
}

// Column, not a four at once, makes a double threat.
bool MakesDouble(const TPosition& P, int Column) {
    if (P.IsWinningMove(Column)) {
        return false;
    }
    TPosition child = P;
    child.Play(Column);
    return Lost(child);
}

// After Column, the opponent has no four at once but a move that makes a double threat.
bool LetsDouble(const TPosition& P, int Column) {
    TPosition child = P;
    child.Play(Column);
    if (child.CanWinNext()) {
        return false;
    }
    for (int r = 1; r <= TPosition::Width; ++r) {
        if (child.CanPlay(r) && MakesDouble(child, r)) {
            return true;
        }
    }
    return false;
}

// Balls of each column, bottom up, as CellOwner gives them.
using TCells = std::array<std::array<int, TPosition::Height>, TPosition::Width + 1>;

// Plays into P, from where it is, the balls of Cells that are not on it yet, in some order
// the rules allow; false when there is none within Budget tries. A part of a board with no
// four has none, so any order will do that alternates the players and fills from the bottom.
bool Replay(const TCells& Cells, int Balls, TPosition& P, int& Budget) {
    if (P.MoveCount() == Balls) {
        return true;
    }
    const int player = P.MoveCount() % 2 + 1;
    for (int c = 1; c <= TPosition::Width && --Budget > 0; ++c) {
        const int h = P.ColumnHeight(c);
        if (h < TPosition::Height && Cells[c][static_cast<std::size_t>(h)] == player) {
            TPosition next = P;
            next.Play(c);
            if (Replay(Cells, Balls, next, Budget)) {
                P = next;
                return true;
            }
        }
    }
    return false;
}

// The best lower bound of P's score that Solver knows at once (from the book) through the
// positions one ball before P: whichever P came from, its score is at least minus that
// position's. NoScore when it knows none of them.
int BookLowerBound(TSolver& Solver, const TPosition& P) {
    TCells cells{};
    for (int c = 1; c <= TPosition::Width; ++c) {
        for (int h = 0; h < TPosition::Height; ++h) {
            cells[c][static_cast<std::size_t>(h)] = P.CellOwner(c, h);
        }
    }
    const int lastMover = 2 - P.MoveCount() % 2;
    int bound = NoScore;
    for (int c = 1; c <= TPosition::Width && P.MoveCount() > 0; ++c) {
        const int top = P.ColumnHeight(c) - 1;
        if (top < 0 || cells[c][static_cast<std::size_t>(top)] != lastMover) {
            continue;
        }
        TCells before = cells;
        before[c][static_cast<std::size_t>(top)] = 0;
        TPosition parent;
        int budget = 10'000;
        int score;
        if (Replay(before, P.MoveCount() - 1, parent, budget) && Solver.Immediate(parent, score)) {
            bound = std::max(bound, -score);
        }
    }
    return bound;
}

// The exact values of P's columns (the mover's score after each), found only as far as asked:
// each question is one null-window probe unless the bounds already answer it.
class TColumnSearch {
public:
    TColumnSearch(TSolver& Searcher, const TPosition& Position, int ThreadCount,
                  const std::atomic<bool>* StopFlag, std::optional<TScoreRange> Known)
        : Solver(Searcher), P(Position), Threads(ThreadCount), Stop(StopFlag) {
        if (Solver.Immediate(P, Least)) {
            Most = Least;
            return;
        }
        Least = TSolver::LeastScore(P);
        Most = TSolver::MostScore(P);
        if (Known) {
            Least = std::max(Least, Known->Least);
            Most = std::min(Most, Known->Most);
        } else if (P.MoveCount() == BookDepth() + 1) {
            Least = std::max(Least, BookLowerBound(Solver, P));
        }
    }

    // P's exact score.
    int Score() {
        if (Least < Most && Least > TSolver::LeastScore(P)) {
            // A bound from the move before is usually the score, since most moves keep it:
            // one probe says so.
            Narrow(Least);
        }
        if (Least < Most) {
            // Nothing known: the one full search, on the service's threads and table.
            const int score = TSearchService::Instance().Solve(
                P, {.UseBook = Solver.UsesBook(), .Stop = Stop, .Threads = Threads});
            Least = Most = score;
        }
        return Least;
    }

    // Whether Column's value is at least Value.
    bool AtLeast(int Column, int Value) {
        Touch(Column);
        if (Low[Column] >= Value) {
            return true;
        }
        if (High[Column] < Value) {
            return false;
        }
        TPosition child = P;
        child.Play(Column);
        const int r = Solver.Probe(child, -Value);
        if (r <= -Value) {
            Low[Column] = -r;
            return true;
        }
        High[Column] = -r;
        return false;
    }

    int Value(int Column) {
        Touch(Column);
        while (Low[Column] < High[Column]) {
            AtLeast(Column, -TSolver::ProbeValue(-High[Column], -Low[Column]));
        }
        return Low[Column];
    }

    // The first of Columns (bits by column) in the centre-first order with the greatest value
    // among those not RuledOut; among all of them when every one is.
    template <typename F> int Best(unsigned Columns, F RuledOut) {
        const int score = Score();
        for (const int c : TPosition::CentreFirst) {
            if ((Columns >> c & 1) != 0 && AtLeast(c, score) && !RuledOut(c)) {
                return c;
            }
        }
        unsigned open = 0;
        for (const int c : TPosition::CentreFirst) {
            open |= (Columns >> c & 1) != 0 && !RuledOut(c) ? 1u << c : 0;
        }
        int best = 0;
        for (const int c : TPosition::CentreFirst) {
            if ((open != 0 ? open : Columns) >> c & 1 && (best == 0 || AtLeast(c, Low[best] + 1))) {
                Value(c);
                best = c;
            }
        }
        return best;
    }

    // Column is lost within Moves of the mover's moves, but not at the opponent's next ball.
    bool LosesWithin(int Column, int Moves) {
        TPosition child = P;
        child.Play(Column);
        return !P.IsWinningMove(Column) && !child.CanWinNext() &&
               !AtLeast(Column, LoseNextScore(P.MoveCount()) + Moves);
    }

    // Column's exact value once known, NoScore before.
    int KnownValue(int Column) const { return Low[Column] == High[Column] ? Low[Column] : NoScore; }

private:
    TSolver& Solver;
    const TPosition& P;
    int Threads;
    const std::atomic<bool>* Stop;
    int Least = 0, Most = 0;                                                   // P's score
    TColumnScores Low{{{1, 1, 1, 1, 1, 1, 1}}}, High{{{0, 0, 0, 0, 0, 0, 0}}}; // untouched

    void Narrow(int Value) {
        const int r = Solver.Probe(P, Value);
        if (r <= Value) {
            Most = std::min(Most, r);
        } else {
            Least = std::max(Least, r);
        }
    }

    void Touch(int Column) {
        if (Low[Column] <= High[Column]) {
            return;
        }
        TPosition child = P;
        child.Play(Column);
        int score;
        if (P.IsWinningMove(Column)) {
            Low[Column] = High[Column] = WinNowScore(P.MoveCount());
        } else if (Solver.Immediate(child, score)) {
            Low[Column] = High[Column] = -score;
        } else {
            Low[Column] = -TSolver::MostScore(child);
            High[Column] = std::min(-TSolver::LeastScore(child), Most);
        }
    }
};

// What one move's draws are made of.
enum class TDraw { OwnFour, Block, OwnDouble, Under, LetDouble, NearLoss, Best, Pick };

struct TAnswer {
    int Column = 0;
    int Value = NoScore; // the column's exact value when known
};

class TChoice {
public:
    TChoice(TSolver& Solver, const TPosition& Position, TLevel Level, std::uint64_t Seed,
            int Threads, const std::atomic<bool>* Stop, std::optional<TScoreRange> Known)
        : P(Position), Rules(RulesOf(Level)),
          Base(Seed ^ TRandom(Position.Key() * 4 + static_cast<std::uint64_t>(Level)).Next()),
          Search(Solver, Position, Threads, Stop, Known) {}

    TAnswer Answer() {
        unsigned all = 0;
        for (int c = 1; c <= TPosition::Width; ++c) {
            all |= P.CanPlay(c) ? 1u << c : 0;
        }
        if (Rules.Perfect) {
            return Found(Search.Best(all, [](int) { return false; }));
        }
        const std::uint64_t fours = P.OpponentThreats() & P.PossibleMoves();
        bool blind = false; // missed a four at once, its own or the opponent's
        if (P.CanWinNext()) {
            if (Sees(TDraw::OwnFour, 0, Rules.OwnFour)) {
                return Found(First([&](int C) { return P.IsWinningMove(C); }));
            }
            blind = true;
        } else if (fours != 0) {
            if (Sees(TDraw::Block, 0, Rules.Block)) {
                return Found(First([&](int C) { return (Landing(P, C) & fours) != 0; }));
            }
            blind = true;
        } else if (Sees(TDraw::OwnDouble, 0, Rules.OwnDouble)) {
            if (const int c = First([&](int C) { return MakesDouble(P, C); })) {
                return Found(c);
            }
        }
        if (!blind && Sees(TDraw::Best, 0, Rules.Best)) {
            return Found(Search.Best(all, [this](int C) { return RuledOut(C); }));
        }
        return Found(Pick(all));
    }

private:
    const TPosition& P;
    const TLevelRules& Rules;
    std::uint64_t Base;
    TColumnSearch Search;

    // Draws the same for the same position, level, seed, thing and column.
    bool Sees(TDraw What, int Column, int PerMille) const {
        const std::uint64_t n = static_cast<std::uint64_t>(What) * 16 + Column;
        return TRandom(Base + n).Below(1000) < PerMille;
    }

    template <typename F> int First(F Wanted) const {
        for (const int c : TPosition::CentreFirst) {
            if (P.CanPlay(c) && Wanted(c)) {
                return c;
            }
        }
        return 0;
    }

    TAnswer Found(int Column) { return {Column, Search.KnownValue(Column)}; }

    // Whether the level keeps away from Column, by what it sees there.
    bool RuledOut(int Column) {
        if (P.IsWinningMove(Column)) {
            return false;
        }
        return (UnderThreat(P, Column) && Sees(TDraw::Under, Column, Rules.Under)) ||
               (LetsDouble(P, Column) && Sees(TDraw::LetDouble, Column, Rules.LetDouble)) ||
               (Rules.NearMoves >= 2 && Sees(TDraw::NearLoss, Column, Rules.NearLoss) &&
                Search.LosesWithin(Column, Rules.NearMoves));
    }

    // A column near the centre at random, among those not ruled out (any when all are):
    // drawn by weight, a column ruled out set aside and the draw made again.
    int Pick(unsigned All) {
        constexpr TIndexedArray<int, 1, TPosition::Width> weight{{{1, 2, 4, 6, 4, 2, 1}}};
        unsigned left = All;
        for (int attempt = 0;; ++attempt) {
            const unsigned from = left != 0 ? left : All;
            int total = 0;
            for (int c = 1; c <= TPosition::Width; ++c) {
                total += (from >> c & 1) != 0 ? weight[c] : 0;
            }
            const std::uint64_t n = static_cast<std::uint64_t>(TDraw::Pick) * 16 + attempt;
            int draw = TRandom(Base + n).Below(total);
            int column = 0;
            for (int c = 1; c <= TPosition::Width && column == 0; ++c) {
                if ((from >> c & 1) != 0 && (draw -= weight[c]) < 0) {
                    column = c;
                }
            }
            if (left == 0 || !RuledOut(column)) {
                return column;
            }
            left &= ~(1u << column);
        }
    }
};

TAnswer Answer(TSolver& Solver, const TPosition& P, TLevel Level, std::uint64_t Seed,
               const std::atomic<bool>* Stop, int Threads, std::optional<TScoreRange> Known) {
    if (P.IsOver()) {
        return {};
    }
    Solver.SetStopFlag(Stop);
    Solver.SetExploredLimit(UINT64_MAX);
    // The probes run on this thread with Solver's own table, as one thread of the service's
    // budget, kept for the full search when one is needed.
    const TSearchRequest request(TSearchService::Priority());
    TAnswer answer;
    TSearchService::Instance().Alone(
        [&] { answer = TChoice(Solver, P, Level, Seed, Threads, Stop, Known).Answer(); });
    return answer;
}

// The computer's tables, kept between answers: as many as have answered at once.
class TComputerSolver {
public:
    TComputerSolver() {
        {
            const std::lock_guard guard(IdleLock);
            if (!Idle.empty()) {
                Solver = std::move(Idle.back());
                Idle.pop_back();
            }
        }
        if (!Solver) {
            Solver = std::make_unique<TSolver>(ComputerTableLog2, true);
        }
    }
    ~TComputerSolver() {
        Solver->SetStopFlag(nullptr);
        const std::lock_guard guard(IdleLock);
        Idle.push_back(std::move(Solver));
    }
    TComputerSolver(const TComputerSolver&) = delete;
    TComputerSolver& operator=(const TComputerSolver&) = delete;
    TSolver& operator*() { return *Solver; }

private:
    std::unique_ptr<TSolver> Solver;
    static inline std::mutex IdleLock;
    static inline std::vector<std::unique_ptr<TSolver>> Idle;
};

} // namespace

std::string_view LevelName(TLevel Level) {
    return RulesOf(Level).Name;
}

std::string ComputerPlayerName(TLevel Level) {
    return "Ordinateur (" + std::string(LevelName(Level)) + ")";
}

std::optional<TLevel> LevelFromName(std::string_view Name) {
    std::string plain;
    for (std::size_t i = 0; i < Name.size(); ++i) {
        const std::string_view rest = Name.substr(i);
        if (rest.starts_with("é") || rest.starts_with("É")) {
            plain += 'e';
            i += std::string_view("é").size() - 1;
        } else {
            const char c = Name[i];
            plain += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    for (const TLevel level : AllLevels) {
        if (plain == RulesOf(level).Plain) {
            return level;
        }
    }
    return std::nullopt;
}

std::uint64_t TRandom::Next() {
    std::uint64_t z = (State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int TRandom::Below(int N) {
    return static_cast<int>(Next() % static_cast<std::uint64_t>(N));
}

int LevelColumn(TSolver& Solver, const TPosition& P, TLevel Level, std::uint64_t Seed,
                const std::atomic<bool>* Stop, int Threads, std::optional<TScoreRange> Known) {
    return Answer(Solver, P, Level, Seed, Stop, Threads, Known).Column;
}

int LevelColumn(const TPosition& P, TLevel Level, std::uint64_t Seed, const std::atomic<bool>* Stop,
                int Threads) {
    TComputerSolver solver;
    return LevelColumn(*solver, P, Level, Seed, Stop, Threads);
}

int TComputer::Play(const TPosition& P, const std::atomic<bool>* Stop) {
    TComputerSolver solver;
    return Play(*solver, P, Stop);
}

int TComputer::Play(TSolver& Solver, const TPosition& P, const std::atomic<bool>* Stop) {
    std::optional<TScoreRange> known;
    for (int c = 1; c <= TPosition::Width && LeftScore != NoScore; ++c) {
        TPosition reply = Left;
        if (!reply.CanPlay(c)) {
            continue;
        }
        reply.Play(c);
        if (reply.Key() == P.Key() && !reply.HasFour()) {
            // Whatever the person played, the computer's score is at least what its own
            // move kept.
            known = TScoreRange{-LeftScore, -NoScore};
        }
    }
    const TAnswer answer = Answer(Solver, P, Level, Seed, Stop, Threads, known);
    LeftScore = NoScore;
    if (answer.Column != 0 && answer.Value != NoScore) {
        Left = P;
        Left.Play(answer.Column);
        LeftScore = -answer.Value;
    }
    return answer.Column;
}

int SimpleStrategyColumn(const TPosition& P, TRandom& Random) {
    if (P.IsOver()) {
        return 0;
    }
    const std::uint64_t threats = P.OpponentThreats();
    for (const int c : TPosition::CentreFirst) {
        if (P.CanPlay(c) && P.IsWinningMove(c)) {
            return c;
        }
    }
    for (const int c : TPosition::CentreFirst) {
        if ((Landing(P, c) & threats) != 0) {
            return c;
        }
    }
    std::array<int, TPosition::Width> near{};
    for (const bool anyColumn : {false, true}) {
        for (int reach = 1; reach <= 3; ++reach) {
            int count = 0;
            for (int c = 4 - reach; c <= 4 + reach; ++c) {
                if (P.CanPlay(c) && (anyColumn || !UnderThreat(P, c))) {
                    near[static_cast<std::size_t>(count++)] = c;
                }
            }
            if (count > 0) {
                return near[static_cast<std::size_t>(Random.Below(count))];
            }
        }
    }
    return 0;
}

TMoveSight SightOf(const TPosition& P, int Column) {
    TMoveSight sight;
    const std::uint64_t fours = P.OpponentThreats() & P.PossibleMoves();
    sight.CouldWin = P.CanWinNext();
    sight.MissedWin = sight.CouldWin && !P.IsWinningMove(Column);
    if (sight.CouldWin) {
        return sight;
    }
    if (fours != 0) {
        sight.CouldBlock = std::has_single_bit(fours);
        sight.MissedBlock = sight.CouldBlock && (Landing(P, Column) & fours) == 0;
        return sight;
    }
    bool safe = false, notUnder = false;
    for (int c = 1; c <= TPosition::Width; ++c) {
        if (P.CanPlay(c)) {
            sight.CouldDouble = sight.CouldDouble || MakesDouble(P, c);
            safe = safe || (!UnderThreat(P, c) && !LetsDouble(P, c));
            notUnder = notUnder || !UnderThreat(P, c);
        }
    }
    sight.MissedDouble = sight.CouldDouble && !MakesDouble(P, Column);
    sight.LetDouble = safe && LetsDouble(P, Column);
    sight.Under = notUnder && UnderThreat(P, Column);
    return sight;
}

} // namespace Quorvel
