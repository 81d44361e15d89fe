// SPDX-License-Identifier: GPL-3.0-or-later
// Playing on from a position of a game against perfect play, then saving it as the game does.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

#include "UQuorvelGameInForce.h"
#include "UQuorvelGameProcess.h"
#include "UQuorvelGlobals.h"
#include "UQuorvelPlayOn.h"
#include "UQuorvelRWFile.h"
#include "UQuorvelReview.h"

namespace fs = std::filesystem;

namespace Quorvel {
namespace {

const TGame ZoeMarc{
    {4, 4, 3, 5, 5, 2, 6, 3, 3, 6, 2, 5, 5, 4, 4, 6, 6, 1, 1, 7, 5}, "Zo\xe9", "Marc"};

// 42 moves and no four.
constexpr const char* FullBoardDraw = "656173566152215676422337377473141445425321";

TPosition Parsed(const std::string& Moves) {
    TPosition p;
    EXPECT_EQ(ParseMoves(Moves, p), 0) << Moves;
    return p;
}

TGame GameOf(const std::string& Moves, const std::string& Name1, const std::string& Name2) {
    TGame game{{}, Name1, Name2};
    for (const char c : Moves) {
        game.Moves.push_back(c - '0');
    }
    return game;
}

TColumnScores Scores(std::initializer_list<int> Seven) {
    TColumnScores scores;
    std::copy(Seven.begin(), Seven.end(), scores.Items.begin());
    return scores;
}

// Positions all answered from the opening book: the computer's column is the one of the best
// score nearest the centre, 3 before 5, 2 before 6.
TEST(ComputerColumn, BestScoreNearestTheCentre) {
    struct Case {
        const char* Moves;
        int Column;
        int Outcome;
        std::vector<int> Best; // every column of the best score
    };
    const Case cases[] = {
        {"", 4, 1, {4}},           {"1", 4, 1, {2, 4}},
        {"42", 2, 1, {2, 6}},      {"21", 5, 1, {2, 5}},
        {"4113", 6, 1, {1, 6, 7}}, {"444444", 3, 1, {3, 5}}, // column 4 full
        {"2446", 7, 1, {7}}, // the sooner win at the edge, not the later one inside
        {"3", 4, 0, {3, 4, 5, 6}}, {"35", 3, 0, {3, 5}},
        {"275", 5, 0, {2, 5}},     {"12", 4, -1, {1, 2, 4, 5, 6, 7}},
        {"65", 5, -1, {5, 6}},     {"23", 3, -1, {2, 3}},
        {"72", 2, -1, {2}}, // the latest loss
    };
    TSolver solver(16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Moves);
        const TColumnScores scores = solver.ScoreMoves(Parsed(c.Moves));
        const int best = *std::ranges::max_element(scores.Items);
        std::vector<int> bestColumns;
        for (int column = 1; column <= ColumnCount; ++column) {
            if (scores[column] == best) {
                bestColumns.push_back(column);
            }
        }
        EXPECT_EQ(bestColumns, c.Best);
        EXPECT_EQ(Outcome(best), c.Outcome);
        EXPECT_EQ(ComputerColumn(scores), c.Column);
    }
}

TEST(ComputerColumn, FullColumnsLeftOut) {
    const int N = NoScore;
    EXPECT_EQ(ComputerColumn(Scores({N, N, N, N, N, N, N})), 0);
    EXPECT_EQ(ComputerColumn(Scores({N, N, N, N, N, N, -20})), 7);
    EXPECT_EQ(ComputerColumn(Scores({3, N, N, N, N, N, 3})), 1);
    EXPECT_EQ(ComputerColumn(Scores({-5, -5, N, N, N, -5, -5})), 2);
}

class PlayOnFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quorvel-playon-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Folder = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(Folder, ignored);
    }
    fs::path Folder;
};

// The computer takes Marc's side after move 13, where he could still win, against a user who
// plays the leftmost columns; the game saved, read back and reviewed.
TEST_F(PlayOnFile, PlayedToTheEndSavedAndReviewed) {
    TPlayOn playOn = StartPlayOn(ZoeMarc, 13, 2);
    EXPECT_EQ(playOn.Start, 13);
    EXPECT_TRUE(ComputerToMove(playOn));
    std::vector<int> computerMoves; // their numbers
    const int userColumns[] = {1, 1, 1, 1, 1, 1, 7, 7, 7, 7, 7};
    for (const int column : userColumns) {
        while (ComputerToMove(playOn)) {
            const TPosition searched = playOn.Position;
            const TColumnScores scores = SearchScores(searched, nullptr);
            const int played = PlayComputerMove(playOn, searched, scores);
            ASSERT_NE(played, 0);
            EXPECT_EQ(ComputerMoveText(played),
                      "L'ordinateur joue la colonne " + std::to_string(played));
            computerMoves.push_back(playOn.Position.MoveCount());
        }
        ASSERT_FALSE(PlayOnOver(playOn));
        EXPECT_EQ(PlayerToMove(playOn), 1);
        const bool full = playOn.Position.ColumnHeight(column) == TPosition::Height;
        EXPECT_EQ(PlayColumn(playOn, column), !full) << "column " << column;
    }
    while (ComputerToMove(playOn)) {
        const TPosition searched = playOn.Position;
        PlayComputerMove(playOn, searched, SearchScores(searched, nullptr));
        computerMoves.push_back(playOn.Position.MoveCount());
    }
    const std::vector<int> expected = {4, 4, 3, 5, 5, 2, 6, 3, 3, 6, 2, 5, 5, 3, 1, 3, 1,
                                       2, 1, 1, 1, 3, 1, 5, 7, 5, 7, 2, 7, 7, 7, 2, 7, 2};
    EXPECT_EQ(playOn.Game.Moves, expected);
    EXPECT_EQ(PlayOnResult(playOn), TReviewResult::Player2);
    EXPECT_EQ(PlayOnStatus(playOn), "Partie gagnée par : Marc");
    EXPECT_EQ(PlayerToMove(playOn), 0);
    EXPECT_FALSE(PlayColumn(playOn, 4));

    const std::string file = (Folder / "GAME.QRV").string();
    SavePlayOn(playOn, file);
    ResetGame();
    LoadGame(file);
    const TGame saved = GameInForce();
    EXPECT_EQ(saved.Moves, expected);
    EXPECT_EQ(saved.Player1Name, "Zo\xe9");
    EXPECT_EQ(saved.Player2Name, "Marc");

    TReviewOptions options;
    options.Threads = 4;
    const TGameReview review = ReviewGame(saved, options);
    ASSERT_TRUE(review.Complete);
    EXPECT_EQ(review.Result, TReviewResult::Player2);
    EXPECT_EQ(review.EndMove, 34);
    ASSERT_EQ(computerMoves.size(), 11u);
    for (const int number : computerMoves) {
        const TMoveReview& move = review.Moves[static_cast<std::size_t>(number - 1)];
        EXPECT_EQ(move.Player, 2);
        EXPECT_EQ(move.Verdict, TVerdict::Best) << "move " << number;
        EXPECT_EQ(move.Column, ComputerColumn(move.Scores)) << "move " << number;
    }
}

// Undo never goes below the start, and with the computer playing it goes back to the user's
// turn, never to a position where the computer would only play the same move again.
TEST(PlayOn, UndoBackToTheUsersTurn) {
    struct Case {
        int Computer;
        std::vector<int> Counts; // moves left after each undo from 2 + 3 played; last refused
    };
    const Case cases[] = {
        {0, {4, 3, 2, 2}},
        {2, {4, 2, 2}}, // the user's last move waits for the reply: it goes alone
        {1, {3, 3}},    // the computer's first reply stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Computer);
        TPlayOn playOn = StartPlayOn(GameOf("4435", "A", "B"), 2, c.Computer);
        for (const int column : {1, 2, 3}) {
            ASSERT_TRUE(PlayColumn(playOn, column));
        }
        int before = 5;
        for (const int count : c.Counts) {
            EXPECT_EQ(CanUndo(playOn), count < before);
            EXPECT_EQ(UndoPlayOn(playOn), count < before);
            ASSERT_EQ(static_cast<int>(playOn.Game.Moves.size()), count);
            EXPECT_EQ(playOn.Position.Key(), PositionAfter(playOn.Game, count).Key());
            before = count;
        }
    }
}

// The end of the game in the game's own words, names as it shows them.
TEST(PlayOn, EndTextsAndNames) {
    TPlayOn playOn = StartPlayOn(GameOf("1212121", "Zo\xe9", ""), 6, 0);
    EXPECT_EQ(PlayOnStatus(playOn), "Zoé à vous");
    EXPECT_FALSE(PlayColumn(playOn, 0));
    EXPECT_FALSE(PlayColumn(playOn, 8));
    ASSERT_TRUE(PlayColumn(playOn, 3));
    EXPECT_EQ(PlayOnStatus(playOn), "Joueur 2 à vous");
    ASSERT_TRUE(PlayColumn(playOn, 4));
    EXPECT_FALSE(PlayOnOver(playOn));
    ASSERT_TRUE(PlayColumn(playOn, 1));
    EXPECT_EQ(PlayOnStatus(playOn), "Partie gagnée par : Zoé");

    playOn = StartPlayOn(GameOf("12121213", "\x80", ""), 99, 0);
    EXPECT_EQ(playOn.Start, 7) << "nothing after the four";
    EXPECT_EQ(PlayOnStatus(playOn), "Partie gagnée par : \xe2\x82\xac");

    playOn = StartPlayOn(GameOf("1212123", "A", ""), 7, 0);
    ASSERT_TRUE(PlayColumn(playOn, 2));
    EXPECT_EQ(PlayOnStatus(playOn), "Partie gagnée par : Joueur 2");

    playOn = StartPlayOn(GameOf(FullBoardDraw, "A", "B"), 41, 2);
    ASSERT_TRUE(ComputerToMove(playOn));
    EXPECT_EQ(PlayComputerMove(playOn, playOn.Position, SearchScores(playOn.Position, nullptr)), 1);
    EXPECT_EQ(PlayOnResult(playOn), TReviewResult::Draw);
    EXPECT_EQ(PlayOnStatus(playOn), "Partie nulle");
    EXPECT_FALSE(CanUndo(StartPlayOn(GameOf(FullBoardDraw, "A", "B"), 42, 0)));
}

// Saving leaves the game's own state as it was, whether it works or fails.
TEST_F(PlayOnFile, SaveKeepsTheGameState) {
    ResetGame();
    Player1Name = "X";
    Player2Name = "Y";
    for (const int column : {2, 2, 6}) {
        CurrentColumn = column;
        PlayMove(true);
    }
    const TGame before = GameInForce();
    const TBoard board = Board;

    TPlayOn playOn = StartPlayOn(ZoeMarc, 4, 0);
    ASSERT_TRUE(PlayColumn(playOn, 7));
    SavePlayOn(playOn, (Folder / "a.qrv").string());
    try {
        SavePlayOn(playOn, (Folder / "no" / "a.qrv").string());
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.ErrorCode, 3);
        EXPECT_STREQ(error.what(), "Nom de fichier incorrect");
    }
    EXPECT_EQ(GameInForce().Moves, before.Moves);
    EXPECT_EQ(GameInForce().Player1Name, "X");
    EXPECT_EQ(GameInForce().Player2Name, "Y");
    EXPECT_TRUE(Board == board);
    EXPECT_EQ(CurrentPlayer, 1);

    LoadGame((Folder / "a.qrv").string());
    EXPECT_EQ(GameInForce().Moves, (std::vector<int>{4, 4, 3, 5, 7}));
}

// A stale search result is not played: the user undid or the position changed meanwhile.
TEST(PlayOn, StaleSearchIgnored) {
    TPlayOn playOn = StartPlayOn(GameOf("44", "A", "B"), 2, 2);
    ASSERT_TRUE(PlayColumn(playOn, 3));
    const TPosition searched = playOn.Position;
    const TColumnScores scores = SearchScores(searched, nullptr);
    ASSERT_TRUE(UndoPlayOn(playOn));
    ASSERT_TRUE(PlayColumn(playOn, 5));
    EXPECT_EQ(PlayComputerMove(playOn, searched, scores), 0);
    EXPECT_EQ(playOn.Game.Moves.size(), 3u);
    playOn.Computer = 1;
    EXPECT_EQ(PlayComputerMove(playOn, playOn.Position, scores), 0) << "not the computer's turn";
}

// A raised stop ends a search out of the book; the service then searches on as before.
TEST(PlayOn, SearchStops) {
    const TPosition p = PositionAfter(ZoeMarc, 13);
    const std::atomic<bool> stop = true;
    EXPECT_THROW(SearchScores(p, &stop), ESearchStopped);
    EXPECT_EQ(SearchScores(p, nullptr), Scores({-10, -12, 2, -13, -10, -12, -12}));

    TColumnScores none;
    none.Fill(NoScore);
    EXPECT_EQ(SearchScores(PositionAfter(ZoeMarc, 21), nullptr), none);
    EXPECT_EQ(SearchScores(Parsed(FullBoardDraw), nullptr), none);
}

} // namespace
} // namespace Quorvel
