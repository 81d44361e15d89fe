// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The opening book: the exact score of every position with few balls, built into the library.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "UQuorvelPosition.h"

namespace Quorvel {

// Balls on the board up to which every position is in the book; -1 when there is no book.
int BookDepth();
// False when P is not in the book (deeper than BookDepth, or the mover wins at once).
bool BookScore(const TPosition& P, int& Score);

// A short code for P, the same for P and its mirror: a column after another, each ball as two
// bits (1 and whether it is the mover's), 0 at each column's end, behind a leading 1.
// At most 12 balls.
std::uint32_t BookCode(const TPosition& P);

// Book files: "QRVB", version 1, Depth, entry count (4 bytes little-endian), then the entries
// by ascending code, each the distance from the previous code (LEB128) and the score + 64.
using TBookEntry = std::pair<std::uint32_t, int>;
std::vector<std::uint8_t> EncodeBook(int Depth, std::vector<TBookEntry> Entries);
// Whether the built-in book's loader would take Data: a well-formed book, codes ascending,
// scores -21..21, depth 0..12 (else the program runs without a book).
bool BookDataLoads(std::span<const std::uint8_t> Data);
// False when Data is not a well-formed book; Entries come out by ascending code.
bool DecodeBook(std::span<const std::uint8_t> Data, int& Depth, std::vector<TBookEntry>& Entries);

} // namespace Quorvel
