// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueKeyboard.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "UQuorvelRevueModel.h"

namespace Quorvel {

// Runs one modal dialog on the stack and returns true only when the user accepts and the model
// takes the name. The layout hands its widgets to the dialog, which deletes them on return, so the
// text is read while the dialog still lives. Cancel or Escape leaves the model untouched.
bool AskKeyboardName(QWidget* Parent, TQuorvelRevueModel& Model) {
    QDialog dialog(Parent);
    dialog.setObjectName("KeyboardDialog");
    dialog.setWindowTitle(QString::fromUtf8("Joueur au clavier"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* question = new QLabel(QString::fromUtf8("Qui joue à ce clavier ?"));
    QFont bold = question->font();
    bold.setBold(true);
    question->setFont(bold);
    layout->addWidget(question);
    auto* why = new QLabel(QString::fromUtf8(
        "Vos parties, votre précision et votre classement aux problèmes seront suivis sous ce "
        "nom. Il se change dans «\u00a0Mes parties\u00a0»."));
    why->setWordWrap(true);
    layout->addWidget(why);
    auto* label = new QLabel(QString::fromUtf8("&Nom :"));
    auto* name = new QLineEdit(Model.KeyboardName());
    name->setObjectName("KeyboardName");
    name->setAccessibleName(QString::fromUtf8("Nom du joueur au clavier"));
    name->setMaxLength(25); // as a saved game's name
    label->setBuddy(name);
    layout->addWidget(label);
    layout->addWidget(name);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8("&Retenir"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("Plus &tard"));
    layout->addWidget(buttons);
    // Blanks do not count as a name: "  " trims to an empty string and keeps the accept button
    // disabled. The captures by reference hold because exec() returns before these locals go.
    const auto filled = [&] {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(!name->text().trimmed().isEmpty());
    };
    // Called once by hand, since textChanged fires only on a later edit and the field may start
    // empty.
    filled();
    QObject::connect(name, &QLineEdit::textChanged, &dialog, filled);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    name->setFocus();
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    return Model.SetKeyboardName(name->text());
}

} // namespace Quorvel
