// The preview panel with the program's render service: while the frame asked
// for is not ready yet (its source held by a gate, as a file being opened or a
// busy machine holds it), the window keeps showing the picture it showed, on
// a step within a clip, a cursor jump onto another clip and a switch to
// another scene alike, until the new frame comes.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <thread>

#include "PanelFixture.h"
#include "core/HookScope.h"
#include "edit/Object.h"
#include "edit/ReadSection.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "platform/draw2d/Bitmap.h"
#include "platform/window/Message.h"
#include "render/Host.h"
#include "render/RenderService.h"
#include "support/ScreenTools.h"
#include "ui/panels/PreviewEditComponent.h"

namespace {

namespace W = Platform::window;

// Holds the first pass after it is armed until opened.
class Gate {
public:
    void arm() { armed_ = true; }
    void pass() {
        if (!armed_.exchange(false)) return;
        entered_.set_value();
        open_.get_future().wait();
    }
    std::future<void> entered() { return entered_.get_future(); }
    void open() { open_.set_value(); }

private:
    std::atomic<bool> armed_{false};
    std::promise<void> entered_, open_;
};

// A picture of one colour at the frame's size; its making passes the gate.
class Colour : public Effect::EffectBase {
public:
    Colour() {
        name = L"色テスト";
        role = kInput;
        media = kVideo;
        placement = kVideo;
    }
    std::shared_ptr<EffectBase> createInstance() const override { return std::make_shared<Colour>(); }
    std::shared_ptr<Media::ResourceBuffer> inputVideo(Render::RenderContext&) override {
        if (gate) gate->pass();
        auto image = std::make_shared<Media::ResourceBuffer>(64, 48);
        image->Direct3D->context->clearRenderTargetView(image->getRenderTargetView(), color);
        return image;
    }
    float color[4] = {1, 1, 1, 1};
    Gate* gate = nullptr;
};

// Copies the picture into the frame.
class Copy : public Effect::EffectBase {
public:
    Copy() {
        name = L"複写テスト";
        role = kOutput;
        media = kVideo;
        placement = kVideo;
    }
    std::shared_ptr<EffectBase> createInstance() const override { return std::make_shared<Copy>(); }
    void outputVideo(Render::RenderContext&, Media::RenderBuffer& target,
                     std::shared_ptr<Media::ResourceBuffer> image) override {
        target.Direct3D->context->copySubresourceRegion(*target.texture, 0, 0, *image->texture, nullptr);
    }
};

class PreviewLoading : public PanelWindow {
protected:
    void SetUp() override {
        if (const std::string missing = TestSupport::missingScreenTools("import"); !missing.empty())
            GTEST_SKIP() << missing;
        // The software driver stays loaded, so that what it keeps is known as its own.
        dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE);
        PanelWindow::SetUp();
        if (IsSkipped()) return;
        edit.reset();
        undo.reset();
        stopServices();
        // The render workers read their settings: the shipped defaults beside the test program.
        for (const char* name : {"system.conf", "effect.conf"})
            std::filesystem::copy_file(std::filesystem::current_path() / name, install() / name,
                                       std::filesystem::copy_options::overwrite_existing);
        startServices();
        undo.emplace();
        edit.emplace();
        scenes.open = [this] {
            return std::make_unique<Edit::ReadSection>(lock, Edit::EditService::instance()->currentScene(), nullptr);
        };
        host.emplace(Render::setHost, &scenes);
        render.emplace();
        Edit::Scene& s = scene();
        s.videoWidth = 64;
        s.videoHeight = 48;
        red = add(0, 0, 29, {1, 0, 0, 1});
        blue = add(0, 30, 59, {0, 0, 1, 1});
        panel = std::make_unique<Component::PreviewEditComponent>();
        service->updateLayout();
        ASSERT_GT(panel->clientRect.h, 0);
    }
    void TearDown() override {
        panel.reset();
        render.reset();
        host.reset();
        PanelWindow::TearDown();
    }
    Edit::Scene& scene() { return *Edit::EditService::instance()->currentScene(); }
    Colour* add(int32_t layer, int32_t start, int32_t end, std::array<float, 4> rgba) {
        return add(scene(), layer, start, end, rgba);
    }
    static Colour* add(Edit::Scene& into, int32_t layer, int32_t start, int32_t end, std::array<float, 4> rgba) {
        auto object = into.createObject(layer, start, end);
        auto source = std::make_shared<Colour>();
        std::copy(rgba.begin(), rgba.end(), source->color);
        object->effects.push_back(source);
        object->effects.push_back(std::make_shared<Copy>());
        into.update();
        return source.get();
    }
    // What the screen shows at the middle of the preview's picture, "R,G,B",
    // once what the window drew has reached it; empty when it cannot be read.
    std::string onScreen() {
        pump();
        const Component::PreviewControl& canvas = panel->canvas();
        const Component::PreviewControl::Placement at = canvas.framePlacement();
        const int32_t x = canvas.fullRect.x + (at.left + at.right) / 2;
        const int32_t y = canvas.fullRect.y + (at.top + at.bottom) / 2;
        const auto image = TestSupport::screenshot(service->window, x, y, 1, 1, root_ / "preview.png");
        if (!image || image->width < 1 || image->height < 1) return "";
        const uint8_t* p = image->data();
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    }
    // Runs what the render thread posted to the window.
    static void pump() {
        W::Message message;
        while (W::peekMessage(message, nullptr, 0, 0, W::kPmRemove)) W::dispatchMessage(message);
    }
    // The colour of the shown picture's first pixel, B, G, R; empty without a picture.
    std::string shown() const {
        const Platform::draw2d::Bitmap* bitmap = panel->canvas().bitmap();
        if (bitmap == nullptr) return "";
        const uint8_t* p = bitmap->data();
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    }
    // Pumps until the picture is the given one, or fails naming the step.
    void until(const std::string& want, const char* step) {
        for (int i = 0; i < 6000 && shown() != want; ++i) {
            pump();
            if (shown() == want) return;
            Render::RenderService::get()->video().waitAll();
            pump();
            if (shown() != want) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(want, shown()) << step;
    }

    struct Scenes : Render::Host {
        std::unique_ptr<Edit::ReadSection> openCurrentScene() override { return open(); }
        std::function<std::unique_ptr<Edit::ReadSection>()> open;
    } scenes;
    std::shared_mutex lock;
    std::optional<System::HookScope<Render::Host*>> host;
    std::optional<System::ServiceHolder<Render::RenderService>> render;
    std::unique_ptr<Component::PreviewEditComponent> panel;
    Colour* red = nullptr;
    Colour* blue = nullptr;
};

// Each step asks for a frame whose source is held: the screen keeps the
// picture it showed (never the preview's empty grey) until the frame comes.
TEST_F(PreviewLoading, TheWindowKeepsItsPictureUntilTheFrameAskedForIsDrawn) {
    const std::string kRed = "0,0,255", kBlue = "255,0,0", kGreen = "0,255,0";
    const std::string kRedOnScreen = "255,0,0", kBlueOnScreen = "0,0,255";
    // A second scene with a clip of its own.
    Edit::Scene& other = *Edit::EditService::instance()->project().getOrCreateScene(1);
    other.videoWidth = 64;
    other.videoHeight = 48;
    Colour* green = add(other, 0, 0, 59, {0, 1, 0, 1});
    Edit::EditService::instance()->setCursorFrame(5);
    until(kRed, "the red clip's frame 5");
    struct Step {
        const char* name;
        Colour* held;
        std::function<void()> ask;
        std::string before, after;  // the picture shown, B,G,R; the screen's first
        std::string beforeOnScreen;
    };
    const Step steps[] = {
        {"a step within the red clip", red, [] { Edit::EditService::instance()->setCursorFrame(6); }, kRed, kRed,
         kRedOnScreen},
        {"a jump onto the blue clip", blue, [] { Edit::EditService::instance()->setCursorFrame(40); }, kRed, kBlue,
         kRedOnScreen},
        {"a switch to another scene", green, [] { Edit::EditService::instance()->updateScene(1); }, kBlue, kGreen,
         kBlueOnScreen},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Gate gate;
        step.held->gate = &gate;
        gate.arm();
        std::future<void> entered = gate.entered();
        step.ask();
        entered.wait();
        EXPECT_EQ(step.beforeOnScreen, onScreen()) << "the picture shown before stays on the screen";
        EXPECT_EQ(step.before, shown());
        gate.open();
        until(step.after, "the frame asked for once drawn");
        step.held->gate = nullptr;
    }
}

}  // namespace
