// SPDX-License-Identifier: GPL-3.0-or-later
// Practice on the mistakes of a reviewed game, as the review window steps through it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UQuorvelPractice.h"
#include "UQuorvelReview.h"

namespace Quorvel {
namespace {

// Both players err from move 3 to 14; Marc's move 14 is the decisive one, where column 3
// kept his win. Zoé's move 5 is played from a lost position, so it is no mistake.
const TGame ZoeMarc{
    {4, 4, 3, 5, 5, 2, 6, 3, 3, 6, 2, 5, 5, 4, 4, 6, 6, 1, 1, 7, 5}, "Zo\xe9", "Marc"};

TGameReview Reviewed(const TGame& Game) {
    TReviewOptions options;
    options.Threads = 4; // the other tests run beside it
    TGameReview review = ReviewGame(Game, options);
    EXPECT_TRUE(review.Complete);
    return review;
}

TEST(Practice, MistakesOfTheChosenPlayersInMoveOrder) {
    const TGameReview review = Reviewed(ZoeMarc);
    ASSERT_EQ(review.Decisive, 14);
    struct Case {
        TPracticePlayers Players;
        std::vector<int> Numbers;
    };
    const Case cases[] = {
        // 17 and 19 miss a four at once: imprécisions.
        {TPracticePlayers::Player1, {3, 7, 9, 11, 13, 17, 19}},
        {TPracticePlayers::Player2, {6, 8, 10, 12, 14}},
        {TPracticePlayers::Both, {3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Players));
        const std::vector<TPracticeQuestion> questions = PracticeQuestions(review, c.Players);
        std::vector<int> numbers;
        for (const TPracticeQuestion& q : questions) {
            numbers.push_back(q.Number);
            const TMoveReview& move = review.Moves[static_cast<std::size_t>(q.Number - 1)];
            const TPosition before = PositionAfter(ZoeMarc, q.Number - 1);
            EXPECT_EQ(q.Before.MoveCount(), q.Number - 1);
            EXPECT_EQ(q.Before.Key(), before.Key()) << "move " << q.Number;
            EXPECT_EQ(q.Player, move.Player);
            EXPECT_EQ(q.Played, move.Column);
            EXPECT_EQ(q.Scores, move.Scores);
            EXPECT_TRUE(q.KeepWin) << "every question here is from a won position";
            EXPECT_EQ(QuestionText(q), "Trouvez une colonne qui garde la victoire");
            EXPECT_FALSE(q.RightAtFirstTry);
        }
        EXPECT_EQ(numbers, c.Numbers);
    }
    const std::vector<TPracticeQuestion> marc =
        PracticeQuestions(review, TPracticePlayers::Player2);
    EXPECT_EQ(marc[0].Best, (std::vector<int>{4, 5}));
    EXPECT_EQ(marc[4].Best, std::vector<int>{3});
}

// Marc's five mistakes: right at once, wrong then slower then best, the solution first, one
// left unanswered, and the decisive one found.
TEST(Practice, AnswersSolutionAndCount) {
    TPractice practice = StartPractice(Reviewed(ZoeMarc), TPracticePlayers::Player2);
    ASSERT_EQ(practice.Questions.size(), 5u);

    struct Step {
        int Column; // 0: "Solution", -1: "Suivante", else the column answered
        TAnswerKind Kind;
        const char* Text;
    };
    const Step steps[] = {
        {8, TAnswerKind::Refused, ""}, // off the board: not a try
        {5, TAnswerKind::Best, "Colonne 5 : garde la victoire, c'est un des meilleurs coups."},
        {-1, {}, ""},
        {6, TAnswerKind::Wrong, "Colonne 6 : ne garde pas la victoire. Essayez encore."},
        {2, TAnswerKind::Keeps,
         "Colonne 2 : garde la victoire, mais un meilleur coup gagne plus vite."},
        {4, TAnswerKind::Best, "Colonne 4 : garde la victoire, c'est le meilleur coup."},
        {-1, {}, ""},
        {0, {}, "Meilleure colonne : 4"},
        {4, TAnswerKind::Best, "Colonne 4 : garde la victoire, c'est le meilleur coup."},
        {-1, {}, ""},
        {-1, {}, ""}, // move 12 left unanswered
        {3, TAnswerKind::Best, "Colonne 3 : garde la victoire, c'est le meilleur coup."},
        {-1, {}, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Column);
        ASSERT_FALSE(PracticeOver(practice));
        if (step.Column == -1) {
            NextQuestion(practice);
        } else if (step.Column == 0) {
            EXPECT_EQ(ShowSolution(practice), step.Text);
            EXPECT_TRUE(practice.SolutionShown);
        } else {
            const TPracticeAnswer answer = AnswerColumn(practice, step.Column);
            EXPECT_EQ(answer.Kind, step.Kind);
            EXPECT_EQ(answer.Text, step.Text);
            EXPECT_EQ(practice.Solved, step.Kind >= TAnswerKind::Keeps);
        }
    }
    EXPECT_TRUE(PracticeOver(practice));
    std::vector<bool> first;
    for (const TPracticeQuestion& q : practice.Questions) {
        first.push_back(q.RightAtFirstTry);
    }
    EXPECT_EQ(first, (std::vector<bool>{true, false, false, false, true}));
    EXPECT_EQ(PracticeSummary(practice), "2 fautes sur 5 corrigées du premier coup");

    // Once over, nothing more is asked or counted.
    EXPECT_EQ(AnswerColumn(practice, 4).Kind, TAnswerKind::Refused);
    EXPECT_EQ(ShowSolution(practice), "");
    NextQuestion(practice);
    EXPECT_EQ(practice.Current, 5u);

    // Asked again: the three missed at the first try, in order, none answered yet.
    TPractice again = RetryMissed(practice);
    std::vector<int> numbers;
    for (const TPracticeQuestion& q : again.Questions) {
        numbers.push_back(q.Number);
        EXPECT_FALSE(q.RightAtFirstTry);
    }
    EXPECT_EQ(numbers, (std::vector<int>{8, 10, 12}));
    EXPECT_EQ(again.Current, 0u);
    EXPECT_FALSE(again.Tried);
    for (int n = 0; n < 3; ++n) {
        AnswerColumn(again, OpenQuestion(again).Best.front());
        NextQuestion(again);
    }
    EXPECT_EQ(PracticeSummary(again), "3 fautes sur 3 corrigées du premier coup");
    EXPECT_EQ(PracticeSummary(RetryMissed(again)), "Aucune faute à corriger");
}

// Player 1 gives the win away at move 1, player 2 the draw at move 2.
TEST(Practice, DrawToKeepAndSingularCount) {
    const TGameReview review = Reviewed({{3, 1}, "A", "B"});
    TPractice practice = StartPractice(review, TPracticePlayers::Player2);
    ASSERT_EQ(practice.Questions.size(), 1u);
    const TPracticeQuestion& question = OpenQuestion(practice);
    EXPECT_EQ(question.Number, 2);
    EXPECT_FALSE(question.KeepWin);
    EXPECT_EQ(QuestionText(question), "Trouvez une colonne qui garde le nul");
    EXPECT_EQ(AnswerColumn(practice, 4).Text,
              "Colonne 4 : garde le nul, c'est un des meilleurs coups.");
    EXPECT_EQ(AnswerColumn(practice, 7).Text, "Colonne 7 : ne garde pas le nul. Essayez encore.");
    EXPECT_EQ(ShowSolution(practice), "Meilleures colonnes : 3, 4, 5 et 6");
    NextQuestion(practice);
    EXPECT_EQ(PracticeSummary(practice), "1 faute sur 1 corrigée du premier coup");

    practice = StartPractice(review, TPracticePlayers::Player2);
    EXPECT_EQ(AnswerColumn(practice, 1).Kind, TAnswerKind::Wrong);
    NextQuestion(practice);
    EXPECT_EQ(PracticeSummary(practice), "0 faute sur 1 corrigée du premier coup");

    practice = StartPractice(Reviewed({{4, 4}, "A", "B"}), TPracticePlayers::Both);
    EXPECT_TRUE(PracticeOver(practice));
    EXPECT_EQ(PracticeSummary(practice), "Aucune faute à corriger");
}

// B is lost from the start and gives resistance away at moves 2 and 4 (imprécisions), then
// lets A make four at once at move 6 (a gaffe): each is asked, and a "bon coup" is right.
TEST(Practice, MovesBelowGoodInALostGame) {
    TPractice practice =
        StartPractice(Reviewed({{4, 1, 4, 1, 4, 1, 4}, "A", "B"}), TPracticePlayers::Player2);
    std::vector<int> numbers;
    for (const TPracticeQuestion& q : practice.Questions) {
        numbers.push_back(q.Number);
        EXPECT_TRUE(q.Lost);
        EXPECT_EQ(QuestionText(q), "Trouvez une colonne qui résiste le plus longtemps");
    }
    ASSERT_EQ(numbers, (std::vector<int>{2, 4, 6}));

    struct Step {
        int Column; // -1: "Suivante"
        TAnswerKind Kind;
        const char* Text;
    };
    const Step steps[] = {
        {1, TAnswerKind::Wrong, "Colonne 1 : perd en 17 coups. Essayez encore."},
        {2, TAnswerKind::Keeps,
         "Colonne 2 : perd en 19 coups, un bon coup, mais un meilleur résiste plus longtemps."},
        {4, TAnswerKind::Best, "Colonne 4 : résiste le plus longtemps, c'est le meilleur coup."},
        {-1, {}, ""},
        {-1, {}, ""},
        {1, TAnswerKind::Wrong, "Colonne 1 : perd en 1 coup. Essayez encore."},
        {4, TAnswerKind::Best, "Colonne 4 : résiste le plus longtemps, c'est le meilleur coup."},
        {-1, {}, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Column);
        if (step.Column == -1) {
            NextQuestion(practice);
            continue;
        }
        const TPracticeAnswer answer = AnswerColumn(practice, step.Column);
        EXPECT_EQ(answer.Kind, step.Kind);
        EXPECT_EQ(answer.Text, step.Text);
    }
    EXPECT_EQ(PracticeSummary(practice), "0 faute sur 3 corrigée du premier coup");
}

// Column 4 is full when player 1 throws the win away at move 7: clicking it is no try.
TEST(Practice, FullColumnIsNoTry) {
    TPractice practice =
        StartPractice(Reviewed({{4, 4, 4, 4, 4, 4, 1}, "A", "B"}), TPracticePlayers::Both);
    ASSERT_EQ(practice.Questions.size(), 1u);
    const TPracticeAnswer full = AnswerColumn(practice, 4);
    EXPECT_EQ(full.Kind, TAnswerKind::Refused);
    EXPECT_EQ(full.Text, "La colonne 4 est pleine.");
    EXPECT_FALSE(practice.Tried);
    EXPECT_EQ(AnswerColumn(practice, 3).Kind, TAnswerKind::Best);
    EXPECT_EQ(ShowSolution(practice), "Meilleures colonnes : 3 et 5");
    NextQuestion(practice);
    EXPECT_EQ(PracticeSummary(practice), "1 faute sur 1 corrigée du premier coup");
}

} // namespace
} // namespace Quorvel
