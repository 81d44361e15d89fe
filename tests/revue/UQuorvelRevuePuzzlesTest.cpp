// SPDX-License-Identifier: GPL-3.0-or-later
// Puzzles in the review window's model, without a screen: what a puzzle says, a move
// against the solver's defence, a failed try and its reason, the hint, the solution stepped,
// the choice by rating, the player's own games first, the tries recorded, and no library.
// Each test has a library of its own in a temporary folder.

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <set>

#include "RevueTestGames.h"
#include "UQuorvelLibrary.h"
#include "UQuorvelPlayOn.h"
#include "UQuorvelPuzzleCollection.h"
#include "UQuorvelRevueModel.h"
#include "UQuorvelRevueWork.h"
#include "UQuorvelSearchService.h"

using namespace Quorvel;

namespace {

TPosition After(const std::string& Moves) {
    TPosition p;
    ParseMoves(Moves, p);
    return p;
}

TColumnScores ScoresOf(const TPosition& P) {
    return TSearchService::Instance().ScoreMoves(P);
}

// Puzzles of the collection: yellow wins with its next ball, yellow wins with its second,
// yellow to hold the draw.
const TPuzzle WinIn1{"441424", 3, 18};
const TPuzzle WinIn2{"4464", 5, 18};
const TPuzzle DrawToHold{"66", 3, 0};

// A library folder of the test's own, and a model in puzzles over it.
struct TPuzzleBench {
    QTemporaryDir Folder;
    std::unique_ptr<TQuorvelRevueModel> Model;

    explicit TPuzzleBench(const std::string& Keyboard = "Zoé") {
        qputenv("XDG_DATA_HOME", Folder.path().toUtf8());
        if (!Keyboard.empty()) {
            TLibrary(TLibrary::DefaultPath()).SetKeyboardName(Keyboard);
        }
        Model = std::make_unique<TQuorvelRevueModel>();
        Model->UseLibrary(TLibrary::DefaultPath());
    }
    TQuorvelRevuePuzzles& Puzzles() { return Model->PuzzleActivity(); }
    TLibrary& Library() { return *Model->Library(); }
    // Enters puzzles, then opens Puzzle with its scores searched.
    bool Open(const TPuzzle& Puzzle) {
        if (!Model->EnterMode(TRevueMode::Puzzles)) {
            return false;
        }
        Puzzles().Open({Puzzle, ""});
        return QTest::qWaitFor([this] { return !Puzzles().Thinking(); }, 60000);
    }
};

} // namespace

class RevuePuzzlesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        qputenv("TZ", "UTC"); // the library's UTC dates read as the same day everywhere
    }

    // Who plays and what to reach, in the game's colours and French plurals.
    void Title_data() {
        QTest::addColumn<QString>("Moves");
        QTest::addColumn<int>("Column");
        QTest::addColumn<int>("Score");
        QTest::addColumn<QString>("Title");
        QTest::newRow("win in 1") << "441424" << 3 << 18
                                  << "Les jaunes jouent et gagnent en 1 coup";
        QTest::newRow("win in 3") << "6563315132" << 4 << 14
                                  << "Les jaunes jouent et gagnent en 3 coups";
        QTest::newRow("blue wins in 3")
            << "34334657561" << 6 << 14 << "Les bleues jouent et gagnent en 3 coups";
        QTest::newRow("draw") << "66" << 3 << 0 << "Les jaunes jouent et font match nul";
        QTest::newRow("blue draws") << "315" << 4 << 0 << "Les bleues jouent et font match nul";
    }
    void Title() {
        QFETCH(QString, Moves);
        QFETCH(int, Column);
        QFETCH(int, Score);
        QFETCH(QString, Title);
        const TPuzzle puzzle{Moves.toStdString(), Column, Score};
        QCOMPARE(PuzzleTitle(puzzle), Title);
        TPuzzleBench bench;
        QVERIFY(bench.Open(puzzle));
        QCOMPARE(bench.Puzzles().Title(), Title);
        QVERIFY(bench.Model->Scene().Text.startsWith(Title));
        QCOMPARE(bench.Puzzles().OriginText().left(11), QString("du recueil "));
    }

    // The right move is answered by the solver's best defence, the latest loss; the win then
    // ends on the four, ringed on the board.
    void RightMoveThenDefence() {
        TPuzzleBench bench;
        QVERIFY(bench.Open(WinIn2));
        TQuorvelRevuePuzzles& puzzles = bench.Puzzles();
        bench.Model->ColumnChosen(WinIn2.Column);
        QVERIFY(QTest::qWaitFor([&] { return !puzzles.Thinking(); }, 60000));
        TPosition afterMove = After(WinIn2.Moves + "5");
        const int reply = ComputerColumn(ScoresOf(afterMove));
        afterMove.Play(reply);
        QCOMPARE(puzzles.Position().Key(), afterMove.Key());
        QCOMPARE(puzzles.State(), TPuzzleState::Playing);
        QCOMPARE(bench.Model->Scene().LastColumn, reply);
        QVERIFY(puzzles.Answer().contains(QString("colonne %1 ; à vous").arg(reply)));
        QVERIFY(!bench.Model->Scene().Four);
        int four = 0;
        for (int c = 1; c <= 7; ++c) {
            four = four == 0 && afterMove.CanPlay(c) && afterMove.IsWinningMove(c) ? c : four;
        }
        QVERIFY(four != 0);
        bench.Model->ColumnChosen(four);
        QCOMPARE(puzzles.State(), TPuzzleState::Solved);
        QVERIFY(puzzles.Answer().startsWith("Quatre !"));
        const TBoardScene& scene = bench.Model->Scene();
        QVERIFY(scene.Four);
        QCOMPARE(scene.LastColumn, four);
        QVERIFY(scene.Position.HasFour());
        bench.Model->ColumnChosen(1); // over: nothing more is played
        QCOMPARE(puzzles.Position().MoveCount(), static_cast<int>(WinIn2.Moves.size()) + 3);
    }

    // A column chosen before the position's scores are known is judged when they come.
    void MoveBeforeTheScoresWaits() {
        TPuzzleBench bench;
        QVERIFY(bench.Model->EnterMode(TRevueMode::Puzzles));
        TQuorvelRevueWork::THold hold;
        bench.Puzzles().Open({WinIn1, ""});
        QTRY_COMPARE_WITH_TIMEOUT(TQuorvelRevueWork::Held(), 1, 30000);
        QVERIFY(bench.Puzzles().Thinking());
        bench.Model->ColumnChosen(WinIn1.Column);
        QCOMPARE(bench.Puzzles().State(), TPuzzleState::Playing);
        QCOMPARE(bench.Puzzles().Position().MoveCount(), 6);
        TQuorvelRevueWork::Release();
        QTRY_COMPARE_WITH_TIMEOUT(bench.Puzzles().State(), TPuzzleState::Solved, 30000);
    }

    // A move that does not keep what was announced ends the try, with the reason's sentence.
    void WrongMoveFails_data() {
        QTest::addColumn<QString>("Moves");
        QTest::addColumn<int>("Column");
        QTest::addColumn<int>("Score");
        QTest::addColumn<int>("Played");
        QTest::addColumn<QString>("Said");
        QTest::newRow("four missed")
            << "441424" << 3 << 18 << 7 << QString::fromUtf8("Raté. Manque un quatre immédiat");
        QTest::newRow("draw given away") << "66" << 3 << 0 << 1 << QString::fromUtf8("Raté. ");
    }
    void WrongMoveFails() {
        QFETCH(QString, Moves);
        QFETCH(int, Column);
        QFETCH(int, Score);
        QFETCH(int, Played);
        QFETCH(QString, Said);
        const TPuzzle puzzle{Moves.toStdString(), Column, Score};
        TPuzzleBench bench;
        QVERIFY(bench.Open(puzzle));
        bench.Model->ColumnChosen(Played);
        TQuorvelRevuePuzzles& puzzles = bench.Puzzles();
        QCOMPARE(puzzles.State(), TPuzzleState::Failed);
        QVERIFY2(puzzles.Answer().startsWith(Said), qPrintable(puzzles.Answer()));
        // The reason's own note names the one column.
        QVERIFY2(puzzles.Answer().contains(QString("la colonne %1 gardait").arg(Column)),
                 qPrintable(puzzles.Answer()));
        QCOMPARE(bench.Model->Scene().LastColumn, Played);
        const std::vector<TPuzzleTry> tries = bench.Library().Tries("Zoé");
        QCOMPARE(tries.size(), std::size_t{1});
        QVERIFY(!tries[0].Solved);
    }

    // The hint rings the cell to look at and says why; a puzzle solved with it counts as
    // missed.
    void HintMarksTheCell() {
        TPuzzleBench bench;
        QVERIFY(bench.Open(WinIn1));
        TQuorvelRevuePuzzles& puzzles = bench.Puzzles();
        QVERIFY(bench.Model->Scene().Threats.empty());
        puzzles.Hint();
        const TPosition before = After(WinIn1.Moves);
        const std::vector<TThreatMark> marks = bench.Model->Scene().Threats;
        QCOMPARE(marks.size(), std::size_t{1});
        QCOMPARE(marks[0], (TThreatMark{3, before.ColumnHeight(3), 1, 4}));
        QCOMPARE(puzzles.HintText(), QString("Une case vous donne quatre tout de suite."));
        QVERIFY(bench.Model->Scene().Text.contains(puzzles.HintText()));
        bench.Model->ColumnChosen(3);
        QCOMPARE(puzzles.State(), TPuzzleState::Solved);
        QVERIFY(bench.Model->Scene().Threats.empty());
        QVERIFY(puzzles.Answer().contains("Avec l'indice, il compte comme manqué."));
        QVERIFY(!bench.Library().Tries("Zoé").at(0).Solved);
    }

    // The cell of each kind of hint.
    void HintCells_data() {
        QTest::addColumn<QString>("Moves");
        QTest::addColumn<int>("Column");
        QTest::addColumn<int>("Cell");
        QTest::addColumn<int>("Height");
        QTest::addColumn<QString>("Text");
        QTest::newRow("four at once")
            << "441424" << 3 << 3 << 0 << "Une case vous donne quatre tout de suite.";
        // Blue has three in column 2: the cell above them is to be blocked.
        QTest::newRow("block") << "121272" << 2 << 2 << 3
                               << QString::fromUtf8("L'adversaire aligne quatre sur la case "
                                                    "entourée au prochain coup.");
        // Yellow's 3 and 4 on the bottom row: a third on 5 threatens 2 and 6.
        QTest::newRow("threat made")
            << "3141" << 5 << 2 << 0
            << QString::fromUtf8("Cherchez le coup qui vous donne une menace sur la case "
                                 "entourée.");
    }
    void HintCells() {
        QFETCH(QString, Moves);
        QFETCH(int, Column);
        QFETCH(int, Cell);
        QFETCH(int, Height);
        QFETCH(QString, Text);
        const TPosition before = After(Moves.toStdString());
        const TPuzzleHint hint = HintOf(before, ScoresOf(before), Column);
        QCOMPARE(hint.Column, Cell);
        QCOMPARE(hint.Height, Height);
        QCOMPARE(QString::fromStdString(hint.Text), Text);
    }

    // The solution is the line from the puzzle's position, shown one numbered ball at a time,
    // back and on, to the four; asking for it ends the try as missed.
    void SolutionSteps() {
        TPuzzleBench bench;
        QVERIFY(bench.Open(WinIn2));
        TQuorvelRevuePuzzles& puzzles = bench.Puzzles();
        puzzles.ShowSolution();
        QCOMPARE(puzzles.State(), TPuzzleState::Failed);
        QVERIFY(!bench.Library().Tries("Zoé").at(0).Solved);
        QTRY_VERIFY_WITH_TIMEOUT(puzzles.SolutionLine().Finished(), 60000);
        const std::vector<int> line = puzzles.SolutionLine().Moves();
        QCOMPARE(line.size(), std::size_t{3}); // the win in 2: two balls and the reply between
        QCOMPARE(line[0], WinIn2.Column);
        const auto shown = [&] { return bench.Model->Scene().Line; };
        QCOMPARE(shown().size(), std::size_t{1});
        QCOMPARE(shown()[0], (TLineBall{5, 0, 1, 1}));
        QCOMPARE(bench.Model->Scene().Position.Key(), After(WinIn2.Moves).Key());
        puzzles.StepSolution(1);
        QCOMPARE(shown().size(), std::size_t{2});
        QCOMPARE(shown()[1].Number, 2);
        QCOMPARE(shown()[1].Player, 2);
        puzzles.StepSolution(1);
        puzzles.StepSolution(1); // no further than the four
        QCOMPARE(shown().size(), std::size_t{3});
        QCOMPARE(puzzles.SolutionText(),
                 QString::fromUtf8("Solution, coup 3 sur 3 : colonne %1").arg(line[2]));
        TPosition end = After(WinIn2.Moves);
        for (const int c : line) {
            end.Play(c);
        }
        QVERIFY(end.HasFour());
        bench.Model->Step(-1); // Left
        QCOMPARE(shown().size(), std::size_t{2});
        puzzles.StepSolution(-9);
        QVERIFY(shown().empty());
        bench.Model->ColumnChosen(WinIn2.Column); // the board is the solution's now
        QCOMPARE(puzzles.Position().Key(), After(WinIn2.Moves).Key());
    }

    // The next puzzle is the collection's nearest the player's rating.
    void NearTheRating_data() {
        QTest::addColumn<double>("Rating");
        QTest::addColumn<QString>("Band");
        QTest::newRow("a beginner") << 800.0 << "gagne en 1";
        QTest::newRow("the start") << 1500.0 << "gagne en 3";
        QTest::newRow("strong") << 1800.0 << "gagne en 6";
        QTest::newRow("beyond the hardest") << 3000.0 << "gagne en 8 et plus";
    }
    void NearTheRating() {
        QFETCH(double, Rating);
        QFETCH(QString, Band);
        const std::vector<TPuzzle>& collection = PuzzleCollection();
        const std::vector<double> ratings = PuzzleRatings(collection);
        const std::optional<std::size_t> chosen = NearestPuzzle(collection, ratings, Rating, {});
        QVERIFY(chosen);
        const TPuzzleBand band = BandOf(collection[*chosen]);
        QCOMPARE(QString::fromStdString(BandName(band)), Band);
        const double gap = std::abs(PuzzleRating(band).Rating - Rating);
        for (const TPuzzle& puzzle : collection) {
            QVERIFY(std::abs(PuzzleRating(BandOf(puzzle)).Rating - Rating) >= gap);
        }
        // One done is not served again; another as near comes.
        const std::optional<std::size_t> again =
            NearestPuzzle(collection, ratings, Rating, {PuzzleKey(collection[*chosen])});
        QVERIFY(again && *again != *chosen);
    }

    // A missed try lowers the rating, and the next puzzle follows it down.
    void NextFollowsTheRating() {
        TPuzzleBench bench;
        QVERIFY(bench.Model->EnterMode(TRevueMode::Puzzles));
        TQuorvelRevuePuzzles& puzzles = bench.Puzzles();
        const double first = PuzzleRating(BandOf(puzzles.Served().Puzzle)).Rating;
        puzzles.ShowSolution(); // missed
        puzzles.Next();
        QCOMPARE(puzzles.State(), TPuzzleState::Playing);
        const double rating = bench.Library().RatingOf("Zoé").Rating;
        QVERIFY(rating < 1500);
        const double next = PuzzleRating(BandOf(puzzles.Served().Puzzle)).Rating;
        QVERIFY(next < first);
        QVERIFY(std::abs(next - rating) <= std::abs(first - rating));
    }

    // The puzzles of the player's own games come first, with the game's date; a puzzle tried
    // already is left out, and so is one whose end lies too far to see (an opening's "gagnent
    // en 20 coups").
    void OwnGamesFirst() {
        TPuzzleBench bench;
        const int year = QDate::currentDate().year();
        TGame far;
        far.Moves = Test::ZoeMarcMoves; // Zoé's five puzzles are wins in 12 to 21 moves
        far.Player1Name = "Zo\xe9";
        far.Player2Name = "Marc";
        bench.Library().RecordGame(ReviewGame(far),
                                   QString("%1-12-01T14:03:05Z").arg(year).toStdString());
        TGame game = far;
        game.Moves.clear();
        for (const char c : std::string("34513767454253343356445572")) {
            game.Moves.push_back(c - '0');
        }
        bench.Library().RecordGame(ReviewGame(game),
                                   QString("%1-12-12T14:03:05Z").arg(year).toStdString());
        // Zoé's five near the end (the positions where yellow was to move; not the empty
        // board's win in 21), then the collection's.
        const std::set<std::string> zoes = {"3451376745425334", "345137674542533433",
                                            "34513767454253343356", "3451376745425334335644",
                                            "345137674542533433564455"};
        QVERIFY(bench.Model->EnterMode(TRevueMode::Puzzles));
        TQuorvelRevuePuzzles& puzzles = bench.Puzzles();
        QCOMPARE(puzzles.OriginText(), QString::fromUtf8("de votre partie du 12 décembre"));
        QCOMPARE(puzzles.OwnPuzzles().size(), std::size_t{4});
        std::set<std::string> served;
        for (int n = 0; n < 5; ++n) {
            QVERIFY(zoes.contains(puzzles.Served().Puzzle.Moves));
            QVERIFY(!puzzles.Served().GameDate.empty());
            served.insert(puzzles.Served().Puzzle.Moves);
            if (n < 3) {
                puzzles.ShowSolution(); // tried, and missed
            }
            puzzles.Next();
        }
        QCOMPARE(served, zoes);
        QVERIFY(puzzles.Served().GameDate.empty());
        QVERIFY(puzzles.OriginText().startsWith("du recueil"));
        // The three tried are not asked again; the two only seen are.
        bench.Model->LeaveMode();
        QVERIFY(bench.Model->EnterMode(TRevueMode::Puzzles));
        QCOMPARE(puzzles.OwnPuzzles().size(), std::size_t{1});
        QVERIFY(!puzzles.Served().GameDate.empty());
    }

    // The date as the player reads it.
    void GameDate_data() {
        QTest::addColumn<QString>("When");
        QTest::addColumn<QString>("Text");
        const int year = QDate::currentDate().year();
        QTest::newRow("this year") << QString("%1-12-12T14:03:05Z").arg(year)
                                   << QString::fromUtf8("de votre partie du 12 décembre");
        QTest::newRow("the first") << QString("%1-02-01T10:00:00Z").arg(year)
                                   << QString::fromUtf8("de votre partie du 1er février");
        QTest::newRow("another year")
            << QString("%1-08-30T10:00:00Z").arg(year - 1)
            << QString::fromUtf8("de votre partie du 30 août %1").arg(year - 1);
    }
    void GameDate() {
        QFETCH(QString, When);
        QFETCH(QString, Text);
        QCOMPARE(GameDateText(When.toStdString()), Text);
    }

    // Each try is recorded with its result and its time, and moves the rating.
    void TryRecorded() {
        TPuzzleBench bench;
        QVERIFY(bench.Open(WinIn1));
        QTest::qWait(60);
        bench.Model->ColumnChosen(WinIn1.Column);
        std::vector<TPuzzleTry> tries = bench.Library().Tries("Zoé");
        QCOMPARE(tries.size(), std::size_t{1});
        QCOMPARE(tries[0].Puzzle, WinIn1);
        QVERIFY(tries[0].Solved);
        QVERIFY(tries[0].Seconds >= 0.05 && tries[0].Seconds < 3600);
        QCOMPARE(tries[0].Seconds, bench.Puzzles().LastSeconds());
        const double up = bench.Library().RatingOf("Zoé").Rating;
        QVERIFY(up > 1500);
        QVERIFY(bench.Puzzles().RatingText().startsWith(QString::fromUtf8("Classement de Zoé")));
        bench.Puzzles().Open({DrawToHold, ""});
        QTRY_VERIFY_WITH_TIMEOUT(!bench.Puzzles().Thinking(), 60000);
        bench.Model->ColumnChosen(1);
        tries = bench.Library().Tries("Zoé");
        QCOMPARE(tries.size(), std::size_t{2});
        QVERIFY(!tries[1].Solved);
        QVERIFY(bench.Library().RatingOf("Zoé").Rating < up);
    }

    // Without a library the puzzles still come; the status line says once that the rating
    // is not kept.
    void WithoutALibrary() {
        QTemporaryDir folder;
        QFile blocker(folder.filePath("quorvel")); // a file where the library's folder goes
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("XDG_DATA_HOME", folder.path().toUtf8());
        TQuorvelRevueModel model;
        model.UseLibrary(TLibrary::DefaultPath());
        QVERIFY(model.Library() == nullptr);
        QCOMPARE(model.KeyboardName(), QString());
        QSignalSpy said(&model.PuzzleActivity(), &TQuorvelRevueActivity::message);
        QVERIFY(model.EnterMode(TRevueMode::Puzzles));
        QCOMPARE(said.size(), 1);
        QVERIFY(said[0][0].toString().startsWith(QString::fromUtf8("Bibliothèque indisponible")));
        TQuorvelRevuePuzzles& puzzles = model.PuzzleActivity();
        QVERIFY(puzzles.HasPuzzle());
        QVERIFY(puzzles.RatingText().contains(QString::fromUtf8("non gardé")));
        const QString before = puzzles.RatingText();
        puzzles.ShowSolution();
        QVERIFY(puzzles.RatingText() != before); // this session's rating moved
        model.LeaveMode();
        QVERIFY(model.EnterMode(TRevueMode::Puzzles));
        QCOMPARE(said.size(), 1);
        QVERIFY(QFileInfo(folder.filePath("quorvel")).isFile()); // left as it was
    }
};

QTEST_GUILESS_MAIN(RevuePuzzlesTest)
#include "UQuorvelRevuePuzzlesTest.moc"
