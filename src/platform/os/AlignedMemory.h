#pragma once
#include <cstddef>

// Memory aligned for vector instructions.
namespace Platform::os {

// Null when the memory cannot be had; alignment is a power of two.
void* alignedAllocate(size_t size, size_t alignment);
void alignedFree(void* memory);

// Sets up the C heap before the program starts its threads:
// - one arena for every thread. With an arena per thread, the frames and
//   decoder buffers that one thread allocates and another frees leave holes
//   that keep the process growing for the first minute of an export; with
//   one, it stays at its first size.
// - blocks up to 32 MB (a 1080p working frame is 16 MB) come from the heap,
//   and up to 32 MB freed at its top stays there for the next frames. By
//   default the C library gives such memory back at once and the next frame
//   faults it in again, zeroed: an export of 1080p frames took three times
//   the page faults and a tenth more CPU.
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
