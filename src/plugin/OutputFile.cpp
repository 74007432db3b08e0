/*
 * Turns the scene's export range into frame and sample counts, and passes the writer's requests on
 * to the export source. Construction fixes the range once; a writer then checks it against its own
 * limits before asking for frames or sound. The source renders sound one frame at a time, so
 * requests for arbitrary sample ranges are pieced together here from those blocks. Both the counts
 * and the piecing use the same rounded frame positions, which keeps neighbouring blocks free of
 * gaps and overlaps.
 */
#include "plugin/OutputFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Exception.h"
#include "media/audio/RawAudioBuffer.h"
#include "media/image/ImageBuffer.h"

namespace Plugin {

OutputFile::OutputFile(std::wstring path, bool notify, const ExportScene& scene, ExportSource* source)
    : outputPath(std::move(path)), notify(notify), scene(scene), lastFrame(scene.lastFrame), source_(source) {
    frameRange = framesAsked(scene, startFrame);
    frameCount = frameRange <= kFramesMax ? static_cast<int32_t>(frameRange) : 0;
    audioStart = frameFirstSample(startFrame);
    audioCount = frameFirstSample(frameCount);
}

// Both ends of a selection count: 10 to 19 in a longer scene is 10 frames starting at 10. A
// selection whose end lies before its start gives 0. The sums are 64-bit because a last frame of
// INT32_MAX means one frame more than 32 bits hold.
int64_t OutputFile::framesAsked(const ExportScene& scene, int32_t& first) {
    const int64_t last = scene.lastFrame;
    if (scene.selectionStart >= 0 && scene.selectionEnd >= 0) {
        first = static_cast<int32_t>(std::min<int64_t>(scene.selectionStart, last));
        return std::max<int64_t>(0, std::min<int64_t>(scene.selectionEnd, last) - first + 1);
    }
    first = 0;
    return std::max<int64_t>(last + 1, 0);
}

void OutputFile::checkRange(int64_t samplesMax) const {
    constexpr const char* kScope = "Plugin::OutputFile::checkRange";
    // Tested before the sound: a range this long has left frameCount, and with it audioCount, at
    // 0, so the second test would let it pass.
    if (frameRange > kFramesMax)
        throw System::formatException(kScope, "export range too long.", L"%lld frames, at most %lld",
                                      static_cast<long long>(frameRange), static_cast<long long>(kFramesMax));
    // At 48000 Hz and 30 frames a second a frame has 1600 samples, so a limit of INT32_MAX admits
    // 1342177 frames and refuses one more.
    if (audioCount > samplesMax)
        throw System::formatException(kScope, "export range too long.", L"%lld frames: %lld sound samples, at most %lld",
                                      static_cast<long long>(frameRange), static_cast<long long>(audioCount),
                                      static_cast<long long>(samplesMax));
}

OutputFile::~OutputFile() = default;

// Each position is rounded from the frame number itself, so errors do not add up. At 44100 Hz and
// 30000/1001 frames a second, frames 1, 2 and 3 start at 1471, 2943 and 4414: spans differ by a
// sample. A rate of 0 gives 0.
int64_t OutputFile::frameFirstSample(int64_t frame) const {
    if (scene.rate == 0) return 0;
    return std::llround(static_cast<double>(scene.audioRate) * static_cast<double>(frame) * scene.scale / scene.rate);
}

std::shared_ptr<Media::ImageBuffer> OutputFile::getVideo(int32_t frame, int32_t format, bool copy) {
    if (!source_) return nullptr;
    // The inner max keeps the upper bound from falling below 0 when lastFrame is negative, which
    // std::clamp does not allow.
    return source_->renderVideo(std::clamp(frame, 0, std::max(lastFrame, 0)), format, copy);
}

bool OutputFile::sourcePacksBgr24Bits() const { return source_ && source_->packsBgr24Bits(); }

std::shared_ptr<Media::FrameReadBack> OutputFile::getBgr24Bits(int32_t frame) {
    if (!source_) return nullptr;
    return source_->renderBgr24Bits(std::clamp(frame, 0, std::max(lastFrame, 0)));
}

std::shared_ptr<Media::RawAudioBuffer> OutputFile::getAudioBlock(int32_t frame, int32_t sampleFormat) {
    if (!source_) return nullptr;
    return source_->renderAudio(std::clamp(frame, 0, std::max(lastFrame, 0)), sampleFormat);
}

void OutputFile::getAudio(Media::RawAudioBuffer& out, int64_t start, uint32_t count, int32_t sampleFormat) {
    const bool pcm = sampleFormat == Media::RawAudioBuffer::kFormatPcm;
    out.formatTag = pcm ? Media::RawAudioBuffer::kFormatPcm : Media::RawAudioBuffer::kFormatIeeeFloat;
    out.channels = 2;
    out.bitsPerSample = pcm ? 16 : 32;
    out.blockAlign = pcm ? 4 : 8;
    const uint32_t bytes = count * static_cast<uint32_t>(out.blockAlign);
    out.data.allocMemory((bytes + 31u) & ~31u);
    uint8_t* const target = out.data.data();
    if (scene.rate == 0 || scene.scale == 0 || scene.audioRate <= 0 || start < 0) {
        out.sampleCount = 0;
        out.data.allocMemory(0);
        return;
    }

    // The division rounds down and may name the frame before the right one. With the 30000/1001
    // figures, sample 1471 gives frame 0 although frame 1 starts there; the loop finds the offset
    // outside frame 0 and steps on.
    int64_t frame = start * scene.rate / (static_cast<int64_t>(scene.scale) * scene.audioRate);
    uint32_t placed = 0;
    while (placed < count && frame <= lastFrame) {
        const int64_t first = frameFirstSample(frame);
        const int64_t next = frameFirstSample(frame + 1);
        const int64_t offset = static_cast<int64_t>(placed) + start - first;
        const int64_t blockCount = next - first;
        if (offset >= 0 && offset < blockCount) {
            // Takes what is left of the request or of this frame, whichever is less. For 1000
            // samples from 1000, frame 0 gives 471 and frame 1 the other 529.
            const uint32_t take =
                static_cast<uint32_t>(std::min<int64_t>(static_cast<int64_t>(count - placed), blockCount - offset));
            uint8_t* const to = target + static_cast<size_t>(placed) * out.blockAlign;
            const auto block = getAudioBlock(static_cast<int32_t>(frame), sampleFormat);
            // A block that is missing or short of the frame's span leaves silence, so
            // the samples after it stay in place.
            uint32_t copied = 0;
            if (block && block->blockAlign == out.blockAlign && block->sampleCount > offset) {
                copied = static_cast<uint32_t>(std::min<int64_t>(take, block->sampleCount - offset));
                std::memcpy(to, block->data.data() + static_cast<size_t>(offset) * out.blockAlign,
                            static_cast<size_t>(copied) * out.blockAlign);
            }
            // Zero bytes are silence in both 16-bit PCM and float.
            if (copied < take)
                std::memset(to + static_cast<size_t>(copied) * out.blockAlign, 0,
                            static_cast<size_t>(take - copied) * out.blockAlign);
            placed += take;
        }
        ++frame;
    }
    out.sampleCount = static_cast<int32_t>(placed);
    // Brings the size down from the rounded-up allocation to the bytes placed. The samples written
    // above must survive this call, as they are not copied again.
    if (placed < count)
        out.data.allocMemory(placed * static_cast<uint32_t>(out.blockAlign));
    else
        out.data.allocMemory(bytes);
}

void OutputFile::setVideoBufferSize(int32_t frames) {
    videoLimit = std::max(frames, 1);
    if (source_) source_->setBufferSize(true, videoLimit);
}

void OutputFile::setAudioBufferSize(int32_t frames) {
    audioLimit = std::max(frames, 1);
    if (source_) source_->setBufferSize(false, audioLimit);
}

}  // namespace Plugin
