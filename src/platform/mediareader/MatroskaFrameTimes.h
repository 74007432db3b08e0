#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Platform::mediareader {

// The stamp of every frame of the first video track of a Matroska file, found from the
// headers of its elements alone: the frames' bytes are passed over, not read.
// Stamps and lengths are in the track's ticks (the cluster's time and the
// block's), as the demuxer stamps its packets.
struct MatroskaFrameTimes {
    enum class Result {
        kListed,   // every frame of the track, to the file's end
        kTooLong,  // more frames or bytes than the bounds
        kUnknown,  // a file or a track laid out in a way not read here (laced
                   // or encoded frames, scaled track times, damage): the
                   // demuxer is to read it
    };
    // In the order the frames are stored; a frame stamped before the file's 0
    // is left out, as the demuxer gives it no stamp.
    std::vector<int64_t> stamps;
    // Each frame's length as its block or its track says; 0: neither says.
    std::vector<int64_t> lengths;

    // The frames of the first video track of the file at `path` (UTF-8), up
    // to `mostFrames` frames and `mostBytes` bytes of frames.
    Result read(const std::string& path, size_t mostFrames, int64_t mostBytes);
};

}  // namespace Platform::mediareader
