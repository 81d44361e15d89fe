// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The computer's levels: from a beginner to perfect play. Every level knows the exact score
// of every column; below "Parfait" it errs as a person of its strength does, by what it sees
// on the board: a four to make at once, the opponent's four to stop at once, a double threat,
// a column under a threat, a loss a few moves away. How often it misses each falls with the
// level. The chance comes from a generator of our own, drawn from the position, the level and
// the seed alone, so a choice is the same on any machine, whatever the table or the threads.

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "UQuorvelPosition.h"
#include "UQuorvelSolver.h"

namespace Quorvel {

enum class TLevel { Beginner, Medium, Strong, Perfect };
inline constexpr std::array<TLevel, 4> AllLevels = {TLevel::Beginner, TLevel::Medium,
                                                    TLevel::Strong, TLevel::Perfect};
// The level offered first.
inline constexpr TLevel DefaultLevel = TLevel::Medium;

// The computer's table: 2^21 entries, 16 MiB. Its choice is the same with any table; a
// larger one, fresh for each answer, costs more in pages filled than it saves.
inline constexpr int ComputerTableLog2 = 21;

// "Débutant", "Moyen", "Fort", "Parfait".
std::string_view LevelName(TLevel Level);
// The computer as a player of a game: "Ordinateur (Moyen)".
std::string ComputerPlayerName(TLevel Level);
// A level from its name, upper or lower case, with or without its accent: "debutant".
std::optional<TLevel> LevelFromName(std::string_view Name);

// SplitMix64: the same numbers from the same seed on every machine and library.
class TRandom {
public:
    explicit TRandom(std::uint64_t Seed) : State(Seed) {}
    std::uint64_t Next();
    int Below(int N); // 0..N-1, N > 0
private:
    std::uint64_t State;
};

// What is known of a position's score before it is searched: Least..Most, exact when equal.
struct TScoreRange {
    int Least = NoScore;
    int Most = -NoScore;
};

// The column Level plays in P, 0 when P is over. Known, when set, bounds P's score (from the
// computer's own move before: see TComputer). The searches share Solver's table; Threads (0:
// every CPU the process may use) only make them faster. Throws ESearchStopped soon after
// *Stop is raised.
int LevelColumn(TSolver& Solver, const TPosition& P, TLevel Level, std::uint64_t Seed,
                const std::atomic<bool>* Stop = nullptr, int Threads = 0,
                std::optional<TScoreRange> Known = std::nullopt);

// The same with one of the computer's own tables (ComputerTableLog2), kept between answers.
int LevelColumn(const TPosition& P, TLevel Level, std::uint64_t Seed,
                const std::atomic<bool>* Stop = nullptr, int Threads = 0);

// The computer through one game: what its last answer proved bounds the score of the position
// after the person's reply, so that its next answer searches less. Plays as LevelColumn.
class TComputer {
public:
    TComputer(TLevel Playing, std::uint64_t ChanceSeed, int ThreadCount = 0)
        : Level(Playing), Seed(ChanceSeed), Threads(ThreadCount) {}
    int Play(TSolver& Solver, const TPosition& P, const std::atomic<bool>* Stop = nullptr);
    int Play(const TPosition& P, const std::atomic<bool>* Stop = nullptr); // its own table

private:
    TLevel Level;
    std::uint64_t Seed;
    int Threads;
    TPosition Left;          // the position its last move left
    int LeftScore = NoScore; // Left's exact score, NoScore when not known
};

// The yardstick the levels are measured against, a player with no search: makes a four it
// can make, stops the opponent's four, never plays under the opponent's four, otherwise a
// column nearest the centre at random (3, 4 or 5 while one can be played). 0 when P is over.
int SimpleStrategyColumn(const TPosition& P, TRandom& Random);

// What a move did with what a player can see on the board before it, for measuring levels.
struct TMoveSight {
    bool CouldWin = false;     // a four could be made at once
    bool MissedWin = false;    // and was not
    bool CouldBlock = false;   // the opponent's one four at once could be stopped
    bool MissedBlock = false;  // and was not
    bool CouldDouble = false;  // a double threat could be made: two fours at once next move
    bool MissedDouble = false; // and was not
    bool LetDouble = false;    // the move let the opponent make one, where another did not
    bool Under = false;        // the move was under the opponent's four, where another was not
};
TMoveSight SightOf(const TPosition& P, int Column); // P not over, Column playable

} // namespace Quorvel
