// SPDX-License-Identifier: GPL-3.0-or-later
// The review window's two modes offscreen: practice on the README game's mistakes, and play
// on against perfect play, from that game and from a long random one whose searches are slow.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <sys/stat.h>

#include "RevueTestHelpers.h"
#include "UQuorvelGameInForce.h"
#include "UQuorvelGameProcess.h"
#include "UQuorvelPlayOn.h"
#include "UQuorvelRWFile.h"
#include "UQuorvelRevueBoard.h"
#include "UQuorvelRevueChart.h"
#include "UQuorvelRevueColours.h"
#include "UQuorvelRevueMain.h"
#include "UQuorvelRevuePlayOn.h"
#include "UQuorvelRevuePractice.h"
#include "UQuorvelRevueSentences.h"
#include "UQuorvelRevueWork.h"
#include "UiTestHelpers.h"

using namespace Quorvel;
using Quorvel::Test::TModalAnswers;

namespace {

// What a screen reader reads of a notice: its text, if it is a notification. Announcing it
// is seen on the accessibility bus, in the end-to-end test; offscreen there is none.
QString Notice(QLabel* Label) {
    QAccessibleInterface* notice = QAccessible::queryAccessibleInterface(Label);
    return notice && notice->role() == QAccessible::Notification ? notice->text(QAccessible::Name)
                                                                 : QString("(not a notification)");
}

QByteArray ReadBytes(const QString& Path) {
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool ScoresVisible(const TQuorvelRevueBoard* Board) {
    for (int c = 1; c <= ColumnCount; ++c) {
        if (!Board->ScoreLabel(c)->isVisible()) {
            return false;
        }
    }
    return true;
}

bool ScoresEmpty(const TQuorvelRevueBoard* Board) {
    for (int c = 1; c <= ColumnCount; ++c) {
        if (!Board->ScoreLabel(c)->text().isEmpty()) {
            return false;
        }
    }
    return true;
}

// The labels say Scores, a star on the best, for a decision with Balls on the board before
// it (-1: the position shown).
bool ScoresShow(const TQuorvelRevueBoard* Board, const TColumnScores& Scores, int Balls = -1) {
    const int before = Balls >= 0 ? Balls : Board->Position().MoveCount();
    for (int c = 1; c <= ColumnCount; ++c) {
        const QString outcome = Scores[c] == NoScore
                                    ? QString()
                                    : QString::fromStdString(ShortOutcome(Scores[c], before));
        const QString text = Board->ScoreLabel(c)->text();
        if (text != outcome && text != outcome + QString::fromUtf8("\u00a0\u2605")) {
            return false;
        }
    }
    return true;
}

// Whether Column is the computer's rule for Scores: a best score, nearest the centre.
bool IsComputersChoice(const TColumnScores& Scores, int Column) {
    int best = NoScore;
    for (int c = 1; c <= ColumnCount; ++c) {
        best = std::max(best, Scores[c]);
    }
    return Scores[Column] == best && ComputerColumn(Scores) == Column;
}

} // namespace

class RevueModesTest : public QObject {
    Q_OBJECT

    QTemporaryDir Folder;
    std::unique_ptr<TQuorvelRevueForm> Form;
    QString ZoeMarc;
    QString Slow;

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
    QWidget* ChartArea() const { return Test::Find<QWidget>(Form.get(), "ChartArea"); }
    TQuorvelRevuePlayOn* PlayOnPanel() const { return Test::Find<TQuorvelRevuePlayOn>(Form.get()); }
    TQuorvelRevuePractice* PracticePanel() const {
        return Test::Find<TQuorvelRevuePractice>(Form.get());
    }

    void Open(const QString& Path, bool Complete) {
        QVERIFY(Form->OpenFile(Path));
        if (Complete) {
            QTRY_VERIFY_WITH_TIMEOUT(Form->Model().Review().Complete, 90000);
        }
    }

    void Key(int K, Qt::KeyboardModifiers Modifiers = {}) {
        Test::KeyToFocus(Form.get(), K, Modifiers);
    }
    void ClickColumn(int Column) { Test::ClickColumn(Board(), Column); }

    // The question before a continued game is thrown away, answered by its button.
    void AnswerDiscard(TModalAnswers& Answers, bool Discard) {
        Answers.Push([Discard](QWidget* Window) {
            auto* box = qobject_cast<QMessageBox*>(Window);
            QVERIFY(box);
            QCOMPARE(box->text(),
                     FrenchSpaces(QString::fromUtf8(
                         "La partie continuée n'est pas enregistrée. L'abandonner ?")));
            QCOMPARE(box->defaultButton()->text(), QString("Annuler"));
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == (Discard ? "Abandonner" : "Annuler")) {
                    button->click();
                    return;
                }
            }
            QFAIL("no such button");
        });
    }

    // The board shows P, and the review beside it is hidden.
    void CheckModeBoard(const TPosition& P) {
        QCOMPARE(Board()->Position().Key(), P.Key());
        QVERIFY(MoveList()->isHidden());
        QVERIFY(ChartArea()->isHidden());
        QVERIFY(Label("DecisiveLabel")->isHidden());
        QVERIFY(Label("MoveLabel")->isHidden());
    }

    // Back in the review at move Selected, as it was left.
    void CheckReviewBack(int Selected) {
        QCOMPARE(Form->Model().Mode(), TRevueMode::Review);
        QCOMPARE(Form->Model().Selected(), Selected);
        QCOMPARE(Board()->Position().Key(), PositionAfter(Form->Model().Game(), Selected).Key());
        QVERIFY(MoveList()->isVisible());
        QVERIFY(ChartArea()->isVisible());
        QVERIFY(Label("DecisiveLabel")->isVisible());
        QVERIFY(ScoresVisible(Board()));
        QVERIFY(PracticePanel()->isHidden());
        QVERIFY(PlayOnPanel()->isHidden());
        QVERIFY(!PlayOnPanel()->Searching());
    }

    // The computer's moves after Start in Moves, each the rule's column for the solver's
    // scores of the position before it.
    void CheckComputerMoves(const TGame& Game, int Start, int Computer) {
        TSolver solver;
        int checked = 0;
        for (int n = Start + 1; n <= static_cast<int>(Game.Moves.size()); ++n) {
            if ((n % 2 == 1 ? 1 : 2) != Computer) {
                continue;
            }
            const TColumnScores scores = solver.ScoreMoves(PositionAfter(Game, n - 1));
            QVERIFY2(IsComputersChoice(scores, Game.Moves[static_cast<std::size_t>(n - 1)]),
                     qPrintable(QString("move %1").arg(n)));
            ++checked;
        }
        QVERIFY(checked > 0);
    }

private slots:
    void initTestCase() {
        QVERIFY(Folder.isValid());
        ZoeMarc = Folder.filePath("GAME.QRV");
        Test::WriteGame(ZoeMarc, Test::ZoeMarcMoves, "Zo\xe9", "Marc");
        Slow = Folder.filePath("LONG.QRV");
        Test::WriteGame(Slow, Test::SlowMoves(), "Ann", "Bob");
    }

    void init() {
        Form = std::make_unique<TQuorvelRevueForm>();
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        QTRY_VERIFY(Form->findChild<TQuorvelRevueChart*>()); // made once the window is painted
    }

    void cleanup() { Form.reset(); }

    // The new controls have names, and the modes wait for what they need: practice for a
    // complete review, playing on for a position that is not over.
    void controlsNamedAndEnabled() {
        QCOMPARE(Combo("PracticeCombo")->accessibleName(), QString::fromUtf8("Joueur à entraîner"));
        QCOMPARE(Combo("ComputerCombo")->accessibleName(), QString("L'ordinateur joue"));
        QVERIFY(!Button("PracticeBtn")->isEnabled());
        Open(Slow, false);
        QVERIFY(!Form->Model().Review().Complete);
        QVERIFY(!Button("PracticeBtn")->isEnabled());
        QVERIFY(!Combo("PracticeCombo")->isEnabled());
        QVERIFY(!Button("PlayOnBtn")->isEnabled()); // the last move shown: a full board
        Form->Model().Select(41);
        QVERIFY(Button("PlayOnBtn")->isEnabled());
        Open(ZoeMarc, true);
        QVERIFY(Button("PracticeBtn")->isEnabled());
        QCOMPARE(Combo("PracticeCombo")->count(), 3);
        QCOMPARE(Combo("PracticeCombo")->itemText(0), QString::fromUtf8("Zoé"));
        QCOMPARE(Combo("PracticeCombo")->itemText(1), QString("Marc"));
        QVERIFY(!Button("PlayOnBtn")->isEnabled()); // after the four
        Form->Model().Select(20);
        QVERIFY(Button("PlayOnBtn")->isEnabled());
        // In the review a column's key plays a branch, and Escape asks before dropping it
        // rather than leaving a mode.
        Key(Qt::Key_4);
        QVERIFY(Form->Model().ReviewActivity().InVariation());
        TModalAnswers answers;
        answers.Push([](QWidget* Window) {
            auto* box = qobject_cast<QMessageBox*>(Window);
            QVERIFY(box);
            QCOMPARE(box->defaultButton()->text(), QString("Annuler"));
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == "Abandonner") {
                    button->click();
                }
            }
        });
        Key(Qt::Key_Escape);
        QTRY_VERIFY(answers.Done());
        QVERIFY(!Form->Model().ReviewActivity().HasBranches());
        QCOMPARE(Form->Model().Selected(), 20);
        QCOMPARE(Form->Model().Mode(), TRevueMode::Review);
    }

    // A new game against the computer: "Moyen" first, the computer on its side under its own
    // name, never a person's; the four ringed at the end; "Analyser cette partie" reviews the
    // moves played at once, unsaved, and opening another game then asks first.
    void gameAgainstTheComputerThenItsReview() {
        Button("NewGameBtn")->click();
        // Nothing to open while playing: the window's prompt is gone from the status line.
        QVERIFY(!Form->Model().HasGame());
        QVERIFY(Form->statusBar()->currentMessage().isEmpty());
        TQuorvelRevuePlayOn* playOn = PlayOnPanel();
        QCOMPARE(Combo("LevelCombo")->currentText(), QString("Moyen"));
        QCOMPARE(Combo("ComputerCombo")->currentText(), QString("les bleues"));
        const QString computer = QString::fromUtf8("Ordinateur (Moyen)");
        QCOMPARE(Test::Find<QLabel>(playOn, "PlayOnColours")->text(),
                 QString::fromUtf8("Boules jaunes : Joueur 1 ; bleues : ") + computer);
        QCOMPARE(Test::Find<QLabel>(playOn, "PlayOnMoves")->text(),
                 QString::fromUtf8("Aucun coup joué pour l'instant"));
        auto* analyse = Test::Find<QPushButton>(playOn, "AnalyseBtn");
        QVERIFY(analyse->isHidden());
        // The person takes the first free column of 4, 3, 5, 2, 6, 1, 7, to the end.
        while (!PlayOnOver(playOn->Play())) {
            for (const int column : {4, 3, 5, 2, 6, 1, 7}) {
                if (playOn->Play().Position.CanPlay(column)) {
                    ClickColumn(column);
                    break;
                }
            }
            QTRY_VERIFY_WITH_TIMEOUT(!ComputerToMove(playOn->Play()) || PlayOnOver(playOn->Play()),
                                     90000);
        }
        const TPlayOn played = playOn->Play();
        QCOMPARE(played.Game.Player2Name, std::string("Ordinateur (Moyen)"));
        if (PlayOnResult(played) != TReviewResult::Draw) {
            QCOMPARE(Board()->Four().size(), 4u); // the winning four, ringed
        }
        QVERIFY(analyse->isVisible());
        QCOMPARE(analyse->text(), QString::fromUtf8("&Analyser cette partie"));
        analyse->click();
        QCOMPARE(Form->Model().Mode(), TRevueMode::Review);
        QCOMPARE(Form->Model().Game().Moves, played.Game.Moves);
        QCOMPARE(Form->Model().PlayerName(2), computer);
        QCOMPARE(Form->windowTitle(), QString::fromUtf8("Partie jouée – QuorvelRevue"));
        QCOMPARE(MoveList()->topLevelItemCount(), static_cast<int>(played.Game.Moves.size()));
        QTRY_VERIFY_WITH_TIMEOUT(Form->Model().Complete(), 120000);
        QCOMPARE(MoveList()->topLevelItem(1)->text(PlayerColumn), computer);
        QVERIFY(Form->Model().UnsavedMoves());
        int asked = 0;
        Form->Model().ConfirmDiscard = [&asked] {
            ++asked;
            return false;
        };
        QVERIFY(!Form->OpenFile(ZoeMarc));
        QCOMPARE(asked, 1);
        QCOMPARE(Form->Model().Game().Moves, played.Game.Moves);
    }

    // The computer's ball drops no sooner than half a second after the person's, however
    // soon it answers; under QUORVEL_REVUE_NO_PAUSE as soon as it answers.
    void computerWaitsForTheEye() {
        qunsetenv("QUORVEL_REVUE_NO_PAUSE");
        struct TRestore {
            ~TRestore() { qputenv("QUORVEL_REVUE_NO_PAUSE", "1"); }
        } restore;
        Form->Model().SetLevel(TLevel::Beginner);
        Button("NewGameBtn")->click();
        TQuorvelRevuePlayOn* playOn = PlayOnPanel();
        const TQuorvelRevuePlaying& playing = Form->Model().PlayActivity();
        ClickColumn(4);
        // The hints asked for during the pause do not lose the ball waiting for it.
        QTRY_VERIFY_WITH_TIMEOUT(playing.Pausing() || playOn->Play().Game.Moves.size() == 2, 90000);
        Form->Model().SetHints(true);
        QTRY_VERIFY_WITH_TIMEOUT(playOn->Play().Game.Moves.size() == 2, 90000);
        Form->Model().SetHints(false);
        QVERIFY2(playing.LastComputerDelay() >= TQuorvelRevuePlaying::ComputerPause(),
                 qPrintable(QString::number(playing.LastComputerDelay())));
        qputenv("QUORVEL_REVUE_NO_PAUSE", "1");
        QCOMPARE(TQuorvelRevuePlaying::ComputerPause(), 0);
        ClickColumn(4);
        QTRY_VERIFY_WITH_TIMEOUT(playOn->Play().Game.Moves.size() == 4, 90000);
        QVERIFY(!playing.LastComputerPaused());
    }

    // Every button with words, and every label naming a box, has an accelerator, unique on
    // each screen with its commands.
    void acceleratorsUniqueOnEachScreen() {
        Open(ZoeMarc, true);
        const auto check = [this](const char* Screen) {
            QMap<QChar, QString> letters;
            for (QAbstractButton* button : Form->findChildren<QAbstractButton*>()) {
                const QString words = QString(button->text()).remove('&');
                if (!button->isVisibleTo(Form.get()) || words.isEmpty() ||
                    !words.front().isLetter()) {
                    continue; // ◀ ▶ have their keys, Ctrl+Left and Ctrl+Right
                }
                const QKeySequence key = QKeySequence::mnemonic(button->text());
                QVERIFY2(!key.isEmpty(), qPrintable(QString(Screen) + ": " + button->text()));
                const QChar letter = key.toString().back().toLower();
                QVERIFY2(!letters.contains(letter),
                         qPrintable(QString("%1: %2 and %3")
                                        .arg(Screen, letters.value(letter), button->text())));
                letters.insert(letter, button->text());
            }
            // The labels that name a box take its accelerator.
            for (QLabel* label : Form->findChildren<QLabel*>()) {
                if (!label->buddy() || !label->isVisibleTo(Form.get())) {
                    continue;
                }
                const QKeySequence key = QKeySequence::mnemonic(label->text());
                QVERIFY2(!key.isEmpty(), qPrintable(QString(Screen) + ": " + label->text()));
                const QChar letter = key.toString().back().toLower();
                QVERIFY2(!letters.contains(letter),
                         qPrintable(QString("%1: %2 and %3")
                                        .arg(Screen, letters.value(letter), label->text())));
                letters.insert(letter, label->text());
            }
            QVERIFY(letters.size() >= 5);
        };
        check("review");
        Form->Model().EnterMode(TRevueMode::Practice);
        check("practice");
        Form->Model().LeaveMode();
        Form->Model().Select(13);
        Form->Model().PlayOnHere();
        check("play");
    }

    // Tab goes left to right, top to bottom: the commands, over the board, the move list,
    // the chart; playing, the panel's controls in their order.
    void tabOrderFollowsTheLayout() {
        Open(ZoeMarc, true);
        Form->Model().Select(13); // every command of the review open
        const auto walk = [this](QWidget* First) {
            First->setFocus();
            QStringList seen;
            for (int n = 0; n < 40 && QApplication::focusWidget(); ++n) {
                seen << QApplication::focusWidget()->objectName();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                if (QApplication::focusWidget() == First) {
                    break;
                }
            }
            return seen;
        };
        const auto inOrder = [](const QStringList& Seen, const QStringList& Names) {
            qsizetype last = -1;
            for (const QString& name : Names) {
                const qsizetype at = Seen.indexOf(name);
                if (at <= last) {
                    return false;
                }
                last = at;
            }
            return true;
        };
        const QStringList review = walk(Button("OpenBtn"));
        QVERIFY2(inOrder(review, {"OpenBtn", "CopyBtn", "PracticeCombo", "PracticeBtn", "PlayOnBtn",
                                  "NewGameBtn", "SuiteBtn", "ThreatsBtn", "MoveList", "Chart"}),
                 qPrintable(review.join(", ")));
        Form->Model().Select(13);
        Form->Model().PlayOnHere();
        const QStringList play = walk(Combo("ComputerCombo"));
        QVERIFY2(
            inOrder(play, {"ComputerCombo", "LevelCombo", "HintsBtn", "SaveBtn", "PlayOnEndBtn"}),
            qPrintable(play.join(", ")));
    }

    // A full column says so to a screen reader; the chart's points tell their move, grade and
    // outcome as the move's row does.
    void accessibleColumnsAndChartTips() {
        TBoardScene full;
        for (int n = 0; n < TPosition::Height; ++n) {
            full.Position.Play(4);
        }
        Board()->Show(full);
        QCOMPARE(Board()->ScoreLabel(4)->accessibleName(), QString("Colonne 4 : pleine"));
        QCOMPARE(Board()->ScoreLabel(3)->accessibleName(), QString("Colonne 3"));
        Open(ZoeMarc, true);
        auto* chart = Test::Find<TQuorvelRevueChart>(Form.get());
        QTRY_COMPARE(chart->Points().size(), 22);
        for (const int move : {0, 3, 14}) {
            const QPointF value = chart->Points()[move];
            const QPoint at = chart->mapFromScene(
                chart->chart()->mapToScene(chart->chart()->mapToPosition(value)));
            QCOMPARE(chart->MoveAt(at), move);
            QCOMPARE(chart->TipAt(at), move == 0 ? QString::fromUtf8("Début de la partie")
                                                 : Form->Model().RowSentence(move));
        }
    }

    // After "Pourquoi ?", the distances over the board and in the answer are those of the
    // question's position, counted in the mover's moves as the review counts them: on a small
    // game where Marc, lost, lets Zoé's four through at move 6.
    void practiceDistancesAfterWhy() {
        const QString small = Folder.filePath("SMALL.QRV");
        Test::WriteGame(small, {4, 1, 4, 1, 4, 1, 4}, "Zo\xe9", "Marc");
        Open(small, true);
        Combo("PracticeCombo")->setCurrentIndex(1); // Marc
        Button("PracticeBtn")->click();
        TQuorvelRevuePractice* practice = PracticePanel();
        while (OpenQuestion(practice->Questions()).Number != 6) {
            Button("NextBtn")->click();
        }
        const TMoveReview& move = Form->Model().Move(6);
        QVERIFY(move.Forced < 0);
        ClickColumn(1);
        QCOMPARE(Test::Find<QLabel>(practice, "PracticeAnswer")->text(),
                 QString::fromUtf8("Colonne 1 : perd en 1 coup. Essayez encore."));
        Button("WhyBtn")->click();
        Button("SolutionBtn")->click();
        QVERIFY(ScoresVisible(Board()));
        for (int c = 1; c <= ColumnCount; ++c) {
            if (move.Scores[c] == NoScore) {
                continue;
            }
            // The review's own words for that column at move 6.
            QVERIFY2(
                Board()->ScoreLabel(c)->text().startsWith(MoveOutcome(move, move.Scores[c])),
                qPrintable(QString("column %1: %2").arg(c).arg(Board()->ScoreLabel(c)->text())));
        }
        QVERIFY(Board()->ScoreLabel(4)->text().startsWith(
            QString::fromStdString(ShortOutcome(move.Forced, 5))));
    }

    // Marc's five mistakes in order, each on the board before it was made, its scores, the
    // move list and the chart hidden until it is answered; answers by key and by click, a
    // wrong one then a right one, the solution, one left unsolved; the count at the end.
    void practiceOnMarcsMistakes() {
        Open(ZoeMarc, true);
        Form->Model().Select(17);
        Combo("PracticeCombo")->setCurrentIndex(1);
        Button("PracticeBtn")->click();
        QCOMPARE(Form->Model().Mode(), TRevueMode::Practice);
        TQuorvelRevuePractice* practice = PracticePanel();
        QVERIFY(practice->isVisible());
        QVERIFY(!Button("PracticeBtn")->isEnabled());
        QVERIFY(!Button("PlayOnBtn")->isEnabled());

        constexpr int Next = -1, Solution = 0, Click = 10; // else a key 1..7
        struct TStep {
            int Action;
            int Open; // the mistake asked about afterwards; 0 once the practice is over
            const char* Answer;
            bool ScoresShown;
        };
        const TStep steps[] = {
            {5, 6, "Colonne 5 : garde la victoire, c'est un des meilleurs coups.", true},
            {Next, 8, "", false},
            {Click + 1, 8, "Colonne 1 : ne garde pas la victoire. Essayez encore.", false},
            {2, 8, "Colonne 2 : garde la victoire, mais un meilleur coup gagne plus vite.", false},
            {Click + 4, 8, "Colonne 4 : garde la victoire, c'est le meilleur coup.", true},
            {Next, 10, "", false},
            {Solution, 10, "Meilleure colonne : 4", true},
            {4, 10, "Colonne 4 : garde la victoire, c'est le meilleur coup.", true},
            {Next, 12, "", false},
            {7, 12, "Colonne 7 : ne garde pas la victoire. Essayez encore.", false},
            {Next, 14, "", false},
            {3, 14, "Colonne 3 : garde la victoire, c'est le meilleur coup.", true},
            {Next, 0, "", false},
        };
        CheckModeBoard(PositionAfter(Form->Model().Game(), 5));
        QCOMPARE(Test::Find<QLabel>(practice, "PracticeTitle")->text(),
                 QString("Question 1 sur 5 : coup 6, Marc"));
        QCOMPARE(Notice(Test::Find<QLabel>(practice, "PracticeQuestion")),
                 QString("Trouvez une colonne qui garde la victoire"));
        int question = 1;
        for (const TStep& step : steps) {
            const QString what = QString("action %1 at move %2").arg(step.Action).arg(step.Open);
            if (step.Action == Next) {
                Test::Find<QPushButton>(practice, "NextBtn")->click();
                ++question;
            } else if (step.Action == Solution) {
                Test::Find<QPushButton>(practice, "SolutionBtn")->click();
            } else if (step.Action > Click) {
                ClickColumn(step.Action - Click);
            } else {
                Key(Qt::Key_0 + step.Action);
            }
            QVERIFY2(
                Test::Find<QLabel>(practice, "PracticeAnswer")->text() ==
                    QString::fromUtf8(step.Answer),
                qPrintable(what + ": " + Test::Find<QLabel>(practice, "PracticeAnswer")->text()));
            QVERIFY2(ScoresVisible(Board()) == step.ScoresShown, qPrintable(what));
            QCOMPARE(ScoresEmpty(Board()), !step.ScoresShown);
            if (step.Open == 0) {
                break;
            }
            CheckModeBoard(PositionAfter(Form->Model().Game(), step.Open - 1));
            QCOMPARE(Board()->LastColumn(), Test::ZoeMarcMoves[step.Open - 2]);
            QCOMPARE(Test::Find<QLabel>(practice, "PracticeTitle")->text(),
                     QString("Question %1 sur 5 : coup %2, Marc").arg(question).arg(step.Open));
            QCOMPARE(Test::Find<QLabel>(practice, "PracticeQuestion")->text(),
                     QString("Trouvez une colonne qui garde la victoire"));
            QVERIFY(Board()->accessibleDescription().endsWith(
                Test::Find<QLabel>(practice, "PracticeQuestion")->text()));
            QCOMPARE(Notice(Test::Find<QLabel>(practice, "PracticeAnswer")),
                     Test::Find<QLabel>(practice, "PracticeAnswer")->text());
            if (step.ScoresShown) {
                QVERIFY(ScoresShow(
                    Board(),
                    Form->Model().Review().Moves[static_cast<std::size_t>(step.Open - 1)].Scores));
            }
            // The review's keys stay out of it.
            Key(Qt::Key_Left);
            QCOMPARE(Form->Model().Selected(), 17);
        }
        // Moves 6 and 14 were right at the first try; 8 was not, 10 had its solution first
        // and 12 was left.
        QCOMPARE(Test::Find<QLabel>(practice, "PracticeQuestion")->text(),
                 QString::fromUtf8("2 fautes sur 5 corrigées du premier coup"));
        QCOMPARE(Notice(Test::Find<QLabel>(practice, "PracticeQuestion")),
                 Test::Find<QLabel>(practice, "PracticeQuestion")->text());
        QVERIFY(!Test::Find<QPushButton>(practice, "NextBtn")->isEnabled());
        QVERIFY(!Test::Find<QPushButton>(practice, "SolutionBtn")->isEnabled());
        Key(Qt::Key_3); // nothing left to answer
        QVERIFY(Test::Find<QLabel>(practice, "PracticeAnswer")->text().isEmpty());
        Key(Qt::Key_Escape);
        CheckReviewBack(17);
        QVERIFY(
            ScoresShow(Board(), Form->Model().Review().Moves[17].Scores, 17)); // move 18's, to come

        // Both players, then left with Terminer: the review as it was.
        Combo("PracticeCombo")->setCurrentIndex(2);
        Button("PracticeBtn")->click();
        QCOMPARE(practice->Questions().Questions.size(), 12u); // Zoé's two imprécisions too
        CheckModeBoard(PositionAfter(Form->Model().Game(), 2));
        QCOMPARE(Test::Find<QLabel>(practice, "PracticeTitle")->text(),
                 QString::fromUtf8("Question 1 sur 12 : coup 3, Zoé"));
        Test::Find<QPushButton>(practice, "PracticeEndBtn")->click();
        CheckReviewBack(17);
    }

    // A game without a mistake has nothing to practise on.
    void practiceWithoutMistakes() {
        const QString path = Folder.filePath("SHORT.QRV");
        Test::WriteGame(path, {4, 4}, "Ann", "Bob"); // both best moves
        Open(path, true);
        Button("PracticeBtn")->click();
        QCOMPARE(Test::Find<QLabel>(PracticePanel(), "PracticeQuestion")->text(),
                 QString::fromUtf8("Aucune faute à corriger"));
        QVERIFY(!Test::Find<QPushButton>(PracticePanel(), "SolutionBtn")->isEnabled());
        Test::Find<QPushButton>(PracticePanel(), "PracticeEndBtn")->click();
        CheckReviewBack(2);
    }

    // Played on from move 13 with the computer as Marc, against a user who plays the
    // leftmost columns: every computer move a best column, an undo, the end in the game's
    // words, saved through the dialog and read back.
    void playOnToTheEndAndSave() {
        Form->Model().SetLevel(TLevel::Perfect); // each of its moves a best column
        Open(ZoeMarc, true);
        Form->Model().Select(13);
        Button("PlayOnBtn")->click();
        TQuorvelRevuePlayOn* playOn = PlayOnPanel();
        QCOMPARE(Form->Model().Mode(), TRevueMode::PlayOn);
        CheckModeBoard(PositionAfter(Form->Model().Game(), 13));
        QCOMPARE(Test::Find<QLabel>(playOn, "PlayOnTitle")->text(),
                 QString::fromUtf8("Partie continuée après le coup 13"));
        // Marc is to move: the computer takes Zoé's side until told otherwise.
        QCOMPARE(Test::Find<QComboBox>(playOn, "ComputerCombo")->currentIndex(), 1);
        QCOMPARE(Test::Find<QComboBox>(playOn, "ComputerCombo")->currentText(),
                 QString::fromUtf8("les jaunes"));
        QCOMPARE(Test::Find<QLabel>(playOn, "PlayOnStatus")->text(), QString("Marc à vous"));
        QCOMPARE(Notice(Test::Find<QLabel>(playOn, "PlayOnStatus")), QString("Marc à vous"));
        QVERIFY(!Test::Find<QPushButton>(playOn, "UndoBtn")->isEnabled());
        QVERIFY(!ScoresVisible(Board()));

        Test::Find<QComboBox>(playOn, "ComputerCombo")
            ->setCurrentIndex(2); // Marc: it plays at once
        QTRY_VERIFY_WITH_TIMEOUT(playOn->Play().Game.Moves.size() == 14u, 30000);
        QCOMPARE(Test::Find<QLabel>(playOn, "PlayOnStatus")->text(),
                 QString::fromUtf8("L'ordinateur joue la colonne 3\nZoé à vous"));
        QCOMPARE(Notice(Test::Find<QLabel>(playOn, "PlayOnStatus")),
                 Test::Find<QLabel>(playOn, "PlayOnStatus")->text());
        QCOMPARE(Board()->LastColumn(), 3);

        const int userColumns[] = {1, 1, 1, 1, 1, 1, 7, 7, 7, 7, 7};
        for (std::size_t i = 0; i < std::size(userColumns); ++i) {
            const int column = userColumns[i];
            const std::size_t before = playOn->Play().Game.Moves.size();
            const bool full = playOn->Play().Position.ColumnHeight(column) == TPosition::Height;
            if (i % 2 == 0) {
                Key(Qt::Key_0 + column);
            } else {
                ClickColumn(column);
            }
            if (full) {
                QCOMPARE(playOn->Play().Game.Moves.size(), before);
                continue;
            }
            QTRY_VERIFY_WITH_TIMEOUT(!ComputerToMove(playOn->Play()), 30000);
            if (PlayOnOver(playOn->Play())) {
                break;
            }
            QCOMPARE(playOn->Play().Game.Moves.size(), before + 2);
            QCOMPARE(Board()->Position().Key(), playOn->Play().Position.Key());
            const int reply = playOn->Play().Game.Moves.back();
            QCOMPARE(Test::Find<QLabel>(playOn, "PlayOnStatus")->text(),
                     QString::fromUtf8("L'ordinateur joue la colonne %1\nZoé à vous").arg(reply));
            if (i == 1) {
                // Undo takes back the computer's reply with the user's move, and the same
                // move brings the same reply.
                Key(Qt::Key_Z, Qt::ControlModifier);
                QCOMPARE(playOn->Play().Game.Moves.size(), before);
                QCOMPARE(Board()->Position().Key(), playOn->Play().Position.Key());
                QCOMPARE(Test::Find<QLabel>(playOn, "PlayOnStatus")->text(),
                         QString::fromUtf8("Zoé à vous"));
                ClickColumn(column);
                QTRY_VERIFY_WITH_TIMEOUT(!ComputerToMove(playOn->Play()), 30000);
                QCOMPARE(playOn->Play().Game.Moves.back(), reply);
            }
        }
        const std::vector<int> expected = {4, 4, 3, 5, 5, 2, 6, 3, 3, 6, 2, 5, 5, 3, 1, 3, 1,
                                           2, 1, 1, 1, 3, 1, 5, 7, 5, 7, 2, 7, 7, 7, 2, 7, 2};
        QCOMPARE(playOn->Play().Game.Moves, expected);
        QCOMPARE(Test::Find<QLabel>(playOn, "PlayOnStatus")->text(),
                 QString::fromUtf8(
                     "L'ordinateur joue la colonne 2\nPartie gagnée par : Ordinateur (Parfait)"));
        QCOMPARE(Notice(Test::Find<QLabel>(playOn, "PlayOnStatus")),
                 Test::Find<QLabel>(playOn, "PlayOnStatus")->text());
        QVERIFY(Board()->accessibleDescription().endsWith(
            QString::fromUtf8("Partie gagnée par : Ordinateur (Parfait)")));
        QCOMPARE(Test::Find<QLabel>(playOn, "PlayOnMoves")->text(),
                 QString("Coups 14 à 34 : 3, 1, 3, 1, 2, 1, 1, 1, 3, 1, 5, 7, 5, 7, 2, 7, 7, 7, "
                         "2, 7, 2"));
        CheckComputerMoves(playOn->Play().Game, 13, 2);
        Key(Qt::Key_6); // over: nothing more is played
        QCOMPARE(playOn->Play().Game.Moves, expected);

        // Never over the opened game without a question: a new name beside it is offered,
        // and the original's name, typed, asks first; Enter keeps the original.
        const QByteArray original = ReadBytes(ZoeMarc);
        TModalAnswers answers;
        answers.Push([&](QWidget* Window) {
            auto* dialog = qobject_cast<QFileDialog*>(Window);
            QVERIFY(dialog);
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            QCOMPARE(name->text(), QString("GAME-suite.QRV"));
            QCOMPARE(QDir(dialog->directory()).canonicalPath(),
                     QDir(Folder.path()).canonicalPath());
            name->setText("GAME.QRV");
            QTest::keyClick(name, Qt::Key_Return);
        });
        answers.PushKey(Qt::Key_Return);
        Test::Find<QPushButton>(playOn, "SaveBtn")->click();
        QTRY_VERIFY(answers.Done());
        QCOMPARE(answers.Seen.size(), 1u);
        QCOMPARE(answers.Seen[0].Text, FrenchSpaces(QString::fromUtf8(
                                           "« GAME.QRV » existe déjà. Le remplacer par la partie "
                                           "continuée ?")));
        QCOMPARE(answers.Seen[0].DefaultButton, QString("Annuler"));
        QCOMPARE(ReadBytes(ZoeMarc), original);
        QVERIFY(Form->Model().UnsavedMoves());
        answers.Seen.clear();

        // Saved through the dialog and read back; a name too long for the file system is
        // said to be so as it is typed.
        const QString saved = Folder.filePath("PLAYED.QRV");
        answers.Push([&](QWidget* Window) {
            auto* dialog = qobject_cast<QFileDialog*>(Window);
            QVERIFY(dialog);
            QVERIFY(dialog->nameFilters().join(' ').contains("*.QRV"));
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            QCOMPARE(name->text(), QString("GAME-suite.QRV"));
            const QString usual = dialog->labelText(QFileDialog::FileName);
            name->setText(QString(300, 'a') + ".QRV");
            QVERIFY2(dialog->labelText(QFileDialog::FileName).startsWith("Nom trop long ("),
                     qPrintable(dialog->labelText(QFileDialog::FileName)));
            name->setText("GAME-suite.QRV");
            QCOMPARE(dialog->labelText(QFileDialog::FileName), usual);
            name->setText(saved);
            QTest::keyClick(name, Qt::Key_Return);
        });
        Test::Find<QPushButton>(playOn, "SaveBtn")->click();
        QVERIFY(answers.Done());
        ResetGame();
        LoadGame(QFile::encodeName(saved).toStdString());
        const TGame read = GameInForce();
        QCOMPARE(read.Moves, expected);
        QCOMPARE(read.Player1Name, std::string("Zo\xe9"));
        // The computer played Marc's side: the game keeps it as its own player.
        QCOMPARE(read.Player2Name, std::string("Ordinateur (Parfait)"));
        QVERIFY(!Form->Model().UnsavedMoves());

        // A save that fails names the file and says why, and play goes on as it was: a
        // folder that is not there, a pipe that nobody reads (replaced once agreed).
        const QString pipe = Folder.filePath("PIPE.QRV");
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        struct TFailure {
            QString File;
            bool Exists;
            const char* Text;
        };
        const TFailure failures[] = {
            {Folder.filePath("absent/A.QRV"), false,
             "Impossible d'enregistrer « A.QRV » : dossier introuvable."},
            {pipe, true, "Impossible d'enregistrer « PIPE.QRV » : tube sans lecteur."},
        };
        for (const TFailure& failure : failures) {
            answers.Seen.clear();
            answers.Push([&](QWidget* Window) {
                auto* dialog = qobject_cast<QFileDialog*>(Window);
                QVERIFY(dialog);
                // Past the dialog's own checks that the folder is there.
                dialog->findChild<QLineEdit*>("fileNameEdit")->setText(failure.File);
                static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
            });
            if (failure.Exists) {
                answers.Push([](QWidget* Window) {
                    auto* box = qobject_cast<QMessageBox*>(Window);
                    QVERIFY(box);
                    for (QAbstractButton* button : box->buttons()) {
                        if (button->text() == "Remplacer") {
                            button->click();
                        }
                    }
                });
            }
            answers.PushKey(Qt::Key_Return);
            // Offscreen, no window manager gives the window back its focus after the dialog.
            Form->activateWindow();
            QTRY_VERIFY(Form->isActiveWindow());
            Key(Qt::Key_S, Qt::ControlModifier);
            QTRY_VERIFY(answers.Done());
            QCOMPARE(answers.Seen.size(), 1u);
            QCOMPARE(answers.Seen[0].Text, FrenchSpaces(QString::fromUtf8(failure.Text)));
            QCOMPARE(answers.Seen[0].Icon, QMessageBox::Critical);
            QCOMPARE(playOn->Play().Game.Moves, expected);
        }

        Form->activateWindow();
        QTRY_VERIFY(Form->isActiveWindow());
        Key(Qt::Key_Escape);
        CheckReviewBack(13);
        QVERIFY(
            ScoresShow(Board(), Form->Model().Review().Moves[13].Scores, 13)); // move 14's, to come
    }

    // From move 8, where the searches take longest: the hints follow the position in play,
    // and each computer move is a best column. How long the slowest took is printed.
    void playOnFromEarlyWithHints() {
        Form->Model().SetLevel(TLevel::Perfect);
        Open(ZoeMarc, true);
        Form->Model().Select(8);
        Button("PlayOnBtn")->click();
        TQuorvelRevuePlayOn* playOn = PlayOnPanel();
        QCOMPARE(Test::Find<QComboBox>(playOn, "ComputerCombo")->currentIndex(),
                 2); // Zoé to move: the computer is Marc
        TSolver solver;
        Test::Find<QPushButton>(playOn, "HintsBtn")->click();
        QVERIFY(ScoresVisible(Board()));
        const TColumnScores atStart = solver.ScoreMoves(PositionAfter(Form->Model().Game(), 8));
        QTRY_VERIFY_WITH_TIMEOUT(ScoresShow(Board(), atStart), 60000);
        QVERIFY(Board()->ScoreLabel(4)->accessibleName().startsWith("Colonne 4 : gagne"));
        for (const int column : {4, 1, 7, 2}) {
            ClickColumn(column);
            QTRY_VERIFY_WITH_TIMEOUT(!ComputerToMove(playOn->Play()), 120000);
            if (PlayOnOver(playOn->Play())) {
                break;
            }
            const TColumnScores scores = solver.ScoreMoves(playOn->Play().Position);
            QTRY_VERIFY_WITH_TIMEOUT(ScoresShow(Board(), scores), 60000);
            QVERIFY(ScoresVisible(Board()));
        }
        CheckComputerMoves(playOn->Play().Game, 8, 2);
        qInfo("the slowest computer move from move 8: %lld ms", playOn->SlowestComputerMove());
        Test::Find<QPushButton>(playOn, "HintsBtn")->click();
        QVERIFY(!ScoresVisible(Board()));
        TModalAnswers answers;
        AnswerDiscard(answers, true);
        Test::Find<QPushButton>(playOn, "PlayOnEndBtn")->click();
        QTRY_VERIFY(answers.Done());
        CheckReviewBack(8);
    }

    // A search held as long as the test wants: "réflexion…" shows, the window answers keys
    // meanwhile, an undo stops the search and no stale move is played; released, the
    // computer plays, and leaving the mode stops the search at once.
    void slowSearchKeepsTheWindowAnswering() {
        Open(Slow, false);
        Form->Model().Select(10);
        Button("PlayOnBtn")->click();
        TQuorvelRevuePlayOn* playOn = PlayOnPanel();
        QCOMPARE(Test::Find<QComboBox>(playOn, "ComputerCombo")->currentIndex(), 2); // Bob
        QCOMPARE(Test::Find<QLabel>(playOn, "PlayOnStatus")->text(), QString("Ann à vous"));
        std::optional<TQuorvelRevueWork::THold> hold;
        hold.emplace();
        Key(Qt::Key_1);
        QVERIFY(playOn->Searching());
        QCOMPARE(Test::Find<QLabel>(playOn, "PlayOnStatus")->text(),
                 QString::fromUtf8("Ordinateur (Moyen) joue…"));
        QTRY_VERIFY_WITH_TIMEOUT(Test::Find<QLabel>(playOn, "Thinking")->isVisible(), 10000);
        QVERIFY(playOn->Searching());
        Key(Qt::Key_5); // the computer's turn: not the user's move
        QCOMPARE(playOn->Play().Game.Moves.size(), 11u);
        Test::Find<QPushButton>(playOn, "HintsBtn")->setFocus();
        Key(Qt::Key_Space);
        QVERIFY(Test::Find<QPushButton>(playOn, "HintsBtn")->isChecked());
        QVERIFY(playOn->Searching());
        Key(Qt::Key_Z, Qt::ControlModifier); // the user's move alone, the search stopped
        QCOMPARE(playOn->Play().Game.Moves.size(), 10u);
        QVERIFY(Test::Find<QLabel>(playOn, "Thinking")->isHidden());
        QTest::qWait(300);
        QCOMPARE(playOn->Play().Game.Moves.size(), 10u);
        QCOMPARE(Test::Find<QLabel>(playOn, "PlayOnStatus")->text(), QString("Ann à vous"));

        hold.reset();
        Key(Qt::Key_1);
        // quorvel-analyse --positions --columns: 25777131471 -2 0 0 3 2 -3 -3
        QTRY_VERIFY_WITH_TIMEOUT(playOn->Play().Game.Moves.size() == 12u, 120000);
        QCOMPARE(playOn->Play().Game.Moves.back(), 4);
        QVERIFY(Test::Find<QLabel>(playOn, "Thinking")->isHidden() ||
                playOn->Searching()); // hints search next
        QCOMPARE(Test::Find<QLabel>(playOn, "PlayOnStatus")->text(),
                 QString::fromUtf8("L'ordinateur joue la colonne 4\nAnn à vous"));
        // Unsaved moves: Escape asks first; kept, then thrown away.
        TModalAnswers answers;
        AnswerDiscard(answers, false);
        Key(Qt::Key_Escape);
        QTRY_VERIFY(answers.Done());
        QCOMPARE(Form->Model().Mode(), TRevueMode::PlayOn);
        QCOMPARE(playOn->Play().Game.Moves.size(), 12u);
        // Opening another game and closing the window ask the same; kept, nothing changes.
        AnswerDiscard(answers, false);
        QVERIFY(!Form->OpenFile(ZoeMarc));
        QVERIFY(answers.Done());
        QCOMPARE(Form->Model().FileName(), Slow);
        AnswerDiscard(answers, false);
        QVERIFY(!Form->close());
        QVERIFY(answers.Done());
        QVERIFY(Form->isVisible());
        QCOMPARE(playOn->Play().Game.Moves.size(), 12u);
        AnswerDiscard(answers, true);
        Form->activateWindow();
        QTRY_VERIFY(Form->isActiveWindow());
        Key(Qt::Key_Escape);
        QTRY_VERIFY(answers.Done());
        CheckReviewBack(10);
        QVERIFY(!playOn->Searching());
    }
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    RevueModesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "UQuorvelRevueModesTest.moc"
