// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevuePractice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "UQuorvelRevueBoard.h"
#include "UQuorvelRevueControls.h"
#include "UQuorvelRevueModel.h"
#include "UQuorvelRevueText.h"

namespace Quorvel {

// Puts each mistake of a finished review to the user as a question on the shared board and takes
// columns as answers. Start builds the practice, ShowQuestion draws its current question or the
// closing summary, and ColumnChosen, the solution button and the next button move it along. All of
// them work on the one Practice value, so Start has to come before any answer. A wrong answer is
// kept in WrongColumn, from which the refutation line is started; each change of that line redraws
// the board through ShowRefutation.
TQuorvelRevuePractice::TQuorvelRevuePractice(const TQuorvelRevueModel* Shown,
                                             TQuorvelRevueBoard* View)
    : Model(Shown), Board(View) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 0, 0, 0);
    TitleLabel = AddTextLabel(layout, 15, true);
    ColoursLabel = AddTextLabel(layout, 12, false);
    QuestionLabel = AddNotice(layout, 15, false);
    AnswerLabel = AddNotice(layout, 15, true);
    // Keeps room for an answer while the label is empty, so that a short answer does not push the
    // buttons down.
    AnswerLabel->setMinimumHeight(66);
    AnswerLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* hint = AddTextLabel(layout, 12, false);
    hint->setText(QString::fromUtf8(
        "Cliquez sur une colonne du plateau, ou tapez son chiffre de 1 à 7. Vous pouvez "
        "essayer autant de fois que vous voulez ; seul le premier essai compte."));
    hint->setForegroundRole(QPalette::PlaceholderText);
    auto* buttons = new QHBoxLayout;
    SolutionBtn = new QPushButton("Solution");
    SolutionBtn->setToolTip("Montrer les meilleures colonnes");
    NextBtn = new QPushButton("Suivante");
    NextBtn->setToolTip("Passer à l'erreur suivante");
    EndBtn = new QPushButton("Terminer");
    EndBtn->setToolTip(QString::fromUtf8("Revenir à l'analyse (Échap)"));
    for (QPushButton* button : {SolutionBtn, NextBtn, EndBtn}) {
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    auto* more = new QHBoxLayout;
    WhyBtn = new QPushButton("Pourquoi ?");
    WhyBtn->setToolTip(QString::fromUtf8("Jouer sur le plateau la réfutation de la colonne "
                                         "essayée"));
    RetryBtn = new QPushButton("Reprendre les erreurs");
    RetryBtn->setToolTip(QString::fromUtf8("Poser de nouveau les questions manquées au "
                                           "premier essai"));
    more->addWidget(WhyBtn);
    more->addWidget(RetryBtn);
    more->addStretch();
    layout->addLayout(more);
    WhyLabel = AddTextLabel(layout, 13, false);
    // There is nothing to refute before a wrong answer; ColumnChosen turns this button on and
    // ShowQuestion turns it off again.
    WhyBtn->setEnabled(false);
    RetryBtn->hide();
    layout->addStretch();
    const std::pair<QWidget*, const char*> named[] = {{TitleLabel, "PracticeTitle"},
                                                      {ColoursLabel, "PracticeColours"},
                                                      {QuestionLabel, "PracticeQuestion"},
                                                      {AnswerLabel, "PracticeAnswer"},
                                                      {SolutionBtn, "SolutionBtn"},
                                                      {NextBtn, "NextBtn"},
                                                      {EndBtn, "PracticeEndBtn"},
                                                      {WhyBtn, "WhyBtn"},
                                                      {RetryBtn, "RetryBtn"},
                                                      {WhyLabel, "WhyLabel"}};
    for (const auto& [widget, name] : named) {
        widget->setObjectName(name);
    }
    connect(SolutionBtn, &QPushButton::clicked, this, &TQuorvelRevuePractice::SolutionBtnClick);
    connect(NextBtn, &QPushButton::clicked, this, &TQuorvelRevuePractice::NextBtnClick);
    // The click is passed on as the panel's own signal: leaving practice is left to whoever
    // listens, and nothing is reset here.
    connect(EndBtn, &QPushButton::clicked, this, &TQuorvelRevuePractice::Ended);
    connect(WhyBtn, &QPushButton::clicked, this, &TQuorvelRevuePractice::WhyBtnClick);
    connect(RetryBtn, &QPushButton::clicked, this, &TQuorvelRevuePractice::RetryBtnClick);
    connect(&Refutation, &TQuorvelRevueLine::changed, this, &TQuorvelRevuePractice::ShowRefutation);
}

// The colours are written once, since the players stay the same for all the questions;
// ShowQuestion fills in the rest. A practice without questions is over at once, and then the focus
// goes to the end button instead of the next one, which is disabled.
void TQuorvelRevuePractice::Start(TPracticePlayers Players) {
    Practice = StartPractice(Model->Review(), Players);
    ColoursLabel->setText(ColoursText(Model->PlayerName(1), Model->PlayerName(2)));
    ShowQuestion();
    (PracticeOver(Practice) ? EndBtn : NextBtn)->setFocus();
}

// Clears what the previous question left before it draws anything, because both the summary and a
// new question start without an answer, a wrong column or a refutation.
void TQuorvelRevuePractice::ShowQuestion() {
    TQuorvelRevueBoard* board = Board;
    AnswerLabel->clear();
    WrongColumn = 0;
    Refutation.Clear();
    WhyLabel->clear();
    WhyBtn->setEnabled(false);
    // Offered only at the end and only if something was missed: with 3 of 5 right at the first try
    // it shows, with 5 of 5, or with no question at all, it stays hidden.
    RetryBtn->setVisible(PracticeOver(Practice) && RightAtFirstTryCount(Practice) <
                                                       static_cast<int>(Practice.Questions.size()));
    if (PracticeOver(Practice)) {
        TitleLabel->setText(QString::fromUtf8("Entraînement terminé"));
        QuestionLabel->setText(QString::fromStdString(PracticeSummary(Practice)));
        SolutionBtn->setEnabled(false);
        NextBtn->setEnabled(false);
        EndBtn->setFocus();
        // The game as the review left it.
        const TGame& game = Model->Game();
        // Selected counts moves from 1 while Moves counts from 0: with move 12 selected the last
        // ball is Moves[11]. With 0 selected there is no last move, and 0 is passed for its
        // column.
        board->ShowPosition(
            PositionAfter(game, Model->Selected()),
            Model->Selected() > 0 ? game.Moves[static_cast<std::size_t>(Model->Selected() - 1)] : 0,
            QuestionLabel->text());
        ShowScores(false);
        Announce(QuestionLabel);
        return;
    }
    const TPracticeQuestion& question = OpenQuestion(Practice);
    TitleLabel->setText(QString::fromUtf8("Question %1 sur %2 : coup %3, %4")
                            .arg(Practice.Current + 1)
                            .arg(Practice.Questions.size())
                            .arg(question.Number)
                            .arg(Model->PlayerName(question.Player)));
    QuestionLabel->setText(QString::fromStdString(QuestionText(question)));
    SolutionBtn->setEnabled(true);
    NextBtn->setEnabled(true);
    // The question stands before move Number, so the last ball on the board is move Number - 1, at
    // index Number - 2: for move 8 that is Moves[6]. The first move has none before it, hence 0.
    const int last = question.Number > 1
                         ? Model->Game().Moves[static_cast<std::size_t>(question.Number - 2)]
                         : 0;
    board->ShowPosition(question.Before, last, TitleLabel->text() + ". " + QuestionLabel->text());
    ShowScores(false);
    Announce(QuestionLabel);
}

// The scores stay hidden while the question is open, and come once it is answered.
void TQuorvelRevuePractice::ShowScores(bool Shown) {
    // Once practice is over no question is open to take scores from, so a request to show them
    // then counts as hiding them.
    ScoresShown = Shown && !PracticeOver(Practice);
    TQuorvelRevueBoard* board = Board;
    if (ScoresShown) {
        board->ShowScores(OpenQuestion(Practice).Scores);
    } else {
        board->ShowScores(std::nullopt); // nothing a screen reader could read either
    }
    board->SetScoresVisible(ScoresShown);
}

// AnswerColumn judges the column against the open question. Only a best answer uncovers the
// scores; they then stay uncovered if another column is tried, until the next question.
void TQuorvelRevuePractice::ColumnChosen(int Column) {
    const TPracticeAnswer answer = AnswerColumn(Practice, Column);
    if (answer.Text.empty()) {
        return; // no question open
    }
    AnswerLabel->setText(QString::fromStdString(answer.Text));
    // The words say it; the colour only helps the eye.
    const QColor colour = ReadableOn(answer.Kind == TAnswerKind::Wrong ? QColor(0xb3, 0x26, 0x1e)
                                                                       : QColor(0x1b, 0x7a, 0x3a),
                                     palette().color(QPalette::Window));
    // The colour stays in the label's style sheet until the next answer replaces it or
    // SolutionBtnClick empties it.
    AnswerLabel->setStyleSheet(QString("color:%1;").arg(colour.name()));
    Announce(AnswerLabel);
    if (answer.Kind == TAnswerKind::Best) {
        ShowScores(true);
    }
    // Back to the question's position, the last refutation gone.
    WrongColumn = answer.Kind == TAnswerKind::Wrong ? Column : 0;
    WhyBtn->setEnabled(WrongColumn != 0);
    // The board still shows the refuted column and its continuation, so the question's position is
    // drawn again and the scores are set as they were before.
    if (Refutation.Started()) {
        Refutation.Clear();
        WhyLabel->clear();
        const TPracticeQuestion& question = OpenQuestion(Practice);
        Board->ShowPosition(question.Before,
                            question.Number > 1
                                ? Model->Game().Moves[static_cast<std::size_t>(question.Number - 2)]
                                : 0,
                            TitleLabel->text() + ". " + QuestionLabel->text());
        ShowScores(ScoresShown);
    }
}

// The wrong column played on the board and the perfect continuation after it, to the four
// that punishes it or the draw it gave away.
void TQuorvelRevuePractice::WhyBtnClick() {
    if (WrongColumn == 0 || PracticeOver(Practice)) {
        return;
    }
    // A copy is played on, so the question keeps its own position for further tries.
    TPosition after = OpenQuestion(Practice).Before;
    after.Play(WrongColumn);
    // Started first, because ShowRefutation does nothing without a started line. The call after it
    // shows the wrong column at once; later changes of the line come through its signal.
    Refutation.Start(after);
    ShowRefutation();
}

void TQuorvelRevuePractice::ShowRefutation() {
    // The line's signal leads here too, so a change that arrives after the line was cleared or the
    // practice ended leaves the board alone.
    if (!Refutation.Started() || PracticeOver(Practice)) {
        return;
    }
    const TPracticeQuestion& question = OpenQuestion(Practice);
    const int score = question.Scores[WrongColumn];
    // The score is seen from the player asked: above 0 that player still wins, below 0 the other
    // does, 0 is a draw. With player 1 and a score of -3 the winner is 3 - 1 = 2. A draw passes an
    // empty name.
    const int winner = score > 0 ? question.Player : score < 0 ? 3 - question.Player : 0;
    WhyLabel->setText(AfterColumnText(
        WrongColumn, winner == 0 ? QString() : Model->PlayerName(winner), Refutation));
    Board->ShowPosition(Refutation.From(), WrongColumn, WhyLabel->text());
    Board->ShowLine(ShownBalls(Refutation));
}

void TQuorvelRevuePractice::RetryBtnClick() {
    Practice = RetryMissed(Practice);
    ShowQuestion();
    // The button just clicked is hidden by ShowQuestion while a question is open, so the keyboard
    // focus is given a new place.
    NextBtn->setFocus();
}

void TQuorvelRevuePractice::SolutionBtnClick() {
    const std::string solution = ShowSolution(Practice);
    // An empty text means there is no solution to show; the label and the scores are then left as
    // they are.
    if (solution.empty()) {
        return;
    }
    AnswerLabel->setText(QString::fromStdString(solution));
    // Drops the red or green of an earlier answer: the solution is neither right nor wrong.
    AnswerLabel->setStyleSheet(QString());
    Announce(AnswerLabel);
    ShowScores(true);
}

void TQuorvelRevuePractice::NextBtnClick() {
    // Moves on whether or not the question was answered; after the last one ShowQuestion finds the
    // practice over and shows the summary.
    NextQuestion(Practice);
    ShowQuestion();
}

} // namespace Quorvel
