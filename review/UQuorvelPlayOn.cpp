// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelPlayOn.h"

#include <cstddef>
#include <cstdint>

#include "UQuorvelGameRecord.h"
#include "UQuorvelReport.h"
#include "UQuorvelSearchService.h"

namespace Quorvel {

namespace {

// Carries a game on from a chosen move: TPlayOn holds the move list and the position it leads to,
// and whose turn it is, who won and what undo may take back are worked out from them. StartPlayOn
// builds this state, PlayColumn adds a move to both, and UndoPlayOn shortens the list and replays
// it. A computer move takes two steps: SearchScores searches a position without touching the
// state, then PlayComputerMove plays the result if that position still stands.
int Played(const TPlayOn& PlayOn) {
    return static_cast<int>(PlayOn.Game.Moves.size());
}

// Replays the shortened list to get the position. Count must not exceed the moves played: resize
// would add columns numbered 0.
void CutTo(TPlayOn& PlayOn, int Count) {
    PlayOn.Game.Moves.resize(static_cast<std::size_t>(Count));
    PlayOn.Position = PositionAfter(PlayOn.Game, Count);
}

// The moves after Start that undo takes back, 0 when none may be.
int UndoCount(const TPlayOn& PlayOn) {
    int count = Played(PlayOn) - 1;
    // Steps back over positions where the computer would move. With Start 4, Computer 2 and 6
    // moves played, count goes from 5 (player 2 to move) to 4 (player 1), so 2 moves go; with
    // Start 5 it ends below Start and none do.
    while (count >= PlayOn.Start && PlayOn.Computer != 0 &&
           TPosition::MoverAfter(count) == PlayOn.Computer) {
        --count;
    }
    return count >= PlayOn.Start ? Played(PlayOn) - count : 0;
}

} // namespace

int ComputerColumn(const TColumnScores& Scores) {
    int chosen = 0;
    for (const int c : TPosition::CentreFirst) {
        // The strict comparison keeps the first of equals, so 4 beats 3 on the same score. Testing
        // for 0 first keeps Scores[0] from being read.
        if (Scores[c] != NoScore && (chosen == 0 || Scores[c] > Scores[chosen])) {
            chosen = c;
        }
    }
    return chosen;
}

TPlayOn StartPlayOn(const TGame& Game, int Start, int Computer) {
    TPlayOn playOn;
    playOn.Game.Player1Name = Game.Player1Name;
    playOn.Game.Player2Name = Game.Player2Name;
    playOn.Computer = Computer;
    const TReplay replay = Replay(Game.Moves, Start, /*StopAtFour=*/true);
    // Uses the moves really replayed, not the Start asked for, so the list, the position and
    // undo's floor agree.
    playOn.Game.Moves.assign(Game.Moves.begin(), Game.Moves.begin() + replay.Played);
    playOn.Position = replay.Position;
    playOn.Start = replay.Played;
    return playOn;
}

TReviewResult PlayOnResult(const TPlayOn& PlayOn) {
    // Tested before the full board: the move filling the last cell can also make a four, and that
    // is a win.
    if (PlayOn.Position.HasFour()) {
        // The last mover made it.
        return TPosition::MoverAfter(Played(PlayOn)) == 2 ? TReviewResult::Player1
                                                          : TReviewResult::Player2;
    }
    return PlayOn.Position.MoveCount() == TPosition::Cells ? TReviewResult::Draw
                                                           : TReviewResult::Unfinished;
}

bool PlayOnOver(const TPlayOn& PlayOn) {
    return PlayOnResult(PlayOn) != TReviewResult::Unfinished;
}

int PlayerToMove(const TPlayOn& PlayOn) {
    return PlayOnOver(PlayOn) ? 0 : TPosition::MoverAfter(Played(PlayOn));
}

bool ComputerToMove(const TPlayOn& PlayOn) {
    // Once the game is over PlayerToMove gives 0, which would match a Computer of 0 without the
    // first test.
    return PlayOn.Computer != 0 && PlayerToMove(PlayOn) == PlayOn.Computer;
}

bool PlayColumn(TPlayOn& PlayOn, int Column) {
    if (PlayOnOver(PlayOn) || !TColumnScores::InRange(Column) || !PlayOn.Position.CanPlay(Column)) {
        return false;
    }
    PlayOn.Game.Moves.push_back(Column);
    PlayOn.Position.Play(Column);
    return true;
}

int PlayComputerMove(TPlayOn& PlayOn, const TPosition& Searched, const TColumnScores& Scores) {
    // Scores fit only the position they were searched for, so both move count and key must still
    // match.
    if (!ComputerToMove(PlayOn) || Searched.MoveCount() != PlayOn.Position.MoveCount() ||
        Searched.Key() != PlayOn.Position.Key()) {
        return 0;
    }
    const int column = ComputerColumn(Scores);
    return PlayColumn(PlayOn, column) ? column : 0;
}

bool CanUndo(const TPlayOn& PlayOn) {
    return UndoCount(PlayOn) > 0;
}

bool UndoPlayOn(TPlayOn& PlayOn) {
    const int count = UndoCount(PlayOn);
    if (count > 0) {
        CutTo(PlayOn, Played(PlayOn) - count);
    }
    return count > 0;
}

std::string PlayerName(const TGame& Game, int Player) {
    return DisplayName(Player == 1 ? Game.Player1Name : Game.Player2Name, Player);
}

std::string PlayOnStatus(const TPlayOn& PlayOn) {
    switch (PlayOnResult(PlayOn)) {
    case TReviewResult::Player1:
        return "Partie gagnée par : " + PlayerName(PlayOn.Game, 1);
    case TReviewResult::Player2:
        return "Partie gagnée par : " + PlayerName(PlayOn.Game, 2);
    case TReviewResult::Draw:
        return "Partie nulle";
    case TReviewResult::Unfinished:
        break;
    }
    return PlayerName(PlayOn.Game, PlayerToMove(PlayOn)) + " à vous";
}

std::string ComputerMoveText(int Column) {
    return "L'ordinateur joue la colonne " + std::to_string(Column);
}

void SavePlayOn(const TPlayOn& PlayOn, const std::string& FileName) {
    WriteGameRecord(FileName, RecordFromGame(PlayOn.Game));
}

TColumnScores SearchScores(const TPosition& P, const std::atomic<bool>* Stop) {
    // With every column at NoScore, ComputerColumn returns 0.
    if (P.IsOver()) {
        TColumnScores none;
        none.Fill(NoScore);
        return none;
    }
    TSearchOptions options;
    options.Stop = Stop;
    return TSearchService::Instance().ScoreMoves(P, options);
}

} // namespace Quorvel
