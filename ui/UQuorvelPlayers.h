// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The players dialog: two names, "&Ok" or "&Annuler". Created once and reused.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Quorvel {

class TPlayersForm : public QDialog {
    Q_OBJECT
public:
    explicit TPlayersForm(QWidget* Parent);

    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPushButton* Button1;
    QPushButton* Button2;
    bool Accepted = false; // closed with "&Ok"

    void FormShow();
    void FormKeyDown(QKeyEvent* Event);
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
};

extern TPlayersForm* PlayersForm;

} // namespace Quorvel
