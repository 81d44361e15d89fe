// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelBook.h"

#include <algorithm>
#include <mutex>

// The book file, linked in by the assembler so that no generated source is needed.
extern "C" const std::uint8_t QuorvelBookData[];
extern "C" const std::uint8_t QuorvelBookEnd[];
#define QUORVEL_STR2(X) #X
#define QUORVEL_STR(X) QUORVEL_STR2(X)
asm(".section .rodata\n"
    ".global QuorvelBookData\n"
    ".global QuorvelBookEnd\n"
    "QuorvelBookData:\n"
    ".incbin \"" QUORVEL_STR(QUORVEL_BOOK_FILE) "\"\n"
                                                "QuorvelBookEnd:\n"
                                                ".byte 0\n"
                                                ".previous\n");

namespace Quorvel {

namespace {

constexpr int ScoreOffset = 64;
constexpr int MaxScore = TPosition::Cells / 2; // a win with the mover's first ball
constexpr int MaxBookDepth = 12;               // what a code holds

// The book stays as the file has it; every Stride-th entry is marked so that a look-up reads
// a few entries, not the whole file. Measured on the 11-ball book: copied out into codes and
// scores it took 14 MB and 20 ms to load, mostly in page faults; this way 1.4 MB and 14 ms.
constexpr std::uint32_t Stride = 16;

struct TMark {
    std::uint32_t Code;
    std::uint32_t ScoreAt; // the offset in the file of the entry's score
};

struct TLoadedBook {
    int Depth = -1;
    std::span<const std::uint8_t> Data; // a well-formed book
    std::vector<TMark> Marks;
};

// The number of entries a book file's header announces; Data holds at least the header.
std::uint32_t HeaderCount(std::span<const std::uint8_t> Data) {
    std::uint32_t Count = 0;
    for (int I = 0; I < 4; ++I)
        Count |= std::uint32_t{Data[6 + static_cast<std::size_t>(I)]} << (8 * I);
    return Count;
}

// Reads the distance from the previous code at At, at most 32 bits, moving At past it; false
// when the file ends first or the number is longer.
bool ReadDelta(const std::uint8_t*& At, const std::uint8_t* End, std::uint32_t& Delta) {
    Delta = 0;
    for (int Shift = 0; Shift <= 28; Shift += 7) {
        if (At >= End)
            return false;
        const std::uint8_t Byte = *At++;
        Delta |= std::uint32_t{Byte & 0x7Fu} << Shift;
        if (!(Byte & 0x80))
            return true;
    }
    return false;
}

int ScoreOf(std::uint8_t Byte) {
    return int{Byte} - ScoreOffset;
}

// Calls Add(index, code, distance from the previous code, the score's byte) for each entry of
// Data in order; false when Data is not a well-formed book.
template <typename TAdd> bool Decode(std::span<const std::uint8_t> Data, int& Depth, TAdd Add) {
    if (Data.size() < 10 || Data[0] != 'Q' || Data[1] != 'R' || Data[2] != 'V' || Data[3] != 'B' ||
        Data[4] != 1)
        return false;
    Depth = Data[5];
    const std::uint32_t Count = HeaderCount(Data);
    const std::uint8_t* At = Data.data() + 10;
    const std::uint8_t* const End = Data.data() + Data.size();
    std::uint32_t Code = 0;
    for (std::uint32_t N = 0; N < Count; ++N) {
        std::uint32_t Delta;
        if (!ReadDelta(At, End, Delta) || At >= End)
            return false;
        Code += Delta;
        Add(N, Code, Delta, At++);
    }
    return At == End;
}

// Data as the loader takes it: well-formed, codes strictly ascending (the look-up relies on
// it), every score possible on a board, a depth a code can hold. Children are not checked
// against their parents here: that is for the maker and the tests, not each start.
bool Load(std::span<const std::uint8_t> Data, TLoadedBook& Book) {
    if (Data.size() < 10)
        return false;
    Book.Marks.reserve(std::min<std::size_t>(HeaderCount(Data), Data.size()) / Stride + 1);
    int Depth;
    bool Bad = false;
    if (!Decode(
            Data, Depth,
            [&](std::uint32_t N, std::uint32_t Code, std::uint32_t Delta,
                const std::uint8_t* Score) {
                Bad |= static_cast<unsigned>(ScoreOf(*Score) + MaxScore) > 2 * MaxScore ||
                       (Delta == 0 && N > 0);
                if (N % Stride == 0)
                    Book.Marks.push_back({Code, static_cast<std::uint32_t>(Score - Data.data())});
            }))
        return false;
    Book.Depth = Depth;
    Book.Data = Data;
    return !Bad && Depth <= MaxBookDepth;
}

const TLoadedBook& Book() {
    static TLoadedBook Loaded;
    static std::once_flag Once;
    std::call_once(Once, [] {
        TLoadedBook Book;
        if (Load(std::span<const std::uint8_t>(
                     QuorvelBookData, static_cast<std::size_t>(QuorvelBookEnd - QuorvelBookData)),
                 Book))
            Loaded = std::move(Book);
    });
    return Loaded;
}

std::uint32_t Code(const TPosition& P, bool Mirrored) {
    const bool Player1ToMove = P.PlayerToMove() == 1;
    std::uint32_t Code = 1;
    for (int I = 1; I <= TPosition::Width; ++I) {
        const int C = Mirrored ? TPosition::Width + 1 - I : I;
        for (int H = 0; H < P.ColumnHeight(C); ++H) {
            const bool Mover = (P.CellOwner(C, H) == 1) == Player1ToMove;
            Code = (Code << 2) | 2u | (Mover ? 1u : 0u);
        }
        Code <<= 1;
    }
    return Code;
}

} // namespace

int BookDepth() {
    return Book().Depth;
}

std::uint32_t BookCode(const TPosition& P) {
    return std::min(Code(P, false), Code(P, true));
}

bool BookScore(const TPosition& P, int& Score) {
    const TLoadedBook& B = Book();
    if (P.MoveCount() > B.Depth)
        return false;
    const std::uint32_t C = BookCode(P);
    // The last mark at or below C, then the entries after it until C is reached or passed.
    auto It = std::upper_bound(B.Marks.begin(), B.Marks.end(), C,
                               [](std::uint32_t Code, const TMark& M) { return Code < M.Code; });
    if (It == B.Marks.begin())
        return false;
    --It;
    std::uint32_t Code = It->Code;
    const std::uint8_t* At = B.Data.data() + It->ScoreAt;
    const std::uint8_t* const End = B.Data.data() + B.Data.size();
    while (Code < C) {
        std::uint32_t Delta;
        if (++At >= End || !ReadDelta(At, End, Delta))
            return false;
        Code += Delta;
    }
    if (Code != C)
        return false;
    Score = ScoreOf(*At);
    return true;
}

std::vector<std::uint8_t> EncodeBook(int Depth, std::vector<TBookEntry> Entries) {
    std::sort(Entries.begin(), Entries.end());
    std::vector<std::uint8_t> Out{'Q', 'R', 'V', 'B', 1, static_cast<std::uint8_t>(Depth)};
    const auto Count = static_cast<std::uint32_t>(Entries.size());
    for (int I = 0; I < 4; ++I)
        Out.push_back(static_cast<std::uint8_t>(Count >> (8 * I)));
    std::uint32_t Previous = 0;
    for (const auto& [Code, Score] : Entries) {
        std::uint32_t Delta = Code - Previous;
        Previous = Code;
        do {
            const auto Low = static_cast<std::uint8_t>(Delta & 0x7F);
            Delta >>= 7;
            Out.push_back(Delta ? Low | 0x80 : Low);
        } while (Delta);
        Out.push_back(static_cast<std::uint8_t>(Score + ScoreOffset));
    }
    return Out;
}

bool BookDataLoads(std::span<const std::uint8_t> Data) {
    TLoadedBook Book;
    return Load(Data, Book);
}

bool DecodeBook(std::span<const std::uint8_t> Data, int& Depth, std::vector<TBookEntry>& Entries) {
    Entries.clear();
    return Decode(
        Data, Depth,
        [&Entries](std::uint32_t, std::uint32_t Code, std::uint32_t, const std::uint8_t* Score) {
            Entries.emplace_back(Code, ScoreOf(*Score));
        });
}

} // namespace Quorvel
