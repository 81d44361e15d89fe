// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevuePlaying.h"

#include <QStringList>

#include <algorithm>
#include <exception>

#include "UQuorvelRevueModel.h"

namespace Quorvel {

namespace {

constexpr int ThinkingDelay = 200; // ms before "réflexion…" shows
constexpr int DropPause = 500;     // ms from the person's ball to the computer's, at least

// The computer's name as the game keeps names: its letters are all Latin-1, which
// Windows-1252 holds at the same codes.
std::string ComputerName(TLevel Level) {
    return QString::fromStdString(ComputerPlayerName(Level)).toLatin1().toStdString();
}

} // namespace

TQuorvelRevuePlaying::TQuorvelRevuePlaying(TQuorvelRevueModel& Shown)
    : TQuorvelRevueActivity(Shown) {
    ThinkingTimer.setSingleShot(true);
    ThinkingTimer.setInterval(ThinkingDelay);
    connect(&ThinkingTimer, &QTimer::timeout, this, [this] {
        if (Searching()) {
            ThinkingShown = true;
            emit changed();
        }
    });
    DropTimer.setSingleShot(true);
    DropTimer.setTimerType(Qt::PreciseTimer); // never before the half second
    connect(&DropTimer, &QTimer::timeout, this, [this] {
        LastPaused = true;
        PlayComputerColumn(DropFor, DropColumn);
    });
}

int TQuorvelRevuePlaying::ComputerPause() {
    return qEnvironmentVariableIsSet("QUORVEL_REVUE_NO_PAUSE") ? 0 : DropPause;
}

TQuorvelRevuePlaying::~TQuorvelRevuePlaying() {
    Work.Stop();
}

void TQuorvelRevuePlaying::Start(const TGame& Game, int Start) {
    StopSearch();
    Started = true;
    NewGame = false;
    SavedAs.clear();
    // A side the computer played before is nobody's once a person takes it.
    for (const int player : {1, 2}) {
        const std::string& name = player == 1 ? Game.Player1Name : Game.Player2Name;
        const bool computers =
            std::any_of(AllLevels.begin(), AllLevels.end(),
                        [&name](TLevel Level) { return name == ComputerName(Level); });
        People[player - 1] = computers ? std::string() : name;
    }
    PlayOn = StartPlayOn(Game, Start, 0);
    const int mover = PlayerToMove(PlayOn);
    PlayOn.Computer = mover == 0 ? 0 : 3 - mover;
    Scores.reset();
    Slowest = 0;
    LastComputerMove = 0;
    LastDelay = 0;
    LastPaused = false;
    SearchedLevel = Model.Settings().Level;
    SearchedSeed = Model.Settings().Seed;
    NewComputer();
    UpdateNames();
    PersonClock.start();
    HintsWanted = false;
    Model.SetHints(false); // each play starts without them
    Moved(0, false);       // its status is said by its panel once shown
}

void TQuorvelRevuePlaying::StartNewGame(const TGame& Game) {
    TGame empty = Game;
    empty.Moves.clear();
    Start(empty, 0);
    NewGame = true;
    emit changed();
}

void TQuorvelRevuePlaying::SettingsChanged() {
    if (!Started) {
        return;
    }
    const TRevueSettings& settings = Model.Settings();
    if (settings.Level != SearchedLevel || settings.Seed != SearchedSeed) {
        SearchedLevel = settings.Level;
        SearchedSeed = settings.Seed;
        StopSearch(); // the choice searched was another level's
        NewComputer();
        UpdateNames();
        Moved(0, false);
    }
    if (settings.Hints != HintsWanted) {
        HintsWanted = settings.Hints;
        UpdateSearch();
        emit changed();
    }
}

bool TQuorvelRevuePlaying::HintsShown() const {
    return Model.Settings().Hints && !PlayOnOver(PlayOn);
}

void TQuorvelRevuePlaying::Moved(int ComputerMove, bool AnnounceStatus) {
    LastComputerMove = ComputerMove;
    UpdateSearch();
    emit changed();
    // The computer's turn is said with its move, at once or after its search.
    if (AnnounceStatus && !ComputerToMove(PlayOn)) {
        emit statusToAnnounce();
    }
}

void TQuorvelRevuePlaying::NewComputer() {
    Computer = std::make_shared<TComputer>(SearchedLevel, SearchedSeed);
}

void TQuorvelRevuePlaying::UpdateNames() {
    for (const int player : {1, 2}) {
        (player == 1 ? PlayOn.Game.Player1Name : PlayOn.Game.Player2Name) =
            PlayOn.Computer == player ? ComputerName(SearchedLevel) : People[player - 1];
    }
}

QString TQuorvelRevuePlaying::PlayerName(int Player) const {
    return QString::fromStdString(Quorvel::PlayerName(PlayOn.Game, Player));
}

QString TQuorvelRevuePlaying::Title() const {
    if (NewGame) {
        return QString::fromUtf8("Nouvelle partie");
    }
    return PlayOn.Start == 0
               ? QString::fromUtf8("Partie continuée depuis le début")
               : QString::fromUtf8("Partie continuée après le coup %1").arg(PlayOn.Start);
}

QString TQuorvelRevuePlaying::StatusText() const {
    const QString status = ComputerToMove(PlayOn)
                               ? QString::fromUtf8("%1 joue…").arg(PlayerName(PlayerToMove(PlayOn)))
                               : QString::fromStdString(PlayOnStatus(PlayOn));
    const QString played = LastComputerMove != 0
                               ? QString::fromStdString(ComputerMoveText(LastComputerMove))
                               : QString();
    return played.isEmpty() ? status : played + '\n' + status;
}

QString TQuorvelRevuePlaying::MovesText() const {
    const std::vector<int>& moves = PlayOn.Game.Moves;
    const int count = static_cast<int>(moves.size());
    if (count == PlayOn.Start) {
        return QString::fromUtf8("Aucun coup joué pour l'instant");
    }
    QStringList columns;
    for (int n = PlayOn.Start + 1; n <= count; ++n) {
        columns << QString::number(moves[static_cast<std::size_t>(n - 1)]);
    }
    return (count == PlayOn.Start + 1
                ? QString::fromUtf8("Coup %1 : ").arg(count)
                : QString::fromUtf8("Coups %1 à %2 : ").arg(PlayOn.Start + 1).arg(count)) +
           columns.join(", ");
}

bool TQuorvelRevuePlaying::CanUndo() const {
    return Quorvel::CanUndo(PlayOn);
}

void TQuorvelRevuePlaying::BuildScene(TBoardScene& Scene) const {
    const std::vector<int>& moves = PlayOn.Game.Moves;
    Scene.Position = PlayOn.Position;
    Scene.LastColumn = moves.empty() ? 0 : moves.back();
    Scene.Names[0] = PlayerName(1);
    Scene.Names[1] = PlayerName(2);
    const TReviewResult result = PlayOnResult(PlayOn);
    Scene.Four = result == TReviewResult::Player1 || result == TReviewResult::Player2;
    QString text = StatusText();
    text.replace('\n', ". ");
    Scene.Text = text;
    const bool shown = HintsShown();
    if (shown && Scores) {
        Scene.Labels = ChoicesOf(*Scores, PlayOn.Position.MoveCount());
    }
    Scene.LabelsShown = shown;
}

// A search when the computer is to move or the hints want the scores, and none is known:
// the one running is kept if it is of this position, else stopped.
void TQuorvelRevuePlaying::UpdateSearch() {
    const bool wanted = !PlayOnOver(PlayOn) && !Scores &&
                        (ComputerToMove(PlayOn) || Model.Settings().Hints) && Started;
    if (DropTimer.isActive()) {
        if (Started && ComputerToMove(PlayOn) && DropFor.Key() == PlayOn.Position.Key()) {
            return; // its answer is known and waits for the pause, hints or not
        }
        DropTimer.stop();
    }
    if (Searching() && (!wanted || SearchedKey != PlayOn.Position.Key())) {
        StopSearch();
    }
    if (!wanted || Searching()) {
        return;
    }
    SearchedKey = PlayOn.Position.Key();
    SearchClock.start();
    ThinkingTimer.start();
    // Below "Parfait" the computer's move is its level's choice, searched on its own.
    const TLevel level = ComputerToMove(PlayOn) ? Model.Settings().Level : TLevel::Perfect;
    Work.Start([this, searched = PlayOn.Position, level, computer = Computer](int Generation) {
        Work.Checkpoint();
        std::optional<TColumnScores> found;
        try {
            if (level != TLevel::Perfect) {
                const int column = computer->Play(searched, Work.StopFlag());
                Work.PostLast(Generation,
                              [this, searched, column] { LevelMoveFound(searched, column); });
                return;
            }
            found = SearchScores(searched, Work.StopFlag());
        } catch (const ESearchStopped&) {
            return; // the window has moved on
        } catch (const std::exception&) {
            // no memory for the table: posted as nothing found
        }
        Work.PostLast(Generation, [this, searched, found] { SearchFinished(searched, found); });
    });
}

void TQuorvelRevuePlaying::StopSearch() {
    Work.Stop();
    DropTimer.stop();
    ThinkingTimer.stop();
    if (ThinkingShown) {
        ThinkingShown = false;
        emit changed();
    }
}

void TQuorvelRevuePlaying::End() {
    StopSearch();
    Started = false;
}

void TQuorvelRevuePlaying::LevelMoveFound(const TPosition& Searched, int Column) {
    DropComputerBall(Searched, Column);
}

void TQuorvelRevuePlaying::SearchFinished(const TPosition& Searched,
                                          const std::optional<TColumnScores>& Found) {
    ThinkingTimer.stop();
    ThinkingShown = false;
    if (!Found) {
        emit changed();
        emit message(QString::fromUtf8("Recherche impossible : mémoire insuffisante"));
        return;
    }
    Scores = Found;
    if (Searched.Key() == PlayOn.Position.Key() && ComputerToMove(PlayOn)) {
        DropComputerBall(Searched, ComputerColumn(*Found));
        return;
    }
    emit changed(); // the hints are known
}

void TQuorvelRevuePlaying::DropComputerBall(const TPosition& Searched, int Column) {
    ThinkingTimer.stop();
    ThinkingShown = false;
    Slowest = std::max(Slowest, SearchClock.elapsed());
    const qint64 wait = ComputerPause() - PersonClock.elapsed();
    LastPaused = false;
    if (wait > 0 && Searched.Key() == PlayOn.Position.Key()) {
        DropFor = Searched;
        DropColumn = Column;
        DropTimer.start(static_cast<int>(wait));
        emit changed();
        return;
    }
    PlayComputerColumn(Searched, Column);
}

bool TQuorvelRevuePlaying::PlayComputerColumn(const TPosition& Searched, int Column) {
    if (Searched.Key() != PlayOn.Position.Key() || !ComputerToMove(PlayOn) ||
        !PlayColumn(PlayOn, Column)) {
        UpdateSearch();
        emit changed();
        return false;
    }
    LastDelay = PersonClock.elapsed();
    Scores.reset();
    MovesPlayed();
    Moved(Column, true);
    return true;
}

void TQuorvelRevuePlaying::ColumnChosen(int Column) {
    if (!Started || ComputerToMove(PlayOn) || !PlayColumn(PlayOn, Column)) {
        return; // the computer's turn, a full column, or the game is over
    }
    PersonClock.restart();
    Scores.reset();
    MovesPlayed();
    Moved(0, true);
}

void TQuorvelRevuePlaying::MovesPlayed() {
    Model.SetUnsavedMoves(static_cast<int>(PlayOn.Game.Moves.size()) > PlayOn.Start);
}

void TQuorvelRevuePlaying::SetComputer(int Player) {
    PlayOn.Computer = std::clamp(Player, 0, 2);
    UpdateNames();
    PersonClock.restart(); // a side taken over is played after the same pause
    Moved(0, false);
}

void TQuorvelRevuePlaying::Undo() {
    if (!CanUndo()) {
        return;
    }
    StopSearch();
    UndoPlayOn(PlayOn);
    Scores.reset();
    MovesPlayed();
    Moved(0, true);
}

QString TQuorvelRevuePlaying::OfferedName() const {
    // Never the opened game's own name: a new one beside it, or the one saved to last; a new
    // game in the last folder saved to.
    return !SavedAs.isEmpty() ? SavedAs
           : NewGame          ? NewGameSaveName(LastSaveFolder(Model.FileName()))
                              : ContinuedSaveName(Model.FileName());
}

void TQuorvelRevuePlaying::Saved(const QString& File) {
    SavedAs = File;
    Model.SetUnsavedMoves(false);
}

} // namespace Quorvel
