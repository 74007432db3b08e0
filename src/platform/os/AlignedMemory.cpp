#include "platform/os/AlignedMemory.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace Platform::os {
namespace {

// Blocks of this size and more (frames, read-back images) are placed on huge
// page boundaries and offered to the kernel for huge pages: a 1080p frame is
// then a handful of page faults instead of two thousand when first touched.
constexpr size_t kHugePage = size_t{2} << 20;

}  // namespace

void* alignedAllocate(size_t size, size_t alignment) {
    if (alignment < sizeof(void*)) alignment = sizeof(void*);
    const bool huge = size >= kHugePage && alignment <= kHugePage;
    if (huge) alignment = kHugePage;
    void* memory = nullptr;
    // A zero request still gets its own aligned block, as callers expect a pointer.
    if (::posix_memalign(&memory, alignment, size == 0 ? alignment : size) != 0) return nullptr;
    // Only advice: where the kernel has no huge pages the block works as it is.
    if (huge) (void)::madvise(memory, size, MADV_HUGEPAGE);
    return memory;
}

void alignedFree(void* memory) { std::free(memory); }

void setUpHeap() { (void)::mallopt(M_ARENA_MAX, 1); }

void startWithHugePageHeap(char** argv) {
    constexpr const char* kName = "GLIBC_TUNABLES";
    constexpr const char* kSetting = "glibc.malloc.hugetlb=1";
    const char* current = std::getenv(kName);
    // Already restarted, or a setting of the user's own: leave it.
    if (argv == nullptr || argv[0] == nullptr || (current && std::strstr(current, "glibc.malloc.hugetlb"))) return;
    const std::string value = current && *current ? std::string(current) + ":" + kSetting : std::string(kSetting);
    // The program's own path, so that it keeps its name among the processes.
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof path - 1) return;
    path[length] = '\0';
    if (::setenv(kName, value.c_str(), 1) != 0) return;
    ::execv(path, argv);
    // Not restarted: the setting stays for the processes this one starts.
}

}  // namespace Platform::os
