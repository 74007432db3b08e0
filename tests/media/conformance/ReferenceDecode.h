#pragma once
// The ffmpeg tool's own decode of the first video stream of a file, converted
// to BGRX the way the reader converts it, with the time ffprobe gives each frame.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

class ReferenceDecode {
public:
    // Decodes `path`; on failure `error` says what the tools refused.
    explicit ReferenceDecode(const std::string& path);

    size_t frameCount() const { return times.size(); }
    // Frame i, upright: height rows of width * 4 bytes, or null past the end.
    const uint8_t* frame(size_t i);

    std::string error;
    uint32_t width = 0;  // upright, as shown
    uint32_t height = 0;
    // Seconds on the file's own clock, in the order frames are shown.
    std::vector<double> times;
    std::vector<double> durations;  // 0 where the file states none
    // Where the container says the video ends, on the same clock; 0 when it does not say.
    double statedEnd = 0;
    // The first sound, on the same clock; NaN without sound.
    double firstSound;

private:
    std::ifstream raw_;
    size_t frameBytes_ = 0;
    size_t cachedIndex_ = SIZE_MAX;
    std::vector<uint8_t> cached_;
};
