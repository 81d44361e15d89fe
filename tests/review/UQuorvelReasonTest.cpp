// SPDX-License-Identifier: GPL-3.0-or-later
// What a move allowed, in one sentence, on positions picked for each pattern.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UQuorvelReason.h"
#include "UQuorvelReview.h"

namespace Quorvel {
namespace {

struct TPlayed {
    TPosition Before;
    TColumnScores Scores;
};

TPlayed Scored(const char* Moves) {
    TPlayed played;
    EXPECT_EQ(ParseMoves(Moves, played.Before), 0) << Moves;
    TSolver solver(20);
    played.Scores = solver.ScoreMoves(played.Before);
    return played;
}

// Each pattern, and each one's look-alike that is another pattern.
TEST(Reason, PatternsCheckedOnPositions) {
    struct Case {
        const char* Moves;
        int Column;
        TReasonKind Kind;
        std::vector<int> Columns;
        const char* Why;
    };
    const Case cases[] = {
        {"112233", 7, TReasonKind::MissedFour, {4}, "three across, the fourth not taken"},
        {"4435526336255446", 6, TReasonKind::MissedFour, {1, 5}, "two fours missed"},
        {"145447161", 4, TReasonKind::FourAtOnce, {1}, "the opponent's four not blocked"},
        {"761644567145", 3, TReasonKind::UnderThreat, {3}, "the opponent's four on top"},
        {"377626223", 7, TReasonKind::DoubleThreat, {4}, "the reply makes two fours"},
        {"4435526336255", 4, TReasonKind::DoubleThreat, {4}, "a double threat on top"},
        {"16753714436234", 6, TReasonKind::Parity, {5}, "the second player's even-row threat"},
        {"44", 3, TReasonKind::Line, {}, "a far loss: no pattern"},
        {"44", 4, TReasonKind::None, {}, "the best column"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Moves) + " then " + std::to_string(c.Column) + ": " + c.Why);
        const TPlayed played = Scored(c.Moves);
        const TReason reason = ReasonOf(played.Before, played.Scores, c.Column);
        EXPECT_EQ(reason.Kind, c.Kind);
        EXPECT_EQ(reason.Columns, c.Columns);
    }
}

// The sentences, with the columns that kept the outcome: the only one, or one of several.
TEST(Reason, Sentences) {
    const std::pair<std::pair<const char*, int>, const char*> cases[] = {
        {{"44", 3}, "Perd en 19 : voir la suite. Seul coup : la colonne 4 gardait la victoire."},
        {{"4435526336255446", 6},
         "Manque un quatre immédiat en colonnes 1 et 5. Le coup joué était un des 7 coups "
         "gagnants."},
        {{"145447161", 4}, "Ne bloque pas le quatre de l'adversaire en colonne 1."},
        {{"761644567145", 3},
         "Joue sous une menace : l'adversaire aligne quatre juste au-dessus, en colonne 3."},
        {{"4435526336255", 4},
         "Permet une double menace en colonne 4 : deux quatre à la fois, un seul peut être "
         "bloqué. Seul coup : la colonne 3 gardait la victoire."},
        {{"16753714436234", 6},
         "Perd la fin de partie à la parité : l'adversaire garde une menace sur une rangée "
         "paire, en colonne 5 (4e rangée depuis le bas). La colonne 4 était un des 3 coups "
         "gagnants."},
        {{"44", 4}, ""},
    };
    for (const auto& [move, sentence] : cases) {
        const TPlayed played = Scored(move.first);
        EXPECT_EQ(ReasonSentence(ReasonOf(played.Before, played.Scores, move.second)), sentence)
            << move.first << " then " << move.second;
    }
}

// The review's moves have theirs from the same function: every imprécision or worse, none
// better.
TEST(Reason, EveryMoveBelowGoodHasOne) {
    TGame game;
    for (const char c : std::string("443552633625544661175")) {
        game.Moves.push_back(c - '0');
    }
    const TGameReview review = ReviewGame(game);
    for (const TMoveReview& move : review.Moves) {
        EXPECT_EQ(MoveReason(game, move).empty(), move.Grade < TGrade::Inaccuracy)
            << "move " << move.Number;
    }
    EXPECT_EQ(MoveReason(game, review.Moves[16]),
              "Manque un quatre immédiat en colonnes 1 et 5. Le coup joué était un des 7 coups "
              "gagnants.");
}

// A lost position's move that leaves a four at once: the outcome is kept (verdict Kept, the
// JSON's "good"), the grade is a gaffe, the window marks it as a mistake, and it says why.
TEST(Reason, KeptLossWithAFourLeftIsAGaffeThatSaysSo) {
    const TGame game{{2, 5, 5, 2, 3, 5, 4, 6}, "", ""};
    const TGameReview review = ReviewGame(game);
    const TMoveReview& move = review.Moves[7];
    EXPECT_EQ(move.Verdict, TVerdict::Kept);
    EXPECT_EQ(move.Grade, TGrade::Blunder);
    EXPECT_TRUE(IsMistake(move.Grade));
    EXPECT_EQ(MoveReason(game, move), "Ne bloque pas le quatre de l'adversaire en colonne 1.");
}

} // namespace
} // namespace Quorvel
