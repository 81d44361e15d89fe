// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rules every face of the review shares: how good a move was, a score turned into a
// distance and into words, French plurals, a player's name as it is shown, and a player's
// précision. Each is written here once.

#include <optional>
#include <string>
#include <string_view>

#include "UQuorvelSolver.h"

namespace Quorvel {

struct TGameReview;
struct TMoveReview;

// From the best to the worst. A move that changes the outcome is a Mistake or a Blunder, and
// one that hands over a four at once when some column did not is always a Blunder.
enum class TGrade { Best, Good, Inaccuracy, Mistake, Blunder };

// Of the mover's own moves: a win or a loss may come this much later or sooner than with the
// best column and the move is still "bon coup"; beyond, it is an "imprécision".
inline constexpr int GoodMargin = 2;

// The mover's own moves until the end the score promises, the winning ball included; for a
// loss, the mover's moves until the opponent's four. 0 for a draw. Score is the solver's
// (seen from the mover), BallsOnBoard the balls before the move.
int MovesToEnd(int Score, int BallsOnBoard);

// The grade of playing Column when the columns score Scores (NoScore for a full one),
// BallsOnBoard before the move.
TGrade GradeOf(const TColumnScores& Scores, int Column, int BallsOnBoard);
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
// A scored move's word and mark, the decisive mistake's own included: "gaffe décisive", "✗".
std::string MoveGradeWord(const TMoveReview& Move);
std::string MoveGradeMark(const TMoveReview& Move);

// "0 erreur", "1 erreur", "2 erreurs": French keeps the singular below two.
std::string Plural(int N, std::string_view One, std::string_view Many);

// A label: "gagne en 3", "nul", "perd en 1".
std::string ShortOutcome(int Score, int BallsOnBoard);
// A sentence: "gagne en 3 coups", "nul", "perd en 1 coup".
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
