// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The review's panel over its board: "Voir la suite", its steps and what the lines say,
// "Menaces", the variation's words and its save, and the position shared as a move string or
// a picture. What they show is the model's reviewing activity.

#include <QString>
#include <QWidget>

#include "UQuorvelRevueControls.h"
#include "UQuorvelRevueLine.h"
#include "UQuorvelRevueVariation.h"

class QFileDialog;
class QLabel;
class QPushButton;

namespace Quorvel {

class TQuorvelRevueBoard;
class TQuorvelRevueModel;

class TQuorvelRevueSketch : public QWidget {
    Q_OBJECT
public:
    // Shows what the model's reviewing activity draws over Board and asks it to change;
    // saves Board as a picture.
    TQuorvelRevueSketch(TQuorvelRevueModel* Model, TQuorvelRevueBoard* Board);
    ~TQuorvelRevueSketch() override;

    // The activity's, for the tests.
    bool InVariation() const;
    bool DropVariation(); // returns whether there was one
    const TQuorvelRevueVariation& Sketch() const;
    const TQuorvelRevueLine& BoardLine() const;
    const TQuorvelRevueLine& KeptLine() const;

    // The moves of the position shown from the empty board, as quorvel-analyse reads them.
    QString ShownMoves() const;
    void CopyMoves();
    // Opens the position of the move string on the clipboard as a game without names.
    void PasteMoves();
    // The board with its labels, to File; false after saying why.
    bool SavePicture(const QString& File);

    QLabel* VariationLabel = nullptr;

signals:
    void message(const QString& Text);
    void pasted(); // a pasted position is the game shown

private:
    void ShowState();
    void SaveVariationClick();
    void PictureClick();

    TQuorvelRevueModel* Model;
    TQuorvelRevueBoard* Board;
    QFileDialog* SaveDialog = nullptr;
    QFileDialog* PictureDialog = nullptr;

    QPushButton* SuiteBtn = nullptr;
    TLineSteps LineSteps; // the continuation one ball at a time
    QPushButton* ThreatsBtn = nullptr;
    QPushButton* SaveVariationBtn = nullptr;
    QPushButton* PictureBtn = nullptr;
    QWidget* LinesArea = nullptr; // the two below, while the continuation is shown
    QLabel* PlayedLineLabel = nullptr;
    QLabel* BestLineLabel = nullptr;
};

} // namespace Quorvel
