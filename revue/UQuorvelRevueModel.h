// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The review window's state and rules, without a screen: the game, its review as it arrives,
// the move selected, the mode, what is allowed when, and the sentences the window shows. The
// form, the board, the list, the chart and the modes' panels observe it and ask it to change.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "UQuorvelLevel.h"
#include "UQuorvelPractice.h"
#include "UQuorvelReview.h"
#include "UQuorvelRevueWork.h"

namespace Quorvel {

// What takes the place of the move list, the chart and the summary.
enum class TRevueMode { Review, Practice, PlayOn };

// The column labels over the board: one decision's choices.
struct TColumnChoices {
    TColumnScores Scores{}; // from the side of the player deciding, NoScore for a full column
    int Played = 0;         // the column that player chose, 0 when not yet played
    std::vector<int> Best;  // the columns scoring best
    int BallsOnBoard = 0;   // before the decision
};

// What the user chose, kept here and shown by the widgets, never read back from them.
struct TRevueSettings {
    TLevel Level = TLevel::Perfect; // the computer's, playing on
    std::uint64_t Seed = 1;         // with the same seed it plays the same in each position
    bool Hints = false;             // the column scores while playing on
    bool Continuation = false;      // "Voir la suite" in the review
    bool Threats = false;           // "Menaces" in the review
    bool operator==(const TRevueSettings&) const = default;
};

class TQuorvelRevueModel : public QObject {
    Q_OBJECT
public:
    explicit TQuorvelRevueModel(QObject* Parent = nullptr);
    ~TQuorvelRevueModel() override;

    // Reads FileName as the game's Open does, without the game's state; throws its
    // EInOutError.
    static TGame ReadGame(const QString& FileName);
    // Shows Game, read from FileName (empty: none), back in the review with the last move
    // selected and nothing scored; its review starts with StartReview.
    void SetGame(const TGame& Game, const QString& FileName);
    // Scores the moves on the background, latest first; they arrive by moveScored, then
    // reviewFinished. Nothing to do once complete.
    void StartReview();
    void StopReview();
    bool Reviewing() const { return Work.Running(); }

    const QString& FileName() const { return File; }
    bool HasGame() const { return !File.isEmpty() || !Shown.Moves.empty(); } // or pasted
    const TGame& Game() const { return Shown; }
    const TGameReview& Review() const { return Reviewed; }
    int MoveCount() const { return static_cast<int>(Shown.Moves.size()); }
    int ScoredMoves() const { return Scored; }
    int MovesToScore() const { return ToScore; }
    bool Complete() const { return Reviewed.Complete; }
    bool Failed() const { return ReviewFailed; }
    const TMoveReview& Move(int Number) const; // 1..MoveCount

    // The selection: the board shows the position after this many moves.
    int Selected() const { return Current; }
    void Select(int Number); // clamped to 0..MoveCount; only in the review
    void Step(int Step);     // a move back or on
    void Edge(int Edge);     // -1 the start, +1 the end
    // The scored mistake Step (-1, +1) away from the selection, 0 when there is none.
    int MistakeFrom(int Step) const;
    void SelectMistake(int Step);

    TRevueMode Mode() const { return CurrentMode; }
    // What is allowed when: practice once the review is complete, playing on from a position
    // that is not over, copying a complete review.
    bool CanPractice() const;
    bool CanPlayOn() const;
    bool CanCopy() const;
    bool EnterMode(TRevueMode NewMode); // from the review only; false when not allowed
    // Back to the review as it was left; asks first when a continued game was not saved.
    // Returns whether the review is shown.
    bool LeaveMode();

    // A continued game with moves not saved since: opening another game, leaving the mode or
    // closing asks first, through ConfirmDiscard (the form's question).
    void SetUnsavedMoves(bool Unsaved) { UnsavedMoves_ = Unsaved; }
    bool UnsavedMoves() const { return UnsavedMoves_; }
    std::function<bool()> ConfirmDiscard; // true: throw the continued game away
    bool MayDiscard();                    // nothing unsaved, or the user agreed; then cleared

    // The sentences.
    QString PlayerName(int Player) const;
    QString ResultText() const;
    QString DecisiveText() const;
    QString CountsText(int Player) const; // empty without a game
    QString RowText(int Number) const;    // "meilleur coup", "en cours d'analyse"
    QString RowSentence(int Number) const;
    QString MoveText() const;       // the selected move in words, under the board
    QString PositionStatus() const; // "Après le coup 5 : Zoé, colonne 5 ; à Marc de jouer"
    QString StatusText() const;     // the status line: progress, done, failed
    // Over the columns with move N selected: move N's choices (before any move, move 1's),
    // once scored; nothing after the end.
    std::optional<TColumnChoices> SelectedChoices() const;
    int LastColumn() const; // of the selected move, 0 at the start
    // The position the board shows in the review: the game's after the selected move. Kept
    // apart from the game, so that a variation or a continuation can be shown over it.
    TPosition ShownPosition() const { return PositionAfter(Shown, Current); }

    const TRevueSettings& Settings() const { return Chosen; }
    void SetSettings(const TRevueSettings& Settings); // settingsChanged when they differ
    void SetLevel(TLevel Level);
    void SetSeed(std::uint64_t Seed);
    void SetHints(bool Shown);
    void SetContinuation(bool Shown);
    void SetThreats(bool Shown);

    // Play on from a position the game shown may never have reached, a variation sketched
    // over the review or a new game: from the review only.
    bool EnterFreePlayOn();

    // A move scored by the review's work, merged in its place; the grades and the decisive
    // mistake judged again, since a later move's score can change an earlier one's. A move
    // already scored is left as it is.
    void MergeMove(const TMoveReview& Move);

signals:
    void gameChanged();
    void moveScored(int Number);
    void reviewFinished();
    void selectionChanged(int Selected);
    void modeChanged(TRevueMode Mode);
    void settingsChanged();

private:
    void FinishReview(const TGameReview& Finished, bool Failure);

    TQuorvelRevueWork Work;
    QString File;
    TGame Shown;
    TGameReview Reviewed;
    int Scored = 0;
    int ToScore = 0;
    bool ReviewFailed = false;
    int Current = 0;
    TRevueMode CurrentMode = TRevueMode::Review;
    bool UnsavedMoves_ = false;
    TRevueSettings Chosen;
};

// "Impossible d'ouvrir « GAME.QRV » : dossier introuvable": what failed, on which file, and
// what happened in French, from an EInOutError's code.
QString FileFailureText(const QString& Action, const QString& File, int ErrorCode);

// The name offered to save a game continued from File: "GAME-suite.QRV" beside it, or the
// first of "GAME-suite-2.QRV", "GAME-suite-3.QRV"… that is free. Without a file, "GAME.QRV".
QString ContinuedSaveName(const QString& File);

} // namespace Quorvel
