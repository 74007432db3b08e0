#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <thread>

#include "core/EventSync.h"
#include "core/SemaphoreSync.h"
#include "platform/os/ThreadSafety.h"

// Every thread besides the UI thread: a named thread that runs posted tasks
// one at a time in the order they were posted. The owner may bound the queue
// (a poster then blocks while it is full), cancel queued tasks by key, wait
// until everything posted so far has run, and stop it.
namespace Worker {

class WorkerThread {
public:
    struct Task {
        int32_t key = 0;  // -1 marks the task of waitAll
        std::function<void()> function;
    };

    // name must live as long as the program (it is not copied).
    explicit WorkerThread(const char* name);
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    void addTask(int32_t key, std::function<void()> function);
    // The same, asking goOn every stepMs milliseconds while the queue is
    // full: false as soon as it answers false, the function then left to the
    // caller unqueued. True when queued, or dropped by a stopped worker.
    bool addTask(int32_t key, std::function<void()>& function, uint32_t stepMs, const std::function<bool()>& goOn);
    // Removes every queued task with the key; the running one is not affected.
    void cancelTask(int32_t key);
    // Tasks posted and not yet finished: the queued ones and the one running.
    size_t pendingTaskCount();
    // Returns once every task posted before the call has run (at once on a
    // stopped worker). Never call it on the worker's own thread.
    void waitAll();
    // The same, asking goOn every stepMs milliseconds while the tasks run
    // (or while the queue is too full to take the mark the wait waits for):
    // false as soon as it answers false.
    bool waitAll(uint32_t stepMs, const std::function<bool()>& goOn);

    // Bounds the task running on the calling thread, for its lifetime: past
    // the limit overdue() names what it runs, and the worker's owner may
    // give the thread up (giveUp), calling onGiveUp there first. A thread
    // given up stops for good when the scope ends. Off a worker thread it
    // does nothing. Scopes nest; the innermost one counts.
    class Deadline {
    public:
        Deadline(uint32_t limitMs, std::wstring what, std::function<void()> onGiveUp);
        ~Deadline();
        Deadline(const Deadline&) = delete;
        Deadline& operator=(const Deadline&) = delete;

    private:
        WorkerThread* worker_;
        int64_t previousDue_ = 0;
        std::wstring previousWhat_;
        std::function<void()> previousOnGiveUp_;
    };
    // What the deadline of the running task names once it has passed; empty
    // before, and when the task has none.
    std::wstring overdue();
    // The owner leaves the thread to the task it cannot end, for the rest of
    // the run: the deadline's onGiveUp runs here, queued tasks are dropped,
    // and the thread never comes back into the program (it stops when its
    // deadline's scope ends, or at the next stopIfGivenUp). The object must
    // then never be destroyed: its thread still uses it.
    void giveUp();
    // On a thread given up: never returns. Anywhere else: nothing.
    static void stopIfGivenUp();
    // Ends the thread after the task in progress; queued tasks are dropped.
    // Called on the worker's own thread it throws std::system_error
    // (resource_deadlock_would_occur) and the worker goes on. With a limit in
    // milliseconds: false when the task in progress has not ended by then
    // (it keeps running; a later stop waits for it again).
    bool stop(uint32_t limitMs = Platform::os::kInfinite);

    // The owner bounds the queue right after construction: semaphore().setMax(n).
    Sync::Semaphore& semaphore() { return semaphore_; }
    const char* name() const { return name_; }

private:
    // Queues the task once the count of a bounded queue is taken.
    void queueTask(int32_t key, std::function<void()> function, bool bounded);
    Task popTask();
    bool processTask();
    void threadMain();

    Platform::os::Mutex mutex_;
    Sync::Event wakeEvent_;
    // Set as threadMain returns. stop waits on it before the join: an os wait
    // answers messages sent to the stopping thread, std::thread::join does not.
    Sync::Event endedEvent_;
    std::thread thread_;
    std::deque<Task> queue_ GUARDED_BY(mutex_);
    int32_t runningKey_ GUARDED_BY(mutex_) = -1;  // -1: no task, or a waitAll marker
    Sync::Semaphore semaphore_;
    std::atomic<bool> running_{true};
    std::atomic<bool> givenUp_{false};
    int64_t due_ GUARDED_BY(mutex_) = 0;  // steady milliseconds; 0: no deadline
    std::wstring dueWhat_ GUARDED_BY(mutex_);
    std::function<void()> onGiveUp_ GUARDED_BY(mutex_);
    const char* name_;
};

}  // namespace Worker
