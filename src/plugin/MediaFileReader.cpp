/*
 * Serves the pictures and sound of media files through media source readers. Opening fills the
 * file's info from the streams that could be selected and gives each stream a reader of its own.
 * Reads then go to those readers, each under its stream's mutex, so video and sound can be read at
 * the same time while two reads of one stream take turns. A null reader means its stream is not
 * there, and reading it gives an empty result.
 */
#include "plugin/MediaFileReader.h"

#include "media/audio/AudioBlockBuffer.h"
#include "media/decode/MediaSourceReader.h"
#include "media/image/ImageBuffer.h"
#include "plugin/InputService.h"

namespace Plugin {

using namespace std::string_literals;

// The filter holds pairs of description and pattern divided by NULs inside the text. The s suffix
// keeps them: a plain literal would be cut at the first NUL.
MediaFileReader::MediaFileReader() {
    name = L"Media Foundation file reader";
    // AVI too, after the AVI reader: the streams whose codec that one cannot
    // open come here.
    filter = L"Mp4File (*.mp4)\0*.mp4\0MpgFile (*.mpg)\0*.mpg\0WavFile (*.wav)\0*.wav\0Mp3File (*.mp3)\0*.mp3\0"
             L"AviFile (*.avi)\0*.avi\0\0"s;
    flags = kVideo | kAudio;
}

std::shared_ptr<InputFile> MediaFileReader::open(const std::wstring& path) {
    auto reader = std::make_unique<Media::MediaSourceReader>();
    if (!reader->open(path)) return nullptr;
    auto file = std::make_shared<InputMediaFile>();
    if (reader->hasVideo && reader->selectVideoStream()) {
        const auto& v = reader->videoInfo;
        file->info.flags |= InputFile::kVideo;
        file->info.frameCount = v.frameCount;
        file->info.rate = v.frameRateNumerator;
        file->info.scale = v.frameRateDenominator;
        file->info.videoFormat = v.pixelFormat;
        file->info.width = static_cast<int32_t>(v.width);
        file->info.height = static_cast<int32_t>(v.height);
        file->frameTimes = reader->frameTimes;
        // Moved only after everything above was copied, since v refers into this reader. The path
        // is then opened a second time for the sound; if that fails, the whole open fails. When no
        // video was selected, the first reader goes on to the sound instead.
        file->videoReader = std::move(reader);
        reader = std::make_unique<Media::MediaSourceReader>();
        if (!reader->open(path)) return nullptr;
    }
    if (reader->hasAudio && reader->selectAudioStream()) {
        const auto& a = reader->audioInfo;
        file->info.flags |= InputFile::kAudio;
        file->info.audioSampleCount = a.totalSampleFrames;
        file->info.audioFormatTag = a.formatTag;
        file->info.sampleRate = static_cast<int32_t>(a.sampleRate);
        file->info.bitsPerSample = static_cast<int32_t>(a.bitsPerSample);
        file->info.channels = static_cast<int32_t>(a.channels);
        file->audioReader = std::move(reader);
    }
    // With neither stream selected this is still a file, only without either flag.
    return file;
}

MediaFileReader::InputMediaFile::InputMediaFile() = default;
MediaFileReader::InputMediaFile::~InputMediaFile() = default;

std::shared_ptr<Media::ImageBuffer> MediaFileReader::InputMediaFile::readVideo(int32_t frame) {
    if (!videoReader) return nullptr;
    std::shared_ptr<Media::ImageBuffer> image;
    {
        // Held for the decoding alone, so a failure is reported after other readers may go on.
        std::lock_guard lock(videoMutex_);
        image = videoReader->readVideo(frame);
    }
    // A frame the file lists but cannot give (cut off, damaged) is a read failure, not a black frame.
    if (!image && frame >= 0 && frame < info.frameCount)
        if (InputService* input = InputService::get()) input->reportReadFailure(videoReader->path, frame, false);
    return image;
}

void MediaFileReader::InputMediaFile::setReadEnd(int32_t last) {
    if (!videoReader) return;
    // Waits for a running read, so the end does not change in the middle of it.
    std::lock_guard lock(videoMutex_);
    videoReader->setReadEnd(last);
}

double MediaFileReader::InputMediaFile::decodedFrameSeconds() const {
    // Kept by the reader for any thread: asked while it reads.
    return videoReader ? videoReader->decodedFrameSeconds() : -1;
}

std::shared_ptr<Media::AudioBlockBuffer> MediaFileReader::InputMediaFile::readAudio(int32_t block) {
    if (!audioReader) return nullptr;
    std::lock_guard lock(audioMutex_);
    return audioReader->readAudio(block);
}

}  // namespace Plugin
