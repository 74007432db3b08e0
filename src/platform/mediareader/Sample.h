#pragma once
#include <cstdint>
#include <memory>
#include <vector>

// One decoded sample: a frame in the stream's current format, or a run of
// interleaved audio frames. Times in 100-nanosecond units from the start; a
// video frame lasts until the next one starts.
namespace Platform::mediareader {

// A video frame as the decoder gave it, made into the stream's format only
// when asked (SourceReader::copyPicture).
struct Picture;

struct Sample {
    int64_t time = 0;
    int64_t duration = 0;
    std::vector<uint8_t> bytes;
    // Set instead of bytes by SourceReader::readVideoFrame.
    std::shared_ptr<const Picture> picture;
};

}  // namespace Platform::mediareader
