// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "UQuorvelReport.h"

namespace Quorvel {
namespace {

// Names are Windows-1252 bytes in the file; what the code page leaves out stays a control.
TEST(AnalyseUnit, NamesAsUtf8) {
    EXPECT_EQ(Utf8FromWindows1252("Zo\xe9"), "Zoé");
    EXPECT_EQ(Utf8FromWindows1252("\x80\x9c\x9f\xff"), "€œŸÿ");
    EXPECT_EQ(Utf8FromWindows1252("\x81\x8d"), "\xc2\x81\xc2\x8d");
    EXPECT_EQ(Utf8FromWindows1252(""), "");
}

TEST(AnalyseUnit, OutcomeTexts) {
    EXPECT_EQ(OutcomeText(0), "nul");
    EXPECT_EQ(OutcomeText(18), "gagne avec sa 4e boule");
    EXPECT_EQ(OutcomeText(1), "gagne avec sa 21e boule");
    EXPECT_EQ(OutcomeText(-4), "perd avec la 18e boule adverse");
    EXPECT_EQ(OutcomeText(21), "gagne avec sa 1re boule");
}

// The window says the verdicts and the summary in the words of the text review.
TEST(AnalyseUnit, WordsForOtherFaces) {
    EXPECT_EQ(AfterEndWord, "après la fin de la partie");
    TMoveReview decisive;
    decisive.Verdict = TVerdict::Decisive;
    decisive.Grade = TGrade::Mistake;
    EXPECT_EQ(MoveGradeWord(decisive), "erreur décisive");

    TGameReview none = StartReview({{}, "", "Zo\xe9"});
    EXPECT_EQ(PlayerText(none.Game, 1), "Joueur 1");
    EXPECT_EQ(PlayerText(none.Game, 2), "Zoé");
    EXPECT_EQ(ResultSentence(none), "partie inachevée, aucun coup joué");
    EXPECT_EQ(DecisiveSentence(none), "");
    TGameReview unfinished = StartReview({{4, 4}, "A", "B"});
    EXPECT_EQ(ResultSentence(unfinished), "partie inachevée après 2 coups");
    EXPECT_EQ(DecisiveSentence(unfinished), "Aucune erreur décisive");
}

} // namespace
} // namespace Quorvel
