/*
 * Creates engines and lets their voices be made, mixed and ended under one mutex. The device, once
 * opened through createMasteringVoice, calls mix on its own thread, and mix has each source voice
 * add its samples into the device's buffer. A source voice can be created only while there is a
 * mastering voice, so that one comes first. Ending the mastering voice closes the device and
 * leaves the sources in place.
 */
#include "platform/audio/Engine.h"

#include <cerrno>

#include "platform/audio/MasteringVoice.h"
#include "platform/audio/SourceVoice.h"
#include "platform/audio/SystemOutputDevice.h"

namespace Platform::audio {
namespace {

constexpr uint32_t kMaxChannels = 8;

}  // namespace

// Replaces an engine the caller already held; on a null device that one is left as it was.
Result createEngine(std::unique_ptr<Engine>& engine, std::unique_ptr<OutputDevice> device) {
    if (!device) return kInvalidArg;
    engine.reset(new Engine(std::move(device)));
    return kOk;
}

Result createEngine(std::unique_ptr<Engine>& engine, uint32_t, uint32_t) {
    std::unique_ptr<OutputDevice> device = createSystemOutputDevice();
    if (!device) return resultFromSystemError(ENODEV);
    return createEngine(engine, std::move(device));
}

Result createEngineWithVersionInfo(std::unique_ptr<Engine>& engine, uint32_t flags, uint32_t processor, uint32_t) {
    return createEngine(engine, flags, processor);
}

const Library* loadLibrary() {
    // The member's type picks the three-argument overload of createEngine.
    static const Library library{&createEngineWithVersionInfo, &createEngine};
    return &library;
}

Engine::Engine(std::unique_ptr<OutputDevice> device) : device_(std::move(device)) {}

Engine::~Engine() {
    // The device is closed first, so mix can no longer run over the sources cleared below.
    destroyMaster();
    Platform::os::MutexLock lock(mutex_);
    sources_.clear();
}

Result Engine::createMasteringVoice(MasteringVoice** voice, uint32_t channels, uint32_t sampleRate) {
    if (voice == nullptr) return kInvalidArg;
    *voice = nullptr;
    // Zero passes both tests and leaves the choice to the device; a rate of 999 is refused.
    if (channels > kMaxChannels || (sampleRate != 0 && (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate)))
        return kInvalidArg;
    {
        Platform::os::MutexLock lock(mutex_);
        if (master_) return kInvalidCall;
    }
    // The device may ask for the mix as soon as it is open: the voice is
    // there first, silent until it has the format the device opened.
    uint32_t openedChannels = channels;
    uint32_t openedRate = sampleRate;
    auto made = std::unique_ptr<MasteringVoice>(new MasteringVoice(*this, 0, 0));
    MasteringVoice* master = made.get();
    {
        Platform::os::MutexLock lock(mutex_);
        master_ = std::move(made);
    }
    const Result opened = device_->open(openedChannels, openedRate, [this](float* out, uint32_t frames) {
        mix(out, frames);
    });
    Platform::os::MutexLock lock(mutex_);
    if (failed(opened)) {
        // Without this a second attempt would be refused with kInvalidCall.
        master_.reset();
        return opened;
    }
    master->channels_ = openedChannels;
    master->sampleRate_ = openedRate;
    *voice = master;
    return kOk;
}

Result Engine::createSourceVoice(SourceVoice** voice, const WaveFormat& format) {
    if (voice == nullptr) return kInvalidArg;
    *voice = nullptr;
    // frameAt steps through raw floats by these numbers, so they must agree: stereo needs a
    // blockAlign of 2 * 4 = 8.
    if (format.formatTag != kFormatIeeeFloat || format.bitsPerSample != 32 || format.channels < 1 ||
        format.channels > 2 || format.blockAlign != format.channels * 4 || format.samplesPerSec < kMinSampleRate ||
        format.samplesPerSec > kMaxSampleRate)
        return kInvalidArg;
    Platform::os::MutexLock lock(mutex_);
    if (!master_) return kInvalidCall;
    sources_.push_back(std::unique_ptr<SourceVoice>(new SourceVoice(*this, format)));
    *voice = sources_.back().get();
    return kOk;
}

void Engine::mix(float* out, uint32_t frames) {
    Platform::os::MutexLock lock(mutex_);
    // Zero channels means the device is still being opened; out stays as it came.
    if (!master_ || master_->channels_ == 0) return;
    const uint32_t channels = master_->channels_;
    for (const auto& source : sources_) {
        source->engine_.mutex_.assertHeld();  // every source is this engine's
        source->mixInto(out, frames, channels, master_->sampleRate_);
    }
}

void Engine::destroyMaster() {
    {
        Platform::os::MutexLock lock(mutex_);
        if (!master_) return;
    }
    // Outside the lock: closing waits for the device's thread, which takes it.
    device_->close();
    Platform::os::MutexLock lock(mutex_);
    master_.reset();
}

void Engine::destroySource(SourceVoice* voice) {
    Platform::os::MutexLock lock(mutex_);
    // Erased under the lock, so mix is never halfway through the voice being deleted.
    std::erase_if(sources_, [voice](const std::unique_ptr<SourceVoice>& v) { return v.get() == voice; });
}

}  // namespace Platform::audio
