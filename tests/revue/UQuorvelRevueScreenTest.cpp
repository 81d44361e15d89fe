// SPDX-License-Identifier: GPL-3.0-or-later
// The review window on a small screen, offscreen with the screen the test is given: it fits,
// no mode or line makes it grow past the screen, no text lies over the board, and the board
// keeps its size as the description under it wraps.

#include <QApplication>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "RevueTestHelpers.h"
#include "UQuorvelRevueBoard.h"
#include "UQuorvelRevueChart.h"
#include "UQuorvelRevueMain.h"
#include "UQuorvelRevueProgress.h"

using namespace Quorvel;

class RevueScreenTest : public QObject {
    Q_OBJECT

    QTemporaryDir Folder;
    std::unique_ptr<TQuorvelRevueForm> Form;
    QString ZoeMarc;

    QRect Room() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    TQuorvelRevueBoard* Board() { return Test::Find<TQuorvelRevueBoard>(Form.get()); }
    QPushButton* Button(const char* Name) { return Test::Find<QPushButton>(Form.get(), Name); }

    QSize Largest;  // of the window, over a test
    QSize Neediest; // its largest minimum

    // The whole window, frame aside, within the screen, and never made to need more.
    void CheckFits(const char* Where) {
        QApplication::processEvents();
        const QSize room = Room().size();
        const QSize least = Form->minimumSizeHint().expandedTo(Form->minimumSize());
        Largest = Largest.expandedTo(Form->size());
        Neediest = Neediest.expandedTo(least);
        if (Form->width() > room.width() || Form->height() > room.height() ||
            least.width() > room.width() || least.height() > room.height()) {
            QFAIL(qPrintable(QString("%1: window %2 x %3, at least %4 x %5, screen %6 x %7")
                                 .arg(Where)
                                 .arg(Form->width())
                                 .arg(Form->height())
                                 .arg(least.width())
                                 .arg(least.height())
                                 .arg(room.width())
                                 .arg(room.height())));
        }
    }

    // No visible label of the window overlaps the board's drawing.
    void CheckNothingOverBoard(const char* Where) {
        QApplication::processEvents();
        const QRect board(Board()->mapTo(Form.get(), Board()->BoardRect().topLeft()),
                          Board()->BoardRect().size());
        for (QLabel* label : Form->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty() || label->parent() == Board()) {
                continue;
            }
            const QRect at(label->mapTo(Form.get(), QPoint(0, 0)), label->size());
            if (at.intersects(board)) {
                QFAIL(qPrintable(QString("%1: « %2 » over the board").arg(Where, label->text())));
            }
        }
    }

    // The texts of Chart's axes that Qt Charts had to cut short for want of room.
    void CheckNothingCut(QChartView* Chart, const char* Where) {
        QApplication::processEvents();
        for (QGraphicsItem* item : Chart->scene()->items()) {
            const auto* text = dynamic_cast<QGraphicsTextItem*>(item);
            if (text && text->isVisible() &&
                (text->toPlainText().contains("...") ||
                 text->toPlainText().contains(QString::fromUtf8("…")))) {
                QFAIL(qPrintable(QString("%1: « %2 » cut short").arg(Where, text->toPlainText())));
            }
        }
    }

private slots:
    void initTestCase() {
        QVERIFY(Folder.isValid());
        qputenv("XDG_DATA_HOME", Folder.filePath("data").toUtf8()); // puzzles keep a library
        ZoeMarc = Folder.filePath("GAME.QRV");
        Test::WriteGame(ZoeMarc, Test::ZoeMarcMoves, "Zo\xe9", "Marc");
        QVERIFY(Room().width() <= 800 && Room().height() <= 600); // the screen asked for
    }

    void init() {
        Form = std::make_unique<TQuorvelRevueForm>();
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        QTRY_VERIFY(Form->findChild<TQuorvelRevueChart*>());
        Form->activateWindow();
        QTRY_VERIFY(Form->isActiveWindow());
    }

    void cleanup() { Form.reset(); }

    // Each mode entered and left, the continuation and the threats on, a message shown: the
    // window stays within the screen all along.
    void everyModeFits() {
        CheckFits("empty");
        QVERIFY(Form->OpenFile(ZoeMarc));
        QTRY_VERIFY_WITH_TIMEOUT(Form->Model().Review().Complete, 90000);
        CheckFits("reviewed");
        Form->Model().Select(12);
        Button("PracticeBtn")->click();
        CheckFits("practice");
        QTest::keyClick(Form.get(), Qt::Key_Escape);
        QCOMPARE(Form->Model().Mode(), TRevueMode::Review);
        CheckFits("after practice");
        Button("PlayOnBtn")->click();
        CheckFits("play on");
        QTest::keyClick(Form.get(), Qt::Key_Escape);
        QCOMPARE(Form->Model().Mode(), TRevueMode::Review);
        CheckFits("after play on");
        Button("NewGameBtn")->click();
        CheckFits("new game");
        QTest::keyClick(Form.get(), Qt::Key_Escape);
        Button("SuiteBtn")->click();
        Button("ThreatsBtn")->click();
        for (int n = 0; n <= Form->Model().MoveCount(); ++n) {
            Form->Model().Select(n);
            CheckFits(qPrintable(QString("move %1").arg(n)));
        }
        Form->statusBar()->showMessage(QString(300, QChar('x')));
        CheckFits("long message");
        qInfo("largest window %d x %d, largest minimum %d x %d", Largest.width(), Largest.height(),
              Neediest.width(), Neediest.height());
    }

    // Puzzles, their hint, a failed try, the solution stepped and the next ones: the window
    // stays within the screen and nothing covers the board.
    void puzzlesFit() {
        Button("PuzzlesBtn")->click();
        QCOMPARE(Form->Model().Mode(), TRevueMode::Puzzles);
        TQuorvelRevuePuzzles& puzzles = Form->Model().PuzzleActivity();
        for (int n = 0; n < 6; ++n) {
            const QString where = QString("puzzle %1").arg(n + 1);
            CheckFits(qPrintable(where));
            CheckNothingOverBoard(qPrintable(where));
            QTRY_VERIFY_WITH_TIMEOUT(!puzzles.Thinking(), 60000);
            Button("PuzzleHintBtn")->click();
            CheckFits(qPrintable(where + ", hint"));
            const int wrong = puzzles.Served().Puzzle.Column == 1 ? 7 : 1;
            if (puzzles.Position().CanPlay(wrong)) {
                Form->Model().ColumnChosen(wrong); // failed, with its reason
                CheckFits(qPrintable(where + ", failed"));
            }
            Button("PuzzleSolutionBtn")->click();
            QTRY_VERIFY_WITH_TIMEOUT(puzzles.SolutionLine().Finished(), 60000);
            QTest::keyClick(Form.get(), Qt::Key_Right);
            CheckFits(qPrintable(where + ", solution"));
            CheckNothingOverBoard(qPrintable(where + ", solution"));
            Button("PuzzleNextBtn")->click();
        }
        QTest::keyClick(Form.get(), Qt::Key_Escape);
        QCOMPARE(Form->Model().Mode(), TRevueMode::Review);
        CheckFits("after puzzles");
    }

    // "Mes parties" with long names and its progress chart: within the screen, nothing over
    // the board, no axis title cut; and the review's chart's titles whole too.
    void libraryFits() {
        QVERIFY(Form->OpenFile(ZoeMarc));
        QTRY_VERIFY_WITH_TIMEOUT(Form->Model().Review().Complete, 90000);
        CheckNothingCut(Form->findChild<TQuorvelRevueChart*>(), "review chart");
        Form->UseLibrary(Folder.filePath("library/quorvel.sqlite").toStdString());
        TLibrary& library = Form->Model().Records().Library();
        TGameReview review = Form->Model().Review();
        for (int day = 1; day <= 12; ++day) {
            review.Game.Player1Name = "Zo\xe9";
            review.Game.Player2Name = "Maximilien-Alexandre " + std::to_string(day);
            library.RecordGame(
                review, QString("2026-12-%1T12:00:00Z").arg(day, 2, 10, QChar('0')).toStdString());
            library.RecordTry(
                "Zo\xc3\xa9", TPuzzle{"4453", 3, 5}, day % 3 != 0, 10.0,
                QString("2026-12-%1T13:00:00Z").arg(day, 2, 10, QChar('0')).toStdString());
        }
        Form->Model().SetKeyboardName(QString::fromUtf8("Zoé"));
        Button("GamesBtn")->click();
        QCOMPARE(Form->Model().Mode(), TRevueMode::Library);
        CheckFits("library");
        CheckNothingOverBoard("library");
        auto* progress = Test::Find<TQuorvelRevueProgress>(Form.get());
        QVERIFY(progress->isVisible());
        QCOMPARE(progress->RatingPoints().size(), 12);
        CheckNothingCut(progress, "progress chart");
        QTest::keyClick(Form.get(), Qt::Key_Escape);
        CheckFits("after the library");
    }

    // With the continuation shown, the description under the board never covers it, and the
    // board keeps its size whether the description takes one line or several.
    void boardKeepsItsPlace() {
        QVERIFY(Form->OpenFile(ZoeMarc));
        QTRY_VERIFY_WITH_TIMEOUT(Form->Model().Review().Complete, 90000);
        Button("SuiteBtn")->click();
        Form->Model().Select(0);
        QApplication::processEvents();
        const QSize board = Board()->size();
        for (int n = 0; n <= Form->Model().MoveCount(); ++n) {
            Form->Model().Select(n);
            QTRY_VERIFY_WITH_TIMEOUT(Test::Find<QLabel>(Form.get(), "MoveLabel")->isVisible(),
                                     1000);
            CheckNothingOverBoard(qPrintable(QString("move %1").arg(n)));
            QCOMPARE(Board()->size(), board);
        }
    }
};

QTEST_MAIN(RevueScreenTest)

#include "UQuorvelRevueScreenTest.moc"
