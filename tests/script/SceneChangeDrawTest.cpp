// A scene change written as a script draws the frame from before it began
// with obj.draw and obj.drawpoly: drawn by the video render worker on both
// engines against a golden frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScriptRenderFixture.h"
#include "core/TextConvert.h"
#include "effects/ImageLoad.h"
#include "script/SceneChangeScript.h"

namespace SourceTest {
namespace {

using SceneChangeDrawTest = ScriptRenderFixture;

// A red square before frame 10 and a blue one from it on, both 32 x 32 in the
// middle of a 64 x 64 scene; the scene change over frames 10 to 39 draws the
// red frame from before at half size 16 pixels to the right, and at a quarter
// size into the top left corner through a quad.
TEST_F(SceneChangeDrawTest, AScriptDrawsTheFrameFromBeforeIntoTheFrame) {
    writePng(root_ / "red.png", solid(32, 32, 0, 0, 255));
    writePng(root_ / "blue.png", solid(32, 32, 255, 0, 0));
    const std::string script =
        "obj.draw(16, 0, 0, 0.5)\n"
        "obj.drawpoly(-32, -32, 0, -16, -32, 0, -16, -16, 0, -32, -16, 0)\n";
    for (const char* engine : kEngines) {
        SCOPED_TRACE(engine);
        newScene(64, 64);
        auto red = add(Effect::ImageLoad::kName, 0, 0, 9);
        static_cast<Effect::ImageLoad&>(*red->effects[0]).file.path = wide(root_ / "red.png");
        auto blue = add(Effect::ImageLoad::kName, 0, 10, 99);
        static_cast<Effect::ImageLoad&>(*blue->effects[0]).file.path = wide(root_ / "blue.png");
        auto change = scene->createObject(1, 10, 39);
        change->effects.push_back(scriptEffect<Effect::SceneChangeScript>(L"切替", script, engine));
        scene->update();

        const Picture picture = render(20);
        ASSERT_NO_FATAL_FAILURE(expectGolden(picture, "scenechange_draw.png"));
        EXPECT_EQ(picture.text(20, 32), "255,0,0,255") << "the blue square of now, left of what was drawn";
        EXPECT_EQ(picture.text(48, 32), "0,0,255,255") << "the red square of before, at half size";
        EXPECT_EQ(picture.text(36, 32), "255,0,0,255") << "the transparent part of before leaves now";
        EXPECT_EQ(picture.text(8, 8), "0,0,255,255") << "the red square of before through the quad";
        EXPECT_EQ(picture.text(2, 2), "0,0,0,0");
    }
    for (const auto& line : log.lines)
        EXPECT_EQ(line.scope.find("SceneChangeScript"), std::string::npos) << line.scope << " " << line.message;
}

}  // namespace
}  // namespace SourceTest
