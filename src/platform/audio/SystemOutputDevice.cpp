#include "platform/audio/SystemOutputDevice.h"

#include <SDL.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/os/CrashGuard.h"

namespace Platform::audio {
namespace {

constexpr uint32_t kDefaultChannels = 2;
constexpr uint32_t kDefaultRate = 48000;
constexpr uint16_t kDeviceFrames = 1024;

// The sound servers, the only outputs a machine without a sound card has.
constexpr const char* kServerDrivers = "pulseaudio,pipewire";

}  // namespace

bool hasSoundCard() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", error))
        if (std::string_view(entry.path().filename().c_str()).starts_with("controlC")) return true;
    return false;
}

std::unique_ptr<OutputDevice> createSystemOutputDevice() {
    // Audio only; SDL must leave the process's signal handling alone.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Without a sound card only a sound server can play. SDL's ALSA driver
    // would start (and open nothing), and it looks for new devices from a
    // thread of its own at the lowest priority that allocates from the heap
    // every thread shares: on a busy machine that thread, preempted in the
    // heap, stood every thread of the editor for up to a second at a time.
    // A driver named in SDL_AUDIODRIVER is used as asked.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, hasSoundCard() ? nullptr : kServerDrivers);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    return std::unique_ptr<OutputDevice>(new SystemOutputDevice());
}

SystemOutputDevice::~SystemOutputDevice() {
    close();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Result SystemOutputDevice::open(uint32_t& channels, uint32_t& sampleRate, Mix mix) {
    if (id_ != 0) return kInvalidArg;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(sampleRate != 0 ? sampleRate : kDefaultRate);
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(channels != 0 ? channels : kDefaultChannels);
    want.samples = kDeviceFrames;
    want.callback = &SystemOutputDevice::fill;
    want.userdata = this;
    int allowed = 0;
    if (sampleRate == 0) allowed |= SDL_AUDIO_ALLOW_FREQUENCY_CHANGE;
    if (channels == 0) allowed |= SDL_AUDIO_ALLOW_CHANNELS_CHANGE;
    SDL_AudioSpec have{};
    // Opened paused: the callback starts only after the mix is in place.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, allowed);
    if (device == 0) return resultFromSystemError(ENODEV);
    id_ = device;
    channels_ = have.channels;
    mix_ = std::move(mix);
    channels = have.channels;
    sampleRate = static_cast<uint32_t>(have.freq);
    SDL_PauseAudioDevice(device, 0);
    return kOk;
}

void SystemOutputDevice::close() {
    if (id_ == 0) return;
    // Waits for the device's thread to leave the callback.
    SDL_CloseAudioDevice(id_);
    id_ = 0;
    mix_ = nullptr;
}

void SystemOutputDevice::fill(void* user, uint8_t* stream, int bytes) {
    // The device's thread is the audio library's: it gets its signal stack
    // with the first call (at once on every later one).
    os::useAlternateSignalStack();
    auto* self = static_cast<SystemOutputDevice*>(user);
    std::memset(stream, 0, static_cast<size_t>(bytes));
    const auto frames = static_cast<uint32_t>(bytes) / static_cast<uint32_t>(sizeof(float) * self->channels_);
    self->mix_(reinterpret_cast<float*>(stream), frames);
}

}  // namespace Platform::audio
