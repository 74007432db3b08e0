#pragma once
// The control window on its own X screen, driven by xdotool: the test skips
// unless it runs on a screen of its own with xdotool and import at hand, and
// it compares a rectangle of the window with a reference picture in
// tests/ui/controls/data (VELMO_WRITE_REFERENCE=1 writes the reference anew).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/TextConvert.h"
#include "media/image/ImageBuffer.h"
#include "media/image/ImageService.h"
#include "platform/window/TopLevel.h"
#include "support/PumpMessages.h"
#include "support/ScreenTools.h"
#include "ui/controls/ControlFixture.h"

class ScreenWindow : public ControlWindow {
protected:
    void SetUp() override {
        if (std::getenv("VELMO_OWN_SCREEN") == nullptr) GTEST_SKIP() << "runs on its own screen";
        if (const std::string missing = TestSupport::missingScreenTools("xdotool import"); !missing.empty())
            GTEST_SKIP() << missing;
        ControlWindow::SetUp();
    }

    static void xdotool(const std::string& actions) { TestSupport::xdotool(actions); }
    // The screen position of a client point, as xdotool takes it.
    std::string screen(int32_t x, int32_t y) { return TestSupport::screenPoint(service->window, x, y); }
    // Dispatches for the duration: the main loop runs the timers meanwhile.
    static void runFor(std::chrono::milliseconds span) {
        const auto until = std::chrono::steady_clock::now() + span;
        TestSupport::pumpUntil([&] { return std::chrono::steady_clock::now() >= until; }, "the time passing");
    }
    // The screen's pixels of the client rectangle at (x, y) of the size.
    std::shared_ptr<Media::ImageBuffer> screenshot(int32_t x, int32_t y, int32_t w, int32_t h) {
        return TestSupport::screenshot(service->window, x, y, w, h, shotFile());
    }
    // The share of pixels whose colour differs from the reference by more than a small step.
    static double differingShare(const Media::ImageBuffer& shot, const std::filesystem::path& reference) {
        auto expected = Media::ImageService::get()->loadFromFile(reference.wstring());
        if (!expected || expected->width != shot.width || expected->height != shot.height) return 1.0;
        size_t differing = 0;
        for (uint32_t y = 0; y < shot.height; ++y)
            for (uint32_t x = 0; x < shot.width; ++x) {
                const uint8_t* a = shot.data() + size_t(y) * shot.pitch + size_t(x) * 4;
                const uint8_t* b = expected->data() + size_t(y) * expected->pitch + size_t(x) * 4;
                for (int c = 0; c < 3; ++c)
                    if (std::abs(int(a[c]) - int(b[c])) > 24) {
                        ++differing;
                        break;
                    }
            }
        return double(differing) / double(shot.width * shot.height);
    }
    // Draws what is queued and compares the client rectangle with the named
    // reference until less than 1 % of it differs: a busy machine may draw
    // late. Gives up after 30 s, expecting the last shot to match. With
    // VELMO_WRITE_REFERENCE set, the reference becomes the first shot that
    // holds still over two in a row.
    void expectRectLooksLike(const char* name, int32_t x, int32_t y, int32_t w, int32_t h) {
        const std::filesystem::path reference =
            std::filesystem::path(VELMO_CONTROLS_DATA) / (std::string(name) + ".png");
        const bool writing = std::getenv("VELMO_WRITE_REFERENCE") != nullptr;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::shared_ptr<Media::ImageBuffer> shot;
        std::filesystem::path before = root_ / "before.png";
        double share = 1.0;
        for (;;) {
            TestSupport::RouterDriver::drawQueued();
            runFor(std::chrono::milliseconds(20));
            shot = screenshot(x, y, w, h);
            ASSERT_TRUE(shot);
            if (writing) {
                if (std::filesystem::exists(before) && differingShare(*shot, before) == 0.0) break;
                std::filesystem::copy_file(shotFile(), before, std::filesystem::copy_options::overwrite_existing);
            } else {
                share = differingShare(*shot, reference);
                if (share < 0.01) break;
            }
            if (std::chrono::steady_clock::now() >= until) break;
        }
        if (writing) {
            std::filesystem::copy_file(shotFile(), reference, std::filesystem::copy_options::overwrite_existing);
            share = 0.0;
        }
        EXPECT_LT(share, 0.01) << name << " against " << reference;
    }

private:
    std::filesystem::path shotFile() const { return root_ / "screen.png"; }
};
