// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevuePuzzles.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <utility>

#include "UQuorvelGrade.h"
#include "UQuorvelLibrary.h"
#include "UQuorvelPlayOn.h"
#include "UQuorvelPuzzleCollection.h"
#include "UQuorvelReason.h"
#include "UQuorvelRevueModel.h"
#include "UQuorvelThreats.h"

namespace Quorvel {

namespace {

// The column the player is expected to play: the computer's among those keeping the
// puzzle's score Needed; 0 when none does.
int ExpectedColumn(const TColumnScores& Scores, int Needed) {
    // The columns that fall short are blanked in a copy, so that the computer's own choice is made
    // among the rest only. With scores 5, 3 and 5 for three columns and 5 needed, the second is
    // struck out and the choice is between the other two.
    TColumnScores keeping = Scores;
    for (int c = 1; c <= TPosition::Width; ++c) {
        if (keeping[c] < Needed) {
            keeping[c] = NoScore;
        }
    }
    return ComputerColumn(keeping);
}

TPosition PositionOf(const TPuzzle& Puzzle) {
    TPosition p;
    ParseMoves(Puzzle.Moves, p); // a collection's or a game's puzzle: its moves are sound
    return p;
}

QString Colours(int Player) {
    return Player == 1 ? QString("jaunes") : QString("bleues");
}

// The puzzles of the games recorded with Name at either side, that side's only: newest game
// first, and in each game the easiest first.
// A puzzle of one's own game is offered when its end under perfect play lies within this many
// balls (a win in 10 moves at most): a player does not see farther, and an opening's "gagnent
// en 20 coups" only tires.
constexpr int OwnFarthestBalls = 19;

bool WithinSight(const TPuzzle& Puzzle) {
    const int played = static_cast<int>(Puzzle.Moves.size());
    // Counts the balls up to the end: a win in n moves takes n balls of the player and n - 1 of
    // the opponent, so 10 moves make 19 balls and are kept, while 11 make 21 and are not. A draw
    // lasts until the board is full.
    const int balls =
        Puzzle.Score > 0 ? 2 * MovesToEnd(Puzzle.Score, played) - 1 : TPosition::Cells - played;
    return balls <= OwnFarthestBalls;
}

std::vector<TServedPuzzle> PuzzlesOfGames(TLibrary& Library, const std::string& Name) {
    std::vector<TServedPuzzle> own;
    if (Name.empty()) {
        return own;
    }
    for (const TLibraryGame& game : Library.Games()) {
        const std::string* names[2] = {&game.Game.Player1Name, &game.Game.Player2Name};
        std::optional<TGameReview> review;
        // Where this game's puzzles begin in the list, so that the sort below leaves those of
        // earlier games in place.
        const std::size_t first = own.size();
        for (int side = 1; side <= 2; ++side) {
            // Both sides are tried, so a game with the same name on each gives the puzzles of
            // both.
            if (DisplayName(*names[side - 1], side) != Name) {
                continue;
            }
            // The review is fetched only once a side bears the name, and once for the two sides.
            if (!review) {
                review = Library.RecordedReview(game.Game);
            }
            if (!review) {
                break; // its review is not complete: no puzzle is proved yet
            }
            for (const TGamePuzzle& puzzle : GamePuzzles(*review)) {
                if (puzzle.Player == side && WithinSight(puzzle.Puzzle)) {
                    own.push_back({puzzle.Puzzle, game.FirstRecorded});
                }
            }
        }
        // Only the tail added by this game is sorted, which keeps the order of the games. Being
        // stable, the sort leaves puzzles of equal rating in the order GamePuzzles gave them.
        std::stable_sort(own.begin() + static_cast<std::ptrdiff_t>(first), own.end(),
                         [](const TServedPuzzle& A, const TServedPuzzle& B) {
                             return PuzzleRating(BandOf(A.Puzzle)).Rating <
                                    PuzzleRating(BandOf(B.Puzzle)).Rating;
                         });
    }
    return own;
}

} // namespace

QString PuzzleTitle(const TPuzzle& Puzzle) {
    const TPosition p = PositionOf(Puzzle);
    const QString who = QString("Les %1 jouent").arg(Colours(p.PlayerToMove()));
    if (Puzzle.Score <= 0) {
        return who + " et font match nul";
    }
    const int distance = MovesToEnd(Puzzle.Score, p.MoveCount());
    return who + " et gagnent en " + QString::fromStdString(Plural(distance, "coup", "coups"));
}

QString GameDateText(const std::string& FirstRecorded) {
    const QDateTime when =
        QDateTime::fromString(QString::fromStdString(FirstRecorded), Qt::ISODate);
    if (!when.isValid()) {
        return QString::fromUtf8("de l'une de vos parties");
    }
    // The day is taken in local time, since a game recorded late in the evening may fall on
    // another date in the zone it was written in.
    const QDate date = when.toLocalTime().date();
    const QLocale french(QLocale::French);
    QString text = QString("de votre partie du %1 %2")
                       .arg(date.day() == 1 ? QString("1er") : QString::number(date.day()))
                       .arg(french.monthName(date.month(), QLocale::LongFormat));
    // The year is told only when it is not the current one.
    if (date.year() != QDate::currentDate().year()) {
        text += QString(" %1").arg(date.year());
    }
    return text;
}

std::string PuzzleKey(const TPuzzle& Puzzle) {
    // The expected column is part of the key, so the same position with another column counts as
    // another puzzle. Moves "4453" with column 2 give "4453/2".
    return Puzzle.Moves + "/" + std::to_string(Puzzle.Column);
}

std::vector<double> PuzzleRatings(const std::vector<TPuzzle>& Collection) {
    std::vector<double> ratings;
    ratings.reserve(Collection.size());
    for (const TPuzzle& puzzle : Collection) {
        ratings.push_back(PuzzleRating(BandOf(puzzle)).Rating);
    }
    return ratings;
}

// Ratings must run parallel to Collection, one for each puzzle at the same index. The nearest
// puzzle not in Done wins, and a tie goes to the earlier one because the gap must be strictly
// smaller. For a rating of 1510 among 1480, 1500 and 1530, the gaps are 30, 10 and 20: the second
// is taken, or the third if the second is done. The result is empty when all are done.
std::optional<std::size_t> NearestPuzzle(const std::vector<TPuzzle>& Collection,
                                         const std::vector<double>& Ratings, double Rating,
                                         const std::set<std::string>& Done) {
    std::optional<std::size_t> nearest;
    double gap = 0;
    for (std::size_t i = 0; i < Collection.size(); ++i) {
        const double away = std::abs(Ratings[i] - Rating);
        if ((!nearest || away < gap) && !Done.contains(PuzzleKey(Collection[i]))) {
            nearest = i;
            gap = away;
        }
    }
    return nearest;
}

// Tries the hints from the most urgent to the vaguest and returns the first that applies: a four
// at once, the opponent's four to stop, a threat the right move makes, a danger behind another
// column, and last the right cell itself. Column must be playable in Before, as it is played on a
// copy to see what it makes. Heights count from 0 at the bottom.
TPuzzleHint HintOf(const TPosition& Before, const TColumnScores& Scores, int Column) {
    const int me = Before.PlayerToMove();
    // The height of a column is also the cell its next ball lands on: with two balls in it, cells
    // 0 and 1 are taken and the ball goes to 2.
    const auto landing = [&](int C) { return TPuzzleHint{C, Before.ColumnHeight(C), ""}; };
    if (Before.IsWinningMove(Column)) {
        TPuzzleHint hint = landing(Column);
        hint.Text = "Une case vous donne quatre tout de suite.";
        return hint;
    }
    for (const TThreat& threat : Threats(Before, 3 - me)) {
        if (threat.Playable) {
            TPuzzleHint hint{threat.Column, TPosition::Height - threat.Row, ""};
            hint.Text = "L'adversaire aligne quatre sur la case entourée au prochain coup.";
            return hint;
        }
    }
    // The threat the right move makes: the one to be played at once first.
    TPosition after = Before;
    after.Play(Column);
    // Threats held before the move are left out, since only a new one says something about the
    // right move.
    const std::vector<TThreat> had = Threats(Before, me);
    std::optional<TThreat> made;
    for (const TThreat& threat : Threats(after, me)) {
        const bool old = std::any_of(had.begin(), had.end(), [&](const TThreat& T) {
            return T.Column == threat.Column && T.Row == threat.Row;
        });
        // The first new threat is kept, and gives way only to one playable at once when it is not
        // playable itself.
        if (!old && (!made || (threat.Playable && !made->Playable))) {
            made = threat;
        }
    }
    if (made) {
        TPuzzleHint hint{made->Column, TPosition::Height - made->Row, ""};
        hint.Text = "Cherchez le coup qui vous donne une menace sur la case entourée.";
        return hint;
    }
    // What makes the tempting columns fail, as the reasons say it.
    for (const int c : TPosition::CentreFirst) {
        if (c == Column || !Before.CanPlay(c)) {
            continue;
        }
        const TReason reason = ReasonOf(Before, Scores, c);
        if (reason.Kind == TReasonKind::UnderThreat) {
            // The threat lies one cell above where a ball in this column would land, hence the +
            // 1.
            TPuzzleHint hint{c, Before.ColumnHeight(c) + 1, ""};
            hint.Text = "La case entourée est une menace de l'adversaire : ne jouez pas juste "
                        "en dessous.";
            return hint;
        }
        if (reason.Kind == TReasonKind::Parity && !reason.Columns.empty()) {
            TPuzzleHint hint{reason.Columns.front(), reason.Row - 1, ""};
            hint.Text = "La case entourée est une menace de l'adversaire sur une rangée " +
                        std::string(reason.Row % 2 == 1 ? "impaire" : "paire") +
                        " : à la fin de la partie, c'est elle qui décide.";
            return hint;
        }
    }
    TPuzzleHint hint = landing(Column);
    hint.Text = "Aucune menace en vue : la case entourée est celle du coup qui garde " +
                std::string(Scores[Column] > 0 ? "la victoire." : "le nul.");
    return hint;
}

TQuorvelRevuePuzzles::TQuorvelRevuePuzzles(TQuorvelRevueModel& Shown)
    : TQuorvelRevueActivity(Shown) {
    // A cleared line is not passed on: Open clears it before the new puzzle is in place, and emits
    // changed itself at the end.
    connect(&Solution, &TQuorvelRevueLine::changed, this, [this] {
        if (Solution.Started()) {
            emit changed();
        }
    });
}

// The searches hold this object and their own lane by pointer and reference, so both are stopped
// before the members go.
TQuorvelRevuePuzzles::~TQuorvelRevuePuzzles() {
    Work.Stop();
    Ahead.Stop();
}

std::string TQuorvelRevuePuzzles::Player() const {
    return Model.KeyboardName().toStdString();
}

void TQuorvelRevuePuzzles::Start() {
    TLibrary* library = Model.Library();
    // Done is filled again from the recorded tries, so a puzzle opened earlier but never tried can
    // be offered again. Without a library it starts empty.
    Done.clear();
    Own.clear();
    Upcoming.reset();
    UpcomingScores.reset();
    if (library) {
        try {
            for (const TPuzzleTry& tried : library->Tries(Player())) {
                Done.insert(PuzzleKey(tried.Puzzle));
            }
            for (const TServedPuzzle& own : PuzzlesOfGames(*library, Player())) {
                if (!Done.contains(PuzzleKey(own.Puzzle))) {
                    Own.push_back(own);
                }
            }
        } catch (const ELibraryError& error) {
            // A library that fails leaves Own with what was read so far, and a puzzle is still
            // opened below.
            emit message(QString::fromUtf8(error.what()));
        }
    } else if (!LibraryNoticeGiven) {
        LibraryNoticeGiven = true;
        emit message(QString::fromUtf8("Bibliothèque indisponible : le classement aux "
                                       "problèmes n'est pas gardé. ") +
                     Model.Records().Notice());
    }
    Open(ChooseNext());
}

// Serves the player's own puzzles first, then the collection's nearest to the player's rating. An
// own puzzle is taken out of Own as it is chosen, so a call is not free of effect. The collection
// must hold at least one puzzle.
TServedPuzzle TQuorvelRevuePuzzles::ChooseNext() {
    while (!Own.empty()) {
        const TServedPuzzle own = Own.front();
        Own.erase(Own.begin());
        // Tested again although Start filtered the list: the same puzzle may come from two games,
        // and the first of them has been opened since.
        if (!Done.contains(PuzzleKey(own.Puzzle))) {
            return own;
        }
    }
    const std::vector<TPuzzle>& collection = PuzzleCollection();
    TLibrary* library = Model.Library();
    // The session's rating also serves when the library cannot be read.
    double rating = SessionRating.Rating;
    if (library) {
        try {
            rating = library->RatingOf(Player()).Rating;
        } catch (const ELibraryError&) {
        }
    }
    // The ratings are worked out once and kept as long as the collection has the same size.
    if (CollectionRatings.size() != collection.size()) {
        CollectionRatings = PuzzleRatings(collection);
    }
    std::optional<std::size_t> nearest = NearestPuzzle(collection, CollectionRatings, rating, Done);
    if (!nearest) {
        Done.clear(); // every one tried: they come round again
        nearest = NearestPuzzle(collection, CollectionRatings, rating, Done);
    }
    // The empty date marks a puzzle of the collection; OriginText tells the two kinds apart by it.
    return {collection[nearest.value_or(0)], ""};
}

void TQuorvelRevuePuzzles::Open(const TServedPuzzle& Puzzle) {
    // The old search is stopped before any state changes, so that it does not go on working for a
    // puzzle that is being replaced.
    Work.Stop();
    Solution.Clear();
    Current = Puzzle;
    // Marked on opening, not on a try, so a puzzle skipped with Next is not offered again until
    // Start, or until the whole collection has gone round.
    Done.insert(PuzzleKey(Puzzle.Puzzle));
    Start_ = PositionOf(Puzzle.Puzzle);
    Board = Start_;
    // The moves are column digits, so the last character gives the last column: "445" gives 5.
    LastColumn = Puzzle.Puzzle.Moves.empty() ? 0 : Puzzle.Puzzle.Moves.back() - '0';
    Scores.reset();
    Pending = 0;
    Hinted = false;
    HintCell.reset();
    HintSentence.clear();
    AnswerText.clear();
    SolutionStep = 0;
    State_ = TPuzzleState::Playing;
    Seconds = 0;
    // The time counts from the opening, a wait for the first scores included.
    Clock.start();
    Prepared.reset();
    if (Upcoming && UpcomingScores && PuzzleKey(Upcoming->Puzzle) == PuzzleKey(Puzzle.Puzzle)) {
        // Searched while the last one was read.
        Scores = UpcomingScores;
        Prepared = UpcomingPrepared;
    }
    Upcoming.reset();
    UpcomingScores.reset();
    UpcomingPrepared.reset();
    // With the scores at hand but no prepared answer, the search still runs: its scores are then
    // ignored and only its answer is kept.
    if (!Prepared) {
        SearchHere();
    }
    emit changed();
}

void TQuorvelRevuePuzzles::End() {
    // Both lanes are stopped, the one searching the next puzzle too. Start forgets that puzzle and
    // chooses afresh.
    Work.Stop();
    Ahead.Stop();
    Solution.Clear();
    Pending = 0;
}

// On the job's thread: the defence when the opponent is to move, the scores of the player's
// decision, then the answer to the column the player is expected to play, so that it comes
// at once. Puzzle is the one P is a position of.
void TQuorvelRevuePuzzles::Search(TQuorvelRevueWork& Lane, const TPuzzle& Puzzle,
                                  const TPosition& P, std::function<void(const TFound&)> OnFound,
                                  std::function<void(const TPrepared&)> OnPrepared) {
    // The player's side comes from the puzzle's first position, not from P, in which the opponent
    // may be to move.
    const int me = PositionOf(Puzzle).PlayerToMove();
    const int needed = Puzzle.Score;
    // The position, the side and the needed score are captured by value, because the board may
    // move on while the search runs.
    Lane.Start([this, &Lane, P, me, needed, OnFound, OnPrepared](int Generation) {
        TSearchService& service = TSearchService::Instance();
        TSearchOptions options;
        options.Stop = Lane.StopFlag();
        auto found = std::make_shared<TFound>();
        found->Decision = P;
        try {
            // When the opponent is to move, its best reply is played first, so Decision is a
            // position of the player in both cases. Reply stays at its default otherwise, and
            // SearchHere takes 0 as no reply.
            if (P.PlayerToMove() != me) {
                found->Reply = ComputerColumn(service.ScoreMoves(P, options));
                found->Decision.Play(found->Reply);
            }
            // The same service scores the player's decision; a stopped search leaves without
            // delivering anything.
            found->Scores = service.ScoreMoves(found->Decision, options);
        } catch (const ESearchStopped&) {
            return;
        } catch (const std::bad_alloc&) {
            Lane.PostLast(Generation, [this] {
                emit message(QString::fromUtf8("Mémoire insuffisante pour chercher la réponse"));
            });
            return;
        }
        Lane.Checkpoint();
        // The result is shared with the posted call while this thread goes on using it, so from
        // here on it is only read.
        Lane.Post(Generation, [OnFound, found] { OnFound(*found); });
        const int expected = ExpectedColumn(found->Scores, needed);
        if (needed <= 0 || expected == 0 || found->Decision.IsWinningMove(expected)) {
            return; // nothing to answer: the puzzle ends with that move
        }
        auto prepared = std::make_shared<TPrepared>();
        try {
            TPosition after = found->Decision;
            after.Play(expected);
            // The key names the position this answer is for; Judge compares it with the board, as
            // the player may have chosen another winning column.
            prepared->After = after.Key();
            prepared->Reply = ComputerColumn(service.ScoreMoves(after, options));
            after.Play(prepared->Reply);
            prepared->Scores = service.ScoreMoves(after, options);
        } catch (...) {
            return; // searched when that move is played
        }
        Lane.Checkpoint();
        Lane.Post(Generation, [OnPrepared, prepared] { OnPrepared(*prepared); });
    });
}

void TQuorvelRevuePuzzles::SearchHere() {
    Search(
        Work, Current.Puzzle, Board,
        [this](const TFound& Found) {
            // A reply means the opponent was to move: it is played with the scores that follow it.
            // Otherwise the scores are for the board as it stands, and are taken only if none came
            // from the search made ahead.
            if (Found.Reply != 0) {
                Reply(Found.Reply, Found.Scores);
            } else if (!Scores) {
                Scores = Found.Scores;
                // Emptied before judging, so that the waiting column is judged once. Judge emits
                // changed on each of its paths, hence the return.
                const int pending = std::exchange(Pending, 0);
                if (pending != 0) {
                    Judge(pending);
                    return;
                }
                emit changed();
            }
        },
        [this](const TPrepared& Ready) { Prepared = Ready; });
}

// Plays the opponent's ball and hands the turn back with the scores of the new position, in one
// step: Scores is never set while the opponent is to move.
void TQuorvelRevuePuzzles::Reply(int Column, const TColumnScores& Next) {
    Board.Play(Column);
    LastColumn = Column;
    Scores = Next;
    AnswerText += QString::fromUtf8(" L'adversaire répond colonne %1 ; à vous.").arg(Column);
    emit changed();
}

void TQuorvelRevuePuzzles::ColumnChosen(int Column) {
    // One column at most waits for its scores: further choices are dropped until it has been
    // judged.
    if (State_ != TPuzzleState::Playing || Solution.Started() || Column < 1 ||
        Column > TPosition::Width || !Board.CanPlay(Column) || Pending != 0 ||
        Board.PlayerToMove() != Start_.PlayerToMove()) {
        return; // over, or the defence is being searched
    }
    if (!Scores) {
        Pending = Column; // judged once the scores come
        emit changed();
        return;
    }
    Judge(Column);
}

// Judges Column against the puzzle's own score, then either ends the puzzle or lets the opponent
// answer. Scores must be set and belong to Board.
void TQuorvelRevuePuzzles::Judge(int Column) {
    // Copied, because Scores is emptied below, before the explanation reads them.
    const TColumnScores scores = *Scores;
    // The puzzle's score stays the mark at each move: it tells on which ball the win falls, so it
    // does not change as long as the player keeps to the announced end.
    const int needed = Current.Puzzle.Score;
    // The count and the test for a four are taken before the ball is played, as the scores speak
    // of that position.
    const int balls = Board.MoveCount();
    const bool four = Board.IsWinningMove(Column);
    const TPosition before = Board;
    Board.Play(Column);
    LastColumn = Column;
    // The scores and the hint belong to the position just left. Without scores, Hint does nothing
    // until the reply has come.
    Scores.reset();
    HintCell.reset();
    HintSentence.clear();
    // A win at least as near as announced: the winning ball no later, so no lower a score.
    if (scores[Column] < needed) {
        // The reason's sentence when a pattern explains it, else what the move leads to.
        const TReason reason = ReasonOf(before, scores, Column);
        const QString outcome =
            scores[Column] == 0 ? QString::fromUtf8("ne garde que le nul")
                                : QString::fromStdString(OutcomeSentence(scores[Column], balls));
        QString why;
        // Three cases: a win that comes too late, told with both distances; a loss or draw
        // explained by a line of play; or a pattern whose sentence says enough alone. With 5
        // needed and 3 scored, the column still wins but the try is failed.
        if (scores[Column] > 0) {
            why = QString::fromUtf8("Ce coup %1, il fallait gagner en %2.")
                      .arg(outcome)
                      .arg(QString::fromStdString(
                          Plural(MovesToEnd(needed, balls), "coup", "coups")));
        } else if (reason.Kind == TReasonKind::Line) {
            why = QString::fromUtf8("Ce coup %1.").arg(outcome) +
                  QString::fromStdString(KeepingNote(reason));
        } else {
            why = QString::fromStdString(ReasonSentence(reason));
        }
        AnswerText = QString::fromUtf8("Raté. ") + why;
        Finish(false);
        return;
    }
    // A draw puzzle ends at the first right move, as there is no four to reach. A win goes on
    // until the four is made.
    if (four || needed <= 0) {
        AnswerText = four ? QString::fromUtf8("Quatre ! Problème résolu.")
                          : QString::fromUtf8("Le seul coup qui tient le nul. Problème résolu.");
        Finish(true);
        return;
    }
    AnswerText = QString::fromUtf8("Bon coup, colonne %1.").arg(Column);
    // If the player chose the expected column, the reply found ahead is played at once. Taking it
    // out of Prepared leaves room for the next one.
    if (Prepared && Prepared->After == Board.Key()) {
        const TPrepared ready = *std::exchange(Prepared, std::nullopt);
        Reply(ready.Reply, ready.Scores);
    } else {
        Prepared.reset();
        emit changed();
    }
    // After a reply it is the player's turn again: Scores is set, so this search only prepares the
    // next answer. Without one, it first finds the opponent's move.
    SearchHere(); // the defence, or the answer to the next move expected
}

// Ends the try, records it and makes the next puzzle ready. AnswerText must be set before the
// call, since a sentence may be added to it.
void TQuorvelRevuePuzzles::Finish(bool Solved) {
    Work.Stop(); // nothing more to answer in this try
    Pending = 0;
    State_ = Solved ? TPuzzleState::Solved : TPuzzleState::Failed;
    // The clock gives milliseconds: 12500 becomes 12.5 seconds.
    Seconds = static_cast<double>(Clock.elapsed()) / 1000.0;
    // A puzzle solved with its hint is not one solved alone.
    const bool counted = Solved && !Hinted;
    if (Solved && Hinted) {
        AnswerText += QString::fromUtf8(" Avec l'indice, il compte comme manqué.");
    }
    TLibrary* library = Model.Library();
    if (library) {
        try {
            library->RecordTry(Player(), Current.Puzzle, counted, Seconds);
        } catch (const ELibraryError& error) {
            emit message(QString::fromUtf8("Essai non enregistré : ") +
                         QString::fromUtf8(error.what()));
        }
    } else {
        // Without a library the session's rating moves instead, by 1 for a solved puzzle and 0 for
        // a missed one against the puzzle's rating.
        SessionRating =
            Rated(SessionRating, {{PuzzleRating(BandOf(Current.Puzzle)), counted ? 1.0 : 0.0}});
    }
    // Must follow the recording, as the choice depends on the new rating.
    PrepareNext();
    emit changed();
}

// The next puzzle chosen as soon as the rating has moved, and its first scores searched
// while this one's end is read, so that it is ready at once.
void TQuorvelRevuePuzzles::PrepareNext() {
    Ahead.Stop();
    Upcoming = ChooseNext();
    UpcomingScores.reset();
    UpcomingPrepared.reset();
    const std::string key = PuzzleKey(Upcoming->Puzzle);
    // A late result of an earlier choice is recognised by its key and dropped, so it cannot give
    // its scores to another puzzle.
    const auto mine = [this, key] { return Upcoming && PuzzleKey(Upcoming->Puzzle) == key; };
    Search(
        Ahead, Upcoming->Puzzle, PositionOf(Upcoming->Puzzle),
        [this, mine](const TFound& Found) {
            if (mine()) {
                UpcomingScores = Found.Scores;
            }
        },
        [this, mine](const TPrepared& Ready) {
            if (mine()) {
                UpcomingPrepared = Ready;
            }
        });
}

void TQuorvelRevuePuzzles::Next() {
    // Upcoming is set by Finish and emptied by Open, so none here means the current puzzle is
    // still in play.
    if (!Upcoming) {
        Ahead.Stop();
        Open(ChooseNext()); // left without a try: not counted
        return;
    }
    Ahead.Stop(); // what it has not found yet is searched in the puzzle's own work
    // Copied out, because Open takes a reference and empties Upcoming on its way.
    const TServedPuzzle next = *Upcoming;
    Open(next);
}

void TQuorvelRevuePuzzles::Hint() {
    // One hint for each decision: Judge removes the cell, so another can be asked for after the
    // reply. Hinted stays set until the next puzzle, so a single hint makes the whole try count as
    // missed.
    if (State_ != TPuzzleState::Playing || !Scores || Solution.Started() || HintCell) {
        return;
    }
    Hinted = true;
    HintCell = HintOf(Board, *Scores, ExpectedColumn(*Scores, Current.Puzzle.Score));
    HintSentence = QString::fromStdString(HintCell->Text);
    emit changed();
}

void TQuorvelRevuePuzzles::ShowSolution() {
    if (State_ == TPuzzleState::None) {
        return;
    }
    // Asked for during play, the solution ends the try as failed and records it. Once the puzzle
    // is over, it only shows the line and the rating does not move.
    if (State_ == TPuzzleState::Playing) {
        Work.Stop();
        Pending = 0;
        Prepared.reset();
        AnswerText = QString::fromUtf8("Solution demandée : le problème compte comme manqué.");
        Finish(false);
    }
    HintCell.reset();
    // The first ball is asked for before the line has found any; SolutionShownMoves holds the step
    // back until there is one.
    SolutionStep = 1;
    // The line starts from the puzzle's first position, whatever was played on Board since.
    Solution.Start(Start_);
    emit changed();
}

void TQuorvelRevuePuzzles::StepSolution(int Steps) {
    if (!Solution.Started()) {
        return;
    }
    const int found = static_cast<int>(Solution.Moves().size());
    // The step is brought down to the moves found before Steps is added, and the sum is kept
    // within them. At step 3 of 5 found, +4 gives 5 and -5 gives 0.
    const int step = std::clamp(std::min(SolutionStep, found) + Steps, 0, found);
    if (step != SolutionStep) {
        SolutionStep = step;
        emit changed();
    }
}

int TQuorvelRevuePuzzles::SolutionShownMoves() const {
    return std::min(SolutionStep, static_cast<int>(Solution.Moves().size()));
}

QString TQuorvelRevuePuzzles::Title() const {
    return HasPuzzle() ? PuzzleTitle(Current.Puzzle) : QString();
}

QString TQuorvelRevuePuzzles::OriginText() const {
    if (!HasPuzzle()) {
        return QString();
    }
    if (!Current.GameDate.empty()) {
        return GameDateText(Current.GameDate);
    }
    return QString::fromUtf8("du recueil : ") +
           QString::fromStdString(BandName(BandOf(Current.Puzzle)));
}

QString TQuorvelRevuePuzzles::SolutionText() const {
    if (!Solution.Started()) {
        return QString();
    }
    const int shown = SolutionShownMoves();
    const int found = static_cast<int>(Solution.Moves().size());
    if (shown == 0) {
        // Tells a search that has found nothing yet from a line the user has stepped back to its
        // beginning.
        return found == 0 && !Solution.Finished() ? QString::fromUtf8("Solution : recherche…")
                                                  : QString::fromUtf8("Solution : ▶ pour la "
                                                                      "suivre");
    }
    // The dots say that the total can still grow while the line is being searched: "7…", then "9".
    const QString total =
        Solution.Finished() ? QString::number(found) : QString::number(found) + "…";
    return QString::fromUtf8("Solution, coup %1 sur %2 : colonne %3")
        .arg(shown)
        .arg(total)
        .arg(Solution.Moves()[static_cast<std::size_t>(shown - 1)]);
}

QString TQuorvelRevuePuzzles::RatingText() const {
    TLibrary* library = Model.Library();
    if (!library) {
        return QString::fromUtf8("Classement de la séance : %1 (non gardé)")
            .arg(std::lround(SessionRating.Rating));
    }
    try {
        const std::string name = Player();
        const long rating = std::lround(library->RatingOf(name).Rating);
        return name.empty() ? QString::fromUtf8("Votre classement : %1").arg(rating)
                            : QString::fromUtf8("Classement de %1 : %2")
                                  .arg(QString::fromStdString(name))
                                  .arg(rating);
    } catch (const ELibraryError&) {
        // The rating is left blank when it cannot be read; no message is emitted from here.
        return QString();
    }
}

void TQuorvelRevuePuzzles::BuildScene(TBoardScene& Scene) const {
    if (!HasPuzzle()) {
        return;
    }
    const int me = Start_.PlayerToMove();
    // Names counts from 0: for player 1 "vous" goes to Names[0] and the opponent to Names[1], for
    // player 2 the other way round.
    Scene.Names[me - 1] = QString("vous");
    Scene.Names[2 - me] = QString::fromUtf8("l'adversaire");
    Scene.LabelsShown = false; // the scores would give the answer away
    if (Solution.Started()) {
        Scene.Position = Start_;
        Scene.LastColumn = Current.Puzzle.Moves.empty() ? 0 : Current.Puzzle.Moves.back() - '0';
        // The line is played again on a copy, because the height and the player of each ball must
        // be read just before it drops.
        TPosition p = Start_;
        for (int i = 0; i < SolutionShownMoves(); ++i) {
            const int column = Solution.Moves()[static_cast<std::size_t>(i)];
            Scene.Line.push_back({column, p.ColumnHeight(column), p.PlayerToMove(), i + 1});
            p.Play(column);
        }
        Scene.Text = SolutionText();
        return;
    }
    Scene.Position = Board;
    Scene.LastColumn = LastColumn;
    // The four is marked only on a solved puzzle; a draw held has none to show.
    Scene.Four = State_ == TPuzzleState::Solved && Board.HasFour();
    if (HintCell) {
        Scene.Threats.push_back({HintCell->Column, HintCell->Height, me, 4});
    }
    QString text = Title();
    // The title, the hint and the answer are joined in this order, with the empty ones left out so
    // that no stray full stop remains.
    for (const QString& more : {HintSentence, AnswerText}) {
        if (!more.isEmpty()) {
            text += ". " + more;
        }
    }
    Scene.Text = text;
}

} // namespace Quorvel
