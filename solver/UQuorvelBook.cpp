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

struct TLoadedBook {
    int Depth = -1;
    std::vector<std::uint32_t> Codes;
    std::vector<std::int8_t> Scores;
};

// Calls Add(code, score) for each entry of Data in order; false when Data is not a
// well-formed book.
template <typename TAdd> bool Decode(std::span<const std::uint8_t> Data, int& Depth, TAdd Add) {
    if (Data.size() < 10 || Data[0] != 'Q' || Data[1] != 'R' || Data[2] != 'V' || Data[3] != 'B' ||
        Data[4] != 1)
        return false;
    Depth = Data[5];
    std::uint32_t Count = 0;
    for (int I = 0; I < 4; ++I)
        Count |= std::uint32_t{Data[6 + static_cast<std::size_t>(I)]} << (8 * I);
    std::size_t At = 10;
    std::uint32_t Code = 0;
    for (std::uint32_t N = 0; N < Count; ++N) {
        std::uint32_t Delta = 0;
        int Shift = 0;
        for (;;) {
            if (At >= Data.size() || Shift > 28)
                return false;
            const std::uint8_t Byte = Data[At++];
            Delta |= std::uint32_t{Byte & 0x7Fu} << Shift;
            Shift += 7;
            if (!(Byte & 0x80))
                break;
        }
        if (At >= Data.size())
            return false;
        Code += Delta;
        Add(Code, int{Data[At++]} - ScoreOffset);
    }
    return At == Data.size();
}

// Data as the loader takes it: well-formed, codes strictly ascending (the look-up is a binary
// search), every score possible on a board, a depth a code can hold. Children are not checked
// against their parents here: that is for the maker and the tests, not each start.
bool Load(std::span<const std::uint8_t> Data, TLoadedBook& Book) {
    // The entry count is in the header: room for all of them at once.
    if (Data.size() >= 10) {
        const std::size_t Count =
            Data[6] | Data[7] << 8 | Data[8] << 16 | static_cast<std::size_t>(Data[9]) << 24;
        Book.Codes.reserve(Count);
        Book.Scores.reserve(Count);
    }
    int Depth;
    bool InRange = true;
    if (!Decode(Data, Depth, [&Book, &InRange](std::uint32_t Code, int Score) {
            InRange = InRange && Score >= -MaxScore && Score <= MaxScore &&
                      (Book.Codes.empty() || Code > Book.Codes.back());
            Book.Codes.push_back(Code);
            Book.Scores.push_back(static_cast<std::int8_t>(Score));
        }))
        return false;
    Book.Depth = Depth;
    return InRange && Depth <= MaxBookDepth;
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
    const bool Player1ToMove = P.MoveCount() % 2 == 0;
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
    const auto It = std::lower_bound(B.Codes.begin(), B.Codes.end(), C);
    if (It == B.Codes.end() || *It != C)
        return false;
    Score = B.Scores[static_cast<std::size_t>(It - B.Codes.begin())];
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
    return Decode(Data, Depth,
                  [&Entries](std::uint32_t Code, int Score) { Entries.emplace_back(Code, Score); });
}

} // namespace Quorvel
