// SPDX-License-Identifier: GPL-3.0-or-later
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SolverTestHelpers.h"
#include "UQuorvelBook.h"
#include "UQuorvelSolver.h"

using namespace Quorvel;
using Quorvel::Test::RandomPosition;

namespace {

// The book's file form gives back what was put in, and refuses what is cut short.
TEST(BookTest, EncodesAndDecodes) {
    const std::vector<TBookEntry> In = {{5, -3}, {1, 0}, {200000, 17}, {200001, -18}};
    const std::vector<std::uint8_t> Bytes = EncodeBook(3, In);
    int Depth = 0;
    std::vector<TBookEntry> Out;
    ASSERT_TRUE(DecodeBook(Bytes, Depth, Out));
    EXPECT_EQ(Depth, 3);
    const std::vector<TBookEntry> Sorted = {{1, 0}, {5, -3}, {200000, 17}, {200001, -18}};
    EXPECT_EQ(Out, Sorted);
    for (std::size_t Cut = 0; Cut < Bytes.size(); ++Cut)
        EXPECT_FALSE(DecodeBook(std::span(Bytes.data(), Cut), Depth, Out)) << Cut;
}

// A position and its mirror share one code; different positions do not.
TEST(BookTest, CodesTellPositionsApart) {
    TPosition A, B, C;
    ASSERT_EQ(ParseMoves("1245", A), 0);
    ASSERT_EQ(ParseMoves("7643", B), 0);
    ASSERT_EQ(ParseMoves("1254", C), 0);
    EXPECT_EQ(BookCode(A), BookCode(B));
    EXPECT_NE(BookCode(A), BookCode(C));
    TPosition Empty, One;
    ASSERT_EQ(ParseMoves("4", One), 0);
    EXPECT_NE(BookCode(Empty), BookCode(One));
}

} // namespace
