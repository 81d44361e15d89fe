// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueBoard.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>

#include "UQuorvelReport.h"

namespace Quorvel {

namespace {

// The artwork's own grid: cells of 40 x 34 units, balls of 32 at (4, 1) in their cell.
constexpr double ArtWidth = 280;
constexpr double ArtHeight = 204;
constexpr double CellWidth = 40;
constexpr double CellHeight = 34;
constexpr double BallLeft = 4;
constexpr double BallTop = 1;
constexpr double BallSize = 32;

const QColor MarkColour(16, 45, 75); // the board's navy

// The colour says the outcome for the player deciding, white on it at 5:1 or more under any
// palette; the best columns are told by a star, the column played by an outline.
QString LabelStyle(int Score, bool Played) {
    QString style = Score > 0   ? "background:#1b6b35;color:white;"
                    : Score < 0 ? "background:#b3261e;color:white;"
                                : "background:#56606b;color:white;";
    style += "border-radius:4px;";
    style += Played ? "border:3px solid palette(text);" : "border:3px solid transparent;";
    return style;
}

// After the words, so that "gagne en 14" keeps to its two lines in a narrow column.
// The cells of every four in a line through the top ball of Column, which may be 0.
std::vector<std::pair<int, int>> FourThrough(const TPosition& P, int Column) {
    const std::uint64_t four = P.FourThrough(Column);
    std::vector<std::pair<int, int>> cells;
    for (int c = 1; c <= ColumnCount; ++c) {
        for (int h = 0; h < TPosition::Height; ++h) {
            if (four & TPosition::Cell(c, h)) {
                cells.emplace_back(c, h);
            }
        }
    }
    return cells;
}

constexpr const char* BestMark = "\u00a0\u2605"; // ★, never alone on a line

} // namespace

TQuorvelRevueBoard::TQuorvelRevueBoard(QWidget* Parent)
    : QWidget(Parent),
      BoardArtwork(std::make_unique<QSvgRenderer>(QString(":/resources/board.svg"))) {
    BallArtwork[0] = std::make_unique<QSvgRenderer>(QString(":/resources/ball1.svg"));
    BallArtwork[1] = std::make_unique<QSvgRenderer>(QString(":/resources/ball2.svg"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName("Plateau");
    setMinimumSize(280, 180);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    for (int c = 1; c <= ColumnCount; ++c) {
        auto* label = new QLabel(this);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        ScoreLabels[c] = label;
    }
    Show(TBoardScene{});
}

TQuorvelRevueBoard::~TQuorvelRevueBoard() = default;

void TQuorvelRevueBoard::Show(const TBoardScene& Scene) {
    Names[0] = Scene.Names[0];
    Names[1] = Scene.Names[1];
    Shown = Scene.Position;
    Last = Scene.LastColumn;
    Status = Scene.Text;
    LineBalls = Scene.Line;
    LineFour = Scene.LineFour;
    MissedCells = Scene.Missed;
    ThreatMarks = Scene.Threats;
    FourCells = Scene.Four ? FourThrough(Shown, Last) : std::vector<std::pair<int, int>>{};
    ShowChoices(Scene.Labels);
    SetScoresVisible(Scene.LabelsShown);
    DrawPosition();
    UpdateDescription();
}

void TQuorvelRevueBoard::ShowChoices(const std::optional<TColumnChoices>& Choices) {
    for (int c = 1; c <= ColumnCount; ++c) {
        QLabel* label = ScoreLabels[c];
        const int score = Choices ? Choices->Scores[c] : NoScore;
        if (score == NoScore) {
            label->clear();
            label->setToolTip(QString());
            label->setStyleSheet(QString());
            // A full column is said so; another waits for its score.
            label->setAccessibleName(Shown.CanPlay(c) ? QString("Colonne %1").arg(c)
                                                      : QString("Colonne %1 : pleine").arg(c));
            label->setAccessibleDescription(QString());
            continue;
        }
        const bool best =
            std::find(Choices->Best.begin(), Choices->Best.end(), c) != Choices->Best.end();
        const bool played = Choices->Played == c;
        // The count for the eye, the exact ball for the tooltip and the screen reader.
        QString sentence = QString::fromStdString(OutcomeSentence(score, Choices->BallsOnBoard));
        if (score != 0) {
            sentence += " (" + QString::fromStdString(OutcomeText(score)) + ")";
        }
        if (best) {
            sentence += QString::fromUtf8(" ; meilleure colonne");
        }
        if (played) {
            sentence += QString::fromUtf8(" ; colonne jouée");
        }
        label->setText(QString::fromStdString(ShortOutcome(score, Choices->BallsOnBoard)) +
                       (best ? QString::fromUtf8(BestMark) : QString()));
        label->setToolTip(sentence);
        label->setStyleSheet(LabelStyle(score, played));
        label->setAccessibleName(QString("Colonne %1 : %2").arg(c).arg(sentence));
        label->setAccessibleDescription(sentence);
    }
}

void TQuorvelRevueBoard::SetScoresVisible(bool Visible) {
    for (int c = 1; c <= ColumnCount; ++c) {
        // Retained size keeps the board where it is.
        QSizePolicy policy = ScoreLabels[c]->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        ScoreLabels[c]->setSizePolicy(policy);
        ScoreLabels[c]->setVisible(Visible);
    }
}

int TQuorvelRevueBoard::ColumnAt(QPoint Point) const {
    if (Point.y() < LabelTop || Point.y() >= Board.bottom() + 1 || Point.x() < Board.left() ||
        Point.x() > Board.right()) {
        return 0;
    }
    return std::clamp((Point.x() - Board.left()) * ColumnCount / std::max(1, Board.width()) + 1, 1,
                      ColumnCount);
}

void TQuorvelRevueBoard::resizeEvent(QResizeEvent*) {
    PlaceBoard();
}

void TQuorvelRevueBoard::PlaceBoard() {
    // The scores' row takes the lines of a font that grows with the board's columns.
    const int gap = 6;
    const double roughCell =
        std::min<double>(width(), std::max(1, height() - 40) * ArtWidth / ArtHeight) / ColumnCount;
    const int fontPixels = std::clamp(static_cast<int>(roughCell / 5.6), 10, 16);
    // Two lines ("gagne en" over "14 ★"), three where a column is too narrow for that.
    QFont labelFont = font();
    labelFont.setPixelSize(fontPixels);
    const int lines =
        QFontMetrics(labelFont).horizontalAdvance("gagne en") + 10 <= roughCell - 4 ? 2 : 3;
    LabelHeight = lines * QFontMetrics(labelFont).lineSpacing() + 10;
    const double room = std::max(1, height() - LabelHeight - gap);
    // Whole cells, so that the artwork's one cell drawn once tiles the board exactly.
    CellSize.setWidth(std::max(
        4, static_cast<int>(std::min<double>(width(), room * ArtWidth / ArtHeight) / ColumnCount)));
    CellSize.setHeight(static_cast<int>(std::lround(CellSize.width() * CellHeight / CellWidth)));
    const int boardWidth = CellSize.width() * ColumnCount;
    const int boardHeight = CellSize.height() * RowCount;
    const int top = std::max(0, (height() - LabelHeight - gap - boardHeight) / 2);
    LabelTop = top;
    Board = QRect((width() - boardWidth) / 2, top + LabelHeight + gap, boardWidth, boardHeight);

    const double cell = boardWidth / static_cast<double>(ColumnCount);
    // The board came out narrower than guessed (a small screen, the lines shown over it): a
    // smaller font rather than "gagne" broken inside the word.
    QFont font = this->font();
    int pixels = fontPixels;
    font.setPixelSize(pixels);
    while (pixels > 7 && QFontMetrics(font).horizontalAdvance("gagne") + 8 > cell - 4) {
        font.setPixelSize(--pixels);
    }
    for (int c = 1; c <= ColumnCount; ++c) {
        const int left = Board.left() + static_cast<int>((c - 1) * cell);
        const int right = Board.left() + static_cast<int>(c * cell);
        ScoreLabels[c]->setFont(font);
        ScoreLabels[c]->setGeometry(left + 2, LabelTop, right - left - 4, LabelHeight);
    }
    EmptyBoard = QImage();
    DrawPosition();
}

void TQuorvelRevueBoard::DrawPosition() {
    const qreal ratio = devicePixelRatioF();
    if (Board.isEmpty()) {
        return; // not laid out yet
    }
    if (EmptyBoard.isNull() || EmptyBoard.devicePixelRatio() != ratio) {
        // The board's top left cell from the artwork, then copies of it: every cell of the
        // artwork is the same, and drawing its 42 gradients would cost most of start-up.
        const QSize cell(static_cast<int>(std::lround(CellSize.width() * ratio)),
                         static_cast<int>(std::lround(CellSize.height() * ratio)));
        QImage cellImage(cell, QImage::Format_ARGB32_Premultiplied);
        cellImage.fill(Qt::transparent);
        {
            QPainter cellPainter(&cellImage);
            BoardArtwork->setViewBox(QRectF(0, 0, CellWidth, CellHeight));
            BoardArtwork->render(&cellPainter, QRectF(QPointF(0, 0), QSizeF(cell)));
        }
        EmptyBoard = QImage(cell.width() * ColumnCount, cell.height() * RowCount,
                            QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&EmptyBoard);
            for (int c = 0; c < ColumnCount; ++c) {
                for (int r = 0; r < RowCount; ++r) {
                    painter.drawImage(QPoint(c * cell.width(), r * cell.height()), cellImage);
                }
            }
        }
        EmptyBoard.setDevicePixelRatio(ratio);
        const double scale = CellSize.width() / CellWidth;
        const QSize ball = QSizeF(BallSize * scale, BallSize * scale).toSize() * ratio;
        for (int i = 0; i < 2; ++i) {
            BallImages[i] = QImage(ball, QImage::Format_ARGB32_Premultiplied);
            BallImages[i].setDevicePixelRatio(ratio);
            BallImages[i].fill(Qt::transparent);
            QPainter ballPainter(&BallImages[i]);
            BallArtwork[i]->render(&ballPainter,
                                   QRectF(QPointF(0, 0), BallImages[i].deviceIndependentSize()));
        }
    }

    Image = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    Image.setDevicePixelRatio(ratio);
    Image.fill(palette().color(QPalette::Window));
    QPainter painter(&Image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(QRectF(Board), EmptyBoard);
    const double scale = CellSize.width() / CellWidth;
    for (int c = 1; c <= ColumnCount; ++c) {
        for (int h = 0; h < TPosition::Height; ++h) {
            const int owner = Shown.CellOwner(c, h);
            if (owner == 0) {
                continue;
            }
            const QPointF corner(Board.left() + (c - 1) * CellSize.width() + BallLeft * scale,
                                 Board.top() + (TPosition::Height - 1 - h) * CellSize.height() +
                                     BallTop * scale);
            painter.drawImage(corner, BallImages[owner - 1]);
            const bool last = c == Last && h == Shown.ColumnHeight(c) - 1;
            if (last) {
                const QPointF centre = corner + QPointF(BallSize, BallSize) * scale / 2;
                const double radius = BallSize * scale * 0.17;
                painter.setPen(QPen(Qt::white, std::max(1.5, radius / 3)));
                painter.setBrush(MarkColour);
                painter.drawEllipse(centre, radius, radius);
            }
        }
    }
    DrawMarks(painter); // under the rings, which may go round a line's balls
    // The winning four: a ring round each of its balls, in the text's colour of the palette
    // and white, so that it shows on either ball.
    // A line shown to its four has it ringed the same way.
    std::vector<std::pair<int, int>> rings = FourCells;
    if (LineFour && !LineBalls.empty()) {
        TPosition end = Shown;
        for (const TLineBall& ball : LineBalls) {
            end.Play(ball.Column);
        }
        const std::vector<std::pair<int, int>> four = FourThrough(end, LineBalls.back().Column);
        rings.insert(rings.end(), four.begin(), four.end());
    }
    for (const auto& [c, h] : rings) {
        const QPointF centre(Board.left() + (c - 1) * CellSize.width() +
                                 (BallLeft + BallSize / 2) * scale,
                             Board.top() + (TPosition::Height - 1 - h) * CellSize.height() +
                                 (BallTop + BallSize / 2) * scale);
        const double radius = BallSize * scale * 0.47;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, std::max(3.0, radius / 4)));
        painter.drawEllipse(centre, radius, radius);
        painter.setPen(QPen(MarkColour, std::max(1.5, radius / 8)));
        painter.drawEllipse(centre, radius, radius);
    }
    painter.end();
    update();
}

void TQuorvelRevueBoard::DrawMarks(QPainter& Painter) {
    const double scale = CellSize.width() / CellWidth;
    const auto centreOf = [&](int C, int H) {
        return QPointF(Board.left() + (C - 1) * CellSize.width() +
                           (BallLeft + BallSize / 2) * scale,
                       Board.top() + (TPosition::Height - 1 - H) * CellSize.height() +
                           (BallTop + BallSize / 2) * scale);
    };
    // Where the selected move's best column would have put its ball: a dashed navy ring
    // edged in white, on the empty cell.
    for (const auto& [c, h] : MissedCells) {
        const QPointF centre = centreOf(c, h);
        const double radius = BallSize * scale * 0.36;
        Painter.setBrush(Qt::NoBrush);
        Painter.setPen(QPen(Qt::white, std::max(3.0, radius / 3.5)));
        Painter.drawEllipse(centre, radius, radius);
        Painter.setPen(QPen(MarkColour, std::max(1.5, radius / 7), Qt::DashLine));
        Painter.drawEllipse(centre, radius, radius);
    }
    // A line's balls a little faded, so that they are never taken for the game's, each with
    // its number white on a navy disc edged in white: it reads on either ball and palette.
    QFont font = this->font();
    font.setBold(true);
    font.setPixelSize(std::max(8, static_cast<int>(BallSize * scale * 0.36)));
    Painter.setFont(font);
    const QFontMetricsF metrics(font);
    for (const TLineBall& ball : LineBalls) {
        const QPointF centre = centreOf(ball.Column, ball.Height);
        const QPointF corner = centre - QPointF(BallSize, BallSize) * scale / 2;
        Painter.setOpacity(0.7);
        Painter.drawImage(corner, BallImages[ball.Player - 1]);
        Painter.setOpacity(1);
        const double disc = BallSize * scale * 0.27;
        Painter.setPen(QPen(Qt::white, std::max(1.5, disc / 6)));
        Painter.setBrush(MarkColour);
        Painter.drawEllipse(centre, disc, disc);
        const QString number = QString::number(ball.Number);
        QPainterPath text;
        text.addText(centre + QPointF(-metrics.horizontalAdvance(number) / 2,
                                      (metrics.ascent() - metrics.descent()) / 2),
                     font, number);
        Painter.fillPath(text, Qt::white);
    }
    // Threats in their player's colour, the first player's ring outside the second's so that
    // a cell both threaten shows both; the stronger, the thicker and the fuller.
    const QColor colours[2] = {QColor(240, 190, 0), QColor(40, 110, 220)};
    for (const TThreatMark& mark : ThreatMarks) {
        const QPointF centre = centreOf(mark.Column, mark.Height);
        const double radius = BallSize * scale * (mark.Player == 1 ? 0.42 : 0.28);
        QColor fill = colours[mark.Player - 1];
        fill.setAlphaF(mark.Strength == 1 ? 0.0 : mark.Strength == 2 ? 0.45 : 0.85);
        Painter.setBrush(fill);
        const double width = std::max(1.5, radius * (mark.Strength == 1 ? 0.12 : 0.25));
        if (mark.Strength >= 3) {
            Painter.setPen(QPen(Qt::white, width * 2));
            Painter.drawEllipse(centre, radius, radius);
        }
        Painter.setPen(QPen(colours[mark.Player - 1], width,
                            mark.Strength == 1 ? Qt::DashLine : Qt::SolidLine));
        Painter.drawEllipse(centre, radius, radius);
    }
    Painter.setBrush(Qt::NoBrush);
}

void TQuorvelRevueBoard::UpdateDescription() {
    // As the game describes its board: the balls of each column from the bottom up.
    QStringList parts{"Boules jaunes : " + Names[0], "Boules bleues : " + Names[1],
                      "Colonnes de bas en haut"};
    for (int c = 1; c <= ColumnCount; ++c) {
        QStringList balls;
        for (int h = 0; h < Shown.ColumnHeight(c); ++h) {
            balls << (Shown.CellOwner(c, h) == 1 ? QString("jaune") : QString("bleue"));
        }
        parts << QString("Colonne %1 : %2")
                     .arg(c)
                     .arg(balls.isEmpty() ? QString("vide") : balls.join(", "));
    }
    // What is drawn over the balls, before the status that ends the description.
    if (!LineBalls.empty()) {
        QStringList columns;
        for (const TLineBall& ball : LineBalls) {
            columns << QString::number(ball.Column);
        }
        parts << QString::fromUtf8("Suite en boules pâles : ") + columns.join(", ");
    }
    if (!MissedCells.empty()) {
        QStringList columns;
        for (const auto& [c, h] : MissedCells) {
            columns << QString::number(c);
        }
        parts << QString::fromUtf8("Case de la meilleure colonne manquée : ") + columns.join(", ");
    }
    if (!ThreatMarks.empty()) {
        QStringList threats;
        for (const TThreatMark& mark : ThreatMarks) {
            threats << QString::fromUtf8("%1 colonne %2 rangée %3%4")
                           .arg(mark.Player == 1 ? "jaune" : "bleue")
                           .arg(mark.Column)
                           .arg(RowCount - mark.Height)
                           .arg(mark.Strength == 4   ? QString::fromUtf8(", à regarder")
                                : mark.Strength == 3 ? QString::fromUtf8(", laissée ouverte")
                                : mark.Strength == 2 ? QString::fromUtf8(", jouable")
                                                     : QString());
        }
        parts << QString::fromUtf8("Menaces : ") + threats.join(" ; ");
    }
    if (!Status.isEmpty()) {
        parts << Status;
    }
    setAccessibleDescription(parts.join(". "));
}

void TQuorvelRevueBoard::paintEvent(QPaintEvent* Event) {
    if (Image.devicePixelRatio() != devicePixelRatioF() ||
        Image.size() != size() * devicePixelRatioF()) {
        PlaceBoard(); // moved to a screen of another pixel ratio
    }
    QPainter painter(this);
    const QRect area = Event->rect();
    const qreal ratio = Image.devicePixelRatio();
    painter.drawImage(area, Image,
                      QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
    if (!WasPainted) {
        WasPainted = true;
        emit FirstPainted();
    }
}

void TQuorvelRevueBoard::mousePressEvent(QMouseEvent* Event) {
    PressedColumn = Event->button() == Qt::LeftButton ? ColumnAt(Event->position().toPoint()) : 0;
}

void TQuorvelRevueBoard::mouseReleaseEvent(QMouseEvent* Event) {
    const int column = ColumnAt(Event->position().toPoint());
    if (Event->button() == Qt::LeftButton && column != 0 && column == PressedColumn) {
        emit ColumnClicked(column);
    }
    PressedColumn = 0;
}

} // namespace Quorvel
