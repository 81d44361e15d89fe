// SPDX-License-Identifier: GPL-3.0-or-later
// The review window offscreen, on the README's game whose decisive mistake is known and on a
// long random game whose review takes a while.

#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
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
#include "UQuorvelRevueColours.h"
#include "UQuorvelRevueMain.h"
#include "UQuorvelRevueSentences.h"
#include "UQuorvelRevueWork.h"
#include "UQuorvelSolver.h"
#include "UQuorvelTranslation.h"
#include "UiTestHelpers.h"

using namespace Quorvel;
using Quorvel::Test::TModalAnswers;

namespace {

// The README's review: each move's player, its grade, and what it gave with what the best
// column gave instead.
struct TRow {
    const char* Name;
    const char* Grade;
    const char* Cost;
};
const TRow ZoeMarcRows[] = {
    {"Zoé", "meilleur coup", "gagne en 21"},
    {"Marc", "meilleur coup", "perd en 20"},
    {"Zoé", "gaffe", "perd en 19 ; la meilleure colonne était la 4 : gagne en 20 coups"},
    {"Marc", "meilleur coup", "gagne en 19"},
    {"Zoé", "meilleur coup", "perd en 18"},
    {"Marc", "gaffe",
     "perd en 17 ; les meilleures colonnes étaient les 4 et 5 : gagne en 18 coups"},
    {"Zoé", "gaffe", "perd en 15 ; la meilleure colonne était la 4 : gagne en 17 coups"},
    {"Marc", "gaffe", "perd en 15 ; la meilleure colonne était la 4 : gagne en 15 coups"},
    {"Zoé", "gaffe", "perd en 14 ; la meilleure colonne était la 4 : gagne en 15 coups"},
    {"Marc", "gaffe", "perd en 13 ; la meilleure colonne était la 4 : gagne en 14 coups"},
    {"Zoé", "gaffe", "perd en 15 ; la meilleure colonne était la 4 : gagne en 13 coups"},
    {"Marc", "gaffe", "perd en 12 ; la meilleure colonne était la 4 : gagne en 15 coups"},
    {"Zoé", "gaffe", "perd en 14 ; la meilleure colonne était la 4 : gagne en 12 coups"},
    {"Marc", "gaffe décisive", "perd en 2 ; la meilleure colonne était la 3 : gagne en 14 coups"},
    {"Zoé", "meilleur coup", "gagne en 2"},
    {"Marc", "meilleur coup", "perd en 1"},
    {"Zoé", "imprécision",
     "gagne en 2 ; les meilleures colonnes étaient les 1 et 5 : gagne en 1 coup"},
    {"Marc", "meilleur coup", "perd en 1"},
    {"Zoé", "imprécision",
     "gagne en 2 ; les meilleures colonnes étaient les 3 et 5 : gagne en 1 coup"},
    {"Marc", "meilleur coup", "perd en 1"},
    {"Zoé", "meilleur coup", "gagne en 1"},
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

    // The window's parts, found by their names.
    QTreeWidget* MoveList() const { return Test::Find<QTreeWidget>(Form.get(), "MoveList"); }
    TQuorvelRevueBoard* Board() const { return Test::Find<TQuorvelRevueBoard>(Form.get()); }
    TQuorvelRevueChart* Chart() const { return Test::Find<TQuorvelRevueChart>(Form.get()); }
    QLabel* Label(const char* Name) const { return Test::Find<QLabel>(Form.get(), Name); }
    QPushButton* Button(const char* Name) const {
        return Test::Find<QPushButton>(Form.get(), Name);
    }
    QComboBox* Combo(const char* Name) const { return Test::Find<QComboBox>(Form.get(), Name); }
    QProgressBar* Progress() const { return Test::Find<QProgressBar>(Form.get(), "Progress"); }

    void OpenZoeMarc() {
        QVERIFY(Form->OpenFile(ZoeMarc));
        QTRY_VERIFY_WITH_TIMEOUT(Form->Model().Review().Complete, 90000);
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
        QTRY_VERIFY(Form->findChild<TQuorvelRevueChart*>()); // made once the window is painted
    }

    void cleanup() { Form.reset(); }

    // Before any file: the window says what to do, and every control has a name.
    void startsEmptyAndNamed() {
        QCOMPARE(Label("ResultLabel")->text(), QString("Aucune partie ouverte"));
        QCOMPARE(MoveList()->topLevelItemCount(), 0);
        QVERIFY(!Button("CopyBtn")->isEnabled());
        QCOMPARE(Board()->accessibleName(), QString("Plateau"));
        QVERIFY(Board()->accessibleDescription().contains("Colonne 7 : vide"));
        QCOMPARE(Chart()->accessibleName(), QString("Courbe de la partie"));
        QCOMPARE(MoveList()->accessibleName(), QString("Coups"));
        QVERIFY(!Progress()->accessibleName().isEmpty());
    }

    // The rows, the summary and the counts say what quorvel-analyse says of the game.
    void fixtureGameAsTheTextReview() {
        OpenZoeMarc();
        QCOMPARE(MoveList()->topLevelItemCount(), 21);
        for (int n = 1; n <= 21; ++n) {
            QTreeWidgetItem* item = MoveList()->topLevelItem(n - 1);
            const TRow& row = ZoeMarcRows[n - 1];
            const QString name = QString::fromUtf8(row.Name);
            QCOMPARE(item->text(NumberColumn), QString::number(n));
            QCOMPARE(item->text(PlayerColumn), name);
            QCOMPARE(item->text(PlayedColumn), QString::number(Test::ZoeMarcMoves[n - 1]));
            QVERIFY2(item->text(VerdictColumn).endsWith(QString::fromUtf8(row.Grade)),
                     qPrintable(item->text(VerdictColumn)));
            QCOMPARE(Accessible(item), QString("Coup %1, %2, colonne %3 : %4, %5")
                                           .arg(n)
                                           .arg(name)
                                           .arg(Test::ZoeMarcMoves[n - 1])
                                           .arg(QString::fromUtf8(row.Grade))
                                           .arg(QString::fromUtf8(row.Cost)));
        }
        QCOMPARE(MoveList()->topLevelItem(13)->text(VerdictColumn),
                 QString::fromUtf8("✗  gaffe décisive"));
        QVERIFY(MoveList()->topLevelItem(13)->font(VerdictColumn).bold());
        QVERIFY(!MoveList()->topLevelItem(12)->font(VerdictColumn).bold());
        QCOMPARE(Label("ResultLabel")->text(),
                 QString::fromUtf8("Résultat : Zoé gagne au coup 21"));
        QCOMPARE(Label("DecisiveLabel")->text(),
                 QString::fromUtf8("Marc tenait la victoire jusqu'au coup 14 ; erreur décisive : "
                                   "coup 14, colonne 4 ; la colonne 3 gardait la victoire"));
        QCOMPARE(Label("CountLabel1")->text(),
                 QString::fromUtf8("Zoé : 4 meilleurs coups, 0 bon coup, 2 imprécisions, 0 "
                                   "erreur, 5 gaffes ; précision 35,6 %"));
        QCOMPARE(Label("CountLabel2")->text(),
                 QString::fromUtf8("Marc : 5 meilleurs coups, 0 bon coup, 0 imprécision, 0 "
                                   "erreur, 5 gaffes ; précision 16,8 %"));
        QVERIFY(Chart()->accessibleDescription().contains(Label("DecisiveLabel")->text()));
        QVERIFY(Progress()->isHidden());

        // The same review as the program's: every score of every move.
        const TGameReview alone = ReviewGame(Form->Model().Game(), {});
        QCOMPARE(Form->Model().Review().Decisive, 14);
        for (std::size_t i = 0; i < alone.Moves.size(); ++i) {
            QCOMPARE(Form->Model().Review().Moves[i].Scores, alone.Moves[i].Scores);
            QCOMPARE(Form->Model().Review().Moves[i].Verdict, alone.Moves[i].Verdict);
        }

        Button("CopyBtn")->click();
        std::ostringstream text;
        WriteTextReview(text, alone, 21, false);
        QCOMPARE(QApplication::clipboard()->text(), QString::fromStdString(text.str()));
    }

    // Win, draw and loss in bands apart: the latest win (+1) above the draw band, sooner
    // wins higher, losses as far below; the axis shows every band whole.
    void chartBandsKeepOutcomesApart() {
        using Chart = TQuorvelRevueChart;
        QCOMPARE(Chart::BandValue(0), 0.0);
        double previous = Chart::DrawBand;
        for (int score = 1; score <= BallsPerPlayer; ++score) {
            const double value = Chart::BandValue(score);
            QVERIFY2(value > previous && value >= Chart::BandStart && value <= Chart::BandEnd,
                     qPrintable(QString::number(score)));
            QCOMPARE(Chart::BandValue(-score), -value);
            previous = value;
        }
        TQuorvelRevueChart chart(nullptr);
        chart.StartGame(3, "Zoé", "Marc");
        for (QAbstractAxis* outcome : chart.chart()->axes(Qt::Vertical)) {
            auto* categories = qobject_cast<QCategoryAxis*>(outcome);
            QVERIFY(categories);
            QVERIFY(categories->min() < -Chart::BandEnd && categories->max() > Chart::BandEnd);
            QVERIFY(!categories->truncateLabels());
        }
    }

    // Point N is the position after move N, from the empty board at 0 to the result, as
    // player 1 stands there; the mistakes and the decisive one marked; a click selects the
    // move under it and the board shows the same position.
    void chartPointsAreTheReviews() {
        OpenZoeMarc();
        auto* chart = Chart();
        const QList<QPointF> points = chart->Points();
        QCOMPARE(points.size(), 22);
        QList<QPointF> mistakes;
        const TGameReview& review = Form->Model().Review();
        for (const TMoveReview& move : review.Moves) {
            const QPointF point(move.Number, TQuorvelRevueChart::BandValue(
                                                 move.Player == 1 ? move.Score : -move.Score));
            QCOMPARE(points[move.Number], point);
            if (move.Grade >= TGrade::Mistake) {
                mistakes << point;
            }
        }
        // From the README's text: Zoé could force a win with her 21st ball at the start, Marc
        // one with his 20th after move 13, and after his move 14 Zoé one with her 9th.
        QCOMPARE(points[0], QPointF(0, TQuorvelRevueChart::BandValue(1)));
        QCOMPARE(points[13], QPointF(13, TQuorvelRevueChart::BandValue(-2)));
        QCOMPARE(points[14], QPointF(14, TQuorvelRevueChart::BandValue(13)));
        QVERIFY(points[21].y() >= TQuorvelRevueChart::BandStart);
        QCOMPARE(chart->MistakePoints(), mistakes);
        QCOMPARE(mistakes.size(), 10);
        QCOMPARE(chart->DecisivePoints(), QList<QPointF>{points[14]});

        chart->resize(600, 200);
        const QPoint at = chart->mapFromScene(
            chart->chart()->mapToScene(chart->chart()->mapToPosition(QPointF(6, 0))));
        QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(Form->Model().Selected(), 6);
        QCOMPARE(Board()->Position().Key(), PositionAfter(Form->Model().Game(), 6).Key());
    }

    // Only erreurs and gaffes are marked on the chart, never an imprécision: a game whose
    // grades quorvel-analyse gives (moves 11 to 15 and 20 imprécisions, move 9 the decisive
    // mistake), the marks compared with that list rather than with the chart's own test.
    void chartMarksTheMistakesOnly() {
        TGame game;
        for (const char c : std::string("7127227233256623735414")) {
            game.Moves.push_back(c - '0');
        }
        const TGameReview review = ReviewGame(game, {});
        const std::vector<std::pair<int, TGrade>> grades = {
            {1, TGrade::Blunder},     {2, TGrade::Blunder},     {3, TGrade::Blunder},
            {4, TGrade::Blunder},     {5, TGrade::Best},        {6, TGrade::Good},
            {7, TGrade::Blunder},     {8, TGrade::Mistake},     {9, TGrade::Mistake},
            {10, TGrade::Best},       {11, TGrade::Inaccuracy}, {12, TGrade::Inaccuracy},
            {13, TGrade::Inaccuracy}, {14, TGrade::Inaccuracy}, {15, TGrade::Inaccuracy},
            {16, TGrade::Best},       {17, TGrade::Best},       {18, TGrade::Good},
            {19, TGrade::Blunder},    {20, TGrade::Inaccuracy}, {21, TGrade::Best},
            {22, TGrade::Best}};
        for (const auto& [number, grade] : grades) {
            QCOMPARE(review.Moves[static_cast<std::size_t>(number - 1)].Grade, grade);
        }
        TQuorvelRevueChart chart(nullptr);
        chart.StartGame(22, "A", "B");
        chart.ShowReview(review);
        QList<double> marked;
        for (const QPointF& point : chart.MistakePoints()) {
            marked << point.x();
        }
        QCOMPARE(marked, (QList<double>{1, 2, 3, 4, 7, 8, 9, 19}));
        QCOMPARE(chart.DecisivePoints().size(), 1);
        QCOMPARE(chart.DecisivePoints().front().x(), 9.0);
    }

    // The keys act on the focused control first: in the move list Up/Down move one row, a
    // combo box keeps Up/Down and Page Up/Down; elsewhere Left/Right step the game, Home/End
    // jump to its ends and Page Up/Down to the mistakes. The board, the list and the chart
    // follow.
    void keysWalkTheGame() {
        OpenZoeMarc();
        QCOMPARE(Form->Model().Selected(), 21);
        struct TStep {
            Qt::Key Key;
            int Selected;
        };
        struct TFocus {
            QWidget* Focus;
            std::vector<TStep> Steps;
        };
        auto* list = MoveList();
        auto* combo = Combo("PracticeCombo");
        const TFocus focuses[] = {
            {list,
             {{Qt::Key_Home, 0},
              {Qt::Key_Left, 0},
              {Qt::Key_Right, 1},
              {Qt::Key_Down, 2},
              {Qt::Key_PageDown, 3},
              {Qt::Key_PageDown, 6},
              {Qt::Key_End, 21},
              {Qt::Key_Right, 21},
              {Qt::Key_Up, 20},
              {Qt::Key_PageUp, 14},
              {Qt::Key_Down, 15},
              {Qt::Key_Left, 14},
              {Qt::Key_PageUp, 13}}},
            {Chart(),
             {{Qt::Key_Home, 0},
              {Qt::Key_Right, 1},
              {Qt::Key_PageDown, 3},
              {Qt::Key_End, 21},
              {Qt::Key_PageUp, 14},
              {Qt::Key_Left, 13}}},
            // The box's own keys change its choice, never the move shown.
            {combo,
             {{Qt::Key_Up, 21},
              {Qt::Key_Down, 21},
              {Qt::Key_PageUp, 21},
              {Qt::Key_Home, 21},
              {Qt::Key_Left, 20},
              {Qt::Key_Right, 21}}},
        };
        for (const TFocus& focus : focuses) {
            focus.Focus->setFocus();
            Form->Model().Select(21);
            for (const TStep& step : focus.Steps) {
                Key(step.Key, focus.Focus);
                QVERIFY2(Form->Model().Selected() == step.Selected,
                         qPrintable(QString("%1 on %2: %3")
                                        .arg(step.Key)
                                        .arg(focus.Focus->objectName())
                                        .arg(Form->Model().Selected())));
                QCOMPARE(Board()->Position().Key(),
                         PositionAfter(Form->Model().Game(), step.Selected).Key());
                QCOMPARE(Board()->LastColumn(),
                         step.Selected == 0 ? 0 : Test::ZoeMarcMoves[step.Selected - 1]);
                QTreeWidgetItem* current = list->currentItem();
                QCOMPARE(current ? list->indexOfTopLevelItem(current) + 1 : 0, step.Selected);
            }
        }
        combo->setFocus();
        combo->setCurrentIndex(0);
        Key(Qt::Key_Down, combo);
        QCOMPARE(combo->currentIndex(), 1);
        Key(Qt::Key_Up, combo);
        QCOMPARE(combo->currentIndex(), 0);
        // A click on a row selects its move.
        QTreeWidgetItem* row = MoveList()->topLevelItem(4);
        QTest::mouseClick(MoveList()->viewport(), Qt::LeftButton, {},
                          MoveList()->visualItemRect(row).center());
        QCOMPARE(Form->Model().Selected(), 5);
        Form->Model().Select(14);
        QCOMPARE(Label("MoveLabel")->text(),
                 QString::fromUtf8("Coup 14 : Marc, colonne 4 ; gaffe décisive : perd en 2 coups ; "
                                   "la meilleure colonne était la 3 : gagne en 14 coups — "
                                   "Permet une double menace en colonne 4 : deux quatre à la "
                                   "fois, un seul peut être bloqué. Seul coup : la colonne 3 "
                                   "gardait la victoire."));
        Form->Model().Select(5);
        QVERIFY(Board()->accessibleDescription().endsWith(
            QString::fromUtf8("Après le coup 5 : Zoé, colonne 5 ; à Marc de jouer")));
    }

    // The labels over the columns are the choices of the position shown, the move to come
    // (what each column would give its player): the colour says the outcome, a star the
    // best, an outline the column the game played from there.
    void columnLabelsAreTheScores() {
        OpenZoeMarc();
        TQuorvelRevueBoard* board = Board();
        const auto label = [](int Score, bool Best, int Balls) {
            return QString::fromStdString(ShortOutcome(Score, Balls)) +
                   (Best ? QString::fromUtf8("\u00a0\u2605") : QString());
        };
        Form->Model().Select(13);
        // quorvel-analyse --json, move 14: [-10, -12, 2, -13, -10, -12, -12]
        const int move14[] = {-10, -12, 2, -13, -10, -12, -12};
        for (int c = 1; c <= ColumnCount; ++c) {
            QCOMPARE(board->ScoreLabel(c)->text(), label(move14[c - 1], c == 3, 13));
        }
        QCOMPARE(board->ScoreLabel(3)->toolTip(),
                 QString::fromUtf8("gagne en 14 coups (gagne avec sa 20e boule) ; meilleure "
                                   "colonne"));
        QCOMPARE(board->ScoreLabel(4)->accessibleName(),
                 QString::fromUtf8("Colonne 4 : perd en 2 coups (perd avec la 9e boule adverse) ; "
                                   "colonne jouée"));
        // The outcome's colour and the outline of the column played tell them apart.
        QVERIFY(board->ScoreLabel(4)->styleSheet().contains("solid palette(text)"));
        QVERIFY(!board->ScoreLabel(5)->styleSheet().contains("solid palette(text)"));
        QVERIFY(board->ScoreLabel(3)->styleSheet() != board->ScoreLabel(4)->styleSheet());
        QCOMPARE(board->Position().Key(), PositionAfter(Form->Model().Game(), 13).Key());

        TSolver solver;
        for (const int shown : {0, 6, 17}) {
            Form->Model().Select(shown);
            const TColumnScores scores =
                solver.ScoreMoves(PositionAfter(Form->Model().Game(), shown));
            int best = NoScore;
            for (int c = 1; c <= ColumnCount; ++c) {
                best = std::max(best, scores[c]);
            }
            for (int c = 1; c <= ColumnCount; ++c) {
                QCOMPARE(board->ScoreLabel(c)->text(), label(scores[c], scores[c] == best, shown));
                // A draw is said once: "partie nulle", never "partie nulle (nul)".
                QVERIFY(board->ScoreLabel(c)->toolTip().startsWith(QString::fromStdString(
                    OutcomeSentence(scores[c], shown) +
                    (scores[c] != 0 ? " (" + OutcomeText(scores[c]) + ")" : ""))));
            }
        }
        // The last move's choices before it, then after the four none, and the four marked.
        Form->Model().Select(20);
        QVERIFY(board->ScoreLabel(5)->styleSheet().contains("solid palette(text)"));
        Form->Model().Select(21);
        QVERIFY(board->ScoreLabel(5)->text().isEmpty());
        QCOMPARE(board->Four().size(), 4u);
        Form->Model().Select(20);
        QVERIFY(board->Four().empty());
        // Nothing over a full column; hidden scores keep the board where it is.
        TColumnScores scores;
        scores.Fill(0);
        scores[2] = NoScore;
        TBoardScene scene;
        scene.Position = board->Position();
        scene.Labels = ChoicesOf(scores, scene.Position.MoveCount());
        board->Show(scene);
        QVERIFY(board->ScoreLabel(2)->text().isEmpty());
        QCOMPARE(board->ScoreLabel(1)->text(), label(0, true, board->Position().MoveCount()));
        const QRect rect = board->BoardRect();
        scene.LabelsShown = false;
        board->Show(scene);
        QVERIFY(board->ScoreLabel(1)->isHidden());
        QCOMPARE(board->BoardRect(), rect);
    }

    // The board is the game's artwork at the screen's pixel ratio, the balls in their
    // colours, and a click on it names the column.
    void boardDrawsThePositionAndReportsColumns() {
        OpenZoeMarc();
        TQuorvelRevueBoard* board = Board();
        QCOMPARE(board->Picture().devicePixelRatio(), board->devicePixelRatioF());
        const QRect r = board->BoardRect();
        auto cellColour = [&](int Column, int Height) {
            const double w = r.width() / 7.0, h = r.height() / 6.0;
            const QPoint p(static_cast<int>(r.left() + (Column - 0.5) * w),
                           static_cast<int>(r.top() + (5.5 - Height) * h + h * 0.25));
            return board->Picture().pixelColor(p * board->Picture().devicePixelRatio());
        };
        Form->Model().Select(2); // 4, 4: yellow under blue in column 4
        QVERIFY(cellColour(4, 0).red() > 200 && cellColour(4, 0).blue() < 150);
        QVERIFY(cellColour(4, 1).blue() > 200 && cellColour(4, 1).red() < 150);
        QVERIFY(cellColour(3, 0).red() < 60);
        QSignalSpy clicks(board, &TQuorvelRevueBoard::ColumnClicked);
        QTest::mouseClick(board, Qt::LeftButton, {},
                          QPoint(static_cast<int>(r.left() + 2.5 * r.width() / 7), r.center().y()));
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(clicks.front().front().toInt(), 3);
        // The click played a branch from the position shown; stepping back shows the game's.
        QCOMPARE(board->Position().MoveCount(), 3);
        QTest::keyClick(Form.get(), Qt::Key_Left);
        QCOMPARE(board->Position().MoveCount(), 2);
        // Any position, not only the game's.
        TBoardScene other;
        other.Position.Play(7);
        other.LastColumn = 7;
        board->Show(other);
        QVERIFY(cellColour(7, 0).red() > 200);
        QVERIFY(cellColour(4, 0).red() < 60);
    }

    // A file that cannot be read: the box names it and says in French what happened, and
    // the window stays as it was.
    void badFilesKeepTheWindow() {
        OpenZoeMarc();
        const QString shortFile = Folder.filePath("short.QRV");
        std::ofstream(shortFile.toStdString(), std::ios::binary) << "\x04\x04";
        QVERIFY(QDir(Folder.path()).mkpath("folder.QRV"));
        struct TCase {
            QString File;
            const char* Text;
        };
        const TCase cases[] = {
            {Folder.filePath("absent.QRV"),
             "Impossible d'ouvrir « absent.QRV » : fichier introuvable."},
            {Folder.filePath("none/absent.QRV"),
             "Impossible d'ouvrir « absent.QRV » : dossier introuvable."},
            {shortFile, "Impossible d'ouvrir « short.QRV » : fichier trop court pour une partie."},
            {Folder.filePath("folder.QRV"), "Impossible d'ouvrir « folder.QRV » : est un dossier."},
        };
        for (const TCase& bad : cases) {
            TModalAnswers answers;
            answers.PushKey(Qt::Key_Return);
            QVERIFY(!Form->OpenFile(bad.File));
            QTRY_VERIFY(answers.Done());
            QCOMPARE(answers.Seen.size(), 1u);
            QCOMPARE(answers.Seen[0].Text, FrenchSpaces(QString::fromUtf8(bad.Text)));
            QCOMPARE(answers.Seen[0].Icon, QMessageBox::Critical);
        }
        QCOMPARE(Form->Model().FileName(), ZoeMarc);
        QCOMPARE(MoveList()->topLevelItemCount(), 21);
        QVERIFY(Form->Model().Review().Complete);
        // Offscreen, no window manager gives the window back its focus after the box.
        Form->activateWindow();
        QTRY_VERIFY(Form->isActiveWindow());
        Key(Qt::Key_Home);
        QCOMPARE(Form->Model().Selected(), 0);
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
        QCOMPARE(Form->Model().FileName(), ZoeMarc);
        QCOMPARE(Form->windowTitle(), QString::fromUtf8("GAME.QRV – QuorvelRevue"));
        QTRY_VERIFY_WITH_TIMEOUT(Form->Model().Review().Complete, 90000);
    }

    // A saved game without a move, and one with a move after its four: nothing, or only
    // the moves before the end, to review.
    void gamesWithLittleToReview() {
        const QString empty = Folder.filePath("EMPTY.QRV");
        Test::WriteGame(empty, {}, "Ann", "Bob");
        QVERIFY(Form->OpenFile(empty));
        QVERIFY(Form->Model().Review().Complete);
        QCOMPARE(Label("ResultLabel")->text(),
                 QString::fromUtf8("Résultat : partie inachevée, aucun coup joué"));
        QVERIFY(Label("DecisiveLabel")->text().isEmpty());
        QVERIFY(Button("CopyBtn")->isEnabled());
        QVERIFY(Progress()->isHidden());

        const QString after = Folder.filePath("AFTER.QRV");
        Test::WriteGame(after, {1, 2, 1, 2, 1, 2, 1, 3}, "Ann", "Bob");
        QVERIFY(Form->OpenFile(after));
        QTRY_VERIFY_WITH_TIMEOUT(Form->Model().Review().Complete, 90000);
        QCOMPARE(Label("ResultLabel")->text(), QString::fromUtf8("Résultat : Ann gagne au coup 7"));
        QCOMPARE(Accessible(MoveList()->topLevelItem(7)),
                 QString::fromUtf8("Coup 8, Bob, colonne 3 : après la fin de la partie"));
        QCOMPARE(Chart()->Points().size(), 8); // 0 to 7
        Form->Model().Select(8);               // after the four: nothing to play
        // Bob's move after Ann's four leaves a board where the last mover has none: still no
        // search of its columns, no labels.
        QVERIFY(!Form->Model().ReviewActivity().SearchingEnd());
        for (int c = 1; c <= ColumnCount; ++c) {
            QVERIFY(Board()->ScoreLabel(c)->text().isEmpty());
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
        QTRY_COMPARE(Form->Model().FileName(), ZoeMarc);
        QTRY_VERIFY_WITH_TIMEOUT(Form->Model().Review().Complete, 90000);
    }

    // At 800 x 600 (a 1600 x 1200 screen at 200 %) every control lies inside the window,
    // and 25-character names leave the verdicts in view.
    void fitsASmallScreen() {
        const QString path = Folder.filePath("LONGNAMES.QRV");
        Test::WriteGame(path, Test::ZoeMarcMoves, std::string(25, 'W'), std::string(25, 'M'));
        QVERIFY(Form->OpenFile(path));
        QTRY_VERIFY_WITH_TIMEOUT(Form->Model().Review().Complete, 90000);
        QVERIFY(Form->minimumSizeHint().width() <= 800);
        QVERIFY(Form->minimumSizeHint().height() <= 600);
        Form->resize(800, 600);
        QTRY_COMPARE(Form->size(), QSize(800, 600));
        const auto allInside = [this] {
            QApplication::processEvents();
            const QRect window = Form->rect();
            for (QWidget* part : Form->findChildren<QWidget*>()) {
                if (!part->isVisibleTo(Form.get()) || part->isWindow()) {
                    continue;
                }
                const QRect at(part->mapTo(Form.get(), QPoint(0, 0)), part->size());
                QVERIFY2(window.contains(at), qPrintable(QString("%1 %2 at %3,%4 %5x%6")
                                                             .arg(part->metaObject()->className())
                                                             .arg(part->objectName())
                                                             .arg(at.x())
                                                             .arg(at.y())
                                                             .arg(at.width())
                                                             .arg(at.height())));
            }
        };
        // Playing on, with its panel and the long names in its list.
        Form->Model().Select(13);
        Button("PlayOnBtn")->click();
        QCOMPARE(Form->Model().Mode(), TRevueMode::PlayOn);
        allInside();
        Form->Model().LeaveMode();
        Form->Model().Select(14);
        allInside();
        auto* list = MoveList();
        QTreeWidgetItem* decisive = list->topLevelItem(13);
        const QRect verdict = list->visualItemRect(decisive).intersected(
            QRect(list->header()->sectionViewportPosition(VerdictColumn), 0,
                  list->header()->sectionSize(VerdictColumn), list->viewport()->height()));
        QVERIFY(list->viewport()->rect().contains(verdict));
        QVERIFY(verdict.width() >= QFontMetrics(decisive->font(VerdictColumn))
                                           .horizontalAdvance(decisive->text(VerdictColumn)) +
                                       8);
    }

    // Under a dark palette every text of the review reads at 4.5:1 or more, computed from the
    // colours it is drawn in: the rows (the decisive one too), the labels, the chart's.
    void darkPaletteReadable() {
        const QPalette before = QApplication::palette();
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x20, 0x22, 0x26));
        dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::Base, QColor(0x18, 0x1a, 0x1d));
        dark.setColor(QPalette::AlternateBase, QColor(0x28, 0x2a, 0x2e));
        dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::Button, QColor(0x30, 0x33, 0x38));
        dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::PlaceholderText, QColor(0xa0, 0xa0, 0xa0));
        dark.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
        dark.setColor(QPalette::HighlightedText, QColor(0x10, 0x10, 0x10));
        dark.setColor(QPalette::Mid, QColor(0x50, 0x50, 0x50));
        QApplication::setPalette(dark);
        struct TRestore {
            QPalette Palette;
            ~TRestore() { QApplication::setPalette(Palette); }
        } restore{before};
        OpenZoeMarc();
        QApplication::processEvents();
        auto* list = MoveList();
        for (int n = 1; n <= list->topLevelItemCount(); ++n) {
            QTreeWidgetItem* item = list->topLevelItem(n - 1);
            for (int column = NumberColumn; column <= VerdictColumn; ++column) {
                const QBrush back = item->background(column);
                const QBrush fore = item->foreground(column);
                const QColor background = back.style() == Qt::NoBrush
                                              ? list->palette().color(QPalette::Base)
                                              : back.color();
                const QColor text = fore.style() == Qt::NoBrush
                                        ? list->palette().color(QPalette::Text)
                                        : fore.color();
                QVERIFY2(Contrast(text, background) >= 4.5,
                         qPrintable(QString("move %1 column %2: %3 on %4")
                                        .arg(n)
                                        .arg(column)
                                        .arg(text.name(), background.name())));
            }
        }
        for (QLabel* label : Form->findChildren<QLabel*>()) {
            if (label->text().isEmpty() || !label->isVisibleTo(Form.get())) {
                continue;
            }
            QColor text = label->palette().color(label->foregroundRole());
            QColor background = label->palette().color(QPalette::Window);
            const QString style = label->styleSheet();
            if (style.contains("background:#")) { // the board's column labels
                background = QColor(style.mid(style.indexOf("background:") + 11, 7));
                text = Qt::white;
            }
            QVERIFY2(Contrast(text, background) >= 4.5,
                     qPrintable(label->text() + ": " + text.name() + " on " + background.name()));
        }
        auto* chart = Chart();
        const QColor chartBack = chart->chart()->backgroundBrush().color();
        for (QAbstractAxis* axis : chart->chart()->axes()) {
            QVERIFY(Contrast(axis->labelsBrush().color(), chartBack) >= 4.5);
        }
        QVERIFY(Contrast(dark.color(QPalette::Text), chartBack) >= 4.5);
    }

    // Qt's own dialogs speak French, as the program starts them: a file dialog's cancel button
    // reads "Annuler".
    void qtDialogsInFrench() {
        QFileDialog dialog(Form.get(), "Ouvrir une partie");
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        QVERIFY(buttons->button(QDialogButtonBox::Cancel));
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QString("Annuler"));

        // Its list too, whatever the environment's locale (the tests run under LANG=C.UTF-8 as
        // well): a folder's kind, a game's size and the months.
        const QString folder = Folder.filePath("dialogue");
        QVERIFY(QDir().mkpath(QDir(folder).filePath("Parties")));
        Test::WriteGame(QDir(folder).filePath("GAME.QRV"), Test::ZoeMarcMoves, "Zo\xe9", "Marc");
        auto* files = dialog.findChild<QFileSystemModel*>();
        QVERIFY(files);
        dialog.setDirectory(folder);
        const QModelIndex game = files->index(QDir(folder).filePath("GAME.QRV"), 1);
        const QModelIndex sub = files->index(QDir(folder).filePath("Parties"), 2);
        QTRY_COMPARE(files->data(game).toString(), QString("94 octets"));
        QTRY_COMPARE(files->data(sub).toString(), QString("Dossier"));
        QCOMPARE(QLocale().monthName(3), QString("mars"));
    }

    // A long review: the game is shown at once, keys are answered while it runs, moves
    // arrive while it is held before its end, and closing stops it, held or not.
    void longReviewStaysResponsive() {
        const QString path = Folder.filePath("LONG.QRV");
        const std::vector<int> moves = Test::SlowMoves();
        Test::WriteGame(path, moves, "Ann", "Bob");
        const TQuorvelRevueWork::THold hold;
        QVERIFY(Form->OpenFile(path));
        auto* list = MoveList();
        auto* progress = Progress();
        QCOMPARE(list->topLevelItemCount(), static_cast<int>(moves.size()));
        QVERIFY(!Form->Model().Review().Complete);
        QVERIFY(Accessible(list->topLevelItem(0)).endsWith("en cours d'analyse"));
        QVERIFY(progress->isVisible());
        Key(Qt::Key_Home);
        QCOMPARE(Form->Model().Selected(), 0);
        Key(Qt::Key_Right);
        QCOMPARE(Form->Model().Selected(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(Form->Model().ScoredMoves() > 0, 60000);
        QTRY_VERIFY(TQuorvelRevueWork::Held() > 0);
        QVERIFY(!Form->Model().Review().Complete);
        QVERIFY(Form->Model().Reviewing());
        QCOMPARE(progress->value(), Form->Model().ScoredMoves());
        QVERIFY(Label("CountLabel1")->text().endsWith("(partiel)"));
        Form->close(); // joins the review: it returns once its solvers have stopped
        QVERIFY(!Form->Model().Reviewing());
        QVERIFY(!Form->Model().Review().Complete);
        QCOMPARE(TQuorvelRevueWork::Held(), 0);
    }
};

int main(int argc, char** argv) {
    PreferFrenchLocale(); // as the program starts
    QApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    if (!UseFrench(application)) {
        qWarning("Qt's French translation is missing: install qt6-translations-l10n");
    }
    RevueTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "UQuorvelRevueTest.moc"
