/*
 * Counts slots of a bounded resource: setMax creates the semaphore full, acquire and acquireFor
 * take one count each, and release gives counts back. A second setMax leaves the first bound in
 * place.
 */
#include "core/SemaphoreSync.h"

#include "core/Exception.h"

namespace Sync {

void Semaphore::setMax(uint32_t n) {
    if (semaphore_.valid()) return;
    if (Platform::failed(semaphore_.create(n, n)))
        throw System::lastErrorException("CreateSemaphore", "Sync::Semaphore::setMax");
}

void Semaphore::acquire() {
    if (semaphore_.wait(Platform::os::kInfinite) != Platform::os::kWaitObject0)
        throw System::lastErrorException("WaitForSingleObject", "Sync::Semaphore::acquire");
}

bool Semaphore::acquireFor(uint32_t timeoutMs) {
    const uint32_t result = semaphore_.wait(timeoutMs);
    // Running out of time is an ordinary result here; other outcomes than a signalled wait throw.
    if (result == Platform::os::kWaitTimeout) return false;
    if (result != Platform::os::kWaitObject0)
        throw System::lastErrorException("WaitForSingleObject", "Sync::Semaphore::acquireFor");
    return true;
}

// A release past the maximum is refused and changes nothing.
void Semaphore::release(uint32_t n) { (void)semaphore_.release(n); }

}  // namespace Sync
