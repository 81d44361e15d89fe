// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "EngineTestHelpers.h"
#include "UQuorvelGameProcess.h"
#include "UQuorvelGlobals.h"
#include "UQuorvelRWFile.h"

namespace Quorvel::Test {

using Bytes = std::vector<unsigned char>;

inline Bytes ReadBytes(const std::filesystem::path& Path) {
    std::ifstream in(Path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& Path, const Bytes& Data) {
    std::ofstream out(Path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(Data.data()),
              static_cast<std::streamsize>(Data.size()));
}

// A 94-byte record: the given move bytes, then zeros, and two names.
inline Bytes Record(const Bytes& MoveBytes, const std::string& Name1 = "A",
                    const std::string& Name2 = "B") {
    Bytes out(94, 0);
    std::copy(MoveBytes.begin(), MoveBytes.end(), out.begin());
    out[42] = static_cast<unsigned char>(Name1.size());
    std::copy(Name1.begin(), Name1.end(), out.begin() + 43);
    out[68] = static_cast<unsigned char>(Name2.size());
    std::copy(Name2.begin(), Name2.end(), out.begin() + 69);
    return out;
}

// Everything a failed operation must leave as it was.
struct TGameSnapshot {
    TBoard Board = Quorvel::Board;
    TMoveList Moves = Quorvel::Moves;
    std::int32_t MoveCount = Quorvel::MoveCount;
    std::int32_t RedoLimit = Quorvel::RedoLimit;
    std::uint8_t CurrentPlayer = Quorvel::CurrentPlayer;
    std::string Player1Name = Quorvel::Player1Name;
    std::string Player2Name = Quorvel::Player2Name;
    bool operator==(const TGameSnapshot&) const = default;
};

// A fresh folder per test, removed afterwards.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Folder = pattern;
        ResetGame();
        Player1Name = "Joueur 1";
        Player2Name = "Joueur 2";
    }
    void TearDown() override {
        FileCalls = SystemFileCalls;
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }
    std::string PathOf(const std::string& Name) const { return (Folder / Name).string(); }

    std::filesystem::path Folder;
};

// Runs Action, which must throw EInOutError with Code and Text.
template <typename F> void ExpectInOutError(F Action, int Code, const std::string& Text) {
    try {
        Action();
        ADD_FAILURE() << "no error raised, expected " << Code << " " << Text;
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, Code);
        EXPECT_EQ(std::string(e.what()), Text);
    }
}

} // namespace Quorvel::Test
