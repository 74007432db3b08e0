#include "plugin/PluginCallThread.h"

#include <exception>
#include <vector>

#include "core/EventSync.h"

namespace Plugin {
namespace {

struct CallState {
    Sync::Event done;
    std::mutex mutex;
    std::exception_ptr error;
};

// The threads left in calls that never returned: kept to the end of the run
// (their destruction would wait for the call for ever).
struct GivenUp {
    std::mutex mutex;
    std::vector<std::unique_ptr<Worker::WorkerThread>> threads;
};

GivenUp& givenUp() {
    static auto* threads = new GivenUp;  // outlives the program's teardown, as the threads do
    return *threads;
}

}  // namespace

// Every call it ran has returned or was given up: the thread it holds stops at once.
PluginCallThread::~PluginCallThread() = default;

bool PluginCallThread::run(uint32_t limitMs, std::function<void()> call) {
    auto state = std::make_shared<CallState>();
    Worker::WorkerThread* worker = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (!thread_) thread_ = std::make_unique<Worker::WorkerThread>("PluginCall");
        worker = thread_.get();
        worker->addTask(0, [state, call = std::move(call)] {
            try {
                call();
            } catch (...) {
                std::lock_guard guard(state->mutex);
                state->error = std::current_exception();
            }
            state->done.set();
        });
    }
    if (!state->done.waitFor(limitMs)) {
        std::unique_ptr<Worker::WorkerThread> left;
        {
            std::lock_guard lock(mutex_);
            if (thread_.get() == worker) left = std::move(thread_);
        }
        if (left) {
            GivenUp& threads = givenUp();
            std::lock_guard lock(threads.mutex);
            threads.threads.push_back(std::move(left));
        }
        return false;
    }
    std::exception_ptr error;
    {
        std::lock_guard guard(state->mutex);
        error = state->error;
    }
    if (error) std::rethrow_exception(error);
    return true;
}

}  // namespace Plugin
