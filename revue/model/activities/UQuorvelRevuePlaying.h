// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Playing on in the review window, from a position of the game, of a variation or from the
// empty board: by hand, or against the computer at the model's level and seed. The computer
// is a player of its own, "Ordinateur (Moyen)", under that name in the game and its save.
// Its searches run on a background work of its own, so that the window never waits for one;
// its ball drops no sooner than half a second after the person's, so that the eye follows
// (at once under QUORVEL_REVUE_NO_PAUSE, for tests).

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "UQuorvelLevel.h"
#include "UQuorvelPlayOn.h"
#include "UQuorvelRevueActivity.h"
#include "UQuorvelRevueWork.h"

namespace Quorvel {

class TQuorvelRevuePlaying : public TQuorvelRevueActivity {
    Q_OBJECT
public:
    explicit TQuorvelRevuePlaying(TQuorvelRevueModel& Model);
    ~TQuorvelRevuePlaying() override;

    TRevueMode Mode() const override { return TRevueMode::PlayOn; }
    // The user's move: nothing on the computer's turn, in a full column or once it is over.
    void ColumnChosen(int Column) override;
    void BuildScene(TBoardScene& Scene) const override;
    // Stops the search, none played afterwards, and frees its table.
    void End() override;

    // Plays on after the first Start moves of Game; the computer takes the side not to move.
    void Start(const TGame& Game, int Start);
    // A new game from the empty board between Game's players, the computer second.
    void StartNewGame(const TGame& Game);
    void SetComputer(int Player); // 0 nobody, 1 or 2
    void Undo();
    // The level, the seed or the hints changed in the model.
    void SettingsChanged();
    // The name a save offers: the one saved to last, else a new one beside the opened game,
    // or for a new game in the last folder saved to.
    QString OfferedName() const;
    void Saved(const QString& File); // the moves are saved: nothing to ask on leaving

    // The game played, over: to review at once, before any save.
    bool CanAnalyse() const { return Started && PlayOnOver(PlayOn); }
    // The name shown for Player (1 or 2): the computer's on its side.
    QString PlayerName(int Player) const;

    bool Playing() const { return Started; }
    bool Searching() const { return Work.Running(); }
    bool Thinking() const { return ThinkingShown; } // a search of over 0.2 s runs
    const TPlayOn& Play() const { return PlayOn; }
    qint64 SlowestComputerMove() const { return Slowest; } // ms from its turn to its move
    // The computer's answer is known and its ball waits for the pause to end.
    bool Pausing() const { return DropTimer.isActive(); }
    // Of the computer's last move: ms from the person's move to its ball, and whether it
    // waited for the pause rather than for its search.
    qint64 LastComputerDelay() const { return LastDelay; }
    bool LastComputerPaused() const { return LastPaused; }
    // The pause after the person's move, 0 under QUORVEL_REVUE_NO_PAUSE.
    static int ComputerPause();

    // The words of its panel.
    QString Title() const;
    QString StatusText() const; // the computer's last move, then whose turn or the end
    QString MovesText() const;  // "Coups 14 à 16 : 4, 3, 5"
    bool CanUndo() const;

signals:
    void statusToAnnounce(); // a new position in play: the status is spoken

private:
    void SearchFinished(const TPosition& Searched, const std::optional<TColumnScores>& Found);
    void LevelMoveFound(const TPosition& Searched, int Column);
    // Plays the computer's column found for Searched, now or once the pause is over.
    void DropComputerBall(const TPosition& Searched, int Column);
    bool PlayComputerColumn(const TPosition& Searched, int Column);
    // The game's names: the people's, and the computer's on its side at its level.
    void UpdateNames();
    void NewComputer(); // for a new game, level or seed: its state starts again
    // The position in play changed; ComputerMove is the column the computer has just played,
    // 0 for none. Starts the search it needs.
    void Moved(int ComputerMove, bool AnnounceStatus);
    bool HintsShown() const;
    void UpdateSearch();
    void StopSearch();
    void MovesPlayed(); // the game differs from what was last saved

    TPlayOn PlayOn;
    bool Started = false;
    bool NewGame = false; // from the empty board, not a game of the review
    int LastComputerMove = 0;
    QString SavedAs;                     // the file this game was last saved to, empty before
    std::optional<TColumnScores> Scores; // of PlayOn.Position, once searched
    qint64 Slowest = 0;
    TQuorvelRevueWork Work;
    std::uint64_t SearchedKey = 0;
    QElapsedTimer SearchClock;
    QTimer ThinkingTimer;
    bool ThinkingShown = false;
    TLevel SearchedLevel = TLevel::Perfect;
    std::uint64_t SearchedSeed = 1;
    bool HintsWanted = false;
    std::string People[2];               // the names the game came with, Windows-1252
    std::shared_ptr<TComputer> Computer; // this game's, at the level and seed searched
    QElapsedTimer PersonClock;           // since the person's last move
    QTimer DropTimer;                    // the pause before the computer's ball
    TPosition DropFor;                   // the position the waiting column answers
    int DropColumn = 0;
    qint64 LastDelay = 0;
    bool LastPaused = false;
};

} // namespace Quorvel
