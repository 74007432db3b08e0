#pragma once
#include <cstdint>
#include <memory>
#include <vector>

// Which frame of a video shows at a moment of a timeline of a steady rate (a
// scene, as the preview and the export draw it): each frame of the video first
// shows at the timeline's frame nearest to its own time, and stays until the
// next one shows. This is what a conversion to a steady rate does with the
// frames (one that falls halfway between two frames of the timeline goes to
// the later): a few milliseconds of jitter never drop or repeat a frame, the
// frame after a pause shows at the pause's end, and a timeline as fast as the
// video or faster shows every frame.
namespace Media {

class FramePlacement {
public:
    // frameCount frames of rate / scale a second, frame n at n × scale / rate
    // seconds. With `times` (100 ns from the video's start, ascending, one a
    // frame) each frame lies at its own time instead.
    FramePlacement(int32_t frameCount, uint32_t rate, uint32_t scale,
                   std::shared_ptr<const std::vector<int64_t>> times = nullptr);

    // The frame shown at `seconds` of the video's time by a timeline whose
    // frames lie `step` seconds of the video's time apart; a step of 0 or
    // less asks for the frame nearest the time (halfway: the later). Within
    // 0 .. frameCount - 1; -1 for a video without frames.
    int32_t frameAt(double seconds, double step) const;

    // Seconds of the video's time where the frame starts.
    double frameStart(int32_t frame) const;

private:
    int32_t frameCount_;
    double frameSeconds_;  // scale / rate; 0 for an unusable rate
    std::shared_ptr<const std::vector<int64_t>> times_;
};

}  // namespace Media
