/*
 * Plays queued audio blocks through one source voice that feeds a mastering voice. createPlayer
 * builds the engine when first needed and then the voices; submitBuffer drops finished blocks,
 * stores the new one and hands the voice a pointer into it. The block queue therefore has to match
 * the voice's own queue, oldest first, with blockBytes as its total size. Teardown runs in a fixed
 * order: stop, flush, destroy the voices, and only then the engine.
 */
#include "media/audio/XAudio2Service.h"

#include <algorithm>
#include <exception>

#include "core/Exception.h"
#include "core/Log.h"
#include "platform/audio/Audio.h"
#include "platform/os/ErrorText.h"

namespace Media {
namespace {

namespace Audio = Platform::audio;

// Loaded once per process and kept until exit.
const Audio::Library* g_library = nullptr;

constexpr uint32_t kVersion = 0x0A00000A;

}  // namespace

XAudio2Service::XAudio2Service() = default;

XAudio2Service::XAudio2Service(std::unique_ptr<Audio::OutputDevice> device) : device_(std::move(device)) {}

// The voices go before the engine they came from, and the blocks last, since a voice reads their
// memory while it lives. After a failed release the blocks are still here and are cleared below.
XAudio2Service::~XAudio2Service() {
    try {
        release();
    } catch (const std::exception&) {
        // Already logged by the exception's builder; the voices still go.
        destroyVoices();
    }
    xaudio2.reset();
    blocks.clear();
    blockBytes = 0;
}

void XAudio2Service::initialize() {
    // A failed load leaves the pointer null, so the next call tries again.
    if (g_library == nullptr) g_library = Audio::loadLibrary();
    Platform::Result hr;
    if (device_)
        hr = Audio::createEngine(xaudio2, std::move(device_));
    else if (g_library != nullptr && g_library->createWithVersionInfo != nullptr)
        hr = g_library->createWithVersionInfo(xaudio2, 0, 1, kVersion);
    else if (g_library != nullptr && g_library->create != nullptr)
        hr = g_library->create(xaudio2, 0, 1);
    else
        hr = System::hresultFromWin32(Platform::os::lastError());
    if (Platform::failed(hr)) {
        // createPlayer initializes only while this is null, so a failed engine must not stay
        // behind.
        xaudio2.reset();
        throw System::hresultException("XAudio2Create", "Media::XAudio2Service::initialize", hr);
    }
}

// An existing source voice is kept and only its rate changed. Otherwise leftovers are cleared and
// both voices are made, the mastering voice first, as the source voice plays into it.
void XAudio2Service::createPlayer(int32_t rate) {
    constexpr const char* kScope = "Media::XAudio2Service::createPlayer";
    try {
        if (!xaudio2) initialize();
        if (sourceVoice != nullptr) {
            if (rate != sampleRate) {
                // A refused rate would leave the voice playing at the old one.
                if (const auto hr = sourceVoice->setSourceSampleRate(static_cast<uint32_t>(std::max(rate, 0)));
                    Platform::failed(hr))
                    throw System::hresultException("sourceVoice->SetSourceSampleRate", kScope, hr);
                // Stored only once the voice has accepted it, so a refused rate is tried again by
                // the next call.
                sampleRate = rate;
            }
            return;
        }
        if (masteringVoice != nullptr) {
            stop();
            clearBuffer();
            destroyVoices();
        }
        if (const auto hr = xaudio2->createMasteringVoice(&masteringVoice); Platform::failed(hr))
            throw System::hresultException("xaudio2->CreateMasteringVoice", kScope, hr);
        Audio::WaveFormat format;
        format.formatTag = Audio::kFormatIeeeFloat;
        format.channels = 2;
        format.samplesPerSec = static_cast<uint32_t>(std::max(rate, 0));
        // Two channels of 4-byte floats make 8 bytes a frame; at 48000 Hz that is 384000 bytes a
        // second.
        format.avgBytesPerSec = format.samplesPerSec * 8;
        format.blockAlign = 8;
        format.bitsPerSample = 32;
        if (const auto hr = xaudio2->createSourceVoice(&sourceVoice, format); Platform::failed(hr))
            throw System::hresultException("xaudio2->CreateSourceVoice", kScope, hr);
        sampleRate = rate;
    } catch (const std::exception&) {
        System::Log::warn(kScope, "audio player initialize failed.");
        try {
            // release itself can throw while stopping or flushing, which skips the voices.
            release();
        } catch (const std::exception&) {
            destroyVoices();  // never throws out of here
        }
    }
}

void XAudio2Service::play() {
    if (sourceVoice == nullptr || playing) return;
    playing = true;
    System::Log::info("Media::XAudio2Service::play", "start audio player");
    if (const auto hr = sourceVoice->start(); Platform::failed(hr))
        throw System::hresultException("sourceVoice->Start", "Media::XAudio2Service::play", hr);
}

// Leaves the queue alone; clearBuffer empties it. The flag drops before the voice is asked, so a
// stop that failed is not repeated by a later release.
void XAudio2Service::stop() {
    if (sourceVoice == nullptr || !playing) return;
    playing = false;
    System::Log::info("Media::XAudio2Service::stop", "stop audio player");
    if (const auto hr = sourceVoice->stop(); Platform::failed(hr))
        throw System::hresultException("sourceVoice->Stop", "Media::XAudio2Service::stop", hr);
}

// The value is not remembered: without a voice it is lost, and it has to be set again after new
// voices are made. 50 gives 0.5, 150 gives 1.0.
void XAudio2Service::setVolume(int32_t percent) {
    if (sourceVoice == nullptr) return;
    const float volume = static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f;
    if (const auto hr = sourceVoice->setVolume(volume); Platform::failed(hr))
        throw System::hresultException("sourceVoice->SetVolume", "Media::XAudio2Service::setVolume", hr);
}

// Only stores the block, which must not be null. The voice doesn't learn of it here, so queueing
// for playback goes through submitBuffer.
void XAudio2Service::pushBuffer(std::unique_ptr<System::AlignedBuffer> block) {
    blockBytes += static_cast<int32_t>(block->size());
    blocks.push_back(std::move(block));
}

void XAudio2Service::submitBuffer(std::unique_ptr<System::AlignedBuffer> block) {
    // Has to come before the push: the new block, not yet known to the voice, would count as one
    // too many and cost the oldest block, which may still be playing.
    releasePlayedBuffers();
    pushBuffer(std::move(block));
    if (sourceVoice == nullptr) return;
    const System::AlignedBuffer& last = *blocks.back();
    Audio::Buffer buffer;
    buffer.audioBytes = last.size();
    // The voice reads this memory later, during playback. It stays put because the deque holds
    // pointers, not the buffers themselves.
    buffer.audioData = last.data();
    if (const auto hr = sourceVoice->submitSourceBuffer(buffer); Platform::failed(hr)) {
        // The voice does not hold it: kept, it would make the oldest block
        // (still playing) the one freed next.
        blockBytes -= static_cast<int32_t>(blocks.back()->size());
        blocks.pop_back();
        throw System::hresultException("sourceVoice->SubmitSourceBuffer", "Media::XAudio2Service::submitBuffer", hr);
    }
}

void XAudio2Service::popOldest() {
    blockBytes -= static_cast<int32_t>(blocks.front()->size());
    blocks.pop_front();
}

// The voice plays in order, so any surplus of blocks over its queue is finished and sits at the
// front: with 5 blocks here and 3 queued there, two are freed.
void XAudio2Service::releasePlayedBuffers() {
    for (;;) {
        Audio::VoiceState state;
        if (sourceVoice != nullptr) sourceVoice->getState(state, Audio::kVoiceNoSamplesPlayed);
        if (blocks.size() <= state.buffersQueued) break;
        popOldest();
    }
}

// Flushes before freeing, so the voice lets go of the memory first. XAudio2 keeps the buffer being
// played when a running voice is flushed, which is why release stops it beforehand. If the flush
// fails, the blocks stay.
void XAudio2Service::clearBuffer() {
    if (sourceVoice != nullptr) {
        if (const auto hr = sourceVoice->flushSourceBuffers(); Platform::failed(hr))
            throw System::hresultException("sourceVoice->FlushSourceBuffers", "Media::XAudio2Service::clearBuffer", hr);
    }
    blocks.clear();
    blockBytes = 0;
}

// The source voice goes first because XAudio2 won't destroy a mastering voice that another voice
// still feeds. The null pointers make a second call do nothing.
void XAudio2Service::destroyVoices() {
    if (sourceVoice != nullptr) sourceVoice->destroyVoice();
    sourceVoice = nullptr;
    if (masteringVoice != nullptr) masteringVoice->destroyVoice();
    masteringVoice = nullptr;
    playing = false;
}

// Keeps the engine, so createPlayer can make new voices without initializing again. A throw from
// the first two steps leaves the voices to the caller's destroyVoices.
void XAudio2Service::release() {
    stop();
    clearBuffer();
    destroyVoices();
}

}  // namespace Media
