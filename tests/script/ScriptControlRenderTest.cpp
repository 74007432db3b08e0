// The typed script of スクリプト制御 drawn by the render worker: it stands in
// the object's effect list as that filter, so obj.effect() runs the filters
// after it and obj.getoption("script_name") walks the list from it, as a
// script-file filter does.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScriptRenderFixture.h"
#include "effect/AnchorList.h"
#include "core/TextConvert.h"
#include "effects/ImageLoad.h"
#include "filters/ClipFilter.h"
#include "filters/ScriptEdit.h"
#include "script/ScriptFilter.h"

namespace SourceTest {
namespace {

class ScriptControlRenderTest : public ScriptRenderFixture {
protected:
    // Columns of the picture with anything drawn in them.
    static uint32_t drawnWidth(const Picture& picture) {
        uint32_t columns = 0;
        for (uint32_t x = 0; x < picture.width; ++x) {
            bool drawn = false;
            for (uint32_t y = 0; y < picture.height && !drawn; ++y) drawn = picture.at(x, y)[3] != 0;
            columns += drawn;
        }
        return columns;
    }
    // The filter after the object's source, its drawing effect and the filters before.
    static void addFilter(Edit::Object& object, std::shared_ptr<Effect::EffectBase> filter) {
        object.effects.push_back(std::move(filter));
    }
    static std::shared_ptr<Effect::EffectBase> typed(const std::string& text) {
        auto edit = std::make_shared<Effect::ScriptEdit>();
        edit->createCommonResource();
        edit->script.text = System::utf8ToWide(text);
        return edit;
    }
    static std::shared_ptr<Effect::EffectBase> clipLeft(double amount) {
        auto clip = std::make_shared<Effect::ClipFilter>();
        clip->createCommonResource();
        clip->left.fromString(std::to_string(amount));
        return clip;
    }
};

// A 200 px wide picture: obj.effect() without a name runs the clipping
// after the script once more, typed or from a file; the walk from the typed
// script finds the script filter after it.
TEST_F(ScriptControlRenderTest, TheTypedScriptRunsAsTheObjectsOwnFilter) {
    writePng(root_ / "red.png", solid(200, 150, 0, 0, 255));
    constexpr const char* kEffectBeforeTheClipper =
        "if obj.getoption('script_name', 1) == 'clipper' then obj.effect() end";
    enum Kind { kTyped, kFile };
    struct Case {
        const char* what;
        Kind kind;
        const char* text;
        bool clipper;  // a script filter "clipper" doing nothing between the script and the clipping
        uint32_t width;
    };
    const Case cases[] = {
        {"typed, nothing", kTyped, "", false, 150},
        {"typed obj.effect()", kTyped, "obj.effect()", false, 100},
        {"file obj.effect()", kFile, "obj.effect()", false, 100},
        {"typed script_name", kTyped, kEffectBeforeTheClipper, true, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        newScene(400, 300);
        std::shared_ptr<Edit::Object> object = add(Effect::ImageLoad::kName, 0);
        static_cast<Effect::ImageLoad&>(*object->effects[0]).file.path = wide(root_ / "red.png");
        addFilter(*object, c.kind == kTyped ? typed(c.text) : scriptEffect<Effect::ScriptFilter>(L"own", c.text));
        if (c.clipper) addFilter(*object, scriptEffect<Effect::ScriptFilter>(L"clipper", ""));
        addFilter(*object, clipLeft(50));
        EXPECT_EQ(drawnWidth(render(0)), c.width);
    }
    for (const auto& line : log.lines)
        if (line.message.find("script exception") != std::string::npos) ADD_FAILURE() << line.message;
}

// obj.setanchor in the typed script of the focused object, as in a script
// file: it returns the count and draws the loop in the preview's anchors,
// owned by the filter the object holds; a count the script checks drops the
// clipping with obj.effect() run before it.
TEST_F(ScriptControlRenderTest, SetanchorDrawsItsLinesFromTheTypedScriptAsFromAFile) {
    writePng(root_ / "red.png", solid(200, 150, 0, 0, 255));
    constexpr const char* kLoop =
        "if obj.setanchor({0, 0, 40, 0, 40, 40}, 3, 'loop', 'color', 0x00ff00) == 3 then obj.effect() end";
    enum Kind { kTyped, kFile };
    for (const Kind kind : {kTyped, kFile}) {
        SCOPED_TRACE(kind == kTyped ? "typed" : "file");
        newScene(400, 300);
        std::shared_ptr<Edit::Object> object = add(Effect::ImageLoad::kName, 0);
        static_cast<Effect::ImageLoad&>(*object->effects[0]).file.path = wide(root_ / "red.png");
        const std::shared_ptr<Effect::EffectBase> filter =
            kind == kTyped ? typed(kLoop) : scriptEffect<Effect::ScriptFilter>(L"own", kLoop);
        addFilter(*object, filter);
        addFilter(*object, clipLeft(50));
        scene->focusObject = object;
        Picture picture;
        size_t lines = 0, owned = 0;
        worker->requestRenderingFrame(Render::kRenderPreview, 0,
                                      [&](int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList* anchors) {
                                          picture = readPicture(buffer);
                                          if (anchors == nullptr) return;
                                          for (const Anchor::AnchorItem& item : anchors->items) {
                                              if (item.type != Anchor::AnchorItem::kColourPolyline) continue;
                                              ++lines;
                                              owned += item.owner == filter.get();
                                          }
                                      });
        worker->waitAll();
        EXPECT_EQ(drawnWidth(picture), 100u) << "the count returned";
        EXPECT_EQ(lines, 3u);
        EXPECT_EQ(owned, 3u) << "lines owned by the object's filter";
    }
    for (const auto& line : log.lines)
        if (line.message.find("script exception") != std::string::npos) ADD_FAILURE() << line.message;
}

}  // namespace
}  // namespace SourceTest
