// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A 94-byte record: the given move bytes, then zeros, and two names; then Tail bytes 0xaa.
inline Bytes Record(const Bytes& MoveBytes, const std::string& Name1 = "A",
                    const std::string& Name2 = "B", std::size_t Tail = 0) {
    Bytes out(94 + Tail, 0xaa);
    std::fill(out.begin(), out.begin() + 94, 0);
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

// How an action run in a child process ended.
struct TChildResult {
    bool Finished = false; // false: it blocked past the time limit and was killed, or crashed
    int Code = 0;          // the EInOutError's code, 0 when it raised none
    std::string Text;
};

// Runs Action in a forked child, as User when one is given, so that a call that blocks
// cannot hang the test and a change of user cannot touch the test process.
inline TChildResult RunInChild(const std::function<void()>& Action,
                               std::optional<uid_t> User = std::nullopt, int Seconds = 10) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        ADD_FAILURE() << "pipe";
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        if (User &&
            (::setgroups(0, nullptr) != 0 || ::setgid(*User) != 0 || ::setuid(*User) != 0)) {
            ::_exit(2);
        }
        std::string report = "0\n";
        try {
            Action();
        } catch (const EInOutError& e) {
            report = std::to_string(e.ErrorCode) + "\n" + e.what();
        }
        const bool sent = ::write(pipeFds[1], report.data(), report.size()) ==
                          static_cast<ssize_t>(report.size());
        ::_exit(sent ? 0 : 3);
    }
    ::close(pipeFds[1]);
    std::string report;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
    bool ended = false;
    while (!ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wait{pipeFds[0], POLLIN, 0};
        const int ready = left.count() > 0 ? ::poll(&wait, 1, static_cast<int>(left.count())) : 0;
        if (ready == 0) {
            break;
        }
        if (ready < 0) {
            continue; // interrupted: the deadline still holds
        }
        char buffer[256];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        ended = n <= 0;
        if (n > 0) {
            report.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(pipeFds[0]);
    if (!ended) {
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    TChildResult result;
    result.Finished = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (result.Finished) {
        const std::size_t newline = report.find('\n');
        result.Code = std::stoi(report.substr(0, newline));
        result.Text = report.substr(newline + 1);
    }
    return result;
}

// A user who is not root and owns nothing here.
constexpr uid_t OtherUser = 65534;

} // namespace Quorvel::Test
