/*
 * Gives each thread the calls of a message loop on top of its ThreadQueue. Posting stamps a
 * message and puts it in the owner's queue, getMessage takes it out, translateMessage may put
 * character messages in front, and dispatchMessage hands it to a timer procedure or the window's
 * procedure. Sending skips the queue when the caller already owns the window. While a message is
 * dispatched, thread-local pointers show which button, move or placement message is being handled,
 * and nested dispatches restore them on the way out.
 */
#include "platform/window/MessageQueue.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>

#include "platform/window/DragSource.h"
#include "platform/window/KeyMap.h"
#include "platform/window/ThreadQueue.h"
#include "platform/window/WindowData.h"

namespace Platform::window {
namespace {
constexpr int kErrorInvalidWindowHandle = EBADF;

// The owner's queue of a live window; null, with the error set, otherwise.
std::shared_ptr<ThreadQueue> queueOrFail(WindowHandle window) {
    // The shared pointer keeps the queue alive for the caller, even if the window goes away before
    // the post or send is done.
    auto queue = WindowData::queueOf(window);
    if (!queue) errno = kErrorInvalidWindowHandle;
    return queue;
}

// The queue holding the timers of a window (the calling thread's for no
// window); only the owner thread may touch a window's timers.
ThreadQueue* timerQueueOf(WindowHandle window) {
    // On both paths that succeed the queue is the calling thread's own, so a plain pointer is
    // enough.
    if (window == nullptr) return &ThreadQueue::current();
    if (!WindowData::isLive(window) || !window->queue->isOwnerThread()) {
        errno = kErrorInvalidWindowHandle;
        return nullptr;
    }
    return window->queue.get();
}

// Appends one or two units, so the buffer needs room for two. U+1F600 less 0x10000 is 0xF600: its
// upper bits 0x3D give 0xD83D, its low ten bits 0x200 give 0xDE00.
void appendUtf16(char32_t c, char16_t* out, int& n) {
    if (c >= 0x10000 && c <= 0x10FFFF) {
        c -= 0x10000;
        out[n++] = static_cast<char16_t>(0xD800 + (c >> 10));
        out[n++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
        out[n++] = static_cast<char16_t>(c);
    }
}
}  // namespace

uint32_t currentThreadId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

uint32_t tickCount() {
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the count wraps to 0 about every 49.7 days; take
    // differences in unsigned arithmetic.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int getMessage(Message& msg, WindowHandle window, uint32_t min, uint32_t max) {
    if (window != nullptr && !WindowData::isLive(window)) {
        errno = kErrorInvalidWindowHandle;
        return -1;
    }
    auto& queue = ThreadQueue::current();
    for (;;) {
        // The queue is looked at before the first wait and again after each one, so a wake-up that
        // brings no matching message only leads to another wait.
        if (queue.peek(msg, window, min, max, true)) return msg.message == kWmQuit ? 0 : 1;
        queue.waitForMatch(window, min, max);
    }
}

bool peekMessage(Message& msg, WindowHandle window, uint32_t min, uint32_t max, uint32_t remove) {
    return ThreadQueue::current().peek(msg, window, min, max, (remove & kPmRemove) != 0);
}

void waitMessage() { ThreadQueue::current().wait(nullptr, 0, os::kInfinite, true); }

bool translateMessage(const Message& msg) {
    // A key press that produced no text, such as an arrow key, carries keyChar 0 and yields no
    // character message.
    if ((msg.message != kWmKeyDown && msg.message != kWmSysKeyDown) || msg.keyChar == 0) return false;
    char16_t units[2];
    int n = 0;
    appendUtf16(msg.keyChar, units, n);
    auto& queue = ThreadQueue::current();
    // Placed at the front in reverse, so the units come next and in order.
    for (int i = n - 1; i >= 0; --i) {
        // The copy keeps the key press's window, lParam, time and position. For the pair 0xD83D
        // 0xDE00, the second unit is pushed first and the first then goes in front of it.
        Message c = msg;
        c.message = msg.message == kWmKeyDown ? kWmChar : kWmSysChar;
        c.wParam = units[i];
        c.keyChar = 0;
        queue.pushFront(c);
    }
    return true;
}

namespace {
std::atomic<void (*)(const Message&)> gDispatchObserver{nullptr};
// These point at messages held by a dispatch still running on this thread, so they must not be
// kept after it returns.
thread_local const Message* tDispatchedButton = nullptr;
thread_local const Message* tDispatchedMove = nullptr;
thread_local const Message* tDispatchedPlacement = nullptr;

// A placement change points at its own copy of the placement, and the
// window's state reads as of it, for as long as it is handled.
intptr_t dispatchPlacement(const Message& msg) {
    // The message has to be copied because lParam must hold the address of a placement that stays
    // put during the call. That address dies with this function, so the procedure must not store
    // it.
    Message own = msg;
    own.lParam = reinterpret_cast<intptr_t>(&own.placement);
    // A placement change can be dispatched by a loop running inside another one's handler; the
    // outer one is put back when the inner returns.
    const Message* outer = tDispatchedPlacement;
    tDispatchedPlacement = &own;
    struct Restore {
        const Message* outer;
        ~Restore() { tDispatchedPlacement = outer; }
    } restore{outer};
    return own.window->procedure(own.window, own.message, own.wParam, own.lParam);
}
}  // namespace

const Message* dispatchedButtonMessage() { return tDispatchedButton; }
const Message* dispatchedMouseMove() { return tDispatchedMove; }
const Message* dispatchedPlacementMessage() { return tDispatchedPlacement; }

void setDispatchObserver(void (*observer)(const Message& msg)) { gDispatchObserver = observer; }

intptr_t dispatchMessage(const Message& msg) {
    // Loaded once into a local, so clearing the observer from another thread between the test and
    // the call cannot lead to a call through null.
    if (const auto observer = gDispatchObserver.load()) observer(msg);
    // Whatever a nested loop dispatches while this message is handled is not
    // this button's doing.
    struct Dispatching {
        // Member initialisers run before the constructor's body, so the outer values are saved
        // before they are overwritten.
        const Message* outer = tDispatchedButton;
        const Message* outerMove = tDispatchedMove;
        explicit Dispatching(const Message& m) {
            tDispatchedButton = m.eventTime != 0 ? &m : nullptr;
            tDispatchedMove = m.message == kWmMouseMove ? &m : nullptr;
        }
        ~Dispatching() {
            tDispatchedButton = outer;
            tDispatchedMove = outerMove;
        }
        Dispatching(const Dispatching&) = delete;
        Dispatching& operator=(const Dispatching&) = delete;
    } dispatching(msg);
    // A timer with a procedure calls it directly and bypasses the window procedure; one with
    // lParam 0 goes on to the window like other messages.
    if (msg.message == kWmTimer && msg.lParam != 0) {
        // The window may have been destroyed while the timer message was queued. A null window is
        // a thread timer and still gets its call.
        if (msg.window != nullptr && !WindowData::isLive(msg.window)) return 0;
        reinterpret_cast<TimerProc>(msg.lParam)(msg.window, kWmTimer, msg.wParam, msg.time);
        return 0;
    }
    if (msg.window == nullptr || !WindowData::isLive(msg.window) || msg.window->procedure == nullptr) return 0;
    // A message taken here never reaches the window procedure, and the dispatch answers 0.
    if (takeFileDragMessage(msg)) return 0;
    // A placement change that carries no placement for this window goes to the procedure with the
    // lParam it came with.
    if (msg.message == kWmWindowPosChanged && msg.placement.window == msg.window) return dispatchPlacement(msg);
    return msg.window->procedure(msg.window, msg.message, msg.wParam, msg.lParam);
}

bool postMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (window == nullptr) return ThreadQueue::current().post(timedMessage(nullptr, message, wParam, lParam));
    const auto queue = queueOrFail(window);
    return queue && queue->post(timedMessage(window, message, wParam, lParam));
}

bool postThreadMessage(uint32_t threadId, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const auto queue = ThreadQueue::forThread(threadId);
    if (!queue) {
        errno = ESRCH;
        return false;
    }
    return queue->post(timedMessage(nullptr, message, wParam, lParam));
}

intptr_t sendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const auto queue = queueOrFail(window);
    if (!queue) return 0;
    // On the owner's thread this is a plain call: it overtakes messages already queued, and
    // neither the dispatch observer nor the dispatched-message pointers see it.
    if (queue->isOwnerThread())
        return window->procedure != nullptr ? window->procedure(window, message, wParam, lParam) : 0;
    return queue->send(timedMessage(window, message, wParam, lParam));
}

void postQuitMessage(int exitCode) { ThreadQueue::current().postQuit(exitCode); }

uint32_t msgWaitForMultipleObjects(size_t count, const os::WaitHandle* handles, bool waitAll, uint32_t timeoutMs,
                                   uint32_t wakeMask) {
    if (waitAll) {
        // The program waits for any; waiting for all together with input is not offered.
        errno = EINVAL;
        return kWaitFailed;
    }
    // Only whether the mask is zero matters: zero waits for the handles alone, and any other value
    // lets input end the wait, whatever its kind.
    return ThreadQueue::current().wait(handles, count, timeoutMs, wakeMask != 0);
}

uintptr_t setTimer(WindowHandle window, uintptr_t id, uint32_t intervalMs, TimerProc proc) {
    ThreadQueue* queue = timerQueueOf(window);
    // 0 also stands for a window that is gone or belongs to another thread, with errno set by
    // timerQueueOf.
    return queue != nullptr ? queue->setTimer(window, id, intervalMs, proc) : 0;
}

bool killTimer(WindowHandle window, uintptr_t id) {
    ThreadQueue* queue = timerQueueOf(window);
    return queue != nullptr && queue->killTimer(window, id);
}

}  // namespace Platform::window
