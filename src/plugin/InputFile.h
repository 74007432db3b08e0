#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace Media {
class ImageBuffer;
class AudioBlockBuffer;
}  // namespace Media

// An open media file of an input plug-in: frames as CPU images by number, and
// sound in one-second planar float blocks (block n holds the samples
// n × sampleRate to (n + 1) × sampleRate − 1, zero past the end).
namespace Plugin {

class InputPlugin;

class InputFile {
public:
    static constexpr int32_t kVideo = 1;
    static constexpr int32_t kAudio = 2;

    struct Info {
        int32_t flags = 0;  // 1 video, 2 audio
        int32_t frameCount = 0;
        int32_t videoFormat = 0;  // format code of the images readVideo returns
        int32_t width = 0;
        int32_t height = 0;
        uint32_t rate = 0;
        uint32_t scale = 0;
        int64_t audioSampleCount = 0;
        int32_t audioFormatTag = 0;  // 1 PCM, 3 float
        int32_t bitsPerSample = 0;
        int32_t channels = 0;
        int32_t sampleRate = 0;
    };

    InputFile() = default;
    virtual ~InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Empty when the frame cannot be read. The base throws "not implement.".
    virtual std::shared_ptr<Media::ImageBuffer> readVideo(int32_t frame);
    // The next frame read, where it starts the decoding anew (a late player
    // landing on a key frame), begins a run of frames read no further than
    // `last` before the next such frame (-1: as far as the reads go). A file
    // that decodes ahead decodes none past it; the others need not heed it.
    virtual void setReadEnd(int32_t last) { (void)last; }
    // The seconds the decoding of a video frame passed over on the way to a
    // later one takes at the machine's pace now, -1 when not known.
    virtual double decodedFrameSeconds() const { return -1; }
    virtual std::shared_ptr<Media::AudioBlockBuffer> readAudio(int32_t block);

    InputPlugin* plugin = nullptr;  // set by the input service after the open
    Info info;
    // Where each frame starts, 100 ns from the first position, for a video of
    // no steady rate (frame n the n-th shown); null when frame n starts n
    // frames of info's rate in.
    std::shared_ptr<const std::vector<int64_t>> frameTimes;
};

}  // namespace Plugin
