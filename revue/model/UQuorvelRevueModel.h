// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The review window's state and rules, without a screen: the game, its review as it arrives,
// the move selected, the one active activity (reviewing, practising, playing on) and where
// clicks and keys go, what is allowed when, the user's settings, the sentences the window
// shows and the one value the board draws. The form, the board, the list, the chart and the
// panels observe it and ask it to change.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "UQuorvelLevel.h"
#include "UQuorvelPractice.h"
#include "UQuorvelReview.h"
#include "UQuorvelRevueActivity.h"
#include "UQuorvelRevueGames.h"
#include "UQuorvelRevuePlaying.h"
#include "UQuorvelRevuePractising.h"
#include "UQuorvelRevuePuzzles.h"
#include "UQuorvelRevueRecords.h"
#include "UQuorvelRevueReviewing.h"
#include "UQuorvelRevueScene.h"
#include "UQuorvelRevueWork.h"

namespace Quorvel {

class TLibrary;

// What the user chose, kept here and shown by the widgets, never read back from them.
struct TRevueSettings {
    TLevel Level = DefaultLevel; // the computer's, playing on
    std::uint64_t Seed = 1;      // with the same seed it plays the same in each position
    bool Hints = false;          // the column scores while playing on
    bool Continuation = false;   // "Voir la suite" in the review
    bool Threats = false;        // "Menaces" in the review
    TPracticePlayers PracticePlayers = TPracticePlayers::Both; // whose mistakes are practised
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
    // The positions the searches of the shown game's review explored: 0 when its review
    // came from the library.
    std::uint64_t ExploredPositions() const { return Explored; }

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
    void Select(int Number); // clamped to 0..MoveCount; only in the review; leaves a branch
    // A move back or on, along the branch shown when there is one; in puzzles, the solution's.
    void Step(int Step);
    // Branch Index of the variations shown after Depth of its moves, the game's position it
    // leaves selected beneath it; false when there is no such branch or position.
    bool ShowBranch(int Index, int Depth);
    // The continuation shown kept as a branch and shown, at the ball it was stepped to; false
    // without one, or when the game itself played it.
    bool KeepLine();
    void Edge(int Edge); // -1 the start, +1 the end
    // The scored mistake Step (-1, +1) away from the selection, 0 when there is none.
    int MistakeFrom(int Step) const;
    void SelectMistake(int Step);

    TRevueMode Mode() const { return Active->Mode(); }
    // What is allowed when: practice once the review is complete, playing on from a position
    // that is not over, copying a complete review.
    bool CanPractice() const;
    bool CanPlayOn() const;
    bool CanCopy() const;
    // "Jouer d'ici": from the variation's position when one is shown, else the selected one.
    bool CanPlayOnHere() const;
    bool CanStartNewGame() const { return Mode() == TRevueMode::Review; }
    // From the review only; false when not allowed. Practice is on the mistakes of the
    // settings' players, playing on from the selected move.
    bool EnterMode(TRevueMode NewMode);
    bool PlayOnHere(); // "Jouer d'ici"
    // From the empty board, against the computer, Person (who is at the keyboard, in the
    // game's encoding) playing first; without one, between the shown game's players.
    bool StartNewGame(const std::string& Person = {});
    // The game just played on, once over, in the review at once, before any save: leaving
    // it later asks first, as leaving the play would have.
    bool CanAnalysePlayed() const;
    bool AnalysePlayed();
    // Back to the review as it was left; asks first when a continued game was not saved.
    // Returns whether the review is shown.
    bool LeaveMode();
    // Where the board's clicks, the keys 1..7 and Escape go: the active activity; in the
    // review, Escape drops the branches once ConfirmDropBranches agrees.
    void ColumnChosen(int Column);
    void Escape();

    TQuorvelRevueActivity& ActiveActivity() { return *Active; }
    TQuorvelRevueReviewing& ReviewActivity() { return Reviewing_; }
    TQuorvelRevuePractising& PracticeActivity() { return Practising_; }
    TQuorvelRevuePlaying& PlayActivity() { return Playing_; }
    const TQuorvelRevueReviewing& ReviewActivity() const { return Reviewing_; }
    const TQuorvelRevuePractising& PracticeActivity() const { return Practising_; }
    const TQuorvelRevuePlaying& PlayActivity() const { return Playing_; }
    TQuorvelRevuePuzzles& PuzzleActivity() { return Puzzles_; }
    const TQuorvelRevuePuzzles& PuzzleActivity() const { return Puzzles_; }
    bool CanSolvePuzzles() const { return Mode() == TRevueMode::Review; }
    TQuorvelRevueGames& GamesActivity() { return Games_; }
    const TQuorvelRevueGames& GamesActivity() const { return Games_; }

    // The game library: every game opened from a file, or from the library, is kept with
    // its scores as they come, and every game played on once over; a game whose review is
    // kept shows it at once, without a search.
    TQuorvelRevueRecords& Records() { return Records_; }
    // The program's library, opened once; without it nothing is kept (the tests' windows).
    // The game shown is kept from then on.
    void UseLibrary(const std::string& Path);
    // Who is at the keyboard, for every activity: empty when nobody was named.
    QString KeyboardName() { return Records_.KeyboardName(); }
    // The library for the activities that read and write it: none without a usable one.
    TLibrary* Library() const { return Records_.Get(); }
    bool SetKeyboardName(const QString& Name);
    bool CanShowLibrary() const { return Mode() == TRevueMode::Review && Records_.Usable(); }
    // Opens Game from the library into the review, its review started unless kept whole;
    // false after the user kept a continued game.
    bool OpenRecorded(const TGame& Game);

    // What the board draws, built by the active activity: the board's one input.
    const TBoardScene& Scene() const { return Scene_; }

    // Opens the position of Text, a move string, as a game without names and starts its
    // review; false with Message saying why not, or after the user kept a continued game.
    bool PasteMoves(const QString& Text, QString& Message);

    // A continued game with moves not saved since: opening another game, leaving the mode or
    // closing asks first, through ConfirmDiscard (the form's question).
    void SetUnsavedMoves(bool Unsaved) { UnsavedMoves_ = Unsaved; }
    bool UnsavedMoves() const { return UnsavedMoves_ || UnsavedReview_; }
    std::function<bool()> ConfirmDiscard; // true: throw the continued game away
    // The branches played in the review go only once this agrees (none: they go).
    std::function<bool()> ConfirmDropBranches; // true: throw the branches away
    // Nothing unsaved and no branch, or the user agreed to lose them; then cleared.
    bool MayDiscard();
    bool MayDropBranches(); // no branch, or the user agreed

    // The branch shown saved as its own game: the name offered beside the opened game
    // ("GAME-variante.QRV"), and the save to FileName, which the user named; false with
    // Message saying why.
    QString BranchSaveName() const;
    bool SaveBranch(const QString& FileName, QString& Message);

    // The sentences.
    QString PlayerName(int Player) const;
    QString ResultText() const;
    QString DecisiveText() const;
    QString CountsText(int Player) const; // empty without a game
    QString RowText(int Number) const;    // "meilleur coup", "en cours d'analyse"
    QString RowSentence(int Number) const;
    QString MoveText() const;       // the selected move in words
    QString CaptionText() const;    // under the board: the move, or where a variation is
    QString PositionStatus() const; // "Après le coup 5 : Zoé, colonne 5 ; à Marc de jouer"
    QString StatusText() const;     // the status line: progress, done, failed
    // Over the columns: the choices of the position shown, the move to come, once scored,
    // with the game's own move from there as played; nothing after the end.
    std::optional<TColumnChoices> ShownChoices() const;
    int LastColumn() const; // of the selected move, 0 at the start
    // The position the board shows in the review: the game's after the selected move. Kept
    // apart from the game, so that a variation or a continuation can be shown over it.
    TPosition ShownPosition() const { return PositionAfter(Shown, Current); }

    const TRevueSettings& Settings() const { return Chosen; }
    void SetSettings(const TRevueSettings& Settings); // settingsChanged when they differ
    void SetLevel(TLevel Level);
    void SetSeed(std::uint64_t Seed);
    void SetHints(bool On);
    void SetContinuation(bool On);
    void SetThreats(bool On);

    void SetPracticePlayers(TPracticePlayers Players);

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
    void sceneChanged();              // what the board draws
    void notKept(const QString& Why); // the library refused a game: for the status line

private:
    void FinishReview(const TGameReview& Finished, bool Failure);
    bool MayDiscardMoves(); // the continued game's unsaved moves only
    void Activate(TQuorvelRevueActivity& Activity, const std::function<void()>& Start);
    void UpdateScene();
    bool Keep(const TGameReview& Review); // in the library; notKept when refused
    void KeepPartialReview(); // the scores a stopped review has, before they are dropped
    void KeepPlayedGame();

    TQuorvelRevueWork Work{nullptr, TSearchPriority::Background}; // the rest gives way
    QString File;
    TGame Shown;
    TGameReview Reviewed;
    int Scored = 0;
    int ToScore = 0;
    bool ReviewFailed = false;
    int Current = 0;
    bool UnsavedMoves_ = false;  // of the game played on
    bool UnsavedReview_ = false; // the game reviewed was played here and never saved
    TRevueSettings Chosen;
    TQuorvelRevueRecords Records_; // before the activities, which may record as they end
    TQuorvelRevueReviewing Reviewing_;
    TQuorvelRevuePractising Practising_;
    TQuorvelRevuePlaying Playing_;
    TQuorvelRevuePuzzles Puzzles_;
    TQuorvelRevueGames Games_;
    bool KeepShown = false;  // the shown game is one to keep: from a file or the library
    bool PlayedKept = false; // the game played on is over and kept
    std::uint64_t Explored = 0;
    TQuorvelRevueActivity* Active = &Reviewing_;
    TBoardScene Scene_;
};

// "Impossible d'ouvrir « GAME.QRV » : dossier introuvable": what failed, on which file, and
// what happened in French, from an EInOutError's code.
QString FileFailureText(const QString& Action, const QString& File, int ErrorCode);

// The file a save to File would replace, as the question before it names it: File's name, or
// where its links lead (the whole path); empty when there is no file to replace.
QString ReplacedFileName(const QString& File);

// The name offered to save a game continued from File: "GAME-suite.QRV" beside it, or the
// first of "GAME-suite-2.QRV", "GAME-suite-3.QRV"… that is free. Without a file, "GAME.QRV".
QString ContinuedSaveName(const QString& File);
// The same for a branch of the review: "GAME-variante.QRV", "GAME-variante-2.QRV"…
QString VariationSaveName(const QString& File);

// The name offered to save a new game in Folder: "PARTIE.QRV", or the first of
// "PARTIE-2.QRV", "PARTIE-3.QRV"… that is free.
QString NewGameSaveName(const QString& Folder);
// The folder a game was last saved to, in any window of the program; before any, the folder
// of Opened (the game open in the review, empty for none), else the home folder.
QString LastSaveFolder(const QString& Opened = QString());
void RememberSaveFolder(const QString& Folder);

} // namespace Quorvel
