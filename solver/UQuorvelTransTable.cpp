// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelTransTable.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace Quorvel {

namespace {

// The inverse of an odd multiplier modulo 2^64, by Newton's iteration: each step doubles the
// bits that are right.
constexpr std::uint64_t Inverse(std::uint64_t M) {
    std::uint64_t X = M;
    for (int I = 0; I < 6; ++I)
        X *= 2 - M * X;
    return X;
}

// Balls of the position whose key is Key: each column's key has its top bit just above them.
int BallsOf(std::uint64_t Key) {
    int Balls = 0;
    for (int C = 0; C < 7; ++C)
        Balls += std::bit_width(((Key >> (7 * C)) & 127) + 1) - 1;
    return Balls;
}

} // namespace

void TTransTable::TFree::operator()(std::uint64_t* P) const {
    munmap(P, Bytes);
}

TTransTable::TTransTable(int SizeLog2) {
    SizeLog2 = std::clamp(SizeLog2, 2, 40);
    Slots = std::size_t{1} << SizeLog2;
    BucketShift = KeyBits - (SizeLog2 - 1);
    GenerationBits = std::min(SizeLog2 - 1, 20);
    // Huge pages where the system gives them: most probes miss the cache, and then the TLB.
    // Fresh from the system the memory is zero, and only the slots a search reaches are ever
    // touched: a process that answers from the book does not pay for clearing a table.
    constexpr std::size_t Align = std::size_t{2} << 20;
    const std::size_t Size = std::max(Bytes(), Align);
    void* Mapped =
        mmap(nullptr, Size + Align, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (Mapped == MAP_FAILED)
        throw std::bad_alloc();
    auto* const Begin = static_cast<char*>(Mapped);
    char* const Block = Begin + ((Align - reinterpret_cast<std::uintptr_t>(Begin) % Align) % Align);
    if (Block > Begin)
        munmap(Begin, static_cast<std::size_t>(Block - Begin));
    munmap(Block + Size, static_cast<std::size_t>(Begin + Size + Align - (Block + Size)));
#ifdef MADV_HUGEPAGE
    madvise(Block, Size, MADV_HUGEPAGE);
#endif
    Memory = std::unique_ptr<std::uint64_t[], TFree>(reinterpret_cast<std::uint64_t*>(Block),
                                                     TFree{Size});
}

void TTransTable::Populate(const std::atomic<bool>& Stop) const {
#ifdef MADV_POPULATE_WRITE
    constexpr std::size_t Chunk = std::size_t{2} << 20;
    auto* const Begin = reinterpret_cast<char*>(Memory.get());
    const std::size_t Size = Memory.get_deleter().Bytes;
    for (std::size_t Done = 0; Done < Size && !Stop.load(std::memory_order_relaxed); Done += Chunk)
        if (madvise(Begin + Done, std::min(Chunk, Size - Done), MADV_POPULATE_WRITE) != 0)
            return; // an older system, or no memory now: the searches touch it as before
#else
    (void)Stop;
#endif
}

void TTransTable::Clear() {
    if (++Generation < (std::uint64_t{1} << GenerationBits))
        return;
    std::memset(Memory.get(), 0, Bytes());
    Generation = 1;
}

void TTransTable::Store(std::uint64_t Key, TBounds In) {
    const TSlot S = Locate(Key);
    const std::uint64_t Resident[2] = {Load(S.Bucket[0]), Load(S.Bucket[1])};
    const std::uint64_t Current = Generation;
    const std::uint64_t GenerationMask = (std::uint64_t{1} << GenerationBits) - 1;
    const auto Live = [&](std::uint64_t E) {
        return ((E >> TagShift) & GenerationMask) == Current;
    };
    // Replace the same position, else an empty slot, else the position with more balls: its
    // subtree is the smaller one to search again.
    int Into = -1;
    for (int I = 0; I < 2 && Into < 0; ++I)
        if ((Resident[I] >> TagShift) == S.Tag) {
            Into = I;
            const TBounds Old = Unpack(Resident[I]);
            In.Lower = std::max(In.Lower, Old.Lower);
            In.Upper = std::min(In.Upper, Old.Upper);
            if (In.BestColumn == 0)
                In.BestColumn = Old.BestColumn;
        }
    for (int I = 0; I < 2 && Into < 0; ++I)
        if (!Live(Resident[I]))
            Into = I;
    if (Into < 0) {
        // The resident keys, from their bucket and the rest of their hash.
        constexpr std::uint64_t Unhash = Inverse(Multiplier);
        static_assert(((Unhash * Multiplier) & KeyMask) == 1);
        const std::uint64_t Bucket = static_cast<std::uint64_t>(S.Bucket - Memory.get()) / 2;
        const auto KeyOf = [&](std::uint64_t E) {
            const std::uint64_t Hash = (Bucket << BucketShift) | (E >> (TagShift + GenerationBits));
            return (Hash * Unhash) & KeyMask;
        };
        Into = BallsOf(KeyOf(Resident[0])) >= BallsOf(KeyOf(Resident[1])) ? 0 : 1;
    }
    std::atomic_ref<std::uint64_t>(S.Bucket[Into])
        .store((S.Tag << TagShift) | (static_cast<std::uint64_t>(In.Lower + Offset) << 9) |
                   (static_cast<std::uint64_t>(In.Upper + Offset) << 3) |
                   static_cast<std::uint64_t>(In.BestColumn),
               std::memory_order_relaxed);
}

void TLocalTable::TFreeSlots::operator()(std::uint64_t* P) const {
    std::free(P);
}

std::unique_ptr<TTransTable> LargestTable(std::size_t MostBytes, std::size_t LeastBytes,
                                          const std::function<void(std::size_t)>& Beside) {
    const auto BytesOf = [](int Log2) { return sizeof(std::uint64_t) << Log2; };
    int Log2 = 2;
    while (Log2 < 40 && BytesOf(Log2 + 1) <= std::max(MostBytes, LeastBytes))
        ++Log2;
    for (;; --Log2) {
        try {
            auto Table = std::make_unique<TTransTable>(Log2);
            if (Beside)
                Beside(Table->Bytes());
            return Table;
        } catch (const std::bad_alloc&) {
            if (Log2 <= 2 || BytesOf(Log2 - 1) < LeastBytes)
                throw;
        }
    }
}

TLocalTable::TLocalTable(int SizeLog2)
    : Count(std::size_t{1} << std::clamp(SizeLog2, 1, 32)),
      Shift(64 - std::clamp(SizeLog2, 1, 32)) {
    Slots.reset(static_cast<std::uint64_t*>(std::calloc(Count, sizeof(std::uint64_t))));
    if (!Slots)
        throw std::bad_alloc();
}

void TLocalTable::Clear() {
    std::fill(Slots.get(), Slots.get() + Count, 0);
}

} // namespace Quorvel
