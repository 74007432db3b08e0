// Where a late player goes on when it knows the key frames of what it plays.
#include <gtest/gtest.h>

#include <string>

#include "render/KeyFrameAim.h"

using Render::KeyFrameAim;

namespace {

// Key frames every 30 frames after frame 10, as a source with a group of
// pictures a second long tells them at 30 frames a second.
const KeyFrameAim::Keys kGroups{10, {30, 60, 90, 120}};

TEST(KeyFrameAim, AJumpReadsOnInItsGroupOrLandsOnAKeyFrameNotDeepInsideAGroup) {
    const KeyFrameAim::Keys intra{10, {11, 12, 13, 14}};
    const struct Case {
        const char* name;
        const KeyFrameAim::Keys& keys;
        int32_t aim, decoder, latest;
        int32_t chosen;
    } cases[] = {
        {"inside the decoder's group: read on", kGroups, 25, 10, 40, 25},
        {"just past the next key frame", kGroups, 32, 10, 40, 32},
        {"exactly on it", kGroups, 30, 10, 40, 30},
        {"deep inside the next group: its key frame after", kGroups, 45, 10, 70, 60},
        {"deep inside, the next key frame too far", kGroups, 45, 10, 59, 45},
        {"the decoder passed that group's key frame: read on", kGroups, 45, 35, 70, 45},
        {"past the key frames known: they go on as far apart", kGroups, 130, 10, 200, 150},
        {"every frame a key frame", intra, 40, 10, 70, 40},
        {"no key frames known", KeyFrameAim::Keys{}, 45, 10, 70, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.chosen, KeyFrameAim::jump(c.aim, c.decoder, c.keys, c.latest));
    }
}

TEST(KeyFrameAim, AStepOverAKeyFrameDeepIntoItsGroupStopsOnTheKeyFrameWhenThatIsInTime) {
    const struct Case {
        const char* name;
        int32_t next, decoder, earliest;
        int32_t chosen;
    } cases[] = {
        {"deep past the key frame, which is in time", 36, 20, 28, 30},
        {"the key frame would come late", 36, 20, 31, 36},
        {"just past the key frame", 32, 20, 28, 32},
        {"short of the key frame", 29, 20, 28, 29},
        {"the decoder is past the key frame already", 40, 31, 33, 40},
        {"over a key frame past those known, as far apart", 160, 140, 145, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.chosen, KeyFrameAim::step(c.next, c.decoder, kGroups, c.earliest));
    }
}

}  // namespace
