// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelGrade.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "UQuorvelReview.h"

namespace Quorvel {

namespace {

// Code points of Windows-1252 bytes 0x80..0x9F; the rest are Latin-1.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t CodePoint(unsigned char Byte) {
    // Byte 0x80 indexes entry 0 and gives 0x20AC; a byte outside the table's range, such as 0xE9,
    // is its own code point.
    return Byte >= 0x80 && Byte < 0xA0 ? HighControls[Byte - 0x80u] : Byte;
}

void AppendUtf8(std::string& Out, char32_t C) {
    if (C < 0x80) {
        Out += static_cast<char>(C);
    } else if (C < 0x800) {
        Out += static_cast<char>(0xC0 | (C >> 6));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else {
        // Three bytes are enough, as no code point in HighControls goes beyond 0x2122: 0x20AC
        // becomes E2 82 AC.
        Out += static_cast<char>(0xE0 | (C >> 12));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    }
}

bool IsControl(char32_t C) {
    return C < 0x20 || (C >= 0x7F && C < 0xA0);
}

// What playing Column kept of the best, 0..1: nothing for a mistake or a blunder.
double Kept(const TColumnScores& Scores, int Column, int BallsOnBoard) {
    if (IsMistake(GradeOf(Scores, Column, BallsOnBoard))) {
        return 0;
    }
    const int forced = BestScore(Scores);
    // A draw that was not graded a mistake can only have been answered by a draw, so all of it was
    // kept.
    if (forced == 0) {
        return 1;
    }
    const double played = MovesToEnd(Scores[Column], BallsOnBoard);
    const double best = MovesToEnd(forced, BallsOnBoard);
    // Either way the ratio stays at most 1: a win in 4 where 2 was possible keeps 2/4, a loss in 4
    // where 8 was possible keeps 4/8.
    return forced > 0 ? best / played : played / best;
}

} // namespace

int BestScore(const TColumnScores& Scores) {
    int best = NoScore;
    for (int c = 1; c <= ColumnCount; ++c) {
        best = std::max(best, Scores[c]);
    }
    return best;
}

std::vector<int> BestColumns(const TColumnScores& Scores) {
    const int best = BestScore(Scores);
    std::vector<int> columns;
    for (int c = 1; c <= ColumnCount; ++c) {
        // Without the NoScore test, a full board would list every column, each one equal to the
        // best.
        if (best != NoScore && Scores[c] == best) {
            columns.push_back(c);
        }
    }
    return columns;
}

std::vector<int> KeepingColumns(const TColumnScores& Scores) {
    const int best = BestScore(Scores);
    std::vector<int> columns;
    for (int c = 1; c <= ColumnCount; ++c) {
        if (Scores[c] != NoScore && Outcome(Scores[c]) == Outcome(best)) {
            columns.push_back(c);
        }
    }
    return columns;
}

bool AllowsFourAtOnce(int Score, int BallsOnBoard) {
    // NoScore is ruled out before MovesToEnd, which needs a real score.
    return Score != NoScore && Score < 0 && MovesToEnd(Score, BallsOnBoard) == 1;
}

TJudgement JudgeColumn(const TColumnScores& Scores, int Column, int BallsOnBoard) {
    const int forced = BestScore(Scores);
    const int score = Scores[Column];
    // Settled first, so that everything below deals with a strictly worse column; when all columns
    // lose at once, the best of them is still Best.
    if (score == forced) {
        return {TVerdict::Best, TGrade::Best};
    }
    const int drop = Outcome(forced) - Outcome(score);
    const TVerdict verdict = drop == 0 ? TVerdict::Kept : TVerdict::Changed;
    // Both distances are computed even for a draw, but the tests below use one only where its
    // score is known to be a win or a loss.
    const int played = MovesToEnd(score, BallsOnBoard);
    const int best = MovesToEnd(forced, BallsOnBoard);
    // Some column scored better, so it did not hand over a four at once.
    if (AllowsFourAtOnce(score, BallsOnBoard) || drop == 2 ||
        (drop == 1 && score < 0 && played <= NearMoves)) {
        // With drop 1, a draw turned into a loss in 3 stops here, while a loss in 4 goes on to be
        // a Mistake. The verdict can still be Kept, when a lost position hands over the four
        // sooner than it had to.
        return {verdict, TGrade::Blunder};
    }
    // The second half compares two losses: from 10 moves away to 3 is a Mistake, from 9 to 3 is
    // left to the margin below.
    if (drop == 1 || (forced < 0 && best >= FarMoves && played <= NearMoves)) {
        return {verdict, TGrade::Mistake};
    }
    // Must precede the margin test, which would call a win in 2 instead of 1 Good.
    if (forced > 0 && best == 1) {
        return {verdict, TGrade::Inaccuracy}; // the four at once missed
    }
    // Only two wins or two losses get here, and the subtraction is turned round so that worse is
    // positive: a win in 4 for 2 gives 2, Good; a loss in 5 for 8 gives 3, Inaccuracy.
    const int later = forced > 0 ? played - best : best - played;
    return {verdict, later <= GoodMargin ? TGrade::Good : TGrade::Inaccuracy};
}

TGrade GradeOf(const TColumnScores& Scores, int Column, int BallsOnBoard) {
    return JudgeColumn(Scores, Column, BallsOnBoard).Grade;
}

bool IsMistake(TGrade Grade) {
    // Relies on TGrade being declared from best to worst; a new grade must be placed with this
    // comparison in mind.
    return Grade >= TGrade::Mistake;
}

std::string GradeWord(TGrade Grade) {
    switch (Grade) {
    case TGrade::Best:
        return "meilleur coup";
    case TGrade::Good:
        return "bon coup";
    case TGrade::Inaccuracy:
        return "imprécision";
    case TGrade::Mistake:
        return "erreur";
    case TGrade::Blunder:
        // Blunder leaves the switch for the final return, so every path returns a string;
        // GradeMark and GradeKey are built the same way.
        break;
    }
    return "gaffe";
}

std::string GradeMark(TGrade Grade) {
    switch (Grade) {
    case TGrade::Best:
        return "!";
    case TGrade::Good:
        return "=";
    case TGrade::Inaccuracy:
        return "?!";
    case TGrade::Mistake:
        return "?";
    case TGrade::Blunder:
        break;
    }
    return "??";
}

std::string GradeKey(TGrade Grade) {
    switch (Grade) {
    case TGrade::Best:
        return "best";
    case TGrade::Good:
        return "good";
    case TGrade::Inaccuracy:
        return "inaccuracy";
    case TGrade::Mistake:
        return "mistake";
    case TGrade::Blunder:
        break;
    }
    return "blunder";
}

std::string MoveGradeWord(const TMoveReview& Move) {
    const std::string word = GradeWord(Move.Grade);
    return Move.Verdict == TVerdict::Decisive ? word + ' ' + std::string(DecisiveWord) : word;
}

std::string MoveGradeMark(const TMoveReview& Move) {
    // The decisive mark replaces the grade's own, whereas MoveGradeWord adds its word after the
    // grade's.
    return Move.Verdict == TVerdict::Decisive ? std::string(DecisiveMark) : GradeMark(Move.Grade);
}

std::string Plural(int N, std::string_view One, std::string_view Many) {
    return std::to_string(N) + ' ' + PluralWord(N, One, Many);
}

std::string PluralWord(int N, std::string_view One, std::string_view Many) {
    return std::string(N < 2 ? One : Many);
}

std::string Of(std::string_view Name) {
    // The first letter, as UTF-8 bytes: the vowels of French and their accented forms.
    static constexpr std::string_view Vowels[] = {
        "A", "E", "I", "O", "U", "Y", "a", "e", "i", "o", "u", "y", "À", "Â", "Ä", "Æ",
        "É", "È", "Ê", "Ë", "Î", "Ï", "Ô", "Ö", "Œ", "Ù", "Û", "Ü", "Ÿ", "à", "â", "ä",
        "æ", "é", "è", "ê", "ë", "î", "ï", "ô", "ö", "œ", "ù", "û", "ü", "ÿ"};
    for (const std::string_view vowel : Vowels) {
        // Compares the vowel's whole UTF-8 sequence, since "É" and "Ç" share their first byte. An
        // empty name matches no vowel.
        if (Name.substr(0, vowel.size()) == vowel) {
            return "d'" + std::string(Name);
        }
    }
    return "de " + std::string(Name);
}

std::string Ordinal(int N) {
    return std::to_string(N) + (N == 1 ? "re" : "e");
}

std::string ShortOutcome(int Score, int BallsOnBoard) {
    if (Score == 0) {
        return "nul";
    }
    return (Score > 0 ? "gagne en " : "perd en ") + std::to_string(MovesToEnd(Score, BallsOnBoard));
}

std::string OutcomeSentence(int Score, int BallsOnBoard) {
    if (Score == 0) {
        return "partie nulle";
    }
    return (Score > 0 ? "gagne en " : "perd en ") +
           Plural(MovesToEnd(Score, BallsOnBoard), "coup", "coups");
}

std::string Utf8FromWindows1252(std::string_view Bytes) {
    std::string text;
    for (const char b : Bytes) {
        AppendUtf8(text, CodePoint(static_cast<unsigned char>(b)));
    }
    return text;
}

std::string DisplayName(std::string_view Windows1252Bytes, int Player) {
    // With the default Player of 0, an empty name stays empty.
    if (Windows1252Bytes.empty() && (Player == 1 || Player == 2)) {
        return "Joueur " + std::to_string(Player);
    }
    std::string text;
    for (const char b : Windows1252Bytes) {
        const char32_t c = CodePoint(static_cast<unsigned char>(b));
        // The test is made on the decoded character: byte 0x80 is shown as the euro sign, while
        // 0x81 stays a control character and becomes "?".
        AppendUtf8(text, IsControl(c) ? U'?' : c);
    }
    return text;
}

std::optional<double> Accuracy(const TGameReview& Review, int Player) {
    double lost = 0; // counted as lost, so that a perfect player makes exactly 100
    double stakes = 0;
    bool scored = false;
    for (const TMoveReview& move : Review.Moves) {
        if (!move.Scored || move.Player != Player) {
            continue;
        }
        scored = true;
        // Move number N was played with N - 1 balls on the board, the count the distances are
        // measured from.
        const int balls = move.Number - 1;
        double anyColumn = 0;
        int open = 0;
        for (int c = 1; c <= ColumnCount; ++c) {
            if (move.Scores[c] != NoScore) {
                anyColumn += Kept(move.Scores, c, balls);
                ++open;
            }
        }
        // One minus the average kept over the open columns: one perfect column among seven with
        // six blunders weighs 6/7, a single open column 0. A scored move has its own column open,
        // so the divisor is not zero.
        const double weight = 1 - anyColumn / open;
        lost += weight * (1 - Kept(move.Scores, move.Column, balls));
        stakes += weight;
    }
    // Kept apart from stakes: a player whose moves were all forced has stakes of 0 yet gets 100,
    // not nothing.
    if (!scored) {
        return std::nullopt;
    }
    // Weights 6/7 and 3/7 with the second move wholly lost give 100 * (1 - 3/9), about 66.7.
    return stakes > 0 ? 100 * (1 - lost / stakes) : 100; // no move could have been worse
}

std::string AccuracyText(std::optional<double> Percent) {
    if (!Percent) {
        return "sans coup jugé";
    }
    // Rounding to whole tenths before splitting carries properly: 99.96 becomes 1000 tenths, shown
    // as "100 %", and 87.5 becomes 875, shown as "87,5 %".
    const long tenths = std::lround(*Percent * 10);
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) {
        text += ',' + std::to_string(tenths % 10);
    }
    return text + " %";
}

} // namespace Quorvel
