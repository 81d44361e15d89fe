// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rules every face of the review shares: how good a move was, a score turned into a
// distance and into words, French plurals, a player's name as it is shown, and a player's
// précision. Each is written here once.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "UQuorvelSolver.h"

namespace Quorvel {

struct TGameReview;
struct TMoveReview;

// The outcome alone: whether the move kept what the mover could force. How good the move was
// is its grade's to say.
enum class TVerdict {
    Best,     // one of the best columns
    Kept,     // keeps the outcome the mover could force, not with a best column
    Changed,  // gives away a win or a draw
    Decisive, // the last change: the outcome that could be forced never changed again
    AfterEnd, // played after a four, not analysed
};

// From the best to the worst, weighing how near the consequence is. A move that changes the
// outcome is a Mistake or a Blunder, and one that hands over a four at once when some column
// did not is always a Blunder.
enum class TGrade { Best, Good, Inaccuracy, Mistake, Blunder };

// Of the mover's own moves: a win or a loss may come this much later or sooner than with the
// best column and the move is still "bon coup"; beyond, it is an "imprécision".
inline constexpr int GoodMargin = 2;
// A loss at least FarMoves of the mover's moves away is far, one at most NearMoves away near.
inline constexpr int FarMoves = 10;
inline constexpr int NearMoves = 3;

// The best of Scores (NoScore for a full column), NoScore when every column is full.
int BestScore(const TColumnScores& Scores);
// The columns scoring it, and those keeping its outcome, left to right.
std::vector<int> BestColumns(const TColumnScores& Scores);
std::vector<int> KeepingColumns(const TColumnScores& Scores);

// The verdict (Best, Kept or Changed; Decisive needs the moves after) and the grade of one
// move, decided together so that they never disagree: Best is both or neither, and a verdict
// of Changed is a grade of Mistake or Blunder.
struct TJudgement {
    TVerdict Verdict;
    TGrade Grade;
};

// The judgement of playing Column when the columns score Scores (NoScore for a full one),
// BallsOnBoard before the move. The grade is the worst that applies of:
// - Blunder: a win turned into a loss, a draw or a win into a loss within NearMoves, or a
//   four at once handed over when some column did not;
// - Mistake: a win turned into a draw, a draw into a loss, or a loss kept but brought from
//   FarMoves or more to NearMoves or fewer;
// - Inaccuracy: a win kept with a four at once missed, or a win more than GoodMargin moves
//   later, a loss more than GoodMargin moves sooner;
// - Good: any other column that keeps the outcome; Best: one of the best columns.
TJudgement JudgeColumn(const TColumnScores& Scores, int Column, int BallsOnBoard);
TGrade GradeOf(const TColumnScores& Scores, int Column, int BallsOnBoard);
// An erreur or a gaffe: what the window marks and steps through, and what précision counts
// as nothing kept.
bool IsMistake(TGrade Grade);
// The column lets the opponent make four with its very next ball.
bool AllowsFourAtOnce(int Score, int BallsOnBoard);

// "meilleur coup", "bon coup", "imprécision", "erreur", "gaffe".
std::string GradeWord(TGrade Grade);
// "!", "=", "?!", "?", "??".
std::string GradeMark(TGrade Grade);
// "best", "good", "inaccuracy", "mistake", "blunder": the JSON key.
std::string GradeKey(TGrade Grade);
// The decisive mistake's own word and mark, beside its grade: "erreur décisive".
inline constexpr std::string_view DecisiveWord = "décisive";
inline constexpr std::string_view DecisiveMark = "✗";
// A move a file holds after a four, listed, not reviewed.
inline constexpr std::string_view AfterEndWord = "après la fin de la partie";
// A scored move's word and mark, the decisive mistake's own included: "gaffe décisive", "✗".
std::string MoveGradeWord(const TMoveReview& Move);
std::string MoveGradeMark(const TMoveReview& Move);

// "0 erreur", "1 erreur", "2 erreurs": French keeps the singular below two.
std::string Plural(int N, std::string_view One, std::string_view Many);
// The word alone, by the same rule: "colonne", "colonnes".
std::string PluralWord(int N, std::string_view One, std::string_view Many);

// "de Marc", "d'Éléonore": French elides "de" before a vowel, accented or not, Y included
// ("d'Yves"); a name starting with H keeps "de", as most do ("de Hugo"). UTF-8.
std::string Of(std::string_view Name);

// "1re", "2e", "18e".
std::string Ordinal(int N);

// A label: "gagne en 3", "nul", "perd en 1".
std::string ShortOutcome(int Score, int BallsOnBoard);
// A sentence: "gagne en 3 coups", "partie nulle", "perd en 1 coup".
std::string OutcomeSentence(int Score, int BallsOnBoard);

// Windows-1252 bytes as UTF-8; the five bytes the code page leaves out become the control
// characters of the same number, as the game reads them.
std::string Utf8FromWindows1252(std::string_view Bytes);
// A name as every face shows it: decoded, each control character (which a terminal or a
// label would obey) shown as "?", one character a byte. Empty, it is "Joueur N" when Player
// is 1 or 2.
std::string DisplayName(std::string_view Windows1252Bytes, int Player = 0);

// The précision of Player (1 or 2), 0..100: the mean over their scored moves of what each
// kept of the best (from a won position the shortest win over the win played, from a lost one
// the resistance kept over the most available, all of a draw kept, nothing for a mistake or a
// blunder), each move weighing what a column picked at random would have lost there: a forced
// move counts for nothing, a move with one good column among seven for much. 100 when no move
// could have been worse; nothing when the player has no scored move.
std::optional<double> Accuracy(const TGameReview& Review, int Player);
// Rounded to one decimal, French style: "87,5 %", "100 %"; "sans coup jugé" for nothing.
std::string AccuracyText(std::optional<double> Percent);

} // namespace Quorvel
