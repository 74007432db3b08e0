/*
 * Plays float samples through the audio engine and compares what reaches the device with values
 * worked out in the test. Most tests build an Output, whose disk-driver device writes to a file:
 * they queue buffers on source voices, start them, poll until the queue is empty and then close
 * the device, since the file is complete only after that. Two later tests hand the engine a device
 * of their own instead, one driven by a counter and one that refuses to open. The buffers point
 * into vectors owned by the test, which stay alive until playback is over.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DiskAudio.h"
#include "platform/audio/Audio.h"
#include "platform/audio/SystemOutputDevice.h"
#include "support/ClockedAudioDevice.h"
#include "support/ThreadNames.h"

using namespace Platform::audio;
using Platform::kOk;

namespace {

// The derived fields have to agree with each other: stereo at 48000 Hz gives 8 bytes a frame and
// 384000 bytes a second. The refusal test spoils blockAlign alone and expects the voice to be
// turned down.
WaveFormat floatFormat(uint32_t rate, uint16_t channels = 2) {
    WaveFormat f;
    f.formatTag = kFormatIeeeFloat;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.blockAlign = static_cast<uint16_t>(channels * 4);
    f.avgBytesPerSec = rate * f.blockAlign;
    f.bitsPerSample = 32;
    return f;
}

// Stereo frames that are never zero: left (start + i + 1) / 1024, right its negative.
std::vector<float> ramp(size_t frames, size_t start = 0) {
    // No frame may be zero because DiskAudio::sound() trims zero samples at both ends and would
    // eat into the tone. Dividing by 1024 keeps the values exact in a float, so tests can compare
    // with EXPECT_EQ. A start continues an earlier ramp: ramp(1500, 700) begins at 701 / 1024,
    // right after the last frame of ramp(700).
    std::vector<float> v;
    for (size_t i = 0; i < frames; ++i) {
        const float x = static_cast<float>(start + i + 1) / 1024.0f;
        v.insert(v.end(), {x, -x});
    }
    return v;
}

// Borrows the samples without copying them, so the vector has to outlive the use of the buffer; do
// not pass a temporary. The size is in bytes: one stereo frame of two floats gives 8.
Buffer bufferOf(const std::vector<float>& samples) {
    Buffer b;
    b.audioBytes = static_cast<uint32_t>(samples.size() * sizeof(float));
    b.audioData = reinterpret_cast<const uint8_t*>(samples.data());
    return b;
}

// Reads only the queue length. Tests that also check samplesPlayed call getState with 0 in place
// of this flag.
uint32_t queued(const SourceVoice* voice) {
    VoiceState state;
    voice->getState(state, kVoiceNoSamplesPlayed);
    return state.buffersQueued;
}

// An engine with its device on the disk driver.
struct Output {
    // Declared before the engine on purpose: its constructor sets SDL's variables before
    // createEngine runs, and members are destroyed in reverse order, so the folder is removed only
    // after the engine is gone.
    DiskAudio disk;
    std::unique_ptr<Engine> engine;
    MasteringVoice* master = nullptr;
    // Zero for channels and rate leaves the choice to the engine. A constructor cannot use ASSERT,
    // so a failure here is recorded and master stays null for the test to notice.
    explicit Output(uint32_t channels = 0, uint32_t rate = 0) {
        EXPECT_EQ(kOk, createEngine(engine, 0, 1));
        if (engine) {
            EXPECT_EQ(kOk, engine->createMasteringVoice(&master, channels, rate));
        }
    }
    // Returns null after a recorded failure, because ASSERT does not work in a function that
    // returns a value.
    SourceVoice* voice(uint32_t rate, uint16_t channels = 2) {
        SourceVoice* v = nullptr;
        EXPECT_EQ(kOk, engine->createSourceVoice(&v, floatFormat(rate, channels)));
        return v;
    }
    // Closes the device, so that the file holds everything played.
    std::vector<float> close() {
        // Destroying the mastering voice closes the device, so call this once and do not use
        // master afterwards. Trimming the silence makes the result independent of how long the
        // device ran before and after the sound.
        master->destroyVoice();
        return disk.sound();
    }
};

TEST(AudioEngine, DefaultDeviceIsStereoFloatAt48000) {
    Output out;
    ASSERT_NE(nullptr, out.master);
    VoiceDetails details;
    out.master->getVoiceDetails(details);
    EXPECT_EQ(2u, details.inputChannels);
    EXPECT_EQ(48000u, details.inputSampleRate);
}

// The three parts hold 700 + 1500 + 333 = 2533 frames and continue one another, so played in order
// they equal ramp(2533). A gap, a repeat or a swapped buffer shows up as a mismatch.
TEST(AudioEngine, PlaysQueuedBuffersInOrderAtTheVoiceVolume) {
    const std::vector<float> parts[] = {ramp(700), ramp(1500, 700), ramp(333, 2200)};
    const std::vector<float> all = ramp(2533);
    // Powers of two keep the products exact, which allows an exact comparison. At volume 0 the
    // whole output is silence, which sound() trims to nothing, so the expected vector stays empty.
    for (float volume : {1.0f, 0.5f, 0.25f, 0.0f}) {
        Output out;
        SourceVoice* voice = out.voice(48000);
        ASSERT_NE(nullptr, voice);
        for (const auto& part : parts) ASSERT_EQ(kOk, voice->submitSourceBuffer(bufferOf(part)));
        ASSERT_EQ(kOk, voice->setVolume(volume));
        float got = -1;
        voice->getVolume(got);
        EXPECT_EQ(volume, got);
        EXPECT_EQ(3u, queued(voice));
        ASSERT_EQ(kOk, voice->start());
        ASSERT_TRUE(DiskAudio::waitFor([&] { return queued(voice) == 0; })) << volume;
        VoiceState state;
        voice->getState(state, 0);
        // Counts frames, not floats: the 2533 stereo frames hold 5066 samples.
        EXPECT_EQ(2533u, state.samplesPlayed);
        std::vector<float> want;
        if (volume != 0.0f)
            for (float x : all) want.push_back(x * volume);
        EXPECT_EQ(want, out.close()) << volume;
    }
}

// Output frame j is read at input position j * rate / 48000, and output goes on while that
// position lies inside the 999 input frames. The count is therefore 999 * 48000 / rate rounded up:
// 499.5 becomes 500 at 96000 Hz, and 1498.5 becomes 1499 at 32000 Hz.
TEST(AudioEngine, ResamplesLinearlyToTheDeviceRate) {
    struct Case {
        uint32_t rate;
        size_t frames;  // output frames of 999 input frames
    };
    const std::vector<float> input = ramp(999);
    for (const Case c : {Case{48000, 999}, Case{24000, 1998}, Case{96000, 500}, Case{32000, 1499}}) {
        Output out;
        SourceVoice* voice = out.voice(44100);
        ASSERT_NE(nullptr, voice);
        // The voice is made at 44100 Hz and changed before anything is queued, so the results show
        // that the new rate is the one used.
        ASSERT_EQ(kOk, voice->setSourceSampleRate(c.rate));
        VoiceDetails details;
        voice->getVoiceDetails(details);
        EXPECT_EQ(c.rate, details.inputSampleRate);
        ASSERT_EQ(kOk, voice->submitSourceBuffer(bufferOf(input)));
        ASSERT_EQ(kOk, voice->start());
        ASSERT_TRUE(DiskAudio::waitFor([&] { return queued(voice) == 0; })) << c.rate;
        const std::vector<float> got = out.close();
        ASSERT_EQ(2 * c.frames, got.size()) << c.rate;
        const double step = c.rate / 48000.0;
        for (size_t j = 0; j < c.frames; ++j) {
            const double p = j * step;
            const size_t i = static_cast<size_t>(p);
            const double f = p - i;
            // The last input frame has no successor and is held instead. At 24000 Hz, output frame
            // 1997 lies at position 998.5, so both neighbours are 999 / 1024. Inside the ramp,
            // frame 1 at 32000 Hz lies at 0.667 and gives about 1.667 / 1024.
            const double next = i + 1 < 999 ? (i + 2) / 1024.0 : (i + 1) / 1024.0;
            const double want = (i + 1) / 1024.0 + (next - (i + 1) / 1024.0) * f;
            ASSERT_NEAR(want, got[2 * j], 1e-5) << c.rate << " frame " << j;
            ASSERT_NEAR(-want, got[2 * j + 1], 1e-5) << c.rate << " frame " << j;
        }
    }
}

TEST(AudioEngine, MonoVoicesAndMonoDevicesShareTheChannels) {
    {
        // A mono device gets the average of left and right: (0.5 + 0.25) / 2 = 0.375 and (-1.0 +
        // 0.5) / 2 = -0.25.
        Output out(1, 48000);
        SourceVoice* voice = out.voice(48000);
        const std::vector<float> frames{0.5f, 0.25f, -1.0f, 0.5f};
        ASSERT_EQ(kOk, voice->submitSourceBuffer(bufferOf(frames)));
        ASSERT_EQ(kOk, voice->start());
        ASSERT_TRUE(DiskAudio::waitFor([&] { return queued(voice) == 0; }));
        EXPECT_EQ((std::vector<float>{0.375f, -0.25f}), out.close());
    }
    {
        // A mono voice on the default stereo device is copied to both channels at full level, not
        // halved.
        Output out;
        SourceVoice* voice = out.voice(48000, 1);
        const std::vector<float> samples{0.5f, -0.75f};
        ASSERT_EQ(kOk, voice->submitSourceBuffer(bufferOf(samples)));
        ASSERT_EQ(kOk, voice->start());
        ASSERT_TRUE(DiskAudio::waitFor([&] { return queued(voice) == 0; }));
        EXPECT_EQ((std::vector<float>{0.5f, 0.5f, -0.75f, -0.75f}), out.close());
    }
}

TEST(AudioEngine, StoppedVoiceKeepsItsBuffersAndFlushEmptiesTheQueue) {
    Output out;
    SourceVoice* held = out.voice(48000);
    SourceVoice* playing = out.voice(48000);
    // The played ramp starts at 5001 / 1024, far above the held one, which ends at 500 / 1024, so
    // held samples leaking into the output cannot pass for the expected ones.
    const std::vector<float> heldSound = ramp(500), playedSound = ramp(800, 5000);
    ASSERT_EQ(kOk, held->submitSourceBuffer(bufferOf(heldSound)));
    ASSERT_EQ(kOk, held->start());
    ASSERT_EQ(kOk, held->stop());
    ASSERT_EQ(kOk, playing->submitSourceBuffer(bufferOf(playedSound)));
    ASSERT_EQ(kOk, playing->start());
    // Both voices are mixed in the same passes of the device.
    ASSERT_TRUE(DiskAudio::waitFor([&] { return queued(playing) == 0; }));
    // By now the device has drained the other voice, so the held one would have lost its buffer
    // too if stop() had not kept it out of the mix.
    VoiceState state;
    held->getState(state, 0);
    EXPECT_EQ(1u, state.buffersQueued);
    EXPECT_EQ(0u, state.samplesPlayed);

    // A flush takes every buffer, also from a started voice.
    ASSERT_EQ(kOk, held->start());
    ASSERT_EQ(kOk, held->flushSourceBuffers());
    EXPECT_EQ(0u, queued(held));
    held->destroyVoice();
    const std::vector<float> got = out.close();
    // The held voice may have begun before the flush: its sound, if any, follows.
    ASSERT_GE(got.size(), playedSound.size());
    EXPECT_EQ(playedSound, std::vector<float>(got.begin(), got.begin() + static_cast<long>(playedSound.size())));
}

TEST(AudioEngine, RefusesWhatAVoiceCannotTake) {
    Output out;
    SourceVoice* voice = out.voice(48000);
    ASSERT_NE(nullptr, voice);
    // One float stereo frame is 8 bytes. Three floats make 12, a frame and a half.
    const std::vector<float> frame(2, 0.5f), odd(3, 0.5f);
    struct Case {
        const char* what;
        std::function<Platform::Result()> call;
        Platform::Result want;
    };
    // Shared by the cases and not reset between them: both must still be null after each refusal,
    // so a call that fails but hands out a voice is caught.
    SourceVoice* made = nullptr;
    MasteringVoice* second = nullptr;
    // Starts from a format that is accepted and lets the case spoil it, so the refusal comes from
    // that change.
    auto withFormat = [&](auto change) {
        WaveFormat f = floatFormat(48000);
        change(f);
        return out.engine->createSourceVoice(&made, f);
    };
    const Case cases[] = {
        {"PCM voice",
         [&] {
             // The size fields are changed along with the tag, 2 channels * 2 bytes = 4, so that
             // this is a consistent 16-bit format refused for being PCM.
             return withFormat([](WaveFormat& f) {
                 f.formatTag = 1;
                 f.bitsPerSample = 16;
                 f.blockAlign = 4;
             });
         },
         Platform::kInvalidArg},
        {"rate below", [&] { return withFormat([](WaveFormat& f) { f.samplesPerSec = 999; }); }, Platform::kInvalidArg},
        {"rate above", [&] { return withFormat([](WaveFormat& f) { f.samplesPerSec = 200001; }); },
         Platform::kInvalidArg},
        {"frame size", [&] { return withFormat([](WaveFormat& f) { f.blockAlign = 4; }); }, Platform::kInvalidArg},
        {"six channels",
         [&] {
             // The frame size follows the channel count, 6 * 4 = 24, which leaves the number of
             // channels as the only reason to refuse.
             return withFormat([](WaveFormat& f) {
                 f.channels = 6;
                 f.blockAlign = 24;
             });
         },
         Platform::kInvalidArg},
        {"second device", [&] { return out.engine->createMasteringVoice(&second); }, kInvalidCall},
        {"device rate", [&] { return out.engine->createMasteringVoice(&second, 2, 500); }, Platform::kInvalidArg},
        {"empty buffer",
         [&] {
             return voice->submitSourceBuffer(Buffer{0, reinterpret_cast<const uint8_t*>(frame.data())});
         },
         Platform::kInvalidArg},
        {"no data",
         [&] {
             // Eight bytes are a whole stereo frame, so only the null pointer is wrong.
             return voice->submitSourceBuffer(Buffer{8, nullptr});
         },
         Platform::kInvalidArg},
        {"part of a frame", [&] { return voice->submitSourceBuffer(bufferOf(odd)); }, Platform::kInvalidArg},
        {"volume NaN", [&] { return voice->setVolume(NAN); }, Platform::kInvalidArg},
        {"rate 0", [&] { return voice->setSourceSampleRate(0); }, Platform::kInvalidArg},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.want, c.call()) << c.what;
        EXPECT_EQ(nullptr, made) << c.what;
        EXPECT_EQ(nullptr, second) << c.what;
    }
    // The refused buffers must not have entered the queue, or the count up to the limit below
    // would be off.
    EXPECT_EQ(0u, queued(voice));
    // At most 64 buffers wait on a voice.
    for (uint32_t i = 0; i < kMaxQueuedBuffers; ++i) ASSERT_EQ(kOk, voice->submitSourceBuffer(bufferOf(frame)));
    // The voice was not started, so nothing drains the queue and the next buffer is one too many.
    // The refusal leaves the count as it was.
    EXPECT_EQ(kInvalidCall, voice->submitSourceBuffer(bufferOf(frame)));
    EXPECT_EQ(kMaxQueuedBuffers, queued(voice));
    // No source voice without a device.
    out.master->destroyVoice();
    EXPECT_EQ(kInvalidCall, out.engine->createSourceVoice(&made, floatFormat(48000)));
    EXPECT_EQ(nullptr, made);
}

TEST(AudioEngine, MissingDriverOrDeviceFails) {
    const Platform::Result noDevice = Platform::resultFromSystemError(ENODEV);
    {
        DiskAudio disk;
        // Has to come after DiskAudio, whose constructor sets the driver to "disk". Its destructor
        // then clears the variable for the next block.
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        std::unique_ptr<Engine> engine;
        EXPECT_EQ(noDevice, createEngine(engine, 0, 1));
        EXPECT_EQ(nullptr, engine);
    }
    {
        DiskAudio disk;
        // The folder "missing" is not created, so the driver starts but its file cannot be opened.
        // The error therefore comes from createMasteringVoice, not from createEngine.
        setenv("SDL_DISKAUDIOFILE", (disk.folder() / "missing" / "played.raw").c_str(), 1);
        std::unique_ptr<Engine> engine;
        ASSERT_EQ(kOk, createEngine(engine, 0, 1));
        MasteringVoice* master = nullptr;
        EXPECT_EQ(noDevice, engine->createMasteringVoice(&master));
        EXPECT_EQ(nullptr, master);
        // The engine still works once a device can be opened.
        setenv("SDL_DISKAUDIOFILE", (disk.folder() / "played.raw").c_str(), 1);
        EXPECT_EQ(kOk, engine->createMasteringVoice(&master));
        EXPECT_NE(nullptr, master);
    }
    const Library* library = loadLibrary();
    ASSERT_NE(nullptr, library);
    EXPECT_NE(nullptr, library->createWithVersionInfo);
    EXPECT_NE(nullptr, library->create);
}

// ALSA's driver would start on a machine without a sound card and open
// nothing, with its device watcher running at the lowest priority for the
// whole session: only the sound servers are tried there.
TEST(AudioEngine, WithoutASoundCardTheSystemsDeviceDriverIsNotStarted) {
    if (hasSoundCard()) GTEST_SKIP() << "this machine has a sound card";
    DiskAudio disk;  // the variables restored after
    unsetenv("SDL_AUDIODRIVER");
    std::unique_ptr<OutputDevice> made = createSystemOutputDevice();
    // Null is a valid outcome here, when no sound server answers. Only a device that was made has
    // a driver to check.
    if (made != nullptr) {
        const char* driver = SDL_GetCurrentAudioDriver();
        ASSERT_NE(nullptr, driver);
        EXPECT_NE(std::string("alsa"), driver);
    }
    // Looks at the threads as well, since a driver that was tried and given up could leave its
    // watcher running without being the current driver.
    const auto names = threadNames();
    EXPECT_TRUE(std::find(names.begin(), names.end(), "SDLHotplugALSA") == names.end()) << "ALSA's device watcher runs";
    // SDL has one current audio driver at a time, so the first device goes before another driver
    // is asked for.
    made.reset();
    // A driver named is used as asked.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    made = createSystemOutputDevice();
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(std::string("dummy"), SDL_GetCurrentAudioDriver());
}

}  // namespace

namespace {

// A device that refuses to open, as one that is busy does.
class RefusingDevice : public OutputDevice {
public:
    // Fails without touching the rate or channel arguments and without calling the mix.
    Platform::Result open(uint32_t&, uint32_t&, Mix) override { return Platform::resultFromSystemError(EBUSY); }
    void close() override {}
};

TEST(AudioEngine, AGivenDevicePlaysTheMixOnlyWhenItAsksForIt) {
    int64_t counter = 0;
    // The counter stands in for time at 1000 ticks a second. It is captured by reference, so
    // adding to it moves the device's clock and the test needs no waiting.
    auto made = std::make_unique<ClockedAudioDevice>([&] { return counter; }, 1000);
    // The reference stays good after the move below because only the pointer changes hands. It
    // lasts as long as the engine that then owns the device.
    ClockedAudioDevice& device = *made;
    std::unique_ptr<Engine> engine;
    ASSERT_EQ(kOk, createEngine(engine, std::move(made)));
    MasteringVoice* master = nullptr;
    ASSERT_EQ(kOk, engine->createMasteringVoice(&master, 2, 8000));
    VoiceDetails details;
    master->getVoiceDetails(details);
    EXPECT_EQ(2u, details.inputChannels);
    EXPECT_EQ(8000u, details.inputSampleRate);
    SourceVoice* voice = nullptr;
    ASSERT_EQ(kOk, engine->createSourceVoice(&voice, floatFormat(8000)));
    const std::vector<float> tone = ramp(100);
    ASSERT_EQ(kOk, voice->submitSourceBuffer(bufferOf(tone)));
    ASSERT_EQ(kOk, voice->start());
    device.catchUp();  // no time has passed
    EXPECT_TRUE(device.played().empty());
    EXPECT_EQ(1u, queued(voice));
    counter += 5;  // 40 frames at 8000 Hz
    device.catchUp();
    // 40 stereo frames are 80 samples. The buffer holds 100 frames, so it is still queued.
    EXPECT_EQ(std::vector<float>(tone.begin(), tone.begin() + 80), device.played());
    EXPECT_EQ(1u, queued(voice));
    counter += 20;  // the rest, then silence
    device.catchUp();
    EXPECT_EQ(0u, queued(voice));
    // 25 ticks in all are 200 frames, or 400 samples: the tone fills the first half and silence
    // the rest.
    ASSERT_EQ(400u, device.played().size());
    EXPECT_EQ(tone, device.sound());
    // Closed with the mastering voice: it is no longer asked.
    master->destroyVoice();
    // An open device would ask for 80 more frames here.
    counter += 10;
    device.catchUp();
    EXPECT_EQ(400u, device.played().size());
}

TEST(AudioEngine, ADeviceThatDoesNotOpenLeavesNoMasteringVoice) {
    std::unique_ptr<Engine> engine;
    EXPECT_EQ(Platform::kInvalidArg, createEngine(engine, nullptr));
    EXPECT_EQ(nullptr, engine);
    // Creating the engine succeeds because the device is opened only with the mastering voice,
    // which passes on the device's own error. Without that voice, a source voice is an invalid
    // call.
    ASSERT_EQ(kOk, createEngine(engine, std::make_unique<RefusingDevice>()));
    MasteringVoice* master = nullptr;
    EXPECT_EQ(Platform::resultFromSystemError(EBUSY), engine->createMasteringVoice(&master));
    EXPECT_EQ(nullptr, master);
    SourceVoice* voice = nullptr;
    EXPECT_EQ(kInvalidCall, engine->createSourceVoice(&voice, floatFormat(48000)));
}

}  // namespace
