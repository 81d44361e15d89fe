// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAccessible>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <new>

#include "EngineTestHelpers.h"
#include "UQuorvelGameProcess.h"
#include "UQuorvelGetGameResult.h"
#include "UQuorvelGlobals.h"
#include "UQuorvelMain.h"
#include "UQuorvelPlayers.h"
#include "UiTestHelpers.h"

using namespace Quorvel;
using Quorvel::Test::BoardPicture;
using Quorvel::Test::TModalAnswers;

namespace {

const QColor BoardNavy(16, 45, 75);

// The three colour tests use ranges, since a drawn ball need not have one exact colour, and no
// colour can pass two of them. Yellow needs red above 200 and blue below 150, light blue needs
// blue above 200, and navy needs red below 60 and blue below 100.
bool IsYellow(QColor C) {
    return C.red() > 200 && C.green() > 150 && C.blue() < 150;
}
bool IsLightBlue(QColor C) {
    return C.blue() > 200 && C.red() < 150;
}
// Navy is the board itself, so a true result at a ball centre means that the cell shows no ball.
// Green is not looked at.
bool IsNavy(QColor C) {
    return C.blue() < 100 && C.red() < 60;
}

// Colour at the centre of the ball drawn for cell (Column, Row).
QColor BallCentre(int Column, int Row) {
    // Columns and rows count from 1, with row 1 at the top and row 6 at the bottom. A cell is 40
    // by 34 pixels, the ball starts 4 pixels right and 1 down inside it, and 16 more reach its
    // centre. Cell (1, 6) gives x = 0 + 4 + 16 = 20 and y = 170 + 1 + 16 = 187.
    return QuorvelForm->GameDisplay->Picture.pixelColor((Column - 1) * 40 + 4 + 16,
                                                        (Row - 1) * 34 + 1 + 16);
}

// Position of a panel child relative to the panel's inside, as the layout is given.
QRect InPanel(QWidget* W) {
    // Qt measures a child's geometry from the outer corner of its parent, border included, so the
    // border width is taken off both coordinates.
    return W->geometry().translated(-TPanel::BorderWidth, -TPanel::BorderWidth);
}

// Binary mode keeps the bytes as given, because text mode may rewrite line ends on some platforms.
// An existing file is replaced, and an empty vector leaves a file of zero bytes, which is enough
// for tests that only need the name.
void WriteFile(const QString& Path, const std::vector<unsigned char>& Bytes) {
    std::ofstream out(Path.toStdString(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(Bytes.data()),
              static_cast<std::streamsize>(Bytes.size()));
}

// A file that cannot be opened reads as an empty vector, so callers check the size before they
// index into the result.
std::vector<unsigned char> ReadFile(const QString& Path) {
    std::ifstream in(Path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A file dialog answered with Path.
TModalAnswers::TAnswer ChooseFile(const QString& Path) {
    // Path is captured by value because the answer runs later, when the dialog is open and this
    // function has long returned.
    return [Path](QWidget* Window) {
        auto* dialog = qobject_cast<QFileDialog*>(Window);
        // A failed check in here leaves the lambda only, not the test slot, but the running test
        // is still marked as failed.
        QVERIFY(dialog);
        // As a user does: type the name, press Enter.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        // The line edit named "fileNameEdit" belongs to Qt's own file dialog. A native platform
        // dialog has no such child, so this check also shows that the Qt dialog is in use.
        QVERIFY(name);
        name->setText(Path);
        QTest::keyClick(name, Qt::Key_Return);
        // The dialog must close for names of files that do not exist as well, because the tests
        // for a missing file and for a failed save come through here and expect the error from the
        // game, not from the dialog.
        QVERIFY2(!dialog->isVisible(), "the file dialog took the name");
    };
}

// It has the shape of an answer, so it can be pushed as it is, and other answers call it last,
// once they have read what they need from the dialog.
void Reject(QWidget* Window) {
    qobject_cast<QDialog*>(Window)->reject();
}

// What a screen reader is told of W.
QString AccessibleText(QWidget* W, QAccessible::Text Kind) {
    // The interface belongs to Qt's accessibility cache, so it is not deleted here.
    return QAccessible::queryAccessibleInterface(W)->text(Kind);
}

} // namespace

// Drives the main window as a user would, with mouse events on GameDisplay and clicks on the tool
// buttons, then checks the engine's globals, the labels and the pixels of the drawn board. Some
// slots set the engine's state directly instead and then call repaint or UpdateInfos themselves.
// Slots that play moves count on an empty board with player 1 to move. An answer to a modal window
// must be queued in Answers before the action that opens it, because that action returns only
// after the window has closed. Qt runs a slot ending in _data first, to supply the rows for its
// namesake.
class MainWindowTest : public Quorvel::Test::TWindowTest {
    Q_OBJECT

    void Click(int Column) {
        // The move has to come before the click: it sets CurrentColumn, and the click drops the
        // ball there. Column 3 gives x = 2 * 40 + 20 = 100, the middle of pixels 80 to 119. The
        // height of 100 only has to lie on the board.
        QTest::mouseMove(QuorvelForm->GameDisplay, QPoint((Column - 1) * 40 + 20, 100));
        QTest::mouseClick(QuorvelForm->GameDisplay, Qt::LeftButton, {},
                          QPoint((Column - 1) * 40 + 20, 100));
    }
    // Each character is one column digit from 1 to 7, clicked in order, so the players alternate
    // as long as the balls find room. "112" puts a ball of player 1 and one of player 2 in column
    // 1, then one of player 1 in column 2.
    void ClickAll(const char* Columns) {
        for (const char* c = Columns; *c; ++c) {
            Click(*c - '0');
        }
    }

private slots:
    // Before the first show the status line says "Hello"; showing replaces it.
    void statusBeforeFirstShow() {
        // A separate form that is never shown, because the shared window has already replaced its
        // first texts.
        TQuorvelForm form;
        QCOMPARE(form.InfosLabel->text(), QString("Hello"));
        QCOMPARE(form.CountLabel1->text(), QString("21"));
        QCOMPARE(form.CountLabel2->text(), QString("21"));
        // The arrow has no picture until the form is shown.
        QVERIFY(form.Arrow->Picture.isNull());
    }

    void stateAfterStartUp() {
        QCOMPARE(QuorvelForm->InfosLabel->text(), QString("Joueur 1 à vous"));
        QCOMPARE(QuorvelForm->CountLabel1->text(), QString("21"));
        QCOMPARE(QuorvelForm->CountLabel2->text(), QString("21"));
        // The arrow moves with the turn: 56 is just right of player 1's count, which spans 32 to
        // 55, and 192 is the place for player 2.
        QCOMPARE(InPanel(QuorvelForm->Arrow).left(), 56);
        QCOMPARE(QuorvelForm->Arrow->Picture.pixelColor(0, 0), QColor(Qt::white));
        // With no ball on the board there is nothing to undo, redo or save.
        QVERIFY(!QuorvelForm->UndoBtn->isEnabled());
        QVERIFY(!QuorvelForm->RedoBtn->isEnabled());
        QVERIFY(!QuorvelForm->SaveGameBtn->isEnabled());
        QVERIFY(QuorvelForm->NewGameBtn->isEnabled());
        // Seven columns of 40 pixels and six rows of 34 make 280 by 204.
        QCOMPARE(DisplayRect, QRect(0, 0, 280, 204));
        QCOMPARE(QuorvelForm->BallPlayer1->toolTip(), QString("Couleur de : Joueur 1"));
        QCOMPARE(QuorvelForm->BallPlayer2->toolTip(), QString("Couleur de : Joueur 2"));
        QCOMPARE(QuorvelForm->GameDisplay->toolTip(), QString("Joueur 1 à vous"));
        // WorkArea holds the empty board, so equality means that no ball has been drawn. Other
        // tests use the same comparison after a reset.
        QCOMPARE(QuorvelForm->GameDisplay->Picture, QuorvelForm->WorkArea);
    }

    void windowGeometry() {
        QCOMPARE(QuorvelForm->windowTitle(), QString("Quorvel"));
        // The height is the sum of the three parts checked below: 34 for the tool bar, 204 for the
        // board and 49 for the panel.
        QCOMPARE(QuorvelForm->size(), QSize(280, 287));
        // Equal minimum and maximum sizes keep the user from resizing the window, which suits the
        // fixed pixel layout.
        QCOMPARE(QuorvelForm->minimumSize(), QuorvelForm->maximumSize());
        QCOMPARE(QuorvelForm->pos(), QPoint(382, 187));
        QVERIFY(!(QuorvelForm->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(QuorvelForm->windowFlags() & Qt::WindowMinimizeButtonHint);

        const std::pair<QWidget*, QRect> controls[] = {
            {QuorvelForm->ToolBar1, QRect(0, 0, 280, 34)},
            {QuorvelForm->GameDisplay, QRect(0, 34, 280, 204)},
            {QuorvelForm->Panel1, QRect(0, 238, 280, 49)},
        };
        for (const auto& [widget, rect] : controls) {
            QCOMPARE(widget->geometry(), rect);
        }
        // These rectangles are measured inside the panel's border, so they go through InPanel and
        // not straight to geometry().
        const std::pair<QWidget*, QRect> inPanel[] = {
            {QuorvelForm->CountLabel1, QRect(32, 2, 23, 24)},
            {QuorvelForm->CountLabel2, QRect(248, 2, 23, 24)},
            {QuorvelForm->BallPlayer1, QRect(8, 4, 20, 20)},
            {QuorvelForm->BallPlayer2, QRect(224, 4, 20, 20)},
            {QuorvelForm->InfosLabel, QRect(2, 27, 272, 16)},
            {QuorvelForm->Arrow, QRect(56, 2, 24, 24)},
        };
        // Only the corner and the height are compared. Of the widths in the table, the one of
        // InfosLabel is checked on its own after the loop.
        for (const auto& [widget, rect] : inPanel) {
            QCOMPARE(InPanel(widget).topLeft(), rect.topLeft());
            QCOMPARE(widget->height(), rect.height());
        }
        QCOMPARE(QuorvelForm->InfosLabel->width(), 272);

        // Each left edge is the one before plus the button width of 31, so the buttons touch: 0,
        // 31, 62 and so on up to 186.
        const std::tuple<QToolButton*, int, const char*> buttons[] = {
            {QuorvelForm->NewGameBtn, 0, "Nouvelle partie"},
            {QuorvelForm->PlayersNamesBtn, 31, "Joueurs"},
            {QuorvelForm->OpenGameBtn, 62, "Ouvrir une partie"},
            {QuorvelForm->SaveGameBtn, 93, "Sauvegarder la partie"},
            {QuorvelForm->UndoBtn, 124, "Annuler"},
            {QuorvelForm->RedoBtn, 155, "Refaire"},
            {QuorvelForm->QuitBtn, 186, "Quitter"},
        };
        for (const auto& [button, left, hint] : buttons) {
            QCOMPARE(button->geometry().left(), left);
            QCOMPARE(button->size(), QSize(31, 30));
            // The table holds UTF-8 bytes, hence the explicit conversion before the comparison.
            QCOMPARE(button->toolTip(), QString::fromUtf8(hint));
            // A button may carry a text only if its style hides it, so that the bar shows icons
            // alone.
            QVERIFY(button->text().isEmpty() ||
                    button->toolButtonStyle() == Qt::ToolButtonIconOnly);
            QCOMPARE(button->iconSize(), QSize(24, 24));
        }
        // ToolButton1 follows the last button of the table directly: 186 + 31 = 217.
        QCOMPARE(QuorvelForm->ToolButton1->geometry().left(), 217);
    }

    // The layout owes nothing to what the window's memory held before it was built: here
    // every word of that memory points at the window itself.
    void childrenPlacedWhateverTheMemoryHeld() {
        // Raw storage is taken first so that its contents can be set before the constructor runs.
        // A plain new expression would give no chance to do that.
        void* memory = ::operator new(sizeof(TQuorvelForm));
        auto* words = static_cast<std::uintptr_t*>(memory);
        // The division drops a remainder smaller than one word, so the fill never runs past the
        // block.
        std::fill(words, words + sizeof(TQuorvelForm) / sizeof *words,
                  reinterpret_cast<std::uintptr_t>(memory));
        // Constructs the form inside the prepared block. A member that the constructor leaves
        // unset would keep the pattern, a non-null address, and could send a child to the wrong
        // parent or place.
        auto* form = new (memory) TQuorvelForm;
        // The rectangles are copied out while the form lives. They are compared only after it is
        // gone, because a failing QCOMPARE returns at once and would skip the destructor and the
        // release of the memory.
        const QRect board = form->GameDisplay->geometry();
        const QRect ball = InPanel(form->BallPlayer1);
        const QRect arrow = InPanel(form->Arrow);
        // Placement new has no matching delete expression, so the destructor is called by hand and
        // the storage is released separately, in this order.
        form->~TQuorvelForm();
        ::operator delete(memory);
        QCOMPARE(board, QRect(0, 34, 280, 204));
        QCOMPARE(ball, QRect(8, 4, 20, 20));
        // This form was never shown, so the arrow still has its place from the layout. In the
        // shown window it stands at 56 while player 1 is to move.
        QCOMPARE(arrow, QRect(192, 2, 24, 24));
    }

    // A ball dropped through the engine appears at its cell on the next paint.
    void ballDrawnAtItsCell() {
        // PlayMove drops into CurrentColumn, so the column is set before each call. The three
        // moves give yellow at (1, 6), light blue at (7, 6) and yellow on top of it at (7, 5).
        CurrentColumn = 1;
        PlayMove(true);
        CurrentColumn = 7;
        PlayMove(true);
        CurrentColumn = 7;
        PlayMove(true);
        // The engine was called past the form, so the test asks for both halves itself: repaint
        // draws the balls at once, and UpdateInfos refreshes the labels, the arrow and the
        // buttons.
        QuorvelForm->repaint();
        QuorvelForm->UpdateInfos();

        const QImage& picture = QuorvelForm->GameDisplay->Picture;
        // (20, 187) is the centre of cell (1, 6). The ball starts at x = 4, so x = 6 in the next
        // check is already ball, while x = 2 is still board.
        QVERIFY(IsYellow(picture.pixelColor(20, 187)));
        QVERIFY(IsYellow(picture.pixelColor(6, 187)));
        QVERIFY2(IsNavy(picture.pixelColor(2, 187)), "left of the ball is board");
        QVERIFY(IsLightBlue(BallCentre(7, 6)));
        QVERIFY(IsYellow(BallCentre(7, 5)));
        QVERIFY(IsNavy(BallCentre(2, 6)));
        QVERIFY(IsNavy(BallCentre(1, 5)));
        QCOMPARE(QuorvelForm->InfosLabel->text(), QString("Joueur 2 à vous"));
        QCOMPARE(InPanel(QuorvelForm->Arrow).left(), 192);
        // Each count starts at 21 and falls with the player's own balls: 21 - 2 = 19 for player 1
        // and 21 - 1 = 20 for player 2.
        QCOMPARE(QuorvelForm->CountLabel1->text(), QString("19"));
        QCOMPARE(QuorvelForm->CountLabel2->text(), QString("20"));
        QVERIFY(QuorvelForm->UndoBtn->isEnabled());
        QVERIFY(QuorvelForm->SaveGameBtn->isEnabled());
        QVERIFY(!QuorvelForm->RedoBtn->isEnabled());
    }

    // The turn arrow points at the player to move: left for player 1, right for player 2.
    void arrowPointsAtThePlayer() {
        // QImage copies are independent by value, so this one keeps the arrow of player 1 when the
        // click redraws the picture.
        const QImage left = QuorvelForm->Arrow->Picture;
        Click(3);
        const QImage right = QuorvelForm->Arrow->Picture;
        QVERIFY(left != right);
        // The white arrow head sits on the side it points to; the rest is the green disc.
        for (QColor head : {left.pixelColor(11, 8), right.pixelColor(13, 8)}) {
            // The pictures are 24 pixels wide, and x = 11 and x = 13 lie one pixel to either side
            // of x = 12. The same two points therefore tell the directions apart: head at 11 and
            // disc at 13 for left, the reverse for right.
            QVERIFY(head.red() > 240 && head.green() > 240 && head.blue() > 240);
        }
        for (QColor disc : {left.pixelColor(13, 8), right.pixelColor(11, 8)}) {
            QVERIFY(disc.green() > disc.red() && disc.green() > disc.blue());
        }
    }

    // Repaints draw the same balls over themselves; a dirty board starts from empty.
    void repaintKeepsBallsAndDirtyRestoresEmpty() {
        ClickAll("44");
        const QImage twoBalls = QuorvelForm->GameDisplay->Picture;
        QuorvelForm->repaint();
        QuorvelForm->repaint();
        // The pictures must match pixel for pixel. Ball edges that were blended onto themselves
        // again at each paint would grow stronger and fail here.
        QCOMPARE(QuorvelForm->GameDisplay->Picture, twoBalls);

        ResetGame();
        // A repaint alone only draws balls and removes none, so after ResetGame the old ones would
        // stay in the picture. The flag makes the next paint begin from the empty board, and that
        // paint clears it again.
        BoardDirty = true;
        QuorvelForm->repaint();
        QVERIFY(!BoardDirty);
        QCOMPARE(QuorvelForm->GameDisplay->Picture, QuorvelForm->WorkArea);
    }

    // Pictures list the rows from the top, with x for player 1, o for player 2 and a dot for an
    // empty cell. Rows may be parted by line ends or by spaces.
    void finishedPositions_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("text");
        QTest::newRow("player 1") << ".......\n.......\nx......\nx......\nxo.....\nxoo...."
                                  << "Partie gagnée par : Joueur 1";
        QTest::newRow("player 2") << ".......\n.......\n......o\n......o\n.....xo\nx.xx.xo"
                                  << "Partie gagnée par : Joueur 2";
        // All 42 cells are taken, 21 by each player. Each row is the reverse of the one above, so
        // no line of four arises in a column, a row or a diagonal.
        QTest::newRow("draw") << "xxooxxo ooxxoox xxooxxo ooxxoox xxooxxo ooxxoox"
                              << "Partie nulle";
    }
    void finishedPositions() {
        QFETCH(QString, picture);
        QFETCH(QString, text);
        Quorvel::Test::SetBoard(picture.toStdString());
        // SetBoard places balls without playing moves, so the result is worked out here, before
        // UpdateInfos reports it.
        GameResult = GetGameResult();
        // Escape closes a box whose only button is OK. The key is queued now because UpdateInfos
        // does not return while the box is open.
        Answers->PushKey(Qt::Key_Escape);
        QuorvelForm->UpdateInfos();
        QCOMPARE(Answers->Seen.size(), 1u);
        const auto& box = Answers->Seen.front();
        QCOMPARE(box.Text, text);
        QCOMPARE(box.Title, ApplicationTitle());
        QCOMPARE(box.Icon, QMessageBox::NoIcon);
        QCOMPARE(box.Buttons, QStringList{"OK"});
        QCOMPARE(QuorvelForm->InfosLabel->text(), text);
        QCOMPARE(QuorvelForm->GameDisplay->toolTip(), text);
        const QPoint screenCentre = QuorvelForm->screen()->availableGeometry().center();
        // A few pixels of difference are allowed for rounding: an offset of 3 and 4 gives 7 and
        // passes, 4 and 4 gives 8 and fails.
        QVERIFY((box.Centre - screenCentre).manhattanLength() < 8);
    }

    // "&" in a name is shown as typed everywhere.
    void ampersandShownAsTyped() {
        // This runs inside the click on PlayersNamesBtn below, while the players dialog is open.
        // Clicking Button1 accepts the names and lets that click return.
        Answers->Push([](QWidget*) {
            PlayersForm->Edit1->setText("Bonnie & Clyde");
            PlayersForm->Edit2->setText("<b>Bold</b>");
            PlayersForm->Button1->click();
        });
        QuorvelForm->PlayersNamesBtn->click();
        QCOMPARE(QuorvelForm->InfosLabel->text(), QString("Bonnie & Clyde à vous"));
        QCOMPARE(QuorvelForm->InfosLabel->textFormat(), Qt::PlainText);
        // A QLabel with a buddy treats "&" as a shortcut mark and hides it, so the label must have
        // none.
        QVERIFY(!QuorvelForm->InfosLabel->buddy());
        Quorvel::Test::SetBoard("x......\nx......\nx......\nx......\no......\no......");
        // A doubled ampersand shows up mnemonic handling, which would turn "&&" into "&". The name
        // is set past the dialog, so the tooltip of BallPlayer1 checked below still has the name
        // entered there.
        Player1Name = "R&&D";
        GameResult = GetGameResult();
        Answers->PushKey(Qt::Key_Return);
        QuorvelForm->UpdateInfos();
        QCOMPARE(Answers->Seen.at(0).Text, QString("Partie gagnée par : R&&D"));
        QCOMPARE(Answers->Seen.at(0).Format, Qt::PlainText);
        QCOMPARE(QuorvelForm->BallPlayer1->toolTip(), QString("Couleur de : Bonnie & Clyde"));
        // Qt shows a tooltip that looks like HTML as rich text, so the name has to be escaped in
        // it. Reading it through a QTextDocument gives the text that the user sees, with the tags
        // as plain characters.
        QTextDocument tooltip;
        tooltip.setHtml(QuorvelForm->BallPlayer2->toolTip());
        QCOMPARE(tooltip.toPlainText(), QString("Couleur de : <b>Bold</b>"));
    }

    // Screen readers get a name for every control that shows no text, and the position.
    void accessibleNamesAndDescriptions() {
        // The description of an empty board, column by column. The board's full description puts
        // the colours before it and the status line after it.
        const QString empty = "Colonne 1 : vide. Colonne 2 : vide. Colonne 3 : vide. Colonne 4 : "
                              "vide. Colonne 5 : vide. Colonne 6 : vide. Colonne 7 : vide";
        const QString colours = "Boules jaunes : Joueur 1. Boules bleues : Joueur 2. Colonnes "
                                "de bas en haut. ";
        for (QToolButton* button : QuorvelForm->ToolBar1->findChildren<QToolButton*>()) {
            QVERIFY(!button->toolTip().isEmpty());
            QCOMPARE(AccessibleText(button, QAccessible::Name), button->toolTip());
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(QuorvelForm)->role(), QAccessible::Window);
        QCOMPARE(QAccessible::queryAccessibleInterface(QuorvelForm->GameDisplay)->role(),
                 QAccessible::Graphic);
        using TSeen = std::tuple<QWidget*, QAccessible::Text, QString>;
        // A mismatch ends this lambda and not the slot, so the later checks still run although the
        // test has failed.
        const auto expect = [](std::initializer_list<TSeen> Seen) {
            for (const auto& [widget, kind, text] : Seen) {
                QCOMPARE(AccessibleText(widget, kind), text);
            }
        };
        const auto name = QAccessible::Name;
        const auto description = QAccessible::Description;
        TQuorvelForm* f = QuorvelForm;
        expect({{f->GameDisplay, name, "Plateau"},
                {f->GameDisplay, description, colours + empty + ". Joueur 1 à vous"},
                {f->Arrow, name, "Au tour de : Joueur 1"},
                {f->CountLabel1, name, "Boules de Joueur 1 : 21"},
                {f->BallPlayer1, name, "Boule jaune"},
                {f->BallPlayer2, description, "Couleur de : Joueur 2"}});

        // Player 1 drops into columns 1 and 2, player 2 on top in column 1. Read from the bottom,
        // column 1 is yellow then blue, and the counts become 21 - 2 = 19 and 21 - 1 = 20.
        ClickAll("112");
        expect({{f->GameDisplay, description,
                 colours + "Colonne 1 : jaune, bleue. Colonne 2 : jaune. Colonne 3 : vide. "
                           "Colonne 4 : vide. Colonne 5 : vide. Colonne 6 : vide. Colonne 7 : "
                           "vide. Joueur 2 à vous"},
                {f->Arrow, name, "Au tour de : Joueur 2"},
                {f->CountLabel1, name, "Boules de Joueur 1 : 19"},
                {f->CountLabel2, name, "Boules de Joueur 2 : 20"}});

        // The names follow a change of names, as typed, and the descriptions stay plain.
        Answers->Push([](QWidget*) {
            PlayersForm->Edit1->setText("Bonnie & Clyde");
            PlayersForm->Edit2->setText("<b>Bold</b>");
            PlayersForm->Button1->click();
        });
        QuorvelForm->PlayersNamesBtn->click();
        expect({{f->CountLabel1, name, "Boules de Bonnie & Clyde : 19"},
                {f->Arrow, name, "Au tour de : <b>Bold</b>"},
                {f->BallPlayer2, description, "Couleur de : <b>Bold</b>"}});
        QVERIFY(AccessibleText(f->GameDisplay, description)
                    .startsWith("Boules jaunes : Bonnie & Clyde. Boules bleues : <b>Bold</b>."));
    }

    // Screen readers find the status line as a notification, and the window described by it,
    // after each command. (That the notification is shown anew is checked on the real bus.)
    void statusAnnounced_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("status");
        // The test starts with five balls and player 2 to move, and each of these commands hands
        // the turn to player 1. A move or a redo makes six balls, undo leaves four, a new game
        // leaves none, and in a full column the seventh ball is refused after the sixth.
        for (const char* row : {"move", "full column", "undo", "redo", "new game"}) {
            QTest::newRow(row) << row << "Joueur 1 à vous";
        }
        // The saved game holds one ball, so player 2, named Bob in the file, is to move.
        QTest::newRow("open") << "open" << QString("Bob à vous");
        // Renaming plays no move. Player 2 is still to move and appears under the new name.
        QTest::newRow("names") << "names" << QString("Zoé à vous");
    }
    void statusAnnounced() {
        QFETCH(QString, command);
        QFETCH(QString, status);
        QTemporaryDir folder;
        // The 94 bytes are 42 move columns, then two names of 26 bytes each, a length byte and
        // room for 25 characters. The lengths stand at 42 and 68, the texts at 43 and 69. Here one
        // move in column 5 is followed by zeros, which end the game.
        std::vector<unsigned char> bytes(94, 0);
        bytes[0] = 5;
        bytes[68] = 3;
        std::copy_n("Bob", 3, bytes.begin() + 69);
        WriteFile(folder.filePath("saved.QRV"), bytes);
        ClickAll("111111");
        QuorvelForm->UndoBtn->click(); // five balls in column 1, player 2 to move
        // The interfaces are fetched before the command and read again after it, so the text must
        // change on the same objects that a screen reader already holds.
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(QuorvelForm);
        QAccessibleInterface* statusLine =
            QAccessible::queryAccessibleInterface(QuorvelForm->InfosLabel);
        QCOMPARE(statusLine->role(), QAccessible::Notification);
        QCOMPARE(window->text(QAccessible::Description), QString("Joueur 2 à vous"));

        if (command == "move") {
            Click(1);
        } else if (command == "full column") {
            Click(1);
            Click(1);
        } else if (command == "undo") {
            QuorvelForm->UndoBtn->click();
        } else if (command == "redo") {
            QuorvelForm->RedoBtn->click();
        } else if (command == "new game") {
            QuorvelForm->NewGameBtn->click();
        } else if (command == "open") {
            Answers->Push(ChooseFile(folder.filePath("saved.QRV")));
            QuorvelForm->OpenGameBtn->click();
        } else if (command == "names") {
            Answers->Push([](QWidget*) {
                PlayersForm->Edit2->setText("Zoé");
                PlayersForm->Button1->click();
            });
            QuorvelForm->PlayersNamesBtn->click();
        }
        // The label, its accessible name and the window's description must agree, because each is
        // a separate way for the status to reach the user.
        QCOMPARE(QuorvelForm->InfosLabel->text(), status);
        QCOMPARE(statusLine->text(QAccessible::Name), status);
        QCOMPARE(window->text(QAccessible::Description), status);
    }

    void namesDecodedFromWindows1252() {
        QCOMPARE(FromName("Ren\xe9 \x80"), QString("René €"));
        // A character that the code page lacks becomes a single question mark, while é and € have
        // bytes of their own, E9 and 80.
        QCOMPARE(ToName(QString("René € 漢")), std::string("Ren\xe9 \x80 ?"));
        // U+1F600 takes two UTF-16 units in a QString but is one character, so one question mark
        // is expected, not two.
        QCOMPARE(ToName(QString::fromUcs4(U"\U0001F600x")), std::string("?x"));
    }

    // The column is x / 40 + 1, held between 1 and 7. 39 gives 1 and 40 gives 2, 279 gives 7, and
    // 280 would give 8 but stays at 7. Positions left of the board give column 1.
    void mouseChoosesTheColumn_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("column");
        for (auto [x, column] : {std::pair{0, 1},
                                 {39, 1},
                                 {40, 2},
                                 {239, 6},
                                 {240, 7},
                                 {279, 7},
                                 {280, 7},
                                 {1000, 7},
                                 {-1, 1},
                                 {-39, 1},
                                 {-40, 1},
                                 {-500, 1}}) {
            QTest::addRow("x=%d", x) << x << column;
        }
    }
    void mouseChoosesTheColumn() {
        QFETCH(int, x);
        QFETCH(int, column);
        // The handler is called directly so that positions outside the board can be tried too. The
        // height of 17 lies in the top row and has no part in the result.
        QuorvelForm->GameDisplayMouseMove(x, 17);
        QCOMPARE(CurrentColumn, column);
    }

    // A click into a full column places nothing and leaves the same player to move.
    void clickIntoAFullColumn() {
        // Six balls fill the column. Player 2 placed the last one, so player 1, whose
        // CurrentPlayer value is 0, is to move before and after the refused click.
        ClickAll("222222");
        QCOMPARE(MoveCount, 6);
        const QImage before = QuorvelForm->GameDisplay->Picture;
        Click(2);
        QCOMPARE(MoveCount, 6);
        QCOMPARE(CurrentPlayer, 0);
        QCOMPARE(QuorvelForm->InfosLabel->text(), QString("Joueur 1 à vous"));
        QCOMPARE(QuorvelForm->GameDisplay->Picture, before);
    }

    // A double click drops one ball; a press released off the board is no click.
    void doubleClickAndDragOff() {
        // x = 100 selects column 3. The move is needed first, as in Click, because the press
        // itself does not choose the column.
        QTest::mouseMove(QuorvelForm->GameDisplay, QPoint(100, 100));
        // Through the window, so that Qt itself turns the second press into a double click.
        QTest::mouseDClick(QuorvelForm->windowHandle(), Qt::LeftButton, {},
                           QuorvelForm->GameDisplay->mapTo(QuorvelForm, QPoint(100, 100)));
        QCOMPARE(MoveCount, 1);
        QTest::mousePress(QuorvelForm->GameDisplay, Qt::LeftButton, {}, QPoint(100, 100));
        // The board is 204 pixels high, so y = 300 is outside it and the release does not complete
        // a click.
        QTest::mouseRelease(QuorvelForm->GameDisplay, Qt::LeftButton, {}, QPoint(100, 300));
        QCOMPARE(MoveCount, 1);
    }

    void winningClickThenMoreClicks() {
        // Three balls each in columns 1 and 2, with player 1 to move. The next ball in column 1 is
        // the fourth in a row from row 6 up to row 3.
        ClickAll("121212");
        Answers->PushKey(Qt::Key_Return);
        Click(1);
        QCOMPARE(Answers->Seen.size(), 1u);
        QCOMPARE(Answers->Seen[0].Text, QString("Partie gagnée par : Joueur 1"));
        QCOMPARE(GameResult, ResultPlayer1Won);
        QVERIFY(IsYellow(BallCentre(1, 3)));

        // A click after the end places no ball but shows the result again, so it needs an answer
        // of its own. MoveCount stays at 7 and column 5 stays empty.
        Answers->PushKey(Qt::Key_Escape);
        Click(5);
        QCOMPARE(Answers->Seen.size(), 2u);
        QCOMPARE(Answers->Seen[1].Text, QString("Partie gagnée par : Joueur 1"));
        QCOMPARE(MoveCount, 7);
        QVERIFY(IsNavy(BallCentre(5, 6)));

        // Undo right after the win: the ball leaves and the same player plays again.
        QuorvelForm->UndoBtn->click();
        QCOMPARE(GameResult, ResultInProgress);
        QVERIFY(IsNavy(BallCentre(1, 3)));
        QCOMPARE(QuorvelForm->InfosLabel->text(), QString("Joueur 1 à vous"));
        QVERIFY(QuorvelForm->RedoBtn->isEnabled());

        // Redo brings the winning ball back, and with it the message box, so the key has to be
        // queued before the click.
        Answers->PushKey(Qt::Key_Return);
        QuorvelForm->RedoBtn->click();
        QCOMPARE(GameResult, ResultPlayer1Won);
        QVERIFY(IsYellow(BallCentre(1, 3)));
    }

    // The redo button follows the balls on the board, redo itself the move count.
    void redoAfterAReplayThatSkippedAMove() {
        // The seven moves go to columns 1, 1, 1, 1, 1, 2, 1. Two undos leave five balls, and the
        // new click records column 1 as the sixth move and fills that column. The old seventh
        // move, also column 1, stays recorded.
        ClickAll("1111121");
        QuorvelForm->UndoBtn->click();
        QuorvelForm->UndoBtn->click();
        Click(1);
        // Redo takes up the recorded seventh move, which finds column 1 full. MoveCount goes to 7
        // while the board keeps six balls, so the button, which compares balls, stays enabled.
        QuorvelForm->RedoBtn->click();
        QCOMPARE(BallsOnBoard(), 6);
        QCOMPARE(MoveCount, 7);
        QVERIFY(QuorvelForm->RedoBtn->isEnabled());
        // With no recorded move left, this redo adds no ball. Six balls on the board still mean
        // that player 1 is to move.
        QuorvelForm->RedoBtn->click();
        QCOMPARE(BallsOnBoard(), 6);
        QCOMPARE(QuorvelForm->InfosLabel->text(), QString("Joueur 1 à vous"));
    }

    void newGameClearsTheBoard() {
        ClickAll("4567");
        QuorvelForm->NewGameBtn->click();
        QCOMPARE(QuorvelForm->GameDisplay->Picture, QuorvelForm->WorkArea);
        QCOMPARE(MoveCount, 0);
        QVERIFY(!QuorvelForm->UndoBtn->isEnabled());
        QCOMPARE(QuorvelForm->CountLabel1->text(), QString("21"));
    }

    void openCancelledChangesNothing() {
        ClickAll("33");
        // Reject closes the dialog without a choice, so both balls must stay. The second, by
        // player 2, lies at (3, 5).
        Answers->Push(Reject);
        QuorvelForm->OpenGameBtn->click();
        QCOMPARE(MoveCount, 2);
        QVERIFY(IsLightBlue(BallCentre(3, 5)));
    }

    void openValidFile() {
        QTemporaryDir folder;
        std::vector<unsigned char> bytes(94, 0);
        // The first bytes are the columns in order of play: 5, 5, 6. Player 1 gets (5, 6) and (6,
        // 6), player 2 gets (5, 5), and after three moves player 2 is next.
        bytes[0] = 5;
        bytes[1] = 5;
        bytes[2] = 6;
        const std::string one = "Ann", two = "Bob";
        bytes[42] = 3;
        std::copy(one.begin(), one.end(), bytes.begin() + 43);
        bytes[68] = 3;
        std::copy(two.begin(), two.end(), bytes.begin() + 69);
        WriteFile(folder.filePath("saved.QRV"), bytes);

        // Leaves balls in column 1 and a move to redo, so that the checks below can tell that
        // opening a file removes both.
        ClickAll("1111");
        QuorvelForm->UndoBtn->click();
        Answers->Push(ChooseFile(folder.filePath("saved.QRV")));
        QuorvelForm->OpenGameBtn->click();

        QCOMPARE(BoardPicture(), ".......\n.......\n.......\n.......\n....o..\n....xx.\n");
        // The earlier game had a ball here. Navy shows that the board was cleared before the
        // loaded moves were drawn.
        QVERIFY(IsNavy(BallCentre(1, 6)));
        QVERIFY(IsYellow(BallCentre(5, 6)));
        QVERIFY(IsLightBlue(BallCentre(5, 5)));
        QCOMPARE(QuorvelForm->InfosLabel->text(), QString("Bob à vous"));
        QCOMPARE(QuorvelForm->BallPlayer1->toolTip(), QString("Couleur de : Ann"));
        QCOMPARE(QuorvelForm->BallPlayer2->toolTip(), QString("Couleur de : Bob"));
        QVERIFY(!QuorvelForm->RedoBtn->isEnabled());
        QVERIFY(QuorvelForm->UndoBtn->isEnabled());
    }

    // The filter shows saved games whatever the letter case of their extension.
    void openDialogListsSavedGamesInAnyCase() {
        QTemporaryDir folder;
        for (const char* name : {"a.QRV", "b.qrv", "c.Qrv", "d.txt"}) {
            WriteFile(folder.filePath(name), {});
        }
        QStringList listed;
        // Capturing by reference is fine because the answer runs within the click below, while
        // folder and listed still exist.
        Answers->Push([&](QWidget* Window) {
            auto* dialog = qobject_cast<QFileDialog*>(Window);
            dialog->setDirectory(folder.path());
            auto* model = dialog->findChild<QFileSystemModel*>();
            const QModelIndex root = model->index(folder.path());
            // QFileSystemModel reads folders in the background, so the count is tried again, with
            // events handled in between, until the three matching files are there. The text file
            // must not be counted.
            QTRY_COMPARE(model->rowCount(root), 3);
            for (int row = 0; row < model->rowCount(root); ++row) {
                listed << model->index(row, 0, root).data().toString();
            }
            Reject(Window);
        });
        QuorvelForm->OpenGameBtn->click();
        // The order of the rows is not part of this test, so the names are sorted before they are
        // compared.
        listed.sort();
        QCOMPARE(listed, (QStringList{"a.QRV", "b.qrv", "c.Qrv"}));
    }

    void openMissingFileShowsTheError() {
        QTemporaryDir folder;
        ClickAll("7");
        Answers->Push(ChooseFile(folder.filePath("missing.QRV")));
        // Two windows follow each other, the file dialog and then the error box, and the answers
        // are used in the order queued. Seen records message boxes only, so it has one entry
        // afterwards.
        Answers->PushKey(Qt::Key_Return);
        QuorvelForm->OpenGameBtn->click();
        QCOMPARE(Answers->Seen.size(), 1u);
        QCOMPARE(Answers->Seen[0].Text, QString("Fichier introuvable."));
        QCOMPARE(Answers->Seen[0].Icon, QMessageBox::Critical);
        QCOMPARE(Answers->Seen[0].Title, ApplicationTitle());
        QCOMPARE(Answers->Seen[0].Buttons, QStringList{"OK"});
        // A failed open keeps the running game: the ball, the turn and the count are as before.
        QCOMPARE(MoveCount, 1);
        QVERIFY(IsYellow(BallCentre(7, 6)));
        QCOMPARE(QuorvelForm->InfosLabel->text(), QString("Joueur 2 à vous"));
        QCOMPARE(QFileInfo(QuorvelForm->OpenDialog1->selectedFiles().value(0)).fileName(),
                 QString("missing.QRV"));
    }

    void saveIsOfferedAsGameQrvEveryTime() {
        QTemporaryDir folder;
        ClickAll("4");
        Answers->Push(ChooseFile(folder.filePath("other.qrv")));
        QuorvelForm->SaveGameBtn->click();
        QCOMPARE(ReadFile(folder.filePath("other.qrv")).size(), 94u);
        // The first byte is the column of the first move, here 4.
        QCOMPARE(ReadFile(folder.filePath("other.qrv"))[0], 4);

        QString offered;
        // The second save dialog must offer the standard name again and not "other.qrv" from the
        // save before. The name is read before the dialog is rejected.
        Answers->Push([&offered](QWidget* Window) {
            offered = Window->findChild<QLineEdit*>("fileNameEdit")->text();
            Reject(Window);
        });
        QuorvelForm->SaveGameBtn->click();
        QCOMPARE(offered, QString("GAME.QRV"));
    }

    void saveFailureShowsTheError() {
        QTemporaryDir folder;
        ClickAll("4");
        // The folders in this path do not exist, so the file cannot be created. The dialog still
        // takes the name, and the error comes from the save itself.
        Answers->Push(ChooseFile(folder.filePath("no/such/folder/x.qrv")));
        Answers->PushKey(Qt::Key_Escape);
        QuorvelForm->SaveGameBtn->click();
        QCOMPARE(Answers->Seen.at(0).Text, QString("Nom de fichier incorrect."));
        QCOMPARE(MoveCount, 1);
    }

    void quitAnsweredNoThenYes() {
        ClickAll("12");
        // Escape counts as No even though Oui is the default button, so the window stays open and
        // the game is kept.
        Answers->PushKey(Qt::Key_Escape);
        QuorvelForm->QuitBtn->click();
        QVERIFY(QuorvelForm->isVisible());
        QCOMPARE(MoveCount, 2);
        const auto& box = Answers->Seen.at(0);
        QCOMPARE(box.Title, QString("Confirmation"));
        QCOMPARE(box.Text, QString("Quitter Quorvel ?"));
        QCOMPARE(box.Icon, QMessageBox::Question);
        QCOMPARE(box.Buttons, (QStringList{"&Oui", "&Non"}));
        QCOMPARE(box.DefaultButton, QString("&Oui"));

        // Return presses the default button, Oui. This time close() is called instead of the
        // button, and it must ask the same question.
        Answers->PushKey(Qt::Key_Return);
        QuorvelForm->close();
        QVERIFY(!QuorvelForm->isVisible());
    }
};

// Returns what qExec returns, which is 0 when the slots pass and otherwise reflects the failures.
// The .moc file is included below because a Q_OBJECT class defined in a .cpp file needs its
// generated code in the same file.
int RunMainWindowTests(int argc, char** argv) {
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "UQuorvelMainTest.moc"
