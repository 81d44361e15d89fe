// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueControls.h"

#include <QAccessible>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>

#include "UQuorvelCommon.h"
#include "UQuorvelRevueLine.h"
#include "UQuorvelRevueSentences.h"

namespace Quorvel {

// Builds the pieces the review window's panels share: text labels, spoken notices, modal boxes and
// the buttons that step through a line. AddLineSteps creates the step controls and wires them to a
// callback; ShowLineSteps then sets their state whenever the line changes.
QString RevueFileFilter() {
    // Matched without regard to case, as the file type's glob is.
    return QString::fromUtf8("Parties de Quorvel (*.QRV)");
}

// Plain text, so that a name holding "<" is shown as typed. The label is made without a parent;
// the layout's widget becomes its owner.
QLabel* AddTextLabel(QLayout* Layout, int PixelHeight, bool Bold) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(WindowFont(PixelHeight, Bold));
    Layout->addWidget(label);
    return label;
}

QLabel* AddNotice(QLayout* Layout, int PixelHeight, bool Bold) {
    QLabel* label = AddTextLabel(Layout, PixelHeight, Bold);
    label->setProperty(NoticeProperty, true);
    return label;
}

// Set the text first: a changed text does not send this event by itself.
void Announce(QLabel* Notice) {
    QAccessibleEvent shown(Notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

// Blocks until the box is closed. "Fichier illisible" gains a full stop; a text ending in "." or
// "!" does not. The empty test comes first because back() needs a character.
void ShowErrorBox(QWidget* Parent, const QString& Text) {
    // As the game says it: a full stop ends the text unless its last character sorts before
    // one.
    QMessageBox box(QMessageBox::Critical, QString(RevueTitle),
                    FrenchSpaces(!Text.isEmpty() && Text.back() > QChar('.') ? Text + '.' : Text),
                    QMessageBox::Ok, Parent);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    box.exec();
}

bool ConfirmBox(QWidget* Parent, const QString& Question, const QString& GoOn) {
    QMessageBox box(QMessageBox::Question, QString(RevueTitle), FrenchSpaces(Question),
                    QMessageBox::NoButton, Parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* goOn = box.addButton(GoOn, QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton("Annuler", QMessageBox::RejectRole);
    box.setDefaultButton(cancel); // Enter keeps what would be lost
    // Escape or closing the box counts as "Annuler", so the answer is then false.
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == goOn;
}

// Step is copied into each connection, so the caller may pass a temporary. Panel is the
// connections' context: they end when it is destroyed.
TLineSteps AddLineSteps(QBoxLayout* Layout, QWidget* Panel, const QString& Prefix,
                        const std::function<void(int)>& Step) {
    TLineSteps steps;
    steps.Back = new QPushButton(QString::fromUtf8("◀"));
    steps.Back->setObjectName(Prefix + "BackBtn");
    steps.Back->setToolTip(QString::fromUtf8("Une boule de la suite en moins (Ctrl+Gauche)"));
    steps.Back->setAccessibleName(QString::fromUtf8("Une boule de la suite en moins"));
    steps.Where = new QLabel;
    steps.Where->setObjectName(Prefix + "StepLabel");
    steps.Where->setTextFormat(Qt::PlainText);
    steps.Where->setFont(WindowFont(12, false));
    steps.Where->setAlignment(Qt::AlignCenter);
    // Its room kept for the longest: stepping never moves the buttons.
    steps.Where->setFixedWidth(steps.Where->fontMetrics().horizontalAdvance("42/42…") + 2);
    steps.On = new QPushButton(QString::fromUtf8("▶"));
    steps.On->setObjectName(Prefix + "OnBtn");
    steps.On->setToolTip(QString::fromUtf8("Une boule de la suite en plus (Ctrl+Droite)"));
    steps.On->setAccessibleName(QString::fromUtf8("Une boule de la suite en plus"));
    for (QPushButton* button : {steps.Back, steps.On}) {
        button->setMaximumWidth(30);
    }
    Layout->addWidget(steps.Back);
    Layout->addWidget(steps.Where);
    Layout->addWidget(steps.On);
    QObject::connect(steps.Back, &QPushButton::clicked, Panel, [Step] { Step(-1); });
    QObject::connect(steps.On, &QPushButton::clicked, Panel, [Step] { Step(1); });
    // The keys call Step even while ShowLineSteps has the buttons disabled, so Step itself must
    // deal with a step past either end. If two visible panels of one window had these shortcuts,
    // the keys would be ambiguous and neither would be activated.
    for (const auto& [key, by] : {std::pair{Qt::Key_Left, -1}, std::pair{Qt::Key_Right, 1}}) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::ControlModifier | key), Panel);
        shortcut->setAutoRepeat(true);
        QObject::connect(shortcut, &QShortcut::activated, Panel, [Step, by = by] { Step(by); });
    }
    return steps;
}

void ShowLineSteps(const TLineSteps& Steps, const TQuorvelRevueLine* Line, bool CanBack,
                   bool CanOn) {
    Steps.Back->setEnabled(CanBack);
    Steps.On->setEnabled(CanOn);
    Steps.Where->setText(Line ? LineStepText(*Line) : QString());
    Steps.Where->setVisible(Line != nullptr); // its room back to the words beside it
    // The short form on the label reads poorly aloud, so the tooltip and the accessible name get
    // it in words.
    const QString words = Line ? LineStepWords(*Line) : QString();
    Steps.Where->setToolTip(words);
    Steps.Where->setAccessibleName(words);
}

} // namespace Quorvel
