// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// "Mes parties": the games the library keeps, searched by name and sorted by date or
// précision, the board showing the one selected as it ended; one opens into the review (at
// once when its review is recorded) or leaves the library after a question, its file
// untouched. With them, the précision and the puzzle rating of who is at the keyboard.

#include <QString>

#include <functional>
#include <vector>

#include "UQuorvelLibrary.h"
#include "UQuorvelRevueActivity.h"

namespace Quorvel {

class TQuorvelRevueGames : public TQuorvelRevueActivity {
    Q_OBJECT
public:
    explicit TQuorvelRevueGames(TQuorvelRevueModel& Owner) : TQuorvelRevueActivity(Owner) {}

    TRevueMode Mode() const override;
    void ColumnChosen(int) override {} // the board only shows the game selected
    void BuildScene(TBoardScene& Scene) const override;
    void End() override;

    // Reads the list again, as the search and the sort say: another window may have
    // recorded a game since. The selection stays on the same game while it is listed.
    void Refresh();
    void SetSearch(const QString& Name);
    void SetSort(TLibrarySort Sort);
    const QString& Search() const { return Searched; }
    TLibrarySort Sort() const { return Query.Sort; }

    const std::vector<TLibraryGame>& Games() const { return Listed; }
    int Count() const { return static_cast<int>(Listed.size()); }
    int Selected() const { return Current; } // 0..Count-1, -1 for none
    void Select(int Index);
    // Into the review; false when nothing is selected or the user kept a continued game.
    bool OpenSelected();
    // After ConfirmRemove's yes; the game's file, if any, is not touched.
    bool RemoveSelected();
    std::function<bool(const QString& Question)> ConfirmRemove;

    // The précision and the puzzle rating of who is at the keyboard, oldest first.
    const std::vector<TAccuracyPoint>& AccuracyPoints() const { return Accuracies; }
    const std::vector<TPuzzleTry>& TryPoints() const { return Tried; }

    // The words of the list: "Zoé – Marc", "12 décembre 2026", "Zoé gagne au coup 21",
    // "87,5 % – 40 %", and the whole row for a screen reader.
    QString NamesText(int Index) const;
    QString DateText(int Index) const;
    QString ShortDateText(int Index) const; // "12 déc. 2026", for the list's column
    QString ResultText(int Index) const;
    QString AccuracyText(int Index) const;
    QString RowSentence(int Index) const;
    QString EmptyText() const;    // what the list says when it lists nothing
    QString KeyboardText() const; // "À ce clavier : Zoé"
    QString ProgressText() const; // the chart's summary, for a screen reader

private:
    TLibraryQuery Query;
    QString Searched;
    QString Keyboard;
    std::vector<TLibraryGame> Listed;
    std::vector<TAccuracyPoint> Accuracies;
    std::vector<TPuzzleTry> Tried;
    int Current = -1;
};

} // namespace Quorvel
