// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueMain.h"

#include <QAbstractButton>
#include <QAbstractItemView>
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
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>
#include <sstream>

#include "UQuorvelCommon.h"
#include "UQuorvelRWFile.h"
#include "UQuorvelReport.h"
#include "UQuorvelRevueBoard.h"
#include "UQuorvelRevueChart.h"
#include "UQuorvelRevueColours.h"
#include "UQuorvelRevueGamesPanel.h"
#include "UQuorvelRevueKeyboard.h"
#include "UQuorvelRevuePlayOn.h"
#include "UQuorvelRevuePractice.h"
#include "UQuorvelRevueProgress.h"
#include "UQuorvelRevuePuzzlePanel.h"
#include "UQuorvelRevueSentences.h"
#include "UQuorvelRevueSketch.h"

namespace Quorvel {

namespace {

// Builds the review window and keeps it in step with the model held in State. Clicks, keys and
// drops are turned into calls on State, whose signals come back to slots that redraw the move
// list, the labels, the chart, the board and the commands. Signals are blocked while the list or
// the practice box is refilled, so that a redraw is not taken for a choice of the user. ShownRows,
// ShownBranches and LineRow remember what the list displays, and must be reset whenever its rows
// are destroyed. The chart, and a review asked for early, wait for the board's first painting.
constexpr const char* WindowTitle = RevueTitle;

// A notice as the game's status line: a notification named by its text. Screen readers
// ignore a label's new text; a notification that is shown is spoken wherever the focus is.
class TNoticeAccessible : public QAccessibleWidget {
public:
    explicit TNoticeAccessible(QLabel* Label)
        : QAccessibleWidget(Label, QAccessible::Notification) {}
    // Reads the label at each request, so the name is the text of the moment. The cast holds
    // because the constructor accepts nothing but a QLabel; other kinds of text keep Qt's own
    // answer.
    QString text(QAccessible::Text Kind) const override {
        return Kind == QAccessible::Name ? static_cast<QLabel*>(widget())->text()
                                         : QAccessibleWidget::text(Kind);
    }
};

// The board is a picture for screen readers, spoken by its name and described by its
// position, as in the game; the chart is a chart, described by the summary.
QAccessibleInterface* AccessibleRole(const QString& ClassName, QObject* Object) {
    // A null result tells Qt that this factory has nothing for the object, and Qt goes on to its
    // other factories and its standard interfaces.
    if (!Object || !Object->isWidgetType()) {
        return nullptr;
    }
    // Plain labels must fall through: only those carrying the notice property become
    // notifications, or every caption would be announced as one.
    if (ClassName == QLatin1String("QLabel") && Object->property(NoticeProperty).toBool()) {
        return new TNoticeAccessible(static_cast<QLabel*>(Object));
    }
    if (ClassName == QLatin1String("Quorvel::TQuorvelRevueBoard")) {
        return new QAccessibleWidget(static_cast<QWidget*>(Object), QAccessible::Graphic);
    }
    if (ClassName == QLatin1String("Quorvel::TQuorvelRevueChart") ||
        ClassName == QLatin1String("Quorvel::TQuorvelRevueProgress")) {
        return new QAccessibleWidget(static_cast<QWidget*>(Object), QAccessible::Chart);
    }
    return nullptr;
}

} // namespace

// --- TQuorvelRevueForm: building the window -------------------------------------------

TQuorvelRevueForm::TQuorvelRevueForm() {
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "DejaVu Sans", "Sans Serif"});
    // Installed before the widgets below exist: Qt keeps the interface it has once made for an
    // object, so a factory that came later could miss some of them.
    QAccessible::installFactory(AccessibleRole);
    setObjectName("QuorvelRevueForm");
    setWindowTitle(WindowTitle);
    setFont(WindowFont(13, false));
    setAcceptDrops(true);
    // The size it is best at, within the screen: at 200 % a 1600 x 1200 screen has 800 x 600.
    const QRect room = QGuiApplication::primaryScreen()
                           ? QGuiApplication::primaryScreen()->availableGeometry()
                           : QRect(0, 0, 1000, 740);
    // A 1920 x 1040 area gives 1000 x 740, the preferred size; an 800 x 600 one gives 800 x 600,
    // each side being limited on its own.
    resize(std::min(1000, room.width()), std::min(740, room.height()));
    // The model puts its questions through these two callbacks. The box opens over this window and
    // its answer goes back as the returned bool.
    State.ConfirmDiscard = [this] {
        return ConfirmBox(this,
                          QString::fromUtf8("La partie continuée n'est pas enregistrée. "
                                            "L'abandonner ?"),
                          "Abandonner");
    };
    State.ConfirmDropBranches = [this] {
        return ConfirmBox(this,
                          QString::fromUtf8("Les variantes jouées sur cette partie ne sont pas "
                                            "enregistrées. Les abandonner ?"),
                          "Abandonner");
    };

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    // Close-set, so that everything fits an 800 x 600 screen with its status bar.
    layout->setContentsMargins(6, 6, 6, 2);
    layout->setSpacing(4);
    auto* commands = new QHBoxLayout;
    OpenBtn = new QPushButton(QString::fromUtf8("&Ouvrir…"));
    OpenBtn->setObjectName("OpenBtn");
    OpenBtn->setToolTip("Ouvrir une partie (Ctrl+O)");
    CopyBtn = new QPushButton("Cop&ier l'analyse");
    CopyBtn->setObjectName("CopyBtn");
    CopyBtn->setToolTip("Mettre l'analyse en texte dans le presse-papiers");
    PracticeCombo = new QComboBox;
    PracticeCombo->setObjectName("PracticeCombo");
    PracticeCombo->setAccessibleName(QString::fromUtf8("Joueur à entraîner"));
    PracticeCombo->setToolTip(QString::fromUtf8("Les fautes de qui reprendre"));
    // Long names are cut in the box, never the window widened by them.
    PracticeCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    PracticeCombo->setMinimumContentsLength(16);
    PracticeBtn = new QPushButton(QString::fromUtf8("&S'entraîner"));
    PracticeBtn->setObjectName("PracticeBtn");
    PracticeBtn->setToolTip(
        QString::fromUtf8("Reprendre chaque faute du joueur choisi, une fois la partie analysée"));
    PlayOnBtn = new QPushButton("&Jouer d'ici");
    PlayOnBtn->setObjectName("PlayOnBtn");
    PlayOnBtn->setToolTip(QString::fromUtf8("Continuer la partie après le coup choisi, seul, "
                                            "à deux ou contre l'ordinateur"));
    commands->addWidget(OpenBtn);
    commands->addWidget(CopyBtn);
    commands->addSpacing(8);
    auto* practiceLabel = new QLabel(QString::fromUtf8("Entraîne&ment :"));
    practiceLabel->setBuddy(PracticeCombo); // screen readers name the combo box by it
    commands->addWidget(practiceLabel);
    commands->addWidget(PracticeCombo);
    commands->addWidget(PracticeBtn);
    commands->addSpacing(8);
    commands->addWidget(PlayOnBtn);
    NewGameBtn = new QPushButton("&Nouvelle partie");
    NewGameBtn->setObjectName("NewGameBtn");
    NewGameBtn->setToolTip(QString::fromUtf8("Jouer une partie depuis le plateau vide, contre "
                                             "l'ordinateur au niveau choisi"));
    commands->addWidget(NewGameBtn);
    // Who is at the keyboard plays it: the library then keeps it among their games.
    connect(NewGameBtn, &QPushButton::clicked, this,
            [this] { State.StartNewGame(ToName(State.KeyboardName())); });
    commands->addStretch();
    layout->addLayout(commands);
    connect(OpenBtn, &QPushButton::clicked, this, &TQuorvelRevueForm::OpenBtnClick);
    connect(CopyBtn, &QPushButton::clicked, this, &TQuorvelRevueForm::CopyBtnClick);
    connect(PracticeBtn, &QPushButton::clicked, this, &TQuorvelRevueForm::PracticeBtnClick);
    connect(PlayOnBtn, &QPushButton::clicked, this, &TQuorvelRevueForm::PlayOnBtnClick);
    auto* open = new QShortcut(QKeySequence::Open, this);
    connect(open, &QShortcut::activated, this, &TQuorvelRevueForm::OpenBtnClick);
    // Quitting goes through close(), so closeEvent can still ask about unsaved play and refuse.
    auto* quit = new QShortcut(QKeySequence::Quit, this);
    connect(quit, &QShortcut::activated, this, &QWidget::close);

    // The answer first: the result and the decisive mistake, then each player's counts.
    ResultLabel = AddTextLabel(layout, 17, true);
    ResultLabel->setObjectName("ResultLabel");
    DecisiveLabel = AddTextLabel(layout, 13, false);
    DecisiveLabel->setObjectName("DecisiveLabel");
    // Players are numbered from 1 and the array from 0: player 2 has CountLabels[1] and the object
    // name "CountLabel2".
    for (int player = 1; player <= 2; ++player) {
        CountLabels[player - 1] = AddTextLabel(layout, 13, false);
        CountLabels[player - 1]->setObjectName(QString("CountLabel%1").arg(player));
    }

    auto* middle = new QHBoxLayout;
    auto* boardSide = new QVBoxLayout;
    // The board comes first because the sketch is given a pointer to it; the layout then puts the
    // sketch above it all the same.
    BoardView = new TQuorvelRevueBoard(central);
    Sketch = new TQuorvelRevueSketch(&State, BoardView);
    boardSide->addWidget(Sketch);
    boardSide->addWidget(BoardView, 1);
    MoveLabel = AddTextLabel(boardSide, 13, false);
    MoveLabel->setObjectName("MoveLabel");
    MoveLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Three lines kept whatever it says: the board keeps its size as the text wraps.
    MoveLabel->setFixedHeight(3 * MoveLabel->fontMetrics().lineSpacing() + 2);
    // Ignored across, so that a long caption wraps in the width there is instead of asking the
    // window for more.
    MoveLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(Sketch, &TQuorvelRevueSketch::pasted, this,
            [this] { setWindowTitle(QString::fromUtf8("Position collée – ") + WindowTitle); });
    connect(Sketch, &TQuorvelRevueSketch::message, this,
            [this](const QString& Text) { statusBar()->showMessage(Text, 4000); });
    middle->addLayout(boardSide, 1);
    MoveList = new QTreeWidget;
    MoveList->setObjectName("MoveList");
    MoveList->setAccessibleName("Coups");
    MoveList->setColumnCount(4);
    MoveList->setHeaderLabels({"Coup", "Joueur", "Col.", "Verdict"});
    MoveList->setRootIsDecorated(false);
    MoveList->setIndentation(18); // the branches under the move they leave from
    MoveList->setUniformRowHeights(true);
    MoveList->setAllColumnsShowFocus(true);
    MoveList->setSelectionMode(QAbstractItemView::SingleSelection);
    MoveList->setTextElideMode(Qt::ElideRight);
    MoveList->header()->setStretchLastSection(true);
    // This form sets the mode of all the columns at once, so it has to come before the two
    // exceptions below, which it would otherwise overwrite.
    MoveList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // A long name is cut, with the whole of it in the tooltip: the verdicts stay in view.
    MoveList->header()->setSectionResizeMode(PlayerColumn, QHeaderView::Fixed);
    MoveList->header()->resizeSection(PlayerColumn, 76);
    MoveList->header()->setSectionResizeMode(VerdictColumn, QHeaderView::Stretch);
    MoveList->setMinimumWidth(300);
    MoveList->setMaximumWidth(420);
    // Over the move list: the row of commands has no room left on an 800 x 600 screen.
    PuzzlesBtn = new QPushButton(QString::fromUtf8("&Problèmes"));
    PuzzlesBtn->setObjectName("PuzzlesBtn");
    PuzzlesBtn->setToolTip(QString::fromUtf8("Résoudre des problèmes : ceux de vos parties "
                                             "d'abord, puis ceux du recueil à votre niveau "
                                             "(Alt+P)"));
    connect(PuzzlesBtn, &QPushButton::clicked, this, &TQuorvelRevueForm::PuzzlesBtnClick);
    GamesBtn = new QPushButton("Mes p&arties");
    GamesBtn->setObjectName("GamesBtn");
    GamesBtn->setToolTip(QString::fromUtf8("Les parties enregistrées et vos progrès (Alt+A)"));
    connect(GamesBtn, &QPushButton::clicked, this,
            [this] { State.EnterMode(TRevueMode::Library); });
    auto* listButtons = new QHBoxLayout;
    listButtons->addStretch(1);
    listButtons->addWidget(PuzzlesBtn);
    listButtons->addWidget(GamesBtn);
    auto* listSide = new QVBoxLayout;
    listSide->addLayout(listButtons);
    listSide->addWidget(MoveList, 1);
    middle->addLayout(listSide);
    // The modes' panels take the move list's place.
    PracticePanel = new TQuorvelRevuePractice(&State);
    PlayOnPanel = new TQuorvelRevuePlayOn(&State);
    PuzzlePanel = new TQuorvelRevuePuzzlePanel(&State);
    // Hidden explicitly while the window is built, so that showing the window does not show them
    // too. ModeChanged decides from then on which one is visible.
    for (QWidget* panel : {static_cast<QWidget*>(PracticePanel), static_cast<QWidget*>(PlayOnPanel),
                           static_cast<QWidget*>(PuzzlePanel)}) {
        panel->setFixedWidth(300); // the board keeps its size as the texts change
        panel->hide();
        middle->addWidget(panel);
    }
    // The title changes only if the model really took the played game for analysis; on a false
    // result the old title stays.
    connect(PlayOnPanel, &TQuorvelRevuePlayOn::AnalyseRequested, this, [this] {
        if (State.AnalysePlayed()) {
            setWindowTitle(QString::fromUtf8("Partie jouée – ") + WindowTitle);
        }
    });
    connect(PlayOnPanel, &TQuorvelRevuePlayOn::Message, this,
            [this](const QString& Text) { statusBar()->showMessage(Text, 4000); });
    connect(&State.PuzzleActivity(), &TQuorvelRevueActivity::message, this,
            [this](const QString& Text) { statusBar()->showMessage(Text, 8000); });
    layout->addLayout(middle, 3);
    // Placed between the middle row and the chart area, so the progress chart lands just above the
    // space of the review's chart. It must also come before the tab order is made below, which
    // uses GamesPanel and ProgressChart.
    BuildLibraryScreen(middle, layout);
    connect(MoveList, &QTreeWidget::currentItemChanged, this,
            &TQuorvelRevueForm::MoveListCurrentItemChanged);
    connect(BoardView, &TQuorvelRevueBoard::ColumnClicked, &State,
            &TQuorvelRevueModel::ColumnChosen);
    // Whose mistakes are practised: the model's setting, shown here.
    connect(PracticeCombo, &QComboBox::currentIndexChanged, this, [this](int Index) {
        // The order must match the items put in by GameChanged, which also uses the setting's
        // numeric value as the index to select: first player, second player, both.
        const TPracticePlayers players[] = {TPracticePlayers::Player1, TPracticePlayers::Player2,
                                            TPracticePlayers::Both};
        // A combo box without a current item reports index -1; the clamp makes it 0, the first
        // player, instead of reading before the array.
        State.SetPracticePlayers(players[std::clamp(Index, 0, 2)]);
    });

    // The chart comes once the window is on the screen: Qt Charts is the costliest part of
    // start-up, and so is the review.
    ChartArea = new QWidget(central);
    ChartArea->setObjectName("ChartArea");
    ChartArea->setMinimumHeight(90);
    new QVBoxLayout(ChartArea);
    ChartArea->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ChartArea, 1);
    // The zero timer lets the painting in progress end first; the costly work then runs from the
    // event loop with the board already visible.
    connect(BoardView, &TQuorvelRevueBoard::FirstPainted, this,
            [this] { QTimer::singleShot(0, this, &TQuorvelRevueForm::FormFirstPainted); });
    setCentralWidget(central);

    Progress = new QProgressBar;
    Progress->setObjectName("Progress");
    Progress->setAccessibleName("Progression de l'analyse");
    Progress->setFormat("%v / %m coups");
    Progress->setMaximumWidth(260);
    Progress->hide();
    // A permanent widget keeps its place on the right of the status bar, where temporary messages
    // do not cover it.
    statusBar()->addPermanentWidget(Progress);

    // The keys walk the game wherever no control needs them (see eventFilter); Up and Down
    // are the move list's, one row at a time.
    AddKey(Qt::Key_Left, &TQuorvelRevueForm::StepMove, -1);
    AddKey(Qt::Key_Right, &TQuorvelRevueForm::StepMove, 1);
    AddKey(Qt::Key_Home, &TQuorvelRevueForm::EdgeMove, -1);
    AddKey(Qt::Key_End, &TQuorvelRevueForm::EdgeMove, 1);
    AddKey(Qt::Key_PageUp, &TQuorvelRevueForm::SelectMistake, -1);
    AddKey(Qt::Key_PageDown, &TQuorvelRevueForm::SelectMistake, 1);
    // The modes' keys: a column, and Escape back to the review.
    for (int c = 1; c <= ColumnCount; ++c) {
        // Digit keys have consecutive codes, so column 3 is Qt::Key_0 + 3, the key 3. This works
        // up to nine columns; a tenth would fall on a code that is no digit.
        AddKey(Qt::Key_0 + c, &TQuorvelRevueForm::ColumnChosen, c);
        // The numeric keypad sends the same digit with a modifier, which makes it a different key
        // sequence and needs a shortcut of its own.
        AddKey(Qt::KeypadModifier | (Qt::Key_0 + c), &TQuorvelRevueForm::ColumnChosen, c);
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &TQuorvelRevueForm::EscapePressed);
    // Left to right, top to bottom: the commands, what is over the board, then beside it.
    const auto controlsOf = [](QWidget* Parent) {
        QList<QWidget*> controls;
        for (QWidget* part : Parent->findChildren<QWidget*>()) {
            if (qobject_cast<QAbstractButton*>(part) || qobject_cast<QComboBox*>(part) ||
                qobject_cast<QLineEdit*>(part) || qobject_cast<QAbstractItemView*>(part)) {
                controls << part;
            }
        }
        return controls;
    };
    QList<QWidget*> order{OpenBtn, CopyBtn, PracticeCombo, PracticeBtn, PlayOnBtn, NewGameBtn};
    order << controlsOf(Sketch) << PuzzlesBtn << GamesBtn << MoveList;
    for (QWidget* panel : {static_cast<QWidget*>(PracticePanel), static_cast<QWidget*>(PlayOnPanel),
                           static_cast<QWidget*>(PuzzlePanel), static_cast<QWidget*>(GamesPanel)}) {
        order << controlsOf(panel);
    }
    order << ProgressChart;
    // Each call links one pair, and the pairs are made from front to back: with A, B, C the calls
    // are (A, B) then (B, C). Starting at 1 gives the first control no predecessor.
    for (qsizetype i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    // Kept for FormFirstPainted, which hangs the chart after it once the chart exists.
    LastInTabOrder = order.back();
    // A combo box keeps the keys it moves through its items by.
    for (QComboBox* combo : findChildren<QComboBox*>()) {
        combo->installEventFilter(this);
    }

    // Connected once everything the slots touch has been built. No signal has announced the
    // starting state, so the last line of the constructor calls GameChanged by hand to fill the
    // window.
    connect(&State, &TQuorvelRevueModel::gameChanged, this, &TQuorvelRevueForm::GameChanged);
    connect(&State, &TQuorvelRevueModel::moveScored, this, &TQuorvelRevueForm::MoveScored);
    connect(&State, &TQuorvelRevueModel::reviewFinished, this, &TQuorvelRevueForm::ReviewFinished);
    connect(&State, &TQuorvelRevueModel::selectionChanged, this,
            &TQuorvelRevueForm::SelectionChanged);
    connect(&State, &TQuorvelRevueModel::modeChanged, this, &TQuorvelRevueForm::ModeChanged);
    connect(&State, &TQuorvelRevueModel::sceneChanged, this, &TQuorvelRevueForm::ShowSelected);
    connect(&State.ReviewActivity(), &TQuorvelRevueActivity::changed, this,
            &TQuorvelRevueForm::UpdateBranches);
    GameChanged();
}

// The body runs before the base classes delete the child widgets, so the review is told to stop
// while the list and labels its slots write to still exist. This also covers a window destroyed
// without being closed.
TQuorvelRevueForm::~TQuorvelRevueForm() {
    State.StopReview();
}

// Binds a key to a member function and a fixed argument: AddKey(Qt::Key_Left, &StepMove, -1) makes
// Left call StepMove(-1). With auto-repeat a key held down goes on walking through the moves. The
// shortcut belongs to the window and is deleted with it.
void TQuorvelRevueForm::AddKey(int Key, void (TQuorvelRevueForm::*Handler)(int), int Argument) {
    auto* shortcut = new QShortcut(QKeySequence(Key), this);
    shortcut->setAutoRepeat(true);
    connect(shortcut, &QShortcut::activated, this,
            [this, Handler, Argument] { (this->*Handler)(Argument); });
}

// Qt sends ShortcutOverride to the focused widget before it tries the shortcuts; accepting it
// turns the key into an ordinary press for the combo box. Left, Right, Escape and the digits are
// not listed, so this filter leaves them to the window even while a box has the focus.
bool TQuorvelRevueForm::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::ShortcutOverride && qobject_cast<QComboBox*>(Watched)) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            Event->accept(); // the box's own, before the window's shortcut
            return true;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(Watched, Event);
}

void TQuorvelRevueForm::changeEvent(QEvent* Event) {
    // Change events can arrive while the constructor is still running, before the list exists. The
    // remembered sentences are emptied because UpdateRow skips a row whose sentence is unchanged,
    // and here only the colours are new.
    if (Event->type() == QEvent::PaletteChange && MoveList) {
        // The rows' colours are made readable on the palette's own.
        ShownRows.assign(ShownRows.size(), QString());
        for (int n = 1; n <= State.MoveCount(); ++n) {
            UpdateRow(n);
        }
    }
    QMainWindow::changeEvent(Event);
}

// --- TQuorvelRevueForm: the game and its review ---------------------------------------

bool TQuorvelRevueForm::OpenFile(const QString& Name) {
    TGame game;
    try {
        game = TQuorvelRevueModel::ReadGame(Name);
    } catch (const EInOutError& Error) {
        ShowErrorBox(
            this, FileFailureText(QString::fromUtf8("Impossible d'ouvrir"), Name, Error.ErrorCode));
        return false;
    }
    if (!State.MayDiscard()) {
        return false;
    }
    State.SetGame(game, Name);
    setWindowTitle(QFileInfo(Name).fileName() + QString::fromUtf8(" – ") + WindowTitle);
    // Before the first painting there is no chart yet and the window should appear quickly, so
    // only a flag is set and FormFirstPainted starts the review.
    if (BoardView->Painted()) {
        State.StartReview();
    } else {
        ReviewWaiting = true; // started once the window is on the screen
    }
    return true;
}

void TQuorvelRevueForm::GameChanged() {
    {
        // Clearing and filling the box changes its index, which would otherwise write a wrong
        // choice into the model's settings. The stored setting is put back while the signals are
        // still blocked.
        const QSignalBlocker quiet(PracticeCombo);
        PracticeCombo->clear();
        PracticeCombo->addItems(
            {State.PlayerName(1), State.PlayerName(2), QString::fromUtf8("Les deux joueurs")});
        PracticeCombo->setCurrentIndex(static_cast<int>(State.Settings().PracticePlayers));
    }
    UpdateChart();
    {
        // Emptying and refilling the list would otherwise move its current item and select moves
        // in the model.
        const QSignalBlocker quiet(MoveList);
        MoveList->clear();
        // clear() deletes the branch rows as well as the moves. Forgetting the old branches makes
        // UpdateBranches build rows again for any the review has, and LineRow must not be left
        // pointing at a deleted item.
        ShownBranches.clear();
        LineRow = nullptr;
        // One empty entry per move, move n at index n - 1. It must be sized before the loop, since
        // UpdateRow writes into it, and the empty text makes each new row differ from what is
        // remembered.
        ShownRows.assign(static_cast<std::size_t>(State.MoveCount()), QString());
        for (int n = 1; n <= State.MoveCount(); ++n) {
            const TMoveReview& move = State.Move(n);
            auto* item = new QTreeWidgetItem(MoveList);
            item->setText(NumberColumn, QString::number(move.Number));
            item->setText(PlayerColumn, State.PlayerName(move.Player));
            item->setToolTip(PlayerColumn, State.PlayerName(move.Player));
            item->setText(PlayedColumn, QString::number(move.Column));
            item->setTextAlignment(NumberColumn, Qt::AlignRight | Qt::AlignVCenter);
            item->setTextAlignment(PlayedColumn, Qt::AlignCenter);
            UpdateRow(n);
        }
    }
    Progress->setRange(0, State.MovesToScore());
    Progress->setValue(0);
    Progress->setVisible(State.HasGame() && !State.Complete());
    statusBar()->showMessage(State.StatusText());
    UpdateSummary();
    SelectionChanged();
}

void TQuorvelRevueForm::FormFirstPainted() {
    // The chart is created once only, and UpdateChart then gives it whatever the model already
    // holds, as earlier updates were dropped for want of a chart.
    if (!Chart) {
        Chart = new TQuorvelRevueChart(ChartArea);
        Chart->setObjectName("Chart");
        ChartArea->layout()->addWidget(Chart);
        connect(Chart, &TQuorvelRevueChart::MoveClicked, &State, &TQuorvelRevueModel::Select);
        setTabOrder(LastInTabOrder, Chart); // the chart comes last, under everything
        UpdateChart();
    }
    // Started after the chart is made, so the scores have a chart to go to. The flag is cleared
    // first, so that one request starts one review.
    if (ReviewWaiting) {
        ReviewWaiting = false;
        State.StartReview();
    }
    ShowLibraryNotice();
}

// The chart as the review stands, drawn again from the start.
void TQuorvelRevueForm::UpdateChart() {
    // Without a chart nothing is lost: FormFirstPainted calls this again as soon as it has made
    // one.
    if (!Chart) {
        return;
    }
    Chart->StartGame(State.MoveCount(), State.PlayerName(1), State.PlayerName(2));
    Chart->ShowReview(State.Review());
    Chart->SelectMove(State.Selected());
    UpdateChartDescription();
}

// Takes the texts from the labels, not from the model, so it is right only after they are set;
// UpdateSummary therefore calls it last. Players without counts are left out, to avoid empty
// sentences between the full stops.
void TQuorvelRevueForm::UpdateChartDescription() {
    if (!Chart) {
        return;
    }
    QStringList parts{ResultLabel->text(), DecisiveLabel->text()};
    for (QLabel* counts : CountLabels) {
        if (!counts->text().isEmpty()) {
            parts << counts->text();
        }
    }
    Chart->setAccessibleDescription(parts.join(". "));
}

// The number of the scored move is not used: the bar shows the model's total and all the rows are
// looked at again. UpdateRow makes this cheap by returning at once for a row whose sentence is the
// same.
void TQuorvelRevueForm::MoveScored(int) {
    Progress->setValue(State.ScoredMoves());
    if (Chart) {
        Chart->ShowReview(State.Review());
    }
    for (int n = 1; n <= State.MoveCount(); ++n) {
        UpdateRow(n); // a later move's score can make an earlier one decisive
    }
    UpdateSummary();
    UpdateCommands();
}

// Does the full redraw once more at the end: unlike MoveScored it also restarts the chart and
// refreshes the caption under the board.
void TQuorvelRevueForm::ReviewFinished() {
    Progress->hide();
    statusBar()->showMessage(State.StatusText());
    for (int n = 1; n <= State.MoveCount(); ++n) {
        UpdateRow(n);
    }
    UpdateChart();
    UpdateSummary();
    ShowSelected();
    UpdateCommands();
}

// --- TQuorvelRevueForm: what is shown -------------------------------------------------

void TQuorvelRevueForm::UpdateRow(int Number) {
    // The spoken sentence serves as the key for the whole row: if it equals the one remembered,
    // text, colours and fonts are left alone. A change of appearance that does not alter the
    // sentence needs the entry in ShownRows emptied first, as changeEvent does.
    const TMoveReview& move = State.Move(Number);
    const QString sentence = State.RowSentence(Number);
    QString& shown = ShownRows[static_cast<std::size_t>(Number - 1)];
    if (sentence == shown) {
        return;
    }
    shown = sentence;
    QTreeWidgetItem* item = MoveList->topLevelItem(Number - 1);
    const QString sign = move.Scored ? QString::fromStdString(MoveGradeMark(move)) : QString();
    // A scored move with a mark gets the mark, two spaces and the text. An unscored one gets the
    // text alone, without leading spaces.
    item->setText(VerdictColumn,
                  (sign.isEmpty() ? QString() : sign + "  ") + State.RowText(Number));
    // The first column carries the sentence for the whole row, so a screen reader says it in words
    // instead of the bare number.
    item->setData(NumberColumn, Qt::AccessibleTextRole, sentence);
    const bool decisive = move.Verdict == TVerdict::Decisive;
    const QPalette& palette = MoveList->palette();
    // The background is chosen first because the text colour is then adjusted to be readable on
    // it. An unscored move takes the palette's placeholder colour.
    const QColor background =
        decisive ? DecisiveBackground(palette) : palette.color(QPalette::Base);
    const QColor colour = ReadableOn(
        move.Scored ? GradeColour(move) : palette.color(QPalette::PlaceholderText), background);
    item->setForeground(VerdictColumn, colour);
    // The loop relies on the number column being the first and the verdict column the last. An
    // empty brush gives back the list's default, which removes the highlight from a move that is
    // no longer decisive. The verdict column keeps the grade colour set above.
    for (int column = NumberColumn; column <= VerdictColumn; ++column) {
        QFont font = MoveList->font();
        font.setBold(decisive);
        item->setFont(column, font);
        item->setBackground(column, decisive ? QBrush(background) : QBrush());
        if (column != VerdictColumn) {
            item->setForeground(
                column, decisive ? QBrush(ReadableOn(palette.color(QPalette::Text), background))
                                 : QBrush());
        }
    }
    item->setToolTip(VerdictColumn, sentence);
}

void TQuorvelRevueForm::UpdateSummary() {
    ResultLabel->setText(State.ResultText());
    DecisiveLabel->setText(State.DecisiveText());
    for (int player = 1; player <= 2; ++player) {
        CountLabels[player - 1]->setText(State.CountsText(player));
        // The mode is tested here too, since scores can arrive while another mode is on; without
        // the test each one would bring back the counts that SetReviewVisible has hidden.
        CountLabels[player - 1]->setVisible(State.Mode() == TRevueMode::Review && State.HasGame());
    }
    UpdateChartDescription();
}

// The branches of the review under the game's move they leave from (the first move for
// those from the start), made again only when they change.
void TQuorvelRevueForm::UpdateBranches() {
    const std::vector<TVariationBranch>& branches = State.ReviewActivity().Sketch().Branches();
    // Held to the end of the method: removing and adding rows can move the current item, which
    // would otherwise reach the model as a click on a move or a branch.
    const QSignalBlocker quiet(MoveList);
    if (branches != ShownBranches) {
        ShownBranches = branches;
        for (int n = 0; n < MoveList->topLevelItemCount(); ++n) {
            // takeChildren detaches the rows without deleting them, so they are deleted here.
            // LineRow may be among them, which is why it is reset next.
            qDeleteAll(MoveList->topLevelItem(n)->takeChildren());
        }
        LineRow = nullptr; // gone with the rest
        for (std::size_t i = 0; i < branches.size(); ++i) {
            // A branch leaving after move 5 goes under row 4, the row of move 5. One from the
            // start has From 0, raised to 1, and so goes under row 0. With an empty list there is
            // no row and the branch is skipped.
            QTreeWidgetItem* parent = MoveList->topLevelItem(std::max(branches[i].From, 1) - 1);
            if (!parent) {
                continue;
            }
            auto* item = new QTreeWidgetItem(parent);
            const QString text = State.ReviewActivity().Sketch().BranchText(static_cast<int>(i));
            item->setText(NumberColumn, text);
            item->setToolTip(NumberColumn, text);
            // The branch's index in ShownBranches: SelectionChanged finds the row by it and
            // MoveListCurrentItemChanged finds the branch. It stays right even if an earlier
            // branch was skipped.
            item->setData(NumberColumn, Qt::UserRole, static_cast<int>(i));
            item->setData(NumberColumn, Qt::AccessibleTextRole, text);
            // Has an effect only on an item already in a tree, which the constructor with a parent
            // has seen to.
            item->setFirstColumnSpanned(true);
            parent->setExpanded(true);
        }
    }
    // The continuation shown, after the branches of the position it leaves from: a click
    // keeps it as a branch of its own.
    const TQuorvelRevueReviewing& reviewing = State.ReviewActivity();
    // Outside the review the text is empty, which gives a null parent and so removes the row.
    const QString text = State.Mode() == TRevueMode::Review ? reviewing.LineRowText() : QString();
    QTreeWidgetItem* parent =
        text.isEmpty() ? nullptr : MoveList->topLevelItem(std::max(reviewing.LineFrom(), 1) - 1);
    // The row is made again only if its parent or its text has changed. After the branches have
    // been rebuilt LineRow is null, so the new row is added behind them. Deleting an item takes it
    // out of the tree, and deleting null does nothing.
    if (!LineRow || LineRow->parent() != parent || LineRow->text(NumberColumn) != text) {
        delete LineRow;
        LineRow = nullptr;
        if (parent) {
            LineRow = new QTreeWidgetItem(parent);
            LineRow->setText(NumberColumn, text);
            LineRow->setToolTip(NumberColumn,
                                text + QString::fromUtf8(" — un clic la garde en variante"));
            // No branch has the index -1, so SelectionChanged, which looks for indexes from 0 up,
            // cannot mistake this row for one.
            LineRow->setData(NumberColumn, Qt::UserRole, -1);
            LineRow->setData(NumberColumn, Qt::AccessibleTextRole, text);
            LineRow->setForeground(NumberColumn,
                                   MoveList->palette().brush(QPalette::PlaceholderText));
            LineRow->setFirstColumnSpanned(true);
            parent->setExpanded(true);
        }
    }
    // The rebuilding may have lost the current row, so it is chosen again from the model. The
    // blocker inside the call restores the blocked state it found, not an open one.
    SelectionChanged();
}

// Picks the row in order of precedence: the branch shown, if there is one and the mode is the
// review; no row at all for the starting position, move 0; otherwise the move itself, move 12
// being row 11. Signals are blocked because the model already knows the selection, and sending it
// back could turn a branch or a step into a new choice.
void TQuorvelRevueForm::SelectionChanged() {
    const int selected = State.Selected();
    const int branch = State.Scene().Branch;
    {
        const QSignalBlocker quiet(MoveList);
        QTreeWidgetItem* shown = nullptr;
        if (branch >= 0 && State.Mode() == TRevueMode::Review) {
            for (int n = 0; n < MoveList->topLevelItemCount() && !shown; ++n) {
                QTreeWidgetItem* row = MoveList->topLevelItem(n);
                for (int c = 0; c < row->childCount(); ++c) {
                    if (row->child(c)->data(NumberColumn, Qt::UserRole).toInt() == branch) {
                        shown = row->child(c);
                    }
                }
            }
        }
        if (shown) {
            MoveList->setCurrentItem(shown);
            MoveList->scrollToItem(shown);
        } else if (selected == 0) {
            // Current item and selection are two things in Qt, and both are cleared so that no row
            // stays highlighted.
            MoveList->setCurrentItem(nullptr);
            MoveList->clearSelection();
        } else if (QTreeWidgetItem* item = MoveList->topLevelItem(selected - 1)) {
            MoveList->setCurrentItem(item);
            MoveList->scrollToItem(item);
        }
    }
    if (Chart) {
        Chart->SelectMove(selected);
    }
    ShowSelected();
}

// The model's scene on the board, its one input, and the words under it.
void TQuorvelRevueForm::ShowSelected() {
    BoardView->Show(State.Scene());
    UpdateCommands();
    // The caption belongs to the review alone here. In the library LibraryChanged writes the same
    // label, and this test keeps the two from overwriting each other.
    if (State.Mode() == TRevueMode::Review) {
        MoveLabel->setText(State.CaptionText());
        MoveLabel->setToolTip(MoveLabel->text()); // the whole, when three lines cut it
    }
}

// This and the other handlers given to AddKey only pass the key's argument on. The model decides
// what the key means in the present mode, and the window redraws when it signals a change.
void TQuorvelRevueForm::StepMove(int Step) {
    State.Step(Step);
}

void TQuorvelRevueForm::EdgeMove(int Edge) {
    State.Edge(Edge);
}

void TQuorvelRevueForm::SelectMistake(int Step) {
    State.SelectMistake(Step);
}

// --- TQuorvelRevueForm: the modes -----------------------------------------------------

void TQuorvelRevueForm::ModeChanged() {
    const TRevueMode mode = State.Mode();
    const bool review = mode == TRevueMode::Review;
    // The prompt to open a game means nothing while playing or solving; an activity's own
    // message stays.
    if (!State.HasGame()) {
        // The current message is compared with the model's prompt, so that only the prompt is
        // cleared. On the way back the prompt returns only if the status bar is empty.
        if (!review && statusBar()->currentMessage() == State.StatusText()) {
            statusBar()->clearMessage();
        } else if (review && statusBar()->currentMessage().isEmpty()) {
            statusBar()->showMessage(State.StatusText());
        }
    }
    // The visible panel still tells which mode is being left, so this has to be read before
    // anything is hidden; it decides below where the focus returns.
    const bool wasPractice = PracticePanel->isVisible();
    const bool wasPuzzles = PuzzlePanel->isVisible();
    // What goes is hidden before what comes is shown: the two side by side, even for a
    // moment, would widen the window past its screen.
    if (mode != TRevueMode::Practice) {
        PracticePanel->hide();
    }
    if (mode != TRevueMode::PlayOn) {
        PlayOnPanel->hide();
    }
    if (mode != TRevueMode::Puzzles) {
        PuzzlePanel->hide();
    }
    const bool wasLibrary = GamesPanel->isVisible();
    if (mode != TRevueMode::Library) {
        GamesPanel->hide();
        ProgressChart->hide();
    }
    // This also sets the caption under the board, so it must come before the line that shows that
    // caption in the library.
    SetReviewVisible(review);
    PracticePanel->setVisible(mode == TRevueMode::Practice);
    PlayOnPanel->setVisible(mode == TRevueMode::PlayOn);
    PuzzlePanel->setVisible(mode == TRevueMode::Puzzles);
    GamesPanel->setVisible(mode == TRevueMode::Library);
    ProgressChart->setVisible(mode == TRevueMode::Library);
    MoveLabel->setVisible(review || mode == TRevueMode::Library); // the game selected, in words
    // Called once the panel is visible, since Entered may set the focus and a hidden widget cannot
    // hold it.
    if (mode == TRevueMode::Library) {
        GamesPanel->Entered();
    } else if (mode == TRevueMode::Practice) {
        PracticePanel->Entered();
    } else if (mode == TRevueMode::PlayOn) {
        PlayOnPanel->Entered();
    } else if (mode == TRevueMode::Puzzles) {
        PuzzlePanel->Entered();
    }
    if (review) {
        // Copied now because the member is overwritten further down with the mode being entered.
        const bool wasPlayOn = WasPlayingOn;
        // Brings the commands up to date before the focus is given back: a button still disabled
        // from the last mode could not take it.
        ShowSelected();
        // The focus goes back to the button of the mode just left, so a keyboard user continues
        // from there. After the library it goes to the move list if a game is open, otherwise to
        // the library's button.
        if (wasPractice) {
            PracticeBtn->setFocus();
        } else if (wasPuzzles) {
            PuzzlesBtn->setFocus();
        } else if (wasPlayOn) {
            PlayOnBtn->setFocus();
        } else if (wasLibrary) {
            (State.HasGame() ? static_cast<QWidget*>(MoveList) : GamesBtn)->setFocus();
        }
    }
    WasPlayingOn = mode == TRevueMode::PlayOn;
    UpdateCommands();
    KeepOnScreen();
}

void TQuorvelRevueForm::KeepOnScreen() {
    // The layout may have asked for more than the screen has; the window gives it back.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QSize room = screen->availableGeometry().size();
    // In a room of 800 x 600 a window of 830 x 590 becomes 800 x 590: only the side that is too
    // long is cut, and a window that fits is not resized at all.
    if (width() > room.width() || height() > room.height()) {
        resize(std::min(width(), room.width()), std::min(height(), room.height()));
    }
}

// The review beside the board: what a mode hides, since it would give the answer away or
// speak of another position.
void TQuorvelRevueForm::SetReviewVisible(bool Visible) {
    for (QWidget* widget :
         {static_cast<QWidget*>(ResultLabel), static_cast<QWidget*>(DecisiveLabel),
          static_cast<QWidget*>(MoveLabel), static_cast<QWidget*>(MoveList), ChartArea,
          static_cast<QWidget*>(PuzzlesBtn), static_cast<QWidget*>(GamesBtn)}) {
        widget->setVisible(Visible);
    }
    Sketch->setVisible(Visible);
    // The counts need a game as well as the review, so they are treated apart from the widgets
    // above.
    for (QLabel* counts : CountLabels) {
        counts->setVisible(Visible && State.HasGame());
    }
}

// The one place where these commands are enabled. The model answers for each of them, so a change
// in the rules is made there, and this is called after whatever may alter the answers: a score, a
// selection, a mode or a library.
void TQuorvelRevueForm::UpdateCommands() {
    PracticeCombo->setEnabled(State.CanPractice());
    PracticeBtn->setEnabled(State.CanPractice());
    PlayOnBtn->setEnabled(State.CanPlayOnHere());
    NewGameBtn->setEnabled(State.CanStartNewGame());
    PuzzlesBtn->setEnabled(State.CanSolvePuzzles());
    CopyBtn->setEnabled(State.CanCopy());
    GamesBtn->setEnabled(State.CanShowLibrary());
}

// --- TQuorvelRevueForm: commands ------------------------------------------------------

void TQuorvelRevueForm::OpenBtnClick() {
    // Made at the first use and then kept, with the window as its parent.
    if (!OpenDialog) {
        OpenDialog = new QFileDialog(this, "Ouvrir une partie");
        OpenDialog->setNameFilter(RevueFileFilter());
        OpenDialog->setFileMode(QFileDialog::ExistingFile);
        OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    }
    const QString file = ChosenFile(OpenDialog);
    // An empty name means that no file was chosen. OpenFile tells the user about its own failures,
    // so its result is not needed here.
    if (!file.isEmpty()) {
        OpenFile(file);
    }
}

void TQuorvelRevueForm::CopyBtnClick() {
    // Asked again here, so that the clipboard keeps its content when there is no analysis to copy,
    // however the slot was called.
    if (!State.CanCopy()) {
        return;
    }
    std::ostringstream text;
    WriteTextReview(text, State.Review(), State.MoveCount(), false);
    QApplication::clipboard()->setText(QString::fromStdString(text.str()));
    statusBar()->showMessage(QString::fromUtf8("Analyse copiée dans le presse-papiers"), 4000);
}

// Only asks for the mode. The panels change when the model answers with modeChanged, so a request
// it turns down leaves the window as it was.
void TQuorvelRevueForm::PracticeBtnClick() {
    State.EnterMode(TRevueMode::Practice);
}

void TQuorvelRevueForm::PlayOnBtnClick() {
    State.PlayOnHere();
}

void TQuorvelRevueForm::PuzzlesBtnClick() {
    State.EnterMode(TRevueMode::Puzzles);
}

void TQuorvelRevueForm::ColumnChosen(int Column) {
    State.ColumnChosen(Column);
}

void TQuorvelRevueForm::MoveListCurrentItemChanged(QTreeWidgetItem* Current) {
    // Null when the list loses its current item, for instance on being emptied; that is no choice
    // of the user.
    if (!Current) {
        return;
    }
    // Tested before the parent, because this row has one too: taken for a branch, its index of -1
    // would read outside ShownBranches. The timer also lets the list finish its own signal before
    // the item it speaks of is deleted.
    if (Current == LineRow) {
        // Later: keeping it makes the list again, this row with it.
        QTimer::singleShot(0, this, [this] { State.KeepLine(); });
        return;
    }
    if (Current->parent()) {
        // A branch: shown at its end.
        const int index = Current->data(NumberColumn, Qt::UserRole).toInt();
        // The number of moves is the position after the last of them: a branch of 4 moves is shown
        // with all 4 played. The index fits because the rows and ShownBranches are renewed
        // together.
        State.ShowBranch(
            index, static_cast<int>(ShownBranches[static_cast<std::size_t>(index)].Moves.size()));
        return;
    }
    // Rows count from 0 and moves from 1, so the first row selects move 1.
    State.Select(MoveList->indexOfTopLevelItem(Current) + 1);
}

void TQuorvelRevueForm::EscapePressed() {
    State.Escape();
}

void TQuorvelRevueForm::closeEvent(QCloseEvent* Event) {
    // Asked before anything is stopped: if the user keeps the game, the window stays open with its
    // review and its activity still running.
    if (!State.MayDiscard()) {
        Event->ignore();
        return;
    }
    State.StopReview(); // the solvers stop within milliseconds
    State.ActiveActivity().End();
    Event->accept();
}

void TQuorvelRevueForm::dragEnterEvent(QDragEnterEvent* Event) {
    const QList<QUrl> urls = Event->mimeData()->urls();
    // Only the first address is looked at, and it must be a local file. If the drag is not
    // accepted here, no drop follows.
    if (!urls.isEmpty() && urls.first().isLocalFile()) {
        Event->acceptProposedAction();
    }
}

void TQuorvelRevueForm::dropEvent(QDropEvent* Event) {
    const QList<QUrl> urls = Event->mimeData()->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile()) {
        // Accepted while the event is still valid. The path is copied into the lambda, since the
        // event and its data are gone by the time the timer fires.
        Event->acceptProposedAction();
        // Once the drop is over: the file manager is not kept waiting by an error box.
        const QString file = urls.first().toLocalFile();
        QTimer::singleShot(0, this, [this, file] { OpenFile(file); });
    }
}

// --- TQuorvelRevueForm: "Mes parties" ------------------------------------------------

// Its panel takes the move list's place, its progress chart the review chart's.
void TQuorvelRevueForm::BuildLibraryScreen(QLayout* Middle, QLayout* Window) {
    // Must run after Middle and Window have been filled as far as the list, because each addWidget
    // appends at the end. Window has to be a QVBoxLayout: it is cast to one below, as
    // QLayout::addWidget takes no stretch.
    GamesPanel = new TQuorvelRevueGamesPanel(&State);
    GamesPanel->setMinimumWidth(300);
    GamesPanel->setMaximumWidth(520);
    GamesPanel->hide();
    Middle->addWidget(GamesPanel);
    ProgressChart = new TQuorvelRevueProgress;
    ProgressChart->hide();
    // Taller than the review's chart: the board only shows the game selected.
    static_cast<QVBoxLayout*>(Window)->addWidget(ProgressChart, 2);
    // The games activity asks through this before a removal, and gets the user's answer as the
    // returned bool.
    State.GamesActivity().ConfirmRemove = [this](const QString& Question) {
        return ConfirmBox(this, Question, "Retirer");
    };
    connect(&State.GamesActivity(), &TQuorvelRevueActivity::changed, this,
            &TQuorvelRevueForm::LibraryChanged);
    connect(&State.GamesActivity(), &TQuorvelRevueActivity::message, this,
            [this](const QString& Text) { statusBar()->showMessage(Text, 4000); });
    connect(&State, &TQuorvelRevueModel::notKept, this,
            [this](const QString& Why) { statusBar()->showMessage(Why, 8000); });
    connect(GamesPanel, &TQuorvelRevueGamesPanel::ChangeKeyboardName, this,
            [this] { AskKeyboardName(this, State); });
    connect(GamesPanel, &TQuorvelRevueGamesPanel::GameOpened, this, [this] {
        setWindowTitle(State.PlayerName(1) + QString::fromUtf8(" – ") + State.PlayerName(2) +
                       QString::fromUtf8(" – ") + WindowTitle);
    });
}

void TQuorvelRevueForm::LibraryChanged() {
    const TQuorvelRevueGames& games = State.GamesActivity();
    // The progress chart is kept up to date in all modes, so it is ready when the library is
    // entered.
    ProgressChart->Show(games.AccuracyPoints(), games.TryPoints());
    ProgressChart->setAccessibleDescription(games.ProgressText());
    ProgressChart->setToolTip(games.ProgressText());
    // In the other modes the caption is not the library's to write. A negative Selected() means
    // that no game is chosen, and the caption is then emptied.
    if (State.Mode() == TRevueMode::Library) {
        // The list says itself when it lists nothing.
        MoveLabel->setText(games.Selected() >= 0 ? State.Scene().Text : QString());
        MoveLabel->setToolTip(MoveLabel->text());
    }
}

void TQuorvelRevueForm::UseLibrary(const std::string& Path) {
    State.UseLibrary(Path);
    UpdateCommands();
    // Before the first painting a box would come up ahead of the window, so the notice is left to
    // FormFirstPainted.
    if (BoardView->Painted()) {
        ShowLibraryNotice();
    }
}

bool TQuorvelRevueForm::AskKeyboardNameOnce() {
    // Asks at most once for each window, and only if the records can be used and no name is kept
    // yet. False therefore also covers a question that was not put.
    if (KeyboardAsked || !State.Records().Usable() || !State.KeyboardName().isEmpty()) {
        return false;
    }
    // Set before the dialog opens: its event loop keeps the window alive, and a second call during
    // it must not open another. A user who declines is not asked again by this method.
    KeyboardAsked = true;
    return AskKeyboardName(this, State);
}

// A damaged database moved aside, or none to be had: said once, over the window.
void TQuorvelRevueForm::ShowLibraryNotice() {
    const QString notice = State.Records().Notice();
    if (NoticeShown || notice.isEmpty()) {
        return;
    }
    // Marked as shown before the box opens, because both UseLibrary and FormFirstPainted can come
    // here.
    NoticeShown = true;
    auto* box =
        new QMessageBox(QMessageBox::Warning, ApplicationTitle(), notice, QMessageBox::Ok, this);
    box->setObjectName("LibraryNotice");
    // open() returns at once, so the box must outlive this method; it is created on the heap and
    // deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace Quorvel
