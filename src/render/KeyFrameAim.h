#pragma once
#include <cstdint>
#include <vector>

// Where a player that has fallen behind asks for its next frame when it knows
// the key frames of what it plays (as frames of the scene). A frame inside a
// group of pictures that the decoder has not reached costs the decoding of
// the group's reference frames up to it, from its key frame on; the key frame
// itself costs one. A frame the decoder reads on to costs those from where it
// stands. So a late player reads on frame after frame while that keeps up,
// and otherwise lands on the next key frame it can reach in time and reads on
// from there, never deep inside a group it has not reached: every frame it has
// decoded is one it shows, but for the start of a group decoded again where a
// run it told ended early and the player has come ahead of its frames.
namespace Render {

class KeyFrameAim {
public:
    // The frames ahead of the decoder a choice looks through.
    static constexpr int32_t kLookAhead = 1200;
    // A key frame at most this many frames past the one after the decoder's
    // is read on to, as the media reader does: a seek restarts the decoder.
    static constexpr int32_t kReadOnToKey = 8;
    // A landing, or a frame read on to that breaks a stand of a whole group,
    // may arrive this share of its group late (a quarter).
    static constexpr int32_t kLateLandingShare = 4;

    // The key frames after the frame drawn last, ascending, as far as they
    // are known; past the last one known they go on as far apart as its last two.
    // `start`: the key frame the group of the frame drawn last starts at, where known.
    struct Keys {
        std::vector<int32_t> frames;
        int32_t start = -1;
        bool known() const { return !frames.empty(); }
        // The first key frame after `frame`, or -1 unknown.
        int32_t after(int32_t frame) const;
        // The last key frame at or before `frame`, or -1 when none known lies there.
        int32_t atOrBefore(int32_t frame) const;
    };

    // When frames asked for now would arrive, in frames of the scene: `readOn`
    // the frame right after the decoder's, `landed` a key frame of a group the
    // decoder has not reached (a seek and a decoder started anew); each frame
    // more that the decoder reads on through on the way adds `perPassed`
    // (its decoding alone), where that is no more than half of `perFrame`;
    // otherwise, or where it is negative (not known), `perFrame`. Where the
    // decoding is most of what a frame costs (a large picture fitted to a
    // small scene), frames passed over would spend on nothing shown what
    // frames landed on show. Each frame decoded from a key frame landed on
    // before the one chosen adds `perFrame`: a frame deep inside a group is
    // never landed on where its key frame would do.
    struct Arrival {
        double readOn = 0;
        double landed = 0;
        double perFrame = 1;
        double perPassed = -1;
        // What a frame passed over adds.
        double passed() const { return perPassed >= 0 && 2 * perPassed <= perFrame ? perPassed : perFrame; }
        // How far past the frame after the decoder's a key frame is read on
        // to: no further than kReadOnToKey, nor than a landing's time spent on
        // frames passed over. A key frame further on is landed on (told to the
        // reader as a landing's run, which seeks to it).
        int32_t readOnToKey() const;
    };

    // The first frame after `decoder` (the last asked for: where the sources'
    // decoders stand once it is drawn), up to `last`, that arrives no later
    // than its time, or a key frame landed on that starts a group `group`
    // frames long or more and arrives no later than a quarter of its group
    // after its time (the picture would otherwise stand for the whole group);
    // -1 when none does within kLookAhead. A frame must also
    // leave the next key frame after it within reach with a landing's time
    // to spare (a landing twice as slow as `arrival` says, or a frame read
    // on to it held up that long), where that key frame is within reach now and
    // the group it starts is `group` frames long or more: spending the time
    // that key frame needs on one more frame before it would skip a whole
    // group and leave the picture standing that long. A frame as far from
    // the decoder as that key frame is from the one after it (a landing)
    // needs no such room: skipping it would leave the picture standing as
    // long. Where the frame so chosen would leave the picture standing a
    // whole group from `decoder` on, the first frame read on to before it that
    // comes no more than a quarter of a group that matters late is chosen
    // instead, if the frame chosen stays within reach after it with a
    // landing's time to spare. A `drained` decoder decodes nothing past `decoder` (a landing's
    // run told to end there): the next frame is landed on, from the key frame
    // of the decoder's group again where that is known (each frame decoded
    // from it costing a frame drawn: a player that comes ahead of its frames
    // goes on in the group) and fewer frames are decoded again than the rest
    // of the group holds, else from the next key frame on.
    static int32_t next(int32_t decoder, const Arrival& arrival, const Keys& keys, int32_t last, int32_t group,
                        bool drained = false);
    // The frames decoded to reach `frame` from `decoder`; `landed` tells
    // whether the decoder starts anew at a key frame on the way, as it always
    // does after a `drained` one (from the key frame before `frame`, its own
    // group's too) and where the key frame lies more than `readOnToKey`
    // frames past the one after the decoder's.
    static int32_t decodes(int32_t frame, int32_t decoder, const Keys& keys, bool* landed = nullptr,
                           bool drained = false, int32_t readOnToKey = kReadOnToKey);
    // The last frame a late player that lands on `landing` reads on to
    // before it lands again as next() chooses, `arrival` telling when the
    // frames asked for after the landing arrive and costs staying as they
    // are: the end of the run it tells the reader, which decodes nothing past it.
    // -1 past kLookAhead frames: a player that keeps up tells no run, and the
    // choice costs no more than next() does however long the scene.
    static int32_t runEnd(int32_t landing, const Arrival& arrival, const Keys& keys, int32_t last, int32_t group);
};

}  // namespace Render
