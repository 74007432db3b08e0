#include "media/decode/FramePlacement.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Media::FramePlacement;

constexpr int64_t kMs = 10000;  // 100 ns units

// Stamps of 30 frames a second each up to 3 ms late, with a pause of half a
// second after frame 23, to the millisecond (as a camera's clock gives them).
std::shared_ptr<const std::vector<int64_t>> jittered() {
    auto times = std::make_shared<std::vector<int64_t>>();
    for (int n = 0; n < 48; ++n)
        times->push_back(static_cast<int64_t>(n * 1000.0 / 30 + (n >= 24 ? 500 : 0) + (n * 7) % 4 + 0.5) * kMs);
    return times;
}

struct Case {
    const char* what;
    int32_t sceneRate;  // frames a second of the timeline
    int32_t sceneFrame;
    int32_t shown;
};

TEST(FramePlacement, AFrameOfASteadyRateFirstShowsAtTheSceneFrameNearestItsTime) {
    const FramePlacement frames(90, 30, 1);
    const Case cases[] = {
        {"the same rate shows frame for frame", 30, 4, 4},
        {"the same rate, the last frame", 30, 89, 89},
        {"past the end the last frame stays", 30, 120, 89},
        // Frame 1 at 1/30 s is nearest 24/s frame 1 (0.8), frame 2 (1.6) nearest 2, frame 3 (2.4) nearest 2 too.
        {"a slower scene: frame 2 is passed over", 24, 2, 3},
        {"a slower scene: frame 1", 24, 1, 1},
        // Frame 3 at 0.1 s lies halfway between 25/s frames 2 and 3: it goes to the later.
        {"halfway goes to the later scene frame", 25, 2, 2},
        // Frame 4 (3.33) is nearest 25/s frame 3 too: the later of the two shows there.
        {"two frames nearest one scene frame: the later", 25, 3, 4},
        {"a faster scene shows each frame twice", 60, 1, 0},
        {"a faster scene: frame 1 from scene frame 2", 60, 2, 1},
        {"a faster scene: frame 1 stays", 60, 3, 1},
        {"a millisecond scene: frame 1 from 33 ms", 1000, 33, 1},
        {"a millisecond scene: frame 0 until 32 ms", 1000, 32, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frames.frameAt(static_cast<double>(c.sceneFrame) / c.sceneRate, 1.0 / c.sceneRate), c.shown)
            << c.what;
}

TEST(FramePlacement, AFrameOfItsOwnTimeFirstShowsAtTheSceneFrameNearestIt) {
    const FramePlacement frames(0, 0, 0, jittered());
    const Case cases[] = {
        // Frame 4 is stamped 133 ms: 30/s frame 4 (133.3 ms) is nearest.
        {"jitter keeps frame for frame", 30, 4, 4},
        {"a frame 3 ms late still shows at its own frame", 30, 1, 1},
        {"jitter keeps frame for frame, later", 30, 21, 21},
        // Frame 23 at 767 ms stays through the pause; frame 24 at 1300 ms shows at 30/s frame 39 (1300 ms).
        {"the last frame before a pause stays", 30, 38, 23},
        {"the frame after a pause shows at its end", 30, 39, 24},
        {"at 1000/s a frame shows at its own millisecond", 1000, 36, 1},
        {"at 1000/s not a millisecond before", 1000, 35, 0},
        {"at 1000/s the frame after the pause at 1300 ms", 1000, 1300, 24},
        {"at 1000/s not before", 1000, 1299, 23},
        // 24/s frame 3 is 125 ms: frame 4 (133 ms) is nearer to it than to 24/s frame 4 (166.7 ms).
        {"a slower scene shows the frame nearest", 24, 3, 4},
        {"before the first frame, the first", 30, -3, 0},
        {"after the last frame, the last", 60, 1000, 47},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frames.frameAt(static_cast<double>(c.sceneFrame) / c.sceneRate, 1.0 / c.sceneRate), c.shown)
            << c.what;
}

TEST(FramePlacement, EveryFrameShowsAtAFasterSceneAndNoneTwiceInARow) {
    // Each frame's first scene frame, counted over the whole timeline.
    for (const int32_t rate : {30, 60, 1000}) {
        const FramePlacement frames(0, 0, 0, jittered());
        std::vector<int> firstShown(48, -1);
        int32_t before = -1;
        for (int32_t j = 0; j < rate * 3; ++j) {
            const int32_t shown = frames.frameAt(static_cast<double>(j) / rate, 1.0 / rate);
            EXPECT_GE(shown, before) << rate << "/s, scene frame " << j;
            if (firstShown[static_cast<size_t>(shown)] < 0) firstShown[static_cast<size_t>(shown)] = j;
            before = shown;
        }
        for (int n = 0; n < 48; ++n) EXPECT_GE(firstShown[static_cast<size_t>(n)], 0) << rate << "/s, frame " << n;
    }
}

TEST(FramePlacement, AVideoWithoutFramesShowsNone) {
    EXPECT_EQ(FramePlacement(0, 30, 1).frameAt(0.5, 1.0 / 30), -1);
    EXPECT_EQ(FramePlacement(10, 0, 1).frameAt(0.5, 1.0 / 30), 0);
}

TEST(FramePlacement, WithoutATimelineTheNearestFrameShows) {
    const FramePlacement frames(90, 30, 1);
    EXPECT_EQ(frames.frameAt(4.0 / 30, 0), 4);
    EXPECT_EQ(frames.frameAt(2.5 / 30, 0), 3);
    EXPECT_EQ(frames.frameAt(2.4 / 30, 0), 2);
    EXPECT_EQ(frames.frameAt(10.0, 0), 89);
    EXPECT_DOUBLE_EQ(frames.frameStart(3), 0.1);
    const FramePlacement listed(0, 0, 0, jittered());
    EXPECT_DOUBLE_EQ(listed.frameStart(24), 1.3);
}

}  // namespace
