// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueMain.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>
#include <memory>
#include <new>
#include <sstream>

#include <sys/resource.h>
#include <unistd.h>

#include "UQuorvelMain.h"
#include "UQuorvelRWFile.h"
#include "UQuorvelReport.h"
#include "UQuorvelRevueBoard.h"
#include "UQuorvelRevueChart.h"
#include "UQuorvelRevuePlayOn.h"
#include "UQuorvelRevuePractice.h"
#include "UQuorvelRevueText.h"

namespace Quorvel {

namespace {

// Runs the window that replays a recorded game beside a review of its moves. OpenFile loads a
// game, ShowGame resets the display to a review with no scores yet, and StartReviewThread has a
// worker score it. Results return as queued calls on the window's thread, each with the Generation
// it was started under, and those of another generation are dropped. Keys, move list and chart all
// select through SelectMove, which updates the board and the texts. The practice and play-on modes
// borrow the board and hide the review until LeaveMode restores it.
constexpr const char* WindowTitle = "Revue Quorvel";
// A higher nice value means a lower priority. On Linux it belongs to a single thread, so setting
// it by thread id leaves the window's own thread as it was.
constexpr int ReviewNice = 10;
constexpr const char* NoticeName = "Notice";

// A notice as the game's status line: a notification named by its text. Screen readers
// ignore a label's new text; a notification that is shown is spoken wherever the focus is.
class TNoticeAccessible : public QAccessibleWidget {
public:
    explicit TNoticeAccessible(QLabel* Label)
        : QAccessibleWidget(Label, QAccessible::Notification) {}
    // The name is read from the label at each request, so it follows the text without being set
    // again.
    QString text(QAccessible::Text Kind) const override {
        return Kind == QAccessible::Name ? static_cast<QLabel*>(widget())->text()
                                         : QAccessibleWidget::text(Kind);
    }
};

// The board is a picture for screen readers, spoken by its name and described by its
// position, as in the game; the chart is a chart, described by the summary.
QAccessibleInterface* AccessibleRole(const QString& ClassName, QObject* Object) {
    // Returning null leaves the object to the other factories, Qt's own among them.
    if (!Object || !Object->isWidgetType()) {
        return nullptr;
    }
    // Only labels made by AddNotice carry this object name; other labels keep their usual role.
    if (ClassName == QLatin1String("QLabel") && Object->objectName() == NoticeName) {
        return new TNoticeAccessible(static_cast<QLabel*>(Object));
    }
    // The class name comes from the meta-object and includes the namespace, so these strings must
    // follow a renaming of either.
    if (ClassName == QLatin1String("Quorvel::TQuorvelRevueBoard")) {
        return new QAccessibleWidget(static_cast<QWidget*>(Object), QAccessible::Graphic);
    }
    if (ClassName == QLatin1String("Quorvel::TQuorvelRevueChart")) {
        return new QAccessibleWidget(static_cast<QWidget*>(Object), QAccessible::Chart);
    }
    return nullptr;
}

} // namespace

// The label is made without a parent: the layout gives it one when it belongs to a widget. Plain
// text keeps a player's name such as "<b>" from being read as markup.
QLabel* AddTextLabel(QLayout* Layout, int PixelHeight, bool Bold) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(WindowFont(PixelHeight, Bold));
    Layout->addWidget(label);
    return label;
}

// The object name is what AccessibleRole looks for, so it is set at once, before an accessible
// interface is made for the label.
QLabel* AddNotice(QLayout* Layout, int PixelHeight, bool Bold) {
    QLabel* label = AddTextLabel(Layout, PixelHeight, Bold);
    label->setObjectName(NoticeName);
    return label;
}

// Both names go in with one call to arg, so a "%2" inside the first name stays as it is.
QString ColoursText(const QString& Player1, const QString& Player2) {
    return QString("Boules jaunes : %1 ; bleues : %2").arg(Player1, Player2);
}

// To be called after the label's text is set, since the notice's spoken name is that text. The
// event can live on the stack because it is handled before the call returns.
void Announce(QLabel* Notice) {
    QAccessibleEvent shown(Notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

// --- TQuorvelRevueForm: building the window -------------------------------------------

TQuorvelRevueForm::TQuorvelRevueForm() {
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "DejaVu Sans", "Sans Serif"});
    // Installed before the widgets below exist, so that none gets a default interface first.
    QAccessible::installFactory(AccessibleRole);
    setObjectName("QuorvelRevueForm");
    setWindowTitle(WindowTitle);
    setFont(WindowFont(13, false));
    setAcceptDrops(true);
    setMinimumSize(860, 640);
    resize(1000, 740);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* commands = new QHBoxLayout;
    OpenBtn = new QPushButton(QString::fromUtf8("Ouvrir…"));
    OpenBtn->setToolTip("Ouvrir une partie (Ctrl+O)");
    CopyBtn = new QPushButton("Copier l'analyse");
    CopyBtn->setToolTip("Mettre l'analyse en texte dans le presse-papiers");
    // Stays off until there is a finished analysis to copy; ShowGame and ReviewFinished decide
    // that.
    CopyBtn->setEnabled(false);
    PracticeCombo = new QComboBox;
    PracticeCombo->setAccessibleName(QString::fromUtf8("Joueur à entraîner"));
    PracticeCombo->setToolTip(QString::fromUtf8("Les erreurs de qui reprendre"));
    PracticeCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    PracticeBtn = new QPushButton(QString::fromUtf8("S'entraîner"));
    PracticeBtn->setToolTip(
        QString::fromUtf8("Reprendre chaque erreur du joueur choisi, une fois la partie analysée"));
    PlayOnBtn = new QPushButton("Jouer d'ici");
    PlayOnBtn->setToolTip(QString::fromUtf8("Continuer la partie après le coup choisi, seul, "
                                            "à deux ou contre l'ordinateur"));
    commands->addWidget(OpenBtn);
    commands->addWidget(CopyBtn);
    commands->addSpacing(24);
    auto* practiceLabel = new QLabel(QString::fromUtf8("Entraînement :"));
    practiceLabel->setBuddy(PracticeCombo); // screen readers name the combo box by it
    commands->addWidget(practiceLabel);
    commands->addWidget(PracticeCombo);
    commands->addWidget(PracticeBtn);
    commands->addSpacing(24);
    commands->addWidget(PlayOnBtn);
    commands->addStretch();
    layout->addLayout(commands);
    connect(OpenBtn, &QPushButton::clicked, this, &TQuorvelRevueForm::OpenBtnClick);
    connect(CopyBtn, &QPushButton::clicked, this, &TQuorvelRevueForm::CopyBtnClick);
    connect(PracticeBtn, &QPushButton::clicked, this, &TQuorvelRevueForm::PracticeBtnClick);
    connect(PlayOnBtn, &QPushButton::clicked, this, &TQuorvelRevueForm::PlayOnBtnClick);
    auto* open = new QShortcut(QKeySequence::Open, this);
    connect(open, &QShortcut::activated, this, &TQuorvelRevueForm::OpenBtnClick);
    auto* quit = new QShortcut(QKeySequence::Quit, this);
    connect(quit, &QShortcut::activated, this, &QWidget::close);

    // The answer first: the result and the decisive mistake, then each player's counts.
    ResultLabel = AddTextLabel(layout, 17, true);
    DecisiveLabel = AddTextLabel(layout, 13, false);
    // CountLabels is indexed by player number, 1 or 2, as are the calls to PlayerName.
    CountLabels[1] = AddTextLabel(layout, 13, false);
    CountLabels[2] = AddTextLabel(layout, 13, false);

    auto* middle = new QHBoxLayout;
    auto* boardSide = new QVBoxLayout;
    BoardView = new TQuorvelRevueBoard(central);
    boardSide->addWidget(BoardView, 1);
    MoveLabel = AddTextLabel(boardSide, 13, false);
    MoveLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    middle->addLayout(boardSide, 1);
    MoveList = new QTreeWidget;
    MoveList->setAccessibleName("Coups");
    MoveList->setColumnCount(4);
    MoveList->setHeaderLabels({"Coup", "Joueur", "Col.", "Verdict"});
    MoveList->setRootIsDecorated(false);
    MoveList->setUniformRowHeights(true);
    MoveList->setAllColumnsShowFocus(true);
    MoveList->setSelectionMode(QAbstractItemView::SingleSelection);
    MoveList->header()->setStretchLastSection(true);
    MoveList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for all sections, which would otherwise set this column back to fitting
    // its contents.
    MoveList->header()->setSectionResizeMode(VerdictColumn, QHeaderView::Stretch);
    MoveList->setMinimumWidth(300);
    MoveList->setMaximumWidth(420);
    middle->addWidget(MoveList);
    // The modes' panels take the move list's place.
    PracticePanel = new TQuorvelRevuePractice(this);
    PlayOnPanel = new TQuorvelRevuePlayOn(this);
    for (QWidget* panel :
         {static_cast<QWidget*>(PracticePanel), static_cast<QWidget*>(PlayOnPanel)}) {
        panel->setFixedWidth(320); // the board keeps its size as the texts change
        panel->hide();
        middle->addWidget(panel);
    }
    // With the chart's factor of 1 below, the board's row takes three parts of the spare height
    // for the chart's one.
    layout->addLayout(middle, 3);
    connect(MoveList, &QTreeWidget::currentItemChanged, this,
            &TQuorvelRevueForm::MoveListCurrentItemChanged);
    connect(BoardView, &TQuorvelRevueBoard::ColumnClicked, this,
            &TQuorvelRevueForm::BoardViewColumnClick);

    // The chart comes once the window is on the screen: Qt Charts is the costliest part of
    // start-up, and so is the review.
    ChartArea = new QWidget(central);
    // Holds the chart's place at the chart's own minimum height, so the window does not shift when
    // the chart is put in.
    ChartArea->setMinimumHeight(150);
    new QVBoxLayout(ChartArea);
    ChartArea->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ChartArea, 1);
    // The zero timer lets the paint event finish and return to the event loop first. Building the
    // chart straight from the signal would hold up the very picture that is being painted.
    connect(BoardView, &TQuorvelRevueBoard::FirstPainted, this,
            [this] { QTimer::singleShot(0, this, &TQuorvelRevueForm::FormFirstPainted); });
    setCentralWidget(central);

    Progress = new QProgressBar;
    Progress->setAccessibleName("Progression de l'analyse");
    // %v is the current value and %m the maximum, as in "12 / 30 coups".
    Progress->setFormat("%v / %m coups");
    Progress->setMaximumWidth(260);
    Progress->hide();
    statusBar()->addPermanentWidget(Progress);

    // The keys walk the game wherever the focus is.
    AddKey(Qt::Key_Left, &TQuorvelRevueForm::StepMove, -1);
    AddKey(Qt::Key_Right, &TQuorvelRevueForm::StepMove, 1);
    AddKey(Qt::Key_Home, &TQuorvelRevueForm::EdgeMove, -1);
    AddKey(Qt::Key_End, &TQuorvelRevueForm::EdgeMove, 1);
    // In the list these keys would go from row to row. As window shortcuts they are taken before
    // the focused widget sees them, and go from mistake to mistake instead.
    for (auto [key, step] : {std::pair{Qt::Key_Up, -1}, std::pair{Qt::Key_PageUp, -1},
                             std::pair{Qt::Key_Down, 1}, std::pair{Qt::Key_PageDown, 1}}) {
        AddKey(key, &TQuorvelRevueForm::SelectMistake, step);
    }
    // The modes' keys: a column, and Escape back to the review.
    for (int c = 1; c <= ColumnCount; ++c) {
        // Key codes for digits are consecutive, so Key_0 + 3 is the key 3. This holds for at most
        // nine columns.
        AddKey(Qt::Key_0 + c, &TQuorvelRevueForm::BoardViewColumnClick, c);
        // Digits from the number pad arrive with this modifier, so they get a sequence of their
        // own.
        AddKey(Qt::KeypadModifier | (Qt::Key_0 + c), &TQuorvelRevueForm::BoardViewColumnClick, c);
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &TQuorvelRevueForm::LeaveMode);
    // The chain ends at the move list here; FormFirstPainted adds the chart after it once the
    // chart exists.
    setTabOrder(OpenBtn, CopyBtn);
    setTabOrder(CopyBtn, PracticeCombo);
    setTabOrder(PracticeCombo, PracticeBtn);
    setTabOrder(PracticeBtn, PlayOnBtn);
    setTabOrder(PlayOnBtn, MoveList);

    // No file is open yet, so this fills the window with its invitation to open one.
    ShowGame();
}

// A std::thread destroyed while joinable ends the program, and the worker uses this form and its
// Stop flag, so it is joined before the members go.
TQuorvelRevueForm::~TQuorvelRevueForm() {
    StopReview();
}

// Ties a key to a member function with a fixed argument, so one handler serves both directions:
// StepMove gets -1 from Left and 1 from Right.
void TQuorvelRevueForm::AddKey(int Key, void (TQuorvelRevueForm::*Handler)(int), int Argument) {
    auto* shortcut = new QShortcut(QKeySequence(Key), this);
    shortcut->setAutoRepeat(true);
    connect(shortcut, &QShortcut::activated, this,
            [this, Handler, Argument] { (this->*Handler)(Argument); });
}

// Reads the names from Game, so a new game must be stored there before anything that shows names
// is refreshed.
QString TQuorvelRevueForm::PlayerName(int Player) const {
    return QString::fromStdString(PlayerText(Game, Player));
}

// --- TQuorvelRevueForm: the game and its review ---------------------------------------

bool TQuorvelRevueForm::OpenFile(const QString& Name) {
    // Loading comes before the form changes anything of its own: if it throws, the form's game,
    // its review and the current mode stay as they were.
    try {
        LoadGame(QFile::encodeName(Name).toStdString());
    } catch (const std::exception& Error) {
        ShowError(QString::fromUtf8(Error.what()));
        return false;
    }
    // Leaving the mode selects a move again, which needs the old Game and its Review still in
    // step.
    LeaveMode();
    // Must come before Game and Review are replaced: a late score from the old game would
    // otherwise be written into the new review, perhaps past its end.
    StopReview();
    FileName = Name;
    Game = GameInForce();
    setWindowTitle(QFileInfo(Name).fileName() + QString::fromUtf8(" – ") + WindowTitle);
    // Sets up Review, including the Complete flag that StartReviewThread tests, so the order of
    // these two calls matters.
    ShowGame();
    StartReviewThread();
    return true;
}

// Resets everything shown to Game with no scores, and selects the last move, so a game opens on
// its final position.
void TQuorvelRevueForm::ShowGame() {
    Review = StartReview(Game);
    ScoredMoves = 0;
    Selected = static_cast<int>(Game.Moves.size());
    BoardView->SetNames(PlayerName(1), PlayerName(2));
    {
        const QSignalBlocker quiet(PracticeCombo);
        // The list has three entries once it has been filled, so the choice is kept by position
        // from game to game; the first time it is 2, both players.
        const int chosen = PracticeCombo->count() == 3 ? PracticeCombo->currentIndex() : 2;
        PracticeCombo->clear();
        PracticeCombo->addItems(
            {PlayerName(1), PlayerName(2), QString::fromUtf8("Les deux joueurs")});
        PracticeCombo->setCurrentIndex(chosen);
    }
    UpdateChart();
    {
        // Clearing the list would otherwise signal a change of current item and move the selection
        // while the rows are being rebuilt.
        const QSignalBlocker quiet(MoveList);
        MoveList->clear();
        // An empty remembered sentence makes UpdateRow see a difference and fill in the new row.
        ShownRows.assign(Review.Moves.size(), QString());
        for (const TMoveReview& move : Review.Moves) {
            // Giving the list as parent appends the row, so move n sits at index n - 1. UpdateRow
            // and SelectMove rely on this.
            auto* item = new QTreeWidgetItem(MoveList);
            item->setText(NumberColumn, QString::number(move.Number));
            item->setText(PlayerColumn, PlayerName(move.Player));
            item->setText(PlayedColumn, QString::number(move.Column));
            item->setTextAlignment(NumberColumn, Qt::AlignRight | Qt::AlignVCenter);
            item->setTextAlignment(PlayedColumn, Qt::AlignCenter);
            UpdateRow(move.Number);
        }
    }
    int analysed = 0;
    for (const TMoveReview& move : Review.Moves) {
        // Moves after the end of the game are not scored, so they are left out of the progress: 20
        // moves with 2 after the end give 18.
        analysed += move.Verdict != TVerdict::AfterEnd ? 1 : 0;
    }
    Review.Complete = analysed == 0; // nothing to score: complete as it is
    // A maximum of 0 would turn the bar into a busy indicator; it is hidden in that case.
    Progress->setRange(0, analysed);
    Progress->setValue(0);
    Progress->setVisible(analysed > 0);
    if (FileName.isEmpty()) {
        statusBar()->showMessage(QString::fromUtf8(
            "Ouvrez une partie enregistrée (Ctrl+O), ou déposez un fichier .QRV sur la fenêtre."));
    } else {
        statusBar()->showMessage(analysed > 0 ? QString::fromUtf8("Analyse en cours…")
                                              : QString::fromUtf8("Rien à analyser"));
    }
    // With nothing to score no worker runs, so ReviewFinished will not come to enable the button.
    CopyBtn->setEnabled(!FileName.isEmpty() && analysed == 0);
    UpdateSummary();
    SelectMove(Selected);
    UpdateModeButtons();
}

void TQuorvelRevueForm::FormFirstPainted() {
    if (!Chart) {
        Chart = new TQuorvelRevueChart(ChartArea);
        ChartArea->layout()->addWidget(Chart);
        connect(Chart, &TQuorvelRevueChart::MoveClicked, this, &TQuorvelRevueForm::ChartMoveClick);
        setTabOrder(MoveList, Chart);
        // ShowGame skipped the chart while there was none, so it is brought up to date here.
        UpdateChart();
    }
    // Set when a game was opened before the first paint; the review put off then starts now.
    if (ReviewWaiting) {
        ReviewWaiting = false;
        StartReviewThread();
    }
}

// The chart as the review stands, drawn again from the start.
void TQuorvelRevueForm::UpdateChart() {
    if (!Chart) {
        return;
    }
    Chart->StartGame(static_cast<int>(Game.Moves.size()), PlayerName(1), PlayerName(2));
    for (const TMoveReview& move : Review.Moves) {
        if (move.Scored) {
            Chart->AddMove(move);
        }
    }
    Chart->ShowVerdicts(Review);
    // StartGame put the cursor back at move 0, so the selection has to be given again.
    Chart->SelectMove(Selected);
    UpdateChartDescription();
}

// Built from the texts of the labels, so UpdateSummary calls it after setting them.
void TQuorvelRevueForm::UpdateChartDescription() {
    if (!Chart) {
        return;
    }
    QStringList parts{ResultLabel->text(), DecisiveLabel->text()};
    for (int player = 1; player <= 2; ++player) {
        if (!CountLabels[player]->text().isEmpty()) {
            parts << CountLabels[player]->text();
        }
    }
    Chart->setAccessibleDescription(parts.join(". "));
}

void TQuorvelRevueForm::StartReviewThread() {
    if (Review.Complete) {
        return;
    }
    if (!BoardView->Painted) {
        ReviewWaiting = true; // started once the window is on the screen
        return;
    }
    // Lowered only here, when no worker is running: OpenFile has joined the last one, and the
    // start after the first paint has had none before it.
    Stop = false;
    const int generation = ++Generation;
    TReviewOptions options;
    options.LatestFirst = true; // the quickest first, and those closest to the result
    options.Stop = &Stop;
    // ReviewGame may call this away from the window's thread, so it touches no widget. It posts a
    // copy of the move, which stays valid after the callback returns.
    options.MoveScored = [this, generation](const TMoveReview& Move) {
        QMetaObject::invokeMethod(
            this, [this, generation, Move] { ReviewMoveScored(generation, Move); },
            Qt::QueuedConnection);
    };
    // The worker gets its own copy of the game, so Game can be replaced meanwhile, while
    // options.Stop still points at the form's flag. Assigning to a Worker that is still joinable
    // would end the program.
    Worker = std::thread([this, generation, options, game = Game] {
        // The review's threads, which inherit this, give way to the window's: it paints and
        // answers keys at once however busy they are.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), ReviewNice);
        // Shared so that the queued call can carry the result without copying the whole review,
        // and keep it alive after the thread has ended.
        auto review = std::make_shared<TGameReview>();
        bool failed = false;
        // An exception leaving the thread's function would end the program, so it is turned into a
        // flag for ReviewFinished.
        try {
            *review = ReviewGame(game, options);
        } catch (const std::exception&) {
            failed = true; // not even one thread and a small table could be had
        }
        QMetaObject::invokeMethod(
            this,
            [this, generation, review, failed] { ReviewFinished(generation, *review, failed); },
            Qt::QueuedConnection);
    });
}

// Raises the flag and waits. The wait cannot deadlock on the worker's posts, which are queued and
// do not wait for this thread. Calls already queued still arrive, but carry an old number: one
// posted under 3 finds Generation at 4.
void TQuorvelRevueForm::StopReview() {
    if (Worker.joinable()) {
        Stop = true;
        Worker.join();
    }
    ++Generation; // what the stopped review posted is dropped
}

// Runs on the window's thread, once for each scored move, in the order the scores arrive and not
// by move number.
void TQuorvelRevueForm::ReviewMoveScored(int ReviewGeneration, const TMoveReview& Move) {
    if (ReviewGeneration != Generation) {
        return;
    }
    Review.Moves[static_cast<std::size_t>(Move.Number - 1)] = Move;
    // Verdicts are judged again over all the moves, after the new score is stored, and before
    // chart and rows read them.
    JudgeMoves(Review);
    ++ScoredMoves;
    Progress->setValue(ScoredMoves);
    if (Chart) {
        Chart->AddMove(Move);
        Chart->ShowVerdicts(Review);
    }
    for (const TMoveReview& move : Review.Moves) {
        UpdateRow(move.Number); // a later move's score can make an earlier one decisive
    }
    UpdateSummary();
    // The scores of the position on the board are those of the move played from it: with move 12
    // selected, the board waits for move 13.
    if (Move.Number == Selected + 1) {
        ShowSelected();
    }
}

void TQuorvelRevueForm::ReviewFinished(int ReviewGeneration, const TGameReview& Finished,
                                       bool Failed) {
    // A matching number also means that Worker is the thread that posted this and is still to be
    // joined, since StopReview would have changed the number.
    if (ReviewGeneration != Generation) {
        return;
    }
    // Posting this call was the worker's last act, so the wait is short. Without the join the next
    // review could not be assigned to Worker.
    Worker.join();
    // The moves scored so far stay on show. Review.Complete remains false, so copying and practice
    // stay disabled.
    if (Failed) {
        Progress->hide();
        statusBar()->showMessage(QString::fromUtf8("Analyse impossible : mémoire insuffisante"));
        return;
    }
    // The finished review replaces the one built up move by move, so rows, chart and texts are all
    // refreshed from it.
    Review = Finished;
    ScoredMoves = Progress->maximum();
    for (const TMoveReview& move : Review.Moves) {
        UpdateRow(move.Number);
    }
    UpdateChart();
    Progress->hide();
    statusBar()->showMessage(QString::fromUtf8("Analyse terminée"));
    CopyBtn->setEnabled(Review.Complete);
    UpdateSummary();
    ShowSelected();
    UpdateModeButtons();
}

// --- TQuorvelRevueForm: what is shown -------------------------------------------------

void TQuorvelRevueForm::UpdateRow(int Number) {
    const TMoveReview& move = Review.Moves[static_cast<std::size_t>(Number - 1)];
    const QString sentence = RowSentence(move, PlayerName(move.Player));
    QString& shown = ShownRows[static_cast<std::size_t>(Number - 1)];
    // The sentence stands for the state of the row: if it is the same, nothing is touched. This
    // keeps it cheap to go through all the rows after each score.
    if (sentence == shown) {
        return;
    }
    shown = sentence;
    QTreeWidgetItem* item = MoveList->topLevelItem(Number - 1);
    // A move after the end has no score but its verdict is final, so it gets its sign and colour
    // at once; others stay grey until scored.
    const bool scored = move.Scored || move.Verdict == TVerdict::AfterEnd;
    const QString sign = scored ? VerdictSign(move.Verdict) : QString();
    item->setText(VerdictColumn, (sign.isEmpty() ? QString() : sign + "  ") + RowVerdict(move));
    // Set on the first column, the whole sentence is what a screen reader gets for the row's
    // number.
    item->setData(NumberColumn, Qt::AccessibleTextRole, sentence);
    const QColor colour = scored ? VerdictColour(move.Verdict) : QColor(0x80, 0x80, 0x80);
    item->setForeground(VerdictColumn, colour);
    const bool decisive = move.Verdict == TVerdict::Decisive;
    for (int column = NumberColumn; column <= VerdictColumn; ++column) {
        QFont font = MoveList->font();
        font.setBold(decisive);
        item->setFont(column, font);
        // The empty brush takes the colour off again when a move is no longer the decisive one.
        item->setBackground(column, decisive ? QBrush(QColor(0xf8, 0xd7, 0xd3)) : QBrush());
    }
    if (move.Scored) {
        const std::vector<int> best = BestColumns(move);
        // %3 stands twice in the text, so one "s" puts both words in the plural when several
        // columns were equally good.
        item->setToolTip(
            VerdictColumn,
            QString::fromUtf8("Avant le coup : %1\nJoué : %2\nMeilleure%3 : colonne%3 %4")
                .arg(QString::fromStdString(OutcomeText(move.Forced)),
                     QString::fromStdString(OutcomeText(move.Score)), best.size() > 1 ? "s" : "",
                     QString::fromStdString(ColumnList(best))));
    } else {
        item->setToolTip(VerdictColumn, QString());
    }
}

void TQuorvelRevueForm::UpdateSummary() {
    if (FileName.isEmpty()) {
        ResultLabel->setText("Aucune partie ouverte");
        DecisiveLabel->setText(QString::fromUtf8(
            "Ouvrez une partie enregistrée par Quorvel : elle est revue coup par coup en jeu "
            "parfait."));
        CountLabels[1]->clear();
        CountLabels[2]->clear();
        UpdateChartDescription();
        return;
    }
    ResultLabel->setText(QString::fromUtf8("Résultat : ") +
                         QString::fromStdString(ResultSentence(Review)));
    // A decisive mistake can be known before the review ends, but its absence cannot, so until
    // then the text says the search goes on.
    if (Review.Decisive != 0 || Review.Complete) {
        DecisiveLabel->setText(QString::fromStdString(DecisiveSentence(Review)));
    } else {
        DecisiveLabel->setText(QString::fromUtf8("Erreur décisive : en cours d'analyse…"));
    }
    for (int player = 1; player <= 2; ++player) {
        CountLabels[player]->setText(
            CountsSentence(CountMoves(Review, player), PlayerName(player)));
    }
    UpdateChartDescription();
}

void TQuorvelRevueForm::SelectMove(int Number) {
    // Held within the game, so callers may step past either end: -1 from move 0 stays at 0, the
    // empty board, which has no row in the list.
    Selected = std::clamp(Number, 0, static_cast<int>(Game.Moves.size()));
    {
        // Without this, setting the current item would come back here through
        // MoveListCurrentItemChanged.
        const QSignalBlocker quiet(MoveList);
        if (Selected == 0) {
            MoveList->setCurrentItem(nullptr);
            MoveList->clearSelection();
        } else {
            QTreeWidgetItem* item = MoveList->topLevelItem(Selected - 1);
            MoveList->setCurrentItem(item);
            MoveList->scrollToItem(item);
        }
    }
    if (Chart) {
        Chart->SelectMove(Selected);
    }
    ShowSelected();
}

void TQuorvelRevueForm::ShowSelected() {
    // Whether one can play on depends on the selected move, so the buttons follow each change of
    // it.
    UpdateModeButtons();
    if (Mode != TRevueMode::Review) {
        return; // the board is the mode's
    }
    QString status;
    if (Selected == 0) {
        status = QString::fromUtf8("Début de la partie");
    } else {
        const TMoveReview& move = Review.Moves[static_cast<std::size_t>(Selected - 1)];
        status = QString::fromUtf8("Après le coup %1 : %2, colonne %3")
                     .arg(move.Number)
                     .arg(PlayerName(move.Player))
                     .arg(move.Column);
    }
    // Left empty when the next move is not scored yet or there is none, so the board is given no
    // scores.
    std::optional<TColumnScores> scores;
    if (static_cast<std::size_t>(Selected) < Review.Moves.size()) {
        // Moves counts from 0 and Selected from 1, so this index is the move after the selected
        // one, whose scores belong to the position shown.
        const TMoveReview& next = Review.Moves[static_cast<std::size_t>(Selected)];
        if (next.Scored) {
            scores = next.Scores;
        }
        // After the end of the game it is nobody's turn, so no player is named.
        if (next.Verdict != TVerdict::AfterEnd) {
            status += QString::fromUtf8(" ; à %1 de jouer").arg(PlayerName(next.Player));
        }
    }
    MoveLabel->setText(
        Selected == 0 ? status : MoveText(Review.Moves[static_cast<std::size_t>(Selected - 1)]));
    // Column 0 stands for no last move, at the empty board.
    BoardView->ShowPosition(PositionAfter(Game, Selected),
                            Selected > 0 ? Game.Moves[static_cast<std::size_t>(Selected - 1)] : 0,
                            status);
    BoardView->ShowScores(scores);
}

// "Coup 13 : Zoé, colonne 5 ; erreur : perd avec la 20e boule adverse ; la colonne 4
// gardait gagne avec sa 20e boule"
QString TQuorvelRevueForm::MoveText(const TMoveReview& Move) const {
    QString text = QString("Coup %1 : %2, colonne %3 ; ")
                       .arg(Move.Number)
                       .arg(PlayerName(Move.Player))
                       .arg(Move.Column) +
                   RowVerdict(Move);
    if (!Move.Scored) {
        return text;
    }
    // Score is what the played column led to and Forced what could be had before it. A best move
    // needs only the first; the others also name the better columns.
    if (Move.Verdict != TVerdict::Best) {
        const std::vector<int> best = BestColumns(Move);
        text += " : " + QString::fromStdString(OutcomeText(Move.Score)) +
                (best.size() == 1 ? QString(" ; la meilleure était la colonne ")
                                  : QString(" ; les meilleures étaient les colonnes ")) +
                QString::fromStdString(ColumnList(best)) + ", " +
                QString::fromStdString(OutcomeText(Move.Forced));
    } else {
        text += " : " + QString::fromStdString(OutcomeText(Move.Score));
    }
    return text;
}

void TQuorvelRevueForm::StepMove(int Step) {
    if (Mode == TRevueMode::Review) {
        SelectMove(Selected + Step);
    }
}

// Only the sign of Edge counts: negative goes to the empty board, anything else to the last move.
void TQuorvelRevueForm::EdgeMove(int Edge) {
    if (Mode == TRevueMode::Review) {
        SelectMove(Edge < 0 ? 0 : static_cast<int>(Game.Moves.size()));
    }
}

void TQuorvelRevueForm::SelectMistake(int Step) {
    if (Mode != TRevueMode::Review) {
        return;
    }
    const int last = static_cast<int>(Review.Moves.size());
    // Starts beside the selection and walks in the direction of Step: from move 10 with -1 and
    // mistakes at 4 and 8, it stops at 8. If there is none that way, the selection stays.
    for (int n = Selected + Step; n >= 1 && n <= last; n += Step) {
        const TVerdict verdict = Review.Moves[static_cast<std::size_t>(n - 1)].Verdict;
        // Moves not scored yet are passed over, so during the analysis this reaches only the
        // mistakes found so far.
        if (Review.Moves[static_cast<std::size_t>(n - 1)].Scored &&
            (verdict == TVerdict::Mistake || verdict == TVerdict::Decisive)) {
            SelectMove(n);
            return;
        }
    }
}

// --- TQuorvelRevueForm: the modes -----------------------------------------------------

void TQuorvelRevueForm::EnterMode(TRevueMode NewMode) {
    // Set first, because the buttons and panels below are set from it, and ShowSelected leaves the
    // board alone from here on.
    Mode = NewMode;
    SetReviewVisible(false);
    PracticePanel->setVisible(Mode == TRevueMode::Practice);
    PlayOnPanel->setVisible(Mode == TRevueMode::PlayOn);
    UpdateModeButtons();
}

void TQuorvelRevueForm::LeaveMode() {
    // Makes the call harmless in the review, where Escape and OpenFile may both make it.
    if (Mode == TRevueMode::Review) {
        return;
    }
    // Kept because Mode is about to change, and the focus goes back to the button that opened the
    // mode.
    const TRevueMode left = Mode;
    PlayOnPanel->StopSearch();
    // Must be set before SelectMove, or ShowSelected would still take the board to be the mode's
    // and not draw it.
    Mode = TRevueMode::Review;
    PracticePanel->hide();
    PlayOnPanel->hide();
    SetReviewVisible(true);
    BoardView->SetScoresVisible(true);
    // Selected was kept during the mode, so the board returns to the move it was entered from.
    // This also enables the buttons again, which the focus call below needs.
    SelectMove(Selected);
    (left == TRevueMode::Practice ? PracticeBtn : PlayOnBtn)->setFocus();
}

// The review beside the board: what a mode hides, since it would give the answer away or
// speak of another position.
void TQuorvelRevueForm::SetReviewVisible(bool Visible) {
    for (QWidget* widget :
         {static_cast<QWidget*>(ResultLabel), static_cast<QWidget*>(DecisiveLabel),
          static_cast<QWidget*>(CountLabels[1]), static_cast<QWidget*>(CountLabels[2]),
          static_cast<QWidget*>(MoveLabel), static_cast<QWidget*>(MoveList), ChartArea}) {
        widget->setVisible(Visible);
    }
}

void TQuorvelRevueForm::UpdateModeButtons() {
    const bool review = Mode == TRevueMode::Review;
    // Practice draws on the mistakes of either player, so it waits for a complete review of an
    // opened file.
    const bool practice = review && Review.Complete && !FileName.isEmpty();
    PracticeCombo->setEnabled(practice);
    PracticeBtn->setEnabled(practice);
    // Nothing to play on once the game shown is over.
    const int end = Review.EndMove != 0 ? Review.EndMove : TPosition::Cells;
    // If move 30 ended the game, one can play on after move 29 but not after 30. Without such a
    // move the limit is a full board.
    PlayOnBtn->setEnabled(review && Selected < end);
}

void TQuorvelRevueForm::ShowError(const QString& Text) {
    // As the game says it: a full stop ends the text unless its last character sorts before
    // one.
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(),
                    !Text.isEmpty() && Text.back() > QChar('.') ? Text + '.' : Text,
                    QMessageBox::Ok, this);
    // Keeps a file name or other text within the message from being read as markup.
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    box.exec();
}

// --- TQuorvelRevueForm: commands ------------------------------------------------------

void TQuorvelRevueForm::OpenBtnClick() {
    // Made at the first use and then kept for the window's life, as its child.
    if (!OpenDialog) {
        OpenDialog = new QFileDialog(this, "Ouvrir une partie");
        // The name filter matches without regard to case, as the type's glob does.
        OpenDialog->setNameFilter("Parties de Quorvel (*.QRV)");
        OpenDialog->setFileMode(QFileDialog::ExistingFile);
        OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    }
    const QString file = ChosenFile(OpenDialog);
    if (!file.isEmpty()) {
        OpenFile(file);
    }
}

void TQuorvelRevueForm::CopyBtnClick() {
    std::ostringstream text;
    WriteTextReview(text, Review, static_cast<int>(Review.Moves.size()), false);
    QApplication::clipboard()->setText(QString::fromStdString(text.str()));
    // The message leaves the status bar after 4000 milliseconds.
    statusBar()->showMessage(QString::fromUtf8("Analyse copiée dans le presse-papiers"), 4000);
}

void TQuorvelRevueForm::PracticeBtnClick() {
    // Tests again what the disabled button already prevents, since practice needs the finished
    // scores.
    if (!Review.Complete || Mode != TRevueMode::Review) {
        return;
    }
    // In the order of the entries that ShowGame puts in PracticeCombo; changing one means changing
    // the other.
    const TPracticePlayers players[] = {TPracticePlayers::Player1, TPracticePlayers::Player2,
                                        TPracticePlayers::Both};
    EnterMode(TRevueMode::Practice);
    // The clamp turns the index -1 of a combo box without a choice into player 1.
    PracticePanel->Start(players[std::clamp(PracticeCombo->currentIndex(), 0, 2)]);
}

void TQuorvelRevueForm::PlayOnBtnClick() {
    if (Mode != TRevueMode::Review) {
        return;
    }
    EnterMode(TRevueMode::PlayOn);
    PlayOnPanel->Start(Game, Selected);
}

// Serves both clicks on the board and the digit keys. In the review neither does anything, as no
// mode is there to take the column.
void TQuorvelRevueForm::BoardViewColumnClick(int Column) {
    if (Mode == TRevueMode::Practice) {
        PracticePanel->ColumnChosen(Column);
    } else if (Mode == TRevueMode::PlayOn) {
        PlayOnPanel->ColumnChosen(Column);
    }
}

// Current is null when the list loses its current item; the selection then stays. Row 0 is move 1.
void TQuorvelRevueForm::MoveListCurrentItemChanged(QTreeWidgetItem* Current) {
    if (Current) {
        SelectMove(MoveList->indexOfTopLevelItem(Current) + 1);
    }
}

void TQuorvelRevueForm::ChartMoveClick(int Number) {
    SelectMove(Number);
}

// Both are stopped here because closing need not destroy the form. The destructor's StopReview
// then finds no thread left to join.
void TQuorvelRevueForm::closeEvent(QCloseEvent* Event) {
    StopReview(); // the solvers stop within milliseconds
    PlayOnPanel->StopSearch();
    Event->accept();
}

void TQuorvelRevueForm::dragEnterEvent(QDragEnterEvent* Event) {
    const QList<QUrl> urls = Event->mimeData()->urls();
    // Accepts by the first address alone and whatever its extension; whether the file is a game is
    // settled when it is loaded.
    if (!urls.isEmpty() && urls.first().isLocalFile()) {
        Event->acceptProposedAction();
    }
}

void TQuorvelRevueForm::dropEvent(QDropEvent* Event) {
    const QList<QUrl> urls = Event->mimeData()->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile()) {
        Event->acceptProposedAction();
        // Once the drop is over: the file manager is not kept waiting by an error box.
        const QString file = urls.first().toLocalFile();
        // The name is copied because the event is gone by the time this runs. Giving the form as
        // context drops the call if the form is destroyed first.
        QTimer::singleShot(0, this, [this, file] { OpenFile(file); });
    }
}

} // namespace Quorvel
