// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueGames.h"

#include "UQuorvelReport.h"
#include "UQuorvelRevueModel.h"
#include "UQuorvelRevueSentences.h"

namespace Quorvel {

namespace {

// Holds a snapshot of the library's games and words it for the list, the board and the screen
// reader. Refresh is what fills Listed, Accuracies and Tried; a changed search or sort and a
// successful removal go through it, and End empties them. Current is an index into Listed or -1,
// so it is reset whenever the list is replaced. The text methods that take an Index do not check
// it: callers pass 0 to Count() - 1.
QString Shown(const TLibraryGame& Game, int Player) {
    return QString::fromStdString(
        DisplayName(Player == 1 ? Game.Game.Player1Name : Game.Game.Player2Name, Player));
}

} // namespace

TRevueMode TQuorvelRevueGames::Mode() const {
    return TRevueMode::Library;
}

void TQuorvelRevueGames::BuildScene(TBoardScene& Scene) const {
    // With nothing selected, Text alone is set; the position and the names stay as the caller left
    // them.
    if (Current < 0) {
        Scene.Text = EmptyText();
        return;
    }
    const TLibraryGame& game = Listed[static_cast<std::size_t>(Current)];
    Scene.Names[0] = Shown(game, 1);
    Scene.Names[1] = Shown(game, 2);
    const int moves = static_cast<int>(game.Game.Moves.size());
    Scene.Position = PositionAfter(game.Game, moves);
    // back() on an empty vector is undefined, so a game without moves takes 0, which marks no
    // ball.
    Scene.LastColumn = moves > 0 ? game.Game.Moves.back() : 0;
    // Set for a win by either player; with another result there is no four to mark.
    Scene.Four = game.Result == TReviewResult::Player1 || game.Result == TReviewResult::Player2;
    Scene.Text = RowSentence(Current);
}

// Searched and Query are kept, so the next Refresh lists by the same name and sort. No changed()
// is emitted, as the activity is no longer shown.
void TQuorvelRevueGames::End() {
    Listed.clear();
    Accuracies.clear();
    Tried.clear();
    Current = -1;
}

void TQuorvelRevueGames::Refresh() {
    TQuorvelRevueRecords& records = Model.Records();
    // The Id is read before Listed is cleared, because the row may not survive the new reading; 0
    // stands for no selection.
    const std::int64_t selected = Current >= 0 ? Listed[static_cast<std::size_t>(Current)].Id : 0;
    Listed.clear();
    Accuracies.clear();
    Tried.clear();
    Current = -1;
    Keyboard = records.KeyboardName();
    if (records.Usable()) {
        // The three reads share one try: if Tries throws, the games and accuracies already
        // assigned stay, and the error goes to the status line.
        try {
            // The query gets the trimmed name while Searched keeps the text as typed, which
            // Search() returns.
            Query.Name = Searched.trimmed().toStdString();
            Listed = records.Library().Games(Query);
            if (!Keyboard.isEmpty()) {
                Accuracies = records.Library().AccuracyOverTime(Keyboard.toStdString());
                Tried = records.Library().Tries(Keyboard.toStdString());
            }
        } catch (const ELibraryError& Error) {
            emit message(QString::fromStdString(Error.what()));
        }
    }
    // Found again by Id, not by row: a game selected at row 2 is at row 3 once another is listed
    // above it.
    for (std::size_t i = 0; i < Listed.size(); ++i) {
        if (Listed[i].Id == selected) {
            Current = static_cast<int>(i);
        }
    }
    // The selected game may have been removed or filtered out; the first row takes over, and an
    // empty list keeps -1.
    if (Current < 0 && !Listed.empty()) {
        Current = 0;
    }
    emit changed();
}

void TQuorvelRevueGames::SetSearch(const QString& Name) {
    if (Name != Searched) {
        Searched = Name;
        Refresh();
    }
}

void TQuorvelRevueGames::SetSort(TLibrarySort Sort) {
    if (Sort != Query.Sort) {
        Query.Sort = Sort;
        Refresh();
    }
}

void TQuorvelRevueGames::Select(int Index) {
    // An index outside the list clears the selection instead of being clamped: with 5 games,
    // Select(5) gives -1.
    const int selected = Index >= 0 && Index < Count() ? Index : -1;
    if (selected != Current) {
        Current = selected;
        emit changed();
    }
}

bool TQuorvelRevueGames::OpenSelected() {
    if (Current < 0) {
        return false;
    }
    return Model.OpenRecorded(Listed[static_cast<std::size_t>(Current)].Game);
}

bool TQuorvelRevueGames::RemoveSelected() {
    if (Current < 0) {
        return false;
    }
    const TLibraryGame& game = Listed[static_cast<std::size_t>(Current)];
    const QString question =
        QString::fromUtf8("Retirer de la bibliothèque la partie %1 du %2 ? Son fichier .QRV, "
                          "s'il y en a un, reste où il est.")
            .arg(NamesText(Current), DateText(Current));
    // An unset ConfirmRemove counts as a yes; the test also keeps an empty std::function from
    // being called, which would throw.
    if (ConfirmRemove && !ConfirmRemove(question)) {
        return false;
    }
    try {
        Model.Records().Library().RemoveGame(game.Id);
    } catch (const ELibraryError& Error) {
        emit message(QString::fromStdString(Error.what()));
        // The list is left as it was, since Refresh has not run.
        return false;
    }
    emit message(QString::fromUtf8("Partie retirée de la bibliothèque"));
    // Comes last because it clears Listed, and game refers to an element of it. The removed Id is
    // then no longer found, so the selection moves to the first row, if there is one.
    Refresh();
    return true;
}

QString TQuorvelRevueGames::NamesText(int Index) const {
    const TLibraryGame& game = Listed[static_cast<std::size_t>(Index)];
    return Shown(game, 1) + QString::fromUtf8(" – ") + Shown(game, 2);
}

QString TQuorvelRevueGames::DateText(int Index) const {
    return RecordedDate(Listed[static_cast<std::size_t>(Index)].FirstRecorded);
}

QString TQuorvelRevueGames::ShortDateText(int Index) const {
    return RecordedDate(Listed[static_cast<std::size_t>(Index)].FirstRecorded, true);
}

QString TQuorvelRevueGames::ResultText(int Index) const {
    return QString::fromStdString(
        ResultSentence(StartReview(Listed[static_cast<std::size_t>(Index)].Game)));
}

QString TQuorvelRevueGames::AccuracyText(int Index) const {
    const TLibraryGame& game = Listed[static_cast<std::size_t>(Index)];
    // "non analysée" needs both values missing; with one present, both go through the formatter.
    if (!game.Accuracy[0] && !game.Accuracy[1]) {
        return QString::fromUtf8("non analysée");
    }
    // Quorvel:: is required: inside the class, the member of the same name hides the free
    // function.
    return QString::fromStdString(Quorvel::AccuracyText(game.Accuracy[0])) +
           QString::fromUtf8(" – ") +
           QString::fromStdString(Quorvel::AccuracyText(game.Accuracy[1]));
}

QString TQuorvelRevueGames::RowSentence(int Index) const {
    const TLibraryGame& game = Listed[static_cast<std::size_t>(Index)];
    QString text =
        NamesText(Index) + QString::fromUtf8(", du ") + DateText(Index) + " : " + ResultText(Index);
    if (game.Accuracy[0] || game.Accuracy[1]) {
        // One arg call for the four values, so a name containing "%3" is left as written.
        text += QString::fromUtf8(" ; précision de %1\u00a0: %2, de %3\u00a0: %4")
                    .arg(Shown(game, 1),
                         QString::fromStdString(Quorvel::AccuracyText(game.Accuracy[0])),
                         Shown(game, 2),
                         QString::fromStdString(Quorvel::AccuracyText(game.Accuracy[1])));
    } else {
        text += QString::fromUtf8(" ; pas encore analysée");
    }
    return text;
}

QString TQuorvelRevueGames::EmptyText() const {
    // Checked before the search, because an unusable library gives an empty list whatever name was
    // typed.
    if (!Model.Records().Usable()) {
        return QString::fromUtf8("Bibliothèque de parties indisponible");
    }
    // Trimmed as in Refresh, so a search made of spaces counts as no search.
    if (!Searched.trimmed().isEmpty()) {
        return QString::fromUtf8("Aucune partie enregistrée avec « %1 »").arg(Searched.trimmed());
    }
    return QString::fromUtf8("Aucune partie enregistrée : chaque partie ouverte ou jouée ici "
                             "s'ajoute à la liste.");
}

QString TQuorvelRevueGames::KeyboardText() const {
    return Keyboard.isEmpty() ? QString::fromUtf8("Personne n'est nommé à ce clavier")
                              : QString::fromUtf8("À ce clavier : ") + Keyboard;
}

QString TQuorvelRevueGames::ProgressText() const {
    if (Keyboard.isEmpty()) {
        return QString::fromUtf8("Nommez qui joue à ce clavier pour suivre ses progrès.");
    }
    QString text = QString::fromUtf8("Progrès de %1 : ").arg(Keyboard);
    if (Accuracies.empty()) {
        text += QString::fromUtf8("aucune partie analysée");
    } else {
        // The noun and the participle agree separately: one point gives "1 partie analysée", three
        // give "3 parties analysées". The points run oldest first, so back() is the latest game.
        text += QString::fromUtf8("%1 analysée%2, précision %3 à la dernière")
                    .arg(Accuracies.size() == 1
                             ? QString::fromUtf8("1 partie")
                             : QString::fromUtf8("%1 parties").arg(Accuracies.size()))
                    .arg(Accuracies.size() == 1 ? "" : "s")
                    .arg(QString::fromStdString(Quorvel::AccuracyText(Accuracies.back().Accuracy)));
    }
    if (Tried.empty()) {
        text += QString::fromUtf8(" ; aucun problème tenté");
    } else {
        text +=
            QString::fromUtf8(" ; %1, classement %2")
                .arg(Tried.size() == 1 ? QString::fromUtf8("1 problème tenté")
                                       : QString::fromUtf8("%1 problèmes tentés").arg(Tried.size()))
                .arg(qRound(Tried.back().RatingAfter.Rating));
    }
    return text;
}

} // namespace Quorvel
