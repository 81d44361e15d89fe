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
#include <cstdio>

#include "UQuorvelCommon.h"
#include "UQuorvelErrorText.h"
#include "UQuorvelRevueBoard.h"
#include "UQuorvelRevueControls.h"
#include "UQuorvelRevueModel.h"
#include "UQuorvelRevuePlayOn.h"
#include "UQuorvelThreats.h"

namespace Quorvel {

namespace {

// Draws on the review's board what could have happened: the perfect continuation, the threats and
// a variation tried by hand, and shares the result as text, picture or saved game. A chosen column
// begins a variation or plays on in it, and ShownPosition then gives the variation's position in
// place of the game's. Decorate restarts the lines from that position, draws balls and threat
// marks and writes the words beside them; it runs again when a line or a setting changes. Outside
// review mode the drawing methods return at once, since the other modes use the same board.
QPushButton* AddButton(QLayout* Layout, const QString& Text, const char* Name, const QString& Tip) {
    auto* button = new QPushButton(Text);
    button->setObjectName(Name);
    button->setToolTip(Tip);
    Layout->addWidget(button);
    return button;
}

// The shortcut belongs to Parent, and so does the connection, which ends with it. Parent also
// decides when the keys work: with a hidden Parent they do nothing.
void AddShortcut(QWidget* Parent, const QKeySequence& Keys, const std::function<void()>& Do) {
    auto* shortcut = new QShortcut(Keys, Parent);
    // Holding the keys down repeats the action, to walk along a line without pressing again for
    // each move.
    shortcut->setAutoRepeat(true);
    QObject::connect(shortcut, &QShortcut::activated, Parent, Do);
}

} // namespace

// The two checkable buttons hold no state of their own: a toggle goes to the model's settings, and
// the model's signal sets the buttons and redraws. A setting changed elsewhere thus reaches them
// too.
TQuorvelRevueSketch::TQuorvelRevueSketch(TQuorvelRevueModel* Model, TQuorvelRevueBoard* Board)
    : Model(Model), Board(Board) {
    setObjectName("SketchPanel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    SuiteBtn = AddButton(buttons, "Voir la suite", "SuiteBtn",
                         QString::fromUtf8("La suite en jeu parfait depuis la position montrée, "
                                           "en boules pâles numérotées"));
    SuiteBtn->setCheckable(true);
    LineBackBtn = AddButton(buttons, QString::fromUtf8("◀"), "LineBackBtn",
                            QString::fromUtf8("Un coup de la suite en moins (Ctrl+Gauche)"));
    LineBackBtn->setMaximumWidth(36);
    LineBackBtn->setAccessibleName(QString::fromUtf8("Un coup de la suite en moins"));
    LineOnBtn = AddButton(buttons, QString::fromUtf8("▶"), "LineOnBtn",
                          QString::fromUtf8("Un coup de la suite en plus (Ctrl+Droite)"));
    LineOnBtn->setMaximumWidth(36);
    LineOnBtn->setAccessibleName(QString::fromUtf8("Un coup de la suite en plus"));
    ThreatsBtn = AddButton(buttons, "Menaces", "ThreatsBtn",
                           QString::fromUtf8("Les cases où chacun ferait quatre, plus marquées "
                                             "quand elles se jouent tout de suite"));
    ThreatsBtn->setCheckable(true);
    buttons->addStretch();
    PictureBtn = AddButton(buttons, QString::fromUtf8("Image…"), "PictureBtn",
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
    // With a line spacing of 16 a label gets 2 * 16 + 1 = 33 pixels, and the area 2 * 33 + 2 = 68,
    // the last 2 being the spacing between the labels. A change to that spacing has to be made in
    // both places.
    const int twoLines = 2 * PlayedLineLabel->fontMetrics().lineSpacing() + 1;
    for (QLabel* label : {PlayedLineLabel, BestLineLabel}) {
        label->setMaximumHeight(twoLines);
        // The width a text asks for is ignored, so a long continuation cannot widen the window.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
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
    SaveVariationBtn = new QPushButton(QString::fromUtf8("Enregistrer…"));
    SaveVariationBtn->setObjectName("SaveVariationBtn");
    SaveVariationBtn->setToolTip(QString::fromUtf8("Enregistrer la variante comme une partie "
                                                   "(Ctrl+S)"));
    SaveVariationBtn->setEnabled(false);
    // Counted from the end, before the stretch and the picture button. The row holds six items, so
    // the label goes in at 4; it then holds seven, and the save button goes in at 5, just after
    // the label.
    buttons->insertWidget(buttons->count() - 2, VariationLabel, 1);
    buttons->insertWidget(buttons->count() - 2, SaveVariationBtn);

    connect(SuiteBtn, &QPushButton::toggled, Model, &TQuorvelRevueModel::SetContinuation);
    connect(ThreatsBtn, &QPushButton::toggled, Model, &TQuorvelRevueModel::SetThreats);
    connect(Model, &TQuorvelRevueModel::settingsChanged, this, [this] {
        // Without the blockers setChecked would send toggled and write the setting back to the
        // model that has just announced it.
        const QSignalBlocker quietSuite(SuiteBtn);
        const QSignalBlocker quietThreats(ThreatsBtn);
        // Plain Model would name the constructor's parameter here, which the lambda does not
        // capture; the member is reached through this.
        SuiteBtn->setChecked(this->Model->Settings().Continuation);
        ThreatsBtn->setChecked(this->Model->Settings().Threats);
        Decorate();
    });
    connect(LineBackBtn, &QPushButton::clicked, this, [this] { Line.StepBy(-1); });
    connect(LineOnBtn, &QPushButton::clicked, this, [this] { Line.StepBy(1); });
    connect(SaveVariationBtn, &QPushButton::clicked, this,
            &TQuorvelRevueSketch::SaveVariationClick);
    connect(PictureBtn, &QPushButton::clicked, this, &TQuorvelRevueSketch::PictureClick);
    connect(&Line, &TQuorvelRevueLine::changed, this, &TQuorvelRevueSketch::Decorate);
    connect(&BestLine, &TQuorvelRevueLine::changed, this, &TQuorvelRevueSketch::Decorate);
    connect(&Variation, &TQuorvelRevueVariation::changed, this,
            &TQuorvelRevueSketch::variationChanged);
    // A variation is a sketch of the position it left: another position shown drops it.
    connect(Model, &TQuorvelRevueModel::selectionChanged, this, [this] { DropVariation(); });
    // The lines were worked out for the game that has gone, so they are cleared together with the
    // variation.
    connect(Model, &TQuorvelRevueModel::gameChanged, this, [this] {
        DropVariation();
        Line.Clear();
        BestLine.Clear();
    });
    // Play and practice draw on the same board, so no line or variation of the review is kept once
    // it is left.
    connect(Model, &TQuorvelRevueModel::modeChanged, this, [this](TRevueMode Mode) {
        if (Mode != TRevueMode::Review) {
            DropVariation();
            Line.Clear();
            BestLine.Clear();
        }
    });

    // Shortcuts of a hidden panel are off: these work in the review only.
    AddShortcut(this, QKeySequence(Qt::ControlModifier | Qt::Key_Left),
                [this] { Line.StepBy(-1); });
    AddShortcut(this, QKeySequence(Qt::ControlModifier | Qt::Key_Right),
                [this] { Line.StepBy(1); });
    AddShortcut(this, QKeySequence(Qt::Key_Backspace), [this] { Variation.Back(); });
    AddShortcut(this, QKeySequence::Copy, [this] { CopyMoves(); });
    // Pasting works in the modes too, on the board they share: it asks before throwing away
    // a continued game.
    AddShortcut(Board, QKeySequence::Paste, [this] { PasteMoves(); });
    AddShortcut(this, QKeySequence::Save, [this] { SaveVariationClick(); });
    // Sets the buttons, labels and lines area for the model's present state, before any signal has
    // come.
    Decorate();
}

TQuorvelRevueSketch::~TQuorvelRevueSketch() = default;

// The lines, the threats and the picture's name all ask here, so they speak of the same position
// whether or not a variation is active.
TPosition TQuorvelRevueSketch::ShownPosition() const {
    return Variation.Active() ? Variation.Position() : Model->ShownPosition();
}

// Gives the number of the selected move when it deserves a comparison with a better one, else 0. A
// move not yet scored, the start of the game and a variation all give 0, and so do the grades Best
// and Good.
int TQuorvelRevueSketch::BadMoveShown() const {
    const int n = Model->Selected();
    if (Variation.Active() || n == 0) {
        return 0;
    }
    const TMoveReview& move = Model->Move(n);
    return move.Scored && move.Grade != TGrade::Best && move.Grade != TGrade::Good ? n : 0;
}

// Without a variation the position on the board is left as it is, and only the label, the save
// button and the decorations are brought up to date.
void TQuorvelRevueSketch::ShowOnBoard() {
    if (Model->Mode() != TRevueMode::Review) {
        return;
    }
    VariationLabel->setText(Variation.Text());
    VariationLabel->setToolTip(Variation.Text());
    // Nothing appears or goes: the board never moves when a variation starts or ends.
    SaveVariationBtn->setEnabled(Variation.Active());
    if (Variation.Active()) {
        const TPosition& p = Variation.Position();
        // The last move is marked on the board, which relies on an active variation holding at
        // least one move.
        Board->ShowPosition(p, Variation.Moves().back(),
                            Variation.Text() + ". " + VariationStatus());
        // A finished variation has no next move to score, so no scores are passed for it.
        Board->ShowScores(Variation.Over() ? std::nullopt : Variation.Scores());
        Board->ShowFour(p.HasFour());
    }
    Decorate();
}

void TQuorvelRevueSketch::ColumnChosen(int Column) {
    if (Variation.Active()) {
        Variation.Play(Column);
        return;
    }
    // In place of move N, the choice its labels describe; never after the game's four.
    const int from = std::max(Model->Selected(), 1) - 1;
    // With move 12 selected, from is 11: eleven moves stay and Column takes the place of the
    // twelfth. With nothing selected from is 0, as for the first move. EndMove is 0 while the game
    // has no end; if it ended at move 20, the last start allowed is 19, in place of the winning
    // move itself.
    const int end = Model->Review().EndMove;
    if (from <= Model->MoveCount() && (end == 0 || from < end)) {
        Variation.Begin(Model->Game(), std::min(from, Model->MoveCount()), Column);
    }
}

// Tells the caller whether there was a variation to drop; calling it without one does nothing.
bool TQuorvelRevueSketch::DropVariation() {
    if (!Variation.Active()) {
        return false;
    }
    Variation.Drop();
    return true;
}

// Line follows the position shown. BestLine runs beside it only for a bad move, from the position
// the better column would have given, so that the two outcomes can be compared.
void TQuorvelRevueSketch::UpdateLines() {
    if (!Model->Settings().Continuation || Model->Mode() != TRevueMode::Review) {
        Line.Clear();
        BestLine.Clear();
        return;
    }
    Line.Start(ShownPosition());
    if (const int bad = BadMoveShown()) {
        const TMoveReview& move = Model->Move(bad);
        // For bad move 12 the first eleven moves are replayed and the better column is played
        // twelfth, so both lines start with the same number of balls on the board.
        TPosition kept = PositionAfter(Model->Game(), bad - 1);
        kept.Play(ComputerColumn(move.Scores));
        BestLine.Start(kept);
    } else {
        BestLine.Clear();
    }
}

void TQuorvelRevueSketch::Decorate() {
    if (Model->Mode() != TRevueMode::Review) {
        return;
    }
    // Comes first, because the balls, the buttons and the texts below all read the lines as they
    // stand for the position now shown.
    UpdateLines();
    const TPosition shown = ShownPosition();
    const std::vector<TLineBall> balls = ShownBalls(Line);
    Board->ShowLine(balls);
    std::vector<TThreatMark> marks;
    if (Model->Settings().Threats) {
        std::vector<TThreat> leftOpen;
        int opponent = 0; // whose four a blunder left open
        const int n = Model->Selected();
        if (!Variation.Active() && n > 0 && Model->Move(n).Scored &&
            Model->Move(n).Grade == TGrade::Blunder) {
            // Taken from the position before the blunder together with the column played, to find
            // the fours it failed to stop. Only a scored blunder of the game itself gets this,
            // never a move of a variation.
            leftOpen = ThreatsLeftOpen(PositionAfter(Model->Game(), n - 1), Model->Move(n).Column);
            // The players are 1 and 2, so 3 minus one gives the other. While opponent stays 0 it
            // matches neither player in the loop, and no threat is marked as left open.
            opponent = 3 - Model->Move(n).Player;
        }
        for (int player = 1; player <= 2; ++player) {
            for (const TThreat& threat : Threats(shown, player)) {
                const bool open = player == opponent && std::find(leftOpen.begin(), leftOpen.end(),
                                                                  threat) != leftOpen.end();
                // The row is turned over, since the marks count rows from the opposite end: a
                // threat in Row 1 goes to Height - 1. The strength is 3 for a four left open, 2
                // for a square playable now and 1 for the others; the open test comes first, so it
                // wins over playable.
                marks.push_back({threat.Column, TPosition::Height - threat.Row, player,
                                 open              ? 3
                                 : threat.Playable ? 2
                                                   : 1});
            }
        }
    }
    // Called with an empty list too, as when threats are switched off, so that the board is told
    // there are none.
    Board->ShowThreats(marks);

    const bool lineShown = Model->Settings().Continuation && Line.Started();
    // Back needs a ball shown and forward a move not yet shown: with 2 of 5 shown both work, with
    // 5 of 5 only back does.
    LineBackBtn->setEnabled(lineShown && Line.Shown() > 0);
    LineOnBtn->setEnabled(lineShown && Line.Shown() < static_cast<int>(Line.Moves().size()));
    QString played;
    QString kept;
    if (lineShown) {
        if (const int bad = BadMoveShown()) {
            const TMoveReview& move = Model->Move(bad);
            const int other = 3 - move.Player;
            // The score is seen from the player who moved: for player 1 with -4 the name given is
            // player 2's, and for 0 it is empty, meaning a draw.
            played = AfterColumnText(move.Column,
                                     move.Score == 0
                                         ? QString()
                                         : Model->PlayerName(move.Score > 0 ? move.Player : other),
                                     Line);
            const int best = ComputerColumn(move.Scores);
            // A finished line without moves means the game ends with the better column itself, so
            // there are no columns to list.
            const QString moves = BestLine.Finished() && BestLine.Moves().empty()
                                      ? QString::fromUtf8("aussitôt")
                                      : QString::fromUtf8("ainsi : ") + ColumnsText(BestLine);
            // Forced tells what the position was worth before the mistake, again from the mover's
            // side: 0 was a draw, above 0 the mover was winning, below 0 the other. With player 2
            // and Forced at 5, player 2 is named.
            kept = move.Forced == 0
                       ? QString::fromUtf8("Avec la colonne %1, la partie restait nulle %2")
                             .arg(best)
                             .arg(moves)
                       : QString::fromUtf8("Avec la colonne %1, %2 gagnait %3")
                             .arg(best)
                             .arg(Model->PlayerName(move.Forced > 0 ? move.Player : other))
                             .arg(moves);
        } else if (!Line.Finished() || !Line.Moves().empty()) {
            // Reached for a position without a bad move. A finished line with no moves leaves the
            // text empty, since nothing can follow.
            played = QString::fromUtf8("Suite parfaite : ") + ColumnsText(Line);
        }
    }
    // Follows the setting and not the texts, so the area keeps its place at positions that have
    // nothing to say.
    LinesArea->setVisible(Model->Settings().Continuation);
    PlayedLineLabel->setText(played);
    PlayedLineLabel->setToolTip(played);
    PlayedLineLabel->setVisible(!played.isEmpty());
    BestLineLabel->setText(kept);
    BestLineLabel->setToolTip(kept);
    BestLineLabel->setVisible(!kept.isEmpty());
}

// --- Sharing ----------------------------------------------------------------------------

QString TQuorvelRevueSketch::ShownMoves() const {
    // A copy, so cutting it to the selected move leaves the game whole. With 20 moves and 3
    // selected only the first three are given; a variation is given in full.
    std::vector<int> moves = Variation.Active() ? Variation.Game().Moves : Model->Game().Moves;
    if (!Variation.Active()) {
        moves.resize(static_cast<std::size_t>(Model->Selected()));
    }
    QString text;
    for (const int column : moves) {
        // One digit for each move, which holds because columns run from 1 to 7: column 4 becomes
        // "4".
        text += QChar('0' + column);
    }
    // A dash stands for the empty board, so the clipboard is never left with an empty text;
    // PasteMoves takes the dash for no moves.
    return text.isEmpty() ? QString("-") : text;
}

QString TQuorvelRevueSketch::VariationStatus() const {
    const TPosition& p = Variation.Position();
    // After 7 balls 7 % 2 + 1 = 2, so player 2 is to move and player 1 made the last move.
    const int mover = p.MoveCount() % 2 + 1; // to move; the other one made the last move
    // Asked before the full board, because the last ball can fill it and make four at once, which
    // is a win and not a draw.
    if (p.HasFour()) {
        return QString::fromUtf8("Variante : %1 gagne").arg(Model->PlayerName(3 - mover));
    }
    if (p.MoveCount() == TPosition::Cells) {
        return QString::fromUtf8("Variante : partie nulle");
    }
    return QString::fromUtf8("Variante : à %1 de jouer").arg(Model->PlayerName(mover));
}

void TQuorvelRevueSketch::CopyMoves() {
    QApplication::clipboard()->setText(ShownMoves());
    emit message(QString::fromUtf8("Coups copiés : ") + ShownMoves());
}

void TQuorvelRevueSketch::PasteMoves() {
    const QString text = QApplication::clipboard()->text().trimmed();
    TPosition p;
    // The outcome is -1 for no moves, 0 when all can be played, else the number of the first move
    // that cannot. The position p serves only for this check and is thrown away.
    const int bad = text.isEmpty() || text == "-" ? -1 : ParseMoves(text.toStdString(), p);
    if (bad != 0) {
        emit message(bad < 0 ? QString::fromUtf8("Le presse-papiers ne contient aucun coup")
                             : QString::fromUtf8("Coups collés illisibles : le coup %1 ne se "
                                                 "joue pas")
                                   .arg(bad));
        return;
    }
    // Asked only once the text has proved playable, so an unusable clipboard never brings up the
    // question.
    if (!Model->MayDiscard()) {
        return;
    }
    TGame game;
    for (const QChar c : text) {
        game.Moves.push_back(c.digitValue());
    }
    // The empty name says that the pasted game comes from no file; PictureClick then offers a name
    // starting with "position". The game has to be in the model before its review is started.
    Model->SetGame(game, QString());
    Model->StartReview();
    emit pasted();
    emit message(QString::fromUtf8("Position collée : ") + text);
}

// The picture is encoded in memory first and then written through C stdio, which leaves a reason
// in errno for the error box. Returns true only when the file was written and closed without
// error.
bool TQuorvelRevueSketch::SavePicture(const QString& File) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Board->grab().save(&buffer, "PNG");
    const QByteArray path = QFile::encodeName(File);
    // Cleared so that an error left by an earlier call is not reported as the cause of this
    // failure.
    errno = 0;
    std::FILE* out = std::fopen(path.constData(), "wb");
    bool written = out && std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()),
                                      out) == static_cast<std::size_t>(bytes.size());
    // Kept before fclose, which may change errno.
    int error = errno;
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here. If
    // writing had already failed, the file is still closed but the first error is kept.
    if (out && std::fclose(out) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        // A failure that left no error number is reported as a general input/output error, never
        // as success.
        ShowErrorBox(this, QString::fromUtf8("Impossible d'enregistrer « %1 » : %2")
                               .arg(QFileInfo(File).fileName(),
                                    QString::fromStdString(FileErrorText(
                                        path.toStdString(), error != 0 ? error : EIO))));
    }
    return written;
}

// The dialog is made on first use, belongs to the panel and is kept, so it remembers its folder
// between pictures.
void TQuorvelRevueSketch::PictureClick() {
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
    // For a file "A.B.QRV" the base is "A.B", as only the last suffix is cut. The number counts
    // the balls on the board, those of a variation included.
    const QString name =
        (Model->FileName().isEmpty() ? QString("position") : game.completeBaseName()) +
        QString("-coup-%1.png").arg(ShownPosition().MoveCount());
    // Without an opened game the dialog stays in the folder it was last in.
    if (!Model->FileName().isEmpty()) {
        PictureDialog->setDirectory(game.absolutePath());
    }
    PictureDialog->selectFile(name);
    const QString file = ChosenFile(PictureDialog);
    if (file.isEmpty()) {
        return;
    }
    const QFileInfo chosen(file);
    // For a link the existence test looks at its target, so a link that leads nowhere counts as
    // absent; the second test makes the question come up for it too.
    if ((chosen.exists() || chosen.isSymLink()) &&
        !ConfirmBox(this,
                    QString::fromUtf8("« %1 » existe déjà. Le remplacer ?").arg(chosen.fileName()),
                    "Remplacer")) {
        return;
    }
    // Nothing is said here on failure, as SavePicture has already shown its box.
    if (SavePicture(file)) {
        emit message(QString::fromUtf8("Image enregistrée : ") + chosen.fileName());
    }
}

void TQuorvelRevueSketch::SaveVariationClick() {
    // The keyboard shortcut comes here without passing through the button, so the button being
    // disabled is not enough to rule out a missing variation.
    if (!Variation.Active()) {
        return;
    }
    const QString file = SaveContinuedGame(this, SaveDialog, ContinuedSaveName(Model->FileName()),
                                           Variation.AsPlayOn());
    // An empty name means nothing was saved, whether by choice or by failure, and then no message
    // is sent.
    if (!file.isEmpty()) {
        emit message(QString::fromUtf8("Variante enregistrée : ") + QFileInfo(file).fileName());
    }
}

} // namespace Quorvel
