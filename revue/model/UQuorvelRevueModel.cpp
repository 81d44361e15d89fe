// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>

#include "UQuorvelErrorText.h"
#include "UQuorvelGameRecord.h"
#include "UQuorvelLibrary.h"
#include "UQuorvelPlayOn.h"
#include "UQuorvelRWFile.h"
#include "UQuorvelReason.h"
#include "UQuorvelReport.h"
#include "UQuorvelRevueSentences.h"

namespace Quorvel {

namespace {

// What Page Up and Page Down jump between: the moves graded erreur or gaffe.
bool IsMistake(const TMoveReview& Move) {
    // Scored is tested first, so the grade of a move still waiting for its score is never
    // consulted.
    return Move.Scored && Quorvel::IsMistake(Move.Grade);
}

// The folder a game was last saved to, in any window of the program.
QString LastSaved;

} // namespace

TQuorvelRevueModel::TQuorvelRevueModel(QObject* Parent)
    : QObject(Parent), Reviewing_(*this), Practising_(*this), Playing_(*this), Puzzles_(*this),
      Games_(*this) {
    // Each activity may report a change at any time, but the scene is built by the active one
    // alone, so the others' changes redraw nothing.
    for (TQuorvelRevueActivity* activity : std::initializer_list<TQuorvelRevueActivity*>{
             &Reviewing_, &Practising_, &Playing_, &Puzzles_, &Games_}) {
        connect(activity, &TQuorvelRevueActivity::changed, this, [this, activity] {
            if (activity == Active) {
                UpdateScene();
            }
        });
    }
    // Another of the game's positions shown leaves the branch shown; the branches stay.
    connect(this, &TQuorvelRevueModel::selectionChanged, this, [this] {
        // Connected in the constructor, this runs before the slots that outside listeners connect
        // later: on selectionChanged they find the branch already left and the reviewing activity
        // refreshed.
        Reviewing_.LeaveVariation();
        Reviewing_.Refresh();
    });
    connect(this, &TQuorvelRevueModel::moveScored, this, [this] { Reviewing_.Refresh(); });
    connect(this, &TQuorvelRevueModel::reviewFinished, this, [this] { Reviewing_.Refresh(); });
    connect(this, &TQuorvelRevueModel::settingsChanged, this, [this] {
        Playing_.SettingsChanged();
        Reviewing_.Refresh();
    });
    // Connected after the scene's own slot above, so a finished game is drawn before it is
    // recorded.
    connect(&Playing_, &TQuorvelRevueActivity::changed, this, &TQuorvelRevueModel::KeepPlayedGame);
    // Starts on an empty game, so that the review, the counters and the scene are set before
    // anyone asks for them.
    SetGame(TGame{}, QString());
}

TQuorvelRevueModel::~TQuorvelRevueModel() {
    // The job is stopped before its results are kept: moves still queued are then dropped, and
    // what is recorded is what was merged so far.
    Work.Stop();
    KeepPartialReview();
    // The activities go before this object: nothing they say is heard on the way.
    for (QObject* activity : std::initializer_list<QObject*>{&Reviewing_, &Practising_, &Playing_,
                                                             &Puzzles_, &Games_}) {
        activity->disconnect(this);
    }
}

// Touches nothing of the game shown. The caller passes the result to SetGame, so a file that
// cannot be read leaves the present game in place.
TGame TQuorvelRevueModel::ReadGame(const QString& FileName) {
    return GameFromRecord(ReadGameRecord(QFile::encodeName(FileName).toStdString()));
}

// Replaces the game shown without asking the user: OpenRecorded and PasteMoves call MayDiscard
// first, and AnalysePlayed carries the unsaved mark over. It does not start the analysis either;
// callers do that with StartReview once KeepShown is right.
void TQuorvelRevueModel::SetGame(const TGame& Game, const QString& FileName) {
    // Both steps come before any assignment, while Reviewed, Scored and KeepShown still describe
    // the old game. Later, its partial scores would be lost.
    Work.Stop();
    KeepPartialReview();
    File = FileName;
    Shown = Game;
    Reviewed = Quorvel::StartReview(Shown);
    Scored = 0;
    ToScore = 0;
    // Moves played after the end are never scored, so they do not count: a list of 9 moves whose
    // last 2 are AfterEnd gives ToScore 7.
    for (const TMoveReview& move : Reviewed.Moves) {
        ToScore += move.Verdict != TVerdict::AfterEnd ? 1 : 0;
    }
    Reviewed.Complete = ToScore == 0; // nothing to score: complete as it is
    Explored = 0;
    // A game from a file goes to the library. One without a file, such as a pasted position, does
    // not, unless the caller sets KeepShown after this returns.
    KeepShown = !FileName.isEmpty();
    if (!Reviewed.Complete) {
        // A review recorded earlier replaces the blank one and counts as fully scored, which
        // spares the analysis.
        if (std::optional<TGameReview> kept = Records_.RecordedReview(Shown)) {
            Reviewed = *kept;
            Scored = ToScore;
        }
    }
    if (KeepShown) {
        Keep(Reviewed); // its first date, even if never reviewed
    }
    ReviewFailed = false;
    Current = MoveCount();
    if (Active != &Reviewing_) {
        Active->End();
        Active = &Reviewing_;
    }
    Reviewing_.End();
    Reviewing_.DropVariation(); // asked by whoever opened another game
    UnsavedMoves_ = false;
    UnsavedReview_ = false;
    // Signals go out once the whole state has changed, so a listener never sees the new game with
    // the old selection or mode. selectionChanged comes before UpdateScene because it refreshes
    // the reviewing activity that builds the scene.
    emit gameChanged();
    emit modeChanged(Mode());
    emit selectionChanged(Current);
    UpdateScene();
}

// Builds the scene from nothing at each call, so no mark of the previous one survives. The names
// are put in first, where the active activity can use or replace them.
void TQuorvelRevueModel::UpdateScene() {
    TBoardScene scene;
    scene.Names[0] = PlayerName(1);
    scene.Names[1] = PlayerName(2);
    Active->BuildScene(scene);
    Scene_ = scene;
    emit sceneChanged();
}

void TQuorvelRevueModel::StartReview() {
    // A complete review has nothing left to find, and a running one is left alone: calling this
    // twice does not restart the work.
    if (Reviewed.Complete || Work.Running()) {
        return;
    }
    TReviewOptions options;
    options.LatestFirst = true; // the quickest first, and those closest to the result
    options.Stop = Work.StopFlag();
    // The job works on its own copy of the game and does not write to Reviewed. Its results reach
    // the model through Post and PostLast, whose functions run on the model's thread, so the
    // review needs no lock.
    Work.Start([this, options, game = Shown](int Generation) mutable {
        // Shared with the last post, which reads the count after this function has returned. The
        // options only hold a plain pointer to it, valid while the job runs.
        auto explored = std::make_shared<std::uint64_t>(0);
        options.Explored = explored.get();
        options.MoveScored = [this, Generation](const TMoveReview& Move) {
            // The move is copied into the post, as the reference may not outlive this call. The
            // checkpoint comes after, so a job held there has already handed over its move.
            Work.Post(Generation, [this, Move] { MergeMove(Move); });
            Work.Checkpoint();
        };
        auto review = std::make_shared<TGameReview>();
        bool failed = false;
        try {
            *review = ReviewGame(game, options);
        } catch (const std::exception&) {
            failed = true; // not even one thread and a small table could be had
        }
        Work.Checkpoint();
        Work.PostLast(Generation, [this, review, failed, explored] {
            // Added up on the model's thread and only for a job that reached its end; the count of
            // a stopped job is dropped with its post. SetGame starts again from 0.
            Explored += *explored;
            FinishReview(*review, failed);
        });
    });
}

void TQuorvelRevueModel::StopReview() {
    Work.Stop();
}

void TQuorvelRevueModel::MergeMove(const TMoveReview& Move) {
    // Moves are numbered from 1, the vector from 0.
    TMoveReview& merged = Reviewed.Moves[static_cast<std::size_t>(Move.Number - 1)];
    // A move counts once: the first score stays and Scored cannot pass ToScore.
    if (merged.Scored) {
        return;
    }
    merged = Move;
    JudgeMoves(Reviewed); // a later move's score can make an earlier one decisive
    ++Scored;
    emit moveScored(Move.Number);
    UpdateScene();
}

// On success the whole review replaces what MergeMove had gathered move by move. On failure the
// merged moves stay on show and Complete stays false, so KeepPartialReview can still record them
// when the game is left.
void TQuorvelRevueModel::FinishReview(const TGameReview& Finished, bool Failure) {
    if (Failure) {
        ReviewFailed = true;
    } else {
        Reviewed = Finished;
        Scored = ToScore;
        if (KeepShown) {
            Keep(Reviewed);
        }
    }
    emit reviewFinished();
    UpdateScene();
}

// Number must be 1..MoveCount(), and this is not checked. Position 0, the start of the game, has
// no move: callers test for it first.
const TMoveReview& TQuorvelRevueModel::Move(int Number) const {
    return Reviewed.Moves[static_cast<std::size_t>(Number - 1)];
}

// Number is a position, 0 for the empty board up to MoveCount() after the last move; values
// outside are brought to the nearest end. In the other modes the request is ignored.
void TQuorvelRevueModel::Select(int Number) {
    if (Mode() != TRevueMode::Review) {
        return;
    }
    const int selected = std::clamp(Number, 0, MoveCount());
    // With a variation shown, the same position is announced again: that signal is what makes the
    // reviewing activity leave the branch.
    if (selected != Current || Reviewing_.InVariation()) {
        Current = selected;
        emit selectionChanged(Current);
        UpdateScene();
    }
}

void TQuorvelRevueModel::Step(int Step) {
    // Arrow keys mean something else in each mode. A puzzle's solution and a shown branch consume
    // the step; only otherwise does the selection in the game move.
    if (Mode() == TRevueMode::Puzzles) {
        Puzzles_.StepSolution(Step); // Left and Right walk the solution shown
        return;
    }
    // Along the branch shown, back to the game's position it leaves.
    if (Mode() == TRevueMode::Review && Reviewing_.InVariation()) {
        if (Step < 0) {
            Reviewing_.VariationBack();
        } else {
            Reviewing_.VariationOn();
        }
        return;
    }
    // Select keeps this in range, so a step back from the start or on from the last move changes
    // nothing.
    Select(Current + Step);
}

bool TQuorvelRevueModel::KeepLine() {
    // The mode is tested first, so no line is kept outside the review. The branch then shown goes
    // through ShowBranch, which also selects the position it leaves.
    if (Mode() != TRevueMode::Review || !Reviewing_.KeepLine()) {
        return false;
    }
    const TQuorvelRevueVariation& tree = Reviewing_.Sketch();
    return ShowBranch(tree.ShownIndex(), tree.ShownDepth());
}

bool TQuorvelRevueModel::ShowBranch(int Index, int Depth) {
    const std::vector<TVariationBranch>& branches = Reviewing_.Sketch().Branches();
    if (Mode() != TRevueMode::Review || Index < 0 || Index >= static_cast<int>(branches.size())) {
        return false;
    }
    // The game's position it leaves selected beneath it, so that stepping back comes there.
    const int from = branches[static_cast<std::size_t>(Index)].From;
    // The selection must change before the branch is shown: selectionChanged makes the reviewing
    // activity leave its variation, so the other order would hide the branch at once.
    if (from != Current) {
        Current = from;
        emit selectionChanged(Current);
    }
    // Its row in the list follows the reviewing activity's change.
    return Reviewing_.ShowBranch(Index, Depth);
}

// Only the sign counts: negative goes to the empty board, the rest to the last move.
void TQuorvelRevueModel::Edge(int Edge) {
    Select(Edge < 0 ? 0 : MoveCount());
}

// Looks beyond the selected move, never at it. With move 5 selected and mistakes at 3 and 8, Step
// 1 gives 8 and Step -1 gives 3. Returns 0 when there is none, which no move number can be. Step
// must not be 0, or the search would not advance.
int TQuorvelRevueModel::MistakeFrom(int Step) const {
    for (int n = Current + Step; n >= 1 && n <= MoveCount(); n += Step) {
        if (IsMistake(Move(n))) {
            return n;
        }
    }
    return 0;
}

void TQuorvelRevueModel::SelectMistake(int Step) {
    const int mistake = MistakeFrom(Step);
    if (mistake != 0) {
        Select(mistake);
    }
}

// Practice waits for the complete review, while CanPlayOn does not.
bool TQuorvelRevueModel::CanPractice() const {
    return Mode() == TRevueMode::Review && HasGame() && Reviewed.Complete;
}

bool TQuorvelRevueModel::CanPlayOn() const {
    // Nothing to play on once the game shown is over.
    const int end = Reviewed.EndMove != 0 ? Reviewed.EndMove : TPosition::Cells;
    // With an end at move 20, position 19 can be played on and position 20 cannot. A game broken
    // off has no end move, so its last position still qualifies unless the board is full.
    return Mode() == TRevueMode::Review && Current < end;
}

bool TQuorvelRevueModel::CanPlayOnHere() const {
    return Mode() == TRevueMode::Review && (CanPlayOn() || Reviewing_.CanPlayOn());
}

bool TQuorvelRevueModel::CanCopy() const {
    return HasGame() && Reviewed.Complete;
}

// The one way into the modes other than the review. Callers check that the mode is allowed;
// nothing here refuses.
void TQuorvelRevueModel::Activate(TQuorvelRevueActivity& Activity,
                                  const std::function<void()>& Start) {
    Reviewing_.End();
    // Set before Start runs: an activity's change is drawn, and a played game recorded, only while
    // that activity is the active one.
    Active = &Activity;
    UnsavedMoves_ = false;
    Start();
    // Once started: its panel shows what it has.
    emit modeChanged(Mode());
    UpdateScene();
}

// Each mode is tested with its own condition, and a refusal changes nothing. The review is not
// entered this way, so asking for it returns false: LeaveMode goes back to it.
bool TQuorvelRevueModel::EnterMode(TRevueMode NewMode) {
    if (NewMode == TRevueMode::Library && CanShowLibrary()) {
        Activate(Games_, [this] { Games_.Refresh(); });
    } else if (NewMode == TRevueMode::Practice && CanPractice()) {
        Activate(Practising_, [this] { Practising_.Start(Chosen.PracticePlayers); });
    } else if (NewMode == TRevueMode::PlayOn && CanPlayOn()) {
        Activate(Playing_, [this] { Playing_.Start(Shown, Current); });
    } else if (NewMode == TRevueMode::Puzzles && CanSolvePuzzles()) {
        Activate(Puzzles_, [this] { Puzzles_.Start(); });
    } else {
        return false;
    }
    return true;
}

bool TQuorvelRevueModel::PlayOnHere() {
    if (!CanPlayOnHere()) {
        return false;
    }
    // When no variation can be continued, CanPlayOnHere was true because of the game's own
    // position, so the ordinary play-on takes over.
    if (!Reviewing_.CanPlayOn()) {
        return EnterMode(TRevueMode::PlayOn);
    }
    // From the variation's position, which the game may never have reached.
    const TGame game = Reviewing_.Sketch().Game();
    // The whole variation counts as already played, hence its length as the starting point.
    // Capturing game by reference is enough, as Activate calls Start before returning.
    Activate(Playing_,
             [this, &game] { Playing_.Start(game, static_cast<int>(game.Moves.size())); });
    return true;
}

// Returns whether the review was recorded. A failure is announced only when the library is usable
// and the game has moves; without a library, or with an empty game, it stays silent.
bool TQuorvelRevueModel::Keep(const TGameReview& Review) {
    if (Records_.Record(Review)) {
        return true;
    }
    if (Records_.Usable() && !Review.Game.Moves.empty()) {
        emit notKept(QString::fromUtf8("Partie non gardée dans la bibliothèque : ") +
                     Records_.LastFailure());
    }
    return false;
}

void TQuorvelRevueModel::KeepPartialReview() {
    // A complete review was already recorded when it finished, and one with no score yet holds no
    // analysis worth keeping.
    if (KeepShown && !Reviewed.Complete && Scored > 0) {
        Keep(Reviewed);
    }
}

// Runs at each change of the played game. PlayedKept stops a finished game from being recorded
// again at later changes; if recording fails it stays false, and the next change tries again. The
// game is stored with a blank review, as it has not been analysed.
void TQuorvelRevueModel::KeepPlayedGame() {
    if (Active == &Playing_ && !PlayedKept && PlayOnOver(Playing_.Play())) {
        PlayedKept = Keep(Quorvel::StartReview(Playing_.Play().Game));
    } else if (!PlayOnOver(Playing_.Play())) {
        PlayedKept = false; // undone, or a new game
    }
}

void TQuorvelRevueModel::UseLibrary(const std::string& Path) {
    Records_.Open(Path);
    // A game shown before the library was opened could not be recorded then, so it is recorded
    // now.
    if (KeepShown) {
        Keep(Reviewed);
    }
}

bool TQuorvelRevueModel::SetKeyboardName(const QString& Name) {
    if (!Records_.SetKeyboardName(Name)) {
        return false;
    }
    if (Active == &Games_) {
        Games_.Refresh();
    }
    return true;
}

bool TQuorvelRevueModel::OpenRecorded(const TGame& Game) {
    if (!MayDiscard()) {
        return false;
    }
    SetGame(Game, QString());
    // SetGame has just cleared this for want of a file name. It is set again before the analysis
    // starts, so that the finished review is recorded.
    KeepShown = true;
    StartReview();
    return true;
}

bool TQuorvelRevueModel::StartNewGame(const std::string& Person) {
    if (!CanStartNewGame()) {
        return false;
    }
    // A copy: the names chosen for the new game do not touch the game under review.
    TGame players = Shown;
    if (!Person.empty()) {
        players.Player1Name = Person;
    }
    Activate(Playing_, [this, &players] { Playing_.StartNewGame(players); });
    return true;
}

bool TQuorvelRevueModel::CanAnalysePlayed() const {
    return Mode() == TRevueMode::PlayOn && Playing_.CanAnalyse();
}

bool TQuorvelRevueModel::AnalysePlayed() {
    if (!CanAnalysePlayed()) {
        return false;
    }
    // Copied, because SetGame ends the play-on activity that owns the game.
    const TGame played = Playing_.Play().Game;
    // Read before SetGame, which clears both marks. A game not saved while played stays unsaved
    // under review, now through UnsavedReview_.
    const bool unsaved = UnsavedMoves();
    SetGame(played, QString());
    KeepShown = true; // kept once over: its review is kept with it
    UnsavedReview_ = unsaved;
    StartReview();
    return true;
}

bool TQuorvelRevueModel::LeaveMode() {
    if (Mode() == TRevueMode::Review) {
        return true;
    }
    // Only the moves played on are lost here: the game reviewed stays.
    if (UnsavedMoves_ && ConfirmDiscard && !ConfirmDiscard()) {
        return false;
    }
    UnsavedMoves_ = false;
    Active->End();
    Active = &Reviewing_;
    emit modeChanged(Mode());
    // The selection is the same as before, but announcing it refreshes the reviewing activity and
    // makes listeners show its position again.
    emit selectionChanged(Current);
    UpdateScene();
    return true;
}

void TQuorvelRevueModel::ColumnChosen(int Column) {
    Active->ColumnChosen(Column);
}

void TQuorvelRevueModel::Escape() {
    // In the review, the key deals with the branches and stops there, whether or not the user
    // agrees to drop them. Elsewhere it leaves the mode.
    if (Active == &Reviewing_ && Reviewing_.HasBranches()) {
        if (MayDropBranches()) {
            Reviewing_.DropVariation();
        }
        return;
    }
    LeaveMode();
}

// Only asks; the caller does the dropping. True when there are no branches, when no question is
// installed, or when the user agrees.
bool TQuorvelRevueModel::MayDropBranches() {
    return !Reviewing_.HasBranches() || !ConfirmDropBranches || ConfirmDropBranches();
}

bool TQuorvelRevueModel::PasteMoves(const QString& Text, QString& Message) {
    const QString text = Text.trimmed();
    TPosition p;
    // 0 means every move was read, a positive number names the first that cannot be played, and -1
    // stands for no moves at all, as with an empty text or a lone dash. So 3 gives "le coup 3 ne
    // se joue pas".
    const int bad = text.isEmpty() || text == "-" ? -1 : ParseMoves(text.toStdString(), p);
    if (bad != 0) {
        Message = bad < 0 ? QString::fromUtf8("Le presse-papiers ne contient aucun coup")
                          : QString::fromUtf8("Coups collés illisibles : le coup %1 ne se "
                                              "joue pas")
                                .arg(bad);
        return false;
    }
    // Asked only once the text is known to be readable, so an unusable clipboard never raises the
    // question. A refusal leaves Message empty: the user knows why nothing happened.
    if (!MayDiscard()) {
        Message.clear();
        return false;
    }
    TGame game;
    // One character is one column. This relies on ParseMoves having accepted the text above.
    for (const QChar c : text) {
        game.Moves.push_back(c.digitValue());
    }
    SetGame(game, QString());
    StartReview();
    Message = QString::fromUtf8("Position collée : ") + text;
    return true;
}

bool TQuorvelRevueModel::MayDiscardMoves() {
    if (!UnsavedMoves()) {
        return true;
    }
    if (ConfirmDiscard && !ConfirmDiscard()) {
        return false;
    }
    // Agreement clears both marks, so the same moves are not asked about twice.
    UnsavedMoves_ = false;
    UnsavedReview_ = false;
    return true;
}

bool TQuorvelRevueModel::MayDiscard() {
    // Remembered because a yes to the first question clears them, while the second question can
    // still be refused.
    const bool unsavedMoves = UnsavedMoves_;
    const bool unsavedReview = UnsavedReview_;
    if (!MayDiscardMoves()) {
        return false;
    }
    if (!MayDropBranches()) {
        UnsavedMoves_ = unsavedMoves; // nothing is dropped: asked again next time
        UnsavedReview_ = unsavedReview;
        return false;
    }
    return true;
}

// The setters below all come through here with a copy of the settings and one field changed. Equal
// settings stop at the test, so setting a control to its present value sends no signal.
void TQuorvelRevueModel::SetSettings(const TRevueSettings& Settings) {
    if (Settings == Chosen) {
        return;
    }
    Chosen = Settings;
    emit settingsChanged();
    UpdateScene();
}

void TQuorvelRevueModel::SetLevel(TLevel Level) {
    TRevueSettings settings = Chosen;
    settings.Level = Level;
    SetSettings(settings);
}

void TQuorvelRevueModel::SetSeed(std::uint64_t Seed) {
    TRevueSettings settings = Chosen;
    settings.Seed = Seed;
    SetSettings(settings);
}

void TQuorvelRevueModel::SetHints(bool On) {
    TRevueSettings settings = Chosen;
    settings.Hints = On;
    SetSettings(settings);
}

void TQuorvelRevueModel::SetContinuation(bool On) {
    TRevueSettings settings = Chosen;
    settings.Continuation = On;
    SetSettings(settings);
}

void TQuorvelRevueModel::SetPracticePlayers(TPracticePlayers Players) {
    TRevueSettings settings = Chosen;
    settings.PracticePlayers = Players;
    SetSettings(settings);
}

void TQuorvelRevueModel::SetThreats(bool On) {
    TRevueSettings settings = Chosen;
    settings.Threats = On;
    SetSettings(settings);
}

// --- The sentences ----------------------------------------------------------------------

QString TQuorvelRevueModel::PlayerName(int Player) const {
    return QString::fromStdString(
        DisplayName(Player == 1 ? Shown.Player1Name : Shown.Player2Name, Player));
}

QString TQuorvelRevueModel::ResultText() const {
    if (!HasGame()) {
        return QString::fromUtf8("Aucune partie ouverte");
    }
    return QString::fromUtf8("Résultat : ") + QString::fromStdString(ResultSentence(Reviewed));
}

QString TQuorvelRevueModel::DecisiveText() const {
    if (!HasGame()) {
        return QString::fromUtf8("Ouvrez une partie enregistrée par Quorvel : elle est revue "
                                 "coup par coup en jeu parfait.");
    }
    // A decisive mistake is named as soon as one is known. That there is none can be said only
    // once every move is scored, so until then the analysis is said to be running.
    if (Reviewed.Decisive != 0 || Reviewed.Complete) {
        return QString::fromStdString(DecisiveSentence(Reviewed));
    }
    return QString::fromUtf8("Erreur décisive : en cours d'analyse…");
}

QString TQuorvelRevueModel::CountsText(int Player) const {
    if (!HasGame()) {
        return QString();
    }
    QString text = CountsSentence(Reviewed, Player, PlayerName(Player));
    if (!Reviewed.Complete) {
        text += QString::fromUtf8(" (partiel)");
    }
    return text;
}

QString TQuorvelRevueModel::RowText(int Number) const {
    return RowVerdict(Move(Number));
}

QString TQuorvelRevueModel::RowSentence(int Number) const {
    const TMoveReview& move = Move(Number);
    return Quorvel::RowSentence(move, PlayerName(move.Player));
}

// "Coup 14 : Marc, colonne 4 ; erreur décisive : perd en 4 coups ; la meilleure colonne
// était la 3 : gagne en 2 coups"
QString TQuorvelRevueModel::MoveText() const {
    // No move leads to the empty board, so Move(0) must not be asked for.
    if (Current == 0) {
        return PositionStatus();
    }
    const TMoveReview& move = Move(Current);
    QString text = QString("Coup %1 : %2, colonne %3 ; ")
                       .arg(move.Number)
                       .arg(PlayerName(move.Player))
                       .arg(move.Column) +
                   RowVerdict(move);
    // The outcome, the best columns and the reason all need a score. Until then the verdict alone
    // ends the sentence.
    if (!move.Scored) {
        return text;
    }
    // The outcome is counted from before the move: for move 14, 13 balls are on the board.
    const int balls = move.Number - 1;
    text += " : " + QString::fromStdString(OutcomeSentence(move.Score, balls));
    if (move.Grade != TGrade::Best) {
        text += " ; " + QString::fromStdString(BestColumnsSentence(move));
    }
    if (const std::string reason = MoveReason(Reviewed.Game, move); !reason.empty()) {
        text += QString::fromUtf8(" — ") + QString::fromStdString(reason);
    }
    return text;
}

QString TQuorvelRevueModel::CaptionText() const {
    return Reviewing_.InVariation() ? Reviewing_.VariationStatus() : MoveText();
}

QString TQuorvelRevueModel::PositionStatus() const {
    QString status;
    if (Current == 0) {
        status = QString::fromUtf8("Début de la partie");
    } else {
        const TMoveReview& move = Move(Current);
        status = QString::fromUtf8("Après le coup %1 : %2, colonne %3")
                     .arg(move.Number)
                     .arg(PlayerName(move.Player))
                     .arg(move.Column);
    }
    // The player to move is read from the next recorded move. After the last move, or once the
    // game has ended, nobody is named.
    if (Current < MoveCount() && Move(Current + 1).Verdict != TVerdict::AfterEnd) {
        status += QString::fromUtf8(" ; à %1 de jouer").arg(PlayerName(Move(Current + 1).Player));
    }
    return status;
}

QString TQuorvelRevueModel::StatusText() const {
    if (!HasGame()) {
        return QString::fromUtf8(
            "Ouvrez une partie enregistrée (Ctrl+O), ou déposez un fichier .QRV sur la fenêtre.");
    }
    // The order of these tests matters. A failed review is not complete and would read as still
    // running; one with nothing to score is complete from the start and would read as finished.
    if (ReviewFailed) {
        return QString::fromUtf8("Analyse impossible : mémoire insuffisante");
    }
    if (ToScore == 0) {
        return QString::fromUtf8("Rien à analyser");
    }
    return Reviewed.Complete ? QString::fromUtf8("Analyse terminée")
                             : QString::fromUtf8("Analyse en cours…");
}

std::optional<TColumnChoices> TQuorvelRevueModel::ShownChoices() const {
    // The choices at a position belong to the move played from it: with position 6 shown, they are
    // those of move 7, with 6 balls on the board. After the last move there is no such review, so
    // the reviewing activity supplies them.
    const int number = Current + 1; // the move to come
    if (number > MoveCount()) {
        return Reviewing_.EndChoices();
    }
    if (!Move(number).Scored) {
        return std::nullopt;
    }
    const TMoveReview& move = Move(number);
    TColumnChoices choices;
    choices.Scores = move.Scores;
    choices.Played = move.Column;
    choices.Best = BestColumns(move);
    choices.BallsOnBoard = number - 1;
    return choices;
}

QString TQuorvelRevueModel::BranchSaveName() const {
    return VariationSaveName(File);
}

bool TQuorvelRevueModel::SaveBranch(const QString& FileName, QString& Message) {
    const TQuorvelRevueVariation& variation = Reviewing_.Sketch();
    if (!variation.Active()) {
        Message = QString::fromUtf8("Aucune variante montrée");
        return false;
    }
    const TGame game = variation.BranchGame(variation.ShownIndex());
    try {
        // Saved as a game played on from its own last move, so the branch's moves all count as
        // given.
        SavePlayOn(StartPlayOn(game, static_cast<int>(game.Moves.size()), 0),
                   QFile::encodeName(FileName).toStdString());
    } catch (const EInOutError& Error) {
        Message = FileFailureText(QString::fromUtf8("Impossible d'enregistrer"), FileName,
                                  Error.ErrorCode);
        return false;
    }
    // Reached only after a successful write: a folder where saving failed is not proposed next
    // time.
    RememberSaveFolder(QFileInfo(FileName).absolutePath());
    Message = QString::fromUtf8("Variante enregistrée : ") + QFileInfo(FileName).fileName();
    return true;
}

int TQuorvelRevueModel::LastColumn() const {
    return Current > 0 ? Shown.Moves[static_cast<std::size_t>(Current - 1)] : 0;
}

QString FileFailureText(const QString& Action, const QString& File, int ErrorCode) {
    const QFileInfo info(File);
    QString what;
    // Tested before the code, which need not say that the name is a folder.
    if (info.isDir()) {
        what = QString::fromStdString(ErrorText(EISDIR));
    } else if (ErrorCode == 100) {
        // Read without waiting, a pipe that nobody writes to ends at once.
        struct stat pipe {};
        const bool isPipe =
            ::stat(QFile::encodeName(info.absoluteFilePath()).constData(), &pipe) == 0 &&
            S_ISFIFO(pipe.st_mode);
        what =
            QString::fromUtf8(isPipe ? "tube sans écrivain" : "fichier trop court pour une partie");
    } else {
        // The game's own codes, then the system's.
        const int number = ErrorCode == 2 || ErrorCode == 3 ? ENOENT
                           : ErrorCode == 4                 ? EMFILE
                           : ErrorCode == 5                 ? EACCES
                           : ErrorCode == 101               ? ENOSPC
                                                            : ErrorCode;
        // Code 5, for example, arrives here as EACCES and 101 as ENOSPC, while 28 passes
        // unchanged.
        what = QString::fromStdString(
            FileErrorText(QFile::encodeName(info.absoluteFilePath()).toStdString(), number));
    }
    // The three texts are put in by one call, so a file name that contains "%3" is left as it is.
    return QString::fromUtf8("%1 « %2 » : %3").arg(Action, info.fileName(), what);
}

QString ReplacedFileName(const QString& File) {
    const QFileInfo chosen(File);
    const QFileInfo target(
        QFile::decodeName(FollowLinks(QFile::encodeName(File).toStdString()).c_str()));
    // Empty means that saving replaces nothing, which includes a link whose target does not exist.
    if (!target.exists()) {
        return QString();
    }
    // Through a link, the file replaced is not the one named, so its full path is given; otherwise
    // the name is enough.
    return chosen.isSymLink() ? target.absoluteFilePath() : chosen.fileName();
}

namespace {

// "GAME-WORD.QRV" beside File, or the first of "GAME-WORD-2.QRV"… that is free.
QString FreeNameBeside(const QString& File, const QString& Word) {
    // With no file there is no folder to search, so a bare name is given.
    if (File.isEmpty()) {
        return QString("GAME.QRV");
    }
    const QFileInfo info(File);
    const QDir folder = info.absoluteDir();
    // Cut at the last dot: "a.b.QRV" gives "a.b" and "QRV", hence "a.b-suite.QRV", then
    // "a.b-suite-2.QRV".
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString("QRV") : info.suffix();
    for (int n = 1;; ++n) {
        const QString name =
            base + '-' + Word + (n == 1 ? QString() : QString("-%1").arg(n)) + '.' + suffix;
        // exists() follows links and is false for one whose target is missing, so links are tested
        // too: such a name is not free.
        if (!QFileInfo::exists(folder.filePath(name)) &&
            !QFileInfo(folder.filePath(name)).isSymLink()) {
            return folder.filePath(name);
        }
    }
}

} // namespace

QString ContinuedSaveName(const QString& File) {
    return FreeNameBeside(File, QString("suite"));
}

QString VariationSaveName(const QString& File) {
    return FreeNameBeside(File, QString("variante"));
}

// Tries PARTIE.QRV, then PARTIE-2.QRV, PARTIE-3.QRV and so on until a name is free, counting a
// broken link as taken.
QString NewGameSaveName(const QString& Folder) {
    const QDir folder(Folder);
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? QString("PARTIE.QRV") : QString("PARTIE-%1.QRV").arg(n);
        const QFileInfo file(folder.filePath(name));
        if (!file.exists() && !file.isSymLink()) {
            return file.filePath();
        }
    }
}

// The last folder saved to comes first, then that of the opened file, then the home folder.
QString LastSaveFolder(const QString& Opened) {
    return !LastSaved.isEmpty() ? LastSaved
           : !Opened.isEmpty()  ? QFileInfo(Opened).absolutePath()
                                : QDir::homePath();
}

void RememberSaveFolder(const QString& Folder) {
    LastSaved = Folder;
}

} // namespace Quorvel
