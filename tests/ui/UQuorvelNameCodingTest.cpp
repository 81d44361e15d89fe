// SPDX-License-Identifier: GPL-3.0-or-later
// The game window decodes the saved names with Qt, the review library with its own table:
// on every byte they must read the same name.

#include <gtest/gtest.h>

#include <string>

#include "UQuorvelGrade.h"
#include "UQuorvelMain.h"

namespace Quorvel {
namespace {

TEST(NameCoding, TheGameAndTheReviewDecodeEveryByteAlike) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(FromName(byte).toStdString(), Utf8FromWindows1252(byte)) << "byte " << b;
    }
    const std::string name = "Zo\xe9 \x80\x81\x9d\xff";
    EXPECT_EQ(FromName(name).toStdString(), Utf8FromWindows1252(name));
}

} // namespace
} // namespace Quorvel
