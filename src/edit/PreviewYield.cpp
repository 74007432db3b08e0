/*
 * Lets preview work on a thread notice that it should stop: yieldNow answers yes once the thread's
 * frame has been left, or while a Wanted lives and the frame yields to edits. waitForEdits blocks
 * until no Wanted is left.
 */
#include "edit/PreviewYield.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Edit {

namespace {

std::mutex gMutex;
std::condition_variable gNoneWanted;
int32_t gWanted = 0;                   // under gMutex
std::atomic<int32_t> gWantedSeen{0};   // the same, for the scripts' looks
thread_local PreviewYield::Frame* tFrame = nullptr;

}  // namespace

PreviewYield::Wanted::Wanted() {
    std::lock_guard lock(gMutex);
    ++gWanted;
    // The atomic copy lets yieldNow look without the lock; waiting uses gWanted itself.
    gWantedSeen.store(gWanted, std::memory_order_relaxed);
}

PreviewYield::Wanted::~Wanted() {
    {
        std::lock_guard lock(gMutex);
        --gWanted;
        gWantedSeen.store(gWanted, std::memory_order_relaxed);
    }
    gNoneWanted.notify_all();
}

// The previous frame is kept so that an inner Work hands the thread back to the outer one.
PreviewYield::Work::Work(std::shared_ptr<Frame> frame) : frame_(std::move(frame)), previous_(tFrame) {
    tFrame = frame_.get();
}

PreviewYield::Work::~Work() { tFrame = previous_; }

bool PreviewYield::yieldNow() {
    Frame* frame = tFrame;
    if (frame == nullptr) return false;
    if (!frame->left_.load(std::memory_order_relaxed) &&
        !(frame->yieldsToEdits_ && gWantedSeen.load(std::memory_order_relaxed) != 0))
        return false;
    frame->yielded_.store(true, std::memory_order_relaxed);
    return true;
}

void PreviewYield::waitForEdits() {
    std::unique_lock lock(gMutex);
    gNoneWanted.wait(lock, [] { return gWanted == 0; });
}

}  // namespace Edit
