// SPDX-License-Identifier: GPL-3.0-or-later
// What the review shows over its board, offscreen: the perfect continuation after a blunder
// and what the best column kept, the threats of hand-made positions, a variation with its
// step back, its save and its play-on, and the position shared as moves or a picture.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "RevueTestHelpers.h"
#include "UQuorvelLevel.h"
#include "UQuorvelLine.h"
#include "UQuorvelPlayOn.h"
#include "UQuorvelRevueBoard.h"
#include "UQuorvelRevueChart.h"
#include "UQuorvelRevueMain.h"
#include "UQuorvelRevuePlayOn.h"
#include "UQuorvelRevuePractice.h"
#include "UQuorvelRevueSentences.h"
#include "UQuorvelRevueSketch.h"
#include "UQuorvelRevueVariation.h"
#include "UQuorvelRevueWork.h"
#include "UiTestHelpers.h"

using namespace Quorvel;
using Quorvel::Test::TModalAnswers;

namespace {

TPosition Played(const std::vector<int>& Moves) {
    TPosition p;
    for (const int column : Moves) {
        p.Play(column);
    }
    return p;
}

std::vector<int> First(const std::vector<int>& Moves, int Count) {
    return std::vector<int>(Moves.begin(), Moves.begin() + Count);
}

QString Joined(const std::vector<int>& Columns) {
    QStringList parts;
    for (const int column : Columns) {
        parts << QString::number(column);
    }
    return parts.join(", ");
}

// The perfect line of P, as the computer plays both sides.
std::vector<int> TSolverLine(const TPosition& From) {
    return PerfectLine(From);
}

// The line is legal from P, each move a best column, and it ends in the four or the full
// board exactly when the score says.
void CheckPerfectLine(const TPosition& From, const std::vector<int>& Line) {
    TSolver solver;
    const int score = solver.Solve(From);
    QCOMPARE(static_cast<int>(Line.size()), LineLength(From.MoveCount(), score));
    TPosition p = From;
    for (const int column : Line) {
        QVERIFY(!p.HasFour());
        QVERIFY(p.CanPlay(column));
        const TColumnScores scores = solver.ScoreMoves(p);
        QCOMPARE(ComputerColumn(scores), column);
        p.Play(column);
    }
    QCOMPARE(p.HasFour(), score != 0);
    QVERIFY(p.HasFour() || p.MoveCount() == TPosition::Cells);
}

} // namespace

class RevueSketchTest : public QObject {
    Q_OBJECT

    QTemporaryDir Folder;
    std::unique_ptr<TQuorvelRevueForm> Form;
    QString ZoeMarc;

    void Open(const QString& Path) {
        QVERIFY(Form->OpenFile(Path));
        QTRY_VERIFY_WITH_TIMEOUT(Form->Model().Review().Complete, 90000);
    }

    TQuorvelRevueBoard* Board() { return Test::Find<TQuorvelRevueBoard>(Form.get()); }
    TQuorvelRevueSketch* Sketch() { return Test::Find<TQuorvelRevueSketch>(Form.get()); }
    QString Text(const char* Label) { return Test::Find<QLabel>(Form.get(), Label)->text(); }

    void Key(int K, Qt::KeyboardModifiers Modifiers = {}) {
        Test::KeyToFocus(Form.get(), K, Modifiers);
    }
    void ClickColumn(int Column) { Test::ClickColumn(Board(), Column); }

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
        QTRY_VERIFY(Form->findChild<TQuorvelRevueChart*>());
        Form->activateWindow();
        QTRY_VERIFY(Form->isActiveWindow());
    }

    void cleanup() { Form.reset(); }

    // After Marc's decisive move 14: the line both sides play from there on the board, held
    // after its first move and then found to the four; what followed the move and what the
    // best column kept; its own keys step it while Left still walks the game.
    void continuationAfterABlunder() {
        Open(ZoeMarc);
        const TMoveReview& move = Form->Model().Review().Moves[13];
        QVERIFY(move.Grade == TGrade::Mistake || move.Grade == TGrade::Blunder);
        Form->Model().Select(14);
        {
            const TQuorvelRevueWork::THold hold;
            Test::Find<QPushButton>(Form.get(), "SuiteBtn")->click();
            // Both lines wait after their first move: what is found is shown, the rest to come.
            QTRY_COMPARE_WITH_TIMEOUT(TQuorvelRevueWork::Held(), 2, 90000);
            QTRY_COMPARE(Sketch()->BoardLine().Moves().size(), 1u);
            QVERIFY(!Sketch()->BoardLine().Finished());
            QVERIFY(Text("PlayedLineLabel").endsWith(QString::fromUtf8(", …")));
            QCOMPARE(Board()->LineShown().size(), 1u);
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            Sketch()->BoardLine().Finished() && Sketch()->KeptLine().Finished(), 90000);
        const TPosition after = Played(First(Test::ZoeMarcMoves, 14));
        const std::vector<int> line = Sketch()->BoardLine().Moves();
        CheckPerfectLine(after, line);
        QCOMPARE(Text("PlayedLineLabel"),
                 QString::fromUtf8("Après la colonne 4, Zoé gagne ainsi : ") + Joined(line));
        TPosition kept = Played(First(Test::ZoeMarcMoves, 13));
        const int best = ComputerColumn(move.Scores);
        kept.Play(best);
        CheckPerfectLine(kept, Sketch()->KeptLine().Moves());
        QVERIFY(
            Text("BestLineLabel").startsWith(QString::fromUtf8("Avec la colonne %1, ").arg(best)));
        // A long line is said by its first six moves and how it ends.
        const std::vector<int> keptLine = Sketch()->KeptLine().Moves();
        if (keptLine.size() <= 8) {
            QVERIFY(Text("BestLineLabel").endsWith(Joined(keptLine)));
        } else {
            QVERIFY(Text("BestLineLabel")
                        .contains(Joined(First(keptLine, 6)) + QString::fromUtf8(" … puis ")));
        }

        // The line opens on its first ball; Ctrl+Right steps it to its four.
        QCOMPARE(Board()->LineShown().size(), 1u);
        QCOMPARE(Text("LineStepLabel"), QString("1/%1").arg(line.size()));
        for (std::size_t i = 1; i < line.size(); ++i) {
            Key(Qt::Key_Right, Qt::ControlModifier);
        }
        QCOMPARE(Text("LineStepLabel"), QString("%1/%1").arg(line.size()));
        QVERIFY(!Test::Find<QPushButton>(Form.get(), "LineOnBtn")->isEnabled());
        // Numbered balls where each move lands, by whose it is.
        QCOMPARE(Board()->LineShown().size(), line.size());
        TPosition p = after;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const TLineBall& ball = Board()->LineShown()[i];
            QCOMPARE(ball.Column, line[i]);
            QCOMPARE(ball.Height, p.ColumnHeight(line[i]));
            QCOMPARE(ball.Player, p.MoveCount() % 2 + 1);
            QCOMPARE(ball.Number, static_cast<int>(i) + 1);
            p.Play(line[i]);
        }
        QCOMPARE(Board()->Position().MoveCount(), 14); // the game's balls stay the game's
        QVERIFY(Board()->accessibleDescription().contains(
            QString::fromUtf8("Suite en boules pâles : ") + Joined(line) + ". "));

        Key(Qt::Key_Left, Qt::ControlModifier);
        Key(Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(Board()->LineShown().size(), line.size() - 2);
        Test::Find<QPushButton>(Form.get(), "LineOnBtn")->click();
        QCOMPARE(Board()->LineShown().size(), line.size() - 1);
        QCOMPARE(Form->Model().Selected(), 14);
        Key(Qt::Key_Left);
        QCOMPARE(Form->Model().Selected(), 13);
        Key(Qt::Key_Right);
        Key(Qt::Key_Right);
        // Zoé's best move 15: one line, from the position it left.
        QTRY_VERIFY_WITH_TIMEOUT(Sketch()->BoardLine().Finished(), 90000);
        CheckPerfectLine(Played(First(Test::ZoeMarcMoves, 15)), Sketch()->BoardLine().Moves());
        QVERIFY(Text("PlayedLineLabel").startsWith(QString::fromUtf8("Suite parfaite : ")));
        QVERIFY(!Test::Find<QLabel>(Form.get(), "BestLineLabel")->isVisibleTo(Form.get()));
        Test::Find<QPushButton>(Form.get(), "SuiteBtn")->click();
        QVERIFY(Board()->LineShown().empty());
        QVERIFY(!Test::Find<QLabel>(Form.get(), "PlayedLineLabel")->isVisibleTo(Form.get()));
    }

    // Each player's cells that would make four, in their colour, the playable ones stronger,
    // and after a blunder the four it left open the strongest, on hand-made games.
    void threatsOfHandMadePositions() {
        struct TCase {
            std::vector<int> Moves; // Al's first
            int Blunder;            // the move graded "gaffe"
            std::vector<TThreatMark> Marks;
        };
        const TCase cases[] = {
            // Al's 1, 6, 7 on the bottom row, Bo's 2, 3: nobody threatens.
            {{1, 2, 6, 3, 7}, 0, {}},
            // Bo's 2, 3, 4 then threaten 5, playable now.
            {{1, 2, 6, 3, 7, 4}, 0, {{5, 0, 2, 2}}},
            // Al played column 1 and left it open.
            {{1, 2, 6, 3, 7, 4, 1}, 7, {{5, 0, 2, 3}}},
            // Al's three on the second row threaten 4 above Bo's, which is playable, and left
            // open by Al's last move.
            {{7, 1, 1, 2, 2, 3}, 0, {{4, 0, 2, 2}}},
            {{7, 1, 1, 2, 2, 3, 3}, 7, {{4, 1, 1, 1}, {4, 0, 2, 3}}},
        };
        int n = 0;
        for (const TCase& c : cases) {
            const QString path = Folder.filePath(QString("THREATS%1.QRV").arg(++n));
            Test::WriteGame(path, c.Moves, "Al", "Bo");
            Open(path);
            if (c.Blunder != 0) {
                QCOMPARE(Form->Model().Move(c.Blunder).Grade, TGrade::Blunder);
            }
            auto* threats = Test::Find<QPushButton>(Form.get(), "ThreatsBtn");
            if (!threats->isChecked()) {
                threats->click();
            }
            QCOMPARE(Board()->ThreatsShown().size(), c.Marks.size());
            for (std::size_t i = 0; i < c.Marks.size(); ++i) {
                const TThreatMark& mark = Board()->ThreatsShown()[i];
                QCOMPARE(mark.Column, c.Marks[i].Column);
                QCOMPARE(mark.Height, c.Marks[i].Height);
                QCOMPARE(mark.Player, c.Marks[i].Player);
                QCOMPARE(mark.Strength, c.Marks[i].Strength);
            }
        }
        QVERIFY(Board()->accessibleDescription().contains(QString::fromUtf8(
            "Menaces : jaune colonne 4 rangée 5 ; bleue colonne 4 rangée 6, laissée ouverte. ")));
        Test::Find<QPushButton>(Form.get(), "ThreatsBtn")->click();
        QVERIFY(Board()->ThreatsShown().empty());
        QVERIFY(!Board()->accessibleDescription().contains("Menaces"));
    }

    // A click after move 12 starts a branch, a move on, Backspace, the scores of each
    // position; saved beside the game under a new name, never over a file without a
    // question; Escape asks before dropping it; and it plays on from where it stands.
    void variationStepBackAndSave() {
        Open(ZoeMarc);
        Form->Model().Select(12);
        ClickColumn(4);
        QVERIFY(Sketch()->InVariation());
        QCOMPARE(Text("VariationLabel"), QString::fromUtf8("Variante après le coup 12 : 4"));
        std::vector<int> moves = First(Test::ZoeMarcMoves, 12);
        moves.push_back(4);
        QCOMPARE(Board()->Position().Key(), Played(moves).Key());
        TSolver solver;
        const TColumnScores scores = solver.ScoreMoves(Played(moves));
        QTRY_VERIFY_WITH_TIMEOUT(Sketch()->Sketch().Scores().has_value(), 90000);
        QCOMPARE(*Sketch()->Sketch().Scores(), scores);
        QVERIFY(!Board()->ScoreLabel(1)->text().isEmpty());
        {
            const TQuorvelRevueWork::THold hold; // the new position's scores are searched again
            ClickColumn(3);
            QCOMPARE(Text("VariationLabel"), QString::fromUtf8("Variante après le coup 12 : 4, 3"));
            QCOMPARE(Text("MoveLabel"), QString::fromUtf8("Variante : à Zoé de jouer"));
            QTRY_COMPARE_WITH_TIMEOUT(TQuorvelRevueWork::Held(), 1, 90000);
            QVERIFY(Board()->ScoreLabel(1)->text().isEmpty());
        }
        Key(Qt::Key_Backspace);
        QCOMPARE(Text("VariationLabel"), QString::fromUtf8("Variante après le coup 12 : 4"));
        QCOMPARE(Board()->Position().Key(), Played(moves).Key());
        QTRY_VERIFY_WITH_TIMEOUT(Sketch()->Sketch().Scores().has_value(), 90000);
        QCOMPARE(*Sketch()->Sketch().Scores(), scores);

        // Ctrl+C gives the variation's moves.
        Key(Qt::Key_C, Qt::ControlModifier);
        QString digits;
        for (const int column : moves) {
            digits += QChar('0' + column);
        }
        QCOMPARE(QApplication::clipboard()->text(), digits);

        const QString saved = Folder.filePath("VARIANTE.QRV");
        TModalAnswers answers;
        answers.Push([&](QWidget* Window) {
            auto* dialog = qobject_cast<QFileDialog*>(Window);
            QVERIFY(dialog);
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            QCOMPARE(name->text(), QString("GAME-variante.QRV"));
            name->setText(saved);
            QTest::keyClick(name, Qt::Key_Return);
        });
        Test::Find<QPushButton>(Form.get(), "SaveVariationBtn")->click();
        QTRY_VERIFY(answers.Done());
        // The whole branch, though shown a move back.
        const TGame read = TQuorvelRevueModel::ReadGame(saved);
        std::vector<int> branch = moves;
        branch.push_back(3);
        QCOMPARE(read.Moves, branch);
        QCOMPARE(read.Player1Name, std::string("Zo\xe9"));
        // The game's own name typed: asked first, Enter keeps the game.
        const TGame original = TQuorvelRevueModel::ReadGame(ZoeMarc);
        answers.Push([&](QWidget* Window) {
            auto* dialog = qobject_cast<QFileDialog*>(Window);
            QVERIFY(dialog);
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(ZoeMarc);
            QTest::keyClick(dialog->findChild<QLineEdit*>("fileNameEdit"), Qt::Key_Return);
        });
        answers.PushKey(Qt::Key_Return);
        Form->activateWindow();
        QTRY_VERIFY(Form->isActiveWindow());
        Key(Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(answers.Done());
        QCOMPARE(answers.Seen.size(), 1u);
        QCOMPARE(answers.Seen[0].Text,
                 FrenchSpaces(QString::fromUtf8(
                     "« GAME.QRV » existe déjà. Le remplacer par la variante ?")));
        QCOMPARE(TQuorvelRevueModel::ReadGame(ZoeMarc), original);

        // Escape asks first: Enter keeps the branch; Abandonner drops it, the game's
        // position back.
        Form->activateWindow();
        QTRY_VERIFY(Form->isActiveWindow());
        answers.PushKey(Qt::Key_Return);
        Key(Qt::Key_Escape);
        QTRY_VERIFY(answers.Done());
        QCOMPARE(answers.Seen.size(), 2u);
        QCOMPARE(answers.Seen[1].Text,
                 FrenchSpaces(QString::fromUtf8("Les variantes jouées sur cette partie ne sont "
                                                "pas enregistrées. Les abandonner ?")));
        QVERIFY(Sketch()->InVariation());
        answers.Push([&](QWidget* Window) {
            auto* box = qobject_cast<QMessageBox*>(Window);
            QVERIFY(box);
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == "Abandonner") {
                    button->click();
                }
            }
        });
        Form->activateWindow();
        QTRY_VERIFY(Form->isActiveWindow());
        Key(Qt::Key_Escape);
        QTRY_VERIFY(answers.Done());
        QVERIFY(!Sketch()->InVariation());
        QVERIFY(!Form->Model().ReviewActivity().HasBranches());
        QVERIFY(Text("VariationLabel").isEmpty());
        QVERIFY(!Test::Find<QPushButton>(Form.get(), "SaveVariationBtn")->isEnabled());
        QCOMPARE(Board()->Position().Key(), Played(First(Test::ZoeMarcMoves, 12)).Key());
        // Backspace over a branch's first move shows the game again and keeps the branch,
        // listed under move 12.
        Form->activateWindow();
        QTRY_VERIFY(Form->isActiveWindow());
        ClickColumn(7);
        QVERIFY(Sketch()->InVariation());
        auto* list = Test::Find<QTreeWidget>(Form.get(), "MoveList");
        QCOMPARE(list->topLevelItem(11)->childCount(), 1);
        QCOMPARE(list->topLevelItem(11)->child(0)->text(0),
                 QString::fromUtf8("Variante après le coup 12 : 7"));
        QCOMPARE(list->currentItem(), list->topLevelItem(11)->child(0));
        Key(Qt::Key_Backspace);
        QVERIFY(!Sketch()->InVariation());
        QCOMPARE(Form->Model().Selected(), 12);
        QCOMPARE(list->currentItem(), list->topLevelItem(11));
        QCOMPARE(list->topLevelItem(11)->childCount(), 1);
        // The continuation shown has its row after the branches; a click keeps it as one.
        Test::Find<QPushButton>(Form.get(), "SuiteBtn")->click();
        QTRY_VERIFY_WITH_TIMEOUT(Sketch()->BoardLine().Finished(), 90000);
        QTRY_COMPARE(list->topLevelItem(11)->childCount(), 2);
        QVERIFY(list->topLevelItem(11)->child(1)->text(0).startsWith(
            QString::fromUtf8("Suite parfaite après le coup 12 : ")));
        list->setCurrentItem(list->topLevelItem(11)->child(1));
        QTRY_VERIFY(Sketch()->InVariation());
        QCOMPARE(Form->Model().ReviewActivity().Sketch().Branches().size(), 2u);
        Test::Find<QPushButton>(Form.get(), "SuiteBtn")->click();
        Form->Model().Select(12);
        QTRY_COMPARE(list->topLevelItem(11)->childCount(), 2);
        // A second branch from the same position is listed beside the first.
        ClickColumn(6);
        QCOMPARE(list->topLevelItem(11)->childCount(), 3);
        QCOMPARE(list->topLevelItem(11)->child(2)->text(0),
                 QString::fromUtf8("Variante après le coup 12 : 6"));
        QCOMPARE(list->currentItem(), list->topLevelItem(11)->child(2));
        // The first one's row clicked: that branch shown again.
        list->setCurrentItem(list->topLevelItem(11)->child(0));
        QVERIFY(Sketch()->InVariation());
        QCOMPARE(Text("VariationLabel"), QString::fromUtf8("Variante après le coup 12 : 7"));
        Form->Model().Select(12);

        // Played on from the variation, the computer on the side not to move.
        ClickColumn(4);
        Test::Find<QPushButton>(Form.get(), "PlayOnBtn")->click();
        QCOMPARE(Form->Model().Mode(), TRevueMode::PlayOn);
        auto* playOn = Test::Find<TQuorvelRevuePlayOn>(Form.get());
        QCOMPARE(playOn->Play().Game.Moves, moves);
        QCOMPARE(playOn->Play().Start, 13);
    }

    // Pourquoi ? after a wrong answer plays its refutation on the board; at the end,
    // Reprendre les erreurs asks again the question missed at the first try, and only it.
    void whyAndRetryTheMissed() {
        Open(ZoeMarc);
        Test::Find<QComboBox>(Form.get(), "PracticeCombo")->setCurrentIndex(1); // Marc
        Test::Find<QPushButton>(Form.get(), "PracticeBtn")->click();
        auto* practice = Test::Find<TQuorvelRevuePractice>(Form.get());
        auto* why = Test::Find<QPushButton>(practice, "WhyBtn");
        auto* retry = Test::Find<QPushButton>(practice, "RetryBtn");
        const auto bestOf = [&] { return OpenQuestion(practice->Questions()).Best.front(); };
        QCOMPARE(practice->Questions().Questions.size(), 5u);
        for (int n = 0; n < 4; ++n) { // moves 6, 8, 10 and 12 found at once
            ClickColumn(bestOf());
            QVERIFY(!why->isEnabled());
            Test::Find<QPushButton>(practice, "NextBtn")->click();
        }
        const TPracticeQuestion& last = OpenQuestion(practice->Questions());
        QCOMPARE(last.Number, 14);
        ClickColumn(4); // what Marc played
        QVERIFY(why->isEnabled());
        why->click();
        TPosition after = last.Before;
        after.Play(4);
        QCOMPARE(Board()->Position().Key(), after.Key());
        QTRY_VERIFY_WITH_TIMEOUT(
            Test::Find<QLabel>(practice, "WhyLabel")->text().endsWith(QString::fromUtf8("…")) ==
                false,
            90000);
        QVERIFY(Test::Find<QLabel>(practice, "WhyLabel")
                    ->text()
                    .startsWith(QString::fromUtf8("Après la colonne 4, Zoé gagne ainsi : ")));
        const std::vector<int> line = TSolverLine(after);
        // Stepped as the continuation is, from its first ball.
        QCOMPARE(Board()->LineShown().size(), 1u);
        QCOMPARE(Test::Find<QLabel>(practice, "RefutationStepLabel")->text(),
                 QString("1/%1").arg(line.size()));
        Key(Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(Board()->LineShown().size(), 2u);
        Test::Find<QPushButton>(practice, "RefutationBackBtn")->click();
        QCOMPARE(Board()->LineShown().size(), 1u);
        // Answered right, the question's position is back.
        ClickColumn(bestOf());
        QCOMPARE(Board()->Position().Key(), last.Before.Key());
        QVERIFY(Board()->LineShown().empty());
        Test::Find<QPushButton>(practice, "NextBtn")->click();
        QCOMPARE(Test::Find<QLabel>(practice, "PracticeQuestion")->text(),
                 QString::fromUtf8("4 fautes sur 5 corrigées du premier coup"));
        QVERIFY(retry->isVisibleTo(Form.get()));
        retry->click();
        QCOMPARE(practice->Questions().Questions.size(), 1u);
        QCOMPARE(OpenQuestion(practice->Questions()).Number, 14);
        QCOMPARE(Test::Find<QLabel>(practice, "PracticeTitle")->text(),
                 QString::fromUtf8("Question 1 sur 1 : coup 14, Marc"));
        ClickColumn(bestOf());
        Test::Find<QPushButton>(practice, "NextBtn")->click();
        QCOMPARE(Test::Find<QLabel>(practice, "PracticeQuestion")->text(),
                 QString::fromUtf8("1 faute sur 1 corrigée du premier coup"));
        QVERIFY(!retry->isVisibleTo(Form.get()));
    }

    // A new game from the empty board against "Moyen": each of the computer's moves is that
    // level's choice for its seed, whatever the machine; saved under a new name offered in the
    // last folder a game was saved to, never over a file without a question.
    void newGameAgainstALevel() {
        Test::Find<QPushButton>(Form.get(), "NewGameBtn")->click();
        QCOMPARE(Form->Model().Mode(), TRevueMode::PlayOn);
        auto* playOn = Test::Find<TQuorvelRevuePlayOn>(Form.get());
        QCOMPARE(Test::Find<QLabel>(playOn, "PlayOnTitle")->text(), QString("Nouvelle partie"));
        auto* levels = Test::Find<QComboBox>(playOn, "LevelCombo");
        QCOMPARE(levels->count(), 4);
        QCOMPARE(levels->currentText(), QString("Moyen")); // the level offered first
        // The seed is not shown to players: the command line's, here the model's.
        QVERIFY(!playOn->findChild<QSpinBox*>());
        Form->Model().SetSeed(7);
        QVERIFY(playOn->Play().Game.Moves.empty());
        QCOMPARE(playOn->Play().Computer, 2);
        for (const int column : {4, 3, 5, 4}) {
            const std::size_t before = playOn->Play().Game.Moves.size();
            ClickColumn(column);
            QTRY_VERIFY_WITH_TIMEOUT(playOn->Play().Game.Moves.size() == before + 2, 90000);
            const std::vector<int> moves = playOn->Play().Game.Moves;
            QCOMPARE(moves[before], column);
            QCOMPARE(
                moves[before + 1],
                LevelColumn(Played(First(moves, static_cast<int>(before) + 1)), TLevel::Medium, 7));
        }

        const QString folder = Folder.filePath("parties");
        QVERIFY(QDir().mkpath(folder));
        TModalAnswers answers;
        answers.Push([&](QWidget* Window) {
            auto* dialog = qobject_cast<QFileDialog*>(Window);
            QVERIFY(dialog);
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            QCOMPARE(name->text(), QFileInfo(NewGameSaveName(LastSaveFolder())).fileName());
            name->setText(QDir(folder).filePath("A.QRV"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        Test::Find<QPushButton>(playOn, "SaveBtn")->click();
        QTRY_VERIFY(answers.Done());
        QCOMPARE(TQuorvelRevueModel::ReadGame(QDir(folder).filePath("A.QRV")).Moves,
                 playOn->Play().Game.Moves);
        QVERIFY(!Form->Model().UnsavedMoves());
        Test::Find<QPushButton>(playOn, "PlayOnEndBtn")->click();
        QCOMPARE(Form->Model().Mode(), TRevueMode::Review);

        // The next new game is offered in that folder, and a name there asks first.
        QFile(QDir(folder).filePath("PARTIE.QRV")).open(QIODevice::WriteOnly);
        Test::Find<QPushButton>(Form.get(), "NewGameBtn")->click();
        ClickColumn(4);
        QTRY_VERIFY_WITH_TIMEOUT(playOn->Play().Game.Moves.size() == 2, 90000);
        answers.Push([&](QWidget* Window) {
            auto* dialog = qobject_cast<QFileDialog*>(Window);
            QVERIFY(dialog);
            QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(folder).canonicalPath());
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            QCOMPARE(name->text(), QString("PARTIE-2.QRV"));
            name->setText("PARTIE.QRV");
            QTest::keyClick(name, Qt::Key_Return);
        });
        answers.PushKey(Qt::Key_Return);
        Test::Find<QPushButton>(playOn, "SaveBtn")->click();
        QTRY_VERIFY(answers.Done());
        QCOMPARE(answers.Seen.size(), 1u);
        QCOMPARE(answers.Seen[0].Text, FrenchSpaces(QString::fromUtf8(
                                           "« PARTIE.QRV » existe déjà. Le remplacer par la partie "
                                           "continuée ?")));
        QCOMPARE(QFileInfo(QDir(folder).filePath("PARTIE.QRV")).size(), 0);
    }

    // A variation's rules, without the window: where a branch may start (never as the game's
    // own move), what it may play, what a step back leaves, and the game it would save.
    void variationRules() {
        const TGame game{{4, 4, 4, 4, 4, 4, 1, 2, 1, 2, 1, 2, 1}, "Al", "Bo"}; // Al's four at 13
        struct TCase {
            int From;
            int Column;
            bool Begun;
        };
        const TCase cases[] = {
            {0, 3, true},   // from the start
            {0, 4, false},  // the game's own first move: no branch
            {6, 4, false},  // column 4 is full there
            {6, 5, true},   //
            {12, 7, true},  // beside the winning move
            {12, 1, false}, // the winning move itself
            {13, 1, false}, // after the four
            {14, 1, false}, // past the game
        };
        for (const TCase& c : cases) {
            TQuorvelRevueVariation variation;
            QCOMPARE(variation.Begin(game, c.From, c.Column), c.Begun);
            QCOMPARE(variation.Active(), c.Begun);
        }
        TQuorvelRevueVariation variation;
        QVERIFY(variation.Begin(game, 12, 7));
        QVERIFY(variation.Play(2)); // Bo's four in column 2: over, nothing more to play
        QVERIFY(variation.Over());
        QVERIFY(!variation.Play(3));
        QCOMPARE(variation.Text(), QString::fromUtf8("Variante après le coup 12 : 7, 2"));
        QVERIFY(!variation.Scores().has_value());
        variation.Back();
        variation.Back();
        QVERIFY(!variation.Active());
        QVERIFY(variation.HasBranches()); // stepped back to the game, not dropped
        QVERIFY(variation.Begin(game, 12, 7));
        QVERIFY(variation.Play(1)); // Bo's, a second branch beside 7, 2
        QVERIFY(!variation.Over());
        QCOMPARE(variation.Game().Moves,
                 (std::vector<int>{4, 4, 4, 4, 4, 4, 1, 2, 1, 2, 1, 2, 7, 1}));
        QCOMPARE(variation.Game().Player2Name, std::string("Bo"));
        QCOMPARE(variation.AsPlayOn().Start, 14);
        QCOMPARE(variation.Branches().size(), 2u);
        variation.Back();
        QCOMPARE(variation.Moves(), (std::vector<int>{7}));
        QCOMPARE(variation.Position().Key(), Played({4, 4, 4, 4, 4, 4, 1, 2, 1, 2, 1, 2, 7}).Key());
        QTRY_VERIFY_WITH_TIMEOUT(variation.Scores().has_value(), 90000);
        QCOMPARE(*variation.Scores(), TSolver().ScoreMoves(variation.Position()));
    }

    // Ctrl+C copies the moves of the position shown; Ctrl+V opens the pasted ones as a game,
    // and refuses what is not one; the board with its labels saved as a PNG, a failure said.
    // Saving through a link asks about the file the link leads to, by its whole path.
    void replaceQuestionNamesTheFileALinkLeadsTo() {
        Open(ZoeMarc);
        Form->Model().Select(5);
        QTemporaryDir elsewhere;
        const QString real = elsewhere.filePath("real.png");
        QFile(real).open(QIODevice::WriteOnly);
        const QString link = Folder.filePath("link.png");
        QVERIFY(QFile::link(real, link));
        TModalAnswers answers;
        answers.Push([&](QWidget* Window) {
            auto* dialog = qobject_cast<QFileDialog*>(Window);
            QVERIFY(dialog);
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            name->setText(link);
            QTest::keyClick(name, Qt::Key_Return);
        });
        answers.PushKey(Qt::Key_Return); // keeps it
        Test::Find<QPushButton>(Form.get(), "PictureBtn")->click();
        QTRY_VERIFY(answers.Done());
        QCOMPARE(answers.Seen.size(), 1u);
        QCOMPARE(answers.Seen[0].Text,
                 FrenchSpaces(QString::fromUtf8("« %1 » existe déjà. Le remplacer ?")
                                  .arg(QFileInfo(real).absoluteFilePath())));
        QCOMPARE(QFileInfo(real).size(), 0);
        QVERIFY(QFileInfo(link).isSymLink());
        QFile::remove(link);
    }

    void copyPasteAndPicture() {
        Open(ZoeMarc);
        Form->Model().Select(5);
        Key(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("44355"));
        Form->Model().Select(0);
        Key(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("-"));

        // Image… offers a name beside the game, by the position; a second time, asks first.
        Form->Model().Select(5);
        const QString named = Folder.filePath("GAME-coup-5.png");
        for (const bool again : {false, true}) {
            TModalAnswers answers;
            answers.Push([&](QWidget* Window) {
                auto* dialog = qobject_cast<QFileDialog*>(Window);
                QVERIFY(dialog);
                QCOMPARE(QDir(dialog->directory()).canonicalPath(),
                         QDir(Folder.path()).canonicalPath());
                auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                QCOMPARE(name->text(), QString("GAME-coup-5.png"));
                QTest::keyClick(name, Qt::Key_Return);
            });
            if (again) {
                answers.PushKey(Qt::Key_Return);
            }
            const QDateTime before = QFileInfo(named).lastModified();
            Test::Find<QPushButton>(Form.get(), "PictureBtn")->click();
            QTRY_VERIFY(answers.Done());
            QVERIFY(!QImage(named).isNull());
            if (again) {
                QCOMPARE(answers.Seen.size(), 1u);
                QCOMPARE(answers.Seen[0].Text,
                         FrenchSpaces(
                             QString::fromUtf8("« GAME-coup-5.png » existe déjà. Le remplacer ?")));
                QCOMPARE(QFileInfo(named).lastModified(), before); // Enter kept it
            }
        }
        // Offscreen, no window manager gives the window back its focus after the dialog.
        Form->activateWindow();
        QTRY_VERIFY(Form->isActiveWindow());

        struct TBad {
            const char* Text;
            const char* Said;
        };
        const TBad bads[] = {
            {"4453x", "Coups collés illisibles : le coup 5 ne se joue pas"},
            {"4444444", "Coups collés illisibles : le coup 7 ne se joue pas"},
            {"", "Le presse-papiers ne contient aucun coup"},
        };
        for (const TBad& bad : bads) {
            QApplication::clipboard()->setText(bad.Text);
            Key(Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(Form->statusBar()->currentMessage(), QString::fromUtf8(bad.Said));
            QCOMPARE(Form->Model().FileName(), ZoeMarc);
            QCOMPARE(Form->Model().MoveCount(), 21);
        }
        QApplication::clipboard()->setText(" 4453\n");
        Key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Form->Model().Game().Moves, (std::vector<int>{4, 4, 5, 3}));
        QVERIFY(Form->Model().HasGame());
        QCOMPARE(Form->windowTitle(), QString::fromUtf8("Position collée – QuorvelRevue"));
        QTRY_VERIFY_WITH_TIMEOUT(Form->Model().Review().Complete, 90000);
        QCOMPARE(Form->Model().Selected(), 4);

        // Playing on, moves not saved: asked first, Annuler keeps the game in play.
        Test::Find<QPushButton>(Form.get(), "PlayOnBtn")->click();
        auto* playOn = Test::Find<TQuorvelRevuePlayOn>(Form.get());
        Test::Find<QComboBox>(playOn, "ComputerCombo")->setCurrentIndex(0); // nobody
        ClickColumn(1);
        QVERIFY(Form->Model().UnsavedMoves());
        QApplication::clipboard()->setText("44");
        for (const char* answer : {"Annuler", "Abandonner"}) {
            TModalAnswers answers;
            answers.Push([answer](QWidget* Window) {
                auto* box = qobject_cast<QMessageBox*>(Window);
                QVERIFY(box);
                QCOMPARE(box->text(),
                         FrenchSpaces(QString::fromUtf8("La partie continuée n'est pas "
                                                        "enregistrée. L'abandonner ?")));
                for (QAbstractButton* button : box->buttons()) {
                    if (button->text() == answer) {
                        button->click();
                    }
                }
            });
            Form->activateWindow();
            QTRY_VERIFY(Form->isActiveWindow());
            Key(Qt::Key_V, Qt::ControlModifier);
            QTRY_VERIFY(answers.Done());
            QCOMPARE(Form->Model().Mode(),
                     QString(answer) == "Annuler" ? TRevueMode::PlayOn : TRevueMode::Review);
        }
        QCOMPARE(Form->Model().Mode(), TRevueMode::Review);
        QCOMPARE(Form->Model().Game().Moves, (std::vector<int>{4, 4}));
        QTRY_VERIFY_WITH_TIMEOUT(Form->Model().Review().Complete, 90000);

        const QString picture = Folder.filePath("plateau.png");
        QVERIFY(Sketch()->SavePicture(picture));
        const QImage image(picture);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), Board()->grab().size());
        // The labels are in it: a pixel of a label's green, red or grey background.
        const QRect label = Board()->ScoreLabel(4)->geometry();
        const QColor inLabel = image.pixelColor(label.center() * image.devicePixelRatio());
        QVERIFY(inLabel != Board()->palette().color(QPalette::Window));
        // Written beside and renamed over the old file, never into it: a second name of the old
        // file keeps its bytes, and no temporary file is left in the folder.
        {
            QFile old(picture);
            QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(old.write("old"), 3);
        }
        const QString second = Folder.filePath("autre-nom.png");
        QCOMPARE(
            ::link(QFile::encodeName(picture).constData(), QFile::encodeName(second).constData()),
            0);
        QVERIFY(Sketch()->SavePicture(picture));
        QVERIFY(!QImage(picture).isNull());
        QFile kept(second);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old"));
        QCOMPARE(QDir(Folder.path()).entryList({"*.tmp"}, QDir::Files | QDir::Hidden).size(), 0);

        TModalAnswers answers;
        answers.PushKey(Qt::Key_Return);
        QVERIFY(!Sketch()->SavePicture(Folder.filePath("absent/A.png")));
        QTRY_VERIFY(answers.Done());
        QCOMPARE(answers.Seen.size(), 1u);
        QCOMPARE(answers.Seen[0].Text,
                 FrenchSpaces(QString::fromUtf8(
                     "Impossible d'enregistrer « A.png » : dossier introuvable.")));
    }
};

QTEST_MAIN(RevueSketchTest)
#include "UQuorvelRevueSketchTest.moc"
