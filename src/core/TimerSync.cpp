/*
 * Wraps a platform waitable timer and turns a failed create, arm or cancel into a thrown
 * exception. Since the constructor throws too, the other methods only ever run on a timer that was
 * created.
 */
#include "core/TimerSync.h"

#include "core/Exception.h"

namespace Sync {

Timer::Timer() {
    if (Platform::failed(timer_.create()))
        throw System::lastErrorException("CreateWaitableTimer", "Sync::Timer::Timer");
}

void Timer::setInterval(uint32_t intervalMs) { setInterval(intervalMs, intervalMs); }

void Timer::setInterval(uint32_t dueMs, uint32_t intervalMs) {
    if (Platform::failed(timer_.set(dueMs, intervalMs)))
        throw System::lastErrorException("SetWaitableTimer", "Sync::Timer::setInterval");
}

void Timer::clear() {
    if (Platform::failed(timer_.cancel()))
        throw System::lastErrorException("CancelWaitableTimer", "Sync::Timer::clear");
}

}  // namespace Sync
