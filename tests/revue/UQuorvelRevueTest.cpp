// SPDX-License-Identifier: GPL-3.0-or-later
// The review window offscreen, on the README's game whose decisive mistake is known and on a
// long random game whose review takes a while.

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <fstream>
#include <memory>
#include <sstream>

#include "RevueTestHelpers.h"
#include "UQuorvelReport.h"
#include "UQuorvelRevueBoard.h"
#include "UQuorvelRevueChart.h"
#include "UQuorvelRevueMain.h"
#include "UQuorvelRevueText.h"
#include "UQuorvelSolver.h"
#include "UiTestHelpers.h"

using namespace Quorvel;
using Quorvel::Test::TModalAnswers;

namespace {

// The README's review: each move's player and verdict.
struct TRow {
    const char* Name;
    const char* Verdict;
};
const TRow ZoeMarcRows[] = {
    {"Zoé", "meilleur coup"},  {"Marc", "meilleur coup"},   {"Zoé", "erreur"},
    {"Marc", "meilleur coup"}, {"Zoé", "meilleur coup"},    {"Marc", "erreur"},
    {"Zoé", "erreur"},         {"Marc", "erreur"},          {"Zoé", "erreur"},
    {"Marc", "erreur"},        {"Zoé", "erreur"},           {"Marc", "erreur"},
    {"Zoé", "erreur"},         {"Marc", "erreur décisive"}, {"Zoé", "meilleur coup"},
    {"Marc", "meilleur coup"}, {"Zoé", "bon coup"},         {"Marc", "meilleur coup"},
    {"Zoé", "bon coup"},       {"Marc", "meilleur coup"},   {"Zoé", "meilleur coup"},
};

QString Accessible(QTreeWidgetItem* Item) {
    return Item->data(NumberColumn, Qt::AccessibleTextRole).toString();
}

} // namespace

class RevueTest : public QObject {
    Q_OBJECT

    QTemporaryDir Folder;
    std::unique_ptr<TQuorvelRevueForm> Form;
    QString ZoeMarc;

    void OpenZoeMarc() {
        QVERIFY(Form->OpenFile(ZoeMarc));
        QTRY_VERIFY_WITH_TIMEOUT(Form->Review.Complete, 90000);
    }

    void Key(Qt::Key K, QWidget* Focus = nullptr) {
        QTest::keyClick(Focus ? Focus : Form.get(), K);
    }

private slots:
    void initTestCase() {
        QVERIFY(Folder.isValid());
        ZoeMarc = Folder.filePath("GAME.QRV");
        Test::WriteGame(ZoeMarc, Test::ZoeMarcMoves, "Zo\xe9", "Marc");
    }

    void init() {
        Form = std::make_unique<TQuorvelRevueForm>();
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        QTRY_VERIFY(Form->Chart); // made once the window has been painted
    }

    void cleanup() { Form.reset(); }

    // Before any file: the window says what to do, and every control has a name.
    void startsEmptyAndNamed() {
        QCOMPARE(Form->ResultLabel->text(), QString("Aucune partie ouverte"));
        QCOMPARE(Form->MoveList->topLevelItemCount(), 0);
        QVERIFY(!Form->CopyBtn->isEnabled());
        QCOMPARE(Form->BoardView->accessibleName(), QString("Plateau"));
        QVERIFY(Form->BoardView->accessibleDescription().contains("Colonne 7 : vide"));
        QCOMPARE(Form->Chart->accessibleName(), QString("Courbe de la partie"));
        QCOMPARE(Form->MoveList->accessibleName(), QString("Coups"));
        QVERIFY(!Form->Progress->accessibleName().isEmpty());
    }

    // The rows, the summary and the counts say what quorvel-analyse says of the game.
    void fixtureGameAsTheTextReview() {
        OpenZoeMarc();
        QCOMPARE(Form->MoveList->topLevelItemCount(), 21);
        for (int n = 1; n <= 21; ++n) {
            QTreeWidgetItem* item = Form->MoveList->topLevelItem(n - 1);
            const TRow& row = ZoeMarcRows[n - 1];
            const QString name = QString::fromUtf8(row.Name);
            QCOMPARE(item->text(NumberColumn), QString::number(n));
            QCOMPARE(item->text(PlayerColumn), name);
            QCOMPARE(item->text(PlayedColumn), QString::number(Test::ZoeMarcMoves[n - 1]));
            QVERIFY2(item->text(VerdictColumn).endsWith(QString::fromUtf8(row.Verdict)),
                     qPrintable(item->text(VerdictColumn)));
            QCOMPARE(Accessible(item), QString("Coup %1, %2, colonne %3 : %4")
                                           .arg(n)
                                           .arg(name)
                                           .arg(Test::ZoeMarcMoves[n - 1])
                                           .arg(QString::fromUtf8(row.Verdict)));
        }
        QCOMPARE(Form->MoveList->topLevelItem(13)->text(VerdictColumn),
                 QString::fromUtf8("??  erreur décisive"));
        QVERIFY(Form->MoveList->topLevelItem(13)->font(VerdictColumn).bold());
        QVERIFY(!Form->MoveList->topLevelItem(12)->font(VerdictColumn).bold());
        QCOMPARE(Form->ResultLabel->text(), QString::fromUtf8("Résultat : Zoé gagne au coup 21"));
        QCOMPARE(Form->DecisiveLabel->text(),
                 QString::fromUtf8("Marc tenait la victoire jusqu'au coup 14 ; erreur décisive : "
                                   "coup 14, colonne 4 ; la colonne 3 gardait la victoire"));
        QCOMPARE(Form->CountLabels[1]->text(),
                 QString::fromUtf8("Zoé : 4 meilleurs coups, 2 bons coups, 5 erreurs ; précision "
                                   "55 %"));
        QCOMPARE(Form->CountLabels[2]->text(),
                 QString::fromUtf8("Marc : 5 meilleurs coups, 0 bon coup, 5 erreurs ; "
                                   "précision 50 %"));
        QVERIFY(Form->Chart->accessibleDescription().contains(Form->DecisiveLabel->text()));
        QVERIFY(Form->Progress->isHidden());

        // The same review as the program's: every score of every move.
        const TGameReview alone = ReviewGame(Form->Game, {});
        QCOMPARE(Form->Review.Decisive, 14);
        for (std::size_t i = 0; i < alone.Moves.size(); ++i) {
            QCOMPARE(Form->Review.Moves[i].Scores, alone.Moves[i].Scores);
            QCOMPARE(Form->Review.Moves[i].Verdict, alone.Moves[i].Verdict);
        }

        Form->CopyBtn->click();
        std::ostringstream text;
        WriteTextReview(text, alone, 21, false);
        QCOMPARE(QApplication::clipboard()->text(), QString::fromStdString(text.str()));
    }

    // Points arriving in any order stay on the chart: its scale never shrinks below them.
    void chartScaleKeepsEveryPoint() {
        TQuorvelRevueChart chart(nullptr);
        chart.StartGame(3, "Zoé", "Marc");
        TMoveReview far;
        far.Number = 2;
        far.Player = 2;
        far.Forced = -13; // player 1 can win with the 9th ball
        far.Scored = true;
        TMoveReview near = far;
        near.Number = 3;
        near.Player = 1;
        near.Forced = 1;
        chart.AddMove(far);
        chart.AddMove(near);
        for (const QPointF& point : chart.Points()) {
            QVERIFY2(std::abs(point.y()) < chart.ValueRange(),
                     qPrintable(QString::number(point.y())));
        }
    }

    // One point a move, what player 1 could force before it; the mistakes and the decisive
    // one marked.
    void chartPointsAreTheReviews() {
        OpenZoeMarc();
        const QList<QPointF> points = Form->Chart->Points();
        QCOMPARE(points.size(), 21);
        QList<QPointF> mistakes;
        for (const TMoveReview& move : Form->Review.Moves) {
            const QPointF point(move.Number, move.Player == 1 ? move.Forced : -move.Forced);
            QCOMPARE(points[move.Number - 1], point);
            if (move.Verdict == TVerdict::Mistake || move.Verdict == TVerdict::Decisive) {
                mistakes << point;
            }
        }
        // From the README's text: Zoé could force a win with her 21st ball at move 1, Marc one
        // with his 20th at move 14, and after it Zoé one with her 9th.
        QCOMPARE(points[0], QPointF(1, 1));
        QCOMPARE(points[13], QPointF(14, -2));
        QCOMPARE(points[14], QPointF(15, 13));
        QCOMPARE(Form->Chart->MistakePoints(), mistakes);
        QCOMPARE(mistakes.size(), 10);
        QCOMPARE(Form->Chart->DecisivePoints(), QList<QPointF>{QPointF(14, -2)});

        // A click on the chart selects the move under it.
        Form->Chart->resize(600, 200);
        const QPoint at = Form->Chart->mapFromScene(
            Form->Chart->chart()->mapToScene(Form->Chart->chart()->mapToPosition(QPointF(6, 0))));
        QTest::mouseClick(Form->Chart->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(Form->Selected, 6);
    }

    // Left/Right a move, Home/End, Up/Down and Page Up/Down to the mistakes, wherever the
    // focus is; the board, the list and the chart follow.
    void keysWalkTheGame() {
        OpenZoeMarc();
        QCOMPARE(Form->Selected, 21);
        struct TStep {
            Qt::Key Key;
            int Selected;
        };
        const TStep steps[] = {
            {Qt::Key_Home, 0},     {Qt::Key_Left, 0},    {Qt::Key_Right, 1},  {Qt::Key_Down, 3},
            {Qt::Key_PageDown, 6}, {Qt::Key_End, 21},    {Qt::Key_Right, 21}, {Qt::Key_Up, 14},
            {Qt::Key_Down, 14},    {Qt::Key_PageUp, 13}, {Qt::Key_Left, 12},  {Qt::Key_Up, 11},
        };
        for (QWidget* focus :
             {static_cast<QWidget*>(Form->MoveList), static_cast<QWidget*>(Form->Chart)}) {
            focus->setFocus();
            Form->SelectMove(21);
            for (const TStep& step : steps) {
                Key(step.Key, focus);
                QCOMPARE(Form->Selected, step.Selected);
                QCOMPARE(Form->BoardView->Position.Key(),
                         PositionAfter(Form->Game, step.Selected).Key());
                QCOMPARE(Form->BoardView->LastColumn,
                         step.Selected == 0 ? 0 : Test::ZoeMarcMoves[step.Selected - 1]);
                QTreeWidgetItem* current = Form->MoveList->currentItem();
                QCOMPARE(current ? Form->MoveList->indexOfTopLevelItem(current) + 1 : 0,
                         step.Selected);
            }
        }
        // A click on a row selects its move.
        QTreeWidgetItem* row = Form->MoveList->topLevelItem(4);
        QTest::mouseClick(Form->MoveList->viewport(), Qt::LeftButton, {},
                          Form->MoveList->visualItemRect(row).center());
        QCOMPARE(Form->Selected, 5);
        Form->SelectMove(14);
        QCOMPARE(Form->MoveLabel->text(),
                 QString::fromUtf8("Coup 14 : Marc, colonne 4 ; erreur décisive : perd avec la 9e "
                                   "boule adverse ; la meilleure était la colonne 3, gagne avec "
                                   "sa 20e boule"));
        Form->SelectMove(5);
        QVERIFY(Form->BoardView->accessibleDescription().endsWith(
            QString::fromUtf8("Après le coup 5 : Zoé, colonne 5 ; à Marc de jouer")));
    }

    // The labels over the columns are the solver's scores of the position shown, for the
    // side to move.
    void columnLabelsAreTheScores() {
        OpenZoeMarc();
        Form->SelectMove(13);
        // quorvel-analyse --json, move 14: [-10, -12, 2, -13, -10, -12, -12]
        const char* expected[] = {"perd 12e", "perd 10e", "gagne 20e", "perd 9e",
                                  "perd 12e", "perd 10e", "perd 10e"};
        for (int c = 1; c <= ColumnCount; ++c) {
            QCOMPARE(Form->BoardView->ScoreLabels[c]->text(), QString(expected[c - 1]));
        }
        QCOMPARE(Form->BoardView->ScoreLabels[3]->toolTip(), QString("gagne avec sa 20e boule"));
        QCOMPARE(Form->BoardView->ScoreLabels[4]->accessibleName(),
                 QString("Colonne 4 : perd avec la 9e boule adverse"));
        // The best column stands out from those that give the win away.
        QVERIFY(Form->BoardView->ScoreLabels[3]->styleSheet() !=
                Form->BoardView->ScoreLabels[4]->styleSheet());

        TSolver solver;
        for (const int shown : {0, 6, 17}) {
            Form->SelectMove(shown);
            const TColumnScores scores = solver.ScoreMoves(PositionAfter(Form->Game, shown));
            for (int c = 1; c <= ColumnCount; ++c) {
                QCOMPARE(Form->BoardView->ScoreLabels[c]->text(), ShortOutcome(scores[c]));
                QCOMPARE(Form->BoardView->ScoreLabels[c]->toolTip(),
                         QString::fromStdString(OutcomeText(scores[c])));
            }
        }
        // After the last move there is nothing to play.
        Form->SelectMove(21);
        for (int c = 1; c <= ColumnCount; ++c) {
            QVERIFY(Form->BoardView->ScoreLabels[c]->text().isEmpty());
        }
        // Nothing over a full column; hidden scores keep the board where it is.
        TColumnScores scores;
        scores.Fill(0);
        scores[2] = NoScore;
        Form->BoardView->ShowScores(scores);
        QVERIFY(Form->BoardView->ScoreLabels[2]->text().isEmpty());
        QCOMPARE(Form->BoardView->ScoreLabels[1]->text(), QString("nul"));
        const QRect board = Form->BoardView->BoardRect();
        Form->BoardView->SetScoresVisible(false);
        QVERIFY(Form->BoardView->ScoreLabels[1]->isHidden());
        QCOMPARE(Form->BoardView->BoardRect(), board);
    }

    // The board is the game's artwork at the screen's pixel ratio, the balls in their
    // colours, and a click on it names the column.
    void boardDrawsThePositionAndReportsColumns() {
        OpenZoeMarc();
        TQuorvelRevueBoard* board = Form->BoardView;
        QCOMPARE(board->Picture.devicePixelRatio(), board->devicePixelRatioF());
        const QRect r = board->BoardRect();
        auto cellColour = [&](int Column, int Height) {
            const double w = r.width() / 7.0, h = r.height() / 6.0;
            const QPoint p(static_cast<int>(r.left() + (Column - 0.5) * w),
                           static_cast<int>(r.top() + (5.5 - Height) * h + h * 0.25));
            return board->Picture.pixelColor(p * board->Picture.devicePixelRatio());
        };
        Form->SelectMove(2); // 4, 4: yellow under blue in column 4
        QVERIFY(cellColour(4, 0).red() > 200 && cellColour(4, 0).blue() < 150);
        QVERIFY(cellColour(4, 1).blue() > 200 && cellColour(4, 1).red() < 150);
        QVERIFY(cellColour(3, 0).red() < 60);
        QSignalSpy clicks(board, &TQuorvelRevueBoard::ColumnClicked);
        QTest::mouseClick(board, Qt::LeftButton, {},
                          QPoint(static_cast<int>(r.left() + 2.5 * r.width() / 7), r.center().y()));
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(clicks.front().front().toInt(), 3);
        // Any position, not only the game's.
        TPosition other;
        other.Play(7);
        board->ShowPosition(other, 7, QString());
        QVERIFY(cellColour(7, 0).red() > 200);
        QVERIFY(cellColour(4, 0).red() < 60);
    }

    // A file that cannot be read: the game's own French text, and the window as it was.
    void badFilesKeepTheWindow() {
        OpenZoeMarc();
        const QString shortFile = Folder.filePath("short.QRV");
        std::ofstream(shortFile.toStdString(), std::ios::binary) << "\x04\x04";
        TModalAnswers answers;
        answers.PushKey(Qt::Key_Return);
        answers.PushKey(Qt::Key_Return);
        QVERIFY(!Form->OpenFile(Folder.filePath("absent.QRV")));
        QVERIFY(!Form->OpenFile(shortFile));
        QTRY_VERIFY(answers.Done());
        QCOMPARE(answers.Seen.size(), 2u);
        QCOMPARE(answers.Seen[0].Text, QString("Fichier introuvable."));
        QCOMPARE(answers.Seen[0].Icon, QMessageBox::Critical);
        QCOMPARE(answers.Seen[1].Text, QString::fromUtf8("Lecture au-delà de la fin de fichier."));
        QCOMPARE(Form->FileName, ZoeMarc);
        QCOMPARE(Form->MoveList->topLevelItemCount(), 21);
        QVERIFY(Form->Review.Complete);
        // Offscreen, no window manager gives the window back its focus after the box.
        Form->activateWindow();
        QTRY_VERIFY(Form->isActiveWindow());
        Key(Qt::Key_Home);
        QCOMPARE(Form->Selected, 0);
        QVERIFY(Form->OpenFile(ZoeMarc));
    }

    // Ctrl+O: the dialog lists saved games whatever the case of their extension, and opens
    // the one chosen.
    void openDialogInAnyCase() {
        QTemporaryDir folder;
        for (const char* name : {"a.QRV", "b.qrv", "c.Qrv", "d.txt"}) {
            std::ofstream(folder.filePath(name).toStdString());
        }
        QStringList listed;
        TModalAnswers answers;
        answers.Push([&](QWidget* Window) {
            auto* dialog = qobject_cast<QFileDialog*>(Window);
            QVERIFY(dialog);
            dialog->setDirectory(folder.path());
            auto* model = dialog->findChild<QFileSystemModel*>();
            const QModelIndex root = model->index(folder.path());
            QTRY_COMPARE(model->rowCount(root), 3);
            for (int row = 0; row < model->rowCount(root); ++row) {
                listed << model->index(row, 0, root).data().toString();
            }
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            name->setText(ZoeMarc);
            QTest::keyClick(name, Qt::Key_Return);
        });
        QTest::keyClick(Form.get(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(answers.Done());
        listed.sort();
        QCOMPARE(listed, (QStringList{"a.QRV", "b.qrv", "c.Qrv"}));
        QCOMPARE(Form->FileName, ZoeMarc);
        QCOMPARE(Form->windowTitle(), QString::fromUtf8("GAME.QRV – Revue Quorvel"));
        QTRY_VERIFY_WITH_TIMEOUT(Form->Review.Complete, 90000);
    }

    // A saved game without a move, and one with a move after its four: nothing, or only
    // the moves before the end, to review.
    void gamesWithLittleToReview() {
        const QString empty = Folder.filePath("EMPTY.QRV");
        Test::WriteGame(empty, {}, "Ann", "Bob");
        QVERIFY(Form->OpenFile(empty));
        QVERIFY(Form->Review.Complete);
        QCOMPARE(Form->ResultLabel->text(),
                 QString::fromUtf8("Résultat : partie inachevée, aucun coup joué"));
        QVERIFY(Form->DecisiveLabel->text().isEmpty());
        QVERIFY(Form->CopyBtn->isEnabled());
        QVERIFY(Form->Progress->isHidden());

        const QString after = Folder.filePath("AFTER.QRV");
        Test::WriteGame(after, {1, 2, 1, 2, 1, 2, 1, 3}, "Ann", "Bob");
        QVERIFY(Form->OpenFile(after));
        QTRY_VERIFY_WITH_TIMEOUT(Form->Review.Complete, 90000);
        QCOMPARE(Form->ResultLabel->text(), QString::fromUtf8("Résultat : Ann gagne au coup 7"));
        QCOMPARE(Accessible(Form->MoveList->topLevelItem(7)),
                 QString::fromUtf8("Coup 8, Bob, colonne 3 : après la fin de la partie"));
        QCOMPARE(Form->Chart->Points().size(), 7);
        Form->SelectMove(7); // after the four: nothing to play
        for (int c = 1; c <= ColumnCount; ++c) {
            QVERIFY(Form->BoardView->ScoreLabels[c]->text().isEmpty());
        }
    }

    // A file dropped on the window is opened.
    void droppedFileOpens() {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(ZoeMarc)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(Form.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(Form.get(), &drop);
        QTRY_COMPARE(Form->FileName, ZoeMarc);
        QTRY_VERIFY_WITH_TIMEOUT(Form->Review.Complete, 90000);
    }

    // A long review: the game is shown at once, keys are answered while it runs, and closing
    // stops it.
    void longReviewStaysResponsive() {
        const QString path = Folder.filePath("LONG.QRV");
        const std::vector<int> moves = Test::SlowMoves();
        Test::WriteGame(path, moves, "Ann", "Bob");
        QVERIFY(Form->OpenFile(path));
        QCOMPARE(Form->MoveList->topLevelItemCount(), static_cast<int>(moves.size()));
        QVERIFY(!Form->Review.Complete);
        QVERIFY(Accessible(Form->MoveList->topLevelItem(0)).endsWith("en cours d'analyse"));
        QVERIFY(Form->Progress->isVisible());
        Key(Qt::Key_Home);
        QCOMPARE(Form->Selected, 0);
        Key(Qt::Key_Right);
        QCOMPARE(Form->Selected, 1);
        QTRY_VERIFY_WITH_TIMEOUT(Form->ScoredMoves > 0, 60000);
        QVERIFY(!Form->Review.Complete);
        QCOMPARE(Form->Progress->value(), Form->ScoredMoves);
        Form->close(); // joins the review: it returns once its solvers have stopped
        QVERIFY(!Form->Review.Complete);
    }
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    RevueTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "UQuorvelRevueTest.moc"
