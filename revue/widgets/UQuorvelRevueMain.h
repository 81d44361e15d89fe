// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The review window: a saved game replayed with the exact score of every column, the move
// list with its verdicts, the outcome chart and the summary. What is shown and its rules are
// the model's; the window observes it, and the modes' panels take the review's place beside
// the board: practice on the mistakes, and play on from the selected move.

#include <QMainWindow>
#include <QString>

#include <vector>

#include "UQuorvelRevueControls.h"
#include "UQuorvelRevueModel.h"

class QComboBox;
class QFileDialog;
class QLabel;
class QLayout;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace Quorvel {

class TQuorvelRevueBoard;
class TQuorvelRevueChart;
class TQuorvelRevueGamesPanel;
class TQuorvelRevueProgress;
class TQuorvelRevuePlayOn;
class TQuorvelRevuePractice;
class TQuorvelRevuePuzzlePanel;
class TQuorvelRevueSketch;

// The columns of the move list.
enum TMoveListColumn { NumberColumn, PlayerColumn, PlayedColumn, VerdictColumn };

class TQuorvelRevueForm : public QMainWindow {
    Q_OBJECT
public:
    TQuorvelRevueForm();
    ~TQuorvelRevueForm() override;

    // Loads FileName as the game's Open does and starts its review; a file that cannot be
    // read leaves the window as it was, after saying why. Asks first when a continued game
    // was not saved. Returns whether it was opened.
    bool OpenFile(const QString& FileName);
    TQuorvelRevueModel& Model() { return State; }
    // "Qui joue à ce clavier ?", when the library is usable and nobody was ever named, once
    // a run. Returns whether a name was kept.
    bool AskKeyboardNameOnce();
    // Keeps every game in the library at Path from now on (the program's: the user's own);
    // a damaged one moved aside is said once, over the window.
    void UseLibrary(const std::string& Path);

protected:
    void closeEvent(QCloseEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void AddKey(int Key, void (TQuorvelRevueForm::*Handler)(int), int Argument);
    void StepMove(int Step);
    void EdgeMove(int Edge);
    void SelectMistake(int Step);
    void OpenBtnClick();
    void CopyBtnClick();
    void PracticeBtnClick();
    void PlayOnBtnClick();
    void PuzzlesBtnClick();
    void ColumnChosen(int Column); // the keys 1..7
    void MoveListCurrentItemChanged(QTreeWidgetItem* Current);
    void EscapePressed();
    void FormFirstPainted();

    // The model's signals.
    void GameChanged();
    void MoveScored(int Number);
    void ReviewFinished();
    void SelectionChanged();
    void ModeChanged();

    void UpdateRow(int Number);
    void UpdateBranches();
    void UpdateSummary();
    void UpdateChart();
    void UpdateChartDescription();
    void ShowSelected();
    void UpdateCommands();
    void SetReviewVisible(bool Visible);
    void KeepOnScreen();
    // "Mes parties".
    void BuildLibraryScreen(QLayout* Middle, QLayout* Window);
    void LibraryChanged();
    void ShowLibraryNotice();

    TQuorvelRevueModel State;
    bool ReviewWaiting = false;                  // a game opened before the window was painted
    bool WasPlayingOn = false;                   // the mode left, for the focus
    std::vector<QString> ShownRows;              // each row's sentence as shown
    std::vector<TVariationBranch> ShownBranches; // as the list shows them
    QTreeWidgetItem* LineRow = nullptr;          // the continuation shown, in the list

    QPushButton* OpenBtn = nullptr;
    QPushButton* CopyBtn = nullptr;
    QComboBox* PracticeCombo = nullptr; // whose mistakes: player 1, player 2, both
    QPushButton* PracticeBtn = nullptr;
    QPushButton* PlayOnBtn = nullptr;
    QPushButton* NewGameBtn = nullptr; // from the empty board, against the computer
    QPushButton* PuzzlesBtn = nullptr;
    QLabel* ResultLabel = nullptr;
    QLabel* DecisiveLabel = nullptr;
    QLabel* CountLabels[2] = {};
    TQuorvelRevueBoard* BoardView = nullptr;
    QLabel* MoveLabel = nullptr; // the selected move in words, under the board
    QTreeWidget* MoveList = nullptr;
    QWidget* ChartArea = nullptr;
    TQuorvelRevueChart* Chart = nullptr; // made once the window has been painted
    QProgressBar* Progress = nullptr;
    QFileDialog* OpenDialog = nullptr; // made on first use
    TQuorvelRevuePractice* PracticePanel = nullptr;
    TQuorvelRevuePlayOn* PlayOnPanel = nullptr;
    TQuorvelRevuePuzzlePanel* PuzzlePanel = nullptr;
    TQuorvelRevueSketch* Sketch = nullptr; // the line, the threats and a variation
    QPushButton* GamesBtn = nullptr;       // "Mes parties"
    TQuorvelRevueGamesPanel* GamesPanel = nullptr;
    TQuorvelRevueProgress* ProgressChart = nullptr;
    bool KeyboardAsked = false;
    bool NoticeShown = false;
    QWidget* LastInTabOrder = nullptr; // before the chart, made later
};

} // namespace Quorvel
