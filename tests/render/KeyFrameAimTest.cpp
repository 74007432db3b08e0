// Where a late player goes on when it knows the key frames of what it plays.
#include <gtest/gtest.h>

#include "render/KeyFrameAim.h"

using Render::KeyFrameAim;

namespace {

// Key frames every 30 frames after frame 10, as a source with a group of
// pictures a second long tells them at 30 frames a second.
const KeyFrameAim::Keys kGroups{{30, 60, 90, 120}};

TEST(KeyFrameAim, ALatePlayerReadsOnWhileThatKeepsUpAndOtherwiseLandsOnTheNextKeyFrameInTime) {
    const KeyFrameAim::Keys none{};
    const KeyFrameAim::Keys intra{{11, 12, 13, 14}};
    const struct Case {
        const char* name;
        const KeyFrameAim::Keys& keys;
        int32_t decoder;
        KeyFrameAim::Arrival arrival;  // read on, landed, a frame drawn more (and one passed over)
        int32_t last, group;
        int32_t chosen;
    } cases[] = {
        {"the next frame arrives in time: read on", kGroups, 40, {40.5, 41, 1.5}, 299, 15, 41},
        {"late, frames slower than their time: the next key frame", kGroups, 40, {45, 46, 2}, 299, 15, 60},
        {"and on from that key frame", kGroups, 60, {60.5, 61, 2}, 299, 15, 61},
        // Landed on late, 60 shows its group from 62 on: the picture of 40 would otherwise stand until 90.
        {"a key frame a little too near to arrive: landed on late", kGroups, 40, {61, 62, 2}, 299, 15, 60},
        {"a key frame a quarter of its group too near or more: the one after", kGroups, 40, {67, 68, 2}, 299, 15,
         90},
        {"a key frame too near, its group shorter than matters: the one after", kGroups, 40, {61, 62, 2}, 299, 40,
         90},
        {"a key frame just ahead is read on to", kGroups, 59, {59.8, 62, 2}, 299, 15, 60},
        {"one more frame would leave the next key frame out of reach: on to it", kGroups, 45, {45.5, 59, 2}, 299,
         15, 60},
        {"the same with groups shorter than matter: read on", kGroups, 45, {45.5, 59, 2}, 299, 40, 46},
        // A landing may take twice what landings took: 46 and a landing of 6.5 frames would arrive by
        // 60, one of 13 not.
        {"one more frame would leave no room for a slow landing: on to the key frame", kGroups, 45,
         {45.5, 52, 2}, 299, 15, 60},
        {"with room for it: read on", kGroups, 45, {45.5, 50, 2}, 299, 15, 46},
        // 51 to 60 read on frame by frame arrive just in time: a frame of them held up as long as a
        // landing would miss 60 (a landing of 9 frames, dearer than the 8 frames passed over to 60).
        {"reading on to the next key frame without room for a frame held up: on to it", kGroups, 50,
         {50.5, 59.5, 1}, 299, 15, 60},
        // A landing of 2.5 frames, cheaper than passing 51 to 59: 60 stays within reach after 51 by a seek.
        {"the same, a landing on it cheaper than reading on: read on", kGroups, 50, {50.5, 53, 1}, 299, 15, 51},
        {"with room for it: read on", kGroups, 50, {50.5, 53, 0.5}, 299, 15, 51},
        // Landings of 24 frames: 120 leaves no room for one of 48 after 90, but going on to 120 instead
        // of 90 would leave the picture of 60 standing two groups.
        {"a landing without room for a slow one on the next key frame: the landing", kGroups, 60,
         {57.3, 81.5, 3.15}, 299, 15, 90},
        // From 51, 60 is landed on (1.5 frames more) rather than read on to past 52 to 59.
        {"the same with the key frame near, a landing cheaper than reading on to it: read on", kGroups, 50,
         {50.5, 52, 1.5}, 299, 15, 51},
        {"the next key frame out of reach anyway: read on", kGroups, 45, {45.5, 61, 2}, 299, 15, 46},
        {"decoding quicker than frames: deeper in the group", kGroups, 40, {44, 45, 0.5}, 299, 15, 47},
        {"no key frames known, decoding quick", none, 40, {44, 45, 0.5}, 299, 15, 47},
        {"no key frames known, decoding slow: none", none, 40, {45, 46, 2}, 299, 15, -1},
        {"the key frame lies past the last frame: none", kGroups, 40, {45, 46, 2}, 59, 15, -1},
        {"past the key frames known they go on as far apart", kGroups, 125, {135, 136, 2}, 299, 15, 150},
        {"every frame a key frame: the first one a landing brings in time", intra, 40, {44.2, 44.5, 3}, 299, 15,
         45},
        // Landed on 60 with every frame of its group late, the picture of 60 would stand until 90: 61
        // shown a frame late breaks that stand, 90 still arriving by its time with a landing to spare.
        {"a landing's group all late: the frame after it, a little late", kGroups, 60, {62, 65, 2}, 299, 15, 61},
        {"the same without room for a slow landing on 90 after it: 90", kGroups, 60, {62, 80, 2}, 299, 15, 90},
        // Landed on 60 and read on to 61, the picture of 61 would stand until 90 (a second in a scene of
        // 30 frames a second): 62 a frame late breaks that; once 62 is taken, 63 no longer would.
        {"a landing and the frame after it, the rest of its group late: the next frame, a little late", kGroups,
         61, {63, 66, 2}, 299, 15, 62},
        {"a late frame taken, the next one late as well: 90", kGroups, 62, {64, 67, 2}, 299, 15, 90},
        {"the frame after it a quarter of its group late or more: 90", kGroups, 60, {69, 72, 2}, 299, 15, 90},
        {"the same with groups shorter than matter: 90", kGroups, 60, {62, 65, 2}, 299, 40, 90},
        {"a key frame read on to a little late, its group showing nothing else: that key frame", kGroups, 59,
         {61.5, 63, 2}, 299, 15, 60},
        // Frames drawn at four times their time, each decoded in half of it: 53 to 59 passed over on the way,
        // 60 read on to arrives by its time. Passed over at the cost of frames drawn, it would not.
        {"a key frame read on to past frames decoded quickly: that key frame", kGroups, 52, {53.5, 56, 4, 0.5},
         299, 15, 60},
        // Passed over at the cost of frames drawn, 60 read on to would not; a seek to it (2.5 frames
        // more than a frame read on) does.
        {"the same, frames passed over costing as much as those drawn: 60 landed on", kGroups, 52, {53.5, 56, 4},
         299, 15, 60},
        {"the same, a landing dearer than reading on: the key frame after it", kGroups, 52, {53.5, 90, 4}, 299, 15,
         90},
        // Decoding most of what a frame costs: frames passed over would spend on nothing shown what a landing
        // shows.
        {"a frame decoded in more than half of what a drawn one takes: as one drawn", kGroups, 52,
         {53.5, 56, 4, 2.5}, 299, 15, 60},
        {"frames drawn slowly, decoded quickly: on through the group past those it cannot draw", kGroups, 40,
         {45, 46, 2, 0.1}, 299, 15, 46},
        // Landed on, 60 comes over a quarter of its group late; 73 landed on from it would come in time if
        // frames decoded from a key frame cost what frames passed over cost.
        {"frames decoded quickly: never landed on deep inside a group", kGroups, 50, {70, 71, 2, 0.1}, 299, 15, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.chosen, KeyFrameAim::next(c.decoder, c.arrival, c.keys, c.last, c.group));
    }
}

TEST(KeyFrameAim, AFrameCostsTheFramesFromWhereTheDecoderStandsOrFromItsKeyFrame) {
    const struct Case {
        const char* name;
        int32_t frame, decoder;
        int32_t decodes;
        bool landed;
        int32_t readOnToKey = KeyFrameAim::kReadOnToKey;
    } cases[] = {
        {"the next frame", 41, 40, 1, false},
        {"deeper in the decoder's group", 45, 40, 5, false},
        {"a key frame ahead", 60, 40, 1, true},
        {"inside a group ahead", 64, 40, 5, true},
        {"before the first key frame known", 20, 15, 5, false},
        {"a key frame a few frames ahead is read on to", 60, 52, 8, false},
        {"the same, read on to no more than 2 frames past the next: landed on", 60, 52, 1, true, 2},
        {"read on to 7 frames past the next: read on to", 60, 52, 8, false, 7},
        {"the key frame right after the decoder is read on to however near landings go", 60, 59, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool landed = !c.landed;
        EXPECT_EQ(c.decodes, KeyFrameAim::decodes(c.frame, c.decoder, kGroups, &landed, false, c.readOnToKey));
        EXPECT_EQ(c.landed, landed);
    }
    // How far a key frame is read on to: as far as a landing's time passes frames over, at most kReadOnToKey.
    const struct Reach {
        const char* name;
        KeyFrameAim::Arrival arrival;
        int32_t readOnToKey;
    } reaches[] = {
        {"a landing of 2.5 frames, a frame passed over costing one", {50.5, 53, 1}, 2},
        {"frames passed over costing as much as those drawn", {53.5, 56, 4}, 0},
        {"a frame decoded in more than half of what a drawn one takes: as one drawn", {53.5, 56, 4, 2.5}, 0},
        {"frames passed over quickly", {53.5, 56, 4, 0.5}, 5},
        {"a landing dearer than passing kReadOnToKey frames", {50.5, 59.5, 1}, KeyFrameAim::kReadOnToKey},
        {"a landing costing no more than a frame read on", {50.5, 50, 1}, 0},
    };
    for (const Reach& r : reaches) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.readOnToKey, r.arrival.readOnToKey());
    }
}

// A landing tells how far its run reads: as far as next() would read on from
// it, its costs staying as they are. Once that run is read, the decoder holds
// nothing past it, and the next frame is a landing on the next key frame.
TEST(KeyFrameAim, ALandingsRunEndsWhereTheAimWouldLandAgainAndADrainedDecoderLandsNext) {
    const struct Case {
        const char* name;
        KeyFrameAim::Arrival arrival;  // of the frame right after the landing on 60
        int32_t last;
        int32_t end;
    } cases[] = {
        {"frames twice their time: the frame after the landing and one more, a little late", {61, 65, 2}, 299, 62},
        {"every frame after the landing a little late: the two frames after it", {62, 65, 2}, 299, 62},
        {"the frame after it later still, the next one over a quarter of a group late: that frame alone",
         {68, 70, 2}, 299, 61},
        // 90 is landed on (2.5 frames more than a frame read on) rather than read on to from 82 or later.
        {"frames as long as their time: on while 90 stays within reach by a landing", {60.5, 63, 1}, 299, 84},
        {"decoding quicker than frames: through the next key frame to the last", {60.5, 61, 0.5}, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.end, KeyFrameAim::runEnd(60, c.arrival, kGroups, c.last, 15));
    }
    // After a drained decoder a frame of its own group is decoded again from
    // the group's key frame, each frame decoded costing one drawn: chosen
    // where that still comes in time and fewer frames are decoded again than
    // the rest of the group holds, else the next key frame is landed on.
    // The group's key frame is known from the keys after the frame drawn
    // last only as their start.
    const KeyFrameAim::Keys after70{{90, 120}, 60};
    const KeyFrameAim::Keys unknown{{90, 120}};
    const struct Drained {
        const char* name;
        const KeyFrameAim::Keys& keys;
        KeyFrameAim::Arrival arrival;  // of the frame right after the decoder's, 70
        int32_t chosen;
        int32_t decodes;  // for it
        bool landed;
    } drained[] = {
        {"nothing of the group comes in time from 60 again: 90", kGroups, {70.5, 75, 0.5}, 90, 1, true},
        {"far ahead of the clock: the frame after the decoder's, from 60", kGroups, {50.5, 55, 0.5}, 71, 12, true},
        {"its key frame known as the start of those after it", after70, {50.5, 55, 0.5}, 71, 12, true},
        {"less ahead: the first frame that comes in time from 60", after70, {62.5, 67, 0.5}, 74, 15, true},
        // 80 would come in time, but decoding 60 to 79 again costs more than the stand to 90 it saves.
        {"in time only past the middle of the group: the next key frame", after70, {65.5, 70, 0.5}, 90, 1, true},
        {"its key frame not known: the next key frame", unknown, {50.5, 55, 0.5}, 90, 1, true},
    };
    for (const Drained& d : drained) {
        SCOPED_TRACE(d.name);
        const int32_t chosen = KeyFrameAim::next(70, d.arrival, d.keys, 299, 15, true);
        EXPECT_EQ(d.chosen, chosen);
        bool landed = !d.landed;
        EXPECT_EQ(d.decodes, KeyFrameAim::decodes(chosen, 70, d.keys, &landed, true));
        EXPECT_EQ(d.landed, landed);
    }
    EXPECT_EQ(71, KeyFrameAim::next(70, {70.5, 75, 0.5}, kGroups, 299, 15));
}

}  // namespace
