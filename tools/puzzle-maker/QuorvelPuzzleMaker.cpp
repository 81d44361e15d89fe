// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the puzzle collection from games people reach: games between the computer's levels
// and the bench's games, each position scored exactly, those with one column reaching the best
// outcome kept.
//
//   quorvel-puzzle-maker --shard K/N [--games G] SHARD.txt
//       plays the K-th of N equal runs of G games (2400 by default; the bench's games go with
//       shard 1), the same on every machine, and writes each puzzle found as "POS COLUMN
//       SCORE", the solver's own scores of that position proving its column the only one
//   quorvel-puzzle-maker --merge OUTPUT.txt SHARD.txt...
//       checks every line, keeps each position once whatever its mirror, sorts by band and
//       writes the collection, then its count by band on standard error
//
// A shard appends each finished game's puzzles to SHARD.txt.progress, so a stopped run goes
// on after the last game it finished; the shard is renamed into place once complete. An
// output is written only over a regular file or where there is none. Messages are in French,
// as in our other programs.

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "UQuorvelBenchGames.h"
#include "UQuorvelLevel.h"
#include "UQuorvelPuzzle.h"

using namespace Quorvel;

namespace {

constexpr const char* Usage = "Usage : quorvel-puzzle-maker --shard K/N [--games G] SHARD.txt\n"
                              "        quorvel-puzzle-maker --merge OUTPUT.txt SHARD.txt...\n";
constexpr int DefaultGames = 2400;
constexpr const char* GameMark = "partie ";

int Fail(const std::string& Text, int Status = 1) {
    std::cerr << "quorvel-puzzle-maker: " << Text << '\n';
    return Status;
}

bool ParseInt(std::string_view Text, int& Out) {
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), Out);
    return error == std::errc{} && end == Text.data() + Text.size();
}

// Where there is nothing yet, or a regular file: what we may write.
bool MayWrite(const std::string& Name) {
    struct stat info {};
    return stat(Name.c_str(), &info) != 0 ? errno == ENOENT : S_ISREG(info.st_mode);
}

// Every pair of levels but perfect play against itself, which plays one game only.
std::vector<std::pair<TLevel, TLevel>> LevelPairs() {
    std::vector<std::pair<TLevel, TLevel>> pairs;
    for (const TLevel first : AllLevels) {
        for (const TLevel second : AllLevels) {
            if (first != TLevel::Perfect || second != TLevel::Perfect) {
                pairs.emplace_back(first, second);
            }
        }
    }
    return pairs;
}

// Game Number between two levels, each side with a seed of its own.
std::vector<int> LevelGame(TSolver& Solver, int Number) {
    static const std::vector<std::pair<TLevel, TLevel>> pairs = LevelPairs();
    const auto [first, second] = pairs[static_cast<std::size_t>(Number) % pairs.size()];
    TPosition p;
    std::vector<int> moves;
    while (p.MoveCount() < TPosition::Cells) {
        const bool firstMoves = p.MoveCount() % 2 == 0;
        const std::uint64_t seed = static_cast<std::uint64_t>(Number) * 2 + (firstMoves ? 0 : 1);
        const int column = LevelColumn(Solver, p, firstMoves ? first : second, seed);
        moves.push_back(column);
        const bool four = p.IsWinningMove(column);
        p.Play(column);
        if (four) {
            break;
        }
    }
    return moves;
}

// The puzzles of every position of Moves before its end with a choice of columns, each proved
// by Solver's scores.
std::vector<TPuzzle> PuzzlesOf(TSolver& Solver, const std::vector<int>& Moves) {
    std::vector<TPuzzle> puzzles;
    TPosition p;
    std::string played;
    for (const int column : Moves) {
        const TColumnScores scores = Solver.ScoreMoves(p);
        // A position with one column left to play asks nothing.
        const int playable = static_cast<int>(std::count_if(
            scores.Items.begin(), scores.Items.end(), [](int Score) { return Score != NoScore; }));
        if (const int only = OnlyColumn(scores); only != 0 && playable >= 2) {
            puzzles.push_back({played, only, scores[only]});
        }
        if (p.IsWinningMove(column)) {
            break;
        }
        p.Play(column);
        played += static_cast<char>('0' + column);
    }
    return puzzles;
}

// Game numbers: the bench's games together are game -1, with shard 1; none finished yet is
// below that.
constexpr int BenchGames = -1;
constexpr int NoGame = -2;

// The last game finished in Progress, whose whole lines it keeps; a cut line is dropped.
int FinishedGames(const std::string& Progress, std::string& Kept) {
    std::ifstream in(Progress, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int finished = NoGame;
    std::size_t keep = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            break;
        }
        const std::string_view line(text.data() + start, end - start);
        int number = 0;
        if (line.starts_with(GameMark) && ParseInt(line.substr(7), number)) {
            finished = number;
            keep = end + 1;
        } else if (!ParsePuzzleLine(line)) {
            break;
        }
        start = end + 1;
    }
    Kept = text.substr(0, keep);
    return finished;
}

int Shard(int K, int N, int Games, const std::string& Output) {
    const std::string progress = Output + ".progress";
    if (!MayWrite(Output) || !MayWrite(progress)) {
        return Fail(Output + " : n'est pas un fichier ordinaire, il n'est pas remplacé", 2);
    }
    const int first = static_cast<int>(static_cast<long long>(Games) * (K - 1) / N);
    const int last = static_cast<int>(static_cast<long long>(Games) * K / N); // past the end
    std::string kept;
    const int finished = FinishedGames(progress, kept);
    {
        std::ofstream again(progress, std::ios::binary | std::ios::trunc);
        again << kept;
        if (!again.flush()) {
            return Fail("écriture impossible de " + progress);
        }
    }
    std::ofstream out(progress, std::ios::binary | std::ios::app);
    TSolver solver;
    const auto write = [&](const std::vector<TPuzzle>& Puzzles, int Number) {
        for (const TPuzzle& puzzle : Puzzles) {
            out << PuzzleLine(puzzle) << '\n';
        }
        out << GameMark << Number << '\n';
        return static_cast<bool>(out.flush());
    };
    if (K == 1 && finished < BenchGames) {
        const std::vector<TBenchGame> bench = MakeBenchGames();
        std::vector<TPuzzle> puzzles;
        for (const TBenchGame& game : bench) {
            for (TPuzzle& puzzle : PuzzlesOf(solver, game.Moves)) {
                puzzles.push_back(std::move(puzzle));
            }
        }
        if (!write(puzzles, BenchGames)) {
            return Fail("écriture impossible de " + progress);
        }
    }
    for (int number = std::max(first, finished + 1); number < last; ++number) {
        if (!write(PuzzlesOf(solver, LevelGame(solver, number)), number)) {
            return Fail("écriture impossible de " + progress);
        }
    }
    out.close();
    std::string all;
    FinishedGames(progress, all);
    std::ostringstream lines;
    std::istringstream in(all);
    int levelGames = 0;
    int benchGames = 0;
    int puzzles = 0;
    for (std::string line; std::getline(in, line);) {
        if (line == GameMark + std::to_string(BenchGames)) {
            benchGames = BenchGameCount;
        } else if (line.starts_with(GameMark)) {
            ++levelGames;
        } else {
            lines << line << '\n';
            ++puzzles;
        }
    }
    const std::string next = Output + ".new";
    {
        std::ofstream shard(next, std::ios::binary | std::ios::trunc);
        shard << lines.str();
        if (!shard.flush()) {
            return Fail("écriture impossible de " + next);
        }
    }
    if (std::rename(next.c_str(), Output.c_str()) != 0) {
        return Fail("écriture impossible de " + Output);
    }
    std::remove(progress.c_str());
    std::cerr << "quorvel-puzzle-maker: part " << K << '/' << N << " : " << levelGames
              << (levelGames < 2 ? " partie" : " parties") << " des niveaux, " << benchGames
              << (benchGames < 2 ? " partie" : " parties") << " du banc d'essai, " << puzzles
              << (puzzles < 2 ? " problème" : " problèmes") << '\n';
    return 0;
}

int Merge(const std::string& Output, const std::vector<std::string>& Shards) {
    if (!MayWrite(Output)) {
        return Fail(Output + " : n'est pas un fichier ordinaire, il n'est pas remplacé", 2);
    }
    std::set<std::uint64_t> seen;
    std::vector<TPuzzle> puzzles;
    for (const std::string& name : Shards) {
        std::ifstream in(name, std::ios::binary);
        if (!in) {
            return Fail("lecture impossible de " + name, 2);
        }
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        std::vector<TPuzzle> found;
        try {
            found = ParsePuzzles(text);
        } catch (const std::exception& Error) {
            return Fail(name + " : " + Error.what());
        }
        for (TPuzzle& puzzle : found) {
            if (seen.insert(CanonicalKey(puzzle)).second) {
                puzzles.push_back(std::move(puzzle));
            }
        }
    }
    SortPuzzles(puzzles);
    std::map<std::pair<int, int>, int> bands;
    std::ostringstream text;
    for (const TPuzzle& puzzle : puzzles) {
        text << PuzzleLine(puzzle) << '\n';
        const TPuzzleBand band = BandOf(puzzle);
        ++bands[{band.Distance == 0 ? FarthestBand + 1 : band.Distance, band.Tempting}];
    }
    const std::string next = Output + ".new";
    {
        std::ofstream out(next, std::ios::binary | std::ios::trunc);
        out << text.str();
        if (!out.flush()) {
            return Fail("écriture impossible de " + next);
        }
    }
    if (std::rename(next.c_str(), Output.c_str()) != 0) {
        return Fail("écriture impossible de " + Output);
    }
    std::cerr << puzzles.size() << " problèmes\n";
    for (const auto& [key, count] : bands) {
        std::cerr << BandName({key.first > FarthestBand ? 0 : key.first, key.second}) << ", "
                  << key.second << " autres colonnes tentantes : " << count << '\n';
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 3 && args[0] == "--merge") {
        return Merge(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    }
    if ((args.size() == 3 || args.size() == 5) && args[0] == "--shard") {
        int k = 0;
        int n = 0;
        int games = DefaultGames;
        const std::size_t slash = args[1].find('/');
        const bool good =
            slash != std::string::npos && ParseInt(std::string_view(args[1]).substr(0, slash), k) &&
            ParseInt(std::string_view(args[1]).substr(slash + 1), n) && n >= 1 && k >= 1 &&
            k <= n && (args.size() == 3 || (args[2] == "--games" && ParseInt(args[3], games))) &&
            games >= 1;
        if (good) {
            return Shard(k, n, games, args.back());
        }
    }
    std::cerr << Usage;
    return 2;
}
