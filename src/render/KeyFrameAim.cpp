#include "render/KeyFrameAim.h"

#include <algorithm>

namespace Render {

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

int32_t KeyFrameAim::jump(int32_t aim, int32_t decoder, const Keys& keys, int32_t latest) {
    const int32_t key = keys.atOrBefore(aim);
    if (key < 0 || key <= decoder || aim - key <= kNearKey) return aim;
    const int32_t next = keys.after(aim);
    return next >= 0 && next <= latest ? next : aim;
}

int32_t KeyFrameAim::step(int32_t next, int32_t decoder, const Keys& keys, int32_t earliest) {
    const int32_t key = keys.atOrBefore(next);
    if (key < 0 || key <= decoder || next - key <= kNearKey) return next;
    return key >= earliest ? key : next;
}

}  // namespace Render
