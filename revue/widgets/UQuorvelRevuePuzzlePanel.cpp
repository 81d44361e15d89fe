// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevuePuzzlePanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "UQuorvelRevueColours.h"
#include "UQuorvelRevueControls.h"
#include "UQuorvelRevueModel.h"

namespace Quorvel {

// Builds the puzzle panel and mirrors the model's puzzle activity in it. The buttons ask the
// activity for a hint, the solution, a step through it or the next puzzle, and its changed signal
// brings the result back through ShowState. ShowState may run many times for one puzzle, so it
// compares the new answer and hint with what the labels still show and announces them only when
// they differ. The title is announced on entering and on asking for the next puzzle, not at each
// refresh.
TQuorvelRevuePuzzlePanel::TQuorvelRevuePuzzlePanel(TQuorvelRevueModel* Shown) : Model(Shown) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 0, 0, 0);
    TitleLabel = AddNotice(layout, 17, true);
    OriginLabel = AddTextLabel(layout, 13, false);
    RatingLabel = AddTextLabel(layout, 12, false);
    RatingLabel->setForegroundRole(QPalette::PlaceholderText);
    AnswerLabel = AddNotice(layout, 15, true);
    // Room for several lines from the start, so the hint and the buttons below stay in place when
    // a short verdict comes or goes.
    AnswerLabel->setMinimumHeight(66);
    AnswerLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    HintLabel = AddNotice(layout, 13, false);
    auto* help = AddTextLabel(layout, 12, false);
    help->setText(QString::fromUtf8("Cliquez sur une colonne du plateau, ou tapez son chiffre "
                                    "de 1 à 7. L'ordinateur défend l'autre camp au mieux."));
    help->setForegroundRole(QPalette::PlaceholderText);
    auto* buttons = new QHBoxLayout;
    HintBtn = new QPushButton("&Indice");
    HintBtn->setToolTip(QString::fromUtf8("Entourer la case à regarder ; un problème résolu "
                                          "avec l'indice compte comme manqué"));
    SolutionBtn = new QPushButton("&Solution");
    SolutionBtn->setToolTip(QString::fromUtf8("Montrer la solution, une boule à la fois"));
    NextBtn = new QPushButton("Problème suiva&nt");
    NextBtn->setToolTip(QString::fromUtf8("Passer au problème suivant"));
    for (QPushButton* button : {HintBtn, SolutionBtn}) {
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    auto* steps = new QHBoxLayout;
    BackBtn = new QPushButton(QString::fromUtf8("◀"));
    BackBtn->setAccessibleName(QString::fromUtf8("Coup précédent de la solution"));
    BackBtn->setToolTip(QString::fromUtf8("Reprendre la dernière boule de la solution"));
    OnBtn = new QPushButton(QString::fromUtf8("▶"));
    OnBtn->setAccessibleName(QString::fromUtf8("Coup suivant de la solution"));
    OnBtn->setToolTip(QString::fromUtf8("Jouer la boule suivante de la solution"));
    for (QPushButton* button : {BackBtn, OnBtn}) {
        button->setFixedWidth(44);
        steps->addWidget(button);
    }
    // In the same row as the two step buttons, so the words of the solution stand beside what
    // moves through it.
    SolutionLabel = AddTextLabel(steps, 13, false);
    layout->addLayout(steps);
    auto* last = new QHBoxLayout;
    EndBtn = new QPushButton("Terminer");
    EndBtn->setToolTip(QString::fromUtf8("Revenir à l'analyse (Échap)"));
    last->addWidget(NextBtn);
    last->addWidget(EndBtn);
    last->addStretch();
    layout->addLayout(last);
    layout->addStretch();
    const std::pair<QWidget*, const char*> named[] = {
        {TitleLabel, "PuzzleTitle"},   {OriginLabel, "PuzzleOrigin"},
        {RatingLabel, "PuzzleRating"}, {AnswerLabel, "PuzzleAnswer"},
        {HintLabel, "PuzzleHint"},     {SolutionLabel, "PuzzleSolution"},
        {HintBtn, "PuzzleHintBtn"},    {SolutionBtn, "PuzzleSolutionBtn"},
        {BackBtn, "PuzzleBackBtn"},    {OnBtn, "PuzzleOnBtn"},
        {NextBtn, "PuzzleNextBtn"},    {EndBtn, "PuzzleEndBtn"}};
    for (const auto& [widget, name] : named) {
        widget->setObjectName(name);
    }
    TQuorvelRevuePuzzles& puzzles = Model->PuzzleActivity();
    connect(HintBtn, &QPushButton::clicked, this, [this] { Model->PuzzleActivity().Hint(); });
    // The solution is asked for first: OnBtn is enabled only while the solution is shown, and a
    // disabled button cannot take the focus. SolutionBtn, which was just pressed, is disabled by
    // the same change, so the focus could not stay there; on OnBtn the next key press plays a
    // ball.
    connect(SolutionBtn, &QPushButton::clicked, this, [this] {
        Model->PuzzleActivity().ShowSolution();
        OnBtn->setFocus();
    });
    connect(BackBtn, &QPushButton::clicked, this,
            [this] { Model->PuzzleActivity().StepSolution(-1); });
    connect(OnBtn, &QPushButton::clicked, this,
            [this] { Model->PuzzleActivity().StepSolution(1); });
    // The announcement comes after Next, since it speaks for the label and would otherwise say the
    // puzzle just left.
    connect(NextBtn, &QPushButton::clicked, this, [this] {
        Model->PuzzleActivity().Next();
        Announce(TitleLabel);
    });
    connect(EndBtn, &QPushButton::clicked, Model, &TQuorvelRevueModel::LeaveMode);
    connect(&puzzles, &TQuorvelRevueActivity::changed, this, &TQuorvelRevuePuzzlePanel::ShowState);
}

// The labels are filled before the title is announced.
void TQuorvelRevuePuzzlePanel::Entered() {
    ShowState();
    Announce(TitleLabel);
    HintBtn->setFocus();
}

void TQuorvelRevuePuzzlePanel::ShowState() {
    const TQuorvelRevuePuzzles& puzzles = Model->PuzzleActivity();
    const QString answer = puzzles.Answer();
    TitleLabel->setText(puzzles.Title());
    OriginLabel->setText(puzzles.OriginText());
    RatingLabel->setText(puzzles.RatingText());
    // While the defence is searched, the verdict so far, and an ellipsis.
    const bool waiting = puzzles.Thinking() && puzzles.State() == TPuzzleState::Playing &&
                         !puzzles.SolutionShown() && !answer.isEmpty();
    // The ellipsis is part of the label's text, so the same verdict with and without it counts as
    // two different texts in the comparison below.
    const QString shown = waiting ? answer + QString::fromUtf8(" …") : answer;
    // Taken before setText, because the label is the only memory of what was last shown. While the
    // defence is searched the label reads "X …" and nothing is said; when the search ends it
    // becomes "X", which differs, and the verdict is announced once. A later refresh with "X"
    // again stays silent.
    const bool changedAnswer = AnswerLabel->text() != shown;
    AnswerLabel->setText(shown);
    // No colour for a verdict that may still change, nor one left over on an empty label.
    if (waiting || answer.isEmpty()) {
        AnswerLabel->setStyleSheet(QString());
    } else {
        // The words say it; the colour only helps the eye.
        const QColor colour =
            ReadableOn(puzzles.State() == TPuzzleState::Failed ? QColor(0xb3, 0x26, 0x1e)
                                                               : QColor(0x1b, 0x7a, 0x3a),
                       palette().color(QPalette::Window));
        AnswerLabel->setStyleSheet(QString("color:%1;").arg(colour.name()));
    }
    // Announced on the change only, since any other change of the activity also comes through
    // here. A hint that goes away clears the label without a word.
    if (HintLabel->text() != puzzles.HintText()) {
        HintLabel->setText(puzzles.HintText());
        if (!puzzles.HintText().isEmpty()) {
            Announce(HintLabel);
        }
    }
    SolutionLabel->setText(puzzles.SolutionText());
    // A move can still count: the puzzle is neither decided nor given away. The hint is offered
    // only then, and once.
    const bool playing = puzzles.State() == TPuzzleState::Playing && !puzzles.SolutionShown();
    HintBtn->setEnabled(playing && !puzzles.HintShown());
    // Offered after a failure or a success too, as long as the solution is not yet on show.
    SolutionBtn->setEnabled(puzzles.HasPuzzle() && !puzzles.SolutionShown());
    BackBtn->setEnabled(puzzles.SolutionShown() && puzzles.SolutionShownMoves() > 0);
    // On while more balls are found or to be found.
    OnBtn->setEnabled(
        puzzles.SolutionShown() &&
        (!puzzles.SolutionLine().Finished() ||
         puzzles.SolutionShownMoves() < static_cast<int>(puzzles.SolutionLine().Moves().size())));
    NextBtn->setEnabled(puzzles.HasPuzzle());
    // Last, when the label and all the buttons already agree with the state that is announced.
    if (changedAnswer && !waiting && !answer.isEmpty()) {
        Announce(AnswerLabel);
    }
}

} // namespace Quorvel
