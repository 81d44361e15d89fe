// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The review window: a saved game replayed with the exact score of every column, the move
// list with its verdicts, the outcome chart and the summary. The review runs on threads of
// its own and fills the window in as moves are scored.

#include <QMainWindow>
#include <QString>

#include <atomic>
#include <thread>
#include <vector>

#include "UQuorvelGlobals.h"
#include "UQuorvelReview.h"

class QFileDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace Quorvel {

class TQuorvelRevueBoard;
class TQuorvelRevueChart;

// The columns of the move list.
enum TMoveListColumn { NumberColumn, PlayerColumn, PlayedColumn, VerdictColumn };

class TQuorvelRevueForm : public QMainWindow {
    Q_OBJECT
public:
    TQuorvelRevueForm();
    ~TQuorvelRevueForm() override;

    // Loads FileName as the game's Open does and starts its review; a file that cannot be
    // read leaves the window as it was, after saying why. Returns whether it was opened.
    bool OpenFile(const QString& FileName);
    void SelectMove(int Number);  // 0..moves: the board after that many moves
    void SelectMistake(int Step); // -1 the previous mistake, +1 the next; none: no change

    // What the window shows, for a mode of it to read.
    QString FileName; // empty until a game is opened
    TGame Game;
    TGameReview Review; // as far as it is scored
    int Selected = 0;   // the board shown is after this many moves
    int ScoredMoves = 0;

    QPushButton* OpenBtn = nullptr;
    QPushButton* CopyBtn = nullptr;
    QLabel* ResultLabel = nullptr;
    QLabel* DecisiveLabel = nullptr;
    TIndexedArray<QLabel*, 1, 2> CountLabels{};
    TQuorvelRevueBoard* BoardView = nullptr;
    QLabel* MoveLabel = nullptr; // the selected move in words, under the board
    QTreeWidget* MoveList = nullptr;
    QWidget* ChartArea = nullptr;
    TQuorvelRevueChart* Chart = nullptr; // made once the window has been painted
    QProgressBar* Progress = nullptr;
    QFileDialog* OpenDialog = nullptr; // made on first use

    void OpenBtnClick();
    void CopyBtnClick();
    void MoveListCurrentItemChanged(QTreeWidgetItem* Current);
    void ChartMoveClick(int Number);
    void ReviewMoveScored(int Generation, const TMoveReview& Move);
    void ReviewFinished(int Generation, const TGameReview& Finished, bool Failed);
    void FormFirstPainted();

protected:
    void closeEvent(QCloseEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    void AddKey(int Key, void (TQuorvelRevueForm::*Handler)(int), int Argument);
    void StepMove(int Step);
    void EdgeMove(int Edge);
    void ShowGame();
    void StartReviewThread();
    void StopReview();
    void UpdateRow(int Number);
    void UpdateSummary();
    void UpdateChart();
    void UpdateChartDescription();
    void ShowSelected();
    QString PlayerName(int Player) const;
    QString MoveText(const TMoveReview& Move) const;
    void ShowError(const QString& Text);

    std::thread Worker;
    std::atomic<bool> Stop = false;
    bool ReviewWaiting = false;     // a game opened before the window was painted
    int Generation = 0;             // of the review running; what an older one posts is dropped
    std::vector<QString> ShownRows; // each row's sentence as shown
};

} // namespace Quorvel
