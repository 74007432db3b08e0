#include "platform/os/CrashGuard.h"

#include <dlfcn.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <ucontext.h>

#include "platform/os/Event.h"
#include "platform/os/Thread.h"

namespace Platform::os {
namespace {

struct GuardFrame {
    sigjmp_buf jump;
    CrashInfo* info;
    GuardFrame* outer;
};

thread_local GuardFrame* t_frame = nullptr;

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
struct sigaction g_previous[kSignalCount];
std::once_flag g_installed;
std::atomic<FatalSignalHandler> g_fatal{nullptr};
std::atomic<bool> g_fatalRan{false};

int signalIndex(int sig) {
    for (int i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == sig) return i;
    return -1;
}

uint32_t exceptionCode(int sig, const siginfo_t* si) {
    switch (sig) {
    case SIGSEGV: return kAccessViolation;
    case SIGBUS: return kInPageError;
    case SIGILL: return kIllegalInstruction;
    case SIGFPE:
        switch (si->si_code) {
        case FPE_INTDIV: return kIntegerDivideByZero;
        case FPE_INTOVF: return kIntegerOverflow;
        case FPE_FLTDIV: return kFloatDivideByZero;
        default: return kFloatInvalidOperation;
        }
    default: return kAccessViolation;
    }
}

void* faultingInstruction([[maybe_unused]] const siginfo_t* si, void* uc) {
#if defined(__x86_64__)
    return reinterpret_cast<void*>(static_cast<ucontext_t*>(uc)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<void*>(static_cast<ucontext_t*>(uc)->uc_mcontext.pc);
#else
    (void)uc;
    return si->si_addr;
#endif
}

// The fatal handler, once for the whole process, with every fatal signal at
// its default action and the alarm armed. False when it runs or ran on
// another thread, which then ends the process.
bool runFatalHandler(int sig) {
    const FatalSignalHandler handler = g_fatal.load();
    if (handler == nullptr) return true;
    if (g_fatalRan.exchange(true)) return false;
    for (int i = 0; i < kSignalCount; ++i) signal(kSignals[i], SIG_DFL);
    signal(SIGALRM, SIG_DFL);
    alarm(kFatalHandlerSeconds);
    handler(sig);
    alarm(0);
    return true;
}

// A fatal signal another process sends (kill) finds the process sound, at
// any point of its work: the thread it lands on may be inside a lock the
// handler needs (the allocator's, the C library's, a scope of its own the
// handler would wait for). Such a signal is handed to a thread that waits
// for nothing else and holds no lock; the interrupted thread goes on, and
// releases what it holds, while the handler runs there. The pipe's write
// end is all the signal handler touches.
int g_sentRead = -1;
std::atomic<int> g_sentWrite{-1};
// The process whose thread serves them: a child forked from it has no such
// thread and serves its own where they land.
std::atomic<pid_t> g_sentServer{0};
std::atomic<bool> g_sentHandedOver{false};
std::once_flag g_sentServed;

bool sentByAnotherProcess(const siginfo_t* si) {
    return si != nullptr && si->si_code <= 0 && si->si_pid != getpid();
}

// Passes the signal on as its previous action would take it.
void endBySentSignal(int sig) {
    const int index = signalIndex(sig);
    const struct sigaction& prev = g_previous[index];
    const bool previousHandler = (prev.sa_flags & SA_SIGINFO) ? prev.sa_sigaction != nullptr
                                                              : prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN &&
                                                                    prev.sa_handler != nullptr;
    if (previousHandler)
        sigaction(sig, &prev, nullptr);
    else
        signal(sig, SIG_DFL);
    kill(getpid(), sig);
}

void serveSentSignals() {
    setCurrentThreadName("FatalSignal");
    int sig = 0;
    for (;;) {
        const ssize_t got = ::read(g_sentRead, &sig, sizeof sig);
        if (got == static_cast<ssize_t>(sizeof sig)) break;
        if (got < 0 && errno == EINTR) continue;
        return;
    }
    if (runFatalHandler(sig)) endBySentSignal(sig);
}

void startServingSentSignals() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    try {
        g_sentRead = ends[0];
        std::thread(serveSentSignals).detach();
        g_sentServer.store(getpid());
        g_sentWrite.store(ends[1]);
    } catch (...) {
        // No thread: a sent signal is served where it lands, as a fault is.
        close(ends[0]);
        close(ends[1]);
        g_sentRead = -1;
    }
}

bool handOverSentSignal(int sig) {
    const int fd = g_sentWrite.load();
    if (fd < 0 || g_sentServer.load() != getpid() || g_fatal.load() == nullptr || g_fatalRan.load()) return false;
    if (g_sentHandedOver.exchange(true)) return true;  // already on its way: one backup
    const int savedErrno = errno;
    const bool written = ::write(fd, &sig, sizeof sig) == static_cast<ssize_t>(sizeof sig);
    errno = savedErrno;
    if (!written) g_sentHandedOver.store(false);
    return written;
}

void onSignal(int sig, siginfo_t* si, void* uc) {
    // Only a fault of the guarded call's own thread returns to the guard; a
    // signal sent from outside (si_code not above 0) or an abort is the
    // process's end whatever runs.
    GuardFrame* frame = sig != SIGABRT && si != nullptr && si->si_code > 0 ? t_frame : nullptr;
    if (frame != nullptr) {
        CrashInfo& info = *frame->info;
        info.code = exceptionCode(sig, si);
        info.address = faultingInstruction(si, uc);
        siglongjmp(frame->jump, 1);
    }
    if (sentByAnotherProcess(si) && handOverSentSignal(sig)) return;
    (void)runFatalHandler(sig);
    // Not ours: hand the signal to whoever had it before, or let the default
    // action run when the faulting instruction executes again (a signal sent
    // from outside is raised again).
    const int index = signalIndex(sig);
    const struct sigaction& prev = g_previous[index];
    if ((prev.sa_flags & SA_SIGINFO) && prev.sa_sigaction != nullptr) {
        prev.sa_sigaction(sig, si, uc);
        return;
    }
    if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN && prev.sa_handler != nullptr) {
        prev.sa_handler(sig);
        return;
    }
    signal(sig, SIG_DFL);
    if (si == nullptr || si->si_code <= 0) raise(sig);
}

void install() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = onSignal;
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &action, &g_previous[i]);
}

// A stack of the calling thread's own for the signal handlers: a stack
// overflow leaves none, and the sanitizers' own is too small for writing a
// project. Made once per thread; as the thread ends, the stack it had before
// is put back and this one freed.
class AlternateStack {
public:
    AlternateStack() {
        void* memory = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (memory == MAP_FAILED) return;
        stack_t stack{};
        stack.ss_sp = memory;
        stack.ss_size = kSize;
        if (sigaltstack(&stack, &previous_) != 0) {
            munmap(memory, kSize);
            return;
        }
        memory_ = memory;
    }
    ~AlternateStack() {
        if (memory_ == nullptr) return;
        if ((previous_.ss_flags & SS_DISABLE) != 0) {
            previous_.ss_sp = nullptr;
            previous_.ss_size = kMinimumSize;
        }
        if (sigaltstack(&previous_, nullptr) == 0) munmap(memory_, kSize);
    }
    AlternateStack(const AlternateStack&) = delete;
    AlternateStack& operator=(const AlternateStack&) = delete;

private:
    static constexpr size_t kSize = size_t{8} << 20;
    static constexpr size_t kMinimumSize = size_t{64} << 10;
    void* memory_ = nullptr;
    stack_t previous_{};
};

// SIGTERM, SIGHUP and SIGINT: the request to end, handed to the event of
// whoever serves it, once (a request that comes again stands as it is);
// without one the signal takes its previous course.
constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kEndSignalCount = sizeof kEndSignals / sizeof kEndSignals[0];
struct sigaction g_endPrevious[kEndSignalCount];
std::mutex g_endMutex;
bool g_endInstalled = false;
Event* g_endEvent = nullptr;
std::atomic<int> g_endFd{-1};
std::atomic<bool> g_endAsked{false};
std::atomic<int> g_endSignal{0};

int endSignalIndex(int sig) {
    for (int i = 0; i < kEndSignalCount; ++i)
        if (kEndSignals[i] == sig) return i;
    return 0;
}

void onEndSignal(int sig, siginfo_t* si, void* uc) {
    const int savedErrno = errno;
    const int fd = g_endFd.load();
    if (fd >= 0) {
        if (g_endAsked.exchange(true)) {
            errno = savedErrno;
            return;  // asked before: the owner is about to end the program
        }
        g_endSignal.store(sig);
        const uint64_t one = 1;
        if (::write(fd, &one, sizeof one) == sizeof one) {
            errno = savedErrno;
            return;
        }
    }
    const struct sigaction& prev = g_endPrevious[endSignalIndex(sig)];
    if ((prev.sa_flags & SA_SIGINFO) && prev.sa_sigaction != nullptr) {
        prev.sa_sigaction(sig, si, uc);
    } else if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN && prev.sa_handler != nullptr) {
        prev.sa_handler(sig);
    } else if (prev.sa_handler != SIG_IGN) {
        // Raised again at the default action: delivered as the handler returns.
        signal(sig, SIG_DFL);
        raise(sig);
    }
    errno = savedErrno;
}

}  // namespace

std::string moduleNameOf(const void* address) {
    Dl_info dl;
    if (address != nullptr && dladdr(address, &dl) != 0 && dl.dli_fname != nullptr && dl.dli_fname[0] != '\0') {
        const char* name = dl.dli_fname;
        const char* slash = std::strrchr(name, '/');
        return std::string(slash ? slash + 1 : name).substr(0, 255);
    }
    return "unknown";
}

FatalSignalHandler setFatalSignalHandler(FatalSignalHandler handler) {
    std::call_once(g_installed, install);
    if (handler != nullptr) std::call_once(g_sentServed, startServingSentSignals);
    useAlternateSignalStack();
    return g_fatal.exchange(handler);
}

void useAlternateSignalStack() { thread_local const AlternateStack stack; }

Event* setEndRequestEvent(Event* event) {
    std::lock_guard lock(g_endMutex);
    Event* const previous = g_endEvent;
    g_endEvent = event;
    g_endAsked.store(false);
    g_endSignal.store(0);
    if (event != nullptr && !g_endInstalled) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_sigaction = onEndSignal;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        // The fd first: a signal in between finds it.
        g_endFd.store(event->nativeFd());
        for (int i = 0; i < kEndSignalCount; ++i) sigaction(kEndSignals[i], &action, &g_endPrevious[i]);
        g_endInstalled = true;
    } else if (event == nullptr && g_endInstalled) {
        for (int i = 0; i < kEndSignalCount; ++i) sigaction(kEndSignals[i], &g_endPrevious[i], nullptr);
        g_endFd.store(-1);
        g_endInstalled = false;
    } else {
        g_endFd.store(event != nullptr ? event->nativeFd() : -1);
    }
    return previous;
}

int endRequestSignal() { return g_endSignal.load(); }

bool runGuarded(void (*fn)(void*), void* context, CrashInfo& info) {
    std::call_once(g_installed, install);
    GuardFrame frame;
    frame.info = &info;
    frame.outer = t_frame;
    struct Restore {
        GuardFrame* outer;
        ~Restore() { t_frame = outer; }
    } restore{frame.outer};
    if (sigsetjmp(frame.jump, 1) != 0) {
        t_frame = frame.outer;
        info.module = moduleNameOf(info.address);
        return false;
    }
    t_frame = &frame;
    fn(context);
    return true;
}

}  // namespace Platform::os
