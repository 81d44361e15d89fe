// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelPlayers.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "UQuorvelGlobals.h"
#include "UQuorvelMain.h"

namespace Quorvel {

TPlayersForm* PlayersForm = nullptr;

TPlayersForm::TPlayersForm(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("PlayersForm");
    setWindowTitle("Joueurs");
    setFixedSize(355, 88);
    setFont(WindowFont(11, false));

    const auto addLabel = [this](const QString& Caption, int Top) {
        auto* label = new QLabel(Caption, this);
        label->setGeometry(8, Top, 50, 13);
        label->setFont(WindowFont(11, true));
        return label;
    };
    const auto addEdit = [this](int Top) {
        auto* edit = new QLineEdit(this);
        edit->setGeometry(64, Top, 161, 21);
        edit->setMaxLength(static_cast<int>(MaxNameLength));
        return edit;
    };
    const auto addButton = [this](const QString& Caption, int Top) {
        auto* button = new QPushButton(Caption, this);
        button->setGeometry(264, Top, 75, 25);
        button->setFont(WindowFont(11, true));
        button->setAutoDefault(false); // neither is the default button
        return button;
    };
    Label1 = addLabel("Joueur 1", 30);
    Label2 = addLabel("Joueur 2", 54);
    Edit1 = addEdit(24);
    Edit2 = addEdit(48);
    // Names the edits for screen readers; the captions have no shortcut letter to take.
    Label1->setBuddy(Edit1);
    Label2->setBuddy(Edit2);
    Button1 = addButton("&Ok", 16);
    Button2 = addButton("&Annuler", 48);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Button1);
    setTabOrder(Button1, Button2);
    connect(Button1, &QPushButton::clicked, this, &TPlayersForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TPlayersForm::Button2Click);

    // Centred on the screen the first time; an explicit position also keeps Qt from
    // re-centring it later, so it reopens wherever the user left it.
    const QRect screen = this->screen()->availableGeometry();
    move(screen.center() - QPoint(width() / 2, height() / 2));
}

void TPlayersForm::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    if (!Event->spontaneous()) {
        FormShow();
    }
}

void TPlayersForm::FormShow() {
    Accepted = false;
    Edit1->setFocus(Qt::TabFocusReason);
    Edit1->selectAll();
}

void TPlayersForm::keyPressEvent(QKeyEvent* Event) {
    FormKeyDown(Event);
}

void TPlayersForm::FormKeyDown(QKeyEvent* Event) {
    const bool enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    if (Event->key() == Qt::Key_Escape) {
        close();
    } else if (enter) {
        // Enter presses a focused button, like Space; in an edit it accepts nothing.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
        }
    } else {
        QDialog::keyPressEvent(Event);
    }
}

void TPlayersForm::Button1Click() {
    Accepted = true;
    close();
}

void TPlayersForm::Button2Click() {
    close();
}

} // namespace Quorvel
