// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueWork.h"

namespace Quorvel {

// Runs one job at a time on the lane and brings its results to this object's thread by queued
// calls. The generation is checked when a call is delivered, not when it is posted, so a stop or
// restart in between drops it.
TQuorvelRevueWork::TQuorvelRevueWork(QObject* Parent, TSearchPriority Priority)
    : QObject(Parent), Lane(Priority) {}

TQuorvelRevueWork::~TQuorvelRevueWork() {
    Stop();
}

int TQuorvelRevueWork::Start(std::function<void(int Generation)> Job) {
    return Lane.Start(std::move(Job));
}

void TQuorvelRevueWork::Stop() {
    Lane.Stop();
}

void TQuorvelRevueWork::Post(int JobGeneration, std::function<void()> Done) {
    QMetaObject::invokeMethod(
        this,
        [this, JobGeneration, Done = std::move(Done)] {
            if (Current(JobGeneration)) {
                Done();
            }
        },
        Qt::QueuedConnection);
}

void TQuorvelRevueWork::PostLast(int JobGeneration, std::function<void()> Done) {
    QMetaObject::invokeMethod(
        this,
        [this, JobGeneration, Done = std::move(Done)] {
            // Checked before the join: a stale post must not wait for the job that replaced its
            // own.
            if (!Current(JobGeneration)) {
                return;
            }
            Lane.Join(); // it has nothing left to do but return
            Done();
        },
        Qt::QueuedConnection);
}

} // namespace Quorvel
