// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Background work of the review window, for the review and the play-on searches alike: one
// job at a time on a parked thread of the search service (a lane), its stop flag, a
// generation so that what a stopped job posts is dropped, and the join in one place. Tests
// may hold every job at its next checkpoint, so that "still running" never depends on the
// machine's speed.

#include <QObject>

#include <atomic>
#include <functional>

#include "UQuorvelSearchService.h"

namespace Quorvel {

class TQuorvelRevueWork : public QObject {
    Q_OBJECT
public:
    // Priority: of the job's searches; the review's own is background work.
    explicit TQuorvelRevueWork(QObject* Parent = nullptr,
                               TSearchPriority Priority = TSearchPriority::Waited);
    ~TQuorvelRevueWork() override; // stops and joins

    // Stops the job running, if any, then runs Job(Generation) on a parked thread.
    int Start(std::function<void(int Generation)> Job);
    // Raises the stop flag, wakes a held job and joins it; what it posts afterwards is dropped.
    void Stop();
    bool Running() const { return Lane.Running(); }
    bool Current(int JobGeneration) const { return Lane.Current(JobGeneration); }
    const std::atomic<bool>* StopFlag() const { return Lane.StopFlag(); }

    // From the job's thread: Done runs on this object's thread, unless the job was stopped
    // or replaced in between.
    void Post(int JobGeneration, std::function<void()> Done);
    // The same for the job's last word: the thread is joined before Done runs.
    void PostLast(int JobGeneration, std::function<void()> Done);
    // From the job's thread: where a test may hold it. Returns at once unless held; a held
    // job returns when released or stopped.
    void Checkpoint() { Lane.Checkpoint(); }

    // For tests: every job of every window waits at its next checkpoint until Release.
    static void Hold() { TSearchLane::Hold(); }
    static void Release() { TSearchLane::Release(); }
    static int Held() { return TSearchLane::Held(); } // jobs waiting at a checkpoint now
    // Holds from its making to its end, so that a failed test releases what it held.
    struct THold {
        THold() { Hold(); }
        ~THold() { Release(); }
        THold(const THold&) = delete;
        THold& operator=(const THold&) = delete;
    };

private:
    TSearchLane Lane;
};

} // namespace Quorvel
