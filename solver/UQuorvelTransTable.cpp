// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelTransTable.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace Quorvel {

namespace {

constexpr int KeyShift = 15;
constexpr int Offset = 32;

// The first of the two slots of Key's bucket. Fibonacci hashing spreads the columns' bit
// groups over the whole table.
std::size_t Slot(std::uint64_t Key, std::uint64_t IndexMask) {
    return static_cast<std::size_t>((Key * 0x9E3779B97F4A7C15ull) >> 20) & IndexMask & ~1ull;
}

} // namespace

void TTransTable::TFree::operator()(std::uint64_t* P) const {
    std::free(P);
}

TTransTable::TTransTable(int SizeLog2) : IndexMask((std::uint64_t{1} << SizeLog2) - 1) {
    // Huge pages where the system gives them: most probes miss the cache, and then the TLB.
    constexpr std::size_t Align = std::size_t{2} << 20;
    const std::size_t Size = std::max(Bytes(), Align);
    void* Memory = std::aligned_alloc(Align, Size);
    if (!Memory)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(Memory, Size, MADV_HUGEPAGE);
#endif
    Slots.reset(static_cast<std::uint64_t*>(Memory));
    Clear();
}

void TTransTable::Clear() {
    std::memset(Slots.get(), 0, Bytes());
}

namespace {

TBounds Unpack(std::uint64_t E) {
    return {static_cast<int>((E >> 9) & 63) - Offset, static_cast<int>((E >> 3) & 63) - Offset,
            static_cast<int>(E & 7)};
}

// Threads may share a table: each entry is one word, read and written whole. A lost update
// only loses a bound; every entry that is read is one that some search proved.
std::uint64_t Load(std::uint64_t& Slot) {
    return std::atomic_ref<std::uint64_t>(Slot).load(std::memory_order_relaxed);
}

// Balls of the position whose key is Key: each column's key has its top bit just above them.
int BallsOf(std::uint64_t Key) {
    int Balls = 0;
    for (int C = 0; C < 7; ++C)
        Balls += std::bit_width(((Key >> (7 * C)) & 127) + 1) - 1;
    return Balls;
}

} // namespace

void TTransTable::Prefetch(std::uint64_t Key) const {
#if defined(__GNUC__)
    __builtin_prefetch(&Slots[Slot(Key, IndexMask)]);
#else
    (void)Key;
#endif
}

bool TTransTable::Find(std::uint64_t Key, TBounds& Out) const {
    std::uint64_t* Bucket = &Slots[Slot(Key, IndexMask)];
    for (int I = 0; I < 2; ++I) {
        // A stored entry always has non-zero bound bits, so an all-zero slot is empty.
        const std::uint64_t E = Load(Bucket[I]);
        if (E != 0 && (E >> KeyShift) == Key) {
            Out = Unpack(E);
            return true;
        }
    }
    return false;
}

void TTransTable::Store(std::uint64_t Key, TBounds In) {
    std::uint64_t* Bucket = &Slots[Slot(Key, IndexMask)];
    const std::uint64_t Resident[2] = {Load(Bucket[0]), Load(Bucket[1])};
    // Replace the same position, else an empty slot, else the position with more balls: its
    // subtree is the smaller one to search again.
    int Into = -1;
    for (int I = 0; I < 2 && Into < 0; ++I)
        if (Resident[I] != 0 && (Resident[I] >> KeyShift) == Key) {
            Into = I;
            const TBounds Old = Unpack(Resident[I]);
            In.Lower = std::max(In.Lower, Old.Lower);
            In.Upper = std::min(In.Upper, Old.Upper);
            if (In.BestColumn == 0)
                In.BestColumn = Old.BestColumn;
        }
    for (int I = 0; I < 2 && Into < 0; ++I)
        if (Resident[I] == 0)
            Into = I;
    if (Into < 0)
        Into = BallsOf(Resident[0] >> KeyShift) >= BallsOf(Resident[1] >> KeyShift) ? 0 : 1;
    std::atomic_ref<std::uint64_t>(Bucket[Into])
        .store((Key << KeyShift) | (static_cast<std::uint64_t>(In.Lower + Offset) << 9) |
                   (static_cast<std::uint64_t>(In.Upper + Offset) << 3) |
                   static_cast<std::uint64_t>(In.BestColumn),
               std::memory_order_relaxed);
}

} // namespace Quorvel
