// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The panel of playing on in the review window: what the model's playing activity says, its
// level and hints, and the commands that ask it to change. The seed is not shown: it is for
// tests and the command line.

#include <QWidget>

#include <cstdint>

#include "UQuorvelLevel.h"
#include "UQuorvelPlayOn.h"

class QComboBox;
class QFileDialog;
class QLabel;
class QPushButton;

namespace Quorvel {

class TQuorvelRevueModel;

// Saves Play as the review saves a game: the dialog offers Offered, and an existing file is
// replaced only after a question; a failure is said in a box over Parent. Returns the file
// saved, empty when none was. Dialog is made on first use.
QString SaveContinuedGame(QWidget* Parent, QFileDialog*& Dialog, const QString& Offered,
                          const TPlayOn& Play);
// The file the user chose in Dialog, Offered offered; an existing one only after the
// question whether to replace it by What ("la variante"). Empty when none was chosen.
QString ChooseSaveFile(QWidget* Parent, QFileDialog*& Dialog, const QString& Offered,
                       const QString& What);

class TQuorvelRevuePlayOn : public QWidget {
    Q_OBJECT
public:
    // Shows the model's playing activity and its settings, and asks them to change.
    explicit TQuorvelRevuePlayOn(TQuorvelRevueModel* Model);
    ~TQuorvelRevuePlayOn() override;

    void Entered(); // shown for a new play: the names in place and the focus on the first box

    // What the model's activity says, for the tests.
    TLevel Level() const;
    bool Playing() const;
    bool Searching() const;
    const TPlayOn& Play() const;
    qint64 SlowestComputerMove() const; // ms from its turn to its move

signals:
    void Message(const QString& Text); // for the status line
    void AnalyseRequested();           // "Analyser cette partie"

private:
    void ShowPlay();
    void SaveBtnClick();

    TQuorvelRevueModel* Model;
    QComboBox* LevelCombo = nullptr;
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
    QPushButton* AnalyseBtn = nullptr; // once the game is over
    QFileDialog* SaveDialog = nullptr; // made on first use
};

} // namespace Quorvel
