// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevuePlayOn.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include <unistd.h>

#include "UQuorvelCommon.h"
#include "UQuorvelRWFile.h"
#include "UQuorvelRevueBoard.h"
#include "UQuorvelRevueControls.h"
#include "UQuorvelRevueModel.h"

namespace Quorvel {

namespace {

// Runs the panel where a game is played on from a chosen position or from an empty board, with the
// computer taking one side or neither. Start sets up PlayOn. Each move, whether clicked, found by
// a search or undone, clears Scores, tells the model about unsaved moves and goes through
// ShowPlay, which redraws and ends in UpdateSearch. That method decides whether a background
// search is needed; the result returns through SearchFinished or LevelMoveFound, which may play
// the computer's move and call ShowPlay again. Level, seed and hints belong to the model and come
// back through SettingsChanged.
constexpr int ThinkingDelay = 200; // ms before "réflexion…" shows

QPushButton* AddButton(QLayout* Layout, const QString& Text, const QString& Tip) {
    auto* button = new QPushButton(Text);
    button->setToolTip(Tip);
    Layout->addWidget(button);
    return button;
}

// The dialog only greys its button for a name too long for the file system; this says so
// where the name is typed.
void SayLongNames(QFileDialog* Dialog) {
    // The name is the one Qt gives the name field of its own widget dialog.
    auto* edit = Dialog->findChild<QLineEdit*>("fileNameEdit");
    if (!edit) {
        return; // the desktop's own dialog
    }
    // Read before any change, so that the usual label can be put back once the name is short
    // enough again.
    const QString usual = Dialog->labelText(QFileDialog::FileName);
    QObject::connect(edit, &QLineEdit::textChanged, Dialog, [Dialog, usual](const QString& Text) {
        // The limit belongs to the file system of the folder now shown, so it is asked again at
        // each change of the text. pathconf gives -1 on an error or when there is no fixed limit,
        // and 255 is used then.
        const long most = pathconf(
            QFile::encodeName(Dialog->directory().absolutePath()).constData(), _PC_NAME_MAX);
        const long limit = most > 0 ? most : 255;
        // The limit counts bytes, not letters, and applies to the last part of the path only. With
        // UTF-8 names, 150 letters "é" make 300 bytes, too long for a limit of 255.
        const bool tooLong = QFile::encodeName(QFileInfo(Text).fileName()).size() > limit;
        Dialog->setLabelText(
            QFileDialog::FileName,
            tooLong ? QString::fromUtf8("Nom trop long (%1 octets au plus) :").arg(limit) : usual);
    });
}

// The folder a game was last saved to, in any window of the program.
QString LastSaved;

} // namespace

// Builds the widgets from top to bottom and connects them. The object is usable only after Start,
// which fills the list of players and the texts that depend on the game.
TQuorvelRevuePlayOn::TQuorvelRevuePlayOn(TQuorvelRevueModel* Shown, TQuorvelRevueBoard* View)
    : Model(Shown), Board(View) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 0, 0, 0);
    TitleLabel = AddTextLabel(layout, 15, true);
    ColoursLabel = AddTextLabel(layout, 12, false);
    auto* computer = new QHBoxLayout;
    auto* computerLabel = new QLabel(QString::fromUtf8("L'ordinateur joue :"));
    ComputerCombo = new QComboBox;
    ComputerCombo->setAccessibleName("L'ordinateur joue");
    ComputerCombo->setToolTip(
        QString::fromUtf8("Le joueur que l'ordinateur joue, au niveau choisi"));
    computerLabel->setBuddy(ComputerCombo);
    computer->addWidget(computerLabel);
    computer->addWidget(ComputerCombo, 1);
    layout->addLayout(computer);
    // Below "Parfait" the computer can be beaten; the seed makes a game repeatable.
    auto* level = new QHBoxLayout;
    auto* levelLabel = new QLabel(QString::fromUtf8("Niveau :"));
    LevelCombo = new QComboBox;
    LevelCombo->setObjectName("LevelCombo");
    LevelCombo->setAccessibleName(QString::fromUtf8("Niveau de l'ordinateur"));
    for (const TLevel each : AllLevels) {
        LevelCombo->addItem(
            QString::fromUtf8(LevelName(each).data(), static_cast<int>(LevelName(each).size())));
    }
    // Filled and set before the signal is connected below, so that building the panel does not
    // reach the model as a choice made by the user.
    LevelCombo->setCurrentIndex(static_cast<int>(AllLevels.size()) - 1);
    levelLabel->setBuddy(LevelCombo);
    auto* seedLabel = new QLabel(QString::fromUtf8("Graine :"));
    SeedBox = new QSpinBox;
    SeedBox->setObjectName("SeedBox");
    SeedBox->setAccessibleName(QString::fromUtf8("Graine du hasard de l'ordinateur"));
    SeedBox->setToolTip(QString::fromUtf8("La même graine rejoue la même partie"));
    SeedBox->setRange(0, 999999);
    SeedBox->setValue(1);
    seedLabel->setBuddy(SeedBox);
    level->addWidget(levelLabel);
    level->addWidget(LevelCombo, 1);
    level->addWidget(seedLabel);
    level->addWidget(SeedBox);
    layout->addLayout(level);
    // The choices are the model's: the widgets say what the user picks, and show them.
    connect(LevelCombo, &QComboBox::currentIndexChanged, this, [this](int Index) {
        // A combo box reports -1 when nothing is selected; the clamp makes that the first level
        // instead of an index far outside the array.
        Model->SetLevel(AllLevels[static_cast<std::size_t>(
            std::clamp(Index, 0, static_cast<int>(AllLevels.size()) - 1))]);
    });
    // The box's range starts at 0, so the conversion to unsigned keeps the value as it is.
    connect(SeedBox, &QSpinBox::valueChanged, this,
            [this](int Value) { Model->SetSeed(static_cast<std::uint64_t>(Value)); });
    connect(Model, &TQuorvelRevueModel::settingsChanged, this,
            &TQuorvelRevuePlayOn::SettingsChanged);
    StatusLabel = AddNotice(layout, 15, false);
    // Keeps room for the two lines ShowPlay can write: the computer's move, then whose turn it is.
    StatusLabel->setMinimumHeight(44);
    StatusLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ThinkingLabel = AddTextLabel(layout, 13, false);
    ThinkingLabel->setText(QString::fromUtf8("réflexion…"));
    QFont italic = ThinkingLabel->font();
    italic.setItalic(true);
    ThinkingLabel->setFont(italic);
    QSizePolicy keepPlace = ThinkingLabel->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true); // nothing below it moves when it shows
    ThinkingLabel->setSizePolicy(keepPlace);
    ThinkingLabel->hide();
    MovesLabel = AddTextLabel(layout, 12, false);

    auto* first = new QHBoxLayout;
    UndoBtn = AddButton(first, "Annuler", QString::fromUtf8("Reprendre le dernier coup (Ctrl+Z)"));
    HintsBtn = AddButton(first, "Conseils",
                         QString::fromUtf8("Montrer ou cacher ce que donne chaque colonne"));
    HintsBtn->setCheckable(true);
    layout->addLayout(first);
    auto* second = new QHBoxLayout;
    SaveBtn = AddButton(second, QString::fromUtf8("Enregistrer…"),
                        QString::fromUtf8("Enregistrer la partie jouée jusqu'ici (Ctrl+S)"));
    EndBtn = AddButton(second, "Terminer", QString::fromUtf8("Revenir à l'analyse (Échap)"));
    layout->addLayout(second);
    auto* help = AddTextLabel(layout, 12, false);
    help->setText(QString::fromUtf8(
        "Cliquez sur une colonne du plateau, ou tapez son chiffre de 1 à 7, pour y jouer."));
    help->setForegroundRole(QPalette::PlaceholderText);
    layout->addStretch();
    const std::pair<QWidget*, const char*> named[] = {{TitleLabel, "PlayOnTitle"},
                                                      {ColoursLabel, "PlayOnColours"},
                                                      {ComputerCombo, "ComputerCombo"},
                                                      {StatusLabel, "PlayOnStatus"},
                                                      {ThinkingLabel, "Thinking"},
                                                      {MovesLabel, "PlayOnMoves"},
                                                      {UndoBtn, "UndoBtn"},
                                                      {HintsBtn, "HintsBtn"},
                                                      {SaveBtn, "SaveBtn"},
                                                      {EndBtn, "PlayOnEndBtn"}};
    for (const auto& [widget, name] : named) {
        widget->setObjectName(name);
    }

    connect(ComputerCombo, &QComboBox::currentIndexChanged, this,
            &TQuorvelRevuePlayOn::ComputerComboCurrentIndexChanged);
    connect(UndoBtn, &QPushButton::clicked, this, &TQuorvelRevuePlayOn::UndoBtnClick);
    // The button changes only the model's setting; the panel reacts when the change comes back
    // through SettingsChanged, as it would for a change made elsewhere.
    connect(HintsBtn, &QPushButton::toggled, Model, &TQuorvelRevueModel::SetHints);
    connect(SaveBtn, &QPushButton::clicked, this, &TQuorvelRevuePlayOn::SaveBtnClick);
    connect(EndBtn, &QPushButton::clicked, this, &TQuorvelRevuePlayOn::Ended);
    // Shortcuts of a hidden panel are off: these work only while playing on.
    auto* undo = new QShortcut(QKeySequence::Undo, this);
    connect(undo, &QShortcut::activated, this, &TQuorvelRevuePlayOn::UndoBtnClick);
    auto* save = new QShortcut(QKeySequence::Save, this);
    connect(save, &QShortcut::activated, this, &TQuorvelRevuePlayOn::SaveBtnClick);
    // UpdateSearch starts the timer with each search and the result stops it, so a search that
    // ends within 200 ms never shows the label.
    ThinkingTimer.setSingleShot(true);
    ThinkingTimer.setInterval(ThinkingDelay);
    connect(&ThinkingTimer, &QTimer::timeout, this, &TQuorvelRevuePlayOn::ThinkingTimerTimeout);
}

TQuorvelRevuePlayOn::~TQuorvelRevuePlayOn() {
    // The background task holds this pointer and uses Solver and Work, so it is stopped before the
    // members are destroyed.
    Work.Stop();
}

// Works on a copy of Game without its moves, so that whatever else the game holds is carried into
// the new one.
void TQuorvelRevuePlayOn::StartNewGame(const TGame& Game) {
    TGame empty = Game;
    empty.Moves.clear();
    Start(empty, 0);
    // Has to follow Start, which clears NewGame and writes the title of a continued game; set
    // earlier, both would be lost.
    NewGame = true;
    TitleLabel->setText(QString::fromUtf8("Nouvelle partie"));
}

TLevel TQuorvelRevuePlayOn::Level() const {
    return Model->Settings().Level;
}

std::uint64_t TQuorvelRevuePlayOn::Seed() const {
    return Model->Settings().Seed;
}

// The signal does not say what changed, and the model's settings include some this panel does not
// show. The values last seen, kept in ShownLevel, ShownSeed and ShownHints, tell whether there is
// anything to do.
void TQuorvelRevuePlayOn::SettingsChanged() {
    const TRevueSettings& settings = Model->Settings();
    const bool levelChanged = settings.Level != ShownLevel || settings.Seed != ShownSeed;
    const bool hintsChanged = settings.Hints != ShownHints;
    ShownHints = settings.Hints;
    ShownLevel = settings.Level;
    ShownSeed = settings.Seed;
    {
        // Without the blockers, putting the model's values into the widgets would send them back
        // to the model as new choices.
        const QSignalBlocker quietLevel(LevelCombo);
        const QSignalBlocker quietSeed(SeedBox);
        const QSignalBlocker quietHints(HintsBtn);
        const auto level = std::find(AllLevels.begin(), AllLevels.end(), settings.Level);
        LevelCombo->setCurrentIndex(static_cast<int>(level - AllLevels.begin()));
        SeedBox->setValue(static_cast<int>(settings.Seed));
        HintsBtn->setChecked(settings.Hints);
    }
    // UpdateSearch recognises a running search by its position alone, so it would keep one made
    // for the old level or seed; it is stopped here first. ShowPlay then starts another if one is
    // wanted, and announces nothing because no move was made.
    if (levelChanged && Started) {
        StopSearch(); // the choice searched was another level's
        ShowPlay(0, false);
    }
    if (hintsChanged) {
        HintsBtnToggled(settings.Hints);
    }
}

// Receives the column chosen by a search below the perfect level. The position may have changed
// since the search began, so the move is played only if the keys agree and it is still the
// computer's turn. PlayColumn is tested last because it changes PlayOn when it succeeds. Otherwise
// the result is dropped and UpdateSearch looks at the present position.
void TQuorvelRevuePlayOn::LevelMoveFound(const TPosition& Searched, int Column) {
    ThinkingTimer.stop();
    ThinkingLabel->hide();
    if (Searched.Key() != PlayOn.Position.Key() || !ComputerToMove(PlayOn) ||
        !PlayColumn(PlayOn, Column)) {
        UpdateSearch();
        return;
    }
    Slowest = std::max(Slowest, SearchClock.elapsed());
    Scores.reset();
    MovesPlayed();
    ShowPlay(Column, true);
}

// Begins a session after Start moves of Game, replacing the one before. The old search is stopped
// first, since its result would belong to the previous game.
void TQuorvelRevuePlayOn::Start(const TGame& Game, int Start) {
    StopSearch();
    Started = true;
    NewGame = false;
    // Forgotten so that the first save of this game is not offered the file of the previous one.
    SavedAs.clear();
    PlayOn = StartPlayOn(Game, Start, 0);
    const int mover = PlayerToMove(PlayOn);
    // The computer takes the side that is not to move, so the user plays first: with player 1 to
    // move it gets 3 - 1 = 2, with player 2 it gets 1. When nobody is to move it plays neither
    // side.
    PlayOn.Computer = mover == 0 ? 0 : 3 - mover;
    Scores.reset();
    Slowest = 0;
    {
        // Clearing and refilling the list changes its index, which would go through
        // ComputerComboCurrentIndexChanged and overwrite PlayOn.Computer before it is shown here.
        const QSignalBlocker quiet(ComputerCombo);
        ComputerCombo->clear();
        ComputerCombo->addItems({"Personne", Model->PlayerName(1), Model->PlayerName(2)});
        ComputerCombo->setCurrentIndex(PlayOn.Computer);
    }
    // Each session begins without hints. If they were on, the change comes back through
    // SettingsChanged to ShowHints and UpdateSearch, so PlayOn and Scores must already be those of
    // the new game.
    Model->SetHints(false);
    ColoursLabel->setText(ColoursText(Model->PlayerName(1), Model->PlayerName(2)));
    TitleLabel->setText(
        PlayOn.Start == 0
            ? QString::fromUtf8("Partie continuée depuis le début")
            : QString::fromUtf8("Partie continuée après le coup %1").arg(PlayOn.Start));
    ShowPlay(0, true);
    ComputerCombo->setFocus();
}

// Redraws the panel and the board from PlayOn. ComputerMove is the column the computer has just
// played, or 0 when there is no such move to report. AnnounceStatus is false when only a setting
// changed, so that screen readers do not hear the same status again.
void TQuorvelRevuePlayOn::ShowPlay(int ComputerMove, bool AnnounceStatus) {
    const bool computerToMove = ComputerToMove(PlayOn);
    const QString status = computerToMove ? QString::fromUtf8("À l'ordinateur de jouer pour %1")
                                                .arg(Model->PlayerName(PlayerToMove(PlayOn)))
                                          : QString::fromStdString(PlayOnStatus(PlayOn));
    const QString played =
        ComputerMove != 0 ? QString::fromStdString(ComputerMoveText(ComputerMove)) : QString();
    StatusLabel->setText(played.isEmpty() ? status : played + '\n' + status);
    const std::vector<int>& moves = PlayOn.Game.Moves;
    Board->ShowPosition(PlayOn.Position, moves.empty() ? 0 : moves.back(),
                        played.isEmpty() ? status : played + ". " + status);
    const int count = static_cast<int>(moves.size());
    if (count == PlayOn.Start) {
        MovesLabel->setText(QString::fromUtf8("Aucun coup joué depuis"));
    } else {
        QStringList columns;
        // Moves are numbered from 1 but stored from 0. With Start at 5 and 8 moves in the game, n
        // runs from 6 to 8, reads indexes 5 to 7, and the label begins "Coups 6 à 8 : ".
        for (int n = PlayOn.Start + 1; n <= count; ++n) {
            columns << QString::number(moves[static_cast<std::size_t>(n - 1)]);
        }
        MovesLabel->setText(
            (count == PlayOn.Start + 1
                 ? QString::fromUtf8("Coup %1 : ").arg(count)
                 : QString::fromUtf8("Coups %1 à %2 : ").arg(PlayOn.Start + 1).arg(count)) +
            columns.join(", "));
    }
    UndoBtn->setEnabled(CanUndo(PlayOn));
    ShowHints();
    // The computer's turn is said with its move, at once or after its search.
    if (AnnounceStatus && !computerToMove) {
        Announce(StatusLabel);
    }
    // Comes last, once the panel and the board show the position that a new search would be about.
    UpdateSearch();
}

// With the hints on but the search not finished, Scores is empty and the board is given no values;
// SearchFinished calls this again when they arrive. Once the game is over the scores are hidden
// even if the setting is still on.
void TQuorvelRevuePlayOn::ShowHints() {
    const bool shown = Model->Settings().Hints && !PlayOnOver(PlayOn);
    Board->ShowScores(shown ? Scores : std::nullopt);
    Board->SetScoresVisible(shown);
}

// A search when the computer is to move or the hints want the scores, and none is known:
// the one running is kept if it is of this position, else stopped.
void TQuorvelRevuePlayOn::UpdateSearch() {
    // Scores being set means the present position is already searched. This is why each method
    // that plays or undoes a move resets them before calling ShowPlay.
    const bool wanted = !PlayOnOver(PlayOn) && !Scores &&
                        (ComputerToMove(PlayOn) || Model->Settings().Hints) && Started;
    if (Searching() && (!wanted || SearchedKey != PlayOn.Position.Key())) {
        StopSearch();
    }
    if (!wanted || Searching()) {
        return;
    }
    // Remembered so that a later call, after a redraw for instance, can tell that the running
    // search is still the right one and leave it alone.
    SearchedKey = PlayOn.Position.Key();
    SearchClock.start();
    ThinkingTimer.start();
    // Below "Parfait" the computer's move is its level's choice, searched on its own.
    const TLevel level = ComputerToMove(PlayOn) ? Level() : TLevel::Perfect;
    // Position, level and seed are captured by value: the task works on what was true when it
    // started and does not read PlayOn or the model while the window changes them.
    Work.Start([this, searched = PlayOn.Position, level, seed = Seed()](int Generation) {
        Work.Checkpoint();
        std::optional<TColumnScores> found;
        try {
            // Created by the first search and kept for the following ones until End. Doing it
            // inside the try means that a failed allocation is reported like a failed search.
            if (!Solver) {
                Solver = std::make_unique<TSolver>();
            }
            // This path yields a column and no scores, so it answers through LevelMoveFound and
            // leaves Scores empty.
            if (level != TLevel::Perfect) {
                const int column = LevelColumn(*Solver, searched, level, seed, Work.StopFlag());
                Work.PostLast(Generation,
                              [this, searched, column] { LevelMoveFound(searched, column); });
                return;
            }
            found = SearchScores(*Solver, searched, Work.StopFlag());
        } catch (const ESearchStopped&) {
            return; // the window has moved on
        } catch (const std::exception&) {
            // no memory for the table: posted as nothing found
        }
        // Also reached with found empty after an exception, including one from the level search
        // above, so that the window can say the search failed.
        Work.PostLast(Generation, [this, searched, found] { SearchFinished(searched, found); });
    });
}

// A search ended by ESearchStopped posts no result, so the timer and the label, which a result
// would have reset, are dealt with here.
void TQuorvelRevuePlayOn::StopSearch() {
    Work.Stop();
    ThinkingTimer.stop();
    ThinkingLabel->hide();
}

// The search must be stopped before Solver is released, since the task uses it. With Started
// false, UpdateSearch starts nothing and SaveBtnClick does nothing until the next Start; the next
// search builds the solver again.
void TQuorvelRevuePlayOn::End() {
    StopSearch();
    Started = false;
    Solver.reset(); // its table is the largest thing the window holds
}

void TQuorvelRevuePlayOn::SearchFinished(const TPosition& Searched,
                                         const std::optional<TColumnScores>& Found) {
    ThinkingTimer.stop();
    ThinkingLabel->hide();
    // Returns without calling UpdateSearch, which would find the scores still missing and start
    // the same search again at once.
    if (!Found) {
        emit Message(QString::fromUtf8("Recherche impossible : mémoire insuffisante"));
        return;
    }
    Scores = Found;
    // Counts from the start of the search in UpdateSearch to the arrival of its result, read
    // before the move is played and drawn.
    const qint64 spent = SearchClock.elapsed();
    // One search serves both purposes. A result of 0 means no move was played, as when the scores
    // were wanted for hints, and they are then kept and shown. After a move they describe the
    // position before it, so they are cleared.
    const int column = PlayComputerMove(PlayOn, Searched, *Found);
    if (column == 0) {
        ShowHints();
        return;
    }
    Slowest = std::max(Slowest, spent);
    Scores.reset();
    MovesPlayed();
    ShowPlay(column, true);
}

void TQuorvelRevuePlayOn::ThinkingTimerTimeout() {
    if (Searching()) {
        ThinkingLabel->show();
    }
}

void TQuorvelRevuePlayOn::ColumnChosen(int Column) {
    if (ComputerToMove(PlayOn) || !PlayColumn(PlayOn, Column)) {
        return; // the computer's turn, a full column, or the game is over
    }
    // The scores belong to the position just left; if they stayed, UpdateSearch would take the new
    // position as already searched.
    Scores.reset();
    MovesPlayed();
    ShowPlay(0, true);
}

// Compares lengths instead of noting that something was played, so that undoing counts too.
// Starting after move 10, one move gives 11 > 10 and is unsaved; taking it back gives 10 and there
// is nothing left to lose.
void TQuorvelRevuePlayOn::MovesPlayed() {
    Model->SetUnsavedMoves(static_cast<int>(PlayOn.Game.Moves.size()) > PlayOn.Start);
}

void TQuorvelRevuePlayOn::ComputerComboCurrentIndexChanged(int Index) {
    // The index follows the list filled in Start: 0 for nobody, 1 and 2 for the players. An index
    // of -1, no selection, counts as nobody.
    PlayOn.Computer = std::clamp(Index, 0, 2);
    ShowPlay(0, false);
}

void TQuorvelRevuePlayOn::UndoBtnClick() {
    // Tested again although the button is greyed when nothing can be undone, because the keyboard
    // shortcut comes here without going through the button.
    if (!CanUndo(PlayOn)) {
        return;
    }
    StopSearch();
    UndoPlayOn(PlayOn);
    Scores.reset();
    MovesPlayed();
    ShowPlay(0, true);
}

// The state passed in is ignored, as both calls read the setting from the model. Turning the hints
// off lets UpdateSearch stop a search that served only them; turning them on starts one if the
// scores are not known.
void TQuorvelRevuePlayOn::HintsBtnToggled(bool) {
    ShowHints();
    UpdateSearch();
}

void TQuorvelRevuePlayOn::SaveBtnClick() {
    if (!Started) {
        return;
    }
    // Never the opened game's own name: a new one beside it, or the one saved to last; a new
    // game in the last folder saved to.
    const QString offered = !SavedAs.isEmpty() ? SavedAs
                            : NewGame          ? NewGameSaveName(LastSaveFolder(Model->FileName()))
                                               : ContinuedSaveName(Model->FileName());
    // An empty name covers a cancelled dialog, a refused replacement and a failed write. In these
    // cases SavedAs and the mark of unsaved moves stay as they were, so the user is still asked
    // before the game is thrown away.
    const QString file = SaveContinuedGame(this, SaveDialog, offered, PlayOn);
    if (file.isEmpty()) {
        return;
    }
    SavedAs = file;
    Model->SetUnsavedMoves(false);
    emit Message(QString::fromUtf8("Partie enregistrée : ") + QFileInfo(file).fileName());
}

// Returns the first free name in Folder: PARTIE.QRV, or if that is taken PARTIE-2.QRV, then
// PARTIE-3.QRV and so on. It creates no file, so the name is only an offer.
QString NewGameSaveName(const QString& Folder) {
    const QDir folder(Folder);
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? QString("PARTIE.QRV") : QString("PARTIE-%1.QRV").arg(n);
        const QFileInfo file(folder.filePath(name));
        // exists() follows links and is false for one whose target is gone; the second test treats
        // the name of such a link as taken.
        if (!file.exists() && !file.isSymLink()) {
            return file.filePath();
        }
    }
}

// Prefers the folder of the last successful save, then that of the opened game, then the user's
// home.
QString LastSaveFolder(const QString& Opened) {
    return !LastSaved.isEmpty() ? LastSaved
           : !Opened.isEmpty()  ? QFileInfo(Opened).absolutePath()
                                : QDir::homePath();
}

// Asks for a name and writes the game there, returning the file's path or an empty string if
// nothing was saved. Dialog is the caller's pointer, filled on the first call and reused
// afterwards; Parent owns the dialog.
QString SaveContinuedGame(QWidget* Parent, QFileDialog*& Dialog, const QString& Offered,
                          const TPlayOn& Play) {
    if (!Dialog) {
        Dialog = new QFileDialog(Parent, "Enregistrer la partie");
        Dialog->setNameFilter("Quorvel (*.QRV)");
        Dialog->setFileMode(QFileDialog::AnyFile);
        Dialog->setAcceptMode(QFileDialog::AcceptSave);
        Dialog->setOption(QFileDialog::DontConfirmOverwrite); // asked below, in our words
        SayLongNames(Dialog);
    }
    const QFileInfo offer(Offered);
    // An offer without a folder, such as a plain "GAME.QRV", leaves the dialog in the folder where
    // it already is.
    if (offer.isAbsolute()) {
        Dialog->setDirectory(offer.absolutePath());
    }
    Dialog->selectFile(offer.fileName());
    const QString file = ChosenFile(Dialog);
    if (file.isEmpty()) {
        return QString();
    }
    const QFileInfo chosen(file);
    // A link with a missing target also asks for confirmation, though exists() is false for it.
    if ((chosen.exists() || chosen.isSymLink()) &&
        !ConfirmBox(Parent,
                    QString::fromUtf8("« %1 » existe déjà. Le remplacer par la partie continuée ?")
                        .arg(chosen.fileName()),
                    "Remplacer")) {
        return QString();
    }
    try {
        SavePlayOn(Play, QFile::encodeName(file).toStdString());
    } catch (const EInOutError& Error) {
        ShowErrorBox(Parent, FileFailureText(QString::fromUtf8("Impossible d'enregistrer"), file,
                                             Error.ErrorCode));
        return QString();
    }
    // Set only after the write succeeded, so a cancelled or failed save does not change the folder
    // offered next time.
    LastSaved = chosen.absolutePath();
    return file;
}

} // namespace Quorvel
