// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelControls.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <qdrawutil.h>

namespace Quorvel {

// --- TImage ---------------------------------------------------------------------------

TImage::TImage(QWidget* Parent) : QWidget(Parent) {
    // Without tracking, Qt reports moves only while a button is held; the board needs hover moves
    // to know the column before a click.
    setMouseTracking(true);
}

void TImage::paintEvent(QPaintEvent*) {
    if (!Picture.isNull()) {
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), Picture);
    }
}

void TImage::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() == Qt::LeftButton) {
        Pressed = true;
    }
}

// QWidget's own handler would pass this on to mousePressEvent, and the second release would then
// emit another Click.
void TImage::mouseDoubleClickEvent(QMouseEvent*) {
    Pressed = false; // the second press of a double click is no click of its own
}

void TImage::mouseReleaseEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton || !Pressed) {
        return;
    }
    // Cleared before the signal: a Click handler may open a modal box, whose event loop runs
    // before emit returns.
    Pressed = false;
    // Qt sends the release to the pressed widget even when the pointer has left it, so dragging
    // off cancels the click.
    if (rect().contains(Event->position().toPoint())) {
        emit Click();
    }
}

void TImage::mouseMoveEvent(QMouseEvent* Event) {
    const QPoint pos = Event->position().toPoint();
    emit MouseMove(pos.x(), pos.y());
}

// --- TPanel ---------------------------------------------------------------------------

TPanel::TPanel(QWidget* Parent) : QFrame(Parent) {
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setLineWidth(BorderWidth);
}

void TPanel::paintEvent(QPaintEvent* Event) {
    QFrame::paintEvent(Event);
    QPainter painter(this);
    // On a 280 x 49 panel the bevels measure 276 x 45 and 274 x 43.
    for (int inset : {BorderWidth, BorderWidth + 1}) {
        qDrawShadePanel(&painter, rect().adjusted(inset, inset, -inset, -inset), palette(), false,
                        1);
    }
}

// --- TImageList -----------------------------------------------------------------------

TImageList::TImageList(int ImageWidth, int ImageHeight, const QStringList& Files)
    : Width(ImageWidth), Height(ImageHeight) {
    for (const QString& file : Files) {
        Renderers.push_back(std::make_unique<QSvgRenderer>(file));
    }
}

// Defined here because unique_ptr needs the complete QSvgRenderer, which the header only declares.
TImageList::~TImageList() = default;

QIcon TImageList::Icon(int Index, qreal Ratio) const {
    // Drawn here rather than by Qt's SVG icon plugin, which would cost a plugin load at start.
    QPixmap pixmap(QSize(Width, Height) * Ratio);
    // Set before painting, so that Draw keeps to logical units: 24 x 24 at ratio 2 fills 48 x 48
    // pixels.
    pixmap.setDevicePixelRatio(Ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    Draw(painter, 0, 0, Index);
    painter.end();
    return QIcon(pixmap);
}

void TImageList::Draw(QPainter& Painter, int X, int Y, int Index) const {
    // Index counts from 0 in the order of Files; at() throws for one out of range, a negative one
    // included.
    Renderers.at(static_cast<std::size_t>(Index))->render(&Painter, QRectF(X, Y, Width, Height));
}

} // namespace Quorvel
