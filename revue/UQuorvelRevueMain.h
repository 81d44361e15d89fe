// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The review window: a saved game replayed with the exact score of every column, the move
// list with its verdicts, the outcome chart and the summary. The review runs on threads of
// its own and fills the window in as moves are scored. Two modes take the place of the
// review beside the board: practice on the mistakes, and play on from the selected move.

#include <QMainWindow>
#include <QString>

#include <atomic>
#include <thread>
#include <vector>

#include "UQuorvelGlobals.h"
#include "UQuorvelReview.h"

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
class TQuorvelRevuePlayOn;
class TQuorvelRevuePractice;

// The columns of the move list.
enum TMoveListColumn { NumberColumn, PlayerColumn, PlayedColumn, VerdictColumn };

// What takes the place of the move list, the chart and the summary.
enum class TRevueMode { Review, Practice, PlayOn };

// A word-wrapped plain-text label in the window's font, added to Layout.
QLabel* AddTextLabel(QLayout* Layout, int PixelHeight, bool Bold);
// The same, as a notification that screen readers speak wherever the focus is, each time it
// is announced.
QLabel* AddNotice(QLayout* Layout, int PixelHeight, bool Bold);
void Announce(QLabel* Notice);
// "Boules jaunes : Zoé ; bleues : Marc", for the modes where the user plays a side.
QString ColoursText(const QString& Player1, const QString& Player2);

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

    // Puts a mode's panel in the place of the review, or the review back as it was.
    void EnterMode(TRevueMode NewMode);
    void LeaveMode();
    QString PlayerName(int Player) const; // as the game shows it
    void ShowError(const QString& Text);  // in a box, as the game shows its errors

    // What the window shows, for a mode of it to read.
    QString FileName; // empty until a game is opened
    TGame Game;
    TGameReview Review; // as far as it is scored
    int Selected = 0;   // the board shown is after this many moves
    int ScoredMoves = 0;
    TRevueMode Mode = TRevueMode::Review;

    QPushButton* OpenBtn = nullptr;
    QPushButton* CopyBtn = nullptr;
    QComboBox* PracticeCombo = nullptr; // whose mistakes: player 1, player 2, both
    QPushButton* PracticeBtn = nullptr;
    QPushButton* PlayOnBtn = nullptr;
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
    TQuorvelRevuePractice* PracticePanel = nullptr;
    TQuorvelRevuePlayOn* PlayOnPanel = nullptr;

    void OpenBtnClick();
    void CopyBtnClick();
    void PracticeBtnClick();
    void PlayOnBtnClick();
    void BoardViewColumnClick(int Column); // and the keys 1..7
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
    void UpdateModeButtons();
    void SetReviewVisible(bool Visible);
    QString MoveText(const TMoveReview& Move) const;

    std::thread Worker;
    std::atomic<bool> Stop = false;
    bool ReviewWaiting = false;     // a game opened before the window was painted
    int Generation = 0;             // of the review running; what an older one posts is dropped
    std::vector<QString> ShownRows; // each row's sentence as shown
};

} // namespace Quorvel
