// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelMain.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSvgRenderer>
#include <QToolButton>

#include <exception>
#include <tuple>

#include "UQuorvelGameProcess.h"
#include "UQuorvelGetGameResult.h"
#include "UQuorvelGlobals.h"
#include "UQuorvelPlayers.h"
#include "UQuorvelRWFile.h"

namespace Quorvel {

std::uint8_t GameResult = 0;
QRect DisplayRect;
TQuorvelForm* QuorvelForm = nullptr;

namespace {

constexpr int ClientWidth = 280;
constexpr int ClientHeight = 287;
constexpr int ToolBarHeight = 34;
constexpr int BoardWidth = 280;
constexpr int BoardHeight = 204;
constexpr int PanelHeight = 49;
constexpr int ArrowLeftPlayer1 = 56;
constexpr int ArrowLeftPlayer2 = 192;
const QColor StatusBackground(0, 0, 128);

// Turn-arrow images in EnabledImages, after the seven button images.
constexpr int ArrowImagePlayer1 = 7;

// A name may hold "<" or "&": tooltips are otherwise taken as rich text.
QString PlainToolTip(const QString& Text) {
    return Qt::mightBeRichText(Text) ? "<p style='white-space:pre'>" + Text.toHtmlEscaped() + "</p>"
                                     : Text;
}

QString PlayerName(int Player) {
    return FromName(Player == 0 ? Player1Name : Player2Name);
}

QString TurnText(int Player) {
    return PlayerName(Player) + QStringLiteral(" à vous");
}

// What a screen reader says of the board: the balls of each column from the bottom up, then
// Status, the status line's text.
QString BoardDescription(const QString& Status) {
    QStringList parts{QStringLiteral("Boules jaunes : ") + PlayerName(0),
                      QStringLiteral("Boules bleues : ") + PlayerName(1),
                      QStringLiteral("Colonnes de bas en haut")};
    for (int c = 1; c <= ColumnCount; ++c) {
        QStringList balls;
        for (int r = RowCount; r >= 1; --r) {
            if (Board[c][r] != 0) {
                balls << (Board[c][r] == 1 ? QStringLiteral("jaune") : QStringLiteral("bleue"));
            }
        }
        parts << QStringLiteral("Colonne %1 : %2")
                     .arg(c)
                     .arg(balls.isEmpty() ? QStringLiteral("vide") : balls.join(", "));
    }
    parts << Status;
    return parts.join(". ");
}

// The main window as screen readers see it: a frame (Qt would present a plain top-level
// widget as a filler) whose description is the status line, read out when it is activated.
// The description is read live, so it sends no change events of its own.
class TFormAccessible : public QAccessibleWidget {
public:
    explicit TFormAccessible(TQuorvelForm* Form) : QAccessibleWidget(Form, QAccessible::Window) {}
    QString text(QAccessible::Text Kind) const override {
        if (Kind == QAccessible::Description) {
            return static_cast<TQuorvelForm*>(widget())->InfosLabel->text();
        }
        return QAccessibleWidget::text(Kind);
    }
};

// The status line as a notification named by its text. Screen readers ignore a label's new
// text, and Qt 6.4 sends a description change without the new text; a notification that is
// shown is spoken wherever the focus is. See AnnounceStatus.
class TStatusAccessible : public QAccessibleWidget {
public:
    explicit TStatusAccessible(QLabel* Label)
        : QAccessibleWidget(Label, QAccessible::Notification) {}
    QString text(QAccessible::Text Kind) const override {
        return Kind == QAccessible::Name ? static_cast<QLabel*>(widget())->text()
                                         : QAccessibleWidget::text(Kind);
    }
};

constexpr const char* StatusName = "InfosLabel";

QAccessibleInterface* AccessibleRole(const QString& ClassName, QObject* Object) {
    if (!Object || !Object->isWidgetType()) {
        return nullptr;
    }
    if (ClassName == QLatin1String("Quorvel::TQuorvelForm")) {
        return new TFormAccessible(static_cast<TQuorvelForm*>(Object));
    }
    if (ClassName == QLatin1String("QLabel") && Object->objectName() == StatusName) {
        return new TStatusAccessible(static_cast<QLabel*>(Object));
    }
    if (ClassName == QLatin1String("Quorvel::TImage")) { // a picture, spoken by its name
        return new QAccessibleWidget(static_cast<QWidget*>(Object), QAccessible::Graphic);
    }
    return nullptr;
}

// Tells screen readers the status line's text, changed or not: its notification is shown
// again.
void AnnounceStatus(QLabel* Status) {
    QAccessibleEvent shown(Status, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

// A picture of Width x Height logical pixels at the screen's pixel ratio, filled with Fill.
QImage BlankPicture(int Width, int Height, qreal Ratio, const QColor& Fill) {
    QImage picture(QSize(Width, Height) * Ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(Ratio);
    picture.fill(Fill);
    return picture;
}

// Renders an SVG file over the whole of Picture.
void DrawSvg(QImage& Picture, const QString& File) {
    QPainter painter(&Picture);
    QSvgRenderer(File).render(&painter, QRectF(QPointF(0, 0), Picture.deviceIndependentSize()));
}

// The file dialog for Mode, made on first use (it is the costliest part of start-up) and
// kept, so that it remembers where it was.
QFileDialog* FileDialog(QFileDialog*& Dialog, QWidget* Parent, QFileDialog::AcceptMode Mode) {
    if (!Dialog) {
        Dialog = new QFileDialog(Parent);
        Dialog->setNameFilter("Quorvel (*.QRV)");
        Dialog->setFileMode(QFileDialog::AnyFile); // a missing file fails in the load
        Dialog->setAcceptMode(Mode);
        Dialog->setOption(QFileDialog::DontConfirmOverwrite);
    }
    return Dialog;
}

// Places Box in the middle of the screen instead of over its parent.
void CentreOnScreen(QWidget* Box) {
    const QRect screen = Box->screen()->availableGeometry();
    Box->adjustSize();
    Box->move(screen.center() - QPoint(Box->width() / 2, Box->height() / 2));
}

} // namespace

// --- TQuorvelForm: building the window ------------------------------------------------

TQuorvelForm::TQuorvelForm()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      EnabledImages(24, 24,
                    {":/resources/newgame.svg", ":/resources/players.svg", ":/resources/save.svg",
                     ":/resources/undo.svg", ":/resources/redo.svg", ":/resources/quit.svg",
                     ":/resources/open.svg", ":/resources/arrowleft.svg",
                     ":/resources/arrowright.svg"}),
      Balls(32, 32, {":/resources/ball1.svg", ":/resources/ball2.svg"}) {
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "DejaVu Sans", "Sans Serif"});
    QAccessible::installFactory(AccessibleRole); // once: Qt keeps no duplicates
    setObjectName("QuorvelForm");
    setWindowTitle("Quorvel");
    setFixedSize(ClientWidth, ClientHeight);
    move(382, 187);
    setFont(WindowFont(11, false));
    setAttribute(Qt::WA_StaticContents);

    ToolBar1 = new QWidget(this);
    ToolBar1->setGeometry(0, 0, ClientWidth, ToolBarHeight);
    NewGameBtn = AddToolButton(0, 0, "Nouvelle partie");
    PlayersNamesBtn = AddToolButton(31, 1, "Joueurs");
    OpenGameBtn = AddToolButton(62, 6, "Ouvrir une partie");
    SaveGameBtn = AddToolButton(93, 2, "Sauvegarder la partie");
    UndoBtn = AddToolButton(124, 3, "Annuler");
    RedoBtn = AddToolButton(155, 4, "Refaire");
    QuitBtn = AddToolButton(186, 5, "Quitter");
    ToolButton1 = new QFrame(ToolBar1);
    ToolButton1->setGeometry(217, 2, 8, 30);
    ToolButton1->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    connect(NewGameBtn, &QToolButton::clicked, this, &TQuorvelForm::NewGameBtnClick);
    connect(PlayersNamesBtn, &QToolButton::clicked, this, &TQuorvelForm::PlayersNamesBtnClick);
    connect(OpenGameBtn, &QToolButton::clicked, this, &TQuorvelForm::OpenGameBtnClick);
    connect(SaveGameBtn, &QToolButton::clicked, this, &TQuorvelForm::SaveGameBtnClick);
    connect(UndoBtn, &QToolButton::clicked, this, &TQuorvelForm::UndoBtnClick);
    connect(RedoBtn, &QToolButton::clicked, this, &TQuorvelForm::RedoBtnClick);
    connect(QuitBtn, &QToolButton::clicked, this, &TQuorvelForm::QuitBtnClick);

    const qreal ratio = devicePixelRatioF();
    GameDisplay = AddImage(this, 0, ToolBarHeight, BoardWidth, BoardHeight);
    GameDisplay->setAccessibleName("Plateau"); // its description is the position
    // Opaque: its own repaints never reach the form's paint, so drawing cannot loop.
    GameDisplay->setAttribute(Qt::WA_OpaquePaintEvent);
    GameDisplay->Picture = BlankPicture(BoardWidth, BoardHeight, ratio, Qt::black);
    DrawSvg(GameDisplay->Picture, ":/resources/board.svg");
    WorkArea = GameDisplay->Picture.copy();
    for (int i = 0; i < 2; ++i) {
        BallPictures[i] =
            WorkArea.copy(QRectF(4 * ratio, 1 * ratio, 32 * ratio, 32 * ratio).toRect());
        QPainter painter(&BallPictures[i]);
        Balls.Draw(painter, 0, 0, i);
    }
    connect(GameDisplay, &TImage::MouseMove, this, &TQuorvelForm::GameDisplayMouseMove);
    connect(GameDisplay, &TImage::Click, this, &TQuorvelForm::GameDisplayClick);

    Panel1 = new TPanel(this);
    Panel1->setGeometry(0, ClientHeight - PanelHeight, ClientWidth, PanelHeight);
    CountLabel1 = AddCountLabel(32);
    CountLabel2 = AddCountLabel(248);
    BallPlayer1 = AddImage(Panel1, TPanel::BorderWidth + 8, TPanel::BorderWidth + 4, 20, 20);
    BallPlayer2 = AddImage(Panel1, TPanel::BorderWidth + 224, TPanel::BorderWidth + 4, 20, 20);
    for (auto [image, file, name] :
         {std::tuple{BallPlayer1, ":/resources/smallball1.svg", "Boule jaune"},
          std::tuple{BallPlayer2, ":/resources/smallball2.svg", "Boule bleue"}}) {
        image->Picture = BlankPicture(20, 20, ratio, Qt::transparent);
        DrawSvg(image->Picture, file);
        image->setAccessibleName(name);
    }
    // Named before it has a text: Qt keeps the first accessible interface it makes for it.
    InfosLabel = new QLabel(Panel1);
    InfosLabel->setObjectName(StatusName);
    InfosLabel->setText("Hello");
    InfosLabel->setGeometry(TPanel::BorderWidth + 2, TPanel::BorderWidth + 27, 272, 16);
    InfosLabel->setTextFormat(Qt::PlainText);
    InfosLabel->setAlignment(Qt::AlignCenter);
    InfosLabel->setFont(WindowFont(13, true));
    InfosLabel->setAutoFillBackground(true);
    QPalette status = InfosLabel->palette();
    status.setColor(QPalette::Window, StatusBackground);
    status.setColor(QPalette::WindowText, Qt::white);
    InfosLabel->setPalette(status);
    // No picture until the first update.
    Arrow =
        AddImage(Panel1, TPanel::BorderWidth + ArrowLeftPlayer2, TPanel::BorderWidth + 2, 24, 24);

    // The desktop session is ending: close without asking.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { SessionEnding = true; });
}

TQuorvelForm::~TQuorvelForm() = default;

QToolButton* TQuorvelForm::AddToolButton(int Left, int Image, const QString& Hint) {
    auto* button = new QToolButton(ToolBar1);
    button->setGeometry(Left, 2, 31, 30);
    button->setAutoRaise(true);
    button->setIcon(EnabledImages.Icon(Image, devicePixelRatioF())); // greyed by Qt while disabled
    button->setIconSize(QSize(24, 24));
    button->setToolTip(Hint);
    button->setAccessibleName(Hint);     // it shows no text of its own
    button->setFocusPolicy(Qt::NoFocus); // no keyboard commands in the main window
    return button;
}

QLabel* TQuorvelForm::AddCountLabel(int Left) {
    auto* label = new QLabel("21", Panel1);
    label->setGeometry(TPanel::BorderWidth + Left, TPanel::BorderWidth + 2, 23, 24);
    label->setFont(WindowFont(19, true));
    label->setTextFormat(Qt::PlainText);
    return label;
}

TImage* TQuorvelForm::AddImage(QWidget* Parent, int Left, int Top, int Width, int Height) {
    auto* image = new TImage(Parent);
    image->setGeometry(Left, Top, Width, Height);
    return image;
}

// --- TQuorvelForm: board view and status ----------------------------------------------

void TQuorvelForm::showEvent(QShowEvent* Event) {
    if (!Event->spontaneous()) {
        FormShow();
    }
}

void TQuorvelForm::paintEvent(QPaintEvent*) {
    FormPaint();
}

void TQuorvelForm::FormShow() {
    DisplayRect = QRect(0, 0, GameDisplay->width(), GameDisplay->height());
    NewGame();
    // Qt paints every window through an off-screen buffer already.
    SetBallHints();
}

void TQuorvelForm::FormPaint() {
    DrawGame();
}

void TQuorvelForm::SetBallHints() {
    for (auto [ball, player] : {std::pair{BallPlayer1, 0}, std::pair{BallPlayer2, 1}}) {
        const QString hint = QStringLiteral("Couleur de : ") + PlayerName(player);
        ball->setToolTip(PlainToolTip(hint));
        ball->setAccessibleDescription(hint); // not the tooltip, which may be marked up
    }
}

void TQuorvelForm::NewGame() {
    ResetGame();
    UndoBtn->setEnabled(false);
    RedoBtn->setEnabled(false);
    SaveGameBtn->setEnabled(false);
    GameResult = 0;
    BoardDirty = true;
    UpdateInfos();
}

void TQuorvelForm::DrawGame() {
    const int cellWidth = std::max(GameDisplay->width() / ColumnCount, 40);
    const int cellHeight = std::max(GameDisplay->height() / RowCount, 34);
    {
        QPainter painter(&GameDisplay->Picture);
        if (BoardDirty) {
            const qreal ratio = WorkArea.devicePixelRatio();
            painter.drawImage(DisplayRect, WorkArea,
                              QRectF(DisplayRect.topLeft() * ratio, DisplayRect.size() * ratio));
            BoardDirty = false;
        }
        for (int c = 1; c <= ColumnCount; ++c) {
            for (int r = 1; r <= RowCount; ++r) {
                if (Board[c][r] != 0) {
                    painter.drawImage(QPoint((c - 1) * cellWidth + 4, (r - 1) * cellHeight + 1),
                                      BallPictures[Board[c][r] - 1]);
                }
            }
        }
    }
    // Only the board repaints for this: it is opaque, so the form's paint is not re-entered.
    GameDisplay->update();

    UndoBtn->setEnabled(MoveCount > 0);
    RedoBtn->setEnabled(BallsOnBoard() < RedoLimit);
    SaveGameBtn->setEnabled(MoveCount > 0);
}

void TQuorvelForm::UpdateInfos() {
    for (auto [label, count, player] :
         {std::tuple{CountLabel1, BallsLeft1, 0}, std::tuple{CountLabel2, BallsLeft2, 1}}) {
        label->setText(QString::number(count));
        label->resize(label->sizeHint().width(), label->height());
        label->setAccessibleName(QStringLiteral("Boules de ") + PlayerName(player) + " : " +
                                 label->text());
    }

    QString hint;
    if (GameResult == ResultInProgress) {
        Arrow->Picture = BlankPicture(24, 24, devicePixelRatioF(), Qt::white);
        QPainter painter(&Arrow->Picture);
        EnabledImages.Draw(painter, 0, 0, ArrowImagePlayer1 + CurrentPlayer);
        Arrow->move(TPanel::BorderWidth +
                        (CurrentPlayer == 0 ? ArrowLeftPlayer1 : ArrowLeftPlayer2),
                    Arrow->y());
        Arrow->update();
        Arrow->setAccessibleName(QStringLiteral("Au tour de : ") + PlayerName(CurrentPlayer));
        hint = TurnText(CurrentPlayer);
    } else if (GameResult == ResultDraw) {
        hint = QStringLiteral("Partie nulle");
    } else {
        hint = QStringLiteral("Partie gagnée par : ") +
               FromName(GameResult == ResultPlayer1Won ? Player1Name : Player2Name);
    }
    GameDisplay->setToolTip(PlainToolTip(hint));
    InfosLabel->setText(hint);
    GameDisplay->setAccessibleDescription(BoardDescription(hint));
    AnnounceStatus(InfosLabel);
    if (GameResult != ResultInProgress) {
        ShowMessage(hint);
    }
}

void TQuorvelForm::ShowMessage(const QString& Text, QMessageBox::Icon Icon) {
    QMessageBox box(Icon, ApplicationTitle(), Text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Ok)->setIcon(QIcon()); // the plain box: its text and "OK" only
    CentreOnScreen(&box);
    box.exec();
}

void TQuorvelForm::ShowError(const QString& Text) {
    // A full stop ends the text unless its last character sorts before one.
    ShowMessage(!Text.isEmpty() && Text.back() > QChar('.') ? Text + '.' : Text,
                QMessageBox::Critical);
}

// --- TQuorvelForm: commands -----------------------------------------------------------

void TQuorvelForm::GameDisplayMouseMove(int X, int) {
    CurrentColumn = std::clamp(X / (GameDisplay->width() / ColumnCount) + 1, 1, ColumnCount);
}

void TQuorvelForm::GameDisplayClick() {
    if (GameResult == ResultInProgress) {
        PlayMove(true);
        repaint();
        GameResult = GetGameResult();
    }
    UpdateInfos();
}

void TQuorvelForm::NewGameBtnClick() {
    NewGame();
    repaint();
}

void TQuorvelForm::PlayersNamesBtnClick() {
    PlayersForm->Edit1->setText(FromName(Player1Name));
    PlayersForm->Edit2->setText(FromName(Player2Name));
    PlayersForm->exec();
    if (!PlayersForm->Accepted) {
        return;
    }
    Player1Name = CutName(ToName(PlayersForm->Edit1->text()));
    Player2Name = CutName(ToName(PlayersForm->Edit2->text()));
    SetBallHints();
    UpdateInfos();
}

void TQuorvelForm::OpenGameBtnClick() {
    const QString file = ChosenFile(FileDialog(OpenDialog1, this, QFileDialog::AcceptOpen));
    if (file.isEmpty()) {
        return;
    }
    try {
        LoadGame(QFile::encodeName(file).toStdString());
    } catch (const std::exception& Error) {
        ShowError(QString::fromUtf8(Error.what()));
        return;
    }
    BoardDirty = true;
    repaint();
    GameResult = GetGameResult();
    SetBallHints();
    UpdateInfos();
}

void TQuorvelForm::SaveGameBtnClick() {
    FileDialog(SaveDialog1, this, QFileDialog::AcceptSave)->selectFile("GAME.QRV");
    const QString file = ChosenFile(SaveDialog1);
    if (file.isEmpty()) {
        return;
    }
    try {
        SaveGame(QFile::encodeName(file).toStdString());
    } catch (const std::exception& Error) {
        ShowError(QString::fromUtf8(Error.what()));
    }
}

void TQuorvelForm::UndoBtnClick() {
    UndoMove();
    BoardDirty = true;
    repaint();
    GameResult = GetGameResult();
    UpdateInfos();
}

void TQuorvelForm::RedoBtnClick() {
    RedoMove();
    repaint();
    GameResult = GetGameResult();
    UpdateInfos();
}

void TQuorvelForm::QuitBtnClick() {
    close();
}

bool TQuorvelForm::FormClose() {
    if (SessionEnding) {
        return true;
    }
    QMessageBox box(QMessageBox::Question, "Confirmation", "Quitter Quorvel ?",
                    QMessageBox::NoButton, this);
    QPushButton* yes = box.addButton("&Oui", QMessageBox::YesRole);
    QPushButton* no = box.addButton("&Non", QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    CentreOnScreen(&box);
    box.exec();
    return box.clickedButton() == yes;
}

void TQuorvelForm::closeEvent(QCloseEvent* Event) {
    if (FormClose()) {
        Event->accept();
    } else {
        Event->ignore();
    }
}

} // namespace Quorvel
