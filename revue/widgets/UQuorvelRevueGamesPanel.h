// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The panel of "Mes parties" beside the board: who is at the keyboard, the search by name,
// the sort, the list of the games kept, and the commands to open one or remove it from the
// library. It shows the games activity and asks it to change, nothing more.

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace Quorvel {

class TQuorvelRevueModel;

// The columns of the list of games.
enum TGameListColumn { GameNamesColumn, GameDateColumn, GameResultColumn, GameAccuracyColumn };

class TQuorvelRevueGamesPanel : public QWidget {
    Q_OBJECT
public:
    explicit TQuorvelRevueGamesPanel(TQuorvelRevueModel* Shown);

    void Entered(); // the mode has just started: the focus on the search
    QWidget* FirstControl() const;
    QWidget* LastControl() const;
    // Wide enough for the list's four columns whole, where the screen has room.
    QSize sizeHint() const override { return {480, QWidget::sizeHint().height()}; }

signals:
    void ChangeKeyboardName();
    void GameOpened(); // from the list, into the review

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ShowState();

    TQuorvelRevueModel* Model;
    QLabel* TitleLabel = nullptr;
    QLabel* KeyboardLabel = nullptr;
    QPushButton* KeyboardBtn = nullptr;
    QLineEdit* SearchEdit = nullptr;
    QComboBox* SortCombo = nullptr;
    QTreeWidget* GameList = nullptr;
    QLabel* EmptyLabel = nullptr;
    QPushButton* OpenGameBtn = nullptr;
    QPushButton* RemoveBtn = nullptr;
    QPushButton* RefreshBtn = nullptr;
    QPushButton* BackBtn = nullptr;
};

} // namespace Quorvel
