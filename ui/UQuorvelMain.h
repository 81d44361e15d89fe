// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window: toolbar, board picture and status panel, and every command.

#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QFileDialog;
class QLabel;
class QSvgRenderer;
class QToolButton;

namespace Quorvel {

extern std::uint8_t GameResult; // last judged result; 0 on every new game
extern QRect DisplayRect;       // the board picture's rectangle, set on first show

// The windows' font: "MS Sans Serif", or a look-alike, at a height in pixels.
QFont WindowFont(int PixelHeight, bool Bold);

// Names are Windows-1252 bytes in the game; these convert them for the screen and back.
// A character Windows-1252 has not becomes "?".
QString FromName(const std::string& Name);
std::string ToName(const QString& Text);

// The message box caption: the executable's name up to its first dot, lower case after
// the first letter ("Quorvelgame").
QString ApplicationTitle();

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
    TImageList(int Width, int Height, const QStringList& Files);
    ~TImageList();
    void Draw(QPainter& Painter, int X, int Y, int Index) const;
    QIcon Icon(int Index, qreal Ratio) const; // drawn at the screen's pixel ratio
    int Width;
    int Height;

private:
    std::vector<std::unique_ptr<QSvgRenderer>> Renderers;
};

class TQuorvelForm : public QWidget {
    Q_OBJECT
public:
    TQuorvelForm();
    ~TQuorvelForm() override;

    QWidget* ToolBar1;
    QToolButton* NewGameBtn;
    QToolButton* PlayersNamesBtn;
    QToolButton* OpenGameBtn;
    QToolButton* SaveGameBtn;
    QToolButton* UndoBtn;
    QToolButton* RedoBtn;
    QToolButton* QuitBtn;
    QFrame* ToolButton1;
    TImage* GameDisplay;
    QImage WorkArea; // the empty board, for restoring GameDisplay
    TPanel* Panel1;
    QLabel* CountLabel1;
    QLabel* CountLabel2;
    TImage* BallPlayer1;
    TImage* BallPlayer2;
    QLabel* InfosLabel;
    TImage* Arrow;
    TImageList EnabledImages;
    TImageList Balls;
    QImage BallPictures[2]; // Balls drawn opaque over an empty hole: redrawing is idempotent
    QFileDialog* OpenDialog1 = nullptr; // made on first use
    QFileDialog* SaveDialog1 = nullptr;

    void FormShow();
    void FormPaint();
    bool FormClose(); // true when the window may close
    void DrawGame();
    void UpdateInfos();
    void NewGame();

    void GameDisplayMouseMove(int X, int Y);
    void GameDisplayClick();
    void NewGameBtnClick();
    void PlayersNamesBtnClick();
    void OpenGameBtnClick();
    void SaveGameBtnClick();
    void UndoBtnClick();
    void RedoBtnClick();
    void QuitBtnClick();

protected:
    void showEvent(QShowEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    QToolButton* AddToolButton(int Left, int Image, const QString& Hint);
    QLabel* AddCountLabel(int Left);
    TImage* AddImage(QWidget* Parent, int Left, int Top, int Width, int Height);
    void SetBallHints();
    void ShowMessage(const QString& Text, QMessageBox::Icon Icon = QMessageBox::NoIcon);
    void ShowError(const QString& Text);
    bool SessionEnding = false;
};

extern TQuorvelForm* QuorvelForm;

} // namespace Quorvel
