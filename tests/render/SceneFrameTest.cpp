#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "media/audio/AudioBlockBuffer.h"
#include "media/image/ImageBuffer.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderFixture.h"
#include "render/RenderSceneSource.h"

namespace {

using RenderTest::RenderFixture;

class SceneFrameTest : public RenderFixture {
protected:
    // The texts that tell a scene too deep (the built-in language's).
    static constexpr const char* kTooDeep = "シーンの入れ子が深すぎるため描画しません";
    static constexpr const char* kDepthLimit = "入れ子にできるシーンの数の上限";
    static constexpr const char* kMemoryLimit = "入れ子のシーンが同時に使うメモリの上限";
    // Scenes each showing the next from the fixture's scene on, the others
    // named PREFIX and their number and sized W x H: the object of scene i asks
    // ON for the frame of scene i + 1 while it prepares, noting the deepest i
    // that asked and counting the answers.
    struct Chain {
        std::vector<std::shared_ptr<Edit::Scene>> scenes;
        int32_t deepest = -1, answers = 0;
    };
    void chainScenes(Chain& chain, Render::RenderVideoWorker& on, int32_t count, const std::wstring& prefix,
                     int32_t w, int32_t h) {
        chain.scenes = {scene};
        for (int32_t id = 1; id < count; ++id) {
            chain.scenes.push_back(std::make_shared<Edit::Scene>(id, id));
            chain.scenes.back()->name = prefix + std::to_wstring(id);
            chain.scenes.back()->videoWidth = w;
            chain.scenes.back()->videoHeight = h;
        }
        for (int32_t i = 0; i < count; ++i) {
            auto object = chain.scenes[i]->createObject(RenderTest::kSolid, 0, 0, 99);
            chain.scenes[i]->update();
            if (i + 1 == count) continue;
            source(*object).onPrepare = [&chain, &on, i](Render::RenderContext&) {
                chain.deepest = std::max(chain.deepest, i);
                on.renderSceneFrame(*chain.scenes[i + 1], 0,
                                    [&chain](std::shared_ptr<Media::ImageBuffer>) { ++chain.answers; });
            };
        }
    }
    static std::vector<std::string> tooDeep(RenderTest::ThreadLog& log) {
        std::vector<std::string> told;
        for (const std::string& message : log.messages("WARN"))
            if (message.find(kTooDeep) != std::string::npos) told.push_back(message);
        return told;
    }

    // Draws the inner scene's frame from inside the walk of the current scene.
    std::shared_ptr<Media::ImageBuffer> frameOf(Edit::Scene& inner, int32_t frame) {
        std::promise<std::shared_ptr<Media::ImageBuffer>> done;
        int32_t answers = 0;
        auto host = solid(0, "host", {0, 0, 0, 0});
        source(*host).onPrepare = [&](Render::RenderContext&) {
            worker.renderSceneFrame(inner, frame, [&](std::shared_ptr<Media::ImageBuffer> image) {
                ++answers;
                done.set_value(std::move(image));
            });
        };
        render(0);
        EXPECT_EQ(answers, 1);
        return done.get_future().get();
    }
};

TEST_F(SceneFrameTest, AnotherScenesFrameIsDrawnAndReadBack) {
    auto inner = std::make_shared<Edit::Scene>(1, 1);
    inner->videoWidth = 4;
    inner->videoHeight = 2;
    auto red = inner->createObject(RenderTest::kSolid, 0, 0, 99);
    inner->update();
    source(*red).color[0] = 1;
    const auto image = frameOf(*inner, 3);
    ASSERT_TRUE(image);
    // The image holds the inner scene's size and its red corner.
    EXPECT_EQ(image->width, 4u);
    EXPECT_EQ(image->height, 2u);
    uint16_t px[4];
    std::memcpy(px, image->data(), sizeof px);
    EXPECT_NEAR(RenderTest::halfToFloat(px[0]), 1.0f, 1e-3);
    EXPECT_NEAR(RenderTest::halfToFloat(px[3]), 1.0f, 1e-3);
    std::memcpy(px, image->data() + 3 * 8, sizeof px);  // right of the 2 x 2 square: clear
    EXPECT_EQ(RenderTest::halfToFloat(px[3]), 0.0f);
}

TEST_F(SceneFrameTest, ASceneShowingItselfIsCaughtAndAnswersCleared) {
    RenderTest::ThreadLog log;
    const auto image = frameOf(*scene, 0);
    ASSERT_TRUE(image);
    EXPECT_FALSE(log.messages("WARN").empty());
}

// Scenes each showing the next, 10,000 deep: the walks stop at the depth
// limit instead of running the render thread out of stack, and the first
// scene past it draws nothing and is named once, however often it is asked for.
TEST_F(SceneFrameTest, ScenesNestedPastTheLimitStopThereAndTheTooDeepOneIsNamedOnce) {
    RenderTest::ThreadLog log;
    constexpr int32_t kScenes = 10000;
    constexpr auto kLimit = static_cast<int32_t>(Render::RenderWorkerBase::kSceneDepthMax);
    Chain chain;
    chainScenes(chain, worker, kScenes, L"Deep", 4, 2);
    for (int pass = 0; pass < 2; ++pass) EXPECT_EQ(render(0).frame, 0);
    EXPECT_EQ(chain.deepest, kLimit - 1);
    EXPECT_EQ(chain.answers, 2 * kLimit);  // every scene asked for answers, the one too deep with its cleared frame
    const std::vector<std::string> told = tooDeep(log);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("\"Deep" + std::to_string(kLimit) + "\""), std::string::npos) << told[0];
    EXPECT_NE(told[0].find(kDepthLimit), std::string::npos) << told[0];
}

// Scenes each showing the next, on a worker whose nested walks may hold a
// given budget: the walks open while their scenes' pictures fit in it, the
// first scene past it draws nothing and is named once with the memory bound,
// and the outermost scene never counts against it.
TEST_F(SceneFrameTest, NestedScenesStopWhereTheirPicturesWouldPassTheMemoryBudget) {
    struct Case {
        const char* what;
        int32_t width, height;  // of every nested scene
        uint64_t budgetLevels;  // the budget, in nested levels of that size
        int64_t budgetExtra;    // and bytes more or fewer
        int32_t deepest;        // the deepest scene drawn
    };
    const Case cases[] = {
        {"three levels fit exactly", 64, 48, 3, 0, 3},
        {"a byte short of three", 64, 48, 3, -1, 2},
        {"larger scenes, the same bytes", 128, 96, 3, 0, 3},
        {"not one nested level fits", 64, 48, 0, 100, 0},
    };
    int32_t run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A scene too deep is told once a run: each case names its own scenes.
        const std::wstring prefix = L"C" + std::to_wstring(++run) + L"Deep";
        RenderTest::ThreadLog log;
        constexpr int32_t kScenes = 40;
        const uint64_t level = Render::RenderWorkerBase::kNestedBytesPerPixel * static_cast<uint64_t>(c.width) *
                               static_cast<uint64_t>(c.height);
        Render::RenderVideoWorker::Settings limited = settings();
        limited.nestedSceneBudget = level * c.budgetLevels + static_cast<uint64_t>(c.budgetExtra);
        Render::RenderVideoWorker bounded{[this] { return std::make_unique<Edit::ReadSection>(lock, scene, nullptr); },
                                          limited};
        // The outermost scene is larger than the budget and is drawn all the same.
        scene->videoWidth = 256;
        scene->videoHeight = 256;
        Chain chain;
        chainScenes(chain, bounded, kScenes, prefix, c.width, c.height);
        int32_t rendered = -1;
        bounded.requestRenderingFrame(Render::kRenderExport, 0,
                                      [&](int32_t f, Media::RenderBuffer&, Anchor::AnchorList*) { rendered = f; });
        bounded.waitAll();
        bounded.stop();
        EXPECT_EQ(rendered, 0);
        EXPECT_EQ(chain.deepest, c.deepest);
        EXPECT_EQ(chain.answers, c.deepest + 1);  // every scene asked for answers, the one past the budget cleared
        const std::vector<std::string> told = tooDeep(log);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("\"C" + std::to_string(run) + "Deep" + std::to_string(c.deepest + 1) + "\""),
                  std::string::npos)
            << told[0];
        EXPECT_NE(told[0].find(kMemoryLimit), std::string::npos) << told[0];
        scene = std::make_shared<Edit::Scene>(0, 0);
    }
}

TEST_F(SceneFrameTest, TheSceneSourceAnswersAMissingSceneOnceWithNothing) {
    Render::RenderAudioWorker audio{nullptr};
    Render::RenderSceneSource scenes([](int32_t) { return nullptr; }, worker, audio);
    EXPECT_EQ(scenes.findScene(4), nullptr);
    int32_t frames = 0, blocks = 0;
    scenes.renderSceneFrame(nullptr, 0, [&](std::shared_ptr<Media::ImageBuffer> image) {
        EXPECT_EQ(image, nullptr);
        ++frames;
    });
    scenes.createSceneAudioBlock(nullptr, 0, [&](std::shared_ptr<Media::AudioBlockBuffer> block) {
        EXPECT_EQ(block, nullptr);
        ++blocks;
    });
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(blocks, 1);
}

}  // namespace
