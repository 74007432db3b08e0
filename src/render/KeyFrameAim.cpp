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
    if (frames.empty() || frame < frames.front()) return -1;
    if (frame >= frames.back() && frames.size() >= 2) {
        const int32_t apart = frames.back() - frames[frames.size() - 2];
        if (apart > 0) return frames.back() + (frame - frames.back()) / apart * apart;
    }
    return *std::prev(std::upper_bound(frames.begin(), frames.end(), frame));
}

int32_t KeyFrameAim::decodes(int32_t frame, int32_t decoder, const Keys& keys, bool* landed) {
    const int32_t key = keys.atOrBefore(frame);
    const bool anew = key > decoder + 1 + kReadOnToKey;
    if (landed != nullptr) *landed = anew;
    return anew ? frame - key + 1 : frame - decoder;
}

int32_t KeyFrameAim::next(int32_t decoder, const Arrival& arrival, const Keys& keys, int32_t last, int32_t group) {
    const int32_t end = static_cast<int32_t>(std::min<int64_t>(last, static_cast<int64_t>(decoder) + kLookAhead));
    for (int32_t frame = decoder + 1; frame <= end; ++frame) {
        bool anew = false;
        const int32_t count = decodes(frame, decoder, keys, &anew);
        const double arrives = (anew ? arrival.landed : arrival.readOn) + (count - 1) * arrival.perFrame;
        if (frame + kSlack < arrives) continue;
        if (!anew) {
            // After this frame the next key frame lands a frame's cost later.
            const int32_t key = keys.after(frame);
            const int32_t after = key >= 0 ? keys.after(key) : -1;
            const bool keyWorth = key >= 0 && key <= last && (after < 0 || after - key >= group);
            if (keyWorth && key > frame + 1 + kReadOnToKey && key + kSlack >= arrival.landed &&
                key + kSlack < arrives + arrival.perFrame + (arrival.landed - arrival.readOn))
                continue;
        }
        return frame;
    }
    return -1;
}

}  // namespace Render
