// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Playing on in the review window from the selected move: by hand, or against perfect play.
// Searches run on the panel's background work, so that the window never waits for one; the
// search table is made by the first and freed when play ends.

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

#include "UQuorvelLevel.h"
#include "UQuorvelPlayOn.h"
#include "UQuorvelRevueWork.h"

class QComboBox;
class QFileDialog;
class QLabel;
class QPushButton;
class QSpinBox;

namespace Quorvel {

class TQuorvelRevueBoard;
class TQuorvelRevueModel;

// The name offered to save a new game in Folder: "PARTIE.QRV", or the first of
// "PARTIE-2.QRV", "PARTIE-3.QRV"… that is free.
QString NewGameSaveName(const QString& Folder);
// The folder a game was last saved to; before any, the folder of Opened (the game open in the
// review, empty for none), else the home folder.
QString LastSaveFolder(const QString& Opened = QString());

// Saves Play as the review saves a game: the dialog offers Offered, and an existing file is
// replaced only after a question; a failure is said in a box over Parent. Returns the file
// saved, empty when none was. Dialog is made on first use.
QString SaveContinuedGame(QWidget* Parent, QFileDialog*& Dialog, const QString& Offered,
                          const TPlayOn& Play);

class TQuorvelRevuePlayOn : public QWidget {
    Q_OBJECT
public:
    // Plays on Board; tells Model when moves are not saved.
    TQuorvelRevuePlayOn(TQuorvelRevueModel* Model, TQuorvelRevueBoard* Board);
    ~TQuorvelRevuePlayOn() override;

    // Plays on after the first Start moves of Game; the computer takes the side not to move.
    void Start(const TGame& Game, int Start);
    // A new game from the empty board between Game's players, the computer second; saving
    // offers a new name in the last folder used (LastSaveFolder).
    void StartNewGame(const TGame& Game);
    // The computer's level and seed: with the same seed it plays the same in each position.
    TLevel Level() const;
    std::uint64_t Seed() const;
    void ColumnChosen(int Column); // 1..7, a click on the board or a key: the user's move
    // Stops the search, none played afterwards, and frees its table.
    void End();
    bool Playing() const { return Started; }
    bool Searching() const { return Work.Running(); }
    bool HasTable() const { return Solver != nullptr; }

    const TPlayOn& Play() const { return PlayOn; }
    qint64 SlowestComputerMove() const { return Slowest; } // ms from its turn to its move

signals:
    void Ended();                      // the user asked for the review back
    void Message(const QString& Text); // for the status line

private:
    void ComputerComboCurrentIndexChanged(int Index);
    void UndoBtnClick();
    void HintsBtnToggled(bool Checked);
    void SaveBtnClick();
    void ThinkingTimerTimeout();
    // Found is empty when the search could not be made.
    void SearchFinished(const TPosition& Searched, const std::optional<TColumnScores>& Found);
    // The position in play on the board, its status and the commands; ComputerMove is the
    // column the computer has just played, 0 for none. Starts the search it needs.
    void ShowPlay(int ComputerMove, bool AnnounceStatus);
    void ShowHints();
    void UpdateSearch();
    void StopSearch();
    void MovesPlayed(); // the game differs from what was last saved

    TQuorvelRevueModel* Model;
    TQuorvelRevueBoard* Board;
    TPlayOn PlayOn;
    bool Started = false;
    std::optional<TColumnScores> Scores; // of PlayOn.Position, once searched
    qint64 Slowest = 0;
    std::unique_ptr<TSolver> Solver; // made by the first search, its table kept for the next
    TQuorvelRevueWork Work;
    std::uint64_t SearchedKey = 0;
    QElapsedTimer SearchClock;
    QTimer ThinkingTimer;
    QString SavedAs;        // the file this game was last saved to, empty before
    bool NewGame = false;   // from the empty board, not a game of the review
    void SettingsChanged(); // the model's level, seed or hints
    TLevel ShownLevel = TLevel::Perfect;
    std::uint64_t ShownSeed = 1;
    bool ShownHints = false;
    // The column the computer's level chose in Searched.
    void LevelMoveFound(const TPosition& Searched, int Column);
    QComboBox* LevelCombo = nullptr;
    QSpinBox* SeedBox = nullptr;

    QLabel* TitleLabel = nullptr;
    QLabel* ColoursLabel = nullptr;     // who has which balls
    QComboBox* ComputerCombo = nullptr; // nobody, player 1, player 2
    QLabel* StatusLabel = nullptr;      // whose turn, the end, the computer's move; announced
    QLabel* ThinkingLabel = nullptr;    // "réflexion…", during a search of over 0.2 s
    QLabel* MovesLabel = nullptr;       // the moves played on
    QPushButton* UndoBtn = nullptr;
    QPushButton* HintsBtn = nullptr; // checked: the column scores of the position in play
    QPushButton* SaveBtn = nullptr;
    QPushButton* EndBtn = nullptr;
    QFileDialog* SaveDialog = nullptr; // made on first use
};

} // namespace Quorvel
