#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/os/Result.h"

namespace Platform::audio {

// Where an engine's mix is played: the system's sound output, or a device of
// the caller's that asks for the mix on its own clock (a test's, say). The
// device asks for samples from a thread of its choosing, one call at a time.
class OutputDevice {
public:
    // Adds the mix into out: frames of interleaved float samples, as many
    // channels as opened, which the device zeroed.
    using Mix = std::function<void(float* out, uint32_t frames)>;

    virtual ~OutputDevice() = default;
    // Opens the device with the channels and rate wanted (0: its own choice),
    // writes what it opened and starts asking for the mix.
    virtual Result open(uint32_t& channels, uint32_t& sampleRate, Mix mix) = 0;
    // Once it returns, the mix is no longer asked for. Nothing when closed.
    virtual void close() = 0;
};

}  // namespace Platform::audio
