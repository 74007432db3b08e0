#pragma once
#include <cstdint>
#include <vector>

// Where a player that has fallen behind asks for its next frame when it knows
// the key frames of what it plays (as frames of the scene). A frame inside a
// group of pictures that the decoder has not reached costs the decoding of
// the group's reference frames up to it, from its key frame on; the key frame
// itself costs one. So a late player reads on through the group it is in, or
// lands on a key frame, rather than deep inside the next group.
namespace Render {

class KeyFrameAim {
public:
    // Frames past a key frame that a read starting there decodes at little
    // more than the key frame's cost.
    static constexpr int32_t kNearKey = 3;

    // The key frames after `from`, ascending, as far as they are known;
    // past the last one known they go on as far apart as its last two.
    struct Keys {
        int32_t from = 0;
        std::vector<int32_t> frames;
        bool known() const { return !frames.empty(); }
        // The first key frame after `frame` (at or after from), or -1 unknown.
        int32_t after(int32_t frame) const;
        // The last key frame at or before `frame` and after `from`, or -1 when none lies there.
        int32_t atOrBefore(int32_t frame) const;
    };

    // A player that aims anew: `aim` is the first frame that can arrive by
    // its time, `decoder` the last frame asked for (where its sources'
    // decoders will be), `latest` the last frame that may follow it before
    // the picture stands too long. Inside the group the decoder is in, or
    // near the key frame of its own group: the aim. Deep inside a later
    // group: the key frame after the aim, unless it lies past `latest`.
    static int32_t jump(int32_t aim, int32_t decoder, const Keys& keys, int32_t latest);

    // A player stepping on from `decoder` to `next`: a step that passes a key
    // frame and lands deep inside its group stops on that key frame, when
    // that is no earlier than `earliest`, the first frame that can arrive by
    // its time.
    static int32_t step(int32_t next, int32_t decoder, const Keys& keys, int32_t earliest);
};

}  // namespace Render
