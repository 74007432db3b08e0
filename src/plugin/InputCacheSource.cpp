/*
 * Answers questions about a media path by asking the input service for its file on each call, so
 * no file is held here in between. A file that cannot be had gives an empty answer: false, null,
 * -1 or 0. The two reads also tell the service when a frame or block that the file's own counts
 * promise does not come.
 */
#include "plugin/InputCacheSource.h"

#include "media/audio/AudioBlockBuffer.h"
#include "media/image/ImageBuffer.h"
#include "plugin/InputFile.h"
#include "plugin/InputService.h"

namespace Plugin {

bool InputCacheSource::getVideoTiming(const std::wstring& path, VideoTiming& timing) {
    const auto file = service_.getInputFile(path, InputFile::kVideo);
    if (!file) return false;
    timing.frameCount = file->info.frameCount;
    timing.rate = file->info.rate;
    timing.scale = file->info.scale;
    timing.frameTimes = file->frameTimes;
    return true;
}

std::shared_ptr<Media::ImageBuffer> InputCacheSource::readVideo(const std::wstring& path, int32_t frame) {
    const auto file = service_.getInputFile(path, InputFile::kVideo);
    if (!file) return nullptr;  // reported by the open
    // A frame the file lists that does not come is a failed read, never a silent black frame.
    const bool listed = frame >= 0 && frame < file->info.frameCount;
    // With a frameCount of 100, frames 0 to 99 are listed; a null for frame 100 is passed on
    // without a report.
    try {
        auto image = file->readVideo(frame);
        if (!image && listed) service_.reportReadFailure(path, frame, false);
        return image;
    } catch (const std::exception&) {
        if (listed) service_.reportReadFailure(path, frame, false);
        // The report does not replace the exception: the caller still gets it.
        throw;
    }
}

void InputCacheSource::setReadEnd(const std::wstring& path, int32_t last) {
    if (const auto file = service_.getInputFile(path, InputFile::kVideo)) file->setReadEnd(last);
}

double InputCacheSource::decodedFrameSeconds(const std::wstring& path) {
    const auto file = service_.getInputFile(path, InputFile::kVideo);
    return file ? file->decodedFrameSeconds() : -1;
}

int32_t InputCacheSource::getAudioSampleRate(const std::wstring& path) {
    const auto file = service_.getInputFile(path, InputFile::kAudio);
    return file ? file->info.sampleRate : 0;
}

std::shared_ptr<Media::AudioBlockBuffer> InputCacheSource::readAudio(const std::wstring& path, int32_t block) {
    const auto file = service_.getInputFile(path, InputFile::kAudio);
    if (!file) return nullptr;  // reported by the open
    // A block is listed if its first sample exists. At 48000 Hz with 100000 samples, block 2
    // starts at 96000 and counts though it is partly filled; block 3 starts at 144000 and does
    // not.
    const bool listed = block >= 0 && static_cast<int64_t>(block) * file->info.sampleRate < file->info.audioSampleCount;
    try {
        auto sound = file->readAudio(block);
        if (!sound && listed) service_.reportReadFailure(path, block, true);
        return sound;
    } catch (const std::exception&) {
        if (listed) service_.reportReadFailure(path, block, true);
        throw;
    }
}

}  // namespace Plugin
