// SPDX-License-Identifier: GPL-3.0-or-later
// The review's lines stepped one ball at a time and its variations as a tree, on the model
// without a screen: the balls shown at each step, the four ringed when it comes, a long line
// in words; the labels of the position shown, a click as a new branch, the branches listed,
// Escape asking before they go, a branch saved as its own game and copied as moves.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <numeric>

#include "RevueTestGames.h"
#include "UQuorvelRevueModel.h"

using namespace Quorvel;

namespace {

std::vector<int> Columns(const std::string& Moves) {
    std::vector<int> columns;
    for (const char c : Moves) {
        columns.push_back(c - '0');
    }
    return columns;
}

TGame Named(const std::vector<int>& Moves) {
    TGame game;
    game.Moves = Moves;
    game.Player1Name = "Zo\xe9";
    game.Player2Name = "Marc";
    return game;
}

void Reviewed(TQuorvelRevueModel& Model, const TGame& Game, const QString& File) {
    QSignalSpy finished(&Model, &TQuorvelRevueModel::reviewFinished);
    Model.SetGame(Game, File);
    Model.StartReview();
    QVERIFY(finished.wait(90000));
}

// 26 balls where Zoé, to move, wins with her 5th ball from here: a line of 9 moves,
// 3 5 2 6 6 7 7 1 1, the last one making four.
const std::string NineToFour = "44355263362543414455262263";

std::vector<int> Numbers(const std::vector<TLineBall>& Balls) {
    std::vector<int> numbers;
    for (const TLineBall& ball : Balls) {
        numbers.push_back(ball.Number);
    }
    return numbers;
}

} // namespace

class RevueTreeTest : public QObject {
    Q_OBJECT

private slots:
    // The continuation opens on its first ball and never runs ahead as the rest arrives;
    // each step shows one ball more or less, numbered from 1; the four is ringed only once
    // its ball is shown; nine moves are said by their first six and how the line ends.
    void lineIsSteppedOneBallAtATime() {
        TQuorvelRevueModel model;
        model.SetGame(Named(Columns(NineToFour)), QString());
        model.SetContinuation(true);
        const TQuorvelRevueReviewing& reviewing = model.ReviewActivity();
        QTRY_VERIFY_WITH_TIMEOUT(reviewing.BoardLine().Finished(), 60000);
        QCOMPARE(reviewing.BoardLine().Moves(), Columns("352667711"));
        QCOMPARE(Numbers(model.Scene().Line), std::vector<int>{1});
        QCOMPARE(model.Scene().Line.front().Column, 3);
        QCOMPARE(model.Scene().Line.front().Player, 1);
        QVERIFY(!model.Scene().LineFour);
        QCOMPARE(LineStepText(reviewing.BoardLine()), QString("1/9"));

        struct TStep {
            int By;
            int Shown;
            bool Four;
        };
        const TStep steps[] = {{1, 2, false}, {-1, 1, false}, {-1, 0, false}, {-1, 0, false},
                               {8, 8, false}, {1, 9, true},   {1, 9, true},   {-1, 8, false}};
        for (const TStep& step : steps) {
            model.ActiveActivity().StepLine(step.By);
            std::vector<int> expected(static_cast<std::size_t>(step.Shown));
            std::iota(expected.begin(), expected.end(), 1);
            QCOMPARE(Numbers(model.Scene().Line), expected);
            QCOMPARE(model.Scene().LineFour, step.Four);
            QCOMPARE(model.ActiveActivity().CanStepLine(1), step.Shown < 9);
            QCOMPARE(model.ActiveActivity().CanStepLine(-1), step.Shown > 0);
        }
        // The balls land where the line plays them: ball 8 is Marc's in column 1, at the
        // height the seven before leave.
        TPosition p = Test::After(Columns(NineToFour + "3526677"));
        QCOMPARE(model.Scene().Line.back(), (TLineBall{1, p.ColumnHeight(1), 2, 8}));
        QCOMPARE(reviewing.PlayedLineText(),
                 QString::fromUtf8("Suite parfaite : 3, 5, 2, 6, 6, 7 … puis Zoé gagne en 2"));
        // Another position shown: its own line, again from its first ball.
        model.Step(-1);
        QTRY_VERIFY_WITH_TIMEOUT(reviewing.BoardLine().Finished(), 60000);
        QCOMPARE(Numbers(model.Scene().Line), std::vector<int>{1});
    }

    // The continuation kept as a branch, shown at the ball it was stepped to; the moves the
    // game itself played are left out of it, and where the game played it all, nothing.
    void lineKeptAsBranch() {
        TQuorvelRevueModel model;
        model.SetGame(Named(Columns(NineToFour + "35")), QString());
        model.SetContinuation(true);
        model.Select(26);
        const TQuorvelRevueReviewing& reviewing = model.ReviewActivity();
        QTRY_VERIFY_WITH_TIMEOUT(reviewing.BoardLine().Finished(), 60000);
        QCOMPARE(reviewing.LineRowText(),
                 QString::fromUtf8("Suite parfaite après le coup 26 : 3, 5, 2, 6, 6, 7 … puis "
                                   "Zoé gagne en 2"));
        model.ActiveActivity().StepLine(2);
        QVERIFY(model.KeepLine());
        QTRY_VERIFY_WITH_TIMEOUT(reviewing.BoardLine().Finished(), 60000);
        QVERIFY(reviewing.LineRowText().startsWith(
            QString::fromUtf8("Variante après le coup 28 : 2, puis suite parfaite : ")));
        QCOMPARE(reviewing.Sketch().Branches(),
                 (std::vector<TVariationBranch>{{28, Columns("2667711")}}));
        QCOMPARE(reviewing.Sketch().ShownDepth(), 1);
        QCOMPARE(model.Selected(), 28);
        QCOMPARE(model.Scene().Position.Key(), Test::After(Columns(NineToFour + "352")).Key());
        model.Step(-1);
        QVERIFY(!reviewing.InVariation());
        QCOMPARE(model.Selected(), 28);
        // From move 27 the game played the line's first move, then left it.
        model.Select(27);
        QTRY_VERIFY_WITH_TIMEOUT(reviewing.BoardLine().Finished(), 60000);
        QVERIFY(model.KeepLine());
        QCOMPARE(reviewing.Sketch().Branches().size(), 1u); // the same branch
        model.SetGame(Named(Columns(NineToFour + "352667711")), QString());
        model.Select(26);
        QTRY_VERIFY_WITH_TIMEOUT(reviewing.BoardLine().Finished(), 60000);
        QVERIFY(!model.KeepLine());
        QVERIFY(!reviewing.HasBranches());
    }

    // A short line is said whole; a long one that is still searched ends on "…".
    void shortLineSaidWhole() {
        TQuorvelRevueModel model;
        model.SetGame(Named(Columns(NineToFour + "352")), QString());
        model.SetContinuation(true);
        QTRY_VERIFY_WITH_TIMEOUT(model.ReviewActivity().BoardLine().Finished(), 60000);
        QCOMPARE(model.ReviewActivity().PlayedLineText(),
                 QString::fromUtf8("Suite parfaite : 6, 6, 7, 7, 1, 1"));
    }

    // Practice's refutation is stepped the same way, from its first ball.
    void refutationIsStepped() {
        TQuorvelRevueModel model;
        Reviewed(model, Named(Test::ZoeMarcMoves), "GAME.QRV");
        model.SetPracticePlayers(TPracticePlayers::Player2);
        QVERIFY(model.EnterMode(TRevueMode::Practice));
        const TPracticeQuestion question = OpenQuestion(model.PracticeActivity().Questions());
        model.ColumnChosen(question.Played);
        model.PracticeActivity().Why();
        QTRY_VERIFY_WITH_TIMEOUT(model.PracticeActivity().RefutationLine().Finished(), 60000);
        const int length =
            static_cast<int>(model.PracticeActivity().RefutationLine().Moves().size());
        QVERIFY(length >= 2);
        QCOMPARE(Numbers(model.Scene().Line), std::vector<int>{1});
        model.ActiveActivity().StepLine(1);
        QCOMPARE(Numbers(model.Scene().Line), (std::vector<int>{1, 2}));
        model.ActiveActivity().StepLine(length);
        QCOMPARE(static_cast<int>(model.Scene().Line.size()), length);
        QVERIFY(!model.ActiveActivity().CanStepLine(1));
    }

    // The labels are the choices of the position shown, the game's move from there marked
    // as played; none after the end. The selected move's missed best column is marked on
    // the empty cell its ball would have filled.
    void labelsAreTheShownPositionsChoices() {
        TQuorvelRevueModel model;
        Reviewed(model, Named(Test::ZoeMarcMoves), "GAME.QRV");
        for (const int n : {0, 1, 13, 20}) {
            model.Select(n);
            const std::optional<TColumnChoices>& labels = model.Scene().Labels;
            QVERIFY(labels);
            QCOMPARE(labels->Scores, model.Move(n + 1).Scores);
            QCOMPARE(labels->Played, Test::ZoeMarcMoves[static_cast<std::size_t>(n)]);
            QCOMPARE(labels->BallsOnBoard, n);
        }
        model.Select(21);
        QVERIFY(!model.Scene().Labels);
        // Move 14, Marc's column 4, missed column 3.
        model.Select(14);
        QCOMPARE(BestColumns(model.Move(14)), std::vector<int>{3});
        const int height = PositionAfter(model.Game(), 13).ColumnHeight(3);
        QCOMPARE(model.Scene().Missed, (std::vector<std::pair<int, int>>{{3, height}}));
        QVERIFY(model.CaptionText().startsWith("Coup 14 : Marc, colonne 4"));
        for (int n = 1; n <= 21; ++n) {
            if (model.Move(n).Grade == TGrade::Best) {
                model.Select(n);
                QVERIFY(model.Scene().Missed.empty());
            }
        }
    }

    // A click plays the move to come from the position shown: the game's own move shows
    // its position; any other starts a branch and the game keeps every move; in a branch
    // the next click plays on in it.
    void clickPlaysANewBranch() {
        TQuorvelRevueModel model;
        Reviewed(model, Named(Test::ZoeMarcMoves), "GAME.QRV");
        const TQuorvelRevueVariation& tree = model.ReviewActivity().Sketch();
        model.Select(1);
        model.ColumnChosen(4); // the game's move 2
        QCOMPARE(model.Selected(), 2);
        QVERIFY(!tree.HasBranches());
        model.Select(1);
        model.ColumnChosen(3);
        QVERIFY(model.ReviewActivity().InVariation());
        QCOMPARE(model.Scene().Position.Key(), Test::After({4, 3}).Key());
        QCOMPARE(model.Scene().LastColumn, 3);
        QCOMPARE(model.Game().Moves, Test::ZoeMarcMoves);
        QCOMPARE(model.Selected(), 1);
        model.ColumnChosen(5);
        QCOMPARE(model.Scene().Position.Key(), Test::After({4, 3, 5}).Key());
        QCOMPARE(tree.Branches(), (std::vector<TVariationBranch>{{1, {3, 5}}}));
        QCOMPARE(tree.Text(), QString::fromUtf8("Variante après le coup 1 : 3, 5"));
        QCOMPARE(model.CaptionText(), QString::fromUtf8("Variante : à Marc de jouer"));
        // Its labels are its position's, once searched.
        QTRY_VERIFY_WITH_TIMEOUT(model.Scene().Labels.has_value(), 60000);
        QCOMPARE(model.Scene().Labels->BallsOnBoard, 3);
        QCOMPARE(model.Scene().Labels->Played, 0);
        // Back along the branch, then to the game's position it leaves.
        model.Step(-1);
        QCOMPARE(model.Scene().Position.Key(), Test::After({4, 3}).Key());
        model.Step(-1);
        QVERIFY(!model.ReviewActivity().InVariation());
        QCOMPARE(model.Scene().Position.Key(), Test::After({4}).Key());
        QCOMPARE(tree.Branches().size(), 1u); // kept
        model.ColumnChosen(3); // the same first move: the same branch, from its start
        QCOMPARE(tree.Branches().size(), 1u);
        QCOMPARE(tree.ShownDepth(), 1);
        model.ColumnChosen(2); // another move inside it: a branch of its own
        QCOMPARE(tree.Branches(), (std::vector<TVariationBranch>{{1, {3, 5}}, {1, {3, 2}}}));
        // Never after the game's four.
        model.Select(21);
        model.ColumnChosen(1);
        QVERIFY(!model.ReviewActivity().InVariation());
        QCOMPARE(tree.Branches().size(), 2u);
    }

    // Two branches from one position are both kept and each is shown from the list, the
    // position they leave selected beneath; one from the start says so.
    void twoBranchesFromOneMove() {
        TQuorvelRevueModel model;
        Reviewed(model, Named(Test::ZoeMarcMoves), "GAME.QRV");
        const TQuorvelRevueVariation& tree = model.ReviewActivity().Sketch();
        model.Select(12);
        model.ColumnChosen(1);
        model.ColumnChosen(7);
        model.Select(12);
        model.ColumnChosen(6);
        model.Select(0);
        model.ColumnChosen(1);
        QCOMPARE(tree.Branches(),
                 (std::vector<TVariationBranch>{{12, {1, 7}}, {12, {6}}, {0, {1}}}));
        QCOMPARE(tree.BranchText(0), QString::fromUtf8("Variante après le coup 12 : 1, 7"));
        QCOMPARE(tree.BranchText(1), QString::fromUtf8("Variante après le coup 12 : 6"));
        QCOMPARE(tree.BranchText(2), QString::fromUtf8("Variante depuis le début : 1"));
        QVERIFY(model.ShowBranch(0, 2));
        QCOMPARE(model.Selected(), 12);
        QCOMPARE(model.Scene().Branch, 0);
        std::vector<int> moves(Test::ZoeMarcMoves.begin(), Test::ZoeMarcMoves.begin() + 12);
        moves.insert(moves.end(), {1, 7});
        QCOMPARE(model.Scene().Position.Key(), Test::After(moves).Key());
        QVERIFY(model.ShowBranch(1, 1));
        QCOMPARE(model.Scene().Branch, 1);
        QVERIFY(!model.ShowBranch(1, 2)); // longer than it is
        QVERIFY(!model.ShowBranch(3, 1));
        model.Select(5); // a game's row: the game shown, the branches kept
        QCOMPARE(model.Scene().Branch, -1);
        QCOMPARE(tree.Branches().size(), 3u);
    }

    // Escape with branches asks first: no keeps them, yes drops them; opening another game
    // asks the same; a mode entered and left keeps them without a question.
    void escapeAsksBeforeDroppingBranches() {
        TQuorvelRevueModel model;
        Reviewed(model, Named(Test::ZoeMarcMoves), "GAME.QRV");
        int asked = 0;
        bool answer = false;
        model.ConfirmDropBranches = [&] {
            ++asked;
            return answer;
        };
        model.Escape(); // nothing to ask about
        QCOMPARE(asked, 0);
        model.Select(3);
        model.ColumnChosen(1);
        QVERIFY(model.EnterMode(TRevueMode::Practice));
        QVERIFY(model.LeaveMode());
        QVERIFY(model.ReviewActivity().HasBranches());
        QCOMPARE(asked, 0);
        model.Escape();
        QCOMPARE(asked, 1);
        QVERIFY(model.ReviewActivity().HasBranches());
        QVERIFY(!model.MayDiscard()); // what opening another game or closing asks
        QCOMPARE(asked, 2);
        answer = true;
        model.Escape();
        QCOMPARE(asked, 3);
        QVERIFY(!model.ReviewActivity().HasBranches());
        QCOMPARE(model.Scene().Position.Key(), PositionAfter(model.Game(), 3).Key());
        QVERIFY(model.MayDiscard());
        QCOMPARE(asked, 3);
    }

    // A branch is saved as its own game beside the opened one, under a name that names
    // nothing yet; the file holds the game's first moves and the branch's, with the names.
    void saveBranch() {
        QTemporaryDir folder;
        const QString game = folder.filePath("GAME.QRV");
        TQuorvelRevueModel model;
        Reviewed(model, Named(Test::ZoeMarcMoves), game);
        QString said;
        QVERIFY(!model.SaveBranch(folder.filePath("NONE.QRV"), said)); // no branch shown
        QVERIFY(!QFile::exists(folder.filePath("NONE.QRV")));
        model.Select(12);
        model.ColumnChosen(1);
        model.ColumnChosen(7);
        model.Step(-1); // the whole branch is saved, wherever it is shown
        QCOMPARE(model.BranchSaveName(), folder.filePath("GAME-variante.QRV"));
        QFile taken(folder.filePath("GAME-variante.QRV"));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("mine");
        taken.close();
        const QString offered = model.BranchSaveName();
        QCOMPARE(offered, folder.filePath("GAME-variante-2.QRV"));
        QVERIFY(model.SaveBranch(offered, said));
        QCOMPARE(said, QString::fromUtf8("Variante enregistrée : GAME-variante-2.QRV"));
        const TGame saved = TQuorvelRevueModel::ReadGame(offered);
        std::vector<int> moves(Test::ZoeMarcMoves.begin(), Test::ZoeMarcMoves.begin() + 12);
        moves.insert(moves.end(), {1, 7});
        QCOMPARE(saved.Moves, moves);
        QCOMPARE(saved.Player1Name, std::string("Zo\xe9"));
        QCOMPARE(saved.Player2Name, std::string("Marc"));
        QVERIFY(taken.open(QIODevice::ReadOnly));
        QCOMPARE(taken.readAll(), QByteArray("mine")); // never replaced
        QCOMPARE(model.BranchSaveName(), folder.filePath("GAME-variante-3.QRV"));
        // Into a folder that is not there: refused, and said why.
        QVERIFY(!model.SaveBranch(folder.filePath("none/B.QRV"), said));
        QCOMPARE(said, QString::fromUtf8("Impossible d'enregistrer « B.QRV » : dossier "
                                         "introuvable"));
    }

    // The position of a branch is copied as the move string that pasting reads back.
    void copyAsMoveString() {
        TQuorvelRevueModel model;
        Reviewed(model, Named(Test::ZoeMarcMoves), "GAME.QRV");
        model.Select(2);
        model.ColumnChosen(1);
        model.ColumnChosen(1);
        const QString moves = model.ReviewActivity().ShownMoves();
        QCOMPARE(moves, QString("4411"));
        TQuorvelRevueModel other;
        QString said;
        QVERIFY(other.PasteMoves(moves, said));
        QCOMPARE(other.Scene().Position.Key(), model.Scene().Position.Key());
        other.StopReview();
    }
};

QTEST_GUILESS_MAIN(RevueTreeTest)

#include "UQuorvelRevueTreeTest.moc"
