// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window: toolbar, board picture and status panel, and every command.

#include <QFrame>
#include <QImage>
#include <QMessageBox>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>

#include "UQuorvelCommon.h"
#include "UQuorvelControls.h"

class QFileDialog;
class QLabel;
class QToolButton;

namespace Quorvel {

extern std::uint8_t GameResult; // last judged result; 0 on every new game
extern QRect DisplayRect;       // the board picture's rectangle, set on first show

// Defined in UQuorvelCommon, which the review window links without this form.

// The windows' font: "MS Sans Serif", or a look-alike, at a height in pixels.
QFont WindowFont(int PixelHeight, bool Bold);

// Names are Windows-1252 bytes in the game; these convert them for the screen and back.
// A character Windows-1252 has not becomes "?".
QString FromName(const std::string& Name);
std::string ToName(const QString& Text);

// The file chosen in a file dialog shown modally, or an empty name when it was cancelled.
QString ChosenFile(QFileDialog* Dialog);

// The message box caption: the executable's name up to its first dot, lower case after
// the first letter ("Quorvelgame").
QString ApplicationTitle();

class TQuorvelForm : public QWidget {
    Q_OBJECT
public:
    TQuorvelForm();
    ~TQuorvelForm() override;

    QWidget* ToolBar1 = nullptr;
    QToolButton* NewGameBtn = nullptr;
    QToolButton* PlayersNamesBtn = nullptr;
    QToolButton* OpenGameBtn = nullptr;
    QToolButton* SaveGameBtn = nullptr;
    QToolButton* UndoBtn = nullptr;
    QToolButton* RedoBtn = nullptr;
    QToolButton* QuitBtn = nullptr;
    QFrame* ToolButton1 = nullptr;
    TImage* GameDisplay = nullptr;
    QImage WorkArea; // the empty board, for restoring GameDisplay
    TPanel* Panel1 = nullptr;
    QLabel* CountLabel1 = nullptr;
    QLabel* CountLabel2 = nullptr;
    TImage* BallPlayer1 = nullptr;
    TImage* BallPlayer2 = nullptr;
    QLabel* InfosLabel = nullptr;
    TImage* Arrow = nullptr;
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
    TImage* AddImage(QWidget* Parent, int Left, int Top, int Width,
                     int Height); // in Parent's own coordinates
    void SetBallHints();
    void ShowMessage(const QString& Text, QMessageBox::Icon Icon = QMessageBox::NoIcon);
    void ShowError(const QString& Text);
    bool SessionEnding = false;
};

extern TQuorvelForm* QuorvelForm;

} // namespace Quorvel
