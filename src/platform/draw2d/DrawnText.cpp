/*
 * Keeps one process-wide watcher under the layer's lock, with an atomic flag beside it so that
 * watchingTexts answers without locking; tellDrawnText tests the watcher again under the lock,
 * since it may have been cleared in between.
 */
#include "platform/draw2d/DrawnText.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "platform/draw2d/Lock.h"

namespace Platform::draw2d {

namespace {

TextWatcher& watcher() {
    static TextWatcher w;
    return w;
}
std::atomic<bool> g_watching{false};

}  // namespace

TextWatcher setTextWatcher(TextWatcher next) {
    std::lock_guard lock(layerLock());
    TextWatcher previous = std::exchange(watcher(), std::move(next));
    g_watching = static_cast<bool>(watcher());
    return previous;
}

bool watchingTexts() { return g_watching.load(std::memory_order_relaxed); }

void tellDrawnText(const DrawnText& text) {
    std::lock_guard lock(layerLock());
    if (watcher()) watcher()(text);
}

}  // namespace Platform::draw2d
