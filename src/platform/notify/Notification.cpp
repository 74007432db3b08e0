/*
 * Puts up one desktop notice at a time without making the caller wait. show and close only queue a
 * closure on the single Worker, whose thread runs the closures in order and makes the libnotify
 * calls. That thread alone touches the shown notice, so it needs no lock, while the queue, the
 * counters and the listener are shared under one mutex. A failure ends the closure early and goes
 * to the listener as text. flush compares the posted and done counts to learn when earlier calls
 * are through.
 */
#include "platform/notify/Notification.h"

#include <libnotify/notify.h>
#include <sys/stat.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <thread>
#include <utility>

#include "platform/os/CrashGuard.h"
#include "platform/os/ThreadSafety.h"

namespace Platform::notify {
namespace {

constexpr const char* kApplicationName = "Velmo Kirta2";

// The module's thread: runs the queued calls in order. libnotify is used from
// this thread only, with a main context of its own, so the server's signals
// never reach libnotify on another thread.
class Worker {
public:
    Worker() : thread_([this] { run(); }) {}
    // Calls still queued are run before the join returns, because the loop leaves only once the
    // queue is empty. The flag is set under the mutex so that the thread cannot miss the wake
    // between its test and its wait.
    ~Worker() {
        {
            os::MutexLock lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void post(std::function<void()> call) {
        {
            os::MutexLock lock(mutex_);
            queue_.push_back(std::move(call));
            ++posted_;
        }
        // The worker and callers of flush wait on the same condition, so waking just one might
        // wake a flush and leave the call lying.
        wake_.notify_all();
    }

    // The target is taken once: with 3 calls posted it waits for done_ to reach 3, and a fourth
    // posted meanwhile does not prolong it. Must not be called from the module's thread, as the
    // call running there counts as done only after it returns.
    void flush() {
        os::MutexLock lock(mutex_);
        const uint64_t target = posted_;
        while (done_ < target) wake_.wait(mutex_);
    }

    // Not queued: the swap holds at once, also for calls posted earlier that fail later.
    ErrorListener setListener(ErrorListener listener) {
        os::MutexLock lock(mutex_);
        std::swap(listener_, listener);
        return listener;
    }

    // On the module's thread.
    void report(const std::string& text) {
        // A copy is called with the mutex released, so the listener may itself queue a call or
        // install another listener.
        ErrorListener listener;
        {
            os::MutexLock lock(mutex_);
            listener = listener_;
        }
        if (listener) listener(text);
    }

    NotifyNotification* shown = nullptr;  // the module's thread only

private:
    void run() {
        os::useAlternateSignalStack();
        GMainContext* context = g_main_context_new();
        // GLib objects deliver their signals to the context that is the thread's default when they
        // are made, so this comes before the first libnotify call.
        g_main_context_push_thread_default(context);
        for (;;) {
            std::function<void()> call;
            {
                os::MutexLock lock(mutex_);
                while (queue_.empty() && !stopping_) wake_.wait(mutex_);
                if (queue_.empty()) break;
                call = std::move(queue_.front());
                queue_.pop_front();
            }
            // Run without the mutex, so callers can go on posting while the server is slow to
            // answer.
            call();
            // The server's answers and signals, handled and dropped.
            while (g_main_context_iteration(context, FALSE)) {
            }
            {
                os::MutexLock lock(mutex_);
                ++done_;
            }
            wake_.notify_all();
        }
        // Released here, before notify_uninit and while the context still exists, as the notice
        // belongs to this thread.
        if (shown != nullptr) g_object_unref(shown);
        shown = nullptr;
        if (notify_is_initted()) notify_uninit();
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    os::Mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<std::function<void()>> queue_ GUARDED_BY(mutex_);
    uint64_t posted_ GUARDED_BY(mutex_) = 0;
    uint64_t done_ GUARDED_BY(mutex_) = 0;
    bool stopping_ GUARDED_BY(mutex_) = false;
    ErrorListener listener_ GUARDED_BY(mutex_);
    std::thread thread_;  // last: started once the members above exist
};

Worker& worker() {
    // Made at the first use by whichever function comes first, which also starts the thread.
    static Worker instance;
    return instance;
}

// Takes ownership of the error and frees it; a null error leaves just the name of the call.
std::string errorText(const char* call, GError* error) {
    std::string text = call;
    if (error != nullptr) {
        text += ": ";
        text += error->message;
        g_error_free(error);
    }
    return text;
}

// The notice shown is closed and released.
void closeShown(Worker& self) {
    if (self.shown == nullptr) return;
    GError* error = nullptr;
    // A failed close is only reported: the reference is dropped either way, so shown is null
    // afterwards.
    if (!notify_notification_close(self.shown, &error)) self.report(errorText("notify_notification_close", error));
    g_object_unref(self.shown);
    self.shown = nullptr;
}

}  // namespace

bool sessionBusKnown() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && address[0] != '\0') return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An address in the environment is taken as it stands; only the socket in the runtime folder
    // is looked for on disk.
    if (runtime == nullptr || runtime[0] == '\0') return false;
    struct stat status {};
    return stat((std::string(runtime) + "/bus").c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

void show(const Notice& notice) {
    Worker& self = worker();
    // The notice is captured by value, since the caller's may be gone when the closure runs.
    self.post([&self, notice] {
        closeShown(self);
        if (!sessionBusKnown()) {
            self.report("no session bus: the notice is not shown");
            return;
        }
        // libnotify is set up with the first notice that finds a bus; after a failure the next
        // notice tries again.
        if (!notify_is_initted() && !notify_init(kApplicationName)) {
            self.report("notify_init failed");
            return;
        }
        NotifyNotification* notification = notify_notification_new(
            notice.title.c_str(), notice.body.c_str(), notice.icon.empty() ? nullptr : notice.icon.c_str());
        notify_notification_set_timeout(notification, notice.timeoutMs);
        notify_notification_set_urgency(notification, NOTIFY_URGENCY_NORMAL);
        GError* error = nullptr;
        if (!notify_notification_show(notification, &error)) {
            self.report(errorText("notify_notification_show", error));
            g_object_unref(notification);
            return;
        }
        // Kept only after a successful show, so closeShown never meets a notice that failed to
        // appear.
        self.shown = notification;
    });
}

void close() {
    Worker& self = worker();
    self.post([&self] { closeShown(self); });
}

void flush() { worker().flush(); }

ErrorListener setErrorListener(ErrorListener listener) { return worker().setListener(std::move(listener)); }

}  // namespace Platform::notify
