// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The solver's memory of positions already searched: one 8-byte entry a slot.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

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
    explicit TTransTable(int SizeLog2 = 24); // 2^SizeLog2 slots of 8 bytes; SizeLog2 2..40
    std::size_t Bytes() const { return Slots * sizeof(std::uint64_t); }

    // Forgets every position by starting a new generation; only once in 2^GenerationBits
    // calls does it clear the memory. Not while another thread searches this table.
    void Clear();
    // False when the position is not stored; Key from TPosition::Key().
    bool Find(std::uint64_t Key, TBounds& Out) const {
        const TSlot S = Locate(Key);
        for (int I = 0; I < 2; ++I) {
            const std::uint64_t E = Load(S.Bucket[I]);
            if ((E >> TagShift) == S.Tag) {
                Out = Unpack(E);
                return true;
            }
        }
        return false;
    }
    void Prefetch(std::uint64_t Key) const { // a hint that Find(Key) follows soon
#if defined(__GNUC__)
        __builtin_prefetch(Locate(Key).Bucket);
#else
        (void)Key;
#endif
    }
    // Has the system back the table's memory now, a few megabytes at a time until Stop is
    // raised, without changing what it holds: safe while others search it. On some machines
    // fresh memory costs about a millisecond a megabyte to touch the first time, paid by the
    // search that touches it unless another thread has done it before.
    void Populate(const std::atomic<bool>& Stop) const;
    // Narrows what is stored for Key by the new bounds, or replaces another position's entry.
    void Store(std::uint64_t Key, TBounds In);

    // The positions some thread is searching now, as a hint for the others to search
    // something else first: a key that pushed out another only hides that one. Enter when a
    // search of Key starts, Leave when it ends; Busy tells whether one is running.
    bool Busy(std::uint64_t Key) const {
        return Searching[BusyIndex(Key)].load(std::memory_order_relaxed) == Key;
    }
    void Enter(std::uint64_t Key) {
        Searching[BusyIndex(Key)].store(Key, std::memory_order_relaxed);
    }
    void Leave(std::uint64_t Key) {
        std::atomic<std::uint64_t>& Slot = Searching[BusyIndex(Key)];
        if (Slot.load(std::memory_order_relaxed) == Key) // another's entry may go: only a hint
            Slot.store(0, std::memory_order_relaxed);
    }

private:
    // A key is hashed by an invertible map on its 49 bits; the hash's high bits choose a
    // bucket of two slots (one cache line), and the entry keeps the rest of it, so the entry
    // has room for the generation of Clear(). Entry bits, from the top: the rest of the hash,
    // the generation (GenerationBits), Lower + 32 (6), Upper + 32 (6), BestColumn (3). An entry
    // of another generation is empty; generation 0 is never current, so zeroed memory is.
    // Buckets of four or eight slots: as many positions within 0.05 % on the bench games' move
    // 12, and no less time. Lines of seven entries chosen by the mover's balls alone, so that a
    // node's children share one line: a quarter of the cache misses on the published sets, but
    // a fifth more instructions and 10 to 30 % more time; the bucket by the key's low bits plus
    // a hash of its high bits, or by the key modulo a prime: no less time on those sets.
    static constexpr int KeyBits = 49;
    static constexpr std::uint64_t KeyMask = (std::uint64_t{1} << KeyBits) - 1;
    static constexpr std::uint64_t Multiplier = 0x9E3779B97F4A7C15ull & KeyMask; // odd
    static constexpr int TagShift = 15;
    static constexpr int Offset = 32;

    struct TFree {
        std::size_t Bytes; // of the mapping
        void operator()(std::uint64_t* P) const;
    };
    struct TSlot {
        std::uint64_t* Bucket;
        std::uint64_t Tag; // the entry's bits above TagShift: rest of the hash, generation
    };

    std::unique_ptr<std::uint64_t[], TFree> Memory;
    std::size_t Slots;
    int BucketShift;    // hash >> BucketShift is the bucket
    int GenerationBits; // at most the bucket's bits, so the entry holds what the bucket does not
    std::uint64_t Generation = 1;
    static constexpr int BusyLog2 = 12; // far more than the positions searched near roots
    std::unique_ptr<std::atomic<std::uint64_t>[]> Searching =
        std::make_unique<std::atomic<std::uint64_t>[]>(std::size_t{1} << BusyLog2);
    static std::size_t BusyIndex(std::uint64_t Key) {
        return (Key * 0x9E3779B97F4A7C15ull) >> (64 - BusyLog2);
    }

    TSlot Locate(std::uint64_t Key) const {
        const std::uint64_t Hash = (Key * Multiplier) & KeyMask;
        const std::uint64_t Rest = Hash & ((std::uint64_t{1} << BucketShift) - 1);
        return {&Memory[2 * (Hash >> BucketShift)], (Rest << GenerationBits) | Generation};
    }
    // Threads may share a table: each entry is one word, read and written whole. A lost
    // update only loses a bound; every entry that is read is one that some search proved.
    static std::uint64_t Load(std::uint64_t& Slot) {
        return std::atomic_ref<std::uint64_t>(Slot).load(std::memory_order_relaxed);
    }
    static TBounds Unpack(std::uint64_t E) {
        return {static_cast<int>((E >> 9) & 63) - Offset, static_cast<int>((E >> 3) & 63) - Offset,
                static_cast<int>(E & 7)};
    }
};

inline constexpr std::size_t LeastTableBytes = std::size_t{1} << 20;

// The largest table of at most MostBytes (a power of two of slots, at least LeastBytes) that
// the system gives, halved while it refuses. Beside(bytes), when set, runs after each table
// is had, and may throw std::bad_alloc to ask for a smaller one (room kept beside it).
// Throws std::bad_alloc when not even LeastBytes can be had.
std::unique_ptr<TTransTable> LargestTable(std::size_t MostBytes,
                                          std::size_t LeastBytes = LeastTableBytes,
                                          const std::function<void(std::size_t)>& Beside = {});

// One thread's small table, for positions near the end: one entry a slot, each replacing the
// last, small enough to stay in the processor's own cache. Not to be shared.
class TLocalTable {
public:
    explicit TLocalTable(int SizeLog2); // 2^SizeLog2 slots of 8 bytes; SizeLog2 1..32
    void Clear();
    // Narrows Lower..Upper by what is stored for Key; Key from TPosition::Key(), not 0.
    void Narrow(std::uint64_t Key, int& Lower, int& Upper) const {
        const std::uint64_t E = Slots[Index(Key)];
        if ((E >> KeyShift) == Key) {
            Lower = std::max(Lower, static_cast<int>((E >> 6) & 63) - Offset);
            Upper = std::min(Upper, static_cast<int>(E & 63) - Offset);
        }
    }
    void Store(std::uint64_t Key, int Lower, int Upper) {
        Slots[Index(Key)] = Key << KeyShift | static_cast<std::uint64_t>(Lower + Offset) << 6 |
                            static_cast<std::uint64_t>(Upper + Offset);
    }

private:
    static constexpr int KeyShift = 12; // the key's 49 bits above Lower + 32 and Upper + 32
    static constexpr int Offset = 32;
    struct TFreeSlots {
        void operator()(std::uint64_t* P) const;
    };
    // 0 is empty: the key of the empty board, never stored. Had zeroed from the system, so that a
    // solver that never reaches the end of a game never touches it.
    std::unique_ptr<std::uint64_t[], TFreeSlots> Slots;
    std::size_t Count;
    int Shift;
    std::size_t Index(std::uint64_t Key) const { return (Key * 0x9E3779B97F4A7C15ull) >> Shift; }
};

} // namespace Quorvel
