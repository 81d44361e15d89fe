// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The game library: every game reviewed, with the seven column scores of each move, every
// puzzle try and a rating per player name, in one SQLite database. Grades and précision are
// derived from the scores when read, so a change of the grading rule leaves nothing stale.
// Each write is one transaction; two processes may use the same file at once.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "UQuorvelPuzzle.h"
#include "UQuorvelRating.h"
#include "UQuorvelReview.h"

struct sqlite3;

namespace Quorvel {

// A write or read the database refused; what() is French, for the player: "disque plein".
struct ELibraryError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Bumped whenever the tables or what their values mean change.
inline constexpr int LibrarySchemaVersion = 1;

struct TLibraryGame {
    std::int64_t Id = 0;
    TGame Game;                // moves, and names as the file holds them (Windows-1252)
    std::string FirstRecorded; // UTC, "2026-12-12T14:03:05Z"
    TReviewResult Result = TReviewResult::Unfinished;
    std::optional<double> Accuracy[2]; // each player's précision, derived from the scores
};

enum class TLibrarySort { NewestFirst, OldestFirst, BestAccuracyFirst };

struct TLibraryQuery {
    // Part of either player's shown name (DisplayName), ASCII letters in either case; empty
    // for every game.
    std::string Name;
    // BestAccuracyFirst sorts by the précision of the player matching Name, or without a
    // name by the better of the two; games with no précision last.
    TLibrarySort Sort = TLibrarySort::NewestFirst;
};

struct TPuzzleTry {
    std::string Player; // the name at the keyboard
    TPuzzle Puzzle;
    bool Solved = false;
    double Seconds = 0;  // how long the try took
    std::string When;    // UTC, as FirstRecorded
    TRating RatingAfter; // the player's rating once this try counted
};

struct TAccuracyPoint {
    std::string When; // the game's first recording
    std::int64_t Game = 0;
    double Accuracy = 0;
};

class TLibrary {
public:
    // $XDG_DATA_HOME/quorvel/quorvel.sqlite, or ~/.local/share/quorvel/quorvel.sqlite when
    // XDG_DATA_HOME is unset or not an absolute path.
    static std::string DefaultPath();

    // Opens the database at Path, making it and its folder when missing. A file that cannot
    // be opened as a database or fails its integrity check is renamed beside it (never
    // deleted), Notice() says so, and a new one is started. Usable() is false, with Notice()
    // saying why, when no database could be had at all or it was written by a newer version.
    explicit TLibrary(std::string Path);
    ~TLibrary();
    TLibrary(const TLibrary&) = delete;
    TLibrary& operator=(const TLibrary&) = delete;

    bool Usable() const { return Db != nullptr; }
    // For the player, in French; empty when all went as usual.
    const std::string& Notice() const { return FNotice; }
    // Where a damaged database was moved, empty when none was.
    const std::string& MovedAside() const { return FMovedAside; }
    const std::string& Path() const { return FPath; }

    // Records the game of Review, once for its moves and names: recording it again keeps its
    // first date and adds the scores the stored one lacks (a complete review's). Returns its
    // id. When is UTC as FirstRecorded, empty for now. Throws ELibraryError.
    std::int64_t RecordGame(const TGameReview& Review, const std::string& When = "");
    // The games matching Query, each with its précision.
    std::vector<TLibraryGame> Games(const TLibraryQuery& Query = {});
    // The complete review of Game as recorded, judged again from its scores without any
    // search; nothing when the game is not there or its review was not complete.
    std::optional<TGameReview> RecordedReview(const TGame& Game);
    // Forgets the game and its scores; false when there was none. Files are not touched.
    bool RemoveGame(std::int64_t Id);

    // Records a try of Puzzle by Player and rates it against the puzzle's own rating, both in
    // one transaction: a try is counted whole or not at all. Returns the new rating.
    TRating RecordTry(const std::string& Player, const TPuzzle& Puzzle, bool Solved, double Seconds,
                      const std::string& When = "");
    // The player's rating, the starting one when they have tried nothing.
    TRating RatingOf(const std::string& Player);
    // Every try of Player, oldest first: the rating over time.
    std::vector<TPuzzleTry> Tries(const std::string& Player);
    // The précision of Player (by shown name, exactly) in each recorded game, oldest first.
    std::vector<TAccuracyPoint> AccuracyOverTime(const std::string& Player);

    // The name of who is at the keyboard, as last kept; empty when never asked.
    std::string KeyboardName();
    void SetKeyboardName(const std::string& Name);

private:
    std::string FPath;
    std::string FNotice;
    std::string FMovedAside;
    sqlite3* Db = nullptr;
    bool Busy = false; // the last open failed on another process's lock

    // The reason the database at FPath cannot be used, empty when it can.
    std::string OpenChecked();
    void MoveAside(const std::string& Why);
    void Close();
};

// The review of Game: the recorded one when complete, with no search at all; otherwise
// ReviewGame's with Options, recorded once complete. Searched, when given, counts the moves
// the solver scored (0 for a recorded review). A library that is not usable, or refuses the
// write, only means the review is not kept.
TGameReview ReviewRecorded(TLibrary& Library, const TGame& Game, TReviewOptions Options = {},
                           int* Searched = nullptr);

} // namespace Quorvel
