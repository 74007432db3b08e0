#pragma once
#include <cstdint>

// One gesture of the timeline's object area, from the press that picked it
// to the release, a cancel, Escape or the loss of the capture. Points are in area
// pixels: x from the left of the rows, y from the top of the first visible row.
namespace Component {

class TimelineGesture {
public:
    virtual ~TimelineGesture() = default;
    // The pointer moved to x, y with the button down.
    virtual void dragTo(int32_t x, int32_t y) = 0;
    // An arrow key with the button down: one frame earlier (-1) or later (1).
    // False when the gesture takes no keys.
    virtual bool stepFrames(int32_t delta) {
        (void)delta;
        return false;
    }
    // Escape with the button down: puts back what the gesture has changed
    // since the press. end() does not follow.
    virtual void cancel() {}
    // The gesture is over.
    virtual void end() {}
};

}  // namespace Component
