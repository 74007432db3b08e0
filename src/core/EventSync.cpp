/*
 * Wraps the platform event so that a failed creation or wait becomes an exception naming the
 * system call, which leaves callers of a timed wait just two outcomes to handle.
 */
#include "core/EventSync.h"

#include "core/Exception.h"

namespace Sync {

Event::Event() {
    if (Platform::failed(event_.create(true, false)))
        throw System::lastErrorException("CreateEvent", "Sync::Event::Event");
}

// Setting or resetting a created event does not fail.
void Event::set() { (void)event_.set(); }
void Event::reset() { (void)event_.reset(); }

void Event::wait() {
    if (event_.wait(Platform::os::kInfinite) != Platform::os::kWaitObject0)
        throw System::lastErrorException("WaitForSingleObject", "Sync::Event::wait");
}

bool Event::waitFor(uint32_t limitMs) {
    const uint32_t result = event_.wait(limitMs);
    // The time-out is an ordinary answer, so it is sorted out before the test that throws.
    if (result == Platform::os::kWaitTimeout) return false;
    if (result != Platform::os::kWaitObject0)
        throw System::lastErrorException("WaitForSingleObject", "Sync::Event::waitFor");
    return true;
}

}  // namespace Sync
