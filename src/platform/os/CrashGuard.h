#pragma once
#include <cstdint>
#include <string>

// The crash guard around foreign code (plug-ins, codecs). A hardware fault
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL) raised on the calling thread while a
// guarded call runs returns control to the guard with what happened; outside
// a guard the signal keeps its previous action.
namespace Platform::os {

struct CrashInfo {
    void* address = nullptr;  // the faulting instruction
    uint32_t code = 0;        // Windows-style exception code (0xC0000005 access violation ...)
    std::string module;       // file name of the shared object holding the address, else "unknown"
};

inline constexpr uint32_t kAccessViolation = 0xC0000005u;
inline constexpr uint32_t kInPageError = 0xC0000006u;
inline constexpr uint32_t kIllegalInstruction = 0xC000001Du;
inline constexpr uint32_t kFloatDivideByZero = 0xC000008Eu;
inline constexpr uint32_t kFloatInvalidOperation = 0xC0000090u;
inline constexpr uint32_t kIntegerDivideByZero = 0xC0000094u;
inline constexpr uint32_t kIntegerOverflow = 0xC0000095u;

// Runs fn(context). Returns true when it returned normally, false when it
// faulted (info is filled). C++ exceptions thrown by fn pass through.
bool runGuarded(void (*fn)(void*), void* context, CrashInfo& info);

// File name (no folder) of the loaded shared object that holds the address,
// or "unknown".
std::string moduleNameOf(const void* address);

// What runs once when a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) reaches the process outside a guarded call, whether raised by a
// fault or sent by another process. The process is dying: the handler runs
// on an alternate stack of its own (for the thread that installed it), the
// fatal signals are back at their default action while it runs (a second
// fault ends the process at once), and an alarm ends a handler that has not
// returned within kFatalHandlerSeconds (a lock the dying thread held). Then
// the signal takes its previous course and ends the process. A signal that
// another process sends (kill) may land on a thread in the middle of any
// work, inside any lock: the handler then runs on a thread of its own that
// the first installation starts ("FatalSignal"), while the interrupted
// thread goes on and releases what it holds; then the signal takes its
// previous course.
using FatalSignalHandler = void (*)(int signal);
inline constexpr unsigned kFatalHandlerSeconds = 30;
// Installs the signal handlers now; returns the handler installed before.
FatalSignalHandler setFatalSignalHandler(FatalSignalHandler handler);

// Gives the calling thread a signal stack of its own (once; freed as the
// thread ends), large enough for the fatal handler to write a project: a
// thread whose own stack is exhausted still runs it. Every thread the
// program starts calls it first.
void useAlternateSignalStack();

class Event;
// SIGTERM, SIGHUP and SIGINT (logout, shutdown, kill, Ctrl+C in the terminal)
// ask the program to end. While an event is installed, the first of them only
// sets it: the owner, which waits on it in every loop of its UI thread, ends
// the program its own way. Asked again before that, the request stands: the
// signal is not taken further (a logout sends SIGHUP and SIGTERM at once).
// Without an event the signal takes its previous course (the default ends
// the process). Null puts the previous actions back. Returns the event
// installed before.
Event* setEndRequestEvent(Event* event);
// The signal that set the installed event, 0 while none has.
int endRequestSignal();

}  // namespace Platform::os
