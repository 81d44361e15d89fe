// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelRevueWork.h"

#include <condition_variable>
#include <mutex>

namespace Quorvel {

namespace {

// One gate for all jobs: a test holds them all, whichever window started them.
std::mutex GateMutex;
std::condition_variable GateChanged;
bool GateHeld = false;
int GateWaiting = 0;

} // namespace

TQuorvelRevueWork::TQuorvelRevueWork(QObject* Parent) : QObject(Parent) {}

TQuorvelRevueWork::~TQuorvelRevueWork() {
    Stop();
}

int TQuorvelRevueWork::Start(std::function<void(int Generation)> Job) {
    Stop();
    Stopping = false;
    const int generation = ++Generation;
    Thread = std::thread([Job = std::move(Job), generation] { Job(generation); });
    return generation;
}

void TQuorvelRevueWork::Stop() {
    if (Thread.joinable()) {
        Stopping = true;
        {
            const std::lock_guard lock(GateMutex);
            GateChanged.notify_all(); // a held job sees the flag
        }
        Thread.join();
    }
    ++Generation;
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
            if (!Current(JobGeneration)) {
                return;
            }
            if (Thread.joinable()) {
                Thread.join(); // it has nothing left to do but return
            }
            Done();
        },
        Qt::QueuedConnection);
}

void TQuorvelRevueWork::Checkpoint() {
    std::unique_lock lock(GateMutex);
    if (!GateHeld || Stopping) {
        return;
    }
    ++GateWaiting;
    GateChanged.notify_all();
    GateChanged.wait(lock, [this] { return !GateHeld || Stopping; });
    --GateWaiting;
}

void TQuorvelRevueWork::Hold() {
    const std::lock_guard lock(GateMutex);
    GateHeld = true;
}

void TQuorvelRevueWork::Release() {
    const std::lock_guard lock(GateMutex);
    GateHeld = false;
    GateChanged.notify_all();
}

int TQuorvelRevueWork::Held() {
    const std::lock_guard lock(GateMutex);
    return GateWaiting;
}

} // namespace Quorvel
