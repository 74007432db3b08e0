// The preview canvas in the main window, driven through the input router:
// where a frame lands at each zoom, where the anchors land on it, which one
// a pointer move picks (type first, then distance, then the lower id), and
// the drags they turn into anchor events for their effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "edit/Object.h"
#include "effect/AnchorCommands.h"
#include "effect/AnchorEvent.h"
#include "effect/EffectBase.h"
#include "media/image/ImageBuffer.h"
#include "platform/draw2d/Bitmap.h"
#include "platform/window/KeyMap.h"
#include "support/RouterDriver.h"
#include "ui/controls/ControlContainer.h"
#include "ui/controls/ExtraColours.h"
#include "ui/framework/DockFixture.h"
#include "ui/framework/WindowService.h"
#include "ui/panels/PreviewControl.h"

namespace {

using Anchor::AnchorItem;
using Component::PreviewControl;
using TestSupport::Input;

// An effect that keeps the anchor events it receives.
class RecordingEffect : public Effect::EffectBase {
public:
    // A new instance starts with no events of its own.
    std::shared_ptr<EffectBase> createInstance() const override { return std::make_shared<RecordingEffect>(); }
    bool anchorEvent(const Anchor::AnchorEvent& event) override {
        events.push_back(event);
        events.back().effect.reset();  // no cycle through the effect's own records
        return true;
    }
    std::vector<Anchor::AnchorEvent> events;
};

// Fixture with a single preview area filling a 660 x 380 panel and showing a 320 x 180 frame. A
// test adds anchors, calls show() to have frame and anchors laid out, then moves the pointer
// through the router and reads the hovered anchor or the events that reached the recording effect.
class PreviewCanvas : public DockWindow {
protected:
    void SetUp() override {
        DockWindow::SetUp();
        stopServices();
        // Each anchor colour differs from the others in its channels, which lets the drawing tests
        // tell them apart after blending.
        addStyleColours(install() / "style.conf",
                        std::string(kButtonColours) +
                            "OutsideDisplay=000080\nAnchor=ffffff\nAnchorEdge=000000\nAnchorHover=ff0000\n"
                            "AnchorIn=00ff00\nAnchorOut=ff8000\n");
        addStyleLines(install() / "style.conf", "Layout", "ScrollBarSize=20\n");
        startServices();
        // The area reads and writes the fixture's zoom through this pointer, and 0 means fitted.
        area = std::make_unique<PreviewControl>(container, 0, 0, 0, 0, &zoom);
        container.updateChildLayout();
        // A 320 x 180 frame.
        Media::ImageBuffer image(28, 320, 180);
        area->setImage(image);
    }
    void TearDown() override {
        area.reset();
        DockWindow::TearDown();
    }
    // Paints at the zoom, which lays the frame and its anchors out.
    void show(int32_t percent) {
        // Setting the zoom alone moves nothing; image rectangle, scroll bars and screen points are
        // current only after the paint, so call this before reading any of them.
        area->setZoom(percent);
        ASSERT_TRUE(TestSupport::RouterDriver::drawQueued());
        area->procPaint();
    }
    // Anchors at normalised points, of the recording effect.
    AnchorItem& add(int32_t type, int32_t id, float x, float y, uint32_t flags = AnchorItem::kProjected) {
        AnchorItem& item = area->anchors().items.emplace_back(type, flags, effect.get(), object, effect, id);
        item.points = {{x, y}};
        return item;
    }
    // The canvas pixel of a normalised point, in window pixels.
    struct Pixel {
        int32_t x, y;
    };
    // Normalised points run from -1 to 1 with y pointing up, hence the minus. At 100 percent the
    // frame spans 170 to 490 across, so (0.5, 0) lies at 330 + 80 = 410 in the canvas and 430 in
    // the window. Call it after show(), because it reads the current image rectangle.
    Pixel pixelOf(float x, float y) const {
        const auto& r = area->canvas().imageRect();
        const auto& c = area->canvas().fullRect;
        return {c.x + static_cast<int32_t>((r.left + r.right) / 2 + x * (r.right - r.left) / 2),
                c.y + static_cast<int32_t>((r.top + r.bottom) / 2 - y * (r.bottom - r.top) / 2)};
    }
    // The move goes through the router like a real one, and the result is what the canvas then
    // holds as hovered: null when nothing is under the pointer.
    AnchorItem* hoverAt(int32_t x, int32_t y) {
        driver.send({Input::Move, x, y});
        return area->canvas().hoveredAnchor();
    }

    int32_t zoom = 0;
    Window::MouseRect panel{20, 40, 660, 380};
    Window::ControlContainer container{0, &panel, &panel};
    std::unique_ptr<PreviewControl> area;
    std::shared_ptr<RecordingEffect> effect = std::make_shared<RecordingEffect>();
    std::shared_ptr<Edit::Object> object;
    TestSupport::RouterDriver driver;
};

// Needs no window, because layoutFrame computes from its arguments alone. Fitting takes the
// smaller of the two ratios: 1080 x 1920 in 960 x 720 scales by 0.375 to 405 x 720, leaving (960 -
// 405) / 2 = 277.5 on each side.
TEST(PreviewFrameLayout, FrameRectangleAndScrollRangesAtEachZoom) {
    const struct {
        const char* what;
        int32_t bw, bh, w, h, zoom, scrollX, scrollY;
        float left, top, right, bottom;
        // Zero while the frame fits the canvas both ways. As soon as one side is larger, both
        // scaled sizes are given: 200 x 400 at 200 percent gives 400 x 800, although 400 is still
        // less than the canvas width of 640.
        int32_t contentWidth, contentHeight;
    } cases[] = {
        {"fit, wider frame: bands above and below", 1920, 1080, 960, 720, 0, 0, 0, 0, 90, 960, 630, 0, 0},
        {"fit, taller frame: bands left and right", 1080, 1920, 960, 720, 0, 0, 0, 277.5f, 0, 682.5f, 720, 0, 0},
        {"fit with a negative zoom", 320, 180, 640, 360, -5, 0, 0, 0, 0, 640, 360, 0, 0},
        {"100 % smaller than the canvas: centred", 320, 180, 640, 360, 100, 0, 0, 160, 90, 480, 270, 0, 0},
        {"50 %", 320, 180, 640, 360, 50, 0, 0, 240, 135, 400, 225, 0, 0},
        {"200 % larger: scrolled to the left edge", 1920, 1080, 960, 540, 200, 0, 0, 0, 0, 3840, 2160, 3840, 2160},
        {"200 % scrolled", 1920, 1080, 960, 540, 200, 100, 50, -100, -50, 3740, 2110, 3840, 2160},
        {"200 %, narrower but taller: across stays centred", 200, 400, 640, 360, 200, 7, 10, 120, -10, 520, 790, 400,
         800},
        {"no frame", 0, 0, 640, 360, 100, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // A scroll position counts only along a side that overflows: in the narrow, tall case the
        // 7 across is ignored and left stays at (640 - 400) / 2 = 120, while the 10 down moves top
        // to -10.
        const PreviewControl::Layout at =
            PreviewControl::layoutFrame(c.bw, c.bh, c.w, c.h, c.zoom, c.scrollX, c.scrollY);
        EXPECT_FLOAT_EQ(c.left, at.left) << c.what;
        EXPECT_FLOAT_EQ(c.top, at.top) << c.what;
        EXPECT_FLOAT_EQ(c.right, at.right) << c.what;
        EXPECT_FLOAT_EQ(c.bottom, at.bottom) << c.what;
        EXPECT_EQ(c.contentWidth, at.contentWidth) << c.what;
        EXPECT_EQ(c.contentHeight, at.contentHeight) << c.what;
    }
}

// Frame after frame of one size is written into the bitmap already shown; a
// bitmap of another size waits as a spare for the frames of its size.
TEST_F(PreviewCanvas, FramesOfTheShownSizeAreWrittenIntoItsBitmap) {
    // Only the address is kept, for comparing which bitmap is shown later.
    const Platform::draw2d::Bitmap* shown = area->bitmap();
    ASSERT_NE(shown, nullptr);
    Media::ImageBuffer next(28, 320, 180);
    const uint8_t red[4] = {255, 0, 0, 255};
    // Colours just the first pixel, which is enough to see that the new content arrived.
    std::copy(red, red + 4, next.data());
    area->setImage(next);
    EXPECT_EQ(area->bitmap(), shown);
    // The image buffer holds red first and the bitmap holds blue first, so red moves from byte 0
    // to byte 2.
    EXPECT_EQ(area->bitmap()->data()[2], 255) << "the new frame's pixels";
    // The other size makes the old bitmap the spare; the next 320 x 180 frame has to bring back
    // that same address.
    area->setImage(Media::ImageBuffer(28, 160, 90));
    EXPECT_EQ(area->bitmap()->width(), 160u);
    area->setImage(next);
    EXPECT_EQ(area->bitmap(), shown) << "the spare of the size";
}

// Rows shrunk to the shown size stand for the whole frame: the frame is laid
// out, zoomed and fitted by its own size, and the rows are shown as they are.
TEST_F(PreviewCanvas, AShrunkFrameIsLaidOutByTheFrameSize) {
    show(100);
    // A copy, since the canvas's rectangle is laid out again before the comparison.
    const auto whole = area->canvas().imageRect();
    const int32_t fitted = area->fittedZoom();
    uint32_t width = 0, height = 0;
    area->shownSize(width, height);
    EXPECT_EQ(320u, width);
    EXPECT_EQ(180u, height);
    // Each row takes 176 * 4 = 704 bytes, of which 160 * 4 = 640 are pixels. Reading the rows
    // without the pitch would shift each one against the last.
    std::vector<uint8_t> rows(176 * 4 * 90);  // B, G, R, A; the pitch is wider than the rows
    // Blue 200 with alpha 0; the bitmap has to come out with alpha 255.
    for (size_t i = 0; i < rows.size(); i += 4) rows[i] = 200, rows[i + 3] = 0;
    // The first size is that of the rows given, the second that of the frame they stand for.
    area->setPixels(rows.data(), 176 * 4, 160, 90, 320, 180);
    ASSERT_NE(nullptr, area->bitmap());
    EXPECT_EQ(160u, area->bitmap()->width());
    EXPECT_EQ(90u, area->bitmap()->height());
    EXPECT_EQ((std::vector<uint8_t>{200, 0, 0, 255}),
              std::vector<uint8_t>(area->bitmap()->data(), area->bitmap()->data() + 4))
        << "the pixels as they are, opaque";
    EXPECT_EQ(320u, area->frameWidth());
    EXPECT_EQ(180u, area->frameHeight());
    // The same zoom as before the shrunk rows, so the rectangle must match the one kept from the
    // full frame.
    show(100);
    const auto shrunk = area->canvas().imageRect();
    EXPECT_FLOAT_EQ(whole.left, shrunk.left);
    EXPECT_FLOAT_EQ(whole.right, shrunk.right);
    EXPECT_FLOAT_EQ(whole.top, shrunk.top);
    EXPECT_FLOAT_EQ(whole.bottom, shrunk.bottom);
    // Half of 320 x 180 is 160 x 90, counted from the frame's size; counted from the rows it would
    // be 80 x 45.
    show(50);
    area->shownSize(width, height);
    EXPECT_EQ(160u, width);
    EXPECT_EQ(90u, height);
    EXPECT_EQ(fitted, area->fittedZoom());
    // Null pixels take the frame away even though a frame size is passed, and the shown size then
    // falls to 0.
    area->setPixels(nullptr, 0, 0, 0, 320, 180);
    EXPECT_FALSE(area->hasFrame());
    area->shownSize(width, height);
    EXPECT_EQ(0u, width);
}

// Frame after frame of other sizes and places: the frame's own pixels where
// it lies, the surround in "OutsideDisplay" everywhere else, nothing left of
// the frame shown before (the canvas is filled only around an opaque frame).
TEST_F(PreviewCanvas, EachFrameIsShownInASurroundWithNothingLeftOfTheOneBefore) {
    const Window::WindowService* service = Window::WindowService::get();
    ASSERT_NE(nullptr, service);
    // Masks the top byte off, so that only red, green and blue are compared.
    const auto colourAt = [&](int32_t x, int32_t y) { return service->target->pixel(x, y) & 0xFFFFFFu; };
    // Each step has its own colour, so any pixel left from an earlier frame counts as wrong. The
    // sizes go down and up again, which uncovers area that the larger frame had filled.
    const struct {
        const char* what;
        int32_t zoom;
        uint32_t width, height;  // of the rows, for a 320 x 180 frame
        uint32_t colour;         // 0xRRGGBB; the rows' alpha is 0, as read back
    } steps[] = {
        {"100 %", 100, 320, 180, 0xFF0000},
        {"50 %, shrunk rows", 50, 160, 90, 0x00FF00},
        {"fit, edges between pixels", 0, 320, 180, 0xFFFF00},
        {"300 %, scrolled", 300, 320, 180, 0x00FFFF},
        {"50 % again", 50, 160, 90, 0xFF00FF},
    };
    for (const auto& step : steps) {
        std::vector<uint8_t> rows(size_t(step.width) * step.height * 4);
        for (size_t i = 0; i < rows.size(); i += 4) {
            // Bytes are blue, green, red: the low byte of the colour goes first. The fourth byte
            // keeps the 0 the vector was filled with.
            rows[i] = uint8_t(step.colour);
            rows[i + 1] = uint8_t(step.colour >> 8);
            rows[i + 2] = uint8_t(step.colour >> 16);
        }
        area->setPixels(rows.data(), step.width * 4, step.width, step.height, 320, 180);
        show(step.zoom);
        // Read after show(), as scroll bars change both the canvas and the frame's place in it.
        const auto& r = area->canvas().imageRect();
        const auto& c = area->canvas().fullRect;
        int32_t wrong = 0;
        std::string first;
        for (int32_t y = 0; y < c.h; ++y) {
            for (int32_t x = 0; x < c.w; ++x) {
                const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
                // A pixel covers x to x + 1, so it is inside only when both of its edges are. In
                // the fitted case the frame starts at 4.5: row 4 covers 4 to 5, is neither inside
                // nor outside, and is skipped.
                const bool inside = fx >= r.left && fx + 1 <= r.right && fy >= r.top && fy + 1 <= r.bottom;
                const bool outside = fx + 1 <= r.left || fx >= r.right || fy + 1 <= r.top || fy >= r.bottom;
                if (!inside && !outside) continue;  // an edge pixel, shared by both
                const uint32_t want = inside ? step.colour : 0x000080u;
                const uint32_t seen = colourAt(c.x + x, c.y + y);
                if (seen == want) continue;
                // All wrong pixels are counted but only the first is described, which keeps a
                // failure readable.
                if (wrong++ == 0) {
                    char text[96];
                    std::snprintf(text, sizeof text, "first at %d,%d: %06X, not %06X", x, y, seen, want);
                    first = text;
                }
            }
        }
        EXPECT_EQ(0, wrong) << step.what << ": " << first;
    }
}

TEST_F(PreviewCanvas, AnchorsLandOnTheFrameAtEveryZoom) {
    // Three known places: the centre, the top-right corner, and halfway towards the bottom-left.
    add(AnchorItem::kPoint, 1, 0, 0);
    add(AnchorItem::kPoint, 2, 1, 1);
    add(AnchorItem::kPoint, 3, -0.5f, -0.5f);
    // The canvas is the panel, 660 x 380, less the scroll bars when they show.
    const struct {
        const char* what;
        int32_t zoom;
        // The left edge at 100 percent is (660 - 320) / 2 = 170. Fitted, the width is the tighter
        // side: 660 * 180 / 320 gives a height of 371 whole pixels, so the bands are (380 - 371) /
        // 2 = 4.5.
        float left, top, right, bottom;
        bool bars;
    } zooms[] = {
        {"fit", 0, 0, 4.5f, 660, 375.5f, false},
        {"100 %", 100, 170, 100, 490, 280, false},
        {"50 %", 50, 250, 145, 410, 235, false},
        {"300 %: scroll bars, centred", 300, -161, -91, 799, 449, true},
    };
    for (const auto& z : zooms) {
        show(z.zoom);
        const auto& r = area->canvas().imageRect();
        EXPECT_FLOAT_EQ(z.left, r.left) << z.what;
        EXPECT_FLOAT_EQ(z.top, r.top) << z.what;
        EXPECT_FLOAT_EQ(z.right, r.right) << z.what;
        EXPECT_FLOAT_EQ(z.bottom, r.bottom) << z.what;
        EXPECT_EQ(z.bars, area->scrollBarsShown()) << z.what;
        const auto& items = area->anchors().items;
        // Screen points are measured in the canvas, as the image rectangle is. At 100 percent the
        // centre is (330, 190) and the half sizes are 160 and 90, so the third anchor belongs at
        // 330 - 80 = 250 and 190 + 45 = 235.
        const float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        const float hw = (r.right - r.left) / 2, hh = (r.bottom - r.top) / 2;
        ASSERT_EQ(3u, items.size());
        EXPECT_FLOAT_EQ(cx, items[0].screenPoints[0].x) << z.what;
        EXPECT_FLOAT_EQ(cy, items[0].screenPoints[0].y) << z.what;
        EXPECT_FLOAT_EQ(cx + hw, items[1].screenPoints[0].x) << z.what << ": the top-right corner";
        EXPECT_FLOAT_EQ(cy - hh, items[1].screenPoints[0].y) << z.what;
        EXPECT_FLOAT_EQ(cx - hw / 2, items[2].screenPoints[0].x) << z.what;
        EXPECT_FLOAT_EQ(cy + hh / 2, items[2].screenPoints[0].y) << z.what;
    }
}

TEST_F(PreviewCanvas, APointerMovePicksTheAnchorUnderItAtEveryZoom) {
    add(AnchorItem::kObjectPoint, 100000000, 0, 0, AnchorItem::kProjected | AnchorItem::kObjectAnchor);
    add(AnchorItem::kPoint, 7, 0.5f, 0);
    // Added after id 7 at the same place, so that picking 5 shows the id deciding and not the
    // order of adding.
    add(AnchorItem::kPoint, 5, 0.5f, 0);
    add(AnchorItem::kSmallPoint, 3, -0.5f, 0.5f);
    // Placed away from the others, so that a miss there can only come from its flag.
    add(AnchorItem::kPoint, 9, -0.5f, -0.5f, AnchorItem::kProjected | AnchorItem::kNeverHit);
    // The hit distances are in window pixels and stay the same at every zoom. At 50 percent the
    // frame is only 160 x 90, which puts the points 40 pixels from the centre, close to the object
    // circle that ends between 35 and 37.
    for (const int32_t z : {0, 100, 50, 200}) {
        show(z);
        const std::string at = "zoom " + std::to_string(z);
        // Worked out anew for each zoom, after the layout that moves the anchors.
        const Pixel centre = pixelOf(0, 0), right = pixelOf(0.5f, 0), small = pixelOf(-0.5f, 0.5f),
                    hidden = pixelOf(-0.5f, -0.5f);
        const struct {
            const char* what;
            int32_t x, y;
            int32_t id;  // -1: none
        } moves[] = {
            {"on the object's centre", centre.x, centre.y, 100000000},
            {"35 pixels off the centre: inside the object circle", centre.x - 35, centre.y, 100000000},
            {"37 pixels off the centre: outside it", centre.x, centre.y + 37, -1},
            {"two equal points at one place: the lower id", right.x, right.y, 5},
            {"19 pixels from them: still the points", right.x - 19, right.y, 5},
            {"inside the small point's edge", small.x + 9, small.y, 3},
            {"just past the small point", small.x + 11, small.y, -1},
            {"a point never hit", hidden.x, hidden.y, -1},
        };
        for (const auto& m : moves) {
            AnchorItem* hit = hoverAt(m.x, m.y);
            if (m.id < 0) {
                EXPECT_EQ(nullptr, hit) << at << ": " << m.what;
            } else {
                // Stops the test here, as the next line reads through the pointer.
                ASSERT_NE(nullptr, hit) << at << ": " << m.what;
                EXPECT_EQ(m.id, hit->id) << at << ": " << m.what;
            }
        }
    }
}

TEST_F(PreviewCanvas, ShapesPickedByTypeBeforeDistance) {
    // A large outline around the frame's centre, a point and a size handle inside it.
    AnchorItem& outline = add(AnchorItem::kPolygon, 100000000, 0, 0);
    // The four corners span 250 to 410 across and 145 to 235 down at 100 percent, around the
    // frame's centre at (330, 190).
    outline.points = {{-0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}};
    AnchorItem& handle = add(AnchorItem::kHandle, 2, 0.1f, 0.1f);
    // Its first point is the very place of the point added next, so distance cannot decide between
    // the two and the type has to.
    handle.points = {{0.1f, 0.1f}, {0.1f, -0.4f}, {0.4f, 0.1f}};
    add(AnchorItem::kPoint, 1, 0.1f, 0.1f);
    show(100);
    // In canvas pixels these are (346, 181) on the handle, (282, 217) inside the outline and far
    // from the point, and (442, 127) beyond the outline.
    const Pixel h = pixelOf(0.1f, 0.1f), inside = pixelOf(-0.3f, -0.3f), outside = pixelOf(0.7f, 0.7f);
    const struct {
        const char* what;
        int32_t x, y, id;
    } moves[] = {
        {"the handle wins over the point and the outline", h.x, h.y, 2},
        {"off the handle, on the point", h.x + 10, h.y, 1},
        {"inside the outline only", inside.x, inside.y, 100000000},
        {"outside everything", outside.x, outside.y, -1},
    };
    for (const auto& m : moves) {
        AnchorItem* hit = hoverAt(m.x, m.y);
        if (m.id < 0) {
            EXPECT_EQ(nullptr, hit) << m.what;
            continue;
        }
        ASSERT_NE(nullptr, hit) << m.what;
        EXPECT_EQ(m.id, hit->id) << m.what;
    }
}

TEST_F(PreviewCanvas, ADragSendsOneClickThenStepsWithTotalsAndArrowsNudgeByOnePixel) {
    add(AnchorItem::kPoint, 4, 0, 0);
    show(100);
    const Pixel p = pixelOf(0, 0);
    // No release yet: the drag has to be still running when the arrow key arrives below.
    driver.run({{Input::Move, p.x, p.y},
                {Input::Press, p.x, p.y},
                {Input::Move, p.x + 10, p.y + 3},
                {Input::Move, p.x + 25, p.y - 4}});
    EXPECT_EQ(1, area->canvas().dragMode());
    Window::WindowMouseService* router = Window::WindowMouseService::get();
    // An arrow key during a drag adds one pixel to the running total, taking it from 25 to 26 with
    // a step of 1.
    router->dispatch(router->window, Platform::window::kWmKeyDown, Platform::window::kVkRight, 0);
    driver.send({Input::Release, p.x + 25, p.y - 4});
    EXPECT_EQ(0, area->canvas().dragMode());
    // Each row is kind, total from the press, then step since the event before: moving from (10,
    // 3) to (25, -4) makes a step of (15, -7). The release adds no row.
    const std::vector<std::array<int32_t, 5>> expected{
        {Anchor::AnchorEvent::kClick, 0, 0, 0, 0},
        {Anchor::AnchorEvent::kDrag, 10, 3, 10, 3},
        {Anchor::AnchorEvent::kDrag, 25, -4, 15, -7},
        {Anchor::AnchorEvent::kDrag, 26, -4, 1, 0},
    };
    // Checked first, so that the loop below cannot read past the events received.
    ASSERT_EQ(expected.size(), effect->events.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Anchor::AnchorEvent& e = effect->events[i];
        EXPECT_EQ(expected[i], (std::array<int32_t, 5>{e.kind, e.totalX, e.totalY, e.stepX, e.stepY})) << "event " << i;
        EXPECT_EQ(4, e.id);
        // 170 and 320 are the frame's left edge and width in the canvas at 100 percent.
        EXPECT_FLOAT_EQ(170, e.viewport.x) << "the frame's rectangle is the viewport";
        EXPECT_FLOAT_EQ(320, e.viewport.width);
    }
}

TEST_F(PreviewCanvas, APressOnAClickOnlyIconSendsOneClickAndNoDrag) {
    AnchorItem& icon = add(AnchorItem::kIcon, AnchorItem::kClippingViewIcon, 0, 0,
                           AnchorItem::kProjected | AnchorItem::kPinned | AnchorItem::kClickOnly);
    // For this icon the points give a size of 32 x 32 and not places in the frame; pinned, it ends
    // at the frame's right edge.
    icon.points = {{0, 0}, {32, 32}};
    show(100);
    // Pinned to the frame's top-right corner.
    const auto& r = area->canvas().imageRect();
    EXPECT_FLOAT_EQ(r.right - 32, area->anchors().items[0].screenPoints[0].x);
    EXPECT_FLOAT_EQ(r.top, area->anchors().items[0].screenPoints[0].y);
    // The middle of the icon: 16 pixels in from the frame's right edge and 16 down from its top,
    // turned into window pixels.
    const int32_t x = area->canvas().fullRect.x + static_cast<int32_t>(r.right) - 16;
    const int32_t y = area->canvas().fullRect.y + static_cast<int32_t>(r.top) + 16;
    // The 30 pixel move with the button down would be a drag on an ordinary anchor; here only the
    // click may arrive.
    driver.run({{Input::Move, x, y}, {Input::Press, x, y}, {Input::Move, x + 30, y + 30}, {Input::Release, x, y}});
    ASSERT_EQ(1u, effect->events.size());
    EXPECT_EQ(Anchor::AnchorEvent::kClick, effect->events[0].kind);
}

}  // namespace

namespace {

// The brightest colour drawn on the row between two canvas pixels, as 0xRRGGBB per channel maximum.
uint32_t brightestOnRow(Component::PreviewControl& area, int32_t fromX, int32_t toX, int32_t y) {
    uint32_t r = 0, g = 0, b = 0;
    Platform::draw2d::RenderTarget* target = area.canvas().target;
    for (int32_t x = fromX; x <= toX; ++x) {
        const uint32_t p = target->pixel(area.canvas().fullRect.x + x, area.canvas().fullRect.y + y);
        r = std::max(r, (p >> 16) & 0xFF), g = std::max(g, (p >> 8) & 0xFF), b = std::max(b, p & 0xFF);
    }
    return (r << 16) | (g << 8) | b;
}

TEST_F(PreviewCanvas, AnchorsAreDrawnInTheirLookAndHiddenOnesAreNot) {
    // The two anchors differ only in place and in the flag that hides the second. They lie 160
    // pixels apart at 100 percent, so neither ring reaches into the other's sample.
    add(AnchorItem::kObjectPoint, 100000000, -0.5f, 0, AnchorItem::kProjected | AnchorItem::kObjectAnchor);
    add(AnchorItem::kObjectPoint, 100000000, 0.5f, 0,
        AnchorItem::kProjected | AnchorItem::kObjectAnchor | AnchorItem::kNotDrawn);
    show(100);
    area->canvas().procPaint();
    const auto& items = area->anchors().items;
    // Samples five pixels around 36, where the right side of the object circle runs.
    const auto ringRight = [&](const AnchorItem& item) {
        const int32_t x = static_cast<int32_t>(item.screenPoints[0].x),
                      y = static_cast<int32_t>(item.screenPoints[0].y);
        return brightestOnRow(*area, x + 34, x + 38, y);
    };
    // Blue is the telling channel: white has it in full, while the black frame and the red of
    // hovering have none.
    EXPECT_GT(ringRight(items[0]) & 0xFF, 0x80u) << "the plain anchor in the white \"Anchor\"";
    EXPECT_LT(ringRight(items[1]) & 0xFF, 0x20u) << "an anchor not drawn leaves the black frame";
    // Hovered, it is drawn again on top in red.
    const Pixel p = pixelOf(-0.5f, 0);
    ASSERT_NE(nullptr, hoverAt(p.x, p.y));
    // The move only queues the redraw, so it is carried out before the pixels are read.
    ASSERT_TRUE(TestSupport::RouterDriver::drawQueued());
    const uint32_t hovered = ringRight(items[0]);
    // The limits leave room for blending: the red covers the ring, but some white may still show
    // through at its edges.
    EXPECT_GT((hovered >> 16) & 0xFF, 0xC0u) << std::hex << hovered;
    EXPECT_LT(hovered & 0xFF, 0x80u) << "red over the white ring" << std::hex << hovered;
}

// What the settings panel shows of an object, as the preview asks it: the
// key of the shown section and the one ending it.
class ShownSections : public Effect::AnchorCommands {
public:
    // -1 means no such key. The tests change both fields between paints, and the other queries
    // give fixed answers.
    int32_t shown = -1, end = -1;
    void showSection(const Edit::Object&, int32_t) override {}
    int32_t shownKey(const Edit::Object&) const override { return shown; }
    int32_t shownEndKey(const Edit::Object&) const override { return end; }
    void setCursorFrame(int32_t) override {}
    bool visibleClippingObject() const override { return true; }
    void setVisibleClippingObject(bool) override {}
    const void* clippingIcon(bool) const override { return nullptr; }
    bool displayObjectMovePoint() const override { return true; }
    bool displayObjectCenterAnchor() const override { return false; }
    bool anchorObjectMoveSnap() const override { return true; }
};

// The key of the section shown is drawn in "AnchorIn"; with whole sections
// shown the key ending it in "AnchorOut"; every other key in "Anchor".
TEST_F(PreviewCanvas, TheShownSectionsKeysAreDrawnInAndOut) {
    ShownSections sections;
    // Returns the commands set before, which are put back at the end because this object lives
    // only as long as the test.
    Effect::AnchorCommands* const before = Effect::AnchorCommands::setCurrent(&sections);
    // Set before the anchors are added, as add() hands the current object to each of them and the
    // section queries are made for an object.
    object = std::make_shared<Edit::Object>(0, 0, 29);
    // The keys lie at -0.6, 0 and 0.6, which at 100 percent is 96 pixels apart. The rings reach 36
    // pixels each way, so they do not touch and each can be sampled alone.
    for (int32_t key = 0; key < 3; ++key) add(AnchorItem::kObjectPoint, key, -0.6f + 0.6f * float(key), 0);
    // The look of a key's dashed ring, from the brightest of each channel
    // on both sides of it.
    const auto look = [&](int32_t key) -> std::string {
        const AnchorItem& item = area->anchors().items[size_t(key)];
        const int32_t x = static_cast<int32_t>(item.screenPoints[0].x),
                      y = static_cast<int32_t>(item.screenPoints[0].y);
        uint32_t r = 0, g = 0, b = 0;
        // The ring is dashed, so one row may fall into a gap. Seven rows on both sides, each seven
        // pixels wide around 36, make it likely that a dash is met.
        for (int32_t dy = -3; dy <= 3; ++dy)
            for (int32_t side : {-1, 1}) {
                const uint32_t p = brightestOnRow(*area, x + side * 36 - 3, x + side * 36 + 3, y + dy);
                r = std::max(r, (p >> 16) & 0xFF), g = std::max(g, (p >> 8) & 0xFF), b = std::max(b, p & 0xFF);
            }
        // White is high in all channels, AnchorIn only in green, and AnchorOut is ff8000, whose
        // green is about half its red and so under the three quarters allowed.
        if (r > 0x90 && g > 0x90 && b > 0x90) return "Anchor";
        if (g > 0x90 && r < 0x40 && b < 0x40) return "AnchorIn";
        if (r > 0x90 && b < 0x40 && g < r * 3 / 4) return "AnchorOut";
        char text[16];
        // A colour that fits none of the three comes back as hex digits, so the failure message
        // shows what was drawn.
        std::snprintf(text, sizeof text, "%02x%02x%02x", r, g, b);
        return text;
    };
    const struct {
        const char* what;
        int32_t shown, end;
        std::vector<std::string> looks;
    } cases[] = {
        {"one point shown", 1, -1, {"Anchor", "AnchorIn", "Anchor"}},
        {"the whole section shown", 1, 2, {"Anchor", "AnchorIn", "AnchorOut"}},
        {"another object shown", -1, -1, {"Anchor", "Anchor", "Anchor"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sections.shown = c.shown;
        sections.end = c.end;
        show(100);
        // Paints the canvas with the answers just set, so that the rings sampled next belong to
        // this case.
        area->canvas().procPaint();
        EXPECT_EQ(c.looks, (std::vector<std::string>{look(0), look(1), look(2)}));
    }
    Effect::AnchorCommands::setCurrent(before);
}

}  // namespace
