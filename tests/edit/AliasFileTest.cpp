/*
 * These tests load saved objects and effects into scenes and check where they land, which effects
 * they get and what a failed load leaves behind. Most of them fill an in-memory ini section by
 * section, hand it to the loaders and compare frames and effect names. The failure tests also
 * compare a description of the scene taken before and after the call. The round trip goes through
 * real files in the test temp directory instead: it saves an object, loads the file into another
 * scene and saves again, expecting the same text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/File.h"
#include "core/IniFile.h"
#include "core/TextConvert.h"
#include "edit/LayerObjectManager.h"
#include "edit/support/EditHarness.h"
#include "edit/support/ModelFixture.h"

using namespace EditTest;
using Edit::LayerObjectManager;

namespace {

// Holds the ini that the tests fill in place of a file. A test that loops over cases shares it
// between them, so each case clears its sections first; otherwise keys of the previous case would
// leak into the next.
class AliasFileTest : public ModelFixture {
protected:
    System::IniFile ini;

    // Writes straight into the entry's text, so setting the same key twice keeps the later value.
    void set(const std::string& section, const std::string& key, const std::string& value) {
        ini.getValue(section, key).text = value;
    }
    // A saved object of an image with its output.
    void savedObject(const std::string& frame) {
        set("Object", "layer", "3");
        // With an empty frame the key is left out altogether, which makes the loader fall back on
        // the default end passed by the caller.
        if (!frame.empty()) set("Object", "frame", frame);
        set("Object.0", "effect.name", System::wideToUtf8(kImage));
        set("Object.1", "effect.name", System::wideToUtf8(kDraw));
    }
    // Gives the message of the exception, or an empty string when nothing was thrown. Callers
    // search the result for a non-empty message, so a call that unexpectedly succeeds fails the
    // check too.
    std::string thrown(const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
};

// The saved length is kept from the first free frame at or after the drop, then cut before the
// next object. With 90-120 and 150-170 taken, "0,60" dropped at 100 starts at 121, would end at
// 181 and is cut to 149.
TEST_F(AliasFileTest, ASavedObjectFitsIntoTheFreeFramesOfTheLayer) {
    const struct {
        const char* name;
        // First and last frame of each object already on the layer, both inclusive: behind 90-120
        // the first free frame is 121.
        std::vector<std::pair<int32_t, int32_t>> occupied;
        std::string frame;
        int32_t drop, start, end;
    } cases[] = {
        {"behind a covering object", {{90, 120}}, "0,60", 100, 121, 181},
        {"cut short by the next object", {{90, 120}, {150, 170}}, "0,60", 100, 121, 149},
        {"past back-to-back objects", {{90, 120}, {121, 200}}, "0,60", 100, 201, 261},
        {"a free drop", {}, "10,70", 5, 5, 65},
        {"one saved frame gives two", {}, "7,7", 0, 0, 1},
        {"no frame list takes the default end", {{50, 60}}, "", 10, 10, 49},
    };
    for (const auto& c : cases) {
        Edit::Scene fresh{1, 1};
        for (const auto& [a, b] : c.occupied) fresh.createObject(kImage, 2, a, b);
        fresh.update();
        ini.sections().clear();
        savedObject(c.frame);
        // The layer argument decides, not the saved "layer" key, which says 3 here. The default
        // end of 500 counts only in the case without a frame list, where the object at 50 cuts it
        // to 49.
        const auto o = LayerObjectManager::loadObjectAliasFile(fresh, ini, 2, c.drop, 500);
        fresh.update();
        EXPECT_EQ(o->layer, 2) << c.name;
        EXPECT_EQ(o->start, c.start) << c.name;
        EXPECT_EQ(o->end, c.end) << c.name;
        EXPECT_EQ(names(*o), (std::vector<std::wstring>{kImage, kDraw})) << c.name;
        EXPECT_EQ(checkScene(fresh), "") << c.name;
    }
}

// The list is start, midpoints, end. Midpoints are kept relative to the start, so 110 and 150 in a
// list starting at 100 become 10 and 50 wherever the object is dropped.
TEST_F(AliasFileTest, SavedMidpointsKeepTheirOffsets) {
    savedObject("100,110,150,200");
    set("Object", "camera", "0");
    set("Object", "clipping", "1");
    const auto o = LayerObjectManager::loadObjectAliasFile(scene, ini, 0, 20, 500);
    EXPECT_EQ(o->start, 20);
    EXPECT_EQ(o->end, 120);
    EXPECT_EQ(o->midpoints, (std::vector<int32_t>{10, 50}));
    EXPECT_FALSE(o->camera);
    EXPECT_TRUE(o->clipping);
    settle();
}

TEST_F(AliasFileTest, AFailedSavedObjectLeavesTheLayerAsItWas) {
    const struct {
        const char* name;
        std::function<void()> prepare;
        int32_t layer, drop;
        const char* message;
    } cases[] = {
        {"no object section", [] {}, 0, 0, "no object section."},
        {"a midpoint beyond the shortened end",
         [this] {
             // The list itself is valid; the object at 40-60 shortens the end to 39, which leaves
             // the midpoint at 50 outside.
             savedObject("0,10,50,100");
             add(kImage, 0, 40, 60);
         },
         0, 0, "invalid frame number list."},
        {"no Object.0",
         [this] {
             set("Object", "frame", "0,10");
             set("Object.1", "effect.name", System::wideToUtf8(kDraw));
         },
         0, 0, "no effect defined."},
        {"unknown effect", [this] { set("Object", "frame", "0,10"), set("Object.0", "effect.name", "x"); }, 0, 0,
         "not found effect."},
        {"bad frame", [this] { savedObject("a,10"); }, 0, 0, "invalid frame number list."},
        {"midpoint before the start", [this] { savedObject("10,5,20"); }, 0, 0, "invalid frame number list."},
        {"negative layer", [this] { savedObject("0,10"); }, -1, 0, "invalid layer number."},
        {"frames beyond the range", [this] { savedObject("0,2147483647"); }, 0, 5, "invalid frame number list."},
    };
    // In the last case the drop at 5 plus a saved length of 2147483647 exceeds a 32-bit frame
    // number, so the load has to be refused rather than wrap around.
    for (const auto& c : cases) {
        scene.clear();
        ini.sections().clear();
        c.prepare();
        settle();
        // Taken after the case's own objects are in place and settled, so that any difference
        // later comes from the load alone.
        const std::string before = EditTest::describe(scene);
        const std::string message =
            thrown([&] { LayerObjectManager::loadObjectAliasFile(scene, ini, c.layer, c.drop, 80); });
        EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
        settle();
        EXPECT_EQ(EditTest::describe(scene), before) << c.name;
    }
}

TEST_F(AliasFileTest, ASavedEffectBecomesAnObject) {
    set("Effect.0", "effect.name", System::wideToUtf8(kImage));
    set("Effect.1", "effect.name", System::wideToUtf8(kBlur));
    add(kImage, 1, 30, 40);
    settle();
    // The drop at 35 falls on the object at 30-40, so the start moves by 6 to 41 and the default
    // end moves with it, from 90 to 96. The output effect is not among the saved sections, yet
    // stands between the image and the blur.
    const auto o = LayerObjectManager::loadObjectAliasFileEffect(scene, ini, 1, 35, 90);
    EXPECT_EQ(o->start, 41);
    EXPECT_EQ(o->end, 96);
    EXPECT_EQ(names(*o), (std::vector<std::wstring>{kImage, kDraw, kBlur}));
    settle();

    // With no sections left the same loader must throw, and the two objects already in the scene
    // must stay unchanged.
    ini.sections().clear();
    const std::string before = EditTest::describe(scene);
    EXPECT_NE(thrown([&] {
                  LayerObjectManager::loadObjectAliasFileEffect(scene, ini, 1, 0, 10);
              }).find("no effect defined."),
              std::string::npos);
    settle();
    EXPECT_EQ(EditTest::describe(scene), before);
}

TEST_F(AliasFileTest, ANewFilterStandsBehindTheTarget) {
    const auto o = add(kImage, 0, 0, 50);
    o->addEffect(kBlur);
    o->addEffect(kInvert);
    settle();
    // The calls below pick their targets by index, so a different order here would make their
    // results meaningless.
    ASSERT_EQ(names(*o), (std::vector<std::wstring>{kImage, kDraw, kBlur, kInvert}));
    set("Effect.0", "effect.name", System::wideToUtf8(kNote));
    // Index 2 is the blur, so the new effect goes in at index 3 and pushes the invert back.
    o->loadEffectAliasFile(ini, o->effects[2].get());
    EXPECT_EQ(names(*o), (std::vector<std::wstring>{kImage, kDraw, kBlur, kNote, kInvert}));
    // With the source as target the filter stops behind the last effect that is no filter.
    o->loadEffectAliasFile(ini, o->effects[0].get());
    EXPECT_EQ(names(*o), (std::vector<std::wstring>{kImage, kDraw, kNote, kBlur, kNote, kInvert}));
    // Without a target the effect goes to the end of the list.
    o->loadEffectAliasFile(ini, nullptr);
    EXPECT_EQ(names(*o).back(), kNote);
    settle();
}

// Unlike the object loaders, which leave the scene as it was, loading effects into an existing
// object is not rolled back: the blur from Effect.0 remains although Effect.1 names an unknown
// effect.
TEST_F(AliasFileTest, EffectsAddedBeforeAFailureStay) {
    const auto o = add(kImage, 0, 0, 50);
    set("Effect.0", "effect.name", System::wideToUtf8(kBlur));
    set("Effect.1", "effect.name", "x");
    EXPECT_ANY_THROW(o->loadEffectAliasFile(ini, nullptr));
    EXPECT_EQ(names(*o), (std::vector<std::wstring>{kImage, kDraw, kBlur}));
    settle();
}

}  // namespace

namespace {

// The object's saved-object text, written through a file.
std::string aliasText(const Edit::Object& o, bool withFrames, const std::string& name) {
    const std::wstring path = System::utf8ToWide(testing::TempDir() + name);
    System::File file;
    file.open(path, System::File::kWrite);
    LayerObjectManager::saveObjectAliasFile(file, o, withFrames);
    // Closed before the file is opened again, so that the read sees everything written.
    file.close();
    System::File in;
    in.open(path, System::File::kRead);
    std::string text(static_cast<size_t>(in.getSize()), '\0');
    in.readBlock(text.data(), static_cast<int32_t>(text.size()));
    return text;
}

// Adds nothing to the fixture; its own type gives the round trip a suite name of its own.
class AliasRoundTrip : public ModelFixture {};

// Saved objects with several effects, read back onto an empty layer at their
// own start, are saved again to the same text.
TEST_F(AliasRoundTrip, ASavedObjectReadsBackEqual) {
    const struct {
        const char* name;
        const wchar_t* head;
        std::vector<const wchar_t*> filters;
        std::vector<int32_t> midpoints;
        bool camera, clipping, disableSecond;
        double x;
    } cases[] = {
        {"image with two filters and midpoints", kImage, {kBlur, kInvert}, {10, 25}, true, false, false, 12.5},
        {"figure with its own output, flags off and on", kFigure, {kNote}, {}, false, true, false, -3},
        {"audio with a disabled filter", kAudio, {kVolume, kNote}, {40}, true, true, true, 0},
        {"a filter object", kBlur, {kInvert}, {5}, true, false, false, 7},
        {"a control object", kGroup, {}, {}, true, false, false, 1},
        {"an image without flags", kImage, {}, {}, false, false, false, 2},
    };
    for (const auto& c : cases) {
        Edit::Scene from{1, 1};
        // The object sits on layer 4 and is read back onto layer 1, so the texts can match only if
        // they don't depend on the layer.
        const auto o = from.createObject(c.head, 4, 100, 160);
        for (const wchar_t* f : c.filters) o->addEffect(f);
        // Sections are added at absolute frames, while the cases list offsets from the start at
        // 100: 10 means frame 110.
        for (const int32_t m : c.midpoints) o->addSection(100 + m);
        o->camera = c.camera;
        o->clipping = c.clipping;
        // Index 2 is the third effect in the list. For an object with fewer effects the flag does
        // nothing.
        if (c.disableSecond && o->effects.size() > 2) o->effects[2]->disabled = 1;
        // The value goes to the last effect, and only if that is a TestEffect with an x track;
        // otherwise it is skipped.
        if (auto* test = dynamic_cast<TestEffect*>(o->effects.back().get()); test && test->x) test->x->setValue(c.x, 0);
        from.update();
        const std::string saved = aliasText(*o, true, "alias-a.object");

        System::IniFile read;
        // Loads the file that aliasText left behind, so the names must agree. A failure here ends
        // the whole test, not just this case.
        ASSERT_TRUE(read.loadFile(System::utf8ToWide(testing::TempDir() + "alias-a.object"))) << c.name;
        Edit::Scene to{2, 2};
        const auto back = LayerObjectManager::loadObjectAliasFile(to, read, 1, 100, 500);
        to.update();
        EXPECT_EQ(aliasText(*back, true, "alias-b.object"), saved) << c.name;
        EXPECT_EQ(back->start, 100) << c.name;
        EXPECT_EQ(back->end, 160) << c.name;
        EXPECT_EQ(back->midpoints, o->midpoints) << c.name;
        EXPECT_EQ(names(*back), names(*o)) << c.name;
        EXPECT_EQ(checkScene(to), "") << c.name;
        // Without the frames the object section holds only the flags.
        const std::string bare = aliasText(*o, false, "alias-c.object");
        EXPECT_EQ(bare.find("frame="), std::string::npos) << c.name;
        // A reverse search limited to position 0 tests that the text begins with the section
        // header.
        EXPECT_EQ(bare.rfind("[Object]\r\n", 0), 0u) << c.name;
        // ... and reads back too, even when that section is empty, ending where the drop gives it room.
        System::IniFile readBare;
        ASSERT_TRUE(readBare.loadFile(System::utf8ToWide(testing::TempDir() + "alias-c.object"))) << c.name;
        Edit::Scene third{3, 3};
        // Without saved frames the object runs from the drop at 10 to the default end of 70, as
        // nothing else is on the layer.
        const auto flat = LayerObjectManager::loadObjectAliasFile(third, readBare, 0, 10, 70);
        third.update();
        EXPECT_EQ(flat->end, 70) << c.name;
        EXPECT_EQ(names(*flat), names(*o)) << c.name;
        EXPECT_EQ(flat->camera, o->camera) << c.name;
        EXPECT_EQ(flat->clipping, o->clipping) << c.name;
    }
}

}  // namespace
