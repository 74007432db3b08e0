#include "platform/os/CrashGuard.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <mutex>
#include <ucontext.h>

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
// its default action and the alarm armed.
void runFatalHandler(int sig) {
    const FatalSignalHandler handler = g_fatal.load();
    if (handler == nullptr || g_fatalRan.exchange(true)) return;
    for (int i = 0; i < kSignalCount; ++i) signal(kSignals[i], SIG_DFL);
    signal(SIGALRM, SIG_DFL);
    alarm(kFatalHandlerSeconds);
    handler(sig);
    alarm(0);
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
    runFatalHandler(sig);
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

// A stack of its own for the fatal handler on the installing thread: a
// stack overflow leaves none, and the sanitizers' own is too small for
// writing a project.
void useAlternateStack() {
    constexpr size_t kSize = size_t{8} << 20;
    void* memory = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kSize;
    if (sigaltstack(&stack, nullptr) != 0) munmap(memory, kSize);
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
    static std::once_flag stackMade;
    std::call_once(stackMade, useAlternateStack);
    return g_fatal.exchange(handler);
}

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
