/*
 * Keeps the mutex open between calls; a failed open stores -1, so the same descriptor is tried
 * again.
 */
#include "plugin/host/EditorMutex.h"

#include "platform/os/Result.h"

namespace Plugin::Host {

bool EditorMutex::hold(int32_t handle) {
    if (handle != handle_) {
        mutex_.close();
        handle_ = Platform::succeeded(mutex_.open(handle)) ? handle : -1;
    }
    return handle_ >= 0 && mutex_.lock() != Platform::os::kWaitFailed;
}

}  // namespace Plugin::Host
