// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Puzzles in the review window: a position where one column reaches the best outcome, played
// against the solver's defence to the four (or, for a draw, the one move that holds). The
// puzzles of the player's own games come first, then the collection's nearest the player's
// rating. Each try is rated through the library when there is one.

#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "UQuorvelPuzzle.h"
#include "UQuorvelRevueActivity.h"
#include "UQuorvelRevueLine.h"
#include "UQuorvelRevueWork.h"

namespace Quorvel {

class TLibrary;

// A puzzle as the window serves it: from the collection, or from a game of the player's with
// the date the library first recorded it.
struct TServedPuzzle {
    TPuzzle Puzzle;
    std::string GameDate; // UTC, as the library writes it; empty for the collection
};

// "Les jaunes jouent et gagnent en 3 coups", "Les bleues jouent et font match nul".
QString PuzzleTitle(const TPuzzle& Puzzle);
// "de votre partie du 12 décembre" (with the year when it is not this one), from the
// library's UTC date.
QString GameDateText(const std::string& FirstRecorded);

// Each puzzle's own rating (PuzzleRating of its band), worked out once for a collection.
std::vector<double> PuzzleRatings(const std::vector<TPuzzle>& Collection);
// The puzzle of Collection whose own rating (in Ratings) is nearest Rating, the first in the
// collection's order among equals, leaving out those whose key is in Done; nothing when none
// is left.
std::optional<std::size_t> NearestPuzzle(const std::vector<TPuzzle>& Collection,
                                         const std::vector<double>& Ratings, double Rating,
                                         const std::set<std::string>& Done);
// What Done holds for a puzzle: its moves and its column.
std::string PuzzleKey(const TPuzzle& Puzzle);

// What to look at, for the player to move in Before whose columns score Scores, when Column
// is the move that keeps what the puzzle asks: the cell ringed, and the sentence.
struct TPuzzleHint {
    int Column = 0; // the cell to look at: 1..7 and 0..5 from the bottom
    int Height = 0;
    std::string Text;
};
TPuzzleHint HintOf(const TPosition& Before, const TColumnScores& Scores, int Column);

enum class TPuzzleState { Playing, Solved, Failed, None };

class TQuorvelRevuePuzzles : public TQuorvelRevueActivity {
    Q_OBJECT
public:
    explicit TQuorvelRevuePuzzles(TQuorvelRevueModel& Model);
    ~TQuorvelRevuePuzzles() override;

    TRevueMode Mode() const override { return TRevueMode::Puzzles; }
    void ColumnChosen(int Column) override; // the player's move
    void BuildScene(TBoardScene& Scene) const override;
    void End() override;

    // Entering: the player's own puzzles are listed, and the first puzzle opened.
    void Start();
    // Opens Puzzle for a new try.
    void Open(const TServedPuzzle& Puzzle);
    void Next();
    void Hint();
    void ShowSolution();
    void StepSolution(int Steps); // ◀ ▶

    bool HasPuzzle() const { return State_ != TPuzzleState::None; }
    const TServedPuzzle& Served() const { return Current; }
    TPuzzleState State() const { return State_; }
    // The defence or the scores of the position are being searched: clicks wait for them.
    bool Thinking() const {
        return State_ == TPuzzleState::Playing && !Solution.Started() && !Scores;
    }
    bool HintShown() const { return HintCell.has_value(); } // for this decision
    bool HintUsed() const { return Hinted; }                // in this try
    bool SolutionShown() const { return Solution.Started(); }
    const TQuorvelRevueLine& SolutionLine() const { return Solution; }
    int SolutionShownMoves() const; // the solution's balls on the board
    double LastSeconds() const { return Seconds; }
    // The position on the board: the puzzle's, then the moves of the try.
    const TPosition& Position() const { return Board; }

    // The words of its panel.
    QString Title() const;      // "Les jaunes jouent et gagnent en 3 coups"
    QString OriginText() const; // "de votre partie du 12 décembre", "du recueil : gagne en 3"
    QString Answer() const { return AnswerText; }
    QString HintText() const { return HintSentence; }
    QString SolutionText() const; // "Solution, coup 2 sur 5 : colonne 3"
    QString RatingText() const;   // "Classement de Zoé : 1512"

    // For the tests: the puzzles of the player's own games still to come.
    const std::vector<TServedPuzzle>& OwnPuzzles() const { return Own; }

private:
    // What a search of the try finds: the defence played (0 when the player was to move), the
    // position where the player decides and its scores; and the answer to the move expected
    // there.
    struct TFound {
        int Reply = 0;
        TPosition Decision;
        TColumnScores Scores{};
    };
    struct TPrepared {
        std::uint64_t After = 0; // the position's key once the expected move is played
        int Reply = 0;
        TColumnScores Scores{};
    };
    void Search(TQuorvelRevueWork& Lane, const TPuzzle& Puzzle, const TPosition& P,
                std::function<void(const TFound&)> OnFound,
                std::function<void(const TPrepared&)> OnPrepared);
    void SearchHere();
    void Reply(int Column, const TColumnScores& Next);
    void Judge(int Column);
    void Finish(bool Solved);
    void PrepareNext();
    TServedPuzzle ChooseNext();
    std::string Player() const;

    TQuorvelRevueWork Work; // the scores of the position, and the defence
    // The next puzzle's first scores, while this one's end is read; it gives way.
    TQuorvelRevueWork Ahead{nullptr, TSearchPriority::Background};
    TQuorvelRevueLine Solution;
    TServedPuzzle Current;
    TPuzzleState State_ = TPuzzleState::None;
    TPosition Start_;
    TPosition Board;
    int LastColumn = 0;
    std::optional<TColumnScores> Scores; // of Board, for the player to move
    int Pending = 0;                     // a column chosen before they came
    bool Hinted = false;
    std::optional<TPuzzleHint> HintCell;
    QString HintSentence;
    QString AnswerText;
    QElapsedTimer Clock;
    double Seconds = 0;
    std::vector<TServedPuzzle> Own;
    std::set<std::string> Done; // tried already, or served in this session
    std::optional<TServedPuzzle> Upcoming;
    std::optional<TColumnScores> UpcomingScores;
    std::optional<TPrepared> Prepared, UpcomingPrepared;
    bool LibraryNoticeGiven = false;
    int SolutionStep = 0;
    TRating SessionRating;                 // without a library: this session's only
    std::vector<double> CollectionRatings; // made at the first choice
};

} // namespace Quorvel
