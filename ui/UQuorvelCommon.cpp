// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelCommon.h"

#include <QCompleter>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringDecoder>
#include <QStringEncoder>

namespace Quorvel {

QString ChosenFile(QFileDialog* Dialog) {
    const QList<QLineEdit*> edits = Dialog->findChildren<QLineEdit*>();
    for (QLineEdit* edit : edits) {
        if (edit->completer()) {
            edit->completer()->setWidget(edit);
        }
    }
    const bool accepted = Dialog->exec() == QDialog::Accepted;
    // A name typed before its folder was read finds no completion; once the folder is read,
    // the completer tries again and opens its list wherever its line is, even with the
    // dialog closed, and that list would swallow the next click on the board. Without a
    // line the completer tries nothing (it also hides its list); the line is given back
    // above, as the line itself does when it takes the focus.
    for (QLineEdit* edit : edits) {
        if (edit->completer()) {
            edit->completer()->setWidget(nullptr);
        }
    }
    return accepted ? Dialog->selectedFiles().value(0) : QString();
}

QFont WindowFont(int PixelHeight, bool Bold) {
    QFont font("MS Sans Serif");
    font.setPixelSize(PixelHeight);
    font.setBold(Bold);
    return font;
}

QString FromName(const std::string& Name) {
    QStringDecoder decoder("windows-1252");
    return decoder(QByteArrayView(Name.data(), static_cast<qsizetype>(Name.size())));
}

std::string ToName(const QString& Text) {
    QStringEncoder encoder("windows-1252");
    std::string name;
    for (const char32_t ch : Text.toUcs4()) {
        const QString one = QString::fromUcs4(&ch, 1);
        const QByteArray bytes = encoder(one);
        // The encoder substitutes silently for some characters: trust only a round trip.
        const bool kept = bytes.size() == 1 && FromName(std::string(1, bytes.front())) == one;
        name += kept ? bytes.front() : '?';
        encoder.resetState();
    }
    return name;
}

QString ApplicationTitle() {
    const QString base =
        QFileInfo(QCoreApplication::applicationFilePath()).fileName().section('.', 0, 0);
    return base.left(1) + base.mid(1).toLower();
}

} // namespace Quorvel
