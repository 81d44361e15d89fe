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

using TBookEntry = std::pair<std::uint32_t, int>;

// Two file forms, both beginning "QRVB", the version, the depth and the entry count (4 bytes
// little-endian), entries by ascending code:
// - version 1, shards and progress's books: each entry the distance from the previous code
//   (LEB128) and the score + 64;
// - version 2, the book the programs hold: then the number of blocks (4 bytes), an index of
//   each block's first code and bit offset (4 bytes each), and the blocks of BookBlockEntries
//   entries, bit-packed from the low bit: a Rice parameter K (5 bits), the first entry's
//   score + 21 (6 bits), then for each next entry the distance from the previous code (its
//   quotient by 2^K in unary, below 16, then its K low bits; or 16 ones and the 32-bit
//   distance) and its score + 21.
inline constexpr std::uint32_t BookBlockEntries = 64;
std::vector<std::uint8_t> EncodeBook(int Depth, std::vector<TBookEntry> Entries);
std::vector<std::uint8_t> EncodeIndexedBook(int Depth, std::vector<TBookEntry> Entries);
// Whether Data is a whole, well-formed book of either form: codes strictly ascending, scores
// -21..21, depth 0..12. The built-in book's loader checks only the header; each look-up checks
// what it reads.
bool BookDataLoads(std::span<const std::uint8_t> Data);
// False when Data is not a well-formed book of either form; Entries come out by ascending code.
bool DecodeBook(std::span<const std::uint8_t> Data, int& Depth, std::vector<TBookEntry>& Entries);

// A version 2 book read where it lies: opening reads its header, a look-up a few index entries
// and one block. Whatever Data holds, a look-up reads only inside it.
class TBookView {
public:
    // False, and an empty view, unless Data has a version 2 header with room for its index.
    bool Open(std::span<const std::uint8_t> Data);
    int Depth() const { return BookDepthValue; }
    // False when Code is not there or its block is damaged.
    bool Find(std::uint32_t Code, int& Score) const;

private:
    std::span<const std::uint8_t> Data;
    int BookDepthValue = -1;
    std::uint32_t Count = 0;
    std::uint32_t Blocks = 0;
};

} // namespace Quorvel
