// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevuePractice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "UQuorvelRevueColours.h"
#include "UQuorvelRevueControls.h"
#include "UQuorvelRevueModel.h"
#include "UQuorvelRevueSentences.h"

namespace Quorvel {

// Builds the practice panel and keeps it in step with the model's practising activity, which holds
// the questions, the answers and the refutation line. A button press goes to the activity or, for
// the end button, to the model; the panel changes none of its own texts in answer. The activity's
// changed signal runs ShowState, which reads everything afresh and sets texts, colours and enabled
// states. Two further signals have the question or the answer announced, so an ordinary refresh
// repeats nothing aloud. Entered must be called when the panel is shown, since the constructor
// fills in no state and the players' names are set there alone.
TQuorvelRevuePractice::TQuorvelRevuePractice(TQuorvelRevueModel* Shown) : Model(Shown) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 0, 0, 0);
    TitleLabel = AddTextLabel(layout, 15, true);
    ColoursLabel = AddTextLabel(layout, 12, false);
    QuestionLabel = AddNotice(layout, 15, false);
    AnswerLabel = AddNotice(layout, 15, true);
    // Room kept for several lines, with the text held at the top, so that going from an empty
    // answer to a short one does not push the buttons down.
    AnswerLabel->setMinimumHeight(66);
    AnswerLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* hint = AddTextLabel(layout, 12, false);
    hint->setText(QString::fromUtf8(
        "Cliquez sur une colonne du plateau, ou tapez son chiffre de 1 à 7. Vous pouvez "
        "essayer autant de fois que vous voulez ; seul le premier essai compte."));
    hint->setForegroundRole(QPalette::PlaceholderText);
    auto* buttons = new QHBoxLayout;
    SolutionBtn = new QPushButton("So&lution");
    SolutionBtn->setToolTip("Montrer les meilleures colonnes");
    NextBtn = new QPushButton("Sui&vante");
    NextBtn->setToolTip("Passer à la faute suivante");
    EndBtn = new QPushButton("&Terminer");
    EndBtn->setToolTip(QString::fromUtf8("Revenir à l'analyse (Échap)"));
    for (QPushButton* button : {SolutionBtn, NextBtn, EndBtn}) {
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    auto* more = new QHBoxLayout;
    WhyBtn = new QPushButton(QString::fromUtf8("&Pourquoi\u00a0?"));
    WhyBtn->setToolTip(QString::fromUtf8("Jouer sur le plateau la réfutation de la colonne "
                                         "essayée"));
    RetryBtn = new QPushButton("&Reprendre les fautes");
    RetryBtn->setToolTip(QString::fromUtf8("Poser de nouveau les questions manquées au "
                                           "premier essai"));
    more->addWidget(WhyBtn);
    // By is the number of balls to step, -1 back or 1 on, the same two values ShowState passes to
    // CanStepLine.
    Steps = AddLineSteps(more, this, "Refutation",
                         [this](int By) { Model->PracticeActivity().StepLine(By); });
    more->addWidget(RetryBtn);
    more->addStretch();
    layout->addLayout(more);
    WhyLabel = AddTextLabel(layout, 13, false);
    // The state before any question: ShowState is not run here, so without these two lines both
    // buttons would look usable until Entered.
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
    TQuorvelRevuePractising& practising = Model->PracticeActivity();
    connect(SolutionBtn, &QPushButton::clicked, this,
            [this] { Model->PracticeActivity().ShowSolution(); });
    connect(NextBtn, &QPushButton::clicked, this, [this] { Model->PracticeActivity().Next(); });
    connect(EndBtn, &QPushButton::clicked, Model, &TQuorvelRevueModel::LeaveMode);
    connect(WhyBtn, &QPushButton::clicked, this, [this] { Model->PracticeActivity().Why(); });
    // Retry runs before the focus moves because at the end of a practice ShowState has disabled
    // NextBtn, and a disabled button cannot take the focus. The focus has to go somewhere else
    // anyway: RetryBtn is hidden as soon as CanRetry says no.
    connect(RetryBtn, &QPushButton::clicked, this, [this] {
        Model->PracticeActivity().Retry();
        NextBtn->setFocus();
    });
    // The only route by which the activity's state reaches the widgets once the panel is shown.
    connect(&practising, &TQuorvelRevueActivity::changed, this, &TQuorvelRevuePractice::ShowState);
    connect(&practising, &TQuorvelRevuePractising::questionToAnnounce, this,
            [this] { Announce(QuestionLabel); });
    connect(&practising, &TQuorvelRevuePractising::answerToAnnounce, this,
            [this] { Announce(AnswerLabel); });
}

const TPractice& TQuorvelRevuePractice::Questions() const {
    return Model->PracticeActivity().Questions();
}

// ShowState comes before the announcement, which speaks for the label and so needs the new
// question in it. When the practice is already over NextBtn is disabled, and the focus goes to
// EndBtn.
void TQuorvelRevuePractice::Entered() {
    ColoursLabel->setText(ColoursText(Model->PlayerName(1), Model->PlayerName(2)));
    ShowState();
    Announce(QuestionLabel);
    (Model->PracticeActivity().Over() ? EndBtn : NextBtn)->setFocus();
}

// What the activity says, shown.
void TQuorvelRevuePractice::ShowState() {
    const TQuorvelRevuePractising& practising = Model->PracticeActivity();
    // Read from the buttons before they are updated below: both are disabled together only by the
    // last two setEnabled calls of an earlier pass, so they serve as the memory of whether the end
    // was already shown. Moving this line under those calls would make wasOver equal to Over, and
    // the focus would never move.
    const bool wasOver = !NextBtn->isEnabled() && !SolutionBtn->isEnabled();
    TitleLabel->setText(practising.Title());
    QuestionLabel->setText(practising.Question());
    AnswerLabel->setText(practising.Answer());
    if (practising.AnswerKind() == TAnswerKind::Refused) {
        AnswerLabel->setStyleSheet(QString()); // the solution, or nothing
    } else {
        // The words say it; the colour only helps the eye.
        const QColor colour =
            ReadableOn(practising.AnswerKind() == TAnswerKind::Wrong ? QColor(0xb3, 0x26, 0x1e)
                                                                     : QColor(0x1b, 0x7a, 0x3a),
                       palette().color(QPalette::Window));
        AnswerLabel->setStyleSheet(QString("color:%1;").arg(colour.name()));
    }
    WhyLabel->setText(practising.WhyText());
    WhyBtn->setEnabled(practising.CanWhy());
    // The stepping buttons are for a refutation under way; at the summary they go, even if the
    // line had been started.
    const bool stepped = practising.RefutationLine().Started() && !practising.Over();
    for (QWidget* step : {static_cast<QWidget*>(Steps.Back), static_cast<QWidget*>(Steps.Where),
                          static_cast<QWidget*>(Steps.On)}) {
        step->setVisible(stepped);
    }
    // A null line stands for nothing to step through, in agreement with the hidden buttons.
    ShowLineSteps(Steps, stepped ? &practising.RefutationLine() : nullptr,
                  practising.CanStepLine(-1), practising.CanStepLine(1));
    RetryBtn->setVisible(practising.CanRetry());
    SolutionBtn->setEnabled(!practising.Over());
    NextBtn->setEnabled(!practising.Over());
    // Only the pass that reaches the end moves the focus. After the last question NextBtn was
    // still enabled, so wasOver is false and EndBtn takes the focus; a second change at the
    // summary finds wasOver true and leaves the focus where the user put it. A hidden panel does
    // not take it at all.
    if (practising.Over() && !wasOver && isVisible()) {
        EndBtn->setFocus();
    }
}

} // namespace Quorvel
