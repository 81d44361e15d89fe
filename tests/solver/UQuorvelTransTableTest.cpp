// SPDX-License-Identifier: GPL-3.0-or-later
#include <atomic>
#include <cstdint>

#include <gtest/gtest.h>

#include "UQuorvelTransTable.h"

using namespace Quorvel;

namespace {

// A thread's small table gives back only what was stored for the same key, at the ends of the
// key and score ranges too, and a key that takes a slot pushes out the one before.
TEST(LocalTableTest, KeepsTheLastKeyOfEachSlot) {
    TLocalTable Table(1); // two slots: most keys share one
    const std::uint64_t Keys[] = {1, 2, 3, (std::uint64_t{1} << 49) - 1, 0x123456789ABCull};
    for (const std::uint64_t Key : Keys) {
        Table.Store(Key, -21, 21);
        Table.Store(Key, -20, 19);
        int Lower = -30, Upper = 30;
        Table.Narrow(Key, Lower, Upper);
        EXPECT_EQ(Lower, -20) << Key;
        EXPECT_EQ(Upper, 19) << Key;
        // Bounds already tighter than the entry stay.
        Lower = -3, Upper = 2;
        Table.Narrow(Key, Lower, Upper);
        EXPECT_EQ(Lower, -3) << Key;
        EXPECT_EQ(Upper, 2) << Key;
    }
    int Found = 0;
    for (const std::uint64_t Key : Keys) {
        int Lower = -30, Upper = 30;
        Table.Narrow(Key, Lower, Upper);
        Found += Lower != -30;
        EXPECT_EQ(Lower != -30, Upper != 30) << Key;
    }
    EXPECT_LE(Found, 2); // one key a slot
    EXPECT_GE(Found, 1); // the last one stored at least
    Table.Clear();
    for (const std::uint64_t Key : Keys) {
        int Lower = -30, Upper = 30;
        Table.Narrow(Key, Lower, Upper);
        EXPECT_EQ(Lower, -30) << Key;
    }
}

// Having the memory from the system keeps every entry, whether it runs to the end or is
// stopped at once; the table is searched as before afterwards.
TEST(TransTableTest, PopulateKeepsWhatTheTableHolds) {
    TTransTable Table(20); // 8 MiB: several steps of population
    const std::uint64_t Keys[] = {1, 2, 0x123456789ABCull, (std::uint64_t{1} << 49) - 1};
    for (const std::uint64_t Key : Keys)
        Table.Store(Key, {-3, 5, 4});
    for (const bool Stopped : {true, false}) {
        const std::atomic<bool> Stop = Stopped;
        Table.Populate(Stop);
        for (const std::uint64_t Key : Keys) {
            TBounds Found{};
            ASSERT_TRUE(Table.Find(Key, Found)) << Key;
            EXPECT_EQ(Found.Lower, -3);
            EXPECT_EQ(Found.Upper, 5);
            EXPECT_EQ(Found.BestColumn, 4);
        }
    }
    Table.Store(7, {1, 1, 2});
    TBounds Found{};
    ASSERT_TRUE(Table.Find(7, Found));
    EXPECT_EQ(Found.Lower, 1);
}

} // namespace
