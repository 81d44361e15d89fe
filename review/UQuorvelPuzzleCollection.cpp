// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelPuzzleCollection.h"

// The collection file, linked in by the assembler as the opening book is.
extern "C" const char QuorvelPuzzlesData[];
extern "C" const char QuorvelPuzzlesEnd[];
// Two macros are needed: the outer one expands QUORVEL_PUZZLES_FILE before the inner one turns it
// into a string.
#define QUORVEL_STR2(X) #X
#define QUORVEL_STR(X) QUORVEL_STR2(X)
// The final zero byte lies after the end symbol, so it is not part of the text. The last directive
// returns to the section in use before.
asm(".section .rodata\n"
    ".global QuorvelPuzzlesData\n"
    ".global QuorvelPuzzlesEnd\n"
    "QuorvelPuzzlesData:\n"
    ".incbin \"" QUORVEL_STR(QUORVEL_PUZZLES_FILE) "\"\n"
                                                   "QuorvelPuzzlesEnd:\n"
                                                   ".byte 0\n"
                                                   ".previous\n");

namespace Quorvel {

std::string_view PuzzleCollectionText() {
    return {QuorvelPuzzlesData, static_cast<std::size_t>(QuorvelPuzzlesEnd - QuorvelPuzzlesData)};
}

const std::vector<TPuzzle>& PuzzleCollection() {
    // Parsed on the first call; a bad line throws from there.
    static const std::vector<TPuzzle> puzzles = ParsePuzzles(PuzzleCollectionText());
    return puzzles;
}

} // namespace Quorvel
