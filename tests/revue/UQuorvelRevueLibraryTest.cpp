// SPDX-License-Identifier: GPL-3.0-or-later
// The review window and the game library, offscreen, each test on a database of its own in a
// temporary folder: what is kept of the games opened, reviewed and played, a kept review
// shown without a search, "Mes parties" (search, sort, open, remove), the keyboard's name,
// the progress chart, a damaged database and two windows on one database.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include <sqlite3.h>

#include "RevueTestHelpers.h"
#include "UQuorvelLibrary.h"
#include "UQuorvelRevueGamesPanel.h"
#include "UQuorvelRevueMain.h"
#include "UQuorvelRevueProgress.h"
#include "UQuorvelRevueSentences.h"
#include "UQuorvelRevueWork.h"
#include "UiTestHelpers.h"

using namespace Quorvel;
using Quorvel::Test::TModalAnswers;

namespace {

TGame Game(const std::vector<int>& Moves, const std::string& Name1, const std::string& Name2) {
    TGame game;
    game.Moves = Moves;
    game.Player1Name = Name1;
    game.Player2Name = Name2;
    return game;
}

TGame ZoeMarc() {
    return Game(Test::ZoeMarcMoves, "Zo\xe9", "Marc");
}

// The README's game but its last move: Zoé to play and win in column 5.
std::vector<int> BeforeTheEnd() {
    return {Test::ZoeMarcMoves.begin(), Test::ZoeMarcMoves.end() - 1};
}

QByteArray Bytes(const QString& File) {
    QFile file(File);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class RevueLibraryTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> Folder;
    TGameReview Reviewed; // the README's game, reviewed once for every test

    std::string Database() const {
        return Folder->filePath("data/quorvel/quorvel.sqlite").toStdString();
    }

    // A window on this test's database, shown and painted.
    std::unique_ptr<TQuorvelRevueForm> Window() {
        auto form = std::make_unique<TQuorvelRevueForm>();
        form->UseLibrary(Database());
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowExposed(form.get()) || !QTest::qWaitForWindowActive(form.get())) {
            qFatal("window not shown");
        }
        return form;
    }

    QTreeWidget* GameList(TQuorvelRevueForm* Form) {
        return Test::Find<QTreeWidget>(Form, "GameList");
    }

private slots:
    void initTestCase() {
        Reviewed = ReviewGame(ZoeMarc());
        QVERIFY(Reviewed.Complete);
    }

    void init() {
        Folder = std::make_unique<QTemporaryDir>();
        QVERIFY(Folder->isValid());
        // Never the user's data, whatever a test forgets.
        qputenv("XDG_DATA_HOME", Folder->filePath("data").toUtf8());
    }

    void cleanup() { Folder.reset(); }

    // A game opened from a file is kept at once, unscored; its review's scores once done;
    // opened again, in another window, its review is shown whole with no search at all.
    void openingRecordsAndReopeningSearchesNothing() {
        // The long game: its positions are in no table yet, so the first review searches.
        const QString file = Folder->filePath("SLOW.QRV");
        Test::WriteGame(file, Test::SlowMoves(), "Zo\xe9", "Marc");
        TGameReview searched;
        {
            TQuorvelRevueModel model;
            model.UseLibrary(Database());
            model.SetGame(TQuorvelRevueModel::ReadGame(file), file);
            std::vector<TLibraryGame> kept = model.Records().Library().Games();
            QCOMPARE(kept.size(), 1u);
            QCOMPARE(kept[0].Game.Moves, Test::SlowMoves());
            QVERIFY(!kept[0].Accuracy[0] && !kept[0].Accuracy[1]);
            QSignalSpy finished(&model, &TQuorvelRevueModel::reviewFinished);
            QElapsedTimer clock;
            clock.start();
            model.StartReview();
            QVERIFY(finished.wait(90000));
            QVERIFY(model.Complete());
            QVERIFY(model.ExploredPositions() > 0); // past the book, the solver searched
            qInfo("searched: %llu positions, %lld ms",
                  static_cast<unsigned long long>(model.ExploredPositions()), clock.elapsed());
            searched = model.Review();
            kept = model.Records().Library().Games();
            QCOMPARE(kept.size(), 1u);
            QCOMPARE(kept[0].Accuracy[0], Accuracy(searched, 1));
            QCOMPARE(kept[0].Accuracy[1], Accuracy(searched, 2));
            QVERIFY(kept[0].Accuracy[0] && kept[0].Accuracy[1]);
        }
        TQuorvelRevueModel again;
        again.UseLibrary(Database());
        QSignalSpy scored(&again, &TQuorvelRevueModel::moveScored);
        QElapsedTimer clock;
        clock.start();
        again.SetGame(TQuorvelRevueModel::ReadGame(file), file);
        QVERIFY(again.Complete());
        qInfo("kept: %llu positions, %lld ms",
              static_cast<unsigned long long>(again.ExploredPositions()), clock.elapsed());
        again.StartReview();
        QVERIFY(!again.Reviewing());
        QCOMPARE(again.ExploredPositions(), std::uint64_t{0});
        QCOMPARE(scored.count(), 0);
        QCOMPARE(again.Review().Decisive, searched.Decisive);
        for (int n = 1; n <= again.MoveCount(); ++n) {
            QCOMPARE(again.Move(n).Scores, searched.Moves[static_cast<std::size_t>(n - 1)].Scores);
            QCOMPARE(again.Move(n).Grade, searched.Moves[static_cast<std::size_t>(n - 1)].Grade);
        }
        QCOMPARE(again.Records().Library().Games().size(), 1u); // once, whatever the opening
    }

    // A review stopped part-way keeps the scores it had: its précision counts them.
    void stoppedReviewKeepsItsScores() {
        const QString file = Folder->filePath("SLOW.QRV");
        Test::WriteGame(file, Test::SlowMoves(), "Zo\xe9", "Marc");
        TQuorvelRevueModel model;
        model.UseLibrary(Database());
        {
            TQuorvelRevueWork::THold hold; // the review waits after its first move
            QSignalSpy scored(&model, &TQuorvelRevueModel::moveScored);
            model.SetGame(TQuorvelRevueModel::ReadGame(file), file);
            model.StartReview();
            QVERIFY(scored.wait(60000));
            model.SetGame(ZoeMarc(), QString()); // the slow game's review stopped
        }
        const std::vector<TLibraryGame> kept = model.Records().Library().Games();
        QCOMPARE(kept.size(), 1u);
        QVERIFY(kept[0].Accuracy[0] || kept[0].Accuracy[1]);
    }

    // Only games are kept: a pasted position is not, a game played on to its end is.
    void pastedNotKeptPlayedOnKept() {
        TQuorvelRevueModel model;
        model.UseLibrary(Database());
        QString message;
        QVERIFY(model.PasteMoves("4453", message));
        model.SetGame(Game(BeforeTheEnd(), "Zo\xe9", "Marc"), QString());
        QVERIFY(model.Records().Library().Games().empty());
        QVERIFY(model.EnterMode(TRevueMode::PlayOn));
        model.PlayActivity().SetComputer(0);
        model.ColumnChosen(5); // Zoé's four
        QVERIFY(PlayOnOver(model.PlayActivity().Play()));
        const std::vector<TLibraryGame> kept = model.Records().Library().Games();
        QCOMPARE(kept.size(), 1u);
        QCOMPARE(kept[0].Game.Moves, Test::ZoeMarcMoves);
        QCOMPARE(kept[0].Result, TReviewResult::Player1);
        // Analysed at once, without a save: its review is kept with it.
        QVERIFY(model.AnalysePlayed());
        QTRY_VERIFY_WITH_TIMEOUT(model.Review().Complete, 90000);
        QVERIFY(model.Records().RecordedReview(model.Game()).has_value());
        QCOMPARE(model.Records().Library().Games().size(), 1u);
    }

    // The days of the list, in French, from the library's UTC times.
    void recordedDates() {
        struct TCase {
            const char* Utc;
            const char* Shown;
        };
        // At noon UTC: the same day in every time zone a player is likely to be in.
        const TCase cases[] = {{"2026-12-12T12:00:00Z", "12 décembre 2026"},
                               {"2027-01-01T12:00:00Z", "1er janvier 2027"},
                               {"2026-08-15T12:00:00Z", "15 août 2026"},
                               {"pas une date", "pas une date"}};
        for (const TCase& c : cases) {
            QCOMPARE(RecordedDate(c.Utc), QString::fromUtf8(c.Shown));
        }
        QCOMPARE(RecordedDate("2026-12-12T12:00:00Z", true), QString::fromUtf8("12 déc. 2026"));
        QCOMPARE(RecordedDate("2026-05-02T12:00:00Z", true), QString::fromUtf8("2 mai 2026"));
    }

    // The list finds a player by part of a name in either case, and sorts by date or by
    // précision (a game not analysed last).
    void listSearchesAndSorts() {
        TQuorvelRevueModel model;
        model.UseLibrary(Database());
        TLibrary& library = model.Records().Library();
        library.RecordGame(Reviewed, "2026-12-01T12:00:00Z");
        library.RecordGame(StartReview(Game({4, 4, 4, 4},
                                            "L\xe9"
                                            "a",
                                            "Bob")),
                           "2026-12-05T12:00:00Z");
        library.RecordGame(StartReview(Game({3, 3}, "Marcel", "Ida")), "2026-12-03T12:00:00Z");
        QVERIFY(model.EnterMode(TRevueMode::Library));
        TQuorvelRevueGames& games = model.GamesActivity();
        const auto names = [&games] {
            QStringList listed;
            for (int i = 0; i < games.Count(); ++i) {
                listed << games.NamesText(i);
            }
            return listed.join(" | ");
        };
        QCOMPARE(names(), QString::fromUtf8("Léa – Bob | Marcel – Ida | Zoé – Marc"));
        QCOMPARE(games.DateText(0), QString::fromUtf8("5 décembre 2026"));
        QCOMPARE(games.AccuracyText(0), QString::fromUtf8("non analysée"));
        QCOMPARE(games.AccuracyText(2),
                 QString::fromStdString(AccuracyText(Accuracy(Reviewed, 1)) + " – " +
                                        AccuracyText(Accuracy(Reviewed, 2))));
        QCOMPARE(games.ResultText(2), QString::fromUtf8("Zoé gagne au coup 21"));
        games.SetSort(TLibrarySort::OldestFirst);
        QCOMPARE(names(), QString::fromUtf8("Zoé – Marc | Marcel – Ida | Léa – Bob"));
        games.SetSort(TLibrarySort::BestAccuracyFirst);
        QCOMPARE(games.NamesText(0), QString::fromUtf8("Zoé – Marc"));
        games.SetSort(TLibrarySort::NewestFirst);
        games.SetSearch("MARC");
        QCOMPARE(names(), QString::fromUtf8("Marcel – Ida | Zoé – Marc"));
        games.SetSearch("zz");
        QCOMPARE(games.Count(), 0);
        QCOMPARE(games.Selected(), -1);
        QCOMPARE(games.EmptyText(), QString::fromUtf8("Aucune partie enregistrée avec « zz »"));
        QVERIFY(!games.OpenSelected());
        games.SetSearch(QString());
        QCOMPARE(games.Count(), 3);
        // The board shows the game selected as it ended.
        games.Select(2);
        QCOMPARE(model.Scene().Position.Key(), PositionAfter(ZoeMarc(), 21).Key());
        QVERIFY(model.Scene().Four);
        QCOMPARE(model.Scene().Names[0], QString::fromUtf8("Zoé"));
    }

    // "Mes parties" from its button opens a kept game into the review, whole and at once.
    void openFromTheListAtOnce() {
        {
            TLibrary library(Database());
            library.RecordGame(Reviewed);
        }
        auto form = Window();
        auto* button = Test::Find<QPushButton>(form.get(), "GamesBtn");
        QVERIFY(button->isEnabled());
        QTest::keyClick(form.get(), Qt::Key_A, Qt::AltModifier);
        QTRY_COMPARE(form->Model().Mode(), TRevueMode::Library); // a button's key clicks it soon
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("SearchEdit"));
        QTreeWidget* list = GameList(form.get());
        QTRY_VERIFY(list->isVisible());
        QVERIFY(!Test::Find<QTreeWidget>(form.get(), "MoveList")->isVisible());
        QVERIFY(Test::Find<TQuorvelRevueProgress>(form.get())->isVisible());
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(GameNamesColumn), QString::fromUtf8("Zoé – Marc"));
        QTest::mouseClick(Test::Find<QPushButton>(form.get(), "OpenGameBtn"), Qt::LeftButton);
        QCOMPARE(form->Model().Mode(), TRevueMode::Review);
        QVERIFY(form->Model().Complete());
        QVERIFY(!form->Model().Reviewing());
        QCOMPARE(form->Model().ExploredPositions(), std::uint64_t{0});
        QCOMPARE(Test::Find<QTreeWidget>(form.get(), "MoveList")->topLevelItemCount(), 21);
        QVERIFY(form->windowTitle().startsWith(QString::fromUtf8("Zoé – Marc")));
        // Escape from the list goes back to the review as it was.
        QVERIFY(form->Model().EnterMode(TRevueMode::Library));
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QCOMPARE(form->Model().Mode(), TRevueMode::Review);
    }

    // Removing asks first; "Annuler" keeps the game; once removed, its file is as it was.
    void removingAsksAndLeavesTheFile() {
        const QString file = Folder->filePath("GAME.QRV");
        Test::WriteGame(file, Test::ZoeMarcMoves, "Zo\xe9", "Marc");
        const QByteArray before = Bytes(file);
        auto form = Window();
        QVERIFY(form->OpenFile(file));
        QVERIFY(form->Model().EnterMode(TRevueMode::Library));
        QCOMPARE(GameList(form.get())->topLevelItemCount(), 1);
        auto* remove = Test::Find<QPushButton>(form.get(), "RemoveGameBtn");
        {
            TModalAnswers answers;
            answers.PushKey(Qt::Key_Escape);
            remove->click();
            QTRY_VERIFY(answers.Done());
            QCOMPARE(answers.Seen.size(), 1u);
            QVERIFY(answers.Seen[0].Text.contains(QString::fromUtf8("Zoé – Marc")));
            QVERIFY(answers.Seen[0].Text.contains(".QRV"));
            QVERIFY(answers.Seen[0].Buttons.contains("Retirer"));
            QVERIFY(answers.Seen[0].Buttons.contains("Annuler"));
        }
        QCOMPARE(GameList(form.get())->topLevelItemCount(), 1);
        {
            TModalAnswers answers;
            answers.Push([](QWidget* Box) {
                for (QAbstractButton* button : static_cast<QMessageBox*>(Box)->buttons()) {
                    if (button->text() == "Retirer") {
                        button->click();
                    }
                }
            });
            remove->click();
            QTRY_VERIFY(answers.Done());
        }
        QCOMPARE(GameList(form.get())->topLevelItemCount(), 0);
        QVERIFY(Test::Find<QLabel>(form.get(), "GamesEmptyLabel")->isVisible());
        QVERIFY(!remove->isEnabled());
        QCOMPARE(Bytes(file), before);
        QVERIFY(TLibrary(Database()).Games().empty());
    }

    // The name is asked once, kept in the database for every window after; "Mes parties"
    // shows it and changes it; the progress chart is that player's.
    void keyboardNameAskedOnceAndKept() {
        auto form = Window();
        {
            TModalAnswers answers;
            answers.Push([](QWidget* Dialog) {
                QCOMPARE(Dialog->objectName(), QString("KeyboardDialog"));
                QVERIFY(Test::Find<QLabel>(Dialog)->text().contains(
                    QString::fromUtf8("Qui joue à ce clavier ?")));
                auto* name = Test::Find<QLineEdit>(Dialog, "KeyboardName");
                QVERIFY(name->hasFocus());
                name->insert(QString::fromUtf8("Zoé"));
                QTest::keyClick(name, Qt::Key_Return);
            });
            QVERIFY(form->AskKeyboardNameOnce());
            QVERIFY(answers.Done());
        }
        QCOMPARE(form->Model().KeyboardName(), QString::fromUtf8("Zoé"));
        QVERIFY(!form->AskKeyboardNameOnce()); // no box: it would wait for ever
        form.reset();
        form = Window();
        QVERIFY(!form->AskKeyboardNameOnce());
        QCOMPARE(form->Model().KeyboardName(), QString::fromUtf8("Zoé"));

        form->Model().Records().Library().RecordGame(Reviewed, "2026-12-01T12:00:00Z");
        form->Model().Records().Library().RecordTry("Zo\xc3\xa9", TPuzzle{"4453", 3, 5}, true, 12.0,
                                                    "2026-12-02T12:00:00Z");
        QVERIFY(form->Model().EnterMode(TRevueMode::Library));
        auto* label = Test::Find<QLabel>(form.get(), "KeyboardLabel");
        QCOMPARE(label->text(), QString::fromUtf8("À ce clavier : Zoé"));
        auto* progress = Test::Find<TQuorvelRevueProgress>(form.get());
        QCOMPARE(progress->AccuracyPoints().size(), 1);
        QCOMPARE(progress->AccuracyPoints()[0].y(), *Accuracy(Reviewed, 1));
        QCOMPARE(progress->RatingPoints().size(), 1);
        QVERIFY(progress->RatingPoints()[0].y() > 1500); // a try solved
        QCOMPARE(progress->accessibleDescription(),
                 QString::fromUtf8("Progrès de Zoé : 1 partie analysée, précision %1 à la "
                                   "dernière ; 1 problème tenté, classement %2")
                     .arg(QString::fromStdString(AccuracyText(Accuracy(Reviewed, 1))))
                     .arg(qRound(progress->RatingPoints()[0].y())));
        {
            TModalAnswers answers;
            answers.Push([](QWidget* Dialog) {
                auto* name = Test::Find<QLineEdit>(Dialog, "KeyboardName");
                QCOMPARE(name->text(), QString::fromUtf8("Zoé"));
                name->setText("Marc");
                QTest::keyClick(name, Qt::Key_Return);
            });
            Test::Find<QPushButton>(form.get(), "KeyboardBtn")->click();
            QTRY_VERIFY(answers.Done());
        }
        QCOMPARE(label->text(), QString::fromUtf8("À ce clavier : Marc"));
        QCOMPARE(progress->AccuracyPoints()[0].y(), *Accuracy(Reviewed, 2));
        QVERIFY(progress->RatingPoints().isEmpty());
    }

    // "Plus tard" keeps nothing, and the window does not ask again in the same run.
    void keyboardQuestionPutOff() {
        auto form = Window();
        TModalAnswers answers;
        answers.PushKey(Qt::Key_Escape);
        QVERIFY(!form->AskKeyboardNameOnce());
        QVERIFY(answers.Done());
        QVERIFY(form->Model().KeyboardName().isEmpty());
        QVERIFY(!form->AskKeyboardNameOnce());
        QVERIFY(form->Model().SetKeyboardName(QString::fromUtf8("  Léa ")));
        QCOMPARE(form->Model().KeyboardName(), QString::fromUtf8("Léa"));
        QVERIFY(!form->Model().SetKeyboardName("   ")); // no name is no change
        QCOMPARE(form->Model().KeyboardName(), QString::fromUtf8("Léa"));
    }

    // A game the library refuses is said, never passed over as kept.
    void refusedGameIsSaid() {
        TQuorvelRevueModel model;
        model.UseLibrary(Database());
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(Database().c_str(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db,
                              "CREATE TRIGGER refuse BEFORE INSERT ON games "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        const QString file = Folder->filePath("GAME.QRV");
        Test::WriteGame(file, Test::ZoeMarcMoves, "Zo\xe9", "Marc");
        QSignalSpy refused(&model, &TQuorvelRevueModel::notKept);
        model.SetGame(TQuorvelRevueModel::ReadGame(file), file);
        QCOMPARE(refused.count(), 1);
        QVERIFY(refused[0][0].toString().startsWith(
            QString::fromUtf8("Partie non gardée dans la bibliothèque : ")));
        QVERIFY(model.Records().Library().Games().empty());
    }

    // A file that is no database is moved aside, said once over the window, and a new
    // library started.
    void damagedDatabaseNoticeAndFreshLibrary() {
        QVERIFY(QDir().mkpath(Folder->filePath("data/quorvel")));
        {
            QFile bad(QString::fromStdString(Database()));
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write(QByteArray(4096, 'x'));
        }
        TModalAnswers answers;
        answers.PushKey(Qt::Key_Return);
        auto form = Window();
        QTRY_VERIFY(answers.Done());
        QCOMPARE(answers.Seen.size(), 1u);
        QVERIFY(!answers.Seen[0].Text.isEmpty());
        QCOMPARE(answers.Seen[0].Text, form->Model().Records().Notice());
        QCOMPARE(answers.Seen[0].Icon, QMessageBox::Warning);
        QVERIFY(form->Model().Records().Usable());
        QVERIFY(form->Model().Records().Library().Games().empty());
        const QString aside =
            QString::fromStdString(form->Model().Records().Library().MovedAside());
        QCOMPARE(Bytes(aside), QByteArray(4096, 'x')); // never deleted
        form.reset();
        form = Window(); // the new library is sound: nothing to say
        QApplication::processEvents();
        QVERIFY(form->Model().Records().Notice().isEmpty());
        QVERIFY(!form->findChild<QMessageBox*>("LibraryNotice"));
    }

    // Two windows on one database: what the second keeps, the first lists once refreshed.
    void twoWindowsShareTheDatabase() {
        const QString first = Folder->filePath("A.QRV");
        const QString second = Folder->filePath("B.QRV");
        Test::WriteGame(first, Test::ZoeMarcMoves, "Zo\xe9", "Marc");
        Test::WriteGame(second, {4, 4, 3}, "Ida", "Bob");
        auto one = Window();
        auto two = Window();
        QVERIFY(one->OpenFile(first));
        QVERIFY(one->Model().EnterMode(TRevueMode::Library));
        QCOMPARE(GameList(one.get())->topLevelItemCount(), 1);
        QVERIFY(two->OpenFile(second));
        QCOMPARE(GameList(one.get())->topLevelItemCount(), 1); // read when asked
        Test::Find<QPushButton>(one.get(), "RefreshGamesBtn")->click();
        QCOMPARE(GameList(one.get())->topLevelItemCount(), 2);
        QCOMPARE(GameList(one.get())->topLevelItem(0)->text(GameNamesColumn),
                 QString::fromUtf8("Ida – Bob"));
    }

    // The controls of "Mes parties" have names and keys, and Tab goes through them as they
    // are laid out.
    void controlsNamedAndInLayoutOrder() {
        auto form = Window();
        QVERIFY(form->Model().EnterMode(TRevueMode::Library));
        QApplication::processEvents();
        const char* order[] = {"KeyboardBtn",     "SearchEdit",   "SortCombo",
                               "GameList",        "OpenGameBtn",  "RemoveGameBtn",
                               "RefreshGamesBtn", "GamesBackBtn", "ProgressChart"};
        QWidget* at = Test::Find<QWidget>(form.get(), order[0]);
        for (std::size_t i = 1; i < std::size(order); ++i) {
            at = at->nextInFocusChain();
            while (!at->isVisible() || at->focusPolicy() == Qt::NoFocus ||
                   at->objectName().isEmpty()) {
                at = at->nextInFocusChain();
            }
            QCOMPARE(at->objectName(), QString(order[i]));
        }
        for (const char* name : {"SearchEdit", "SortCombo", "GameList", "KeyboardBtn"}) {
            QVERIFY2(!Test::Find<QWidget>(form.get(), name)->accessibleName().isEmpty(), name);
        }
        QTest::keyClick(form.get(), Qt::Key_H, Qt::AltModifier); // "C&hercher"
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("SearchEdit"));
        QTest::keyClick(form.get(), Qt::Key_T, Qt::AltModifier); // "&Trier"
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("SortCombo"));
    }
};

QTEST_MAIN(RevueLibraryTest)
#include "UQuorvelRevueLibraryTest.moc"
