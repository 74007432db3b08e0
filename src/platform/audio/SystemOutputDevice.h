#pragma once
#include <cstdint>
#include <memory>

#include "platform/audio/OutputDevice.h"

namespace Platform::audio {

// The system's output through SDL; null when its audio cannot start (no driver).
std::unique_ptr<OutputDevice> createSystemOutputDevice();

// Whether the machine has a sound card the system's sound drivers can open
// (a card's control device in /dev/snd).
bool hasSoundCard();

// SDL's default audio device. Made by createSystemOutputDevice, which starts
// SDL's audio subsystem; it stops with the device.
class SystemOutputDevice : public OutputDevice {
public:
    ~SystemOutputDevice() override;
    Result open(uint32_t& channels, uint32_t& sampleRate, Mix mix) override;
    void close() override;

private:
    friend std::unique_ptr<OutputDevice> createSystemOutputDevice();
    SystemOutputDevice() = default;

    static void fill(void* device, uint8_t* stream, int bytes);

    uint32_t id_ = 0;
    uint32_t channels_ = 0;
    Mix mix_;  // set before the device starts, cleared after it closed
};

}  // namespace Platform::audio
