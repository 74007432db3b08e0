#pragma once
#include <algorithm>
#include <cstdint>

// A video read forward in steps of a few frames (a player that shows only the
// frames it can render in time) is decoded on toward the next step while its
// caller draws the frame it got. The reader that does so and the player that
// steps through it share how far that goes: a step that lands before there
// costs a seek back and up to a group of pictures decoded again.
namespace System {

// Steps forward longer than this are jumps, not a play that drops frames.
inline constexpr int32_t kSteppedLongest = 64;
// Steps shorter than this are read on without decoding ahead: the frame after
// the one asked for is read ahead by the image cache itself.
inline constexpr int32_t kSteppedShortest = 4;

// How many frames past the frame asked for after a step of `step` frames,
// which followed one of `before`, decoding goes on. Two steps forward in a
// row of about one length (a jump and a step after it are not): the next one
// is taken to be as long as the shorter of them, and decoding goes half of
// the way. A player's steps follow its render times, which vary by a third
// and more from frame to frame on a busy machine.
constexpr int32_t steppedReach(int32_t step, int32_t before) {
    const int32_t shorter = std::min(step, before), longer = std::max(step, before);
    const bool stepping = shorter >= kSteppedShortest && longer <= kSteppedLongest && longer <= 2 * shorter;
    return stepping ? shorter / 2 : 0;
}

}  // namespace System
