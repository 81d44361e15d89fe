// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelReport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

#include "UQuorvelReason.h"

namespace Quorvel {

namespace {

// A name as the text shows it, with its width: one character a byte.
struct TShownName {
    std::string Text;
    // Kept apart from Text because an accented letter takes several bytes in UTF-8 but one place
    // on the screen; Text.size() would misalign the table.
    std::size_t Width;
};

// The width is taken from the name's bytes before conversion. An empty name counts as 8, the room
// for the text shown in its place.
TShownName ShownName(const std::string& Bytes, int Player) {
    return {DisplayName(Bytes, Player), Bytes.empty() ? 8 : Bytes.size()};
}

std::string Padded(const std::string& Text, std::size_t Width, std::size_t Wanted) {
    // The test comes before the subtraction because the sizes are unsigned: a text wider than
    // Wanted would otherwise ask for a huge run of spaces. Such a text is left whole, not cut.
    return Text + std::string(Wanted > Width ? Wanted - Width : 0, ' ');
}

// "?? gaffe : perd en 1 coup", "!  meilleur coup", "après la fin de la partie".
std::string VerdictText(const TMoveReview& Move) {
    if (!Move.Scored) {
        return std::string(Move.Verdict == TVerdict::AfterEnd ? AfterEndWord : "non analysé");
    }
    const std::string mark = MoveGradeMark(Move);
    // Short marks get two spaces and longer ones get one, so that the words after them line up.
    // Since size() counts bytes and not places on the screen, DecisiveMark is compared by itself.
    std::string text = mark + std::string(mark.size() < 2 || mark == DecisiveMark ? 2 : 1, ' ') +
                       MoveGradeWord(Move);
    if (Move.Grade != TGrade::Best) {
        // Outcomes are counted from the balls on the board before the move, hence Number - 1 here
        // and in the calls below.
        text += " : " + OutcomeSentence(Move.Score, Move.Number - 1);
    }
    return text;
}

// The fixed words of the JSON output, which need not match the enumerators: Kept is "good" and
// Changed is "mistake". Programs reading the JSON depend on them, so they must not follow a
// renaming.
const char* VerdictKey(TVerdict Verdict) {
    switch (Verdict) {
    case TVerdict::Best:
        return "best";
    case TVerdict::Kept:
        return "good";
    case TVerdict::Changed:
        return "mistake";
    case TVerdict::Decisive:
        return "decisive";
    case TVerdict::AfterEnd:
        break;
    }
    return "after-end";
}

std::string ResultText(const TGameReview& Review, const TShownName& Name1,
                       const TShownName& Name2) {
    switch (Review.Result) {
    case TReviewResult::Player1:
    case TReviewResult::Player2: {
        const TShownName& winner = Review.Result == TReviewResult::Player1 ? Name1 : Name2;
        return winner.Text + " gagne au coup " + std::to_string(Review.EndMove);
    }
    case TReviewResult::Draw:
        return "match nul";
    case TReviewResult::Unfinished:
        break;
    }
    // Reached for an unfinished game alone, the other results having returned above.
    const std::size_t played = Review.Moves.size();
    if (played == 0) {
        return "partie inachevée, aucun coup joué";
    }
    return "partie inachevée après " + Plural(static_cast<int>(played), "coup", "coups");
}

// "tenait le nul jusqu'au coup 14 ; erreur décisive : coup 14, colonne 6 ; la colonne 3
// gardait le nul"
std::string DecisiveText(const TMoveReview& Move, const TShownName& Mover) {
    // Meant for a decisive move, whose mover still had a win or a draw: a Forced that is not
    // positive is worded as a draw, even if it were a loss.
    const std::string held = Move.Forced > 0 ? "la victoire" : "le nul";
    const std::vector<int> keeping = KeepingColumns(Move);
    std::string text = Mover.Text + " tenait " + held + " jusqu'au coup " +
                       std::to_string(Move.Number) + " ; erreur décisive : coup " +
                       std::to_string(Move.Number) + ", colonne " + std::to_string(Move.Column) +
                       " ; ";
    text += keeping.size() == 1 ? "la colonne " : "les colonnes ";
    text += ColumnList(keeping);
    text += keeping.size() == 1 ? " gardait " : " gardaient ";
    return text + held;
}

} // namespace

void WriteJsonString(std::ostream& Out, const std::string& Utf8) {
    Out << '"';
    for (std::size_t i = 0; i < Utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(Utf8[i]);
        // On the last byte there is no next one; 0 stands in for it and matches no pair below.
        const auto next = i + 1 < Utf8.size() ? static_cast<unsigned char>(Utf8[i + 1]) : 0u;
        // One more than the largest byte, so it cannot be mistaken for a character to escape.
        unsigned escape = 0x100; // none
        if (c == 0xC2 && next >= 0x80 && next < 0xA0) {
            escape = next;
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            escape = c;
        }
        if (c == '"' || c == '\\') {
            Out << '\\' << Utf8[i];
        } else if (escape < 0x100) {
            // An escape is six characters and the ending zero, which fits in 8.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", escape);
            Out << escaped;
        } else {
            Out << Utf8[i];
        }
    }
    Out << '"';
}

std::string ResultKey(TReviewResult Result) {
    switch (Result) {
    case TReviewResult::Player1:
        return "player1";
    case TReviewResult::Player2:
        return "player2";
    case TReviewResult::Draw:
        return "draw";
    case TReviewResult::Unfinished:
        break;
    }
    return "unfinished";
}

void WriteJsonAccuracy(std::ostream& Out, std::optional<double> Percent) {
    if (!Percent) {
        Out << "null";
        return;
    }
    char text[16];
    // Rounding first sends halves away from zero: 87.25 becomes 872.5, then 873, and prints 87.3,
    // where the format alone may print 87.2.
    std::snprintf(text, sizeof text, "%.1f", std::round(*Percent * 10) / 10);
    Out << text;
}

namespace {

void WriteJsonColumns(std::ostream& Out, const std::vector<int>& Columns) {
    Out << '[';
    for (std::size_t i = 0; i < Columns.size(); ++i) {
        Out << (i > 0 ? ", " : "") << Columns[i];
    }
    Out << ']';
}

} // namespace

std::string ColumnList(const std::vector<int>& Columns) {
    std::string text;
    for (std::size_t i = 0; i < Columns.size(); ++i) {
        if (i > 0) {
            // The last separator is the word, the others are commas: 3, 5 and 6 give "3, 5 et 6".
            text += i + 1 == Columns.size() ? " et " : ", ";
        }
        text += std::to_string(Columns[i]);
    }
    return text;
}

std::string BestColumnsSentence(const TMoveReview& Move) {
    const std::vector<int> best = BestColumns(Move);
    const int n = static_cast<int>(best.size());
    return PluralWord(n, "la meilleure colonne était la ", "les meilleures colonnes étaient les ") +
           ColumnList(best) + " : " + OutcomeSentence(Move.Forced, Move.Number - 1);
}

std::string OutcomeText(int Score) {
    if (Score > 0) {
        return "gagne avec sa " + Ordinal(WinningBall(Score)) + " boule";
    }
    if (Score < 0) {
        return "perd avec la " + Ordinal(WinningBall(Score)) + " boule adverse";
    }
    return "nul";
}

std::string BoardPicture(const TPosition& P, bool Colours) {
    // Yellow and light blue balls in navy holes, as in the game's window.
    static constexpr const char* Navy = "\x1b[44m";
    static constexpr const char* Reset = "\x1b[0m";
    // Indexed by CellOwner, as Plain is: 0 for an empty cell, then the two players. An empty cell
    // is a black ball, which looks like a hole in the navy board. These codes set the ball's
    // colour alone, so the navy background lasts to the end of the row.
    static constexpr std::array<const char*, 3> Balls = {"\x1b[30m●", "\x1b[93m●", "\x1b[96m●"};
    static constexpr std::array<char, 3> Plain = {'.', 'X', 'O'};

    std::string picture = " 1 2 3 4 5 6 7\n";
    // Height 0 is the bottom row, so the picture is built from the top down.
    for (int height = TPosition::Height - 1; height >= 0; --height) {
        picture += Colours ? std::string(Navy) + ' ' : std::string("|");
        for (int c = 1; c <= TPosition::Width; ++c) {
            const auto owner = static_cast<std::size_t>(P.CellOwner(c, height));
            if (c > 1) {
                picture += ' ';
            }
            if (Colours) {
                picture += Balls[owner];
            } else {
                picture += Plain[owner];
            }
        }
        // The reset comes before the newline, or the navy could spill over the rest of the
        // terminal's line.
        picture += Colours ? std::string(" ") + Reset + "\n" : std::string("|\n");
    }
    // Both forms are 15 wide, as the rows are: two edges, seven cells and six gaps.
    picture += Colours ? std::string(Navy) + std::string(15, ' ') + Reset + "\n"
                       : std::string("+-------------+\n");
    return picture;
}

// Writes the table of moves, then the result and the summary, then the board after BoardMove
// moves, 0 being the empty board. Colours affects the board and its legend, not the table.
void WriteTextReview(std::ostream& Out, const TGameReview& Review, int BoardMove, bool Colours) {
    const TShownName name1 = ShownName(Review.Game.Player1Name, 1);
    const TShownName name2 = ShownName(Review.Game.Player2Name, 2);
    // At least 6, the length of the heading "Joueur", so short names do not shift the columns.
    const std::size_t nameWidth = std::max<std::size_t>({6, name1.Width, name2.Width});
    constexpr std::size_t ForcedWidth = 13; // "Avant le coup", longer than "gagne en 21"
    constexpr std::size_t BestWidth = 13;   // "1,2,3,4,5,6,7"

    Out << "Analyse de la partie : " << name1.Text << " (X, jaune) contre " << name2.Text
        << " (O, bleu)\n\n";
    if (Review.Moves.empty()) {
        Out << "Aucun coup à analyser.\n";
    } else {
        Out << "Coup  " << Padded("Joueur", 6, nameWidth) << "  Col.  "
            << Padded("Avant le coup", 13, ForcedWidth) << "  "
            << Padded("Meilleures", 10, BestWidth) << "  Verdict\n";
    }
    for (const TMoveReview& move : Review.Moves) {
        const TShownName& mover = move.Player == 1 ? name1 : name2;
        char number[16];
        // Four digits and two spaces take the same six places as the heading "Coup  "; the column
        // number below matches "  Col.  " in the same way.
        std::snprintf(number, sizeof number, "%4d  ", move.Number);
        char column[16];
        std::snprintf(column, sizeof column, "  %4d  ", move.Column);
        Out << number << Padded(mover.Text, mover.Width, nameWidth) << column;
        if (move.Verdict == TVerdict::AfterEnd) {
            // Moves after the end have no outcome or best columns to show; 13 + 2 + 13 + 2 = 30
            // spaces keep the verdict in its place.
            Out << std::string(ForcedWidth + 2 + BestWidth + 2, ' ');
        } else {
            const std::string forced = ShortOutcome(move.Forced, move.Number - 1);
            std::string best;
            for (const int c : BestColumns(move)) {
                // Appended piece by piece: GCC 12 at -O3 takes "," + a temporary for overlap.
                best += best.empty() ? "" : ",";
                best += std::to_string(c);
            }
            Out << Padded(forced, forced.size(), ForcedWidth) << "  "
                << Padded(best, best.size(), BestWidth) << "  ";
        }
        Out << VerdictText(move);
        // The reason is empty for good moves, and the dash is then left out with it.
        if (const std::string reason = MoveReason(Review.Game, move); !reason.empty()) {
            Out << " — " << reason;
        }
        Out << '\n';
    }

    Out << "\nRésultat : " << ResultText(Review, name1, name2) << '\n';
    if (!Review.Moves.empty()) {
        Out << DecisiveSentence(Review) << '\n';
        for (const int player : {1, 2}) {
            Out << "Précision " << Of((player == 1 ? name1 : name2).Text) << " : "
                << AccuracyText(Accuracy(Review, player)) << '\n';
        }
    }
    // EndMove is 0 when the game did not end, and equals the number of moves when the last one
    // ended it; neither case needs the line. A game won at move 20 with 23 moves recorded gives 3.
    if (Review.EndMove != 0 && static_cast<std::size_t>(Review.EndMove) < Review.Moves.size()) {
        const int after = static_cast<int>(Review.Moves.size()) - Review.EndMove;
        Out << Plural(after, "coup joué après la fin de la partie, non analysé",
                      "coups joués après la fin de la partie, non analysés")
            << '\n';
    }

    Out << '\n'
        << (BoardMove == 0 ? std::string("Plateau vide :")
                           : "Position après le coup " + std::to_string(BoardMove) + " :")
        << '\n'
        << BoardPicture(PositionAfter(Review.Game, BoardMove), Colours);
    if (Colours) {
        Out << "\x1b[93m●\x1b[0m " << name1.Text << "   \x1b[96m●\x1b[0m " << name2.Text << '\n';
    } else {
        Out << "X " << name1.Text << "   O " << name2.Text << '\n';
    }
}

// Written by hand, piece by piece, so each separator goes out before the item it introduces. The
// text carries no colour codes and no padding.
void WriteJsonReview(std::ostream& Out, const TGameReview& Review) {
    Out << "{\n  \"players\": [";
    // Names are stored in Windows-1252 and must be converted first, as WriteJsonString expects
    // UTF-8.
    WriteJsonString(Out, Utf8FromWindows1252(Review.Game.Player1Name));
    Out << ", ";
    WriteJsonString(Out, Utf8FromWindows1252(Review.Game.Player2Name));
    Out << "],\n  \"moves\": [";
    for (std::size_t i = 0; i < Review.Moves.size(); ++i) {
        const TMoveReview& move = Review.Moves[i];
        Out << (i > 0 ? "," : "") << "\n    {\"number\": " << move.Number
            << ", \"player\": " << move.Player << ", \"column\": " << move.Column
            << ", \"scores\": ";
        // The verdict is tested here, but Scored for the grade below: a move not yet scored still
        // writes its array of scores, with a null grade.
        if (move.Verdict == TVerdict::AfterEnd) {
            Out << "null, \"score\": null";
        } else {
            Out << '[';
            for (int c = 1; c <= ColumnCount; ++c) {
                Out << (c > 1 ? ", " : "");
                // A full column is written as null, so the array keeps one entry per column and
                // entry i stands for column i + 1.
                if (move.Scores[c] == NoScore) {
                    Out << "null";
                } else {
                    Out << move.Scores[c];
                }
            }
            Out << "], \"score\": " << move.Score;
        }
        Out << ", \"best\": ";
        WriteJsonColumns(Out, BestColumns(move));
        Out << ", \"verdict\": \"" << VerdictKey(move.Verdict) << "\", \"grade\": ";
        if (move.Scored) {
            Out << '"' << GradeKey(move.Grade) << '"';
        } else {
            Out << "null";
        }
        Out << ", \"reason\": ";
        if (const std::string reason = MoveReason(Review.Game, move); !reason.empty()) {
            WriteJsonString(Out, reason);
        } else {
            Out << "null";
        }
        Out << '}';
    }
    // With no moves the brackets close at once as [], without a line of their own.
    Out << (Review.Moves.empty() ? "" : "\n  ") << "],\n  \"result\": \"";
    Out << ResultKey(Review.Result) << "\",\n  \"decisive\": ";
    if (Review.Decisive != 0) {
        Out << Review.Decisive;
    } else {
        Out << "null";
    }
    Out << ",\n  \"accuracy\": [";
    // The first entry is player 1 and the second player 2, in the order of "players"; a player
    // without a figure gets null.
    WriteJsonAccuracy(Out, Accuracy(Review, 1));
    Out << ", ";
    WriteJsonAccuracy(Out, Accuracy(Review, 2));
    Out << "]\n}\n";
}

std::string PlayerText(const TGame& Game, int Player) {
    return ShownName(Player == 1 ? Game.Player1Name : Game.Player2Name, Player).Text;
}

std::string ResultSentence(const TGameReview& Review) {
    return ResultText(Review, ShownName(Review.Game.Player1Name, 1),
                      ShownName(Review.Game.Player2Name, 2));
}

std::string DecisiveSentence(const TGameReview& Review) {
    if (Review.Decisive != 0) {
        // Decisive is a move number counted from 1, hence the index one lower.
        const TMoveReview& move = Review.Moves[static_cast<std::size_t>(Review.Decisive - 1)];
        return DecisiveText(
            move, ShownName(move.Player == 1 ? Review.Game.Player1Name : Review.Game.Player2Name,
                            move.Player));
    }
    // An empty game gives an empty text rather than praise for having no decisive error.
    return Review.Moves.empty() ? std::string() : std::string("Aucune erreur décisive");
}

} // namespace Quorvel
