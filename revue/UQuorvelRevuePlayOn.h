// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Playing on in the review window from the selected move: by hand, or against perfect play.
// Searches run on a thread of the panel's own, so that the window never waits for one.

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

#include "UQuorvelPlayOn.h"

class QComboBox;
class QFileDialog;
class QLabel;
class QPushButton;

namespace Quorvel {

class TQuorvelRevueForm;

class TQuorvelRevuePlayOn : public QWidget {
    Q_OBJECT
public:
    explicit TQuorvelRevuePlayOn(TQuorvelRevueForm* Form);
    ~TQuorvelRevuePlayOn() override;

    // Plays on after the first Start moves of Game; the computer takes the side not to move.
    void Start(const TGame& Game, int Start);
    void ColumnChosen(int Column); // 1..7, a click on the board or a key: the user's move
    // Raises the stop flag and joins the search: none runs afterwards, none is played.
    void StopSearch();
    bool Searching() const { return Worker.joinable(); }

    TPlayOn PlayOn;
    std::optional<TColumnScores> Scores; // of PlayOn.Position, once searched
    qint64 SlowestComputerMove = 0;      // ms from the computer's turn to its move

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
    QTimer ThinkingTimer;

    void ComputerComboCurrentIndexChanged(int Index);
    void UndoBtnClick();
    void HintsBtnToggled(bool Checked);
    void SaveBtnClick();
    void EndBtnClick();
    void ThinkingTimerTimeout();
    // Found is empty when the search could not be made.
    void SearchFinished(int SearchGeneration, const TPosition& Searched,
                        const std::optional<TColumnScores>& Found);

private:
    // The position in play on the board, its status and the commands; ComputerMove is the
    // column the computer has just played, 0 for none. Starts the search it needs.
    void ShowPlay(int ComputerMove, bool AnnounceStatus);
    void ShowHints();
    void UpdateSearch();

    TQuorvelRevueForm* Form;
    std::unique_ptr<TSolver> Solver; // made by the first search, its table kept for the next
    std::thread Worker;
    std::atomic<bool> Stop = false;
    int Generation = 0; // of the search running; what an older one posts is dropped
    std::uint64_t SearchedKey = 0;
    QElapsedTimer SearchClock;
};

} // namespace Quorvel
