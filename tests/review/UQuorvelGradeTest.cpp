// SPDX-License-Identifier: GPL-3.0-or-later
// The grade of a move, distances in words, plurals, names and précision.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "UQuorvelGrade.h"
#include "UQuorvelReview.h"

namespace Quorvel {
namespace {

// Seven column scores from a short list, the rest full.
TColumnScores Scores(std::initializer_list<int> Given) {
    TColumnScores scores;
    scores.Fill(NoScore);
    int c = 1;
    for (const int s : Given) {
        scores[c++] = s;
    }
    return scores;
}

// Distances count the mover's own moves, the winning ball included; a loss counts the mover's
// moves until the opponent's four.
TEST(Grade, DistancesInMovesAndWords) {
    struct Case {
        int Score;
        int Balls; // before the move
        int Moves;
        const char* Label;
        const char* Sentence;
    };
    const Case cases[] = {
        {1, 0, 21, "gagne en 21", "gagne en 21 coups"}, // the empty board
        {-1, 1, 20, "perd en 20", "perd en 20 coups"},  // after the first ball
        {18, 6, 1, "gagne en 1", "gagne en 1 coup"},    // a four at once, with the 4th ball
        {-18, 5, 1, "perd en 1", "perd en 1 coup"},     // the opponent's 4th ball makes four
        {2, 37, 2, "gagne en 2", "gagne en 2 coups"},   // player 2, with its 20th ball
        {-10, 20, 2, "perd en 2", "perd en 2 coups"},   // the opponent's 12th ball
        {0, 12, 0, "nul", "partie nulle"}, // a sentence a player reads: "erreur : partie nulle"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Score) + " at " + std::to_string(c.Balls));
        EXPECT_EQ(MovesToEnd(c.Score, c.Balls), c.Moves);
        EXPECT_EQ(ShortOutcome(c.Score, c.Balls), c.Label);
        EXPECT_EQ(OutcomeSentence(c.Score, c.Balls), c.Sentence);
    }
}

TEST(Grade, FrenchPluralTakesTheSingularBelowTwo) {
    const std::pair<int, const char*> cases[] = {
        {0, "0 erreur"}, {1, "1 erreur"}, {2, "2 erreurs"}, {21, "21 erreurs"}};
    for (const auto& [n, text] : cases) {
        EXPECT_EQ(Plural(n, "erreur", "erreurs"), text);
    }
}

// Each grade from the scores alone; at 10 balls the mover has 5 of its own on the board, so a
// win with its 8th ball (score 14) is a win in 3.
// "de" is elided before a vowel, accented or not and Y included; H keeps it, as most names
// starting with it do.
TEST(Grade, FrenchElisionBeforeAVowel) {
    const std::pair<const char*, const char*> cases[] = {
        {"Éléonore", "d'Éléonore"},
        {"Marc", "de Marc"},
        {"Anne", "d'Anne"},
        {"Yves", "d'Yves"},
        {"Hugo", "de Hugo"},
        {"Œdipe", "d'Œdipe"},
        {"île", "d'île"},
        {"Zoé", "de Zoé"},
        {"Joueur 1", "de Joueur 1"},
        {"A", "d'A"},
        {"Ordinateur (Moyen)", "d'Ordinateur (Moyen)"},
        {"", "de "},
    };
    for (const auto& [name, of] : cases) {
        EXPECT_EQ(Of(name), of) << name;
    }
}

TEST(Grade, GradeFromTheScores) {
    struct Case {
        TColumnScores Scores;
        int Column;
        TGrade Grade;
        const char* Why;
    };
    const Case cases[] = {
        {Scores({14, 12, 11}), 1, TGrade::Best, "the quickest win"},
        {Scores({14, 12, 11}), 2, TGrade::Good, "a win 2 moves later"},
        {Scores({14, 12, 11}), 3, TGrade::Inaccuracy, "a win 3 moves later"},
        {Scores({14, 0}), 2, TGrade::Mistake, "a win thrown into a draw"},
        {Scores({14, -3}), 2, TGrade::Blunder, "a win thrown into a loss"},
        {Scores({0, -3}), 2, TGrade::Mistake, "a draw thrown into a loss"},
        {Scores({0, -16}), 2, TGrade::Blunder, "a draw thrown into a four at once"},
        {Scores({14, -16}), 2, TGrade::Blunder, "a win thrown into a four at once"},
        {Scores({-3, -5}), 2, TGrade::Good, "2 moves less resistance"},
        {Scores({-3, -6}), 2, TGrade::Inaccuracy, "3 moves less resistance"},
        {Scores({-3, -16}), 2, TGrade::Blunder, "lost anyway, but a four at once"},
        {Scores({-16, -16}), 2, TGrade::Best, "every column hands over a four"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GradeOf(c.Scores, c.Column, 10), c.Grade) << c.Why;
    }
    const std::pair<TGrade, std::vector<std::string>> words[] = {
        {TGrade::Best, {"meilleur coup", "!", "best"}},
        {TGrade::Good, {"bon coup", "=", "good"}},
        {TGrade::Inaccuracy, {"imprécision", "?!", "inaccuracy"}},
        {TGrade::Mistake, {"erreur", "?", "mistake"}},
        {TGrade::Blunder, {"gaffe", "??", "blunder"}},
    };
    for (const auto& [grade, texts] : words) {
        EXPECT_EQ((std::vector<std::string>{GradeWord(grade), GradeMark(grade), GradeKey(grade)}),
                  texts);
    }
}

// How near the consequence is, on each side of every threshold: at 10 balls, a loss or a win
// N of the mover's moves away.
TEST(Grade, NearConsequencesWeighMore) {
    auto win = [](int Moves) { return WinScore(Moves, 10); };
    auto loss = [](int Moves) { return LossScore(Moves, 10); };
    struct Case {
        TColumnScores Scores;
        TGrade Grade;
        const char* Why;
    };
    const Case cases[] = {
        {Scores({loss(10), loss(3)}), TGrade::Mistake, "a loss from 10 moves brought to 3"},
        {Scores({loss(9), loss(3)}), TGrade::Inaccuracy, "from 9 moves: not far"},
        {Scores({loss(10), loss(4)}), TGrade::Inaccuracy, "to 4 moves: not near"},
        {Scores({loss(14), loss(2)}), TGrade::Mistake, "from 14 to 2"},
        {Scores({loss(10), loss(1)}), TGrade::Blunder, "to a four at once, still the worst"},
        {Scores({0, loss(3)}), TGrade::Blunder, "a draw lost in 3"},
        {Scores({0, loss(4)}), TGrade::Mistake, "a draw lost in 4"},
        {Scores({win(5), loss(4)}), TGrade::Blunder, "a win lost in 4: a win lost"},
        {Scores({win(1), win(2)}), TGrade::Inaccuracy, "a four at once missed, the win kept"},
        {Scores({win(2), win(3)}), TGrade::Good, "no four at once to miss"},
        {Scores({win(1), 0}), TGrade::Mistake, "a four at once missed for a draw"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GradeOf(c.Scores, 2, 10), c.Grade) << c.Why;
    }
}

// The same on positions, each on one side of a threshold: the best column's distance, the
// column played's, and the grade.
TEST(Grade, NearConsequencesOnPositions) {
    struct Case {
        const char* Moves;
        int Column;
        int Forced, Played; // signed distances: wins above 0, losses below, 0 a draw
        TGrade Grade;
    };
    const Case cases[] = {
        {"563226244", 4, -10, -3, TGrade::Mistake},
        {"377422772373", 1, -9, -3, TGrade::Inaccuracy},
        {"1751132174654251172", 2, -10, -4, TGrade::Inaccuracy},
        {"371471115635474", 2, 0, -3, TGrade::Blunder},
        {"371471115635474", 1, 0, -4, TGrade::Mistake},
        {"263472246517534", 2, 1, 2, TGrade::Inaccuracy},
    };
    TSolver solver(20);
    auto distance = [](int Score, int Balls) { return Outcome(Score) * MovesToEnd(Score, Balls); };
    for (const Case& c : cases) {
        TPosition p;
        ASSERT_EQ(ParseMoves(c.Moves, p), 0) << c.Moves;
        const TColumnScores scores = solver.ScoreMoves(p);
        const int balls = p.MoveCount();
        SCOPED_TRACE(std::string(c.Moves) + " then " + std::to_string(c.Column));
        EXPECT_EQ(distance(BestScore(scores), balls), c.Forced);
        EXPECT_EQ(distance(scores[c.Column], balls), c.Played);
        EXPECT_EQ(GradeOf(scores, c.Column, balls), c.Grade);
    }
}

// The same on played games: a loss brought from 16 moves to 2 is an erreur, a draw thrown to
// a loss in 2 a gaffe, and each keeps its verdict on the outcome alone.
TEST(Grade, NearConsequencesInPlayedGames) {
    struct Case {
        std::vector<int> Moves;
        TVerdict Verdict;
        TGrade Grade;
    };
    const Case cases[] = {
        {{4, 2, 5, 2, 2, 2}, TVerdict::Kept, TGrade::Mistake},
        {{4, 2, 5, 2}, TVerdict::Decisive, TGrade::Blunder},
    };
    for (const Case& c : cases) {
        const TGameReview review = ReviewGame({c.Moves, "", ""});
        const TMoveReview& last = review.Moves.back();
        EXPECT_EQ(last.Verdict, c.Verdict) << c.Moves.size();
        EXPECT_EQ(last.Grade, c.Grade) << c.Moves.size();
    }
}

// Verdict and grade come from one judgement: they never disagree, whatever the scores.
TEST(Grade, VerdictAndGradeAgree) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> score(-17, 17);
    for (int trial = 0; trial < 20000; ++trial) {
        const TColumnScores scores = Scores({score(random), score(random), score(random)});
        for (int c = 1; c <= 3; ++c) {
            const TJudgement judged = JudgeColumn(scores, c, 10);
            EXPECT_EQ(judged.Verdict == TVerdict::Best, judged.Grade == TGrade::Best);
            if (judged.Verdict == TVerdict::Changed) {
                EXPECT_TRUE(IsMistake(judged.Grade));
            }
        }
    }
}

TEST(Grade, NamesAsShown) {
    const std::pair<std::string, std::string> cases[] = {
        {"Zo\xe9", "Zoé"},       {"\x80\x9c\xff", "€œÿ"}, {"B\x81ob", "B?ob"},
        {"a\x1b[31m", "a?[31m"}, {"\x7f\x9d", "??"},      {"", "Joueur 2"},
    };
    for (const auto& [bytes, shown] : cases) {
        EXPECT_EQ(DisplayName(bytes, 2), shown);
    }
    EXPECT_EQ(DisplayName(""), "");
    EXPECT_EQ(Utf8FromWindows1252("B\x81ob"), "B\xc2\x81ob") << "decoded, not neutralised";
}

TEST(Grade, AccuracyText) {
    const std::pair<std::optional<double>, const char*> cases[] = {{100.0, "100 %"},
                                                                   {87.54, "87,5 %"},
                                                                   {0.04, "0 %"},
                                                                   {99.96, "100 %"},
                                                                   {{}, "sans coup jugé"}};
    for (const auto& [percent, text] : cases) {
        EXPECT_EQ(AccuracyText(percent), text);
    }
}

// A player: the column it plays in P, with a solver at hand.
using TPlayer = std::function<int(const TPosition& P, TSolver& Solver)>;

int PerfectPlayer(const TPosition& P, TSolver& Solver) {
    const TColumnScores scores = Solver.ScoreMoves(P);
    int best = 1;
    for (int c = 1; c <= ColumnCount; ++c) {
        best = scores[c] > scores[best] ? c : best;
    }
    return best;
}

TPlayer RandomPlayer(std::mt19937& Random) {
    return [&Random](const TPosition& P, TSolver&) {
        std::vector<int> open;
        for (int c = 1; c <= ColumnCount; ++c) {
            if (P.CanPlay(c)) {
                open.push_back(c);
            }
        }
        return open[Random() % open.size()]; // the same on every standard library
    };
}

// A game from the empty board until a four or a full board.
TGame PlayGame(const TPlayer& First, const TPlayer& Second) {
    TSolver solver(20);
    TGame game{{}, "A", "B"};
    TPosition p;
    while (p.MoveCount() < TPosition::Cells) {
        const int column = (p.MoveCount() % 2 == 0 ? First : Second)(p, solver);
        game.Moves.push_back(column);
        const bool four = p.IsWinningMove(column);
        p.Play(column);
        if (four) {
            break;
        }
    }
    return game;
}

TGameReview Reviewed(const TGame& Game) {
    TReviewOptions options;
    options.Threads = 2;
    TGameReview review = ReviewGame(Game, options);
    EXPECT_TRUE(review.Complete);
    return review;
}

// The board itself says which columns hand the opponent a four at once: every such move that
// some other column avoided is a "gaffe", whoever was winning.
TEST(Grade, EveryAvoidableFourAtOnceIsABlunder) {
    std::mt19937 random(21);
    int blunders = 0;
    for (int g = 0; g < 12; ++g) {
        const TGame game = PlayGame(RandomPlayer(random), RandomPlayer(random));
        const TGameReview review = Reviewed(game);
        TPosition p;
        for (const TMoveReview& move : review.Moves) {
            auto allows = [&](int Column) {
                TPosition after = p;
                after.Play(Column);
                return !p.IsWinningMove(Column) && after.CanWinNext();
            };
            bool avoidable = false;
            for (int c = 1; c <= ColumnCount; ++c) {
                avoidable = avoidable || (p.CanPlay(c) && !allows(c));
            }
            const bool allowed = allows(move.Column);
            EXPECT_EQ(AllowsFourAtOnce(move.Score, move.Number - 1), allowed)
                << "game " << g << " move " << move.Number;
            if (allowed && avoidable) {
                ++blunders;
                EXPECT_EQ(move.Grade, TGrade::Blunder) << "game " << g << " move " << move.Number;
            }
            p.Play(move.Column);
        }
    }
    EXPECT_GT(blunders, 5) << "random games hand over fours";
}

// A perfect player keeps everything; a random one against it, over ten games, well under half.
TEST(Grade, AccuracyOfPerfectAndRandomPlayers) {
    const TGameReview perfect = Reviewed(PlayGame(PerfectPlayer, PerfectPlayer));
    EXPECT_EQ(perfect.Result, TReviewResult::Player1);
    EXPECT_EQ(Accuracy(perfect, 1), 100.0);
    EXPECT_EQ(Accuracy(perfect, 2), 100.0);

    std::mt19937 random(7);
    double sum = 0;
    constexpr int Games = 10;
    for (int g = 0; g < Games; ++g) {
        const bool randomFirst = g % 2 == 0;
        const TGameReview review =
            Reviewed(randomFirst ? PlayGame(RandomPlayer(random), PerfectPlayer)
                                 : PlayGame(PerfectPlayer, RandomPlayer(random)));
        const int loser = randomFirst ? 1 : 2;
        EXPECT_EQ(review.Result, randomFirst ? TReviewResult::Player2 : TReviewResult::Player1);
        const std::optional<double> accuracy = Accuracy(review, loser);
        ASSERT_TRUE(accuracy);
        sum += *accuracy;
        EXPECT_EQ(Accuracy(review, 3 - loser), 100.0) << "game " << g;
    }
    EXPECT_LT(sum / Games, 45) << "about 38 % in these ten games, 30 % over forty";
    EXPECT_EQ(Accuracy(StartReview({{}, "", ""}), 1), std::nullopt);
}

} // namespace
} // namespace Quorvel
