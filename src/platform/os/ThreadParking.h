#pragma once
#include <cstdint>
#include <thread>
#include <vector>

// A thread left to code that never returns (a task given up) is stopped for
// good where it stands, so that it takes no processor time: a signal goes to
// it until it is found running in the code given, with no hold of its own in
// place, and there it waits for good. The code given must hold no lock that
// anything else waits for.
namespace Platform::os {

// Executable addresses from begin up to end.
struct CodeRange {
    uintptr_t begin = 0;
    uintptr_t end = 0;
};
// The executable code of the shared library (or program) that holds the
// address; empty when none does.
CodeRange codeRangeOf(const void* address);

// Asked on the thread, inside the signal handler, once it runs in the code
// given: whether it may wait there for good. It may only read what belongs
// to the thread (it must be async-signal-safe).
using ParkCheck = bool (*)();
using ThreadHandle = std::thread::native_handle_type;

ThreadHandle currentThreadHandle();
// Signals the thread from a helper and returns: once, and again only after
// the thread's handler found it outside the code given, until it is parked
// there, or until it takes no processor time of its own accord (it waits).
// Never the calling thread.
void parkThread(ThreadHandle thread, const std::vector<CodeRange>& code, ParkCheck mayPark);
// Whether the thread was parked.
bool threadParked(ThreadHandle thread);

}  // namespace Platform::os
