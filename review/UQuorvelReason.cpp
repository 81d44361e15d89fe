// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelReason.h"

#include <cstdint>

#include "UQuorvelPlayOn.h"
#include "UQuorvelReport.h"

namespace Quorvel {

namespace {

// The rows where a full board leaves a player's threats to that player: the first player's
// odd rows from the bottom, the second's even rows (the published parity of threats).
constexpr std::uint64_t RowsOf(int Player) {
    std::uint64_t rows = 0;
    for (int c = 1; c <= TPosition::Width; ++c) {
        // Heights count from 0, so starting at 0 gives rows 1, 3, 5 and starting at 1 gives rows
        // 2, 4, 6.
        for (int h = Player == 1 ? 0 : 1; h < TPosition::Height; h += 2) {
            rows |= TPosition::Cell(c, h);
        }
    }
    return rows;
}

// A column appears once however many of its cells are set, and the list runs from left to right.
std::vector<int> ColumnsOf(std::uint64_t Cells) {
    std::vector<int> columns;
    for (int c = 1; c <= TPosition::Width; ++c) {
        if (Cells & TPosition::ColumnMask(c)) {
            columns.push_back(c);
        }
    }
    return columns;
}

// "en colonne 5", "en colonnes 3 et 5": one plural rule.
std::string InColumns(const std::vector<int>& Columns) {
    return "en " + PluralWord(static_cast<int>(Columns.size()), "colonne", "colonnes") + ' ' +
           ColumnList(Columns);
}

// The lowest of the opponent's threats on its own rows, when the mover holds none on its own
// and the four comes with one of the last balls: the parity decides the end.
bool ParityDecides(const TPosition& After, int Score, int Balls, TReason& Reason) {
    constexpr int LastBalls = 3;
    // A negative score means the opponent wins, with ball Balls + 2 * MovesToEnd. On 42 cells that
    // ball must be number 40 or later: from 30 balls, a loss in 6 ends on ball 42 and passes, a
    // loss in 4 ends on ball 38 and does not.
    if (Score >= 0 || Balls + 2 * MovesToEnd(Score, Balls) < TPosition::Cells - LastBalls + 1) {
        return false;
    }
    // The move has been played in After, so the player to move there is the opponent.
    const int opponent = After.PlayerToMove();
    const int mover = 3 - opponent;
    const std::uint64_t theirs = After.ThreatCells(opponent) & RowsOf(opponent);
    // A threat of the mover on its own rows could change who runs out of moves first, so parity is
    // then not given as the reason.
    if (theirs == 0 || (After.ThreatCells(mover) & RowsOf(mover)) != 0) {
        return false;
    }
    for (int h = 0; h < TPosition::Height; ++h) {
        // Within the lowest row, the column that comes first in CentreFirst is the one named.
        for (const int c : TPosition::CentreFirst) {
            if (theirs & TPosition::Cell(c, h)) {
                Reason.Columns = {c};
                Reason.Row = h + 1;
                return true;
            }
        }
    }
    return false;
}

// The tests go from the most immediate pattern to the most distant, and the first that fits is the
// answer, so their order matters. Each match also fills Reason.Columns, and parity Reason.Row;
// Line leaves both as they were.
TReasonKind KindOf(const TPosition& Before, int Column, int Score, TReason& Reason) {
    const int balls = Before.MoveCount();
    if (Before.CanWinNext()) {
        std::uint64_t fours = 0;
        for (int c = 1; c <= TPosition::Width; ++c) {
            // Whole column masks are gathered, since ColumnsOf needs just one set cell to list a
            // column.
            fours |= Before.CanPlay(c) && Before.IsWinningMove(c) ? TPosition::ColumnMask(c) : 0;
        }
        Reason.Columns = ColumnsOf(fours);
        return TReasonKind::MissedFour;
    }
    TPosition after = Before;
    after.Play(Column);
    if (AllowsFourAtOnce(Score, balls)) {
        // In after the opponent is to move, so this asks whether a ball on top of the one just
        // played makes the four.
        if (after.IsWinningMove(Column)) {
            Reason.Columns = {Column};
            return TReasonKind::UnderThreat;
        }
        // The opponent's threats are crossed with the cells open before the move, not after it:
        // these are the fours the mover could have blocked.
        Reason.Columns =
            ColumnsOf(after.ThreatCells(after.PlayerToMove()) & Before.PossibleMoves());
        return TReasonKind::FourAtOnce;
    }
    // A loss in 2 is one reply by the opponent, any answer, then the four. Each reply is tried on
    // a copy.
    if (Score < 0 && MovesToEnd(Score, balls) == 2) {
        for (const int reply : TPosition::CentreFirst) {
            if (!after.CanPlay(reply)) {
                continue;
            }
            TPosition next = after;
            next.Play(reply);
            // Here the mover is to play again: the reply counts when the mover has no four of its
            // own to make and no move that avoids losing.
            if (!next.CanWinNext() && next.NonLosingMoves() == 0) {
                Reason.Columns.push_back(reply);
            }
        }
        // A loss in 2 may show no such reply; the search then goes on to parity and to Line.
        if (!Reason.Columns.empty()) {
            return TReasonKind::DoubleThreat;
        }
    }
    if (ParityDecides(after, Score, balls, Reason)) {
        return TReasonKind::Parity;
    }
    return TReasonKind::Line;
}

std::string Capitalised(std::string Text) {
    // Plain a to z alone is changed, so a text starting with an accented letter keeps its bytes
    // intact.
    if (!Text.empty() && Text[0] >= 'a' && Text[0] <= 'z') {
        Text[0] = static_cast<char>(Text[0] - 'a' + 'A');
    }
    return Text;
}

} // namespace

// What the columns that kept the outcome were: the only one, or one of several winning ones.
std::string KeepingNote(const TReason& Reason) {
    if (Reason.Forced < 0 || Reason.Keeping.empty()) {
        return "";
    }
    const std::string held = Reason.Forced > 0 ? "la victoire" : "le nul";
    if (Reason.Keeping.size() == 1) {
        return " Seul coup : la colonne " + std::to_string(Reason.Keeping[0]) + " gardait " + held +
               ".";
    }
    const int n = static_cast<int>(Reason.Keeping.size());
    if (Reason.Forced > 0) {
        const std::string several = "un des " + Plural(n, "coup gagnant", "coups gagnants");
        // A move can be graded down and still win, only more slowly. The note then says the move
        // played was one of the winning ones, instead of pointing to BestColumn.
        return Reason.PlayedKeeps
                   ? " Le coup joué était " + several + "."
                   : " La colonne " + std::to_string(Reason.BestColumn) + " était " + several + ".";
    }
    return " Les colonnes " + ColumnList(Reason.Keeping) + " gardaient le nul.";
}

TReason ReasonOf(const TPosition& Before, const TColumnScores& Scores, int Column) {
    TReason reason;
    const int balls = Before.MoveCount();
    // Grades are ordered from good to bad, so anything before Inaccuracy returns the default
    // reason, whose Kind is None.
    if (GradeOf(Scores, Column, balls) < TGrade::Inaccuracy) {
        return reason;
    }
    reason.Score = Scores[Column];
    reason.Balls = balls;
    reason.Forced = BestScore(Scores);
    reason.BestColumn = ComputerColumn(Scores);
    reason.Keeping = KeepingColumns(Scores);
    reason.PlayedKeeps = Outcome(reason.Score) == Outcome(reason.Forced);
    // KindOf comes last and writes its columns and row into the same reason; the score is passed
    // by value.
    reason.Kind = KindOf(Before, Column, reason.Score, reason);
    return reason;
}

std::string ReasonSentence(const TReason& Reason) {
    std::string text;
    switch (Reason.Kind) {
    case TReasonKind::None:
        return "";
    case TReasonKind::MissedFour:
        text = "Manque un quatre immédiat " + InColumns(Reason.Columns) + ".";
        break;
    case TReasonKind::UnderThreat:
        text = "Joue sous une menace : l'adversaire aligne quatre juste au-dessus, " +
               InColumns(Reason.Columns) + ".";
        break;
    case TReasonKind::FourAtOnce:
        text = "Ne bloque pas le quatre de l'adversaire " + InColumns(Reason.Columns) + ".";
        break;
    case TReasonKind::DoubleThreat:
        text = "Permet une double menace " + InColumns(Reason.Columns) +
               " : deux quatre à la fois, un seul peut être bloqué.";
        break;
    case TReasonKind::Parity:
        // The parity named is that of the row counted from 1: row 3 is "impaire", row 4 "paire".
        text = "Perd la fin de partie à la parité : l'adversaire garde une menace sur une rangée " +
               std::string(Reason.Row % 2 == 1 ? "impaire" : "paire") + ", " +
               InColumns(Reason.Columns) + " (" + Ordinal(Reason.Row) + " rangée depuis le bas).";
        break;
    case TReasonKind::Line:
        text = Capitalised(ShortOutcome(Reason.Score, Reason.Balls)) + " : voir la suite.";
        break;
    }
    return text + KeepingNote(Reason);
}

std::string MoveReason(const TGame& Game, const TMoveReview& Move) {
    // Scored is tested first because the grade means something for a scored move alone.
    if (!Move.Scored || Move.Grade < TGrade::Inaccuracy) {
        return "";
    }
    // Move N was chosen in the position reached after N - 1 moves.
    return ReasonSentence(ReasonOf(PositionAfter(Game, Move.Number - 1), Move.Scores, Move.Column));
}

} // namespace Quorvel
