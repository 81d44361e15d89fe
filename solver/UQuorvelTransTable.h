// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The solver's memory of positions already searched: one 8-byte entry a slot.

#include <cstdint>
#include <memory>

namespace Quorvel {

// What a search proved of a position: its score lies in Lower..Upper (equal when exact), and
// the column that did best there (0 when unknown).
struct TBounds {
    int Lower;
    int Upper;
    int BestColumn;
};

// Safe to share between threads that search at the same time.
class TTransTable {
public:
    explicit TTransTable(int SizeLog2 = 24); // 2^SizeLog2 slots of 8 bytes
    std::size_t Bytes() const { return (IndexMask + 1) * sizeof(std::uint64_t); }

    void Clear();
    // False when the position is not stored; Key from TPosition::Key().
    bool Find(std::uint64_t Key, TBounds& Out) const;
    void Prefetch(std::uint64_t Key) const; // a hint that Find(Key) follows soon
    // Narrows what is stored for Key by the new bounds, or replaces another position's entry.
    void Store(std::uint64_t Key, TBounds In);

private:
    // Key in bits 15..63, Lower + 32 in bits 9..14, Upper + 32 in bits 3..8, BestColumn in 0..2.
    struct TFree {
        void operator()(std::uint64_t* P) const;
    };
    std::unique_ptr<std::uint64_t[], TFree> Slots;
    std::uint64_t IndexMask;
};

} // namespace Quorvel
