// SPDX-License-Identifier: GPL-3.0-or-later
// The review window's model, its activities and its background work without a screen: what
// may be done when, how the selection moves, where clicks and Escape go in each activity,
// what the board is handed, the settings, what a held job does, the names offered for a
// continued game and the words of a failed file.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include <sys/stat.h>

#include "RevueTestGames.h"
#include "UQuorvelLevel.h"
#include "UQuorvelRevueModel.h"
#include "UQuorvelRevueSentences.h"
#include "UQuorvelRevueWork.h"

using namespace Quorvel;

namespace {

// A model on the README's game, its review complete.
void Reviewed(TQuorvelRevueModel& Model, const TGame& Game) {
    QSignalSpy finished(&Model, &TQuorvelRevueModel::reviewFinished);
    Model.SetGame(Game, "GAME.QRV");
    Model.StartReview();
    QVERIFY(finished.wait(90000));
}

TGame ZoeMarc() {
    TGame game;
    game.Moves = Test::ZoeMarcMoves;
    game.Player1Name = "Zo\xe9";
    game.Player2Name = "Marc";
    return game;
}

} // namespace

class RevueModelTest : public QObject {
    Q_OBJECT

private slots:
    // French typography: a non-breaking space before ? ! : ; » and after «, never a
    // question mark alone on its line; other spaces stay.
    void frenchSpaces() {
        const QChar nb(0xa0);
        const std::pair<const char*, QString> cases[] = {
            {"L'abandonner ?", QString("L'abandonner") + nb + '?'},
            {"Coup 3 : gaffe ; perdu !",
             QString("Coup 3") + nb + ": gaffe" + nb + "; perdu" + nb + '!'},
            {"« GAME.QRV » existe",
             QString::fromUtf8("«") + nb + "GAME.QRV" + nb + QString::fromUtf8("» existe")},
            {"4, 3, 5", QString("4, 3, 5")},
        };
        for (const auto& [text, set] : cases) {
            QCOMPARE(FrenchSpaces(QString::fromUtf8(text)), set);
        }
    }

    // The computer is a player of its own: "Moyen" first, its name on the side it plays at
    // its level, in the scene and in a saved game; the people's names back when it leaves.
    void computerIsItsOwnPlayer() {
        TQuorvelRevueModel model;
        QCOMPARE(model.Settings().Level, TLevel::Medium);
        TGame game;
        game.Player1Name = "Zo\xe9";
        game.Player2Name = "Marc";
        model.SetGame(game, QString());
        QVERIFY(model.StartNewGame());
        TQuorvelRevuePlaying& playing = model.PlayActivity();
        QCOMPARE(playing.Play().Computer, 2);
        QCOMPARE(playing.PlayerName(1), QString::fromUtf8("Zoé"));
        QCOMPARE(playing.PlayerName(2), QString::fromUtf8("Ordinateur (Moyen)"));
        QCOMPARE(model.Scene().Names[1], QString::fromUtf8("Ordinateur (Moyen)"));
        model.SetLevel(TLevel::Beginner);
        QCOMPARE(playing.PlayerName(2), QString::fromUtf8("Ordinateur (Débutant)"));
        playing.SetComputer(1);
        QCOMPARE(playing.PlayerName(1), QString::fromUtf8("Ordinateur (Débutant)"));
        QCOMPARE(playing.PlayerName(2), QString::fromUtf8("Marc"));
        QVERIFY(playing.StatusText().startsWith(QString::fromUtf8("Ordinateur (Débutant)")));
        QTRY_VERIFY_WITH_TIMEOUT(playing.Play().Game.Moves.size() == 1, 60000);
        QTemporaryDir folder;
        const QString file = QDir(folder.path()).filePath("A.QRV");
        SavePlayOn(playing.Play(), QFile::encodeName(file).toStdString());
        const TGame saved = TQuorvelRevueModel::ReadGame(file);
        QCOMPARE(saved.Player1Name, std::string("Ordinateur (D\xe9") + "butant)");
        QCOMPARE(saved.Player2Name, std::string("Marc"));
        playing.SetComputer(0);
        QCOMPARE(playing.PlayerName(1), QString::fromUtf8("Zoé"));
        // A game it played, reviewed then played again: its side is nobody's without it.
        model.LeaveMode();
        model.SetGame(saved, file);
        QVERIFY(model.StartNewGame());
        playing.SetComputer(0);
        QCOMPARE(playing.PlayerName(1), QString::fromUtf8("Joueur 1"));
        QCOMPARE(playing.PlayerName(2), QString::fromUtf8("Marc"));
        // Who is at the keyboard plays first, whatever game was shown.
        model.LeaveMode();
        QVERIFY(model.StartNewGame("Zo\xe9"));
        QCOMPARE(playing.PlayerName(1), QString::fromUtf8("Zoé"));
        QCOMPARE(playing.PlayerName(2), QString::fromUtf8("Ordinateur (Débutant)"));
    }

    // The selection stays within the game and follows the keys' rules; nothing moves it in
    // a mode; the mistakes are found once scored.
    void selectionAndModes() {
        TQuorvelRevueModel model;
        QVERIFY(!model.HasGame());
        QVERIFY(!model.CanPractice());
        QVERIFY(!model.CanCopy());
        QCOMPARE(model.PlayerName(1), QString("Joueur 1"));
        QSignalSpy selected(&model, &TQuorvelRevueModel::selectionChanged);
        model.SetGame(ZoeMarc(), "GAME.QRV");
        QCOMPARE(model.Selected(), 21);
        QCOMPARE(model.PlayerName(1), QString::fromUtf8("Zoé"));
        QVERIFY(model.CountsText(1).endsWith("(partiel)"));
        struct TCase {
            int Step;
            int Edge;
            int Selected;
        };
        const TCase cases[] = {{1, 0, 21}, {-1, 0, 20}, {0, -1, 0},
                               {-1, 0, 0}, {1, 0, 1},   {0, 1, 21}};
        for (const TCase& c : cases) {
            if (c.Step != 0) {
                model.Step(c.Step);
            } else {
                model.Edge(c.Edge);
            }
            QCOMPARE(model.Selected(), c.Selected);
        }
        model.Select(99);
        QCOMPARE(model.Selected(), 21);
        model.Select(-3);
        QCOMPARE(model.Selected(), 0);
        QCOMPARE(model.MistakeFrom(1), 0); // nothing scored yet
        QVERIFY(!model.CanPractice());     // not before the review is complete
        QVERIFY(!model.EnterMode(TRevueMode::Practice));

        QSignalSpy finished(&model, &TQuorvelRevueModel::reviewFinished);
        model.StartReview();
        QVERIFY(finished.wait(90000));
        QVERIFY(model.Complete());
        QVERIFY(!model.CountsText(1).endsWith("(partiel)"));
        QCOMPARE(model.ScoredMoves(), 21);
        QCOMPARE(model.MistakeFrom(1), 3);
        model.Select(14);
        QCOMPARE(model.MistakeFrom(-1), 13);
        QCOMPARE(model.MistakeFrom(1), 0);
        // With move 13 shown, the choices are those of move 14 to come, its column played.
        model.Select(13);
        const std::optional<TColumnChoices> choices = model.ShownChoices();
        QVERIFY(choices);
        QCOMPARE(choices->Played, 4);
        QCOMPARE(choices->Best, std::vector<int>{3});
        QCOMPARE(choices->BallsOnBoard, 13);
        model.Select(0);
        QCOMPARE(model.ShownChoices()->Played, 4); // move 1's
        QCOMPARE(model.ShownChoices()->Scores, model.Move(1).Scores);

        // Playing on from the end is not allowed: the game is over there.
        model.Select(21);
        QVERIFY(!model.CanPlayOn());
        model.Select(13);
        QVERIFY(model.EnterMode(TRevueMode::PlayOn));
        QVERIFY(!model.EnterMode(TRevueMode::Practice)); // one mode at a time
        model.Select(2);
        QCOMPARE(model.Selected(), 13); // the board is the mode's
        // Unsaved moves: leaving asks, and a no keeps the mode.
        int asked = 0;
        bool answer = false;
        model.ConfirmDiscard = [&] {
            ++asked;
            return answer;
        };
        model.SetUnsavedMoves(true);
        QVERIFY(!model.LeaveMode());
        QCOMPARE(model.Mode(), TRevueMode::PlayOn);
        answer = true;
        QVERIFY(model.LeaveMode());
        QCOMPARE(asked, 2);
        QCOMPARE(model.Mode(), TRevueMode::Review);
        QVERIFY(!model.UnsavedMoves());
        QVERIFY(model.MayDiscard()); // nothing left to ask about
        QCOMPARE(asked, 2);
        QVERIFY(model.EnterMode(TRevueMode::Practice));
        QVERIFY(model.LeaveMode());
        QCOMPARE(model.Selected(), 13);
    }

    // While a review runs, each move that arrives is judged with the others: once moves 21
    // to 14 of the README's game are in, move 14 is the decisive mistake, before the review
    // ends. The review is held, so that it is still running whatever the machine's speed.
    void decisiveFollowsTheMovesAsTheyArrive() {
        TQuorvelRevueModel model;
        model.SetGame(ZoeMarc(), "GAME.QRV");
        const TGameReview whole = ReviewGame(ZoeMarc(), {});
        QCOMPARE(whole.Decisive, 14);
        QSignalSpy finished(&model, &TQuorvelRevueModel::reviewFinished);
        {
            const TQuorvelRevueWork::THold hold;
            model.StartReview();
            QTRY_VERIFY(TQuorvelRevueWork::Held() >= 1);
            // What the held job posted is in already, or is dropped as scored.
            for (int n = 21; n >= 14; --n) {
                model.MergeMove(whole.Moves[static_cast<std::size_t>(n - 1)]);
            }
            QVERIFY(model.Reviewing());
            QVERIFY(!model.Complete());
            QCOMPARE(model.Review().Decisive, 14);
            QCOMPARE(model.Move(14).Verdict, TVerdict::Decisive);
            QVERIFY(model.DecisiveText().contains("coup 14"));
        }
        QVERIFY(finished.wait(90000));
        QCOMPARE(model.Review().Decisive, 14);
    }

    // The board is handed the selected position, its last ball, the selected move's choices
    // and, at the end, the four; nothing else writes it.
    void sceneFollowsTheSelection() {
        TQuorvelRevueModel model;
        Reviewed(model, ZoeMarc());
        QSignalSpy scenes(&model, &TQuorvelRevueModel::sceneChanged);
        for (const int n : {0, 1, 14, 20, 21}) {
            model.Select(n);
            const TBoardScene& scene = model.Scene();
            QCOMPARE(scene.Position.Key(), PositionAfter(model.Game(), n).Key());
            QCOMPARE(scene.LastColumn, n == 0 ? 0 : Test::ZoeMarcMoves[n - 1]);
            QCOMPARE(scene.Labels, model.ShownChoices());
            QVERIFY(scene.LabelsShown);
            QCOMPARE(scene.Four, n == 21);
            QCOMPARE(scene.Names[0], QString::fromUtf8("Zoé"));
            QVERIFY(scene.Line.empty() && scene.Threats.empty());
        }
        QVERIFY(scenes.size() >= 5);
    }

    // In the review a click starts a branch from the position shown, then plays on in it;
    // "Jouer d'ici" is allowed from it; Escape drops it once agreed, and leaves a mode only
    // once there is no branch.
    void reviewingRoutesClicksAndEscape() {
        TQuorvelRevueModel model;
        Reviewed(model, ZoeMarc());
        model.Select(1);
        model.ColumnChosen(3); // after move 1
        QVERIFY(model.ReviewActivity().InVariation());
        QCOMPARE(model.Scene().Position.Key(), Test::After({4, 3}).Key());
        QCOMPARE(model.Scene().LastColumn, 3);
        QVERIFY(model.CaptionText().startsWith("Variante : "));
        model.ColumnChosen(5);
        QCOMPARE(model.Scene().Position.Key(), Test::After({4, 3, 5}).Key());
        QTRY_VERIFY_WITH_TIMEOUT(model.Scene().Labels.has_value(), 60000); // its scores
        QVERIFY(model.CanPlayOnHere());
        model.Escape();
        QVERIFY(!model.ReviewActivity().InVariation());
        QCOMPARE(model.Mode(), TRevueMode::Review);
        QCOMPARE(model.Scene().Position.Key(), PositionAfter(model.Game(), 1).Key());
        // From a variation, playing on starts at its position, which the game never reached.
        model.ColumnChosen(1);
        QVERIFY(model.PlayOnHere());
        QCOMPARE(model.Mode(), TRevueMode::PlayOn);
        QCOMPARE(model.PlayActivity().Play().Position.Key(), Test::After({4, 1}).Key());
        QVERIFY(!model.ReviewActivity().InVariation());
        model.Escape();
        QCOMPARE(model.Mode(), TRevueMode::Review);
        QVERIFY(model.ReviewActivity().HasBranches()); // waiting in the review
    }

    // The settings are the model's: each change is said once, and the board follows them
    // (the threats marked, the continuation's balls as they are found).
    void settingsDriveTheScene() {
        TQuorvelRevueModel model;
        Reviewed(model, ZoeMarc());
        model.Select(20); // Zoé makes four next: a threat she can play now
        QSignalSpy changed(&model, &TQuorvelRevueModel::settingsChanged);
        model.SetThreats(true);
        model.SetThreats(true);
        QCOMPARE(changed.size(), 1);
        const std::vector<TThreatMark>& marks = model.Scene().Threats;
        QVERIFY(std::any_of(marks.begin(), marks.end(), [](const TThreatMark& Mark) {
            return Mark.Player == 1 && Mark.Column == 5 && Mark.Strength >= 2;
        }));
        model.SetContinuation(true);
        QTRY_VERIFY_WITH_TIMEOUT(!model.Scene().Line.empty(), 60000);
        QCOMPARE(model.Scene().Line.front().Number, 1);
        QVERIFY(!model.ReviewActivity().PlayedLineText().isEmpty());
        model.SetContinuation(false);
        model.SetThreats(false);
        QVERIFY(model.Scene().Line.empty() && model.Scene().Threats.empty());
        QCOMPARE(changed.size(), 4);
    }

    // Practising: the scores stay off the board while a question is open; the played
    // mistake is a wrong answer, whose refutation can be played out; a best column shows
    // the scores. Only the chosen player's mistakes are asked.
    void practisingAnswersOnTheBoard() {
        TQuorvelRevueModel model;
        Reviewed(model, ZoeMarc());
        model.SetPracticePlayers(TPracticePlayers::Player2);
        QVERIFY(model.EnterMode(TRevueMode::Practice));
        const TQuorvelRevuePractising& practising = model.PracticeActivity();
        QVERIFY(!practising.Questions().Questions.empty());
        for (const TPracticeQuestion& question : practising.Questions().Questions) {
            QCOMPARE(question.Player, 2);
        }
        const TPracticeQuestion question = OpenQuestion(practising.Questions());
        QCOMPARE(model.Scene().Position.Key(), question.Before.Key());
        QVERIFY(!model.Scene().LabelsShown);
        QVERIFY(!model.Scene().Labels);
        model.ColumnChosen(question.Played);
        QCOMPARE(practising.AnswerKind(), TAnswerKind::Wrong);
        QVERIFY(!model.Scene().LabelsShown);
        QVERIFY(practising.CanWhy());
        model.PracticeActivity().Why();
        QTRY_VERIFY_WITH_TIMEOUT(!model.Scene().Line.empty(), 60000);
        QCOMPARE(model.Scene().LastColumn, question.Played);
        model.ColumnChosen(question.Best.front());
        QCOMPARE(practising.AnswerKind(), TAnswerKind::Best);
        QVERIFY(model.Scene().LabelsShown);
        QCOMPARE(model.Scene().Labels->Scores, question.Scores);
        QVERIFY(model.Scene().Line.empty()); // back to the question's position
        model.Escape();
        QCOMPARE(model.Mode(), TRevueMode::Review);
    }

    // Playing on: the user's click plays, then the computer answers at the model's level
    // and seed, as that level chooses; its search is held here, so that "réflexion…" is seen
    // whatever the machine. Leaving with moves not saved asks first.
    void playingAgainstTheModelsLevel() {
        TQuorvelRevueModel model;
        Reviewed(model, ZoeMarc());
        model.SetLevel(TLevel::Beginner);
        model.SetSeed(7);
        model.Select(13);
        QVERIFY(model.EnterMode(TRevueMode::PlayOn));
        const TQuorvelRevuePlaying& playing = model.PlayActivity();
        QCOMPARE(playing.Play().Computer, 1); // Marc to move: the computer is Zoé
        TPosition after = PositionAfter(model.Game(), 13);
        after.Play(3);
        {
            const TQuorvelRevueWork::THold hold;
            model.ColumnChosen(3);
            QCOMPARE(model.Scene().Position.Key(), after.Key());
            QVERIFY(playing.Searching());
            QTRY_VERIFY(playing.Thinking());
            model.ColumnChosen(4); // the computer's turn: refused
            QCOMPARE(playing.Play().Position.Key(), after.Key());
        }
        TSolver solver;
        const int expected = LevelColumn(solver, after, TLevel::Beginner, 7, nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(playing.Play().Game.Moves.size(), 15u, 60000);
        QCOMPARE(playing.Play().Game.Moves.back(), expected);
        QVERIFY(!playing.Thinking());
        QVERIFY(model.UnsavedMoves());
        int asked = 0;
        model.ConfirmDiscard = [&] {
            ++asked;
            return false;
        };
        model.Escape();
        QCOMPARE(asked, 1);
        QCOMPARE(model.Mode(), TRevueMode::PlayOn);
        model.ConfirmDiscard = [] { return true; };
        model.Escape();
        QCOMPARE(model.Mode(), TRevueMode::Review);
        QVERIFY(!playing.Searching()); // stopped with the play
    }

    // A held job waits at its checkpoint until released; stopping wakes it at once and what
    // it posts afterwards, or what a replaced job posts, is dropped.
    void heldWorkIsDeterministic() {
        TQuorvelRevueWork work;
        std::atomic<int> passed = 0;
        int done = 0;
        {
            const TQuorvelRevueWork::THold hold;
            work.Start([&](int Generation) {
                work.Checkpoint();
                ++passed;
                work.PostLast(Generation, [&] { ++done; });
            });
            QTRY_COMPARE(TQuorvelRevueWork::Held(), 1);
            QTest::qWait(50);
            QCOMPARE(passed.load(), 0);
            QVERIFY(work.Running());
        }
        QTRY_COMPARE(done, 1);
        QVERIFY(!work.Running());

        const TQuorvelRevueWork::THold hold;
        work.Start([&](int Generation) {
            work.Checkpoint();
            ++passed;
            work.Post(Generation, [&] { ++done; });
        });
        QTRY_COMPARE(TQuorvelRevueWork::Held(), 1);
        work.Stop(); // returns once the job has: the hold does not keep it
        QCOMPARE(TQuorvelRevueWork::Held(), 0);
        QCOMPARE(passed.load(), 2);
        QTest::qWait(50);
        QCOMPARE(done, 1); // its post was dropped
    }

    // A game opened while another's review runs: nothing of the old review reaches the new
    // one, whose moves are all scored once, in their own places.
    void lateResultsDropped() {
        TQuorvelRevueModel model;
        model.SetGame(ZoeMarc(), "GAME.QRV");
        model.StartReview();
        TGame other;
        other.Moves = {4, 3, 4, 3, 4};
        model.SetGame(other, "OTHER.QRV");
        QVERIFY(!model.Reviewing());
        QSignalSpy scored(&model, &TQuorvelRevueModel::moveScored);
        QSignalSpy finished(&model, &TQuorvelRevueModel::reviewFinished);
        model.StartReview();
        QVERIFY(finished.wait(90000));
        QTest::qWait(50); // anything the first review still had to say
        QCOMPARE(model.MoveCount(), 5);
        QCOMPARE(model.ScoredMoves(), 5);
        QVERIFY(scored.size() <= 5);
        for (const QList<QVariant>& move : scored) {
            QVERIFY(move.front().toInt() >= 1 && move.front().toInt() <= 5);
        }
        const TGameReview alone = ReviewGame(other, {});
        for (int n = 1; n <= 5; ++n) {
            QCOMPARE(model.Move(n).Column, other.Moves[static_cast<std::size_t>(n - 1)]);
            QCOMPARE(model.Move(n).Scores, alone.Moves[static_cast<std::size_t>(n - 1)].Scores);
        }
    }

    // A continued game is offered a name beside its file that names nothing yet.
    void continuedNames() {
        QTemporaryDir folder;
        const QString game = folder.filePath("GAME.QRV");
        QCOMPARE(ContinuedSaveName(game), folder.filePath("GAME-suite.QRV"));
        for (const char* taken : {"GAME-suite.QRV", "GAME-suite-2.QRV"}) {
            QFile(folder.filePath(taken)).open(QIODevice::WriteOnly);
        }
        QCOMPARE(ContinuedSaveName(game), folder.filePath("GAME-suite-3.QRV"));
        // A dangling link names something too.
        QVERIFY(QFile::link(folder.filePath("nowhere"), folder.filePath("GAME-suite-3.QRV")));
        QCOMPARE(ContinuedSaveName(game), folder.filePath("GAME-suite-4.QRV"));
        QCOMPARE(ContinuedSaveName(QString()), QString("GAME.QRV"));
    }

    // A failed file names it and says in French what happened.
    void failureWords() {
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir("games"));
        struct TCase {
            QString File;
            int Code;
            const char* Text;
        };
        const TCase cases[] = {
            {folder.filePath("A.QRV"), 2, "Impossible d'ouvrir « A.QRV » : fichier introuvable"},
            {folder.filePath("none/A.QRV"), 3,
             "Impossible d'ouvrir « A.QRV » : dossier introuvable"},
            {folder.filePath("games"), 5, "Impossible d'ouvrir « games » : est un dossier"},
            {folder.filePath("A.QRV"), 100,
             "Impossible d'ouvrir « A.QRV » : fichier trop court pour une partie"},
            {folder.filePath("A.QRV"), 101, "Impossible d'ouvrir « A.QRV » : disque plein"},
            {folder.filePath("A.QRV"), ENXIO, "Impossible d'ouvrir « A.QRV » : tube sans lecteur"},
            {folder.filePath("A.QRV"), ENAMETOOLONG,
             "Impossible d'ouvrir « A.QRV » : nom trop long"},
        };
        for (const TCase& c : cases) {
            QCOMPARE(FileFailureText(QString::fromUtf8("Impossible d'ouvrir"), c.File, c.Code),
                     QString::fromUtf8(c.Text));
        }
        // A pipe that nobody writes to reads as empty: said as what it is.
        QVERIFY(::mkfifo(QFile::encodeName(folder.filePath("pipe")).constData(), 0600) == 0);
        QCOMPARE(
            FileFailureText(QString::fromUtf8("Impossible d'ouvrir"), folder.filePath("pipe"), 100),
            QString::fromUtf8("Impossible d'ouvrir « pipe » : tube sans écrivain"));
    }

    // The question before a save names the file it would replace: through a link, the file
    // the link leads to, never the link; nothing when there is nothing to replace.
    void replacedFile() {
        QTemporaryDir folder;
        QTemporaryDir other;
        QFile(folder.filePath("GAME.QRV")).open(QIODevice::WriteOnly);
        QFile(other.filePath("REAL.QRV")).open(QIODevice::WriteOnly);
        QVERIFY(QFile::link(other.filePath("REAL.QRV"), folder.filePath("LINK.QRV")));
        QVERIFY(QFile::link(other.filePath("NONE.QRV"), folder.filePath("DANGLING.QRV")));
        QCOMPARE(ReplacedFileName(folder.filePath("GAME.QRV")), QString("GAME.QRV"));
        QCOMPARE(ReplacedFileName(folder.filePath("LINK.QRV")),
                 QFileInfo(other.filePath("REAL.QRV")).absoluteFilePath());
        QCOMPARE(ReplacedFileName(folder.filePath("DANGLING.QRV")), QString());
        QCOMPARE(ReplacedFileName(folder.filePath("NEW.QRV")), QString());
    }
};

QTEST_GUILESS_MAIN(RevueModelTest)

#include "UQuorvelRevueModelTest.moc"
