// The window-area target: nested draw scopes, clips and origins, drawing on
// pixel centres, the saved strip, and the GPU-buffer target on a worker.
#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "media/gpu/MediaFixture.h"
#include "media/gpu/RenderTarget.h"
#include "media/gpu/RenderTargetDirect3D.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/image/ImageBuffer.h"
#include "platform/draw2d/Draw2d.h"
#include "platform/window/TopLevel.h"

namespace {
namespace D2 = Platform::draw2d;

// An off-screen target that counts how often drawing begins and ends.
class CountingTarget : public D2::RenderTarget {
public:
    // The surface has the same 200 x 120 size that SetUp gives the window area, so a scope over
    // the whole window covers the whole surface.
    CountingTarget() { (void)D2::MemoryTarget::create(200, 120, memory); }
    int begins = 0;
    int ends = 0;

protected:
    cairo_surface_t* acquireSurface() override { return memory->surface(); }
    // Raised once per real start of drawing, not once per scope; the nesting test depends on that
    // difference.
    void prepare(cairo_surface_t*) override { ++begins; }
    // Reports success, so when the end of drawing fails in these tests the cause is the clip left
    // open, not this function. It is still reached in that case: the failing-end tests count such
    // an end too.
    Platform::Result present(cairo_surface_t*, const D2::PaintedArea&) override {
        ++ends;
        return Platform::kOk;
    }

private:
    std::unique_ptr<D2::MemoryTarget> memory;
};

// Gives the root a target directly, so no real window is needed. Each test gets a new fixture and
// thus counters at zero. `surface` is declared before `window`, so it is destroyed after the root
// that points to it.
class AreaTarget : public ::testing::Test {
protected:
    void SetUp() override {
        window.target = &surface;
        window.width = 200;
        window.height = 120;
    }
    // The top byte of an ARGB pixel. With the opaque black brush it is simply coverage: 0 for
    // untouched, 255 for fully painted, and values between for antialiased edges.
    uint32_t alpha(int x, int y) { return surface.pixel(x, y) >> 24; }

    CountingTarget surface;
    Media::RenderTarget window;  // the root
    D2::SolidColorBrush black{{0, 0, 0, 1}};
};

TEST_F(AreaTarget, NestedScopesBeginAndEndOnceAndRestoreTheArea) {
    // A child of the root: its scopes draw on the root's target, and the begin and end counts
    // below show that they join the drawing the root has opened.
    Media::RenderTarget panel(window);
    {
        Media::RenderTarget::DrawScope outer(window, 0, 0, 200, 120, true);
        {
            // The last argument `true` takes the rectangle in window coordinates, as left, top,
            // right, bottom.
            Media::RenderTarget::DrawScope middle(panel, 100, 50, 160, 100, true);
            // With `false` the rectangle counts from the origin the middle scope has set: 100 + 10
            // = 110 and 50 + 10 = 60, with a size of 30 - 10 = 20 by 20 - 10 = 10.
            Media::RenderTarget::DrawScope inner(panel, 10, 10, 30, 20, false);
            EXPECT_EQ(110, panel.originX);
            EXPECT_EQ(60, panel.originY);
            EXPECT_EQ(20, panel.width);
            EXPECT_EQ(10, panel.height);
            // One clip each for the middle and the inner scope.
            EXPECT_EQ(2u, surface.clipDepth()) << "the outer scope equals the window area: no clip of its own";
            // Far larger than the scope on purpose, so that only the clip decides which pixels are
            // painted.
            panel.fillRectangle(-1000, -1000, 1000, 1000, black);
        }
        // Both panel scopes have closed here, inner first, and each put back the area it found.
        // The outer one is still open, so the drawing has begun once and not ended.
        EXPECT_EQ(0, panel.left);
        EXPECT_EQ(0, panel.originX);
        EXPECT_EQ(0u, surface.clipDepth());
        EXPECT_EQ(1, surface.begins);
        EXPECT_EQ(0, surface.ends);
    }
    EXPECT_EQ(1, surface.begins);
    EXPECT_EQ(1, surface.ends);
    EXPECT_EQ(0, window.drawCount);
    // The relative scope clipped to (110, 60)-(130, 70).
    const struct {
        int x, y;
        uint32_t alpha;
    } pixels[] = {{110, 60, 255}, {129, 69, 255}, {109, 60, 0}, {130, 65, 0}, {115, 59, 0}, {115, 70, 0}};
    // The left and top edges belong to the area, the right and bottom ones do not: column 129 is
    // painted, column 130 is not.
    for (const auto& p : pixels) EXPECT_EQ(p.alpha, alpha(p.x, p.y)) << p.x << "," << p.y;
}

TEST_F(AreaTarget, DrawingLandsOnPixelCentresFromTheOrigin) {
    // Everything below is given relative to (20, 10), while the table of cases uses surface
    // pixels.
    Media::RenderTarget::DrawScope scope(window, 20, 10, 120, 110, true);
    // A 10 x 10 outline covers pixels 0 to 9, so its far corner is 20 + 9 = 29 and 10 + 9 = 19,
    // and column 30 stays empty.
    window.drawRectangle(0, 0, 10, 10, black, 1, nullptr);
    window.drawLine(0, 20, 9, 20, black, 1, nullptr);
    window.fillDot(50, 50, black);
    // On the surface the corners are (50, 10), (60, 10) and (50, 20), so the slanted side runs
    // along x + y = 70. Pixel (51, 11) sums to 62 and lies inside; (59, 19) sums to 78 and lies
    // outside.
    const float triangle[] = {30, 0, 40, 0, 30, 10};
    window.fillPath(triangle, black);
    const struct {
        const char* what;
        int x, y;
        bool on;
    } cases[] = {
        {"rectangle corner", 20, 10, true},  {"rectangle far corner", 29, 19, true},
        {"rectangle inside", 21, 11, false}, {"rectangle past the end", 30, 15, false},
        {"line start", 20, 30, true},        {"line end, inclusive centre", 29, 30, true},
        {"below the line", 25, 31, false},   {"dot centre", 70, 60, true},
        {"dot edge", 69, 60, true},          {"beyond the dot", 73, 60, false},
        {"filled triangle", 51, 11, true},   {"outside the triangle", 59, 19, false},
    };
    // The limits leave room for antialiasing: a line that ends on a pixel centre covers only half
    // of its last pixel, about 128, which still passes 100.
    for (const auto& c : cases) {
        if (c.on)
            EXPECT_GT(alpha(c.x, c.y), 100u) << c.what;
        else
            EXPECT_LT(alpha(c.x, c.y), 30u) << c.what;
    }
    // These two must be fully covered. A line of width 1 placed on the pixel border instead of the
    // centre would spread over two rows at about half strength each.
    EXPECT_EQ(255u, alpha(20, 10));
    EXPECT_EQ(255u, alpha(25, 30));
}

TEST_F(AreaTarget, PathsAreClosedFiguresMovedByTheOrigin) {
    Media::RenderTarget::DrawScope scope(window, 50, 50, 150, 110, true);
    // Four points with no return to the first. The side from (0, 20) back to (0, 0) is the one the
    // path has to add itself, and pixel (50, 60) lies on it.
    const float square[] = {0, 0, 20, 0, 20, 20, 0, 20};
    window.drawPath(square, 4, black, 2, nullptr);
    EXPECT_EQ(255u, alpha(50, 60)) << "the closing side";
    // The middle stays empty because the path is outlined, not filled.
    EXPECT_EQ(0u, alpha(60, 60));
}

TEST_F(AreaTarget, GradientRunsFromTheLeftEdgeToTheRightEdge) {
    D2::LinearGradientBrush g({0, {0, 0, 0, 1}}, {1, {1, 1, 1, 1}});
    Media::RenderTarget::DrawScope scope(window, 10, 10, 110, 30, true);
    window.fillRectangleGradient(0, 0, 100, 20, g);
    // The call writes the end points into the caller's brush, in surface coordinates: 0 + 10 = 10
    // and 100 + 10 = 110. Both lie at mid height, 10 + 20 / 2 = 20.
    EXPECT_EQ(10, g.start.x);
    EXPECT_EQ(110, g.end.x);
    EXPECT_EQ(20, g.start.y);
    // Colours are taken at pixel centres, so the ends are not quite pure: the first pixel is 0.5 /
    // 100 along, about 1 of 255, and the last 99.5 / 100, about 254.
    EXPECT_LE(int(surface.pixel(10, 15) & 0xFF), 3);
    EXPECT_NEAR(0xFF, int(surface.pixel(109, 15) & 0xFF), 3);
}

TEST_F(AreaTarget, FailedEndThrowsAndTheNextScopeBeginsAfresh) {
    bool thrown = false;
    try {
        // The scope must close inside the try block, since it is its destructor that throws.
        Media::RenderTarget::DrawScope scope(window, 0, 0, 200, 120, true);
        surface.pushAxisAlignedClip({0, 0, 5, 5}, D2::AntialiasMode::Aliased);  // left open
    } catch (const std::exception& e) {
        thrown = true;
        EXPECT_NE(std::string::npos, std::string(e.what()).find("target->EndDraw")) << e.what();
    }
    EXPECT_TRUE(thrown);
    // The count has to drop to zero even though the end failed; otherwise the next scope would
    // take itself for a nested one and not begin drawing.
    EXPECT_EQ(0, window.drawCount);
    { Media::RenderTarget::DrawScope scope(window, 0, 0, 200, 120, true); }
    EXPECT_EQ(2, surface.begins);
    EXPECT_EQ(2, surface.ends);
}

TEST_F(AreaTarget, FailedEndWhileAnotherExceptionLeavesKeepsThatException) {
    // Ending the drawing during the unwinding must not end the program.
    std::string caught;
    try {
        Media::RenderTarget::DrawScope scope(window, 0, 0, 200, 120, true);
        surface.pushAxisAlignedClip({0, 0, 5, 5}, D2::AntialiasMode::Aliased);  // makes the end fail
        // Leaves with the scope still open, so its destructor runs during the unwinding. A second
        // exception escaping there would call std::terminate.
        throw std::runtime_error("drawing failed");
    } catch (const std::exception& e) {
        caught = e.what();
    }
    EXPECT_EQ("drawing failed", caught);
    EXPECT_EQ(0, window.drawCount);
    // The drawing was still ended once; only its error gave way to the one already on its way.
    EXPECT_EQ(1, surface.ends);
}

TEST_F(AreaTarget, SavedStripIsReusedForTheSameSizeAndPutBack) {
    Media::WindowTemporaryImage strip;
    Media::RenderTarget panel(window);
    D2::SolidColorBrush red{{1, 0, 0, 1}};
    {
        Media::RenderTarget::DrawScope scope(panel, 40, 20, 140, 100, true);
        panel.fillRectangle(0, 0, 100, 80, red);
        // Saves a strip 4 wide and 80 high at panel column 10, which is surface columns 50 to 53.
        strip.pushImage(panel, 10, 4, 80);
        const D2::Bitmap* first = strip.image.get();
        // Nothing has been drawn over the strip yet, so this second save holds the same red pixels
        // as the first.
        strip.pushImage(panel, 10, 4, 80);
        EXPECT_EQ(first, strip.image.get()) << "same size: reused";
        panel.drawLine(11, 0, 11, 79, black, 1, nullptr);  // the overlay
        // Panel column 11 is surface column 51, inside the strip. It is black now and must be red
        // again after the pop.
        EXPECT_EQ(0xFF000000u, surface.pixel(51, 30));
        strip.popImage();
        EXPECT_EQ(0xFFFF0000u, surface.pixel(51, 30));
        strip.pushImage(panel, 10, 5, 80);
        EXPECT_EQ(5u, strip.image->width()) << "new size: a new strip";
    }
    EXPECT_EQ(1, surface.begins);
    strip.popImage();  // outside a scope: opens and closes drawing itself
    EXPECT_EQ(2, surface.begins);
    EXPECT_EQ(2, surface.ends);
}

TEST(RenderTargetWindow, TakesTheWindowsTargetAndClientSize) {
    // A window of a worker thread: message-only, with its surface.
    std::promise<std::vector<int32_t>> seen;
    // The window is created, drawn on and destroyed on this one thread. Results travel back as
    // plain numbers, to be compared on the test's own thread.
    std::thread worker([&] {
        std::vector<int32_t> out;
        Platform::window::WindowHandle w = Platform::window::createWindow(
            {.title = "", .x = 0, .y = 0, .width = 90, .height = 40, .procedure = Platform::window::defWindowProc});
        Media::RenderTargetWindow window;
        window.createRenderTarget(w);
        // The order of the values matches the expected list at the end; the two comparisons become
        // 1 or 0.
        out = {window.width, window.height, window.target != nullptr, window.root->target == window.target};
        {
            D2::SolidColorBrush red{{1, 0, 0, 1}};
            Media::RenderTarget::DrawScope scope(window, 0, 0, 90, 40, true);
            window.fillRectangle(80, 30, 90, 40, red);
        }
        // The shift binds before the mask, so this is the red byte. It is read after the scope has
        // closed and the drawing has ended.
        out.push_back(int32_t(window.target->pixel(85, 35) >> 16 & 0xFF));
        Platform::window::destroyWindow(w);
        std::string error;
        // The failure is caught here because an exception leaving a thread function ends the
        // program.
        try {
            window.createRenderTarget(nullptr);
        } catch (const std::exception& e) {
            error = e.what();
        }
        out.push_back(error.find("Direct2D.factory->CreateHwndRenderTarget") != std::string::npos);
        seen.set_value(out);
    });
    const std::vector<int32_t> out = seen.get_future().get();
    worker.join();
    EXPECT_EQ((std::vector<int32_t>{90, 40, 1, 1, 255, 1}), out);
}

TEST(ImageBufferBitmap, FrameImageBecomesABitmapInTheAskedAlphaMode) {
    auto image = Media::ImageBuffer::make(28, 2, 1);
    // Two pixels in RGBA order: half-transparent red, and blue with alpha 0.
    const uint8_t rgba[] = {255, 0, 0, 128, 0, 0, 255, 0};
    std::memcpy(image->data(), rgba, sizeof rgba);
    CountingTarget target;
    auto ignore = image->createRenderTargetBitmap(target, D2::AlphaMode::Ignore);
    ASSERT_TRUE(ignore);
    EXPECT_EQ(2u, ignore->width());
    // Ignore swaps the bytes to BGRA and sets alpha to 255. The blue pixel keeps its colour
    // although its alpha was 0.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 255, 255, 0, 0, 255}),
              std::vector<uint8_t>(ignore->data(), ignore->data() + 8));
    // Red sits at byte 2 and is scaled by alpha: 255 * 128 / 255 = 128.
    auto premultiplied = image->createRenderTargetBitmap(target, D2::AlphaMode::Premultiplied);
    EXPECT_EQ(128, premultiplied->data()[2]) << "colour kept within alpha";
    EXPECT_EQ(128, premultiplied->data()[3]);
    auto wide = Media::ImageBuffer::make(28, 20000, 1);
    EXPECT_THROW(wide->createRenderTargetBitmap(target, D2::AlphaMode::Ignore), std::exception);

    // A bitmap of the size handed back is written over, not made anew; one of another size is not used.
    const D2::Bitmap* shown = ignore.get();
    // Ownership of the old bitmap moves into the call, and the same object comes back, so `shown`
    // is still valid to compare with.
    auto again = image->createRenderTargetBitmap(target, D2::AlphaMode::Premultiplied, std::move(ignore));
    EXPECT_EQ(shown, again.get());
    EXPECT_EQ(premultiplied->data()[2], again->data()[2]) << "the new pixels, in the new alpha mode";
    EXPECT_EQ(128, again->data()[3]);
    auto tall = Media::ImageBuffer::make(28, 2, 3);
    // The 2 x 1 bitmap handed in does not fit a 2 x 3 image, so the result has to be another one.
    auto other = tall->createRenderTargetBitmap(target, D2::AlphaMode::Ignore, std::move(again));
    EXPECT_EQ(3u, other->height());
}

using GpuBufferTarget = ResourceTest;

TEST_F(GpuBufferTarget, WorkerDrawsIntoTheWorkingFormatThroughFp16) {
    // A transparent buffer, known to be clear; half-transparent red over the middle, drawn on a worker.
    auto buffer = resourceFrom(8, 8, std::vector<float>(8 * 8 * 4, 0.0f));
    ASSERT_TRUE(buffer);
    D2::SolidColorBrush red{{1, 0, 0, 0.5f}};
    D2::SolidColorBrush white{{1, 1, 1, 1}};
    auto square = std::make_shared<D2::PathGeometry>();
    D2::GeometrySink* sink = nullptr;
    ASSERT_EQ(Platform::kOk, square->open(sink));
    // Together with the start at (0, 0) these make a 4 x 4 square. Drawn at (2, 2) it covers 2 to
    // 6 both ways, so texel (3, 3) is inside and (7, 7) outside.
    const D2::Point2F corners[] = {{4, 0}, {4, 4}, {0, 4}};
    sink->beginFigure({0, 0}, D2::FigureBegin::Filled);
    sink->addLines(corners, 3);
    sink->endFigure(D2::FigureEnd::Closed);
    ASSERT_EQ(Platform::kOk, sink->close());
    std::promise<void> done;
    std::thread worker([&] {
        Media::RenderTargetDirect3D target(*buffer, true);
        {
            // The scope closes before the promise is set, so the drawing has ended when the main
            // thread reads the texture.
            Media::RenderTargetDirect3D::DrawScope scope(target);
            target.drawGeometry(square, &red, 2, 2, nullptr, 0, nullptr);    // fills only
            target.drawGeometry(square, nullptr, 2, 2, &white, 0, nullptr);  // width 0: nothing
        }
        done.set_value();
    });
    done.get_future().get();
    worker.join();
    const std::vector<uint8_t> pixels = readBack(*buffer->texture);
    float inside[4], outside[4];
    texelHalf4(pixels, 8, 3, 3, inside);
    texelHalf4(pixels, 8, 7, 7, outside);
    // The brush holds straight red 1 at alpha 0.5; the buffer receives 1 * 0.5.
    const float expectInside[4] = {0.5f, 0, 0, 0.5f};  // premultiplied
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(expectInside[i], inside[i], 1.5f / 255) << i;
        EXPECT_EQ(0, outside[i]) << i;
    }
}

TEST_F(GpuBufferTarget, StrokeIsDrawnUnderTheFill) {
    auto buffer = resourceFrom(16, 16, std::vector<float>(16 * 16 * 4, 0.0f));
    D2::SolidColorBrush red{{1, 0, 0, 1}};
    D2::SolidColorBrush green{{0, 1, 0, 1}};
    auto square = std::make_shared<D2::PathGeometry>();
    D2::GeometrySink* sink = nullptr;
    ASSERT_EQ(Platform::kOk, square->open(sink));
    const D2::Point2F corners[] = {{8, 0}, {8, 8}, {0, 8}};
    sink->beginFigure({0, 0}, D2::FigureBegin::Filled);
    sink->addLines(corners, 3);
    sink->endFigure(D2::FigureEnd::Closed);
    ASSERT_EQ(Platform::kOk, sink->close());
    {
        Media::RenderTargetDirect3D target(*buffer);
        Media::RenderTargetDirect3D::DrawScope scope(target);
        // The square's left side lands on x = 4, and a stroke of width 4 reaches 2 to each side,
        // from 2 to 6. Row 8 is halfway down, away from the corners, so only this side matters
        // there.
        target.drawGeometry(square, &red, 4, 4, &green, 4, nullptr);
    }
    const std::vector<uint8_t> pixels = readBack(*buffer->texture);
    float innerHalf[4], outerHalf[4];
    texelHalf4(pixels, 16, 4, 8, innerHalf);  // inside the figure, within the stroke
    texelHalf4(pixels, 16, 3, 8, outerHalf);  // outside the figure, within the stroke
    // The stroke goes down first and the fill over it: texel 4 ends up red, while texel 3, beyond
    // the figure, keeps the green.
    EXPECT_NEAR(1, innerHalf[0], 0.01) << "the fill covers the inner half of the outline";
    EXPECT_NEAR(1, outerHalf[1], 0.01);
}

}  // namespace
