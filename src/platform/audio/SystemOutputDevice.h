#pragma once
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/audio/OutputDevice.h"

namespace Platform::audio {

// The system's output through SDL; null when its audio cannot start (no driver).
std::unique_ptr<OutputDevice> createSystemOutputDevice();

// SDL's default audio device. Made by createSystemOutputDevice, which starts
// SDL's audio subsystem; it stops with the device, and as soon as the device
// fails to open. Started, the subsystem keeps a thread of its own that looks
// for new devices every few seconds (with the system's ALSA driver), at the
// lowest priority, allocating from the heap every thread of the program
// shares: on a busy machine it waits seconds for a core while holding the
// heap's lock, and every thread of the program waits with it. A machine
// without a sound output would keep it for nothing: the subsystem starts
// again at each attempt to open.
class SystemOutputDevice : public OutputDevice {
public:
    ~SystemOutputDevice() override;
    Result open(uint32_t& channels, uint32_t& sampleRate, Mix mix) override;
    void close() override;

    // Waits until the subsystem stopped after a failed open is down (it stops
    // on a thread of its own: its device watcher may take a while to end).
    void settle();

private:
    friend std::unique_ptr<OutputDevice> createSystemOutputDevice();
    SystemOutputDevice() = default;

    static void fill(void* device, uint8_t* stream, int bytes);

    bool started_ = false;  // the subsystem is started for this device
    std::thread stopping_;  // stops it after a failed open
    uint32_t id_ = 0;
    uint32_t channels_ = 0;
    Mix mix_;  // set before the device starts, cleared after it closed
};

}  // namespace Platform::audio
