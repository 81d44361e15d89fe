// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelReview.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include "UQuorvelBook.h"
#include "UQuorvelSearchService.h"

namespace Quorvel {

namespace {

// What the scores alone say of Move; Decisive needs the moves after it.
void JudgeMove(TMoveReview& Move) {
    Move.Score = Move.Scores[Move.Column];
    Move.Forced = BestScore(Move.Scores);
    const TJudgement judged = JudgeColumn(Move.Scores, Move.Column, Move.Number - 1);
    Move.Verdict = judged.Verdict;
    Move.Grade = judged.Grade;
}

} // namespace

std::size_t ReviewTableBytes(bool UseBook) {
    return UseBook && BookDepth() >= 11 ? BookReviewTableBytes : DefaultReviewTableBytes;
}

void JudgeMoves(TGameReview& Review) {
    Review.Decisive = 0;
    bool laterKnown = true; // every analysed move after this one is scored, none a mistake
    for (auto move = Review.Moves.rbegin(); move != Review.Moves.rend(); ++move) {
        if (move->Verdict == TVerdict::AfterEnd) {
            continue;
        }
        if (!move->Scored) {
            laterKnown = false;
            continue;
        }
        JudgeMove(*move);
        if (move->Verdict == TVerdict::Changed && laterKnown) {
            move->Verdict = TVerdict::Decisive;
            Review.Decisive = move->Number;
            laterKnown = false;
        }
    }
}

std::vector<int> BestColumns(const TMoveReview& Move) {
    return Move.Verdict == TVerdict::AfterEnd ? std::vector<int>{} : BestColumns(Move.Scores);
}

std::vector<int> KeepingColumns(const TMoveReview& Move) {
    return Move.Verdict == TVerdict::AfterEnd ? std::vector<int>{} : KeepingColumns(Move.Scores);
}

TReplay Replay(const std::vector<int>& Columns, int Count, bool StopAtFour) {
    TReplay replay;
    const auto moves = std::min(static_cast<std::size_t>(std::max(Count, 0)), Columns.size());
    for (std::size_t i = 0; i < moves; ++i) {
        // A loaded game holds only moves the engine placed, so this fails only on a broken list.
        if (!replay.Position.CanPlay(Columns[i]) || (StopAtFour && replay.EndMove != 0)) {
            break;
        }
        replay.Position.Play(Columns[i]);
        ++replay.Played;
        if (replay.EndMove == 0 && replay.Position.HasFour()) {
            replay.EndMove = replay.Played;
        }
    }
    return replay;
}

TPosition PositionAfter(const TGame& Game, int Count) {
    return Replay(Game.Moves, Count, false).Position;
}

TGameReview StartReview(const TGame& Game) {
    TGameReview review;
    review.Game = Game;
    const TReplay replay =
        Replay(Game.Moves, static_cast<int>(Game.Moves.size()), /*StopAtFour=*/true);
    for (std::size_t i = 0; i < Game.Moves.size(); ++i) {
        TMoveReview move;
        move.Number = static_cast<int>(i) + 1;
        move.Player = TPosition::MoverAfter(static_cast<int>(i));
        move.Column = Game.Moves[i];
        if (move.Number <= replay.Played) {
            move.Verdict = TVerdict::Best; // judged once scored
        }
        review.Moves.push_back(move);
    }
    review.EndMove = replay.EndMove;
    if (review.EndMove != 0) {
        review.Result = TPosition::MoverAfter(review.EndMove - 1) == 1 ? TReviewResult::Player1
                                                                       : TReviewResult::Player2;
    } else if (replay.Position.MoveCount() == TPosition::Cells) {
        review.Result = TReviewResult::Draw;
    }
    return review;
}

TGameReview ReviewGame(const TGame& Game, const TReviewOptions& Options) {
    TGameReview review = StartReview(Game);
    std::vector<std::size_t> analysed; // index of each move to score, in the order of the tasks
    std::vector<TPosition> before;     // the position before each of them
    // The moves to score come first; from the first after the end, none is played.
    for (std::size_t i = 0; i < review.Moves.size(); ++i) {
        if (review.Moves[i].Verdict == TVerdict::AfterEnd) {
            break;
        }
        analysed.push_back(i);
        before.push_back(Replay(Game.Moves, static_cast<int>(i), /*StopAtFour=*/true).Position);
    }
    const int total = static_cast<int>(analysed.size());
    const int tasks = total * ColumnCount;
    auto taskMove = [&](int Task) {
        const int m = Task / ColumnCount;
        return static_cast<std::size_t>(Options.LatestFirst ? total - 1 - m : m);
    };
    // Each move's played column first: its score bounds the next move's searches sooner.
    auto taskColumn = [&](int Task) {
        const int played = review.Moves[analysed[taskMove(Task)]].Column;
        const int k = Task % ColumnCount;
        return k == 0 ? played : (k < played ? k : k + 1);
    };

    // The book is loaded once, before the clock of any search starts.
    if (Options.UseBook) {
        BookDepth();
    }
    // The score of the position before each move bounds its columns' scores: from the book,
    // or once the move before has its played column scored. Measured on the bench games'
    // move 12: a third fewer positions.
    std::vector<std::atomic<int>> forced(static_cast<std::size_t>(total));
    for (std::size_t m = 0; m < forced.size(); ++m) {
        int score = 0;
        forced[m] = Options.UseBook && BookScore(before[m], score) ? score : NoBound;
    }
    std::vector<TSearchTask> columnTasks;
    for (int t = 0; t < tasks; ++t) {
        const std::size_t m = taskMove(t);
        columnTasks.push_back({before[m], taskColumn(t), &forced[m]});
    }
    std::vector<std::atomic<int>> columnsLeft(static_cast<std::size_t>(total));
    for (auto& left : columnsLeft) {
        left = ColumnCount;
    }
    std::atomic<int> movesDone = 0;
    auto scored = [&](std::size_t task, int score) {
        const std::size_t m = taskMove(static_cast<int>(task));
        TMoveReview& move = review.Moves[analysed[m]];
        const int column = taskColumn(static_cast<int>(task));
        move.Scores[column] = score;
        if (column == move.Column && m + 1 < forced.size()) {
            forced[m + 1] = -score; // the next mover's, before its move
        }
        if (--columnsLeft[m] == 0) {
            move.Scored = true;
            JudgeMove(move);
            ++movesDone;
            if (Options.MoveScored) {
                Options.MoveScored(move);
            }
        }
    };
    TSearchOptions search;
    search.UseBook = Options.UseBook;
    search.Stop = Options.Stop;
    search.Threads = Options.Threads;
    search.Explored = Options.Explored;
    TSearchService& service = TSearchService::Instance();
    auto run = [&] {
        try {
            service.Search(std::move(columnTasks), scored, search);
        } catch (const ESearchStopped&) {
        }
    };
    if (tasks > 0 && !Options.Progress) {
        run();
    } else if (tasks > 0) {
        // The search on a thread of the service; this one reports.
        std::mutex lock;
        std::condition_variable finished;
        bool running = true;
        std::exception_ptr failure;
        service.Run(TSearchService::Priority(), [&] {
            try {
                run();
            } catch (...) {
                failure = std::current_exception();
            }
            const std::lock_guard guard(lock);
            running = false;
            finished.notify_all();
        });
        // Its thread may need the thread of the budget this one keeps.
        TSearchService::Pause([&] {
            std::unique_lock wait(lock);
            while (running) {
                finished.wait_for(wait, std::chrono::milliseconds(100));
                if (running) {
                    wait.unlock();
                    int current = 0;
                    for (int m = 0; m < total && current == 0; ++m) {
                        if (columnsLeft[static_cast<std::size_t>(m)] > 0) {
                            current = static_cast<int>(analysed[static_cast<std::size_t>(m)]) + 1;
                        }
                    }
                    Options.Progress({movesDone, total, current});
                    wait.lock();
                }
            }
        });
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    review.Complete = movesDone == total;
    if (Options.Progress && review.Complete) {
        Options.Progress({total, total, 0});
    }
    JudgeMoves(review);
    return review;
}

namespace {

// The lines of a stream as they come: a line is handed over as soon as its end is read,
// whatever follows. Empty lines are counted here, not handed over.
class TLineReader {
public:
    explicit TLineReader(std::streambuf& Source) : In(Source) {}

    // The next non-empty line, its first MaxLineBytes bytes kept; false at the end of input.
    bool Next(std::string& Line, bool& TooLong) {
        Line.clear();
        TooLong = false;
        bool started = false;
        for (;;) {
            if (Pos == End && !Fill()) {
                Number += started; // a last line without its end
                return started;
            }
            const char* c = Chunk.data() + Pos;
            const char* const end = Chunk.data() + End;
            if (!started) {
                // Empty lines in one sweep: some inputs are mostly them. CR LF is one end.
                bool afterCr = AfterCr;
                std::uint64_t ends = 0;
                for (; c < end && (*c == '\n' || *c == '\r'); ++c) {
                    ends += !(afterCr && *c == '\n');
                    afterCr = *c == '\r';
                }
                Number += ends;
                AfterCr = afterCr;
                Pos = static_cast<std::size_t>(c - Chunk.data());
                if (c == end) {
                    continue;
                }
            }
            const char* stop = c;
            while (stop < end && *stop != '\n' && *stop != '\r') {
                ++stop;
            }
            const std::size_t room = MaxLineBytes - Line.size();
            const auto length = static_cast<std::size_t>(stop - c);
            Line.append(c, std::min(length, room));
            TooLong = TooLong || length > room;
            started = true;
            Pos = static_cast<std::size_t>(stop - Chunk.data());
            if (stop < end) {
                AfterCr = *stop == '\r';
                ++Pos;
                ++Number;
                return true;
            }
        }
    }
    std::uint64_t LineNumber() const { return Number; } // of the line Next returned

private:
    // Takes what the stream holds, waiting only when it holds nothing.
    bool Fill() {
        std::streamsize ready = In.in_avail();
        if (ready <= 0) {
            if (In.sgetc() == std::char_traits<char>::eof()) {
                return false;
            }
            ready = std::max<std::streamsize>(In.in_avail(), 1);
        }
        End = static_cast<std::size_t>(
            In.sgetn(Chunk.data(), std::min<std::streamsize>(ready, ChunkBytes)));
        Pos = 0;
        return End > 0;
    }

    static constexpr std::streamsize ChunkBytes = 1 << 16;
    std::streambuf& In;
    std::array<char, ChunkBytes> Chunk;
    std::size_t Pos = 0;
    std::size_t End = 0;
    bool AfterCr = false;
    std::uint64_t Number = 0;
};

} // namespace

TLinesResult ScoreLines(std::istream& In, std::ostream& Out, std::ostream& Errors,
                        const TLineOptions& Options) {
    // One request for the whole run: its thread of the budget is kept from line to line.
    const TSearchRequest request(TSearchPriority::Waited);
    TSearchService& service = TSearchService::Instance();
    std::uint64_t explored = 0;
    TSearchOptions search;
    search.UseBook = Options.UseBook;
    search.Explored = &explored;
    if (Options.UseBook) {
        BookDepth(); // loaded before the clock of the first line starts
    }
    TLinesResult result = TLinesResult::AllGood;
    auto bad = [&](std::uint64_t Number, const std::string& Why) {
        Errors << "quorvel-analyse: ligne " << Number << " : " << Why << '\n';
        result = TLinesResult::SomeBad;
    };
    TLineReader lines(*In.rdbuf());
    std::string line;
    bool tooLong = false;
    while (lines.Next(line, tooLong)) {
        if (tooLong) {
            bad(lines.LineNumber(),
                "ligne trop longue (plus de " + std::to_string(MaxLineBytes) + " octets)");
            continue;
        }
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) {
            continue;
        }
        const std::string moves = line.substr(start, line.find_first_of(" \t", start) - start);
        TPosition p;
        if (moves != "-") {
            if (const int badMove = ParseMoves(moves, p); badMove != 0) {
                bad(lines.LineNumber(), "coup " + std::to_string(badMove) + " incorrect");
                continue;
            }
        }

        explored = 0;
        const auto started = std::chrono::steady_clock::now();
        Out << moves;
        if (!Options.Score) {
            // the answer alone
        } else if (p.HasFour()) {
            // The game is over: the player who moved last won with the ball just dropped. Its
            // score alone, even for the columns, so that it never reads as a full board.
            Out << ' ' << LostScore(p.MoveCount());
        } else if (Options.Columns) {
            const TColumnScores scores = service.ScoreMoves(p, search);
            for (int c = 1; c <= ColumnCount; ++c) {
                if (scores[c] == NoScore) {
                    Out << " -";
                } else {
                    Out << ' ' << scores[c];
                }
            }
        } else {
            Out << ' ' << service.Solve(p, search);
        }
        if (Options.Answer) {
            Options.Answer(Out, p);
        }
        if (Options.Stats) {
            const auto spent = std::chrono::steady_clock::now() - started;
            Out << ' ' << explored << ' '
                << std::chrono::duration_cast<std::chrono::microseconds>(spent).count();
        }
        // At once, so that a pipeline sees each result as it comes, and a reader that has
        // gone stops the run.
        if (!(Out << '\n').flush()) {
            return TLinesResult::WriteFailed;
        }
    }
    return result;
}

} // namespace Quorvel
