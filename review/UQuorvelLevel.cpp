// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelLevel.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "UQuorvelBook.h"
#include "UQuorvelPlayOn.h"
#include "UQuorvelSearchService.h"

namespace Quorvel {

namespace {

constexpr std::array<int, TPosition::Width> CentreFirst = {4, 3, 5, 2, 6, 1, 7};

struct TLevelRules {
    std::string_view Name;
    std::string_view Plain; // lower case, no accent
    std::uint64_t Explored;
    int MistakePerMille; // chance of playing another column than the best known
    bool TakesFour;      // makes a four it can make at once
    bool StopsFour;      // leaves no four to the opponent that could be stopped
};

constexpr std::array<TLevelRules, 4> Rules = {{
    {"Débutant", "debutant", 200'000, 600, false, false},
    {"Moyen", "moyen", 1'000'000, 350, true, false},
    {"Fort", "fort", 3'500'000, 120, true, true},
    {"Parfait", "parfait", 0, 0, true, true},
}};

const TLevelRules& RulesOf(TLevel Level) {
    return Rules[static_cast<std::size_t>(Level)];
}

// Positions up to this many balls are scored from the book: their columns lead into it
// whatever its depth, so the choice does not change as the book grows.
constexpr int FromBook = 9;
// The bounded search's own table, emptied for every move so that what it finds depends on
// the position alone. Kept, since emptying is cheaper than a new one: as many as have searched
// at once, not one for each of the search service's parked threads.
constexpr int BoundedTableLog2 = 21;

class TBoundedSolver {
public:
    TBoundedSolver() {
        {
            const std::lock_guard guard(IdleLock);
            if (!Idle.empty()) {
                Solver = std::move(Idle.back());
                Idle.pop_back();
            }
        }
        if (!Solver) {
            Solver = std::make_unique<TSolver>(BoundedTableLog2, false);
        }
        Solver->ClearTable();
    }
    ~TBoundedSolver() {
        Solver->SetStopFlag(nullptr);
        const std::lock_guard guard(IdleLock);
        Idle.push_back(std::move(Solver));
    }
    TBoundedSolver(const TBoundedSolver&) = delete;
    TBoundedSolver& operator=(const TBoundedSolver&) = delete;
    TSolver& operator*() { return *Solver; }

private:
    std::unique_ptr<TSolver> Solver;
    static inline std::mutex IdleLock;
    static inline std::vector<std::unique_ptr<TSolver>> Idle;
};

bool Stopped(const std::atomic<bool>* Stop) {
    return Stop && Stop->load(std::memory_order_relaxed);
}

// What a bounded search knows of each column, on a scale where an exact score S counts 2 S,
// a win or a loss of unknown length 1 or -1, and a column the budget did not reach 0.
TColumnScores BoundedValues(const TPosition& P, std::uint64_t Limit,
                            const std::atomic<bool>* Stop) {
    TBoundedSolver bounded;
    TSolver& solver = *bounded;
    solver.SetStopFlag(Stop);
    TColumnScores values;
    values.Fill(NoScore);
    TColumnScores outcome; // 1, 0 or -1 once known
    outcome.Fill(NoScore);
    std::uint64_t used = 0;
    // Tries Search on each column in turn, with an even share of what is left of Budget.
    auto eachColumn = [&](std::uint64_t Budget, auto Wanted, auto Search) {
        int left = 0;
        for (const int c : CentreFirst) {
            left += Wanted(c);
        }
        for (const int c : CentreFirst) {
            if (!Wanted(c)) {
                continue;
            }
            const std::uint64_t share = used < Budget ? (Budget - used) / left : 0;
            --left;
            solver.ResetExplored();
            solver.SetExploredLimit(std::max<std::uint64_t>(share, 1));
            TPosition child = P;
            child.Play(c);
            try {
                Search(c, child);
            } catch (const ESearchStopped&) {
                if (Stopped(Stop)) {
                    throw;
                }
            }
            used += solver.Explored();
        }
    };
    for (const int c : CentreFirst) {
        if (P.CanPlay(c) && P.IsWinningMove(c)) {
            values[c] = 2 * solver.ScoreMove(P, c);
        } else if (P.CanPlay(c)) {
            values[c] = 0;
        }
    }
    auto open = [&](int C) { return P.CanPlay(C) && !P.IsWinningMove(C); };
    auto findOutcome = [&](int C, const TPosition& Child) {
        outcome[C] = -solver.WinDrawLoss(Child);
        values[C] = outcome[C];
    };
    // First the outcomes, the cheap part; then, with what is left, the outcomes not found yet
    // (the table keeps what the first try proved) and the exact scores of wins and losses.
    eachColumn(Limit / 2, open, findOutcome);
    eachColumn(
        Limit, [&](int C) { return open(C) && outcome[C] != 0; },
        [&](int C, const TPosition& Child) {
            if (outcome[C] == NoScore) {
                findOutcome(C, Child);
            }
            if (outcome[C] != 0) {
                values[C] = -2 * solver.Solve(Child);
            }
        });
    return values;
}

// The level's knowledge of P's columns, on the scale of BoundedValues.
TColumnScores KnownValues(const TPosition& P, const TLevelRules& Level,
                          const std::atomic<bool>* Stop) {
    if (Level.Explored != 0 && !(P.MoveCount() <= FromBook && BookDepth() > FromBook)) {
        // A search of its own table's, within the budget of the service's threads.
        TColumnScores bounded;
        TSearchService::Instance().Alone([&] { bounded = BoundedValues(P, Level.Explored, Stop); });
        return bounded;
    }
    // Below "Parfait", every column's position is in the book: nothing is searched.
    TColumnScores values = SearchScores(P, Stop);
    for (int c = 1; c <= TPosition::Width; ++c) {
        if (values[c] != NoScore) {
            values[c] *= 2;
        }
    }
    return values;
}

// Weight of a column that gives away Gap (on the scale of BoundedValues) in a mistake.
int MistakeWeight(int Gap) {
    return 16 >> std::min(Gap / 4, 4);
}

} // namespace

std::string_view LevelName(TLevel Level) {
    return RulesOf(Level).Name;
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

std::uint64_t LevelExploredLimit(TLevel Level) {
    return RulesOf(Level).Explored;
}

int LevelColumn(const TPosition& P, TLevel Level, std::uint64_t Seed,
                const std::atomic<bool>* Stop) {
    if (P.HasFour() || P.MoveCount() == TPosition::Cells) {
        return 0;
    }
    const TLevelRules& rules = RulesOf(Level);
    TColumnScores values = KnownValues(P, rules, Stop);

    // The rules first: the columns a level never leaves out of its choice.
    std::uint64_t allowed = P.PossibleMoves();
    if (rules.TakesFour && P.CanWinNext()) {
        allowed = 0;
        for (int c = 1; c <= TPosition::Width; ++c) {
            if (P.CanPlay(c) && P.IsWinningMove(c)) {
                allowed |= TPosition::ColumnMask(c);
            }
        }
    } else if (rules.StopsFour && P.NonLosingMoves() != 0) {
        allowed = P.NonLosingMoves();
    }
    for (int c = 1; c <= TPosition::Width; ++c) {
        if ((allowed & TPosition::ColumnMask(c)) == 0) {
            values[c] = NoScore;
        }
    }
    const int best = ComputerColumn(values);

    // The same draws for the same position, level and seed.
    TRandom random(Seed ^ TRandom(P.Key() * 4 + static_cast<std::uint64_t>(Level)).Next());
    if (random.Below(1000) >= rules.MistakePerMille) {
        return best;
    }
    int total = 0;
    TColumnScores weights;
    weights.Fill(0);
    for (const int c : CentreFirst) {
        if (c != best && values[c] != NoScore) {
            weights[c] = MistakeWeight(values[best] - values[c]);
            total += weights[c];
        }
    }
    if (total == 0) {
        return best;
    }
    int draw = random.Below(total);
    for (const int c : CentreFirst) {
        if (draw < weights[c]) {
            return c;
        }
        draw -= weights[c];
    }
    return best;
}

} // namespace Quorvel
