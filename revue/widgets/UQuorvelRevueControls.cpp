// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueControls.h"

#include <QAccessible>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>

#include "UQuorvelCommon.h"
#include "UQuorvelRevueSentences.h"

namespace Quorvel {

QString RevueFileFilter() {
    // Matched without regard to case, as the file type's glob is.
    return QString::fromUtf8("Parties de Quorvel (*.QRV)");
}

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

void Announce(QLabel* Notice) {
    QAccessibleEvent shown(Notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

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
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == goOn;
}

} // namespace Quorvel
