// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the review shows over its board besides the game: the perfect continuation of the
// position shown ("Voir la suite") with, on a move below "bon coup", what followed it and what
// the best column kept; the threats ("Menaces"); a free variation played on the board; and
// the position shared as a move string or a picture.

#include <QString>
#include <QWidget>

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
    // Draws over Board what Model's review shows.
    TQuorvelRevueSketch(TQuorvelRevueModel* Model, TQuorvelRevueBoard* Board);
    ~TQuorvelRevueSketch() override;

    // After the board shows the selected position: the variation in its place, then the
    // line and the threats over it. Only in the review.
    void ShowOnBoard();
    // A click on column Column of the board in the review: a variation, or its next move.
    void ColumnChosen(int Column);
    bool InVariation() const { return Variation.Active(); }
    bool DropVariation(); // returns whether there was one
    bool CanPlayOn() const { return Variation.Active() && !Variation.Over(); }
    const TQuorvelRevueVariation& Sketch() const { return Variation; }
    const TQuorvelRevueLine& BoardLine() const { return Line; }
    const TQuorvelRevueLine& KeptLine() const { return BestLine; }

    // The moves of the position shown from the empty board, as quorvel-analyse reads them.
    QString ShownMoves() const;
    // Under the board in a variation: "Variante : à Zoé de jouer", "Variante : Zoé gagne".
    QString VariationStatus() const;
    void CopyMoves();
    // Opens the position of the move string on the clipboard as a game without names.
    void PasteMoves();
    // The board with its labels, to File; false after saying why.
    bool SavePicture(const QString& File);

    QLabel* VariationLabel = nullptr;

signals:
    void variationChanged(); // the form shows the selection again
    void playOnAsked();      // continue the variation in play-on
    void message(const QString& Text);
    void pasted(); // a pasted position is the game shown

private:
    void Decorate();
    void UpdateLines();
    void SaveVariationClick();
    void PictureClick();
    // The selected move when it was below "bon coup" and a variation does not hide it, else 0.
    int BadMoveShown() const;
    TPosition ShownPosition() const;

    TQuorvelRevueModel* Model;
    TQuorvelRevueBoard* Board;
    TQuorvelRevueLine Line;     // from the position shown
    TQuorvelRevueLine BestLine; // after the best column, in place of a move below "bon coup"
    TQuorvelRevueVariation Variation;
    QFileDialog* SaveDialog = nullptr;
    QFileDialog* PictureDialog = nullptr;

    QPushButton* SuiteBtn = nullptr;
    QPushButton* LineBackBtn = nullptr;
    QPushButton* LineOnBtn = nullptr;
    QPushButton* ThreatsBtn = nullptr;
    QPushButton* SaveVariationBtn = nullptr;
    QPushButton* PictureBtn = nullptr;
    QWidget* LinesArea = nullptr; // the two below, while the continuation is shown
    QLabel* PlayedLineLabel = nullptr;
    QLabel* BestLineLabel = nullptr;
};

} // namespace Quorvel
