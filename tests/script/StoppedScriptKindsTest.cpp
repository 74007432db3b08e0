// Every kind of script an object runs (its own script, a filter, a text's
// inline block, a scene change, a camera script, a movement) that a limit
// stopped is left out afterwards, on both engines: the next frames are drawn
// without it instead of running it to the limit again, whatever else of its
// object changes, until its text or the limits change.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "ScriptRenderFixture.h"
#include "core/TextConvert.h"
#include "effect/EffectItem.h"
#include "effect/EffectItemNumber.h"
#include "effect/ScriptMovement.h"
#include "effect/SectionPosition.h"
#include "effects/FigureLoad.h"
#include "effects/TextInput.h"
#include "script/CameraScript.h"
#include "script/SceneChangeScript.h"
#include "script/ScriptFilter.h"
#include "script/ScriptInput.h"
#include "script/TextInlineScripts.h"
#include "support/LogCapture.h"

namespace SourceTest {
namespace {

constexpr const char* kLoop = "--track0:a,0,100,0\nwhile true do end";

class StoppedScriptKindsTest : public ScriptRenderFixture {
protected:
    void SetUp() override {
        ScriptRenderFixture::SetUp();
        scripts.get()->setLimits({false, 1, 0});
    }
    void TearDown() override {
        scripts.get()->setLimits({});
        ScriptRenderFixture::TearDown();
    }

    // The runs the time limit stopped so far: each ends with one line.
    size_t stops() const {
        size_t count = 0;
        for (const LogCapture::Line& line : log_.snapshot())
            count += line.message.starts_with("script exception: ") &&
                     line.message.find("ran longer than 1 s and was stopped") != std::string::npos;
        return count;
    }

    static bool blank(const Picture& picture) {
        return std::all_of(picture.bgra.begin(), picture.bgra.end(), [](uint8_t b) { return b == 0; });
    }

    // One kind of script: what builds it into the scene (or beside it) on the
    // engine, the run of one frame, and a setting of its object.
    struct Built {
        std::function<Picture(int32_t frame)> frame;
        Effect::EffectItem* setting = nullptr;
        bool drawn = true;  // the frames show the object drawn without the script
    };
    struct Case {
        const char* kind;
        std::function<Built(const char* engine)> build;
        bool defaultEngineOnly = false;  // the kind runs on the default engine whatever the test asks
    };

    // Frames from first on, rendered for export.
    Built rendered(Effect::EffectItem* setting, bool drawn = true, int32_t first = 0) {
        return {[this, first](int32_t frame) { return render(first + frame); }, setting, drawn};
    }

    Effect::ScriptMovement movement_{L"loop", kLoop};
    Effect::EffectItemNumber moved_{nullptr, L"x", 0, 0, 100, 1};
    Render::SectionPosition position_{};
    Render::RenderContext movementContext_;
    LogCapture log_;
};

TEST_F(StoppedScriptKindsTest, AStoppedScriptOfEveryKindStaysOutUntilTheLimitsChange) {
    const Case cases[] = {
        {"object script",
         [this](const char* engine) {
             auto object = add(Effect::ImageLoad::kName, 0, 0, 29);
             object->effects[0] = scriptEffect<Effect::ScriptInput>(L"loop", kLoop, engine);
             scene->update();
             // A script source has no image of its own to draw without it.
             return rendered(object->effects[0]->items[0], false);
         }},
        {"filter",
         [this](const char* engine) {
             auto object = add(Effect::FigureLoad::kName, 0, 0, 29);
             object->effects.push_back(scriptEffect<Effect::ScriptFilter>(L"loop", kLoop, engine));
             scene->update();
             return rendered(object->effects[0]->findItemByName(L"サイズ"));
         }},
        {"inline script of a text",
         [this](const char*) {
             auto object = add(Effect::TextInput::kName, 0, 0, 29);
             static_cast<Effect::TextInput&>(*object->effects[0]).text.text = L"abc<?while true do end?>def";
             scene->update();
             return rendered(object->effects[0]->findItemByName(L"サイズ"));
         },
         true},
        {"scene change",
         [this](const char* engine) {
             // It draws the frame from before it began.
             add(Effect::FigureLoad::kName, 0, 0, 99);
             auto change = scene->createObject(1, 10, 39);
             change->effects.push_back(scriptEffect<Effect::SceneChangeScript>(L"loop", kLoop, engine));
             scene->update();
             return rendered(change->effects[0]->items[0], true, 10);
         }},
        {"camera script",
         [this](const char* engine) {
             add(L"カメラ制御", 0, 0, 29);
             auto camera = scene->createObject(1, 0, 29);
             camera->effects.push_back(scriptEffect<Effect::CameraScript>(L"loop", kLoop, engine));
             auto figure = add(Effect::FigureLoad::kName, 2, 0, 29);
             figure->camera = 1;
             scene->update();
             return rendered(camera->effects[0]->items[0]);
         }},
        {"movement",
         [this](const char* engine) {
             auto object = add(Effect::FigureLoad::kName, 0, 0, 29);
             moved_.fromString("0");  // as the item of a new object, on either engine
             movement_.makeScriptParams(nullptr, System::utf8ToWide(engine));
             movementContext_ = {};
             movementContext_.scene = scene.get();
             movementContext_.resetObject(object);
             Built built;
             built.frame = [this](int32_t) {
                 EXPECT_EQ(movement_.getValue(moved_, position_, movementContext_), 0);
                 return Picture{};
             };
             built.setting = &moved_;
             built.drawn = false;
             return built;
         }},
    };
    for (const char* engine : kEngines) {
        for (const Case& c : cases) {
            if (c.defaultEngineOnly && std::string(engine) != "luaJIT") continue;
            SCOPED_TRACE(std::string(engine) + ": " + c.kind);
            newScene(64, 64);
            const Built built = c.build(engine);
            ASSERT_NE(built.setting, nullptr);
            const size_t before = stops();
            for (int32_t frame = 0; frame < 3; ++frame) {
                const Picture picture = built.frame(frame);
                if (built.drawn) EXPECT_FALSE(blank(picture)) << "frame " << frame;
            }
            EXPECT_EQ(stops(), before + 1);
            // A setting of its object changes: the script stays out.
            built.setting->fromString("50");
            built.frame(0);
            built.frame(1);
            EXPECT_EQ(stops(), before + 1);
            // The limits change: the script runs again, once.
            scripts.get()->setLimits({false, 1, 1024});
            built.frame(0);
            built.frame(1);
            EXPECT_EQ(stops(), before + 2);
            scripts.get()->setLimits({false, 1, 0});
        }
    }
}

// A text's inline blocks on either engine: a block a limit stopped writes
// nothing, at once, whatever else of the text changes, until the block
// itself changes; each block of the text is marked by itself, and the others
// run on. A block measured without a render context (the text's length
// fitted as it is edited) is marked on the object named for it, as the
// render marks it, and stays out of either.
TEST_F(StoppedScriptKindsTest, AnInlineBlockALimitStoppedWritesNothingUntilTheTextChanges) {
    const std::wstring loop = L"while true do end";
    for (const std::string engine : kEngines) {
        SCOPED_TRACE(engine);
        newScene(64, 64);
        auto object = add(Effect::TextInput::kName, 0, 0, 29);
        auto& text = static_cast<Effect::TextInput&>(*object->effects[0]);
        Render::RenderContext context;
        context.scene = scene.get();
        context.resourceCache = &cache;
        context.resetObject(object);
        const auto block = [&](const std::wstring& code) {
            return Plugin::TextInlineScripts::runBlock(text, code, &context, &engine);
        };
        // A run of the loop throws once stopped; one left out writes nothing.
        EXPECT_THROW(block(loop), std::runtime_error);
        EXPECT_EQ(block(loop), L"");
        EXPECT_EQ(block(L"mes('ok')"), L"ok");
        EXPECT_EQ(block(loop), L"");
        text.size.fromString("50");
        text.text.text = L"x<?" + loop + L"?>";
        EXPECT_EQ(block(loop), L"") << "another value of the text";
        const std::wstring changed = L"while 1 do end";
        EXPECT_THROW(block(changed), std::runtime_error) << "the block changed";
        // Measured: a stop marks the object named, and the render's mark holds.
        const auto measured = [&](const std::wstring& code) {
            return Plugin::TextInlineScripts::runBlock(text, code, nullptr, &engine, object);
        };
        EXPECT_EQ(measured(loop), L"");
        const std::wstring other = L"repeat until false";
        EXPECT_THROW(measured(other), std::runtime_error);
        EXPECT_EQ(measured(other), L"");
        EXPECT_EQ(block(other), L"");
    }
}

}  // namespace
}  // namespace SourceTest
