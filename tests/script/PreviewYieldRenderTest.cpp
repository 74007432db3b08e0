// An edit that wants the project while a frame holds it in a script's run: a
// preview's frame is left at once, its run cut short without being taken as
// stopped, and drawn again after the edit; an export's frame is never left.
// A playback that stops leaves the frame it draws the same way.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "ScriptRenderFixture.h"
#include "edit/PreviewYield.h"
#include "effects/FigureLoad.h"
#include "filters/FilterCatalog.h"
#include "render/RenderVideoWorker.h"
#include "script/ScriptFilter.h"

namespace SourceTest {
namespace {

class PreviewYieldRenderTest : public ScriptRenderFixture {
protected:
    void SetUp() override {
        ScriptRenderFixture::SetUp();
        // A limit far beyond the test's steps: a run that ends ends for them.
        scripts.get()->setLimits({false, 30, 64});
        const std::string pipe = (root_ / "said").string();
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        // Open for reading and writing: the scripts' opens never wait for a reader.
        said_ = open(pipe.c_str(), O_RDWR);
        ASSERT_GE(said_, 0);
        gate_ = root_ / "gate";
    }
    void TearDown() override {
        if (!std::filesystem::exists(gate_)) openGate();  // a case that failed leaves no run in its loop
        worker->waitAll();
        scripts.get()->setLimits({});
        if (said_ >= 0) close(said_);
        ScriptRenderFixture::TearDown();
    }

    Effect::EffectService::Catalog& catalogue() override { return filters_; }

    // A scene of one figure run through a filter script that says 's' into
    // the pipe as it starts, loops until the gate is open, and says 'e' as
    // it ends.
    void gatedScene(const char* engine, const std::wstring& name) {
        std::filesystem::remove(gate_);
        const std::string say = "local function say(c) local f = io.open('" + (root_ / "said").string() +
                                "', 'w') f:write(c) f:close() end ";
        const std::string script = say + "say('s') while not io.open('" + gate_.string() + "') do end say('e')";
        newScene(64, 64);
        auto figure = add(Effect::FigureLoad::kName, 0, 0, 29);
        figure->effects.push_back(scriptEffect<Effect::ScriptFilter>(name.c_str(), script, engine));
        scene->update();
        posted.clear();
        (void)Render::RenderVideoWorker::takeGivenUp();
    }
    // The next letter a run said; waits for it.
    char said() {
        char letter = 0;
        return read(said_, &letter, 1) == 1 ? letter : '?';
    }
    // The letters said and not read yet.
    int unread() {
        int count = 0;
        return ioctl(said_, FIONREAD, &count) == 0 ? count : -1;
    }
    void openGate() { std::ofstream(gate_) << "open"; }

    Effect::FilterCatalog filters_;
    int said_ = -1;
    std::filesystem::path gate_;
};

TEST_F(PreviewYieldRenderTest, AnEditLeavesAPreviewsScriptRunAndTheFrameIsDrawnAgainAfterIt) {
    for (const char* engine : kEngines) {
        SCOPED_TRACE(engine);
        gatedScene(engine, L"gatedpreview" + System::utf8ToWide(engine));
        std::atomic<int32_t> handed{0};
        worker->requestRenderingFrame(Render::kRenderPreview, 0,
                                      [&](int32_t, Media::RenderBuffer&, Anchor::AnchorList*) { ++handed; });
        ASSERT_EQ(said(), 's');  // the run is in its loop
        {
            // The edit gets the project while the run still loops.
            const Edit::PreviewYield::Wanted wanted;
            const std::unique_lock edit(lock);
            ASSERT_EQ(handed.load(), 0) << "the frame was handed on";
            EXPECT_EQ(unread(), 0) << "the run ended";
        }
        // After the edit the frame is drawn again, its script run anew.
        ASSERT_EQ(said(), 's');
        openGate();
        worker->waitAll();
        EXPECT_EQ(handed.load(), 1);
        ASSERT_EQ(unread(), 1);
        EXPECT_EQ(said(), 'e');
        // Nothing was told, and the script is not left out: it runs whole
        // on the next frame.
        EXPECT_TRUE(posted.empty()) << (posted.empty() ? "" : System::wideToUtf8(posted[0]));
        EXPECT_TRUE(Render::RenderVideoWorker::takeGivenUp().empty());
        render(1);
        ASSERT_EQ(unread(), 2);
        EXPECT_EQ(said(), 's');
        EXPECT_EQ(said(), 'e');
    }
}

TEST_F(PreviewYieldRenderTest, AnExportsFrameIsNeverLeftToAnEdit) {
    for (const char* engine : kEngines) {
        SCOPED_TRACE(engine);
        gatedScene(engine, L"gatedexport" + System::utf8ToWide(engine));
        std::atomic<int32_t> handed{0};
        worker->requestRenderingFrame(Render::kRenderExport, 0,
                                      [&](int32_t, Media::RenderBuffer&, Anchor::AnchorList*) { ++handed; });
        ASSERT_EQ(said(), 's');
        // An edit wants the project while the export's run loops; the gate
        // opens only then.
        std::promise<void> wanting;
        std::thread edit([&] {
            const Edit::PreviewYield::Wanted wanted;
            wanting.set_value();
            const std::unique_lock section(lock);
        });
        wanting.get_future().wait();
        openGate();
        edit.join();
        worker->waitAll();
        // The run went on to its end, once: the frame was drawn whole.
        EXPECT_EQ(handed.load(), 1);
        ASSERT_EQ(unread(), 1);
        EXPECT_EQ(said(), 'e');
        EXPECT_TRUE(posted.empty()) << (posted.empty() ? "" : System::wideToUtf8(posted[0]));
    }
}

TEST_F(PreviewYieldRenderTest, AStoppedPlaybacksFrameIsLeftWithoutItsScriptTakenAsStopped) {
    for (const char* engine : kEngines) {
        SCOPED_TRACE(engine);
        gatedScene(engine, L"gatedplayback" + System::utf8ToWide(engine));
        std::atomic<int32_t> handed{0};
        worker->requestRenderingFrame(Render::kRenderPlayback, 0,
                                      [&](int32_t, Media::RenderBuffer&, Anchor::AnchorList*) { ++handed; });
        ASSERT_EQ(said(), 's');
        // The playback stops while the run loops, the gate still shut: the
        // frame it would throw away is left at once.
        worker->leavePlayback();
        worker->waitAll();
        EXPECT_EQ(handed.load(), 0) << "the left frame was handed on";
        EXPECT_EQ(unread(), 0) << "the run ended";
        // Nothing was told, and the script is not left out.
        EXPECT_TRUE(posted.empty()) << (posted.empty() ? "" : System::wideToUtf8(posted[0]));
        EXPECT_TRUE(Render::RenderVideoWorker::takeGivenUp().empty());
        openGate();
        render(1);
        ASSERT_EQ(unread(), 2);
        EXPECT_EQ(said(), 's');
        EXPECT_EQ(said(), 'e');
    }
}

}  // namespace
}  // namespace SourceTest
