#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "core/WorkerThread.h"

// Runs the calls into an in-process plug-in on a thread of its own and waits
// for each within a limit. Nothing can stop such a call: one that has not
// returned by then is given up. Its thread is left in it for the rest of the
// run (never stopped, never used again) and the next call starts a fresh one,
// so the thread that asked goes on.
namespace Plugin {

class PluginCallThread {
public:
    PluginCallThread() = default;
    ~PluginCallThread();
    PluginCallThread(const PluginCallThread&) = delete;
    PluginCallThread& operator=(const PluginCallThread&) = delete;

    // Runs the call and waits for it at most limitMs: true once it returned
    // (what it threw is thrown here), false when it was given up. The call
    // owns everything it touches: after a give-up the caller's frame is gone
    // while the call may still run.
    bool run(uint32_t limitMs, std::function<void()> call);

private:
    std::mutex mutex_;
    std::unique_ptr<Worker::WorkerThread> thread_;
};

}  // namespace Plugin
