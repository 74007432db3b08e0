#pragma once
#include <cstddef>

// Memory aligned for vector instructions.
namespace Platform::os {

// Null when the memory cannot be had; alignment is a power of two.
void* alignedAllocate(size_t size, size_t alignment);
void alignedFree(void* memory);

// Sets up the C heap before the program starts its threads:
// - one arena for every thread. The C library offers only its first arena
//   to the kernel for huge pages (startWithHugePageHeap below); the arenas
//   it makes for other threads stay in 4 KB pages unless the system gives
//   huge pages to every mapping. With an arena per thread a frame of a quiet
//   play cost 4-8 % more CPU, in every thread, the GPU rasterizer's
//   included, and the same as with one arena where the system gave huge
//   pages everywhere; an export's peak was the same either way. The price of
//   one arena: a thread preempted inside the allocator holds up every thread
//   that allocates. The audio library's ALSA device watcher runs at the
//   lowest priority and allocates every five seconds, so where other work in
//   the program's own session keeps every core busy the editor can stand for
//   a second or two behind it.
// The thresholds at which blocks are mapped of their own and freed memory
// is given back stay the C library's, which follow the sizes freed: fixed
// at 32 MB, every frame-sized block came from the one heap, where frames,
// read-back rows and decoder buffers of different sizes left holes between
// them, and an export's peak grew by a tenth (480 MB against 440 MB).
void setUpHeap();

// Asks the C library, before anything else runs, to back the heap's large
// blocks with huge pages, by starting the program once more with that setting
// when it was started without it. A 1080p working frame is 16 MB: in 4 KB pages
// the first frames of an export take a hundred thousand page faults, which cost
// a third of a short export's time in a virtual machine. Call it first thing
// in main, before any thread starts; where the restart fails the program goes
// on as it was started.
void startWithHugePageHeap(char** argv);

}  // namespace Platform::os
