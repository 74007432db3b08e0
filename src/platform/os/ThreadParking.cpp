#include "platform/os/ThreadParking.h"

#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>
#include <ucontext.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>

namespace Platform::os {

namespace {

constexpr size_t kRanges = 4;

// One thread to park, written once before it is put on the list; slots are
// never given back (a thread given up stays), so the signal handler walks
// the list without a lock, and there is room for every thread given up.
struct Slot {
    ThreadHandle thread{};
    CodeRange code[kRanges];
    size_t codeCount = 0;
    ParkCheck mayPark = nullptr;
    std::atomic<bool> parked{false};
    // Posted by the thread's handler each time it has looked where it stood,
    // whether it was parked there or not.
    sem_t answered;
    Slot* next = nullptr;
};
std::atomic<Slot*> gSlots{nullptr};  // the slot put on the list last, then the ones before
std::mutex gSlotsMutex;              // for the writers
int gSignal = 0;

uintptr_t interruptedAt(const void* context) {
    const auto* machine = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<uintptr_t>(machine->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(machine->uc_mcontext.pc);
#else
    (void)machine;
    return 0;
#endif
}

void onParkSignal(int, siginfo_t*, void* context) {
    const int savedErrno = errno;
    const pthread_t self = pthread_self();
    for (Slot* entry = gSlots.load(std::memory_order_acquire); entry != nullptr; entry = entry->next) {
        Slot& slot = *entry;
        if (pthread_equal(slot.thread, self) == 0) continue;
        const uintptr_t at = interruptedAt(context);
        bool inCode = false;
        for (size_t i = 0; i < slot.codeCount; ++i)
            inCode = inCode || (at >= slot.code[i].begin && at < slot.code[i].end);
        if (!inCode || (slot.mayPark != nullptr && !slot.mayPark())) {
            sem_post(&slot.answered);
            break;
        }
        slot.parked.store(true, std::memory_order_release);
        sem_post(&slot.answered);
        sigset_t all;
        sigfillset(&all);
        for (;;) sigsuspend(&all);
    }
    errno = savedErrno;
}

void installHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        gSignal = SIGRTMIN + 7;
        struct sigaction action {};
        action.sa_sigaction = onParkSignal;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(gSignal, &action, nullptr);
    });
}

int64_t cpuNanoseconds(clockid_t clock) {
    timespec time{};
    if (clock_gettime(clock, &time) != 0) return 0;
    return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// One signal, and the answer of the thread's handler waited for: the signal
// stays pending while the thread blocks it, so the wait is for as long as
// that lasts. A signal is sent again only when the handler found the thread
// outside the code given (in the program's own code or a system library's,
// where it may hold a lock such as the allocator's): it is bound to go back
// into that code soon when it runs a script's loop, so the next signal
// follows after a pause that doubles from a millisecond up to a quarter of a
// second, which costs the program nothing worth counting. Sending ends once
// the thread has taken next to no processor time across a second of the
// longest pauses (it waits of its own accord, costing nothing either, as a
// thread given up does once back in the program), or after ten minutes of
// misses: a thread found each time outside the code given is not running
// the engine's loop and cannot be parked safely. A thread given up never
// ends, so an answer always comes.
void keepSending(Slot& slot) {
    constexpr auto kFirstPause = std::chrono::milliseconds(1);
    constexpr auto kLongestPause = std::chrono::milliseconds(250);
    constexpr int kMostMisses = 10 * 60 * 4 + 8;
    // Less than this over a longest pause, so many of them in a row: the thread waits.
    constexpr int64_t kBusyNanoseconds = 1000000;
    constexpr int kIdlePauses = 4;
    clockid_t clock{};
    const bool timed = pthread_getcpuclockid(slot.thread, &clock) == 0;
    auto pause = kFirstPause;
    int idle = 0;
    for (int miss = 0; miss < kMostMisses; ++miss) {
        if (pthread_kill(slot.thread, gSignal) != 0) return;
        while (sem_wait(&slot.answered) != 0 && errno == EINTR) {
        }
        if (slot.parked.load(std::memory_order_acquire)) return;
        const int64_t before = timed ? cpuNanoseconds(clock) : 0;
        std::this_thread::sleep_for(pause);
        if (!timed || pause < kLongestPause) {
            pause = std::min(pause * 2, kLongestPause);
            continue;
        }
        idle = cpuNanoseconds(clock) - before < kBusyNanoseconds ? idle + 1 : 0;
        if (idle >= kIdlePauses) return;
    }
}

}  // namespace

CodeRange codeRangeOf(const void* address) {
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0) return {};
    struct Search {
        const void* base;
        uintptr_t address;
        CodeRange found;
    } search{info.dli_fbase, reinterpret_cast<uintptr_t>(address), {}};
    dl_iterate_phdr(
        [](dl_phdr_info* object, size_t, void* data) {
            auto& search = *static_cast<Search*>(data);
            for (ElfW(Half) i = 0; i < object->dlpi_phnum; ++i) {
                const ElfW(Phdr)& header = object->dlpi_phdr[i];
                if (header.p_type != PT_LOAD || (header.p_flags & PF_X) == 0) continue;
                const uintptr_t begin = object->dlpi_addr + header.p_vaddr;
                const uintptr_t end = begin + header.p_memsz;
                if (search.address >= begin && search.address < end) {
                    search.found = {begin, end};
                    return 1;
                }
            }
            return 0;
        },
        &search);
    return search.found;
}

ThreadHandle currentThreadHandle() { return pthread_self(); }

void parkThread(ThreadHandle thread, const std::vector<CodeRange>& code, ParkCheck mayPark) {
    if (pthread_equal(thread, pthread_self()) != 0) return;
    installHandler();
    Slot* slot = nullptr;
    {
        const std::lock_guard lock(gSlotsMutex);
        for (Slot* entry = gSlots.load(std::memory_order_relaxed); entry != nullptr; entry = entry->next)
            if (pthread_equal(entry->thread, thread) != 0) return;  // already on its way
        slot = new Slot;  // never freed: the handler may look at it at any time
        slot->thread = thread;
        for (const CodeRange& range : code)
            if (range.end > range.begin && slot->codeCount < kRanges) slot->code[slot->codeCount++] = range;
        slot->mayPark = mayPark;
        sem_init(&slot->answered, 0, 0);
        slot->next = gSlots.load(std::memory_order_relaxed);
        gSlots.store(slot, std::memory_order_release);
    }
    std::thread([slot] { keepSending(*slot); }).detach();
}

bool threadParked(ThreadHandle thread) {
    for (const Slot* slot = gSlots.load(std::memory_order_acquire); slot != nullptr; slot = slot->next)
        if (pthread_equal(slot->thread, thread) != 0) return slot->parked.load(std::memory_order_acquire);
    return false;
}

}  // namespace Platform::os
