// What a script run may take, drawn by the video render worker on both
// engines: the images it releases count against its memory cap until they
// are freed, its library calls count toward its time, a script a limit
// stopped stays out of the picture until its object changes, and the
// scripts of one project leave nothing behind for the next one's.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "ScriptRenderFixture.h"
#include "core/TextConvert.h"
#include "effect/EffectItem.h"
#include "effects/FigureLoad.h"
#include "filters/FilterCatalog.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "script/ScriptFilter.h"
#include "script/ScriptInput.h"
#include "support/LogCapture.h"

namespace SourceTest {
namespace {

class ScriptRunBoundsTest : public ScriptRenderFixture {
protected:
    void TearDown() override {
        scripts.get()->setLimits({});
        ScriptRenderFixture::TearDown();
    }

    Effect::EffectService::Catalog& catalogue() override { return filters_; }

    std::shared_ptr<Effect::ScriptInput> source(const std::string& text, const char* engine) {
        return scriptEffect<Effect::ScriptInput>(L"bounds", text, engine);
    }

    // The runs the time limit stopped so far: each ends with one line.
    size_t stops() const {
        size_t count = 0;
        for (const LogCapture::Line& line : log_.snapshot())
            count += line.message.starts_with("script exception: ") &&
                             line.message.find("ran longer than 1 s and was stopped") != std::string::npos
                         ? 1
                         : 0;
        return count;
    }

    // A project of one 64 x 64 scene whose layer 1 holds a figure run
    // through the typed script; none without a script.
    bool loadProjectWith(const std::string& script) {
        const std::filesystem::path file = root_ / "bounds.vpj2";
        std::ofstream out(file);
        out << "[project]\nfile=\ndisplay.scene=0\n[scene.0]\nscene=0\nname=Root\n"
            << "video.width=64\nvideo.height=64\nvideo.rate=30\nvideo.scale=1\naudio.rate=48000\n";
        if (!script.empty())
            out << "[0]\nlayer=0\nframe=0,29\n[0.0]\neffect.name=図形\n[0.1]\neffect.name=スクリプト制御\n"
                << "スクリプト=" << script << "\n[0.2]\neffect.name=標準描画\n";
        out.close();
        return loadProject(wide(file));
    }

    static bool blank(const Picture& picture) {
        return std::all_of(picture.bgra.begin(), picture.bgra.end(), [](uint8_t b) { return b == 0; });
    }

    Effect::FilterCatalog filters_;
    LogCapture log_;
};

// A run that replaces its images again and again (named buffers the render's
// cache drops, the object image, the draw target) releases each one to the
// device, which keeps it until the work recorded before is done: those count
// against the cap and are freed by waiting for that work before they pass
// it. What the run holds at once past the cap is refused naming the script.
TEST_F(ScriptRunBoundsTest, ImagesARunReleasedCountAgainstItsCapUntilTheyAreFreed) {
    newScene(64, 64);
    scripts.get()->setLimits({false, 0, 64});
    constexpr uint64_t kCap = uint64_t{64} << 20;
    const char* kFigure = "obj.load('figure', '四角形', 0xffffff, 1000) ";
    struct Case {
        std::string script;
        int64_t cachePixels;  // the render's named buffers
        const char* error;    // empty: the run goes through
    };
    const Case cases[] = {
        // Each 1000 x 1000 image is 8 MB; the cache keeps one at a time.
        {kFigure + std::string("for i = 1, 20 do obj.copybuffer('cache:b' .. i, 'obj') end"), 1 << 20, ""},
        {kFigure +
             std::string("obj.copybuffer('cache:a', 'obj') for i = 1, 20 do obj.copybuffer('obj', 'cache:a') end"),
         1 << 20, ""},
        {"for i = 1, 20 do obj.load('figure', '四角形', 0xffffff, 1000) end", 1 << 20, ""},
        {"for i = 1, 20 do obj.setoption('drawtarget', 'tempbuffer', 1000 + i, 1000) end", 1 << 20, ""},
        // A cache that keeps them all: the run holds them at once.
        {kFigure + std::string("for i = 1, 20 do obj.copybuffer('cache:b' .. i, 'obj') end"), 1 << 28,
         "script 'bounds' asked for an image of 1000 x 1000 (8 MB), more than the"},
    };
    Media::Direct3DService& d3d = *Media::Direct3DService::get();
    for (const char* engine : kEngines) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(engine) + ": " + c.script);
            ASSERT_EQ(d3d.context->finish(), Platform::kOk);
            Render::ResourceCache buffers(c.cachePixels);
            const Run out = run(engine, *source(c.script, engine), buffers);
            if (*c.error == 0)
                EXPECT_EQ(out.error, "");
            else
                EXPECT_NE(out.error.find(c.error), std::string::npos) << out.error;
            // Before the render's work is done, what was released is not
            // more than the cap.
            EXPECT_LE(d3d.device->retiredBytes(), kCap);
        }
    }
}

// A run that spends its time inside library calls, with few instructions of
// its own between them (loads, copies, draws and clears of large images),
// is stopped by its time limit all the same: the work the device does for
// it counts too. Each loop would take many seconds on any machine, yet runs
// fewer instructions than the hook's interval.
TEST_F(ScriptRunBoundsTest, ATimeLimitEndsARunThatSpendsItInsideLibraryCalls) {
    newScene(64, 64);
    scripts.get()->setLimits({false, 1, 0});
    const char* kFigure = "obj.load('figure', '四角形', 0xffffff, 4000) ";
    const std::string loops[] = {
        "for i = 1, 1000 do obj.load('figure', '四角形', 0xffffff, 4000) end",
        kFigure + std::string("for i = 1, 1000 do obj.copybuffer('cache:a', 'obj') end"),
        kFigure + std::string("for i = 1, 1000 do obj.clearbuffer('object', 0xff0000) end"),
    };
    for (const char* engine : kEngines) {
        for (const std::string& loop : loops) {
            SCOPED_TRACE(std::string(engine) + ": " + loop);
            const Run out = run(engine, *source(loop, engine));
            EXPECT_NE(out.error.find("script 'bounds' ran longer than 1 s and was stopped"), std::string::npos)
                << out.error;
        }
    }
    // Draws into a target land only with the view of a real render: one
    // draws the object.
    const std::string draws = kFigure + std::string("obj.setoption('drawtarget', 'tempbuffer', 4000, 4000) "
                                                    "for i = 1, 1000 do obj.draw() end");
    for (const char* engine : kEngines) {
        SCOPED_TRACE(std::string(engine) + ": " + draws);
        newScene(64, 64);
        auto object = add(Effect::ImageLoad::kName, 0);
        object->effects[0] = scriptEffect<Effect::ScriptInput>(L"bounds", draws, engine);
        scene->update();
        const size_t before = stops();
        render(0);
        EXPECT_EQ(stops(), before + 1);
    }
}

// A filter script a limit stopped is not run again, to the limit, on every
// frame: its object is drawn without it (and the user told once) until the
// script or a setting of its object changes, or the project is opened again.
TEST_F(ScriptRunBoundsTest, AScriptALimitStoppedStaysOutUntilItsOwnScriptChanges) {
    scripts.get()->setLimits({false, 1, 0});
    int32_t layer = 0;
    for (const char* engine : kEngines) {
        SCOPED_TRACE(engine);
        newScene(64, 64);
        // A layer of its own for each engine: the user is told once per object.
        auto object = add(Effect::FigureLoad::kName, layer++, 0, 29);
        object->effects.push_back(scriptEffect<Effect::ScriptFilter>(L"loop", "while true do end", engine));
        scene->update();
        const size_t before = stops();
        posted.clear();
        std::vector<Picture> frames;
        for (int32_t frame = 0; frame < 30; ++frame) frames.push_back(render(frame));
        EXPECT_EQ(stops(), before + 1);
        EXPECT_EQ(posted.size(), 1u);
        // Drawn without the script: the figure, from the frame it stopped on.
        for (const Picture& picture : frames) {
            EXPECT_FALSE(blank(picture));
            EXPECT_EQ(differing(picture, frames[0]), 0u);
        }
        // A setting of the object changes: the script stays out.
        object->effects[0]->findItemByName(L"サイズ")->fromString("50");
        render(0);
        render(1);
        EXPECT_EQ(stops(), before + 1);
        // Another script in its place runs, once.
        object->effects.back() =
            scriptEffect<Effect::ScriptFilter>(L"loop", "if obj.frame >= 1 then while true do end end", engine);
        scene->update();
        EXPECT_FALSE(blank(render(0)));
        render(1);
        render(2);
        EXPECT_EQ(stops(), before + 2);
    }
    // The project opened again runs it again.
    const std::string loop = "while true do end";
    ASSERT_TRUE(loadProjectWith(loop));
    const size_t before = stops();
    render(0);
    render(1);
    EXPECT_EQ(stops(), before + 1);
    ASSERT_TRUE(loadProjectWith(loop));
    render(0);
    render(1);
    EXPECT_EQ(stops(), before + 2);
}

// Whatever a project's scripts change in their states (a library function,
// a global, the strings' own functions) is gone for the scripts of the
// project opened next, installed scripts and the project's own, on both
// engines.
TEST_F(ScriptRunBoundsTest, TheNextProjectsScriptsStartFromFreshStates) {
    const std::string changes =
        "math.sin = function() return 0.5 end leaked = 1 string.upper = function() return 'A' end";
    const std::string checks =
        "assert(math.sin(0) == 0, 'math.sin') assert(leaked == nil, 'leaked') "
        "assert(('x'):upper() == 'X', 'string.upper') mes('fresh')";
    for (const char* engine : kEngines) {
        for (const bool fromProject : {false, true}) {
            SCOPED_TRACE(std::string(engine) + (fromProject ? ", the project's own" : ", installed"));
            const auto scriptOf = [&](const std::string& text) {
                auto effect = source(text, engine);
                effect->commonResource().fromProject = fromProject;
                return effect;
            };
            ASSERT_TRUE(loadProjectWith(""));
            ASSERT_EQ(run(engine, *scriptOf(changes)).error, "");
            // In the same project the change stays.
            EXPECT_NE(run(engine, *scriptOf(checks)).error.find("math.sin"), std::string::npos);
            ASSERT_TRUE(loadProjectWith(""));
            const Run next = run(engine, *scriptOf(checks));
            EXPECT_EQ(next.error, "");
            EXPECT_EQ(next.messages, "fresh");
        }
    }
}

}  // namespace
}  // namespace SourceTest
