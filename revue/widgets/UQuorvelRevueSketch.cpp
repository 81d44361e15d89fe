// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueSketch.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>

#include "UQuorvelCommon.h"
#include "UQuorvelErrorText.h"
#include "UQuorvelRWFile.h"
#include "UQuorvelRevueBoard.h"
#include "UQuorvelRevueControls.h"
#include "UQuorvelRevueModel.h"
#include "UQuorvelRevuePlayOn.h"

namespace Quorvel {

namespace {

// Builds the row of tools under review and carries their commands to the model: the continuation,
// the threats, a variation and its saving, copying and pasting moves, and a picture of the board.
// Settings and reviewing state live in the model and its activity; their change signals run
// ShowState, which writes them into the widgets with the toggles silenced so that nothing is sent
// back. Saving follows one path for pictures and variations: choose a file, ask before replacing,
// write, then report through the message signal or an error box. Two small helpers make the
// buttons and shortcuts.
QPushButton* AddButton(QLayout* Layout, const QString& Text, const char* Name, const QString& Tip) {
    auto* button = new QPushButton(Text);
    button->setObjectName(Name);
    button->setToolTip(Tip);
    Layout->addWidget(button);
    return button;
}

// Parent owns the shortcut and is also the context of the connection, so Do is not called once
// Parent is gone. It decides as well when the keys work, since a shortcut follows the visibility
// of its parent. A key held down repeats: Backspace kept pressed goes on taking moves back.
void AddShortcut(QWidget* Parent, const QKeySequence& Keys, const std::function<void()>& Do) {
    auto* shortcut = new QShortcut(Keys, Parent);
    shortcut->setAutoRepeat(true);
    QObject::connect(shortcut, &QShortcut::activated, Parent, Do);
}

} // namespace

TQuorvelRevueSketch::TQuorvelRevueSketch(TQuorvelRevueModel* Shown, TQuorvelRevueBoard* View)
    : Model(Shown), Board(View) {
    setObjectName("SketchPanel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    SuiteBtn = AddButton(buttons, "&Voir la suite", "SuiteBtn",
                         QString::fromUtf8("La suite en jeu parfait depuis la position montrée, "
                                           "boule par boule, numérotées"));
    SuiteBtn->setCheckable(true);
    // By is handed on as it comes to the activity, which does the stepping; the buttons are
    // updated when its change reaches ShowState.
    LineSteps = AddLineSteps(buttons, this, "Line",
                             [this](int By) { Model->ReviewActivity().StepLine(By); });
    ThreatsBtn = AddButton(buttons, "M&enaces", "ThreatsBtn",
                           QString::fromUtf8("Les cases où chacun ferait quatre, plus marquées "
                                             "quand elles se jouent tout de suite"));
    ThreatsBtn->setCheckable(true);
    buttons->addStretch();
    PictureBtn = AddButton(buttons, QString::fromUtf8("Ima&ge…"), "PictureBtn",
                           QString::fromUtf8("Enregistrer le plateau et ses étiquettes en PNG"));
    layout->addLayout(buttons);
    // The lines' words in a room of fixed height while the continuation is shown: walking
    // the game never moves the board. Each takes two lines at most, the whole in its tooltip.
    LinesArea = new QWidget;
    LinesArea->setObjectName("LinesArea");
    auto* lines = new QVBoxLayout(LinesArea);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    PlayedLineLabel = AddTextLabel(lines, 13, false);
    PlayedLineLabel->setObjectName("PlayedLineLabel");
    BestLineLabel = AddTextLabel(lines, 13, false);
    BestLineLabel->setObjectName("BestLineLabel");
    lines->addStretch();
    // The label's own font decides the height, so it follows the font size: with a line spacing of
    // 17 pixels this gives 35.
    const int twoLines = 2 * PlayedLineLabel->fontMetrics().lineSpacing() + 1;
    for (QLabel* label : {PlayedLineLabel, BestLineLabel}) {
        label->setMaximumHeight(twoLines);
        // An ignored width keeps a long line of moves from widening the window; the text takes the
        // width there is.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    // Two labels of twoLines each and the 2 pixels of spacing between them: with 35 that is 72.
    // The height is fixed whether one label, both or neither is shown, and changes only when the
    // whole area is hidden.
    LinesArea->setFixedHeight(2 * twoLines + 2);
    LinesArea->hide();
    layout->addWidget(LinesArea);

    // Where a variation left the game, in the buttons' row.
    VariationLabel = new QLabel;
    VariationLabel->setObjectName("VariationLabel");
    VariationLabel->setTextFormat(Qt::PlainText);
    VariationLabel->setFont(WindowFont(13, true));
    // A long variation is cut, never the window widened by it; the whole is in the tooltip.
    VariationLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    SaveVariationBtn = new QPushButton(QString::fromUtf8("En&registrer…"));
    SaveVariationBtn->setObjectName("SaveVariationBtn");
    SaveVariationBtn->setToolTip(QString::fromUtf8("Enregistrer la variante montrée comme une "
                                                   "partie à elle (Ctrl+S)"));
    SaveVariationBtn->setEnabled(false);
    // The stretch and PictureBtn are the last two items, so count() - 2 is the place of the
    // stretch and the widget goes in just before it. The count is read again for the next line, so
    // SaveVariationBtn lands between the label and the stretch. The factor of 1 gives the label
    // the spare width, which its ignored size hint would not claim. Adding another item at the end
    // of the row would upset both positions.
    buttons->insertWidget(buttons->count() - 2, VariationLabel, 1);
    buttons->insertWidget(buttons->count() - 2, SaveVariationBtn);

    // The toggled signal comes also from setChecked, not just from a click, which is why ShowState
    // blocks it.
    connect(SuiteBtn, &QPushButton::toggled, Model, &TQuorvelRevueModel::SetContinuation);
    connect(ThreatsBtn, &QPushButton::toggled, Model, &TQuorvelRevueModel::SetThreats);
    connect(SaveVariationBtn, &QPushButton::clicked, this,
            &TQuorvelRevueSketch::SaveVariationClick);
    connect(PictureBtn, &QPushButton::clicked, this, &TQuorvelRevueSketch::PictureClick);
    connect(&Model->ReviewActivity(), &TQuorvelRevueActivity::changed, this,
            &TQuorvelRevueSketch::ShowState);
    connect(Model, &TQuorvelRevueModel::settingsChanged, this, &TQuorvelRevueSketch::ShowState);

    // Shortcuts of a hidden panel are off: these work in the review only.
    AddShortcut(this, QKeySequence(Qt::Key_Backspace),
                [this] { Model->ReviewActivity().VariationBack(); });
    AddShortcut(this, QKeySequence::Copy, [this] { CopyMoves(); });
    // Pasting works in the modes too, on the board they share: it asks before throwing away
    // a continued game.
    AddShortcut(Board, QKeySequence::Paste, [this] { PasteMoves(); });
    // The shortcut does not pass through the button, so its being disabled stops nothing here:
    // SaveVariationClick checks for a variation itself.
    AddShortcut(this, QKeySequence::Save, [this] { SaveVariationClick(); });
    // After all widgets are made, since it touches nearly all of them; this gives the panel its
    // state before the first signal.
    ShowState();
}

TQuorvelRevueSketch::~TQuorvelRevueSketch() = default;

// The variation belongs to the activity; the panel keeps no copy, so this and the accessors below
// cannot fall behind it.
bool TQuorvelRevueSketch::InVariation() const {
    return Model->ReviewActivity().InVariation();
}

bool TQuorvelRevueSketch::DropVariation() {
    return Model->ReviewActivity().DropVariation();
}

const TQuorvelRevueVariation& TQuorvelRevueSketch::Sketch() const {
    return Model->ReviewActivity().Sketch();
}

const TQuorvelRevueLine& TQuorvelRevueSketch::BoardLine() const {
    return Model->ReviewActivity().BoardLine();
}

const TQuorvelRevueLine& TQuorvelRevueSketch::KeptLine() const {
    return Model->ReviewActivity().KeptLine();
}

// What the reviewing activity and the settings say, shown; nothing is read back from here.
void TQuorvelRevueSketch::ShowState() {
    const TQuorvelRevueReviewing& reviewing = Model->ReviewActivity();
    const TRevueSettings& settings = Model->Settings();
    {
        // Without the blockers, setChecked would emit toggled and call SetContinuation or
        // SetThreats on the model while it is still telling of its own change. They last to the
        // end of this block only, so that later clicks are heard again.
        const QSignalBlocker quietSuite(SuiteBtn);
        const QSignalBlocker quietThreats(ThreatsBtn);
        SuiteBtn->setChecked(settings.Continuation);
        ThreatsBtn->setChecked(settings.Threats);
    }
    const QString variation = reviewing.Sketch().Text();
    VariationLabel->setText(variation);
    VariationLabel->setToolTip(variation);
    // Nothing appears or goes: the board never moves when a variation starts or ends.
    SaveVariationBtn->setEnabled(reviewing.InVariation());
    // A null line when the continuation is off: there is nothing to step through, even if the
    // activity still holds a line.
    ShowLineSteps(LineSteps, settings.Continuation ? &reviewing.BoardLine() : nullptr,
                  reviewing.CanStepLineBack(), reviewing.CanStepLineOn());
    const QString played = reviewing.PlayedLineText();
    const QString kept = reviewing.KeptLineText();
    LinesArea->setVisible(settings.Continuation);
    PlayedLineLabel->setText(played);
    PlayedLineLabel->setToolTip(played);
    // An empty line gives up its place, so the other one moves to the top of the area; the area's
    // own height does not change.
    PlayedLineLabel->setVisible(!played.isEmpty());
    BestLineLabel->setText(kept);
    BestLineLabel->setToolTip(kept);
    BestLineLabel->setVisible(!kept.isEmpty());
}

// --- Sharing ----------------------------------------------------------------------------

QString TQuorvelRevueSketch::ShownMoves() const {
    return Model->ReviewActivity().ShownMoves();
}

void TQuorvelRevueSketch::CopyMoves() {
    QApplication::clipboard()->setText(ShownMoves());
    emit message(QString::fromUtf8("Coups copiés : ") + ShownMoves());
}

void TQuorvelRevueSketch::PasteMoves() {
    QString said;
    // The result and the words are separate: said may hold a text after a success as well as after
    // a refusal, and stays empty when there is nothing to tell. Each is therefore tested for
    // itself.
    const bool pasted = Model->PasteMoves(QApplication::clipboard()->text(), said);
    if (pasted) {
        // The local variable of the same name hides the signal, so it has to be called through
        // this.
        emit this->pasted();
    }
    if (!said.isEmpty()) {
        emit message(said);
    }
}

// The picture is encoded into memory first and written in one go, so the file is not touched while
// the PNG is being made. Returns true only when the write raised no error; a failure has already
// been shown to the user, and the caller need add nothing.
bool TQuorvelRevueSketch::SavePicture(const QString& File) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Board->grab().save(&buffer, "PNG");
    // The name in the encoding of the file system, since the writer takes bytes; the error text
    // below uses the same path.
    const std::string path = QFile::encodeName(File).toStdString();
    try {
        // Whole or not at all, as games are saved: never a cut picture over the old one.
        WriteWholeFile(path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    } catch (const EInOutError& Error) {
        // The box names the file without its directory. An error that carries no system code, 0,
        // is told as a general input/output error, so that the text is not that of a success.
        ShowErrorBox(this, QString::fromUtf8("Impossible d'enregistrer « %1 » : %2")
                               .arg(QFileInfo(File).fileName(),
                                    QString::fromStdString(FileErrorText(
                                        path, Error.SystemError != 0 ? Error.SystemError : EIO))));
        return false;
    }
    return true;
}

void TQuorvelRevueSketch::PictureClick() {
    // Made once and kept, so it remembers the last directory; as a child it is deleted with the
    // panel.
    if (!PictureDialog) {
        PictureDialog = new QFileDialog(this, "Enregistrer l'image du plateau");
        PictureDialog->setNameFilter("Images PNG (*.png)");
        PictureDialog->setFileMode(QFileDialog::AnyFile);
        PictureDialog->setAcceptMode(QFileDialog::AcceptSave);
        PictureDialog->setOption(QFileDialog::DontConfirmOverwrite); // asked below
        PictureDialog->setDefaultSuffix("png");
    }
    // Beside the opened game, named by the position: "GAME-coup-12.png".
    const QFileInfo game(Model->FileName());
    // With no opened game the name begins with "position", so an empty board offers
    // "position-coup-0.png". Only the last suffix of the game's name is dropped: "a.b.txt" at move
    // 12 gives "a.b-coup-12.png".
    const QString name =
        (Model->FileName().isEmpty() ? QString("position") : game.completeBaseName()) +
        QString("-coup-%1.png").arg(Model->ReviewActivity().ShownPosition().MoveCount());
    // Without an opened game there is no place to propose, and the dialog stays in the directory
    // it already has.
    if (!Model->FileName().isEmpty()) {
        PictureDialog->setDirectory(game.absolutePath());
    }
    PictureDialog->selectFile(name);
    const QString file = ChosenFile(PictureDialog);
    // Nothing was chosen: leave without a message.
    if (file.isEmpty()) {
        return;
    }
    const QFileInfo chosen(file);
    // An empty name means that nothing would be replaced, and no question is asked. Otherwise the
    // question has to come from here, because the dialog's own was turned off.
    const QString replaced = ReplacedFileName(file);
    if (!replaced.isEmpty() &&
        !ConfirmBox(this, QString::fromUtf8("« %1 » existe déjà. Le remplacer ?").arg(replaced),
                    "Remplacer")) {
        return;
    }
    // Success is told in the status line; after a failure SavePicture has shown its box, and a
    // message here would contradict it.
    if (SavePicture(file)) {
        emit message(QString::fromUtf8("Image enregistrée : ") + chosen.fileName());
    }
}

// Reached from the button and from the shortcut, and the latter also when no variation is shown;
// then nothing happens, not even a dialog.
void TQuorvelRevueSketch::SaveVariationClick() {
    if (!InVariation()) {
        return;
    }
    // The question about replacing a file has already been asked when this returns, so a name that
    // comes back can be written. SaveDialog is passed by reference: the first call fills it in and
    // later calls use the same dialog.
    const QString file =
        ChooseSaveFile(this, SaveDialog, Model->BranchSaveName(), QString::fromUtf8("la variante"));
    if (file.isEmpty()) {
        return;
    }
    // Filled in either way: the reason when SaveBranch returns false, shown in a box, or the words
    // for the status line when it succeeds.
    QString said;
    if (!Model->SaveBranch(file, said)) {
        ShowErrorBox(this, said);
        return;
    }
    emit message(said);
}

} // namespace Quorvel
