// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelPuzzle.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <tuple>

#include "UQuorvelGrade.h"

namespace Quorvel {

namespace {

// The position of a puzzle's moves; false when they are not a position still to play.
bool PositionOf(const TPuzzle& Puzzle, TPosition& P) {
    // P is reset first, so nothing the caller had in it survives. BandOf and CanonicalKey ignore
    // the result, so they expect moves that already parse.
    P = TPosition();
    return ParseMoves(Puzzle.Moves, P) == 0 && !P.IsOver();
}

// Runs of spaces and tabs count as one separator, and blanks at either end give no empty field.
// The views point into Line, whose storage must outlive them.
std::vector<std::string_view> Fields(std::string_view Line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < Line.size()) {
        while (i < Line.size() && (Line[i] == ' ' || Line[i] == '\t')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < Line.size() && Line[i] != ' ' && Line[i] != '\t') {
            ++i;
        }
        if (i > start) {
            fields.push_back(Line.substr(start, i - start));
        }
    }
    return fields;
}

} // namespace

// Two passes: the first finds the best score, the second counts the columns sharing its outcome.
// Outcomes are compared, not scores, so two wins scored 5 and 2 give 0 even though one is faster.
int OnlyColumn(const TColumnScores& Scores) {
    int best = NoScore;
    for (int c = 1; c <= TPosition::Width; ++c) {
        best = std::max(best, Scores[c]);
    }
    if (best < 0) {
        return 0;
    }
    int only = 0;
    for (int c = 1; c <= TPosition::Width; ++c) {
        if (Scores[c] != NoScore && Outcome(Scores[c]) == Outcome(best)) {
            if (only != 0) {
                return 0;
            }
            only = c;
        }
    }
    return only;
}

std::vector<TGamePuzzle> GamePuzzles(const TGameReview& Review) {
    std::vector<TGamePuzzle> puzzles;
    std::string moves;
    for (const TMoveReview& move : Review.Moves) {
        if (move.Scored && move.Verdict != TVerdict::AfterEnd) {
            const int only = OnlyColumn(move.Scores);
            if (only != 0 && only != move.Column) {
                puzzles.push_back(
                    {{moves, only, move.Scores[only]}, move.Number, move.Player, move.Column});
            }
        }
        // The digit is added after the test, so a puzzle holds the moves before its own: in a game
        // 4, 4, 3, the third move is tested with "44". Moves that are skipped still add theirs, or
        // later positions would be wrong.
        moves += static_cast<char>('0' + move.Column);
    }
    return puzzles;
}

std::string PuzzleLine(const TPuzzle& Puzzle) {
    // The dash keeps three fields on the line: an empty one would vanish when Fields splits it.
    return (Puzzle.Moves.empty() ? std::string("-") : Puzzle.Moves) + ' ' +
           std::to_string(Puzzle.Column) + ' ' + std::to_string(Puzzle.Score);
}

std::optional<TPuzzle> ParsePuzzleLine(std::string_view Line) {
    const std::vector<std::string_view> fields = Fields(Line);
    if (fields.size() != 3 || fields[1].size() != 1) {
        return std::nullopt;
    }
    TPuzzle puzzle;
    puzzle.Moves = fields[0] == "-" ? std::string() : std::string(fields[0]);
    // Any character gets through here; what is not a column is left to the CanPlay test below.
    puzzle.Column = fields[1][0] - '0';
    const auto [end, error] =
        std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), puzzle.Score);
    TPosition p;
    // The number must fill its field, so "5x" is refused. PositionOf has to run before CanPlay,
    // since it fills p. The score is checked for range alone, 21 either way on 42 cells;
    // ProvePuzzle checks its truth.
    if (error != std::errc() || end != fields[2].data() + fields[2].size() || puzzle.Moves == "-" ||
        !PositionOf(puzzle, p) || !p.CanPlay(puzzle.Column) ||
        puzzle.Score < -TPosition::Cells / 2 || puzzle.Score > TPosition::Cells / 2) {
        return std::nullopt;
    }
    return puzzle;
}

TPuzzleBand BandOf(const TPuzzle& Puzzle) {
    TPosition p;
    PositionOf(Puzzle, p);
    TPuzzleBand band;
    if (Puzzle.Score > 0) {
        band.Distance = std::min(MovesToEnd(Puzzle.Score, p.MoveCount()), FarthestBand);
    }
    for (int c = 1; c <= TPosition::Width; ++c) {
        if (c != Puzzle.Column && p.CanPlay(c)) {
            TPosition after = p;
            after.Play(c);
            // After the move it is the opponent's turn, so CanWinNext asks whether the column
            // gives the opponent a four.
            band.Tempting += after.CanWinNext() ? 0 : 1;
        }
    }
    return band;
}

std::string BandName(const TPuzzleBand& Band) {
    if (Band.Distance == 0) {
        return "nul";
    }
    return "gagne en " + std::to_string(Band.Distance) +
           (Band.Distance >= FarthestBand ? " et plus" : "");
}

TRating PuzzleRating(const TPuzzleBand& Band) {
    const int distance = Band.Distance == 0 ? 4 : Band.Distance;
    // A win in 1 with no tempting column rates 1000, a win in 3 with two of them 1000 + 240 + 80 =
    // 1320, and a draw with none 1360.
    return {1000.0 + 120.0 * (distance - 1) + 40.0 * Band.Tempting, 60, 0.06};
}

std::uint64_t CanonicalKey(const TPuzzle& Puzzle) {
    TPosition p;
    PositionOf(Puzzle, p);
    return std::min(p.Key(), p.MirrorKey());
}

bool ProvePuzzle(TSolver& Solver, const TPuzzle& Puzzle) {
    TPosition p;
    if (!PositionOf(Puzzle, p) || !p.CanPlay(Puzzle.Column)) {
        return false;
    }
    const TColumnScores scores = Solver.ScoreMoves(p);
    return OnlyColumn(scores) == Puzzle.Column && scores[Puzzle.Column] == Puzzle.Score;
}

std::vector<TPuzzle> ParsePuzzles(std::string_view Text) {
    std::vector<TPuzzle> puzzles;
    int number = 0;
    while (!Text.empty()) {
        // With no newline left, find returns npos and the minimum takes the rest of the text as
        // the last line.
        const std::size_t end = std::min(Text.find('\n'), Text.size());
        std::string_view line = Text.substr(0, end);
        Text.remove_prefix(std::min(end + 1, Text.size()));
        // Blank lines are counted before being skipped, so the number in the error is the line's
        // place in the text.
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        const std::optional<TPuzzle> puzzle = ParsePuzzleLine(line);
        if (!puzzle) {
            throw std::runtime_error("ligne " + std::to_string(number) + " : pas un problème");
        }
        puzzles.push_back(*puzzle);
    }
    return puzzles;
}

void SortPuzzles(std::vector<TPuzzle>& Puzzles) {
    // Wins by distance, draws last; then fewer tempting columns, shorter games, moves.
    const auto order = [](const TPuzzle& P) {
        const TPuzzleBand band = BandOf(P);
        // Draws have distance 0 and would come first; 9 puts them after the band of 8 and more.
        return std::tuple(band.Distance == 0 ? FarthestBand + 1 : band.Distance, band.Tempting,
                          P.Moves.size(), P.Moves, P.Column);
    };
    // The keys are computed once per puzzle, because BandOf replays the moves and a sort compares
    // many times.
    std::vector<std::pair<decltype(order(TPuzzle())), TPuzzle>> keyed;
    keyed.reserve(Puzzles.size());
    for (const TPuzzle& puzzle : Puzzles) {
        keyed.emplace_back(order(puzzle), puzzle);
    }
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& A, const auto& B) { return A.first < B.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        Puzzles[i] = std::move(keyed[i].second);
    }
}

} // namespace Quorvel
