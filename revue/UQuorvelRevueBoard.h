// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The board of the review window: any position, drawn from the game's artwork into an
// off-screen picture at the screen's pixel ratio, the last ball marked, and over each column
// the score of that column for the side to move.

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
#include "UQuorvelRevueModel.h"
#include "UQuorvelSolver.h"

class QLabel;
class QSvgRenderer;

namespace Quorvel {

// Drawn over the position shown until the next ShowPosition: a line's balls, faded and
// numbered in their order, and the cells where a player would make four.
struct TLineBall {
    int Column = 0; // 1..7
    int Height = 0; // 0..5 from the bottom
    int Player = 0; // 1 or 2
    int Number = 0; // 1 for the line's first move
};
struct TThreatMark {
    int Column = 0;
    int Height = 0;
    int Player = 0;
    int Strength = 1; // 1 a threat, 2 one playable now, 3 the one a move left open
};

class TQuorvelRevueBoard : public QWidget {
    Q_OBJECT
public:
    explicit TQuorvelRevueBoard(QWidget* Parent);
    ~TQuorvelRevueBoard() override;

    // Shows P, any position; LastColumn 1..7 marks the top ball of that column as the last
    // played, 0 marks none. Status ends the board's spoken description.
    void ShowPosition(const TPosition& P, int LastColumn, const QString& Status);
    // The column scores for the side to move in the position shown (NoScore over a full
    // column), or none while they are not known.
    void ShowScores(const std::optional<TColumnScores>& Scores);
    // The scores of one decision over the columns: the colour says the outcome, a star the
    // best columns and an outline the column played; none while not known.
    void ShowChoices(const std::optional<TColumnChoices>& Choices);
    // Marks the four in a line through the last ball, when there is one.
    void ShowFour(bool Shown);
    void ShowLine(const std::vector<TLineBall>& Balls);
    void ShowThreats(const std::vector<TThreatMark>& Marks);
    // Hidden scores keep their place, so that the board does not move.
    void SetScoresVisible(bool Visible);
    void SetNames(const QString& Player1, const QString& Player2);

    const TPosition& Position() const { return Shown; }
    int LastColumn() const { return Last; }
    // The marked four's cells: column 1..7, height 0..5.
    const std::vector<std::pair<int, int>>& Four() const { return FourCells; }
    QLabel* ScoreLabel(int Column) const { return ScoreLabels[Column]; }
    const QImage& Picture() const { return Image; } // the whole widget at the screen's ratio
    const std::vector<TLineBall>& LineShown() const { return LineBalls; }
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
    void PlaceBoard();
    void DrawPosition();
    void DrawMarks(QPainter& Painter);
    void UpdateDescription();

    TPosition Shown;
    int Last = 0;
    std::vector<std::pair<int, int>> FourCells;
    std::vector<TLineBall> LineBalls;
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
