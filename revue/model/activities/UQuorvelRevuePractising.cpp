// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevuePractising.h"

#include "UQuorvelRevueModel.h"

namespace Quorvel {

// Asks a series of questions one at a time, all held in Practice, and turns each column chosen
// into a judged answer. AnswerColumn gives the text and kind; a wrong column is kept in
// WrongColumn, which Why needs before it can start the refutation line. Next and Retry change
// Practice first and then go through OpenQuestion, which wipes everything left from the question
// before. BuildScene draws from the same state: the reviewed game when the series is over, the
// refutation while it is started, else the question's position.
TQuorvelRevuePractising::TQuorvelRevuePractising(TQuorvelRevueModel& Shown)
    : TQuorvelRevueActivity(Shown) {
    // Changes of a line that is not started are dropped: OpenQuestion and ColumnChosen clear it
    // halfway through their own updates and emit changed once their state is whole.
    connect(&Refutation, &TQuorvelRevueLine::changed, this, [this] {
        if (Refutation.Started()) {
            emit changed();
        }
    });
}

void TQuorvelRevuePractising::Start(TPracticePlayers Players) {
    Practice = StartPractice(Model.Review(), Players);
    OpenQuestion(false); // said by its panel once shown
}

void TQuorvelRevuePractising::End() {
    Refutation.Clear();
}

void TQuorvelRevuePractising::OpenQuestion(bool Announce) {
    AnswerText.clear();
    LastKind = TAnswerKind::Refused;
    WrongColumn = 0;
    ScoresShown = false;
    Refutation.Clear();
    emit changed();
    if (Announce) {
        emit questionToAnnounce();
    }
}

QString TQuorvelRevuePractising::Title() const {
    if (Over()) {
        return QString::fromUtf8("Entraînement terminé");
    }
    // The namespace is spelled out because the member OpenQuestion hides the free function of the
    // same name.
    const TPracticeQuestion& question = Quorvel::OpenQuestion(Practice);
    return QString::fromUtf8("Question %1 sur %2 : coup %3, %4")
        .arg(Practice.Current + 1)
        .arg(Practice.Questions.size())
        .arg(question.Number)
        .arg(Model.PlayerName(question.Player));
}

QString TQuorvelRevuePractising::Question() const {
    return QString::fromStdString(Over() ? PracticeSummary(Practice)
                                         : QuestionText(Quorvel::OpenQuestion(Practice)));
}

bool TQuorvelRevuePractising::CanRetry() const {
    return Over() && RightAtFirstTryCount(Practice) < static_cast<int>(Practice.Questions.size());
}

QString TQuorvelRevuePractising::WhyText() const {
    if (!Refutation.Started() || Over()) {
        return QString();
    }
    const TPracticeQuestion& question = Quorvel::OpenQuestion(Practice);
    // WrongColumn is not 0 here: Why starts the line only with a wrong column, and both places
    // that change it clear the line as well.
    const int score = question.Scores[WrongColumn];
    // The score is seen from the side of the question's player: above 0 that player still wins,
    // below 0 the other does (3 - 2 = 1), and 0 is a draw, passed on as an empty name.
    const int winner = score > 0 ? question.Player : score < 0 ? 3 - question.Player : 0;
    const QString names[2] = {Model.PlayerName(1), Model.PlayerName(2)};
    return AfterColumnText(WrongColumn, winner == 0 ? QString() : Model.PlayerName(winner),
                           Refutation, names);
}

bool TQuorvelRevuePractising::CanStepLine(int Steps) const {
    return Refutation.Started() && !Over() && Refutation.CanStep(Steps);
}

void TQuorvelRevuePractising::BuildScene(TBoardScene& Scene) const {
    const TGame& game = Model.Game();
    if (Over()) {
        // The game as the review left it.
        const int selected = Model.Selected();
        Scene.Position = PositionAfter(game, selected);
        // Moves counts from 0, so after 5 selected moves the last one is Moves[4].
        Scene.LastColumn = selected > 0 ? game.Moves[static_cast<std::size_t>(selected - 1)] : 0;
        Scene.Text = Question();
        Scene.LabelsShown = false; // nothing a screen reader could read either
        return;
    }
    const TPracticeQuestion& question = Quorvel::OpenQuestion(Practice);
    if (Refutation.Started()) {
        Scene.Position = Refutation.From();
        Scene.LastColumn = WrongColumn;
        Scene.Text = WhyText();
        Scene.Line = ShownBalls(Refutation);
        Scene.LineFour = LineFourShown(Refutation);
    } else {
        Scene.Position = question.Before;
        // Number counts from 1 and the question stands before that move: for move 8 the last ball
        // down is the seventh, Moves[6]. Move 1 has none before it.
        Scene.LastColumn =
            question.Number > 1 ? game.Moves[static_cast<std::size_t>(question.Number - 2)] : 0;
        Scene.Text = Title() + ". " + Question();
    }
    // The scores stay hidden while the question is open, and come once it is answered.
    if (ScoresShown) {
        Scene.Labels = ChoicesOf(question.Scores, question.Before.MoveCount());
    }
    Scene.LabelsShown = ScoresShown;
}

void TQuorvelRevuePractising::ColumnChosen(int Column) {
    const TPracticeAnswer answer = AnswerColumn(Practice, Column);
    if (answer.Text.empty()) {
        return; // no question open
    }
    AnswerText = QString::fromStdString(answer.Text);
    LastKind = answer.Kind;
    if (answer.Kind == TAnswerKind::Best) {
        ScoresShown = true;
    }
    // Back to the question's position, the last refutation gone.
    WrongColumn = answer.Kind == TAnswerKind::Wrong ? Column : 0;
    Refutation.Clear();
    emit changed();
    emit answerToAnnounce();
}

// The wrong column played on the board and the perfect continuation after it, to the four
// that punishes it or the draw it gave away.
void TQuorvelRevuePractising::Why() {
    // Over is tested before the open question is read, since none is open at the end.
    if (WrongColumn == 0 || Over()) {
        return;
    }
    TPosition after = Quorvel::OpenQuestion(Practice).Before;
    after.Play(WrongColumn);
    Refutation.Start(after);
    emit changed();
}

void TQuorvelRevuePractising::Retry() {
    Practice = RetryMissed(Practice);
    OpenQuestion(true);
}

void TQuorvelRevuePractising::ShowSolution() {
    // An answer already on the board stays: WrongColumn and the refutation are not touched, so a
    // started refutation is still shown, now with the scores.
    const std::string solution = Quorvel::ShowSolution(Practice);
    if (solution.empty()) {
        return;
    }
    AnswerText = QString::fromStdString(solution);
    LastKind = TAnswerKind::Refused;
    ScoresShown = true;
    emit changed();
    emit answerToAnnounce();
}

void TQuorvelRevuePractising::Next() {
    NextQuestion(Practice);
    OpenQuestion(true);
}

} // namespace Quorvel
