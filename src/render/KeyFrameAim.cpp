#include "render/KeyFrameAim.h"

#include <algorithm>

namespace Render {

namespace {

// A frame time this close above an arrival counts as reached.
constexpr double kSlack = 1e-6;

}  // namespace

int32_t KeyFrameAim::Keys::after(int32_t frame) const {
    if (frames.empty()) return -1;
    const auto it = std::upper_bound(frames.begin(), frames.end(), frame);
    if (it != frames.end()) return *it;
    if (frames.size() < 2) return -1;
    const int32_t apart = frames.back() - frames[frames.size() - 2];
    if (apart <= 0) return -1;
    return frames.back() + ((frame - frames.back()) / apart + 1) * apart;
}

int32_t KeyFrameAim::Keys::atOrBefore(int32_t frame) const {
    if (frames.empty() || frame < frames.front()) return start >= 0 && start <= frame ? start : -1;
    if (frame >= frames.back() && frames.size() >= 2) {
        const int32_t apart = frames.back() - frames[frames.size() - 2];
        if (apart > 0) return frames.back() + (frame - frames.back()) / apart * apart;
    }
    return *std::prev(std::upper_bound(frames.begin(), frames.end(), frame));
}

int32_t KeyFrameAim::Arrival::readOnToKey() const {
    // Reading on to a key frame d frames past the one after the decoder's
    // passes d frames; a landing on it costs `landed - readOn` more than the
    // frame read on to.
    const double each = passed();
    const double landing = std::max(landed - readOn, 0.0);
    if (!(each > 0) || landing >= each * kReadOnToKey) return kReadOnToKey;
    return static_cast<int32_t>(landing / each);
}

int32_t KeyFrameAim::decodes(int32_t frame, int32_t decoder, const Keys& keys, bool* landed, bool drained,
                             int32_t readOnToKey) {
    const int32_t key = keys.atOrBefore(frame);
    const bool anew = key >= 0 && (drained || key > decoder + 1 + readOnToKey);
    if (landed != nullptr) *landed = anew;
    return anew ? frame - key + 1 : frame - decoder;
}

int32_t KeyFrameAim::next(int32_t decoder, const Arrival& arrival, const Keys& keys, int32_t last, int32_t group,
                          bool drained) {
    // After a drained decoder the frames before the next key frame are
    // decoded again from the key frame of its group, where that is known,
    // and only those with fewer frames decoded again before them than
    // skipping the rest of the group would leave the picture standing: deep
    // in the group, what frames decoded again cost would hold the picture up
    // longer than that. The others are not chosen.
    const int32_t resume = drained ? keys.after(decoder) : -1;
    const int32_t again = drained ? keys.atOrBefore(decoder + 1) : -1;
    drained = resume >= 0;
    // When `frame` arrives asked for right after `from`, the request right
    // after `from` arriving at `readOn`.
    const double landing = arrival.landed - arrival.readOn;
    const int32_t readOnToKey = arrival.readOnToKey();
    const auto arrives = [&](int32_t frame, int32_t from, double readOn) {
        bool anew = false;
        const int32_t count = decodes(frame, from, keys, &anew, drained && from == decoder, readOnToKey);
        return readOn + (anew ? landing + (count - 1) * arrival.perFrame : (count - 1) * arrival.passed());
    };
    // The length of the group of pictures `frame` lies in, or `group` where
    // its key frames are not known.
    const auto groupOf = [&](int32_t frame) {
        const int32_t from = keys.atOrBefore(frame), to = keys.after(frame);
        return from >= 0 && to > from ? to - from : group;
    };
    // Whether `frame`, arriving at `comes`, is late by no more than a quarter
    // of its group, a group that matters.
    const auto littleLate = [&](int32_t frame, double comes) {
        const int32_t length = groupOf(frame);
        return length >= group && comes <= frame + length / kLateLandingShare + kSlack;
    };
    // A key frame landed on may come a little late where it starts a group
    // that matters: shown late, its group shows from there, where going on
    // to the next key frame would leave the picture standing a whole group
    // longer.
    const auto lateLanding = [&](int32_t frame, double comes) {
        bool anew = false;
        decodes(frame, decoder, keys, &anew, drained, readOnToKey);
        return anew && keys.atOrBefore(frame) == frame && littleLate(frame, comes);
    };
    // The first frame read on to that comes late, but no later than a quarter
    // of a group that matters: taken where the frame chosen otherwise would
    // leave the picture standing a whole group (or a group less the one
    // frame read on after its key frame) and after it no longer than a group,
    // when that frame stays within reach after it with a landing's time to
    // spare. Never more than two late frames in a row, the frames right after
    // a landing: the stand after the second is shorter than that.
    int32_t late = -1;
    double lateComes = 0;
    const auto breaksStand = [&](int32_t frame, double comes) {
        const int32_t length = groupOf(decoder + 1);
        if (late < 0 || std::max<double>(frame, comes) - decoder < length - 1 || frame - late > length) return false;
        const double due = frame + kSlack >= comes ? frame : frame + groupOf(frame) / kLateLandingShare;
        return arrives(frame, late, lateComes + arrival.perFrame) + landing <= due + kSlack;
    };
    const int32_t end = static_cast<int32_t>(std::min<int64_t>(last, static_cast<int64_t>(decoder) + kLookAhead));
    for (int32_t frame = decoder + 1; frame <= end; ++frame) {
        if (drained && frame < resume && (again < 0 || frame - again >= resume - frame)) frame = resume;
        if (frame > end) break;
        const double comes = arrives(frame, decoder, arrival.readOn);
        if (frame + kSlack < comes && !lateLanding(frame, comes)) {
            if (late < 0) {
                bool anew = false;
                decodes(frame, decoder, keys, &anew, drained, readOnToKey);
                if (!anew && littleLate(frame, comes)) {
                    late = frame;
                    lateComes = comes;
                }
            }
            continue;
        }
        // The next key frame, within reach now and starting a group that
        // matters, must stay within reach after this frame, with room for a
        // landing's time more, landed on or read on to: on a busy machine a
        // landing takes twice what landings take now and then, and a frame
        // read on to it is held up as long, and a key frame missed leaves
        // the picture standing for its whole group. Unless the frame lies as far
        // from the decoder as that key frame does from the next one (a
        // landing itself): going on to the key frame instead would leave the
        // picture standing as long as missing it would.
        const int32_t key = keys.after(frame);
        const int32_t after = key >= 0 ? keys.after(key) : -1;
        const int32_t following = after >= 0 ? after : key + group;
        if (key >= 0 && key <= last && (after < 0 || after - key >= group) && following - frame > key - decoder &&
            key + kSlack >= arrives(key, decoder, arrival.readOn) &&
            key + kSlack < arrives(key, frame, comes + arrival.perFrame) + landing)
            continue;
        return breaksStand(frame, comes) ? late : frame;
    }
    return -1;
}

int32_t KeyFrameAim::runEnd(int32_t landing, const Arrival& arrival, const Keys& keys, int32_t last, int32_t group) {
    int32_t end = landing;
    Arrival from = arrival;
    const double land = arrival.landed - arrival.readOn;
    for (;;) {
        const int32_t frame = next(end, from, keys, last, group);
        bool anew = false;
        const int32_t count = frame >= 0 ? decodes(frame, end, keys, &anew, false, arrival.readOnToKey()) : 0;
        if (frame < 0 || anew) return end;
        if (frame - landing > kLookAhead) return -1;
        from.readOn += arrival.perFrame + (count - 1) * arrival.passed();
        from.landed = from.readOn + land;
        end = frame;
    }
}

}  // namespace Render
