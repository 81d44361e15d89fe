// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The computer's levels: from a beginner who often plays a weaker column to perfect play.
// A level's choice depends only on the position, the level and the seed, whatever the
// machine: searches below "Parfait" are bounded by positions explored, never by the clock,
// and the chance comes from a generator of our own.

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

#include "UQuorvelPosition.h"
#include "UQuorvelSolver.h"

namespace Quorvel {

enum class TLevel { Beginner, Medium, Strong, Perfect };
inline constexpr std::array<TLevel, 4> AllLevels = {TLevel::Beginner, TLevel::Medium,
                                                    TLevel::Strong, TLevel::Perfect};

// "Débutant", "Moyen", "Fort", "Parfait".
std::string_view LevelName(TLevel Level);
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

// Positions a level's search may explore for one move, about half a second on one core for
// "Fort"; 0 for "Parfait", whose search is not bounded.
std::uint64_t LevelExploredLimit(TLevel Level);

// The column Level plays in P, 0 when P is over. "Parfait" plays ComputerColumn of the exact
// scores, searched by the search service. The others search on their own, within
// LevelExploredLimit, take the positions with few balls from the opening book, and always
// know the fours that can be made or must be stopped at once: from "Moyen" on a four that
// can be made is made, from "Fort" on no four is left to the opponent that could be stopped.
// Throws ESearchStopped soon after *Stop is raised.
int LevelColumn(const TPosition& P, TLevel Level, std::uint64_t Seed,
                const std::atomic<bool>* Stop = nullptr);

} // namespace Quorvel
