/*
 * Keeps two process-wide atomic counters, a generation that each raise moves on and the number of
 * living holds. Relaxed order is enough because the counters publish no other data.
 */
#include "core/StopRequest.h"

#include <atomic>

namespace System {

namespace {

std::atomic<uint64_t> gGeneration{0};
std::atomic<int32_t> gHolds{0};

}  // namespace

void StopRequest::raise() { gGeneration.fetch_add(1, std::memory_order_relaxed); }

StopRequest::Hold::Hold() {
    gHolds.fetch_add(1, std::memory_order_relaxed);
    raise();
}

StopRequest::Hold::~Hold() { gHolds.fetch_sub(1, std::memory_order_relaxed); }

uint64_t StopRequest::generation() { return gGeneration.load(std::memory_order_relaxed); }

bool StopRequest::held() { return gHolds.load(std::memory_order_relaxed) > 0; }

}  // namespace System
