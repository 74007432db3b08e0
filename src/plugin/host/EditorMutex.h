#pragma once
#include <cstdint>

#include "platform/os/ProcessMutex.h"

namespace Plugin::Host {

// The editor's mutex, held by a host while a plug-in's settings show, so
// that the editor waits for them. Its descriptor is inherited once, so it
// stays open for the next settings the editor asks for.
class EditorMutex {
public:
    // Takes the mutex the editor names by its descriptor; false when it
    // cannot be opened or taken.
    bool hold(int32_t handle);
    void release() { mutex_.unlock(); }

private:
    Platform::os::ProcessMutex mutex_;
    int32_t handle_ = -1;
};

}  // namespace Plugin::Host
