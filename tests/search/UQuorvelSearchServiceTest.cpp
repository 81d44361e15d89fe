// SPDX-License-Identifier: GPL-3.0-or-later
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "SolverTestHelpers.h"
#include "UQuorvelSearchService.h"

using namespace Quorvel;
using Quorvel::Test::RandomPosition;

namespace {

int ThreadsOfProcess() {
    int Count = 0;
    for ([[maybe_unused]] const auto& Entry :
         std::filesystem::directory_iterator("/proc/self/task"))
        ++Count;
    return Count;
}

// Random positions whose search without the book explores between Least and Most positions.
std::vector<TPosition> Positions(unsigned Seed, int Count, std::uint64_t Least,
                                 std::uint64_t Most) {
    std::mt19937 Random(Seed);
    std::vector<TPosition> Out;
    for (int N = 0; static_cast<int>(Out.size()) < Count; ++N) {
        const TPosition P = RandomPosition(Random, 8 + N % 17);
        TSolver Fresh(18, false);
        Fresh.Solve(P);
        if (Fresh.Explored() >= Least && Fresh.Explored() <= Most)
            Out.push_back(P);
    }
    return Out;
}

std::size_t ResidentBytes() {
    std::ifstream Statm("/proc/self/statm");
    std::size_t Size = 0, Resident = 0;
    Statm >> Size >> Resident;
    return Resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

TSearchOptions NoBook(int Threads = 0) {
    TSearchOptions Options;
    Options.UseBook = false;
    Options.Threads = Threads;
    return Options;
}

// Every published exact score of the three bench sets, searched by the service without the
// book: the begin-easy positions are within its reach, and would not be searched with it.
TEST(SearchService, PublishedScoresOfTheBenchSets) {
    const struct {
        const char* Set;
        int Count;
    } Sets[] = {{"end-easy.txt", 1000}, {"middle-easy.txt", 1000}, {"begin-easy.txt", 156}};
    for (const auto& [Set, Lines] : Sets) {
        std::ifstream In(std::filesystem::path(QUORVEL_BENCH_DATA) / Set);
        ASSERT_TRUE(In) << Set;
        std::string Moves;
        int Expected;
        int Count = 0;
        while (In >> Moves >> Expected) {
            TPosition P;
            ASSERT_EQ(ParseMoves(Moves, P), 0) << Moves;
            EXPECT_EQ(TSearchService::Instance().Solve(P, NoBook()), Expected)
                << Set << ' ' << Moves;
            ++Count;
        }
        EXPECT_EQ(Count, Lines) << Set;
    }
}

// Long searches on every thread of the budget find the score and the column scores one
// thread finds alone, however the threads meet.
TEST(SearchService, ThreadsOnOnePositionAgreeWithOneThread) {
    TSearchService& Service = TSearchService::Instance();
    TSolver Alone(20, false);
    for (const TPosition& P : Positions(31, 4, 2 * LongSearchPositions, 400000)) {
        Alone.ClearTable();
        const int Score = Alone.Solve(P);
        const TColumnScores Scores = Alone.ScoreMoves(P);
        Service.ClearTable();
        EXPECT_EQ(Service.Solve(P, NoBook()), Score);
        Service.ClearTable();
        EXPECT_EQ(Service.ScoreMoves(P, NoBook()), Scores);
    }
}

// A cheap position is searched on the calling thread alone; a long one calls helpers in,
// and they are the same parked threads from one search to the next.
TEST(SearchService, HelpersOnlyForLongSearchesAndMadeOnce) {
    TSearchService& Service = TSearchService::Instance();
    std::uint64_t Explored = 0;
    TSearchOptions Cheap = NoBook();
    Cheap.Explored = &Explored;
    TSolver::ResetMostSearchingThreads();
    for (const TPosition& P : Positions(7, 20, 100, 5000)) {
        Service.ClearTable();
        Service.Solve(P, Cheap);
    }
    EXPECT_LT(Explored, 20 * LongSearchPositions);
    EXPECT_EQ(TSolver::MostSearchingThreads(), 1);

    const std::vector<TPosition> Long = Positions(11, 3, 4 * LongSearchPositions, 300000);
    Service.ClearTable();
    Service.Solve(Long[0], NoBook());
    const int Threads = ThreadsOfProcess();
    TSolver::ResetMostSearchingThreads();
    for (const TPosition& P : Long) {
        Service.ClearTable();
        Service.Solve(P, NoBook());
    }
    EXPECT_LE(ThreadsOfProcess(), Threads);
    EXPECT_LE(TSolver::MostSearchingThreads(), Service.Budget());
    EXPECT_EQ(TSolver::SearchingThreads(), 0);
}

// A search past the book has the table's memory had from the system on another thread; a
// table made again meanwhile waits for that to stop, and searches on the new one agree with
// a fresh solver. A large table, so that it is most likely still being had.
TEST(SearchService, TableMadeAgainWhileItsMemoryIsHad) {
    TSearchService& Service = TSearchService::Instance();
    const std::vector<TPosition> Some = Positions(5, 2, 1000, 100000);
    for (const std::size_t Bytes : {std::size_t{256} << 20, std::size_t{8} << 20}) {
        Service.SetTableBytes(Bytes);
        for (const TPosition& P : Some) {
            TSolver Fresh(18, false);
            EXPECT_EQ(Service.Solve(P, NoBook()), Fresh.Solve(P));
        }
    }
    EXPECT_EQ(Service.TableBytes(), std::size_t{8} << 20);

    // Had to its end, with a CPU to spare: the process holds the whole table soon after a search
    // past the book, one so short that it touches only a few of the table's pages itself.
    constexpr std::size_t Big = std::size_t{256} << 20;
    const TPosition Short = Positions(9, 1, 10, 60)[0];
    void* Probe = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(Probe, MAP_FAILED);
    const bool Populates = madvise(Probe, 4096, MADV_POPULATE_WRITE) == 0;
    munmap(Probe, 4096);
    if (Populates && Service.Budget() >= 2) { // on one CPU the search touches it itself
        Service.SetTableBytes(Big);
        EXPECT_EQ(Service.TableBytes(), Big);
        const std::size_t Before = ResidentBytes();
        Service.Solve(Short, NoBook());
        const auto Until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (ResidentBytes() < Before + Big * 9 / 10 && std::chrono::steady_clock::now() < Until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GE(ResidentBytes(), Before + Big * 9 / 10);
    }
    Service.SetTableBytes(DefaultTableBytes);
}

// A raised stop flag ends a search on threads as on one; the positions of every thread are
// counted, and the next search runs as before.
TEST(SearchService, StopFlagEndsASearch) {
    TSearchService& Service = TSearchService::Instance();
    std::atomic<bool> Stop = true;
    TSearchOptions Options = NoBook();
    Options.Stop = &Stop;
    EXPECT_THROW(Service.Solve(TPosition{}, Options), ESearchStopped);
    EXPECT_THROW(Service.ScoreMoves(TPosition{}, Options), ESearchStopped);
    EXPECT_EQ(TSolver::SearchingThreads(), 0);
    Stop = false;
    std::uint64_t Explored = 0;
    Options.Explored = &Explored;
    const TPosition P = Positions(5, 1, 2 * LongSearchPositions, 400000).back();
    TSolver Alone(20, false);
    EXPECT_EQ(Service.Solve(P, Options), Alone.Solve(P));
    EXPECT_GT(Explored, 0u);
}

// The table is the largest the system gives: halved while refused, never below the least.
TEST(SearchService, LargestTableHalvesWhileRefused) {
    const std::size_t Room = std::size_t{4} << 20;
    const auto Refuse = [&](std::size_t Bytes) {
        if (Bytes > Room)
            throw std::bad_alloc();
    };
    EXPECT_EQ(LargestTable(std::size_t{64} << 20, LeastTableBytes, Refuse)->Bytes(), Room);
    EXPECT_EQ(LargestTable((std::size_t{3} << 20) + 1)->Bytes(), std::size_t{2} << 20);
    EXPECT_EQ(LargestTable(1000)->Bytes(), LeastTableBytes);
    EXPECT_THROW(LargestTable(std::size_t{64} << 20, std::size_t{8} << 20, Refuse), std::bad_alloc);
}

// A lane runs one job at a time on a parked thread: a new start stops the last, whose
// generation is no longer current, and a held job is woken by its stop.
TEST(SearchService, LaneStopsHeldJobsAndCountsGenerations) {
    TSearchLane Lane;
    std::atomic<int> Ran = 0;
    std::atomic<bool> SawStop = false;
    TSearchLane::Hold();
    const int First = Lane.Start([&](int) {
        Lane.Checkpoint();
        SawStop = Lane.StopFlag()->load();
        ++Ran;
    });
    while (TSearchLane::Held() < 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(Lane.Running());
    EXPECT_TRUE(Lane.Current(First));
    const int Second = Lane.Start([&](int) { ++Ran; });
    EXPECT_TRUE(SawStop);
    EXPECT_FALSE(Lane.Current(First));
    EXPECT_TRUE(Lane.Current(Second));
    TSearchLane::Release();
    Lane.Join();
    EXPECT_FALSE(Lane.Running());
    EXPECT_EQ(Ran, 2);
    EXPECT_EQ(TSearchLane::Held(), 0);
}

} // namespace
