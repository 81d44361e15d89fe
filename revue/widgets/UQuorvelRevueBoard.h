// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The board of the review window: the scene the model hands it, drawn from the game's artwork
// into an off-screen picture at the screen's pixel ratio: any position, the last ball marked,
// the labels over the columns, a line's faded balls, the threats and the four.

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "UQuorvelBoardSize.h"
#include "UQuorvelPosition.h"
#include "UQuorvelRevueScene.h"
#include "UQuorvelSolver.h"

class QLabel;
class QSvgRenderer;

namespace Quorvel {

class TQuorvelRevueBoard : public QWidget {
    Q_OBJECT
public:
    explicit TQuorvelRevueBoard(QWidget* Parent);
    ~TQuorvelRevueBoard() override;

    // Draws Scene: its one input, from the model.
    void Show(const TBoardScene& Scene);

    const TPosition& Position() const { return Shown; }
    int LastColumn() const { return Last; }
    // The marked four's cells: column 1..7, height 0..5.
    const std::vector<std::pair<int, int>>& Four() const { return FourCells; }
    QLabel* ScoreLabel(int Column) const { return ScoreLabels[Column]; }
    const QImage& Picture() const { return Image; } // the whole widget at the screen's ratio
    const std::vector<TLineBall>& LineShown() const { return LineBalls; }
    const std::vector<std::pair<int, int>>& MissedShown() const { return MissedCells; }
    const std::vector<TThreatMark>& ThreatsShown() const { return ThreatMarks; }
    QRect BoardRect() const { return Board; }
    int ColumnAt(QPoint Point) const; // 1..7 over a column of the board or its score, else 0

    bool Painted() const { return WasPainted; } // on the screen at least once

signals:
    void ColumnClicked(int Column);
    void FirstPainted();

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    void ShowChoices(const std::optional<TColumnChoices>& Choices);
    // Hidden labels keep their place, so that the board does not move.
    void SetScoresVisible(bool Visible);
    void PlaceBoard();
    void DrawPosition();
    void DrawMarks(QPainter& Painter);
    void UpdateDescription();

    TPosition Shown;
    int Last = 0;
    std::vector<std::pair<int, int>> FourCells;
    std::vector<TLineBall> LineBalls;
    bool LineFour = false;
    std::vector<std::pair<int, int>> MissedCells; // the best the selected move missed
    std::vector<TThreatMark> ThreatMarks;
    TIndexedArray<QLabel*, 1, ColumnCount> ScoreLabels{};
    QImage Image;
    bool WasPainted = false;
    std::unique_ptr<QSvgRenderer> BoardArtwork;
    std::unique_ptr<QSvgRenderer> BallArtwork[2];
    QImage EmptyBoard; // the board's artwork alone, at Board's size
    QImage BallImages[2];
    QRect Board;      // where the board is drawn
    QSize CellSize;   // of one cell of it, whole pixels
    int LabelTop = 0; // the scores' row
    int LabelHeight = 0;
    int PressedColumn = 0;
    QString Status;
    QString Names[2];
};

} // namespace Quorvel
