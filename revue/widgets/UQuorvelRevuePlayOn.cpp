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
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include <unistd.h>

#include "UQuorvelCommon.h"
#include "UQuorvelRWFile.h"
#include "UQuorvelRevueControls.h"
#include "UQuorvelRevueModel.h"
#include "UQuorvelRevueSentences.h"

namespace Quorvel {

namespace {

// The button is made without a parent. It gets one when the row it sits in joins a layout
// installed on a widget, so each row passed here must later be added to the panel's layout.
QPushButton* AddButton(QLayout* Layout, const QString& Text, const QString& Tip) {
    auto* button = new QPushButton(Text);
    button->setToolTip(Tip);
    Layout->addWidget(button);
    return button;
}

// The dialog only greys its button for a name too long for the file system; this says so
// where the name is typed.
void SayLongNames(QFileDialog* Dialog) {
    // The edit is looked up by the object name Qt gives it inside its own dialog, so this finds
    // something only when Qt draws the dialog itself.
    auto* edit = Dialog->findChild<QLineEdit*>("fileNameEdit");
    if (!edit) {
        return; // the desktop's own dialog
    }
    // Read before anything changes the label and captured by value, so the normal wording can come
    // back once the name is short enough again.
    const QString usual = Dialog->labelText(QFileDialog::FileName);
    QObject::connect(edit, &QLineEdit::textChanged, Dialog, [Dialog, usual](const QString& Text) {
        // Asked at each change of the text, not once, because the user may have moved to a folder
        // on another file system. A zero or negative answer, from an error or the absence of a
        // limit, falls back to 255.
        const long most = pathconf(
            QFile::encodeName(Dialog->directory().absolutePath()).constData(), _PC_NAME_MAX);
        const long limit = most > 0 ? most : 255;
        // Counted in encoded bytes, not characters: in UTF-8 a name of 200 "é" takes 400 bytes and
        // is over a limit of 255. Only the part after the last slash counts, and a name of exactly
        // the limit passes.
        const bool tooLong = QFile::encodeName(QFileInfo(Text).fileName()).size() > limit;
        Dialog->setLabelText(
            QFileDialog::FileName,
            tooLong ? QString::fromUtf8("Nom trop long (%1 octets au plus) :").arg(limit) : usual);
    });
}

} // namespace

// Builds the widgets, fills them, and only then connects them. The order matters: adding the first
// item to an empty combo box moves its index from -1 to 0, and a connection already in place would
// send that to the model as the user's choice.
TQuorvelRevuePlayOn::TQuorvelRevuePlayOn(TQuorvelRevueModel* Shown) : Model(Shown) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 0, 0, 0);
    TitleLabel = AddTextLabel(layout, 15, true);
    ColoursLabel = AddTextLabel(layout, 12, false);
    auto* computer = new QHBoxLayout;
    auto* computerLabel = new QLabel(QString::fromUtf8("L'or&dinateur joue :"));
    ComputerCombo = new QComboBox;
    ComputerCombo->setAccessibleName("L'ordinateur joue");
    ComputerCombo->setToolTip(QString::fromUtf8("Les boules que l'ordinateur joue, au niveau "
                                                "choisi, sous son propre nom"));
    // The row number is the value exchanged with the activity: 0 for nobody, 1 for the yellows, 2
    // for the blues. Reordering these items would change who plays.
    ComputerCombo->addItems({QString::fromUtf8("personne"), QString::fromUtf8("les jaunes"),
                             QString::fromUtf8("les bleues")});
    computerLabel->setBuddy(ComputerCombo);
    computer->addWidget(computerLabel);
    computer->addWidget(ComputerCombo, 1);
    layout->addLayout(computer);
    // Below "Parfait" the computer errs as a person of its strength.
    auto* level = new QHBoxLayout;
    auto* levelLabel = new QLabel(QString::fromUtf8("Ni&veau :"));
    LevelCombo = new QComboBox;
    LevelCombo->setObjectName("LevelCombo");
    LevelCombo->setAccessibleName(QString::fromUtf8("Niveau de l'ordinateur"));
    // Row i stands for AllLevels[i], both when the user picks a level and when ShowPlay selects
    // one. The name is passed with its size, so it needs no terminating zero.
    for (const TLevel each : AllLevels) {
        LevelCombo->addItem(
            QString::fromUtf8(LevelName(each).data(), static_cast<int>(LevelName(each).size())));
    }
    levelLabel->setBuddy(LevelCombo);
    level->addWidget(levelLabel);
    level->addWidget(LevelCombo, 1);
    layout->addLayout(level);
    // The choices are the model's: the widgets say what the user picks, and show them.
    connect(LevelCombo, &QComboBox::currentIndexChanged, this, [this](int Index) {
        // A combo box reports -1 when nothing is selected; the clamp turns that into row 0, the
        // first level, rather than an index outside the array.
        Model->SetLevel(AllLevels[static_cast<std::size_t>(
            std::clamp(Index, 0, static_cast<int>(AllLevels.size()) - 1))]);
    });
    StatusLabel = AddNotice(layout, 15, false);
    StatusLabel->setMinimumHeight(44);
    // Text shorter than the minimum height stays at the top instead of floating in the middle of
    // the space kept for it.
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
    UndoBtn = AddButton(first, "Annu&ler", QString::fromUtf8("Reprendre le dernier coup (Ctrl+Z)"));
    HintsBtn = AddButton(first, "&Conseils",
                         QString::fromUtf8("Montrer ou cacher ce que donne chaque colonne"));
    HintsBtn->setCheckable(true);
    layout->addLayout(first);
    auto* second = new QHBoxLayout;
    SaveBtn = AddButton(second, QString::fromUtf8("&Enregistrer…"),
                        QString::fromUtf8("Enregistrer la partie jouée jusqu'ici (Ctrl+S)"));
    EndBtn = AddButton(second, "&Terminer", QString::fromUtf8("Revenir à l'analyse (Échap)"));
    layout->addLayout(second);
    // Once the game is over: its review at once, saved or not.
    AnalyseBtn = new QPushButton(QString::fromUtf8("&Analyser cette partie"));
    AnalyseBtn->setToolTip(
        QString::fromUtf8("Revoir tout de suite la partie jouée, coup par coup"));
    layout->addWidget(AnalyseBtn);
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
                                                      {EndBtn, "PlayOnEndBtn"},
                                                      {AnalyseBtn, "AnalyseBtn"}};
    for (const auto& [widget, name] : named) {
        widget->setObjectName(name);
    }

    // The choice goes to the activity alone; the panel is redrawn when the activity signals a
    // change, through ShowPlay.
    connect(ComputerCombo, &QComboBox::currentIndexChanged, this,
            [this](int Index) { Model->PlayActivity().SetComputer(Index); });
    connect(UndoBtn, &QPushButton::clicked, this, [this] { Model->PlayActivity().Undo(); });
    connect(HintsBtn, &QPushButton::toggled, Model, &TQuorvelRevueModel::SetHints);
    connect(SaveBtn, &QPushButton::clicked, this, &TQuorvelRevuePlayOn::SaveBtnClick);
    connect(EndBtn, &QPushButton::clicked, Model, &TQuorvelRevueModel::LeaveMode);
    // Only passed on: the panel does not start the review itself, whoever listens to
    // AnalyseRequested does.
    connect(AnalyseBtn, &QPushButton::clicked, this, &TQuorvelRevuePlayOn::AnalyseRequested);
    // Shortcuts of a hidden panel are off: these work only while playing on.
    auto* undo = new QShortcut(QKeySequence::Undo, this);
    connect(undo, &QShortcut::activated, this, [this] { Model->PlayActivity().Undo(); });
    auto* save = new QShortcut(QKeySequence::Save, this);
    connect(save, &QShortcut::activated, this, &TQuorvelRevuePlayOn::SaveBtnClick);
    TQuorvelRevuePlaying& playing = Model->PlayActivity();
    connect(&playing, &TQuorvelRevueActivity::changed, this, &TQuorvelRevuePlayOn::ShowPlay);
    connect(&playing, &TQuorvelRevueActivity::message, this, &TQuorvelRevuePlayOn::Message);
    connect(&playing, &TQuorvelRevuePlaying::statusToAnnounce, this,
            [this] { Announce(StatusLabel); });
    // The level and the hints belong to the settings, not to the activity, so its changed signal
    // is not enough to keep them up to date here.
    connect(Model, &TQuorvelRevueModel::settingsChanged, this, &TQuorvelRevuePlayOn::ShowPlay);
    // No signal has come yet, so without this first call the widgets would keep their starting
    // values instead of the model's.
    ShowPlay();
}

// Refreshes before announcing, so that the status read out is the current one and not that of an
// earlier game.
void TQuorvelRevuePlayOn::Entered() {
    ShowPlay();
    // The computer's turn is said with its move, at once or after its search.
    if (!ComputerToMove(Model->PlayActivity().Play())) {
        Announce(StatusLabel);
    }
    ComputerCombo->setFocus();
}

TQuorvelRevuePlayOn::~TQuorvelRevuePlayOn() = default;

// Read from the settings rather than from the combo box, which only mirrors them.
TLevel TQuorvelRevuePlayOn::Level() const {
    return Model->Settings().Level;
}

bool TQuorvelRevuePlayOn::Playing() const {
    return Model->PlayActivity().Playing();
}

bool TQuorvelRevuePlayOn::Searching() const {
    return Model->PlayActivity().Searching();
}

const TPlayOn& TQuorvelRevuePlayOn::Play() const {
    return Model->PlayActivity().Play();
}

qint64 TQuorvelRevuePlayOn::SlowestComputerMove() const {
    return Model->PlayActivity().SlowestComputerMove();
}

// What the activity and the settings say, shown; nothing is read back from here.
void TQuorvelRevuePlayOn::ShowPlay() {
    const TQuorvelRevuePlaying& playing = Model->PlayActivity();
    const TRevueSettings& settings = Model->Settings();
    {
        // Setting a widget from code emits the same signals as a click. Unblocked, these three
        // would send the values back to the model as if the user had chosen them, in the middle of
        // a refresh. The blocks end with the braces.
        const QSignalBlocker quietLevel(LevelCombo);
        const QSignalBlocker quietHints(HintsBtn);
        const QSignalBlocker quietComputer(ComputerCombo);
        const auto level = std::find(AllLevels.begin(), AllLevels.end(), settings.Level);
        // The distance from the start of AllLevels is the row: the third level gives 2.
        LevelCombo->setCurrentIndex(static_cast<int>(level - AllLevels.begin()));
        HintsBtn->setChecked(settings.Hints);
        ComputerCombo->setCurrentIndex(playing.Play().Computer);
    }
    TitleLabel->setText(playing.Title());
    ColoursLabel->setText(ColoursText(playing.PlayerName(1), playing.PlayerName(2)));
    StatusLabel->setText(playing.StatusText());
    MovesLabel->setText(playing.MovesText());
    ThinkingLabel->setVisible(playing.Thinking());
    UndoBtn->setEnabled(playing.CanUndo());
    AnalyseBtn->setVisible(Model->CanAnalysePlayed());
}

// Reached from the button and from Ctrl+S alike, hence the check that a game is being played.
void TQuorvelRevuePlayOn::SaveBtnClick() {
    TQuorvelRevuePlaying& playing = Model->PlayActivity();
    if (!playing.Playing()) {
        return;
    }
    // SaveDialog is passed by reference: the first save creates it and later ones reuse it. An
    // empty result covers a cancelled choice, a refused replacement and a failed write; the
    // failure has already been shown.
    const QString file = SaveContinuedGame(this, SaveDialog, playing.OfferedName(), playing.Play());
    if (file.isEmpty()) {
        return;
    }
    // Told only once the file is written, so a failed or cancelled save never marks the game as
    // saved.
    playing.Saved(file);
    emit Message(QString::fromUtf8("Partie enregistrée : ") + QFileInfo(file).fileName());
}

// Returns the chosen path, or an empty string when the user gives up or declines to replace a
// file. Nothing is written here. What names the thing to be saved in the replacement question.
QString ChooseSaveFile(QWidget* Parent, QFileDialog*& Dialog, const QString& Offered,
                       const QString& What) {
    if (!Dialog) {
        Dialog = new QFileDialog(Parent, "Enregistrer la partie");
        Dialog->setNameFilter(RevueFileFilter());
        Dialog->setFileMode(QFileDialog::AnyFile);
        Dialog->setAcceptMode(QFileDialog::AcceptSave);
        Dialog->setOption(QFileDialog::DontConfirmOverwrite); // asked below, in our words
        SayLongNames(Dialog);
    }
    const QFileInfo offer(Offered);
    // An offer such as "/parties/a" opens the dialog in "/parties" with "a" filled in; a bare "a"
    // leaves the dialog in the folder it already shows.
    if (offer.isAbsolute()) {
        Dialog->setDirectory(offer.absolutePath());
    }
    Dialog->selectFile(offer.fileName());
    const QString file = ChosenFile(Dialog);
    if (file.isEmpty()) {
        return QString();
    }
    const QString replaced = ReplacedFileName(file);
    // The question is asked only when there is a name to replace. Declining ends the whole choice;
    // the dialog does not open again.
    if (!replaced.isEmpty() &&
        !ConfirmBox(
            Parent,
            QString::fromUtf8("« %1 » existe déjà. Le remplacer par %2 ?").arg(replaced, What),
            "Remplacer")) {
        return QString();
    }
    return file;
}

// Chooses the file, then writes the game. A path comes back only if the write succeeded, so
// callers can take a non-empty result as saved.
QString SaveContinuedGame(QWidget* Parent, QFileDialog*& Dialog, const QString& Offered,
                          const TPlayOn& Play) {
    const QString file =
        ChooseSaveFile(Parent, Dialog, Offered, QString::fromUtf8("la partie continuée"));
    if (file.isEmpty()) {
        return QString();
    }
    // Only EInOutError becomes a message box here; any other exception goes on to the caller.
    try {
        SavePlayOn(Play, QFile::encodeName(file).toStdString());
    } catch (const EInOutError& Error) {
        ShowErrorBox(Parent, FileFailureText(QString::fromUtf8("Impossible d'enregistrer"), file,
                                             Error.ErrorCode));
        return QString();
    }
    // Comes after the write, so a folder where saving failed is not remembered.
    RememberSaveFolder(QFileInfo(file).absolutePath());
    return file;
}

} // namespace Quorvel
