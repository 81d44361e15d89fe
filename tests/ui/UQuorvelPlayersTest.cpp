// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "UQuorvelGlobals.h"
#include "UQuorvelMain.h"
#include "UQuorvelPlayers.h"
#include "UiTestHelpers.h"

using namespace Quorvel;
using Quorvel::Test::TModalAnswers;

// Tests the players dialog the way a user reaches it, from the button in the main window.
// EditNames queues an answer that types both names and closes the dialog in the way the caller
// chooses, then clicks the button. The slots afterwards check the names stored in the engine and
// the texts of the main window. The defaults "Joueur 1" and "Joueur 2" have to be in place when a
// slot starts.
class PlayersTest : public Quorvel::Test::TWindowTest {
    Q_OBJECT

    // Opens the dialog from the main window, types the names, then closes it with Close.
    // AfterwardsKey answers the message box that follows, if one is expected.
    void EditNames(const QString& Name1, const QString& Name2, std::function<void()> Close,
                   Qt::Key AfterwardsKey = Qt::Key_unknown) {
        // The names and Close are copied into the answer, which runs while the dialog is open,
        // inside the click at the end of this method.
        Answers->Push([=](QWidget*) {
            // On opening, the first name is selected and has the focus, so typing replaces it at
            // once. Tab does the same for the second name.
            QCOMPARE(PlayersForm->Edit1->selectedText(), PlayersForm->Edit1->text());
            QVERIFY(PlayersForm->Edit1->hasFocus());
            PlayersForm->Edit1->insert(Name1); // replaces the selected name, as typing does
            QTest::keyClick(PlayersForm->Edit1, Qt::Key_Tab);
            QVERIFY(PlayersForm->Edit2->hasFocus());
            QCOMPARE(PlayersForm->Edit2->selectedText(), PlayersForm->Edit2->text());
            PlayersForm->Edit2->insert(Name2);
            Close();
        });
        // Key_unknown stands for no message box. The key is queued after the dialog's answer
        // because the box appears only once the dialog has closed.
        if (AfterwardsKey != Qt::Key_unknown) {
            Answers->PushKey(AfterwardsKey);
        }
        // Returns after the dialog, and the box if one follows, has closed, so callers can check
        // the results straight away.
        QuorvelForm->PlayersNamesBtn->click();
    }

private slots:
    void dialogLayout() {
        QCOMPARE(PlayersForm->windowTitle(), QString("Joueurs"));
        QCOMPARE(PlayersForm->size(), QSize(355, 88));
        QCOMPARE(PlayersForm->minimumSize(), PlayersForm->maximumSize());
        const std::pair<QWidget*, QRect> controls[] = {
            {PlayersForm->Label1, QRect(8, 30, 50, 13)},
            {PlayersForm->Label2, QRect(8, 54, 50, 13)},
            {PlayersForm->Edit1, QRect(64, 24, 161, 21)},
            {PlayersForm->Edit2, QRect(64, 48, 161, 21)},
            {PlayersForm->Button1, QRect(264, 16, 75, 25)},
            {PlayersForm->Button2, QRect(264, 48, 75, 25)},
        };
        for (const auto& [widget, rect] : controls) {
            QCOMPARE(widget->geometry(), rect);
        }
        QCOMPARE(PlayersForm->Label1->text(), QString("Joueur 1"));
        QCOMPARE(PlayersForm->Button1->text(), QString("&Ok"));
        QCOMPARE(PlayersForm->Button2->text(), QString("&Annuler"));
        QVERIFY(PlayersForm->Button1->font().bold());
        // The focus chain is the order that Tab follows: both edits, then Ok, then Annuler.
        // EditNames depends on its first step.
        QCOMPARE(PlayersForm->Edit1->nextInFocusChain(), PlayersForm->Edit2);
        QCOMPARE(PlayersForm->Edit2->nextInFocusChain(), PlayersForm->Button1);
        QCOMPARE(PlayersForm->Button1->nextInFocusChain(), PlayersForm->Button2);
    }

    // Screen readers name each edit by its caption, and know which caption labels it.
    void editsLabelledByTheirCaptions() {
        for (auto [edit, label] : {std::pair{PlayersForm->Edit1, PlayersForm->Label1},
                                   std::pair{PlayersForm->Edit2, PlayersForm->Label2}}) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(edit);
            QCOMPARE(iface->text(QAccessible::Name), label->text());
            const auto relations = iface->relations(QAccessible::Label); // its labels
            // Exactly one caption may label an edit. Each relation pairs an interface with its
            // kind, and the interface leads back to the QLabel compared next.
            QCOMPARE(relations.size(), 1);
            QCOMPARE(relations.first().first->object(), label);
        }
        QCOMPARE(PlayersForm->Label2->text(), QString("Joueur 2"));
    }

    // Accepted names reach the status line and the ball tooltips at once.
    void acceptedNamesShowEverywhere() {
        // Alt+O is the shortcut that "&Ok" gives to Button1.
        EditNames("Ann", "Bob", [] { QTest::keyClick(PlayersForm, Qt::Key_O, Qt::AltModifier); });
        QCOMPARE(Player1Name, std::string("Ann"));
        QCOMPARE(Player2Name, std::string("Bob"));
        QCOMPARE(QuorvelForm->InfosLabel->text(), QString("Ann à vous"));
        QCOMPARE(QuorvelForm->BallPlayer1->toolTip(), QString("Couleur de : Ann"));
        QCOMPARE(QuorvelForm->BallPlayer2->toolTip(), QString("Couleur de : Bob"));
    }

    // The number selects a case in the switch below, and each way must leave the old names in
    // place.
    void cancelledNamesStay_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("Annuler") << 0;
        QTest::newRow("Alt+A") << 1;
        QTest::newRow("Escape") << 2;
        QTest::newRow("close box") << 3;
        QTest::newRow("Enter in an edit, then Escape") << 4;
    }
    void cancelledNamesStay() {
        QFETCH(int, way);
        EditNames("Ann", "Bob", [way] {
            switch (way) {
            case 0:
                PlayersForm->Button2->click();
                break;
            case 1:
                // Alt+A is the shortcut from the caption "&Annuler".
                QTest::keyClick(PlayersForm, Qt::Key_A, Qt::AltModifier);
                break;
            case 2:
                QTest::keyClick(PlayersForm->Edit2, Qt::Key_Escape);
                break;
            case 3:
                PlayersForm->close();
                break;
            default:
                // Return in an edit must not press Ok, so the dialog is still open here and Escape
                // has to close it.
                QTest::keyClick(PlayersForm->Edit2, Qt::Key_Return);
                QVERIFY2(PlayersForm->isVisible(), "Enter in an edit accepts nothing");
                QTest::keyClick(PlayersForm->Edit2, Qt::Key_Escape);
            }
        });
        QVERIFY(!PlayersForm->isVisible());
        // The edits already held "Ann" and "Bob" when the dialog closed, so the old name shows
        // that they are copied only on Ok.
        QCOMPARE(Player1Name, std::string("Joueur 1"));
        QCOMPARE(QuorvelForm->InfosLabel->text(), QString("Joueur 1 à vous"));
    }

    // Enter on a focused button presses it.
    void enterOnFocusedOk() {
        EditNames("X", "Y", [] {
            PlayersForm->Button1->setFocus(Qt::TabFocusReason);
            QTest::keyClick(PlayersForm->Button1, Qt::Key_Return);
        });
        QCOMPARE(Player1Name, std::string("X"));
    }

    // Of 26 letters 25 are kept, the room a name has in a saved game. In the second name ë becomes
    // the one byte EB, and the character missing from Windows-1252 becomes a question mark.
    void namesAreAtMostTwentyFiveBytes() {
        EditNames(QString(26, 'n'), QString("Zoë 漢"), [] { PlayersForm->Button1->click(); });
        QCOMPARE(Player1Name, std::string(25, 'n'));
        QCOMPARE(Player2Name, std::string("Zo\xeb ?"));
        QCOMPARE(QuorvelForm->InfosLabel->text(), QString(25, 'n') + " à vous");
    }

    // Renaming after a win shows the winner under the new name, in a new message box.
    void renameAfterAWin() {
        // The column is set by hand and the click handler called directly, so no mouse move is
        // needed. Each player gets three balls, player 1 in column 1.
        for (int column : {1, 2, 1, 2, 1, 2}) {
            CurrentColumn = column;
            QuorvelForm->GameDisplayClick();
        }
        CurrentColumn = 1;
        // Answers the box for the win itself. The box that follows the renaming gets its own key
        // through EditNames.
        Answers->PushKey(Qt::Key_Return);
        QuorvelForm->GameDisplayClick();
        EditNames(
            "Zed", "", [] { PlayersForm->Button1->click(); }, Qt::Key_Return);
        // The last box seen is the one after the renaming. The one before it announced the win
        // under the old name.
        QCOMPARE(Answers->Seen.back().Text, QString("Partie gagnée par : Zed"));
        QCOMPARE(QuorvelForm->InfosLabel->text(), QString("Partie gagnée par : Zed"));
    }
};

// Passes on the result of qExec, 0 when the slots pass, so that a caller can combine it with other
// test runs.
int RunPlayersTests(int argc, char** argv) {
    PlayersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "UQuorvelPlayersTest.moc"
