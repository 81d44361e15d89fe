// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The toolkit's picture control, panel and image list, as the windows use them.

#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class QPainter;
class QSvgRenderer;

namespace Quorvel {

// A picture control: shows its off-screen Picture and reports clicks and mouse moves.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* Parent);
    QImage Picture; // null, or the control's logical size at the screen's pixel ratio

signals:
    void Click(); // left press and release over the picture; a double click counts once
    void MouseMove(int X, int Y);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;

private:
    bool Pressed = false;
};

// A panel with a sunken two-pixel border and two raised one-pixel bevels inside it.
class TPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int BorderWidth = 2; // children are placed inside the border
    explicit TPanel(QWidget* Parent);

protected:
    void paintEvent(QPaintEvent* Event) override;
};

// Pictures of one size, drawn from SVG so that they stay sharp at any pixel ratio.
class TImageList {
public:
    TImageList(int ImageWidth, int ImageHeight, const QStringList& Files);
    ~TImageList();
    void Draw(QPainter& Painter, int X, int Y, int Index) const;
    QIcon Icon(int Index, qreal Ratio) const; // drawn at the screen's pixel ratio
    int Width;
    int Height;

private:
    std::vector<std::unique_ptr<QSvgRenderer>> Renderers;
};

} // namespace Quorvel
