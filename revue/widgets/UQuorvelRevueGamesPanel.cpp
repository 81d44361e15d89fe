// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueGamesPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "UQuorvelRevueControls.h"
#include "UQuorvelRevueModel.h"

namespace Quorvel {

namespace {

// The sorts, in the order of the box.
constexpr TLibrarySort Sorts[] = {TLibrarySort::NewestFirst, TLibrarySort::OldestFirst,
                                  TLibrarySort::BestAccuracyFirst};

} // namespace

// Each control hands its input to the model's games activity, and the activity's changed signal
// brings ShowState back to redraw the panel from it. The widgets are built first and connected
// last, so filling them here sends nothing to the activity. The panel shows no games until Entered
// or a change calls ShowState.
TQuorvelRevueGamesPanel::TQuorvelRevueGamesPanel(TQuorvelRevueModel* Shown) : Model(Shown) {
    setObjectName("GamesPanel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 0, 0, 0);
    layout->setSpacing(4);
    TitleLabel = AddTextLabel(layout, 15, true);
    TitleLabel->setText("Mes parties");
    auto* keyboard = new QHBoxLayout;
    KeyboardLabel = new QLabel;
    KeyboardLabel->setObjectName("KeyboardLabel");
    KeyboardLabel->setWordWrap(true);
    KeyboardBtn = new QPushButton(QString::fromUtf8("&Changer…"));
    KeyboardBtn->setObjectName("KeyboardBtn");
    KeyboardBtn->setAccessibleName(QString::fromUtf8("Changer le joueur au clavier"));
    KeyboardBtn->setToolTip(QString::fromUtf8("Dire qui joue à ce clavier"));
    keyboard->addWidget(KeyboardLabel, 1);
    keyboard->addWidget(KeyboardBtn);
    layout->addLayout(keyboard);

    auto* find = new QHBoxLayout;
    // The letters after "&" are Alt shortcuts and must differ within the panel: C, H, T, O, R and
    // A are taken, which leaves "Retour" without one. A label's letter moves the focus to its
    // buddy.
    auto* searchLabel = new QLabel(QString::fromUtf8("C&hercher :"));
    SearchEdit = new QLineEdit;
    SearchEdit->setObjectName("SearchEdit");
    SearchEdit->setAccessibleName(QString::fromUtf8("Chercher un joueur"));
    SearchEdit->setPlaceholderText(QString::fromUtf8("nom d'un joueur"));
    SearchEdit->setClearButtonEnabled(true);
    searchLabel->setBuddy(SearchEdit);
    auto* sortLabel = new QLabel(QString::fromUtf8("&Trier :"));
    SortCombo = new QComboBox;
    SortCombo->setObjectName("SortCombo");
    SortCombo->setAccessibleName(QString::fromUtf8("Ordre des parties"));
    // In the order of Sorts, since the index of an item picks its sort: the third item, index 2,
    // gives BestAccuracyFirst. The first item added becomes current and emits currentIndexChanged,
    // which nothing listens to yet.
    SortCombo->addItems({QString::fromUtf8("les plus récentes"),
                         QString::fromUtf8("les plus anciennes"),
                         QString::fromUtf8("la meilleure précision")});
    sortLabel->setBuddy(SortCombo);
    find->addWidget(searchLabel);
    find->addWidget(SearchEdit, 1);
    find->addWidget(sortLabel);
    find->addWidget(SortCombo);
    layout->addLayout(find);

    GameList = new QTreeWidget;
    GameList->setObjectName("GameList");
    GameList->setAccessibleName("Parties enregistrées");
    GameList->setColumnCount(4);
    GameList->setHeaderLabels(
        {"Joueurs", "Date", QString::fromUtf8("Résultat"), QString::fromUtf8("Précision")});
    GameList->setRootIsDecorated(false);
    GameList->setUniformRowHeights(true);
    GameList->setAllColumnsShowFocus(true);
    GameList->setSelectionMode(QAbstractItemView::SingleSelection);
    GameList->setTextElideMode(Qt::ElideRight);
    // The date and the précision whole; the names and the result share the rest, cut
    // where they must, whole in each row's tooltip.
    GameList->header()->setStretchLastSection(false);
    GameList->header()->setSectionResizeMode(GameNamesColumn, QHeaderView::Stretch);
    GameList->header()->setSectionResizeMode(GameDateColumn, QHeaderView::ResizeToContents);
    GameList->header()->setSectionResizeMode(GameResultColumn, QHeaderView::Stretch);
    GameList->header()->setSectionResizeMode(GameAccuracyColumn, QHeaderView::ResizeToContents);
    layout->addWidget(GameList, 1);
    // Sits under the list and is visible only while the list is empty.
    EmptyLabel = AddTextLabel(layout, 13, false);
    EmptyLabel->setObjectName("GamesEmptyLabel");

    auto* buttons = new QHBoxLayout;
    OpenGameBtn = new QPushButton("&Ouvrir");
    OpenGameBtn->setObjectName("OpenGameBtn");
    OpenGameBtn->setToolTip(QString::fromUtf8("Revoir la partie choisie (Entrée)"));
    RemoveBtn = new QPushButton(QString::fromUtf8("&Retirer…"));
    RemoveBtn->setObjectName("RemoveGameBtn");
    RemoveBtn->setToolTip(QString::fromUtf8("Retirer la partie de la bibliothèque ; son "
                                            "fichier .QRV n'est pas touché"));
    RefreshBtn = new QPushButton("&Actualiser");
    RefreshBtn->setObjectName("RefreshGamesBtn");
    RefreshBtn->setToolTip(QString::fromUtf8("Relire la bibliothèque (F5), avec les parties "
                                             "d'une autre fenêtre"));
    BackBtn = new QPushButton("Retour");
    BackBtn->setObjectName("GamesBackBtn");
    BackBtn->setToolTip(QString::fromUtf8("Revenir à l'analyse (Échap)"));
    for (QPushButton* button : {OpenGameBtn, RemoveBtn, RefreshBtn, BackBtn}) {
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    // Follows the layout from top to bottom. FirstControl and LastControl return the two ends of
    // this chain, so a control added at either end changes them too.
    setTabOrder(KeyboardBtn, SearchEdit);
    setTabOrder(SearchEdit, SortCombo);
    setTabOrder(SortCombo, GameList);
    setTabOrder(GameList, OpenGameBtn);
    setTabOrder(OpenGameBtn, RemoveBtn);
    setTabOrder(RemoveBtn, RefreshBtn);
    setTabOrder(RefreshBtn, BackBtn);

    TQuorvelRevueGames& games = Model->GamesActivity();
    connect(KeyboardBtn, &QPushButton::clicked, this, &TQuorvelRevueGamesPanel::ChangeKeyboardName);
    connect(SearchEdit, &QLineEdit::textChanged, this,
            [this](const QString& Text) { Model->GamesActivity().SetSearch(Text); });
    // A box with no current item reports -1; the clamp turns that into the first sort instead of
    // reading outside the array.
    connect(SortCombo, &QComboBox::currentIndexChanged, this,
            [this](int Index) { Model->GamesActivity().SetSort(Sorts[std::clamp(Index, 0, 2)]); });
    // Item is null when the list has no current row, and the activity's selection then stays as it
    // was. The row number serves as the game's index because ShowState adds one row for each game,
    // in order.
    connect(GameList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* Item) {
        if (Item) {
            Model->GamesActivity().Select(GameList->indexOfTopLevelItem(Item));
        }
    });
    // Shared by the button and by activating a row, with Enter for instance. GameOpened is emitted
    // only when OpenSelected reports success.
    const auto open = [this] {
        if (Model->GamesActivity().OpenSelected()) {
            emit GameOpened();
        }
    };
    connect(GameList, &QTreeWidget::itemActivated, this, open);
    connect(OpenGameBtn, &QPushButton::clicked, this, open);
    GameList->installEventFilter(this);
    connect(RemoveBtn, &QPushButton::clicked, this,
            [this] { Model->GamesActivity().RemoveSelected(); });
    connect(RefreshBtn, &QPushButton::clicked, this, [this] { Model->GamesActivity().Refresh(); });
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    // Works only while the focus is inside this panel; the default context would claim the key
    // across the whole window.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { Model->GamesActivity().Refresh(); });
    connect(BackBtn, &QPushButton::clicked, Model, &TQuorvelRevueModel::LeaveMode);
    connect(&games, &TQuorvelRevueActivity::changed, this, &TQuorvelRevueGamesPanel::ShowState);
}

// Qt sends ShortcutOverride before it tries a key as a shortcut. Accepting it makes the key arrive
// as an ordinary press, which the list uses to move through its rows. Other keys, and that press
// itself, go on unfiltered.
bool TQuorvelRevueGamesPanel::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::ShortcutOverride) {
        switch (static_cast<QKeyEvent*>(Event)->key()) {
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            Event->accept(); // the list's own, before the window's walk through the game
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

QWidget* TQuorvelRevueGamesPanel::FirstControl() const {
    return KeyboardBtn;
}

QWidget* TQuorvelRevueGamesPanel::LastControl() const {
    return BackBtn;
}

// The state is brought up to date before the focus moves, so the user starts typing a search over
// the current list.
void TQuorvelRevueGamesPanel::Entered() {
    ShowState();
    SearchEdit->setFocus();
}

// What the activity holds, shown.
void TQuorvelRevueGamesPanel::ShowState() {
    // The search field is not written here: its text only flows to the activity. Setting it on
    // each change would move the cursor while the user types.
    const TQuorvelRevueGames& games = Model->GamesActivity();
    KeyboardLabel->setText(games.KeyboardText());
    {
        // Without the blocker, setCurrentIndex would send the activity's own sort back to it as if
        // the user had chosen it.
        const QSignalBlocker quiet(SortCombo);
        for (int i = 0; i < 3; ++i) {
            if (Sorts[i] == games.Sort()) {
                SortCombo->setCurrentIndex(i);
            }
        }
    }
    {
        // Rebuilding the rows and setting the current one would otherwise call Select from inside
        // a redraw. Only the list's own signals are blocked; its internal model still updates the
        // view. The block ends with these braces.
        const QSignalBlocker quiet(GameList);
        // Deletes the old items, so no item pointer may be kept from one ShowState to the next.
        GameList->clear();
        for (int i = 0; i < games.Count(); ++i) {
            // Built with the list as parent, the item is appended as the last row, which makes row
            // i game i.
            auto* item = new QTreeWidgetItem(GameList);
            item->setText(GameNamesColumn, games.NamesText(i));
            item->setText(GameDateColumn, games.ShortDateText(i));
            item->setText(GameResultColumn, games.ResultText(i));
            item->setText(GameAccuracyColumn, games.AccuracyText(i));
            // A screen reader gets the whole row as one sentence from its first column.
            item->setData(GameNamesColumn, Qt::AccessibleTextRole, games.RowSentence(i));
            for (int column = GameNamesColumn; column <= GameAccuracyColumn; ++column) {
                item->setToolTip(column, games.RowSentence(i));
            }
        }
        // With nothing selected the index is negative, topLevelItem returns null and the list is
        // left without a current row.
        if (QTreeWidgetItem* item = GameList->topLevelItem(games.Selected())) {
            GameList->setCurrentItem(item);
            GameList->scrollToItem(item);
        }
    }
    EmptyLabel->setText(games.Count() == 0 ? games.EmptyText() : QString());
    EmptyLabel->setVisible(games.Count() == 0);
    // Opening and removing both act on the activity's selection, so they are available only when
    // there is one.
    OpenGameBtn->setEnabled(games.Selected() >= 0);
    RemoveBtn->setEnabled(games.Selected() >= 0);
}

} // namespace Quorvel
