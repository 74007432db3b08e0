#include "media/decode/FramePlacement.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Media {
namespace {

constexpr double kTicks = 10000000;  // 100 ns units a second
// A frame that lies this close to halfway between two frames of the timeline
// lies halfway: the times given here have been through doubles and the
// containers' rounding, a real gap between them is a tick or more.
constexpr double kHalfwayTicks = 0.01;

}  // namespace

FramePlacement::FramePlacement(int32_t frameCount, uint32_t rate, uint32_t scale,
                               std::shared_ptr<const std::vector<int64_t>> times)
    : frameCount_(std::max(frameCount, 0)),
      frameSeconds_(rate > 0 && scale > 0 ? static_cast<double>(scale) / rate : 0),
      times_(times && !times->empty() ? std::move(times) : nullptr) {
    if (times_) frameCount_ = static_cast<int32_t>(std::min<size_t>(times_->size(), INT32_MAX));
}

int32_t FramePlacement::frameAt(double seconds, double step) const {
    if (frameCount_ <= 0) return -1;
    if (!std::isfinite(seconds)) return seconds > 0 ? frameCount_ - 1 : 0;
    // The frames that start before the timeline's next frame would be nearer
    // to them, each shown by then; halfway counts as nearer the later. On no
    // timeline, the frame nearest the time, halfway the later.
    const bool ownFrames = !(step > 0);
    if (ownFrames) step = frameSeconds_;
    const double limit = (seconds + step / 2) * kTicks + (ownFrames ? kHalfwayTicks : -kHalfwayTicks);
    int64_t shown = 0;
    if (times_) {
        const auto after = std::lower_bound(times_->begin(), times_->end(), limit,
                                            [](int64_t t, double bound) { return static_cast<double>(t) < bound; });
        shown = static_cast<int64_t>(after - times_->begin());
    } else if (frameSeconds_ > 0) {
        const double frames = std::ceil(limit / (frameSeconds_ * kTicks));
        shown = frames <= 0 ? 0 : frames >= frameCount_ ? frameCount_ : static_cast<int64_t>(frames);
    }
    return static_cast<int32_t>(std::clamp<int64_t>(shown - 1, 0, frameCount_ - 1));
}

double FramePlacement::frameStart(int32_t frame) const {
    if (frameCount_ <= 0) return 0;
    frame = std::clamp(frame, 0, frameCount_ - 1);
    if (times_) return static_cast<double>((*times_)[static_cast<size_t>(frame)]) / kTicks;
    return frame * frameSeconds_;
}

}  // namespace Media
