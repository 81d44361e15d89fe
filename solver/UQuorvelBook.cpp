// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelBook.h"

#include <algorithm>
#include <bit>

// The book file, linked in by the assembler so that no generated source is needed.
extern "C" const std::uint8_t QuorvelBookData[];
// Marks the byte after the book, so the size is the difference of the two symbols and needs no
// constant of its own.
extern "C" const std::uint8_t QuorvelBookEnd[];
// Two steps are needed: # does not expand its argument, so a single macro would yield the text
// QUORVEL_BOOK_FILE instead of the path it is defined as.
#define QUORVEL_STR2(X) #X
#define QUORVEL_STR(X) QUORVEL_STR2(X)
// The zero byte comes after QuorvelBookEnd and so is not counted as part of the book. The closing
// .previous goes back to the section in use before; without it, whatever the compiler emits next
// would land in .rodata.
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

constexpr int MaxScore = TPosition::Cells / 2; // a win with the mover's first ball
constexpr int MaxBookDepth = 12;               // what a code holds

// Version 1.
constexpr int ShardScoreOffset = 64;
// Four letters, the version, the depth and a 32-bit entry count: 4 + 1 + 1 + 4 bytes.
constexpr std::size_t ShardHeader = 10;

// Version 2. Measured on the 11-ball book: the file as it was (deltas in bytes, a mark every
// 16 entries copied out at start) took 14 ms to load, mostly in page faults; read in place, a
// start reads one page of it, and a look-up decodes 32 entries on average, a few hundred
// nanoseconds. Blocks of 64 entries and Rice codes make it 19 % smaller than version 1.
constexpr std::size_t IndexedHeader = 14;
// The block's first code, then the bit offset of the block in the stream, 32 bits each.
constexpr std::size_t IndexEntry = 8;
constexpr int ScoreBits = 6;
// Holds a Rice parameter of 0 to 31, the same range EncodeIndexedBook tries.
constexpr int KBits = 5;
constexpr int UnaryLimit = 16; // a quotient this large is written as the whole distance
constexpr int RawBits = 32;

// Puts the number together byte by byte, low byte first, so At needs no alignment and the host's
// byte order does not matter. Four bytes must be readable at At.
std::uint32_t Load32(const std::uint8_t* At) {
    return std::uint32_t{At[0]} | std::uint32_t{At[1]} << 8 | std::uint32_t{At[2]} << 16 |
           std::uint32_t{At[3]} << 24;
}

void Put32(std::vector<std::uint8_t>& Out, std::uint32_t Value) {
    for (int I = 0; I < 4; ++I)
        Out.push_back(static_cast<std::uint8_t>(Value >> (8 * I)));
}

bool ScorePossible(int Score) {
    return Score >= -MaxScore && Score <= MaxScore;
}

// The size test comes first, so a true result also lets callers read the depth at byte 5 and the
// count at bytes 6 to 9.
bool HeaderIs(std::span<const std::uint8_t> Data, int Version) {
    return Data.size() >= ShardHeader && Data[0] == 'Q' && Data[1] == 'R' && Data[2] == 'V' &&
           Data[3] == 'B' && Data[4] == Version;
}

// Reads the distance from the previous code at At, at most 32 bits, moving At past it; false
// when the file ends first or the number is longer.
bool ReadDelta(const std::uint8_t*& At, const std::uint8_t* End, std::uint32_t& Delta) {
    Delta = 0;
    // Seven bits a byte, low group first, with the top bit set when more follow: 300 is AC 02,
    // giving 0x2C + (2 << 7). Shift 28 is the fifth byte, the last that can add to 32 bits.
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

// Version 1: calls Add(code, distance from the previous code, score) for each entry in order;
// false when Data is not well-formed.
template <typename TAdd>
bool DecodeShard(std::span<const std::uint8_t> Data, int& Depth, TAdd Add) {
    if (!HeaderIs(Data, 1))
        return false;
    Depth = Data[5];
    const std::uint32_t Count = Load32(Data.data() + 6);
    const std::uint8_t* At = Data.data() + ShardHeader;
    const std::uint8_t* const End = Data.data() + Data.size();
    std::uint32_t Code = 0;
    for (std::uint32_t N = 0; N < Count; ++N) {
        // The second test makes sure that a score byte is left after the distance.
        std::uint32_t Delta;
        if (!ReadDelta(At, End, Delta) || At >= End)
            return false;
        Code += Delta;
        Add(Code, Delta, int{*At++} - ShardScoreOffset);
    }
    // Bytes left over after the last entry make the file malformed too.
    return At == End;
}

// Packs numbers into bytes with the low bits first, the order TBitReader expects. After each Put
// fewer than 8 bits wait in Pending, so adding up to 32 more always fits its 64 bits. Finish must
// be called once at the end, or those last bits are lost.
class TBitWriter {
public:
    explicit TBitWriter(std::vector<std::uint8_t>& Into) : Out(Into), Start(Into.size()) {}
    void Put(std::uint64_t Value, int N) { // Value < 2^N, N <= 32
        Pending |= Value << Filled;
        Filled += N;
        for (; Filled >= 8; Filled -= 8, Pending >>= 8)
            Out.push_back(static_cast<std::uint8_t>(Pending));
    }
    // Counts from where this writer began, waiting bits included, so it gives the offset at which
    // the next Put will start.
    std::uint64_t Bits() const { return (Out.size() - Start) * 8 + static_cast<unsigned>(Filled); }
    void Finish() {
        if (Filled > 0)
            Out.push_back(static_cast<std::uint8_t>(Pending));
        Filled = 0;
    }

private:
    std::vector<std::uint8_t>& Out;
    std::size_t Start;
    std::uint64_t Pending = 0;
    int Filled = 0;
};

// Bits Begin..End of Data, low bit of each byte first; never reads outside them.
class TBitReader {
public:
    TBitReader(const std::uint8_t* Bytes, std::uint64_t Begin, std::uint64_t Stop)
        : Data(Bytes), At(Begin), End(Stop) {}
    // The next N bits (N <= 32), zeros past the end.
    std::uint32_t Peek(int N) const {
        // Cutting the range at End keeps the loop off bytes beyond the stream. With a start up to
        // 7 bits into a byte, 32 bits touch at most 5 bytes, which fit in Word.
        const std::uint64_t Last = std::min(At + static_cast<unsigned>(N), End);
        std::uint64_t Word = 0;
        for (std::uint64_t Byte = At / 8, Shift = 0; Byte * 8 < Last; ++Byte, Shift += 8)
            Word |= std::uint64_t{Data[Byte]} << Shift;
        Word >>= At % 8;
        const std::uint64_t Have = Last > At ? Last - At : 0;
        return static_cast<std::uint32_t>(Word & ((std::uint64_t{1} << Have) - 1));
    }
    bool Get(int N, std::uint32_t& Out) {
        // The subtraction is unsigned and relies on At never passing End; every step that moves At
        // keeps to that.
        if (End - At < static_cast<unsigned>(N))
            return false;
        Out = Peek(N);
        At += static_cast<unsigned>(N);
        return true;
    }
    // Reverses the Rice code: a run of ones for the quotient, a zero, then K low bits. With K = 3,
    // the bits 11110 and a low part of 5 give 4 << 3 | 5 = 37.
    bool Delta(int K, std::uint32_t& Out) {
        const int Ones = std::countr_one(Peek(UnaryLimit));
        // Peek fills with zeros past the end, so 16 ones are real bits and At can move over them
        // unchecked. This form has no closing zero; the whole distance follows.
        if (Ones >= UnaryLimit) {
            At += UnaryLimit;
            return Get(RawBits, Out);
        }
        // The zero that ended the run may be one of Peek's fillers, so the run and its zero must
        // be shown to lie before End.
        if (End - At < static_cast<unsigned>(Ones + 1))
            return false;
        At += static_cast<unsigned>(Ones + 1);
        std::uint32_t Low = 0;
        if (K > 0 && !Get(K, Low))
            return false;
        Out = static_cast<std::uint32_t>(Ones) << K | Low;
        return true;
    }
    std::uint64_t Position() const { return At; }

private:
    const std::uint8_t* Data;
    std::uint64_t At, End;
};

// Length of one distance as EncodeIndexedBook writes it. With K = 3, 37 has quotient 4 and takes 4
// + 1 + 3 = 8 bits; 1000 has quotient 125 and takes the long form, 16 + 32 = 48.
int RiceBits(std::uint32_t Delta, int K) {
    const std::uint32_t Quotient = Delta >> K;
    return Quotient < UnaryLimit ? static_cast<int>(Quotient) + 1 + K : UnaryLimit + RawBits;
}

// One block of a version 2 book, decoded entry by entry.
struct TBlock {
    TBitReader Bits;
    // Wider than a code, so that a sum of distances beyond 32 bits can be noticed instead of
    // wrapping round to a small code.
    std::uint64_t Code;
    std::uint32_t Left; // entries after the current one
    int K = 0;
    int Score = 0;

    // Reads the parameter and the first entry's score; false when damaged.
    bool Start() {
        std::uint32_t Value;
        if (!Bits.Get(KBits, Value))
            return false;
        K = static_cast<int>(Value);
        return ReadScore();
    }
    // Moves to the next entry, whose distance comes before its score. False means either the end
    // of the block or damage; Code may already have moved when the score is the part that fails.
    bool Next(std::uint32_t& Delta) {
        if (Left == 0 || !Bits.Delta(K, Delta))
            return false;
        --Left;
        Code += Delta;
        return ReadScore();
    }
    bool ReadScore() {
        std::uint32_t Value;
        if (!Bits.Get(ScoreBits, Value))
            return false;
        Score = static_cast<int>(Value) - MaxScore;
        return ScorePossible(Score);
    }
};

// Version 2: the whole of Data checked, Add(code, score) called for each entry in order.
template <typename TAdd>
bool DecodeIndexed(std::span<const std::uint8_t> Data, int& Depth, TAdd Add) {
    // Open vouches for the header and for room for the index; the loop below checks the blocks
    // themselves.
    TBookView View;
    if (!View.Open(Data))
        return false;
    Depth = View.Depth();
    const std::uint32_t Count = Load32(Data.data() + 6);
    const std::uint32_t Blocks = Load32(Data.data() + 10);
    const std::uint8_t* const Index = Data.data() + IndexedHeader;
    const std::uint8_t* const Stream = Index + std::size_t{Blocks} * IndexEntry;
    const std::uint64_t StreamBits = (Data.size() - (Stream - Data.data())) * 8;
    std::uint64_t Previous = 0;
    std::uint64_t BlockStart = 0;
    for (std::uint32_t B = 0; B < Blocks; ++B) {
        const std::uint64_t Code = Load32(Index + B * IndexEntry);
        // Blocks must follow one another without gap or overlap, the first at bit 0, and first
        // codes must rise past the last code of the block before, as the search in Find relies on
        // both kinds of order.
        if (Load32(Index + B * IndexEntry + 4) != BlockStart || (B > 0 && Code <= Previous))
            return false;
        const std::uint64_t BlockEnd =
            B + 1 < Blocks ? Load32(Index + (B + 1) * IndexEntry + 4) : StreamBits;
        // Must come before the reader is built, since TBitReader trusts its end and would read
        // past Data.
        if (BlockEnd < BlockStart || BlockEnd > StreamBits)
            return false;
        // Open has tied Blocks to Count, so the last block has at least one entry and the - 1
        // cannot wrap. With 64 entries a block, 130 entries give Left = 63, 63 and 1.
        TBlock Block{TBitReader(Stream, BlockStart, BlockEnd), Code,
                     std::min(BookBlockEntries, Count - B * BookBlockEntries) - 1};
        if (!Block.Start())
            return false;
        Add(static_cast<std::uint32_t>(Block.Code), Block.Score);
        while (Block.Left > 0) {
            std::uint32_t Delta;
            // A distance of 0 would be the same code twice.
            if (!Block.Next(Delta) || Delta == 0 || Block.Code > UINT32_MAX)
                return false;
            Add(static_cast<std::uint32_t>(Block.Code), Block.Score);
        }
        Previous = Block.Code;
        // Each block ends where the next begins; the last, in the file's last byte.
        const std::uint64_t End = Block.Bits.Position();
        if (B + 1 < Blocks ? End != BlockEnd : (End + 7) / 8 != StreamBits / 8)
            return false;
        BlockStart = End;
    }
    // A book without entries must have nothing after its header.
    return Blocks > 0 || StreamBits == 0;
}

const TBookView& Book() {
    // Opened on first use, once even when several threads ask together. If Open refuses the data,
    // the view stays as a default one.
    static const TBookView Loaded = [] {
        TBookView View;
        View.Open(std::span<const std::uint8_t>(
            QuorvelBookData, static_cast<std::size_t>(QuorvelBookEnd - QuorvelBookData)));
        return View;
    }();
    return Loaded;
}

// A leading 1 keeps the zeros of empty columns significant. Then, column by column from the
// bottom, each ball adds 11 for the mover's or 10 for the opponent's, and a 0 closes the column.
// That makes 1 + 2 × balls + Width bits, so 12 balls fit in 32 bits for a Width up to 7.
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

// Clears the view first, so a refused file does not leave an earlier book in it. Checks only the
// header and the index size, which keeps opening quick.
bool TBookView::Open(std::span<const std::uint8_t> In) {
    *this = TBookView{};
    if (!HeaderIs(In, 2) || In.size() < IndexedHeader || In[5] > MaxBookDepth)
        return false;
    const std::uint32_t Entries = Load32(In.data() + 6);
    const std::uint32_t BlockCount = Load32(In.data() + 10);
    // Rounds up without adding to Entries first, which could overflow: 130 entries in blocks of 64
    // give 2 + 1 = 3. The index size is likewise compared by division, not by a product.
    if (BlockCount != Entries / BookBlockEntries + (Entries % BookBlockEntries != 0) ||
        (In.size() - IndexedHeader) / IndexEntry < BlockCount)
        return false;
    Data = In;
    BookDepthValue = In[5];
    Count = Entries;
    Blocks = BlockCount;
    return true;
}

bool TBookView::Find(std::uint32_t Code, int& Score) const {
    const std::uint8_t* const Index = Data.data() + IndexedHeader;
    // The last block whose first code is at most Code.
    std::uint32_t Low = 0, High = Blocks;
    // Blocks before Low start at or below Code, those from High on start above it. For first codes
    // 10, 50, 90 and Code 60, Low ends at 2 and block 1 is read.
    while (Low < High) {
        const std::uint32_t Mid = Low + (High - Low) / 2;
        if (Load32(Index + std::size_t{Mid} * IndexEntry) <= Code)
            Low = Mid + 1;
        else
            High = Mid;
    }
    // Code is below the first entry, or the book has no entries.
    if (Low == 0)
        return false;
    const std::uint32_t B = Low - 1;
    const std::uint8_t* const Stream = Index + std::size_t{Blocks} * IndexEntry;
    const std::uint64_t StreamBits =
        (Data.size() - static_cast<std::size_t>(Stream - Data.data())) * 8;
    // Open has not looked at these offsets, so the end is cut to the stream and a start beyond it
    // is refused before anything is decoded.
    const std::uint64_t Begin = Load32(Index + std::size_t{B} * IndexEntry + 4);
    const std::uint64_t End =
        B + 1 < Blocks ? std::min<std::uint64_t>(
                             Load32(Index + std::size_t{B + 1} * IndexEntry + 4), StreamBits)
                       : StreamBits;
    if (Begin > End)
        return false;
    TBlock Block{TBitReader(Stream, Begin, End), Load32(Index + std::size_t{B} * IndexEntry),
                 std::min(BookBlockEntries, Count - B * BookBlockEntries) - 1};
    if (!Block.Start())
        return false;
    std::uint32_t Delta;
    // Codes rise within a block, so the walk can stop at the first one not below Code. Running out
    // of entries means that Code falls in the gap before the next block.
    while (Block.Code < Code)
        if (!Block.Next(Delta))
            return false;
    if (Block.Code != Code)
        return false;
    Score = Block.Score;
    return true;
}

int BookDepth() {
    return Book().Depth();
}

// Taking the smaller of the two readings gives a position and its mirror image the same code.
std::uint32_t BookCode(const TPosition& P) {
    return std::min(Code(P, false), Code(P, true));
}

bool BookScore(const TPosition& P, int& Score) {
    const TBookView& B = Book();
    // The ball count is tested first because a code has room for a limited number of balls; Score
    // is set only when the position is found.
    return P.MoveCount() <= B.Depth() && B.Find(BookCode(P), Score);
}

std::vector<std::uint8_t> EncodeBook(int Depth, std::vector<TBookEntry> Entries) {
    // Ascending order keeps the distances from being negative; the first is measured from 0 and so
    // is the code itself.
    std::sort(Entries.begin(), Entries.end());
    std::vector<std::uint8_t> Out{'Q', 'R', 'V', 'B', 1, static_cast<std::uint8_t>(Depth)};
    Put32(Out, static_cast<std::uint32_t>(Entries.size()));
    std::uint32_t Previous = 0;
    for (const auto& [Code, Score] : Entries) {
        std::uint32_t Delta = Code - Previous;
        Previous = Code;
        // Runs at least once, so a distance of 0 still takes the one byte ReadDelta expects.
        do {
            const auto Low = static_cast<std::uint8_t>(Delta & 0x7F);
            Delta >>= 7;
            Out.push_back(Delta ? Low | 0x80 : Low);
        } while (Delta);
        Out.push_back(static_cast<std::uint8_t>(Score + ShardScoreOffset));
    }
    return Out;
}

std::vector<std::uint8_t> EncodeIndexedBook(int Depth, std::vector<TBookEntry> Entries) {
    std::sort(Entries.begin(), Entries.end());
    const auto Count = static_cast<std::uint32_t>(Entries.size());
    const std::uint32_t Blocks = (Count + BookBlockEntries - 1) / BookBlockEntries;
    std::vector<std::uint8_t> Out{'Q', 'R', 'V', 'B', 2, static_cast<std::uint8_t>(Depth)};
    Put32(Out, Count);
    Put32(Out, Blocks);
    // Kept apart from Out because the index comes first in the file, while its offsets are known
    // only as the blocks are written.
    std::vector<std::uint8_t> Stream;
    TBitWriter Bits(Stream);
    // A score out of range is kept as such, so that the book is refused, not mended.
    const auto ScoreValue = [](int Score) {
        // Put ORs the value in, so bits above ScoreBits would spill into the next field.
        return static_cast<std::uint64_t>(Score + MaxScore) & ((1u << ScoreBits) - 1);
    };
    for (std::uint32_t B = 0; B < Blocks; ++B) {
        const std::size_t First = std::size_t{B} * BookBlockEntries;
        const std::size_t Last = std::min<std::size_t>(First + BookBlockEntries, Count);
        Put32(Out, Entries[First].first);
        Put32(Out, static_cast<std::uint32_t>(Bits.Bits()));
        // The parameter that makes the block shortest.
        int BestK = 0;
        std::uint64_t BestCost = UINT64_MAX;
        for (int K = 0; K < RawBits; ++K) {
            // Scores take the same room whatever K is, so only distances are counted. The first
            // entry has none, as its code is in the index.
            std::uint64_t Cost = 0;
            for (std::size_t I = First + 1; I < Last; ++I)
                Cost += static_cast<unsigned>(RiceBits(Entries[I].first - Entries[I - 1].first, K));
            // The smallest K wins a tie; a block of one entry costs 0 throughout and gets K = 0.
            if (Cost < BestCost) {
                BestCost = Cost;
                BestK = K;
            }
        }
        Bits.Put(static_cast<std::uint64_t>(BestK), KBits);
        Bits.Put(ScoreValue(Entries[First].second), ScoreBits);
        for (std::size_t I = First + 1; I < Last; ++I) {
            const std::uint32_t Delta = Entries[I].first - Entries[I - 1].first;
            const std::uint32_t Quotient = Delta >> BestK;
            if (Quotient < UnaryLimit) {
                // Quotient ones with a zero above them, which is read last: 4 becomes 15 in 5
                // bits.
                Bits.Put((std::uint64_t{1} << Quotient) - 1, static_cast<int>(Quotient) + 1);
                if (BestK > 0)
                    Bits.Put(Delta & ((std::uint64_t{1} << BestK) - 1), BestK);
            } else {
                Bits.Put((std::uint64_t{1} << UnaryLimit) - 1, UnaryLimit);
                Bits.Put(Delta, RawBits);
            }
            Bits.Put(ScoreValue(Entries[I].second), ScoreBits);
        }
    }
    // Blocks are packed bit to bit; only the end of the stream is filled up to a whole byte.
    Bits.Finish();
    Out.insert(Out.end(), Stream.begin(), Stream.end());
    return Out;
}

bool BookDataLoads(std::span<const std::uint8_t> Data) {
    int Depth = -1;
    bool Good = true;
    std::uint64_t Previous = 0;
    bool First = true;
    const auto Check = [&](std::uint32_t Code, int Score) {
        // Strictly rising codes rule out duplicates and sums that wrapped. Previous starts at 0,
        // so the first entry is exempt, or a code of 0 would fail.
        Good = Good && ScorePossible(Score) && (First || Code > Previous);
        Previous = Code;
        First = false;
    };
    if (HeaderIs(Data, 1)) {
        if (!DecodeShard(Data, Depth,
                         [&](std::uint32_t Code, std::uint32_t, int Score) { Check(Code, Score); }))
            return false;
    } else if (!DecodeIndexed(Data, Depth, Check)) {
        return false;
    }
    // For version 1 this is where the depth is checked; for version 2 Open has done it.
    return Good && Depth <= MaxBookDepth;
}

// Takes either version. After false, Entries may hold what was read before the damage and must not
// be used.
bool DecodeBook(std::span<const std::uint8_t> Data, int& Depth, std::vector<TBookEntry>& Entries) {
    Entries.clear();
    const auto Add = [&Entries](std::uint32_t Code, int Score) {
        Entries.emplace_back(Code, Score);
    };
    if (HeaderIs(Data, 1))
        return DecodeShard(Data, Depth,
                           [&](std::uint32_t Code, std::uint32_t, int Score) { Add(Code, Score); });
    return DecodeIndexed(Data, Depth, Add);
}

} // namespace Quorvel
