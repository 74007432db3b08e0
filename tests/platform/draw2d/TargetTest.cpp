// Drawing on off-screen and window targets, read back in pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <cairo.h>

#include "platform/draw2d/Draw2d.h"
#include "platform/window/TopLevel.h"

namespace {
namespace D = Platform::draw2d;

// Pixels read as 0xAARRGGBB with colours premultiplied by alpha: opaque red is 0xFFFF0000 and a
// pixel never drawn on is 0.
uint32_t alphaOf(uint32_t pixel) { return pixel >> 24; }
uint32_t redOf(uint32_t pixel) { return (pixel >> 16) & 0xFF; }
uint32_t blueOf(uint32_t pixel) { return pixel & 0xFF; }

// Each test starts inside an open drawing on a clear 64 x 64 target, so it can draw at once. It
// may call endDraw itself to check the result or leave that to TearDown.
class Target : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Platform::kOk, D::MemoryTarget::create(64, 64, target));
        target->beginDraw();
    }
    void TearDown() override {
        // Ending twice would report kWrongState, so only a drawing still open is ended here. This
        // also catches an error in a test that looks at pixels alone.
        if (target->isDrawing()) {
            EXPECT_EQ(Platform::kOk, target->endDraw());
        }
    }
    // Coverage of pixel (x, y) drawn in opaque black: 0 to 255.
    uint32_t cover(int x, int y) { return alphaOf(target->pixel(x, y)); }
    // Full coverage is not demanded, as round caps and slanted edges cover pixels in part. Values
    // from 55 to 200 satisfy neither check, so a half covered pixel fails both.
    void expectOn(int x, int y, const std::string& what) {
        EXPECT_GT(cover(x, y), 200u) << what << " at " << x << "," << y;
    }
    void expectOff(int x, int y, const std::string& what) {
        EXPECT_LT(cover(x, y), 55u) << what << " at " << x << "," << y;
    }

    std::unique_ptr<D::MemoryTarget> target;
    D::SolidColorBrush black{{0, 0, 0, 1}};
};

TEST_F(Target, OnePixelRectangleOnPixelCentresFillsWholePixels) {
    // The stroke reaches half a unit to either side of the edge: the edge at 0.5 covers 0 to 1 and
    // the edge at 9.5 covers 9 to 10. Each falls on one whole column or row, so there are no
    // partly covered pixels.
    target->drawRectangle({0.5f, 0.5f, 9.5f, 9.5f}, black, 1, nullptr);
    ASSERT_EQ(Platform::kOk, target->endDraw());
    for (int i = 0; i <= 9; ++i) {
        EXPECT_EQ(255u, cover(i, 0)) << i;
        EXPECT_EQ(255u, cover(i, 9)) << i;
        EXPECT_EQ(255u, cover(0, i)) << i;
        EXPECT_EQ(255u, cover(9, i)) << i;
    }
    // The inner side of the frame starts at pixel 1 and ends at pixel 8; 10 is the first pixel
    // past it.
    EXPECT_EQ(0u, cover(1, 1));
    EXPECT_EQ(0u, cover(8, 8));
    EXPECT_EQ(0u, cover(10, 5));
    EXPECT_EQ(0u, cover(5, 10));
}

TEST_F(Target, BeginAndEndOutOfOrderReportWrongState) {
    // Ends the drawing that SetUp began, so the next endDraw has none to end.
    ASSERT_EQ(Platform::kOk, target->endDraw());
    EXPECT_EQ(D::kWrongState, target->endDraw());
    // Drawing outside begin/end is dropped and reported by the next end.
    target->fillRectangle({0, 0, 64, 64}, black);
    EXPECT_EQ(0u, cover(5, 5));
    target->beginDraw();
    // The error noted before beginDraw is still pending here: beginning a drawing does not erase
    // it.
    EXPECT_EQ(D::kWrongState, target->endDraw());
    // An empty drawing ends well, which shows that the error was reported once and then forgotten.
    target->beginDraw();
    EXPECT_EQ(Platform::kOk, target->endDraw());
}

TEST_F(Target, ClipsLeftPushedAtEndAreReportedAndDropped) {
    target->pushAxisAlignedClip({0, 0, 4, 4}, D::AntialiasMode::Aliased);
    EXPECT_EQ(D::kPushPopUnbalanced, target->endDraw());
    target->beginDraw();
    // The leftover clip must be gone before anything is drawn. Pixel (30, 30), checked below, lies
    // outside its 4 x 4 area and would stay 0 if it were still in force.
    EXPECT_EQ(0u, target->clipDepth());
    target->fillRectangle({0, 0, 64, 64}, black);
    ASSERT_EQ(Platform::kOk, target->endDraw());
    EXPECT_EQ(255u, cover(30, 30));
}

struct ClipCase {
    const char* name;
    D::RectF rect;
    D::Matrix3x2F transform;
    int insideLeft, insideTop, insideRight, insideBottom;  // the pixels filled, right and bottom exclusive
};

TEST_F(Target, AliasedClipTakesThePixelsWhoseCentresLieInside) {
    // A pixel belongs to the clip when its centre does. From 10.4 to 20.5 the first column is 10,
    // with its centre at 10.5, and the last is 19, since the centre of column 20 lies on the edge
    // itself. From 10.6 downwards row 10 is missed and row 11 is the first. The scaled case maps x
    // to 2x + 1, so 0 to 10 becomes 1 to 21.
    const ClipCase cases[] = {
        {"whole pixels", {10, 20, 30, 25}, {}, 10, 20, 30, 25},
        {"fractions", {10.4f, 10.6f, 20.5f, 20.5f}, {}, 10, 11, 20, 20},
        {"moved by the transform", {0, 0, 20, 10}, D::Matrix3x2F::translation(110 - 100, 60 - 50), 10, 10, 30, 20},
        {"scaled: bounds of the corners", {0, 0, 10, 5}, {2, 0, 0, 2, 1, 1}, 1, 1, 21, 11},
    };
    for (const ClipCase& c : cases) {
        target->clear({0, 0, 0, 0});
        target->setTransform(c.transform);
        target->pushAxisAlignedClip(c.rect, D::AntialiasMode::Aliased);
        // The clip was turned into device pixels when it was pushed. Resetting the transform
        // leaves it alone and lets the fill below cover the whole target in plain pixels.
        target->setTransform({});
        target->fillRectangle({0, 0, 64, 64}, black);
        // A clip left pushed would also limit the next case's clear and intersect with its clip.
        target->popAxisAlignedClip();
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool inside = x >= c.insideLeft && x < c.insideRight && y >= c.insideTop && y < c.insideBottom;
                // An ASSERT, so a wrong clip reports its first bad pixel instead of up to 4096 of
                // them.
                ASSERT_EQ(inside ? 255u : 0u, cover(x, y)) << c.name << " at " << x << "," << y;
            }
    }
}

TEST_F(Target, NestedClipsIntersectAndPopRestoresTheOuterOne) {
    target->pushAxisAlignedClip({0, 0, 20, 20}, D::AntialiasMode::Aliased);
    // Together the two clips leave 10 to 20 on both axes: (5, 5) lies only in the outer one and
    // (25, 25) only in the inner one.
    target->pushAxisAlignedClip({10, 10, 40, 40}, D::AntialiasMode::Aliased);
    target->fillRectangle({0, 0, 64, 64}, black);
    EXPECT_EQ(0u, cover(5, 5));
    EXPECT_EQ(255u, cover(15, 15));
    EXPECT_EQ(0u, cover(25, 25));
    target->popAxisAlignedClip();
    // The same fill again, now under the outer clip alone. (5, 5) becomes covered while (25, 25)
    // stays empty, so the pop removed one clip and not both.
    target->fillRectangle({0, 0, 64, 64}, black);
    target->popAxisAlignedClip();
    EXPECT_EQ(255u, cover(5, 5));
    EXPECT_EQ(0u, cover(25, 25));
    EXPECT_EQ(0u, target->clipDepth());
}

std::unique_ptr<D::StrokeStyle> style(D::CapStyle cap, D::LineJoin join, float miter, D::DashStyle dash,
                                      std::vector<float> dashes = {}, float offset = 0) {
    D::StrokeStyleDesc d;
    // One cap serves the line ends and the ends of each dash, so a case can tell what a cap does
    // to both.
    d.startCap = d.endCap = d.dashCap = cap;
    d.lineJoin = join;
    d.miterLimit = miter;
    d.dashStyle = dash;
    d.dashOffset = offset;
    std::unique_ptr<D::StrokeStyle> out;
    // An empty list is passed as null with a count of 0, the form the fixed dash styles need,
    // since they refuse dashes of their own.
    EXPECT_EQ(Platform::kOk,
              D::StrokeStyle::create(d, dashes.empty() ? nullptr : dashes.data(), uint32_t(dashes.size()), out));
    return out;
}

struct DashCase {
    const char* name;
    // Owned by the case, which makes DashCase movable but not copyable; the loop below has to take
    // the cases by reference.
    std::unique_ptr<D::StrokeStyle> style;
    float width;
    float from, to;            // x of the horizontal line at y 10
    std::vector<int> on, off;  // columns of row 10 covered and not covered
};

TEST_F(Target, DashesAndCapsAreMeasuredInStrokeWidths) {
    // Lengths are multiples of the width: 3 on and 3 off at width 2 covers columns 0 to 5, skips 6
    // to 11 and starts again at 12. An offset of one width at width 4 begins 4 units into the
    // pattern, so the line opens with a gap. Dots have no length and sit two widths apart, at 10,
    // 18 and 26: round caps make discs of them, flat caps leave nothing.
    DashCase cases[] = {
        {"custom 3 on 3 off, width 2",
         style(D::CapStyle::Flat, D::LineJoin::Miter, 10, D::DashStyle::Custom, {3, 3}),
         2,
         0,
         40,
         {0, 5, 12, 17, 24},
         {6, 11, 18, 23, 30}},
        {"dash, width 2: 2 on 2 off",
         style(D::CapStyle::Flat, D::LineJoin::Miter, 10, D::DashStyle::Dash),
         2,
         0,
         40,
         {0, 3, 8, 11},
         {4, 7, 12, 15}},
        {"custom with an offset of one width",
         style(D::CapStyle::Flat, D::LineJoin::Miter, 10, D::DashStyle::Custom, {1, 1}, 1),
         4,
         0,
         40,
         {4, 7, 12, 15},
         {0, 3, 8, 11}},
        {"flat caps end at the points",
         style(D::CapStyle::Flat, D::LineJoin::Miter, 10, D::DashStyle::Solid),
         4,
         10,
         20,
         {10, 19},
         {9, 20}},
        {"round caps reach half a width past",
         style(D::CapStyle::Round, D::LineJoin::Round, 1, D::DashStyle::Solid),
         4,
         10,
         20,
         {8, 21},
         {6, 23}},
        {"square caps reach half a width past",
         style(D::CapStyle::Square, D::LineJoin::Miter, 10, D::DashStyle::Solid),
         4,
         10,
         20,
         {8, 21},
         {7, 22}},
        {"dots with round caps",
         style(D::CapStyle::Round, D::LineJoin::Round, 1, D::DashStyle::Dot),
         4,
         10,
         40,
         {10, 18, 26},
         {14, 22, 30}},
        {"dots with flat caps draw nothing",
         style(D::CapStyle::Flat, D::LineJoin::Miter, 10, D::DashStyle::Dot),
         4,
         10,
         40,
         {},
         {10, 11, 18, 26}},
    };
    for (DashCase& c : cases) {
        target->clear({0, 0, 0, 0});
        target->drawLine({c.from, 10}, {c.to, 10}, black, c.width, c.style.get());
        // Row 9 lies just above the line at y = 10, within the stroke at both widths used: width 2
        // covers rows 9 and 10, width 4 rows 8 to 11.
        for (int x : c.on) expectOn(x, 9, c.name);
        for (int x : c.off) expectOff(x, 9, c.name);
    }
}

TEST_F(Target, JoinsFollowTheStyleAndItsMiterLimit) {
    struct {
        const char* name;
        std::unique_ptr<D::StrokeStyle> style;
        bool cornerCovered;
    } cases[] = {
        {"miter", style(D::CapStyle::Flat, D::LineJoin::Miter, 10, D::DashStyle::Solid), true},
        {"bevel", style(D::CapStyle::Flat, D::LineJoin::Bevel, 1, D::DashStyle::Solid), false},
        {"miter cut by a limit of 1", style(D::CapStyle::Flat, D::LineJoin::Miter, 1, D::DashStyle::Solid), false},
        {"no style: miter", nullptr, true},
    };
    for (auto& c : cases) {
        target->clear({0, 0, 0, 0});
        D::PathGeometry path;
        D::GeometrySink* sink = nullptr;
        ASSERT_EQ(Platform::kOk, path.open(sink));
        // Two sides meet at (30, 30), first right and then down, so the outer corner points up and
        // to the right. At width 6 the miter's tip is at (33, 27), and pixel (32, 27) is the last
        // one inside it. A bevel cuts from (30, 27) to (33, 30) and leaves that pixel empty.
        sink->beginFigure({10, 30}, D::FigureBegin::Hollow);
        sink->addLine({30, 30});
        sink->addLine({30, 50});
        sink->endFigure(D::FigureEnd::Open);
        ASSERT_EQ(Platform::kOk, sink->close());
        target->drawGeometry(path, black, 6, c.style.get());
        // The outer corner of the miter, outside the bevel's cut.
        if (c.cornerCovered)
            expectOn(32, 27, c.name);
        else
            expectOff(32, 27, c.name);
        // A pixel in the middle of the first side, covered with each join; without it a stroke
        // that was not drawn at all would pass as a bevel.
        expectOn(20, 30, c.name);
    }
}

TEST(StrokeStyle, RefusesWhatCannotBeDrawn) {
    // One description is changed step by step, so each refusal must come from the value just set
    // or the dashes passed with it.
    D::StrokeStyleDesc d;
    std::unique_ptr<D::StrokeStyle> out;
    const float dashes[] = {1, 2};
    const float negative[] = {1, -1};
    // Neither dash is negative, but the pattern has no length, so repeating it would never move
    // along the line.
    const float zeros[] = {0, 0};
    d.dashStyle = D::DashStyle::Custom;
    EXPECT_EQ(Platform::kInvalidArg, D::StrokeStyle::create(d, nullptr, 0, out)) << "custom without dashes";
    EXPECT_EQ(Platform::kInvalidArg, D::StrokeStyle::create(d, negative, 2, out)) << "negative dash";
    EXPECT_EQ(Platform::kInvalidArg, D::StrokeStyle::create(d, zeros, 2, out)) << "pattern of length 0";
    d.dashStyle = D::DashStyle::Dash;
    EXPECT_EQ(Platform::kInvalidArg, D::StrokeStyle::create(d, dashes, 2, out)) << "dashes for a fixed style";
    // No dashes are passed any more, which leaves the miter limit as the only thing to refuse.
    d.miterLimit = 0.5f;
    EXPECT_EQ(Platform::kInvalidArg, D::StrokeStyle::create(d, nullptr, 0, out)) << "miter limit below 1";
    EXPECT_FALSE(out);
}

TEST_F(Target, BitmapsDrawWithNearestOrLinearInterpolationAndOpacity) {
    // Two pixels: opaque red, opaque blue (B, G, R, A bytes).
    const uint8_t pixels[] = {0, 0, 255, 255, 255, 0, 0, 255};
    std::unique_ptr<D::Bitmap> bitmap;
    ASSERT_EQ(Platform::kOk, D::Bitmap::create(2, 1, pixels, 8, 87, D::AlphaMode::Premultiplied, bitmap));
    // Each source pixel becomes four columns wide, so nearest sampling changes from red to blue
    // exactly between columns 3 and 4.
    const D::RectF wide{0, 0, 8, 1};
    target->drawBitmap(*bitmap, &wide, 1, D::Interpolation::NearestNeighbor, nullptr);
    EXPECT_EQ(0xFFFF0000u, target->pixel(3, 0));
    EXPECT_EQ(0xFF0000FFu, target->pixel(4, 0));
    target->clear({0, 0, 0, 0});
    target->drawBitmap(*bitmap, &wide, 1, D::Interpolation::Linear, nullptr);
    EXPECT_EQ(0xFFFF0000u, target->pixel(0, 0)) << "clamped at the edge";
    // Column 4 has its centre at 4.5 / 4 = 1.125 in the source, between the pixel centres at 0.5
    // and 1.5. Red still weighs 0.375 there, about 96 of 255, and blue weighs the same in column
    // 3.
    EXPECT_GT(redOf(target->pixel(4, 0)), 20u);
    EXPECT_GT(blueOf(target->pixel(3, 0)), 20u);
    target->clear({0, 0, 0, 0});
    const D::RectF at{10, 10, 12, 11};
    target->drawBitmap(*bitmap, &at, 0.5f, D::Interpolation::NearestNeighbor, nullptr);
    EXPECT_NEAR(128, int(alphaOf(target->pixel(10, 10))), 1);
    // Red falls with alpha because the target holds premultiplied colours; straight colours would
    // keep it at 255.
    EXPECT_NEAR(128, int(redOf(target->pixel(10, 10))), 1);
    EXPECT_EQ(0u, target->pixel(12, 10));
    target->clear({0, 0, 0, 0});
    // The source rectangle picks the second pixel alone, so the single pixel drawn is pure blue
    // with no red mixed in.
    const D::RectF right{1, 0, 2, 1};
    const D::RectF one{20, 20, 21, 21};
    target->drawBitmap(*bitmap, &one, 1, D::Interpolation::NearestNeighbor, &right);
    EXPECT_EQ(0xFF0000FFu, target->pixel(20, 20)) << "a source rectangle";
}

// A bitmap made from pixels without alpha is drawn as an opaque one: the same
// pixels as the same colours given with an alpha of 255, wherever, however
// scaled and at whatever opacity it lands, over a coloured target.
TEST(Bitmap, OneWithoutAlphaDrawsAsTheSameColoursOpaque) {
    // 3 x 2 pixels, B, G, R and an alpha the source does not mean.
    const uint8_t noAlpha[] = {0, 0, 255, 0, 255, 0, 0, 7, 0, 255, 0, 0, 40, 80, 120, 0, 9, 9, 9, 0, 200, 100, 50, 0};
    uint8_t withAlpha[sizeof noAlpha];
    // Copies the colours and sets each fourth byte, the alpha, to 255. The two bitmaps then differ
    // only in how they were declared.
    for (size_t i = 0; i < sizeof noAlpha; ++i) withAlpha[i] = i % 4 == 3 ? 255 : noAlpha[i];
    std::unique_ptr<D::Bitmap> opaque, blended;
    ASSERT_EQ(Platform::kOk, D::Bitmap::create(3, 2, noAlpha, 12, 87, D::AlphaMode::Ignore, opaque));
    ASSERT_EQ(Platform::kOk, D::Bitmap::create(3, 2, withAlpha, 12, 87, D::AlphaMode::Premultiplied, blended));
    // The flag follows the alpha mode and format the pixels were given with, not the alpha values
    // found in them.
    EXPECT_TRUE(opaque->opaque());
    EXPECT_FALSE(blended->opaque()) << "made from pixels with alpha, whatever their alpha";
    const struct {
        const char* what;
        D::RectF at;
        float opacity;
        D::Interpolation interpolation;
    } cases[] = {
        {"whole pixels, its own size", {2, 3, 5, 5}, 1, D::Interpolation::NearestNeighbor},
        {"between pixels, smoothed", {2.5f, 3.25f, 5.5f, 5.25f}, 1, D::Interpolation::Linear},
        {"enlarged", {1, 1, 13, 9}, 1, D::Interpolation::NearestNeighbor},
        {"shrunk between pixels", {0.5f, 0.5f, 2.2f, 1.7f}, 1, D::Interpolation::Linear},
        {"half opacity", {2, 3, 8, 7}, 0.5f, D::Interpolation::Linear},
    };
    for (const auto& c : cases) {
        std::unique_ptr<D::MemoryTarget> a, b;
        ASSERT_EQ(Platform::kOk, D::MemoryTarget::create(16, 12, a));
        ASSERT_EQ(Platform::kOk, D::MemoryTarget::create(16, 12, b));
        // Both targets go through the same calls, so a difference can come only from the bitmap.
        // The flagged bitmap is drawn on a, the ordinary one on b.
        for (const auto& [t, bitmap] : {std::pair{a.get(), opaque.get()}, std::pair{b.get(), blended.get()}}) {
            t->beginDraw();
            // An opaque colour underneath makes each error in blending visible at the bitmap's
            // edges and at half opacity.
            t->clear({0.2f, 0.4f, 0.6f, 1});
            t->drawBitmap(*bitmap, &c.at, c.opacity, c.interpolation, nullptr);
            ASSERT_EQ(Platform::kOk, t->endDraw());
        }
        // The comparison is exact over the whole target, including pixels the bitmap covers only
        // in part and those it must leave alone.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) ASSERT_EQ(b->pixel(x, y), a->pixel(x, y)) << c.what << " at " << x << "," << y;
    }
    // Pixels written in place may have any alpha: the bitmap counts as one with alpha from then on.
    uint8_t* pixels = opaque->data();
    std::fill(pixels, pixels + 24, uint8_t(0));
    EXPECT_FALSE(opaque->opaque());
    std::unique_ptr<D::MemoryTarget> t;
    ASSERT_EQ(Platform::kOk, D::MemoryTarget::create(4, 4, t));
    t->beginDraw();
    t->clear({1, 0, 0, 1});
    const D::RectF all{0, 0, 3, 2};
    t->drawBitmap(*opaque, &all, 1, D::Interpolation::NearestNeighbor, nullptr);
    ASSERT_EQ(Platform::kOk, t->endDraw());
    // Drawn as opaque, the zero pixels would paint black. Red is left only if their alpha of 0 is
    // respected again.
    EXPECT_EQ(0xFFFF0000u, t->pixel(1, 1)) << "transparent pixels drawn over red";
    // Format 88 is enough to make the bitmap opaque again, even though the alpha mode passed is
    // Premultiplied.
    ASSERT_EQ(Platform::kOk, opaque->write(3, 2, noAlpha, 12, 88, D::AlphaMode::Premultiplied));
    EXPECT_TRUE(opaque->opaque()) << "written again from pixels without alpha";
}

TEST(Bitmap, FromMemoryInEveryAcceptedLayout) {
    // Straight colours are multiplied by alpha / 255: 255 at alpha 128 gives 128, and 128 gives
    // 64. A premultiplied colour can never exceed its alpha, so 200 at alpha 100 is held at 100.
    struct {
        const char* name;
        int32_t format;
        D::AlphaMode alpha;
        uint8_t in[4];
        uint8_t out[4];  // B, G, R, A premultiplied
    } cases[] = {
        {"premultiplied BGRA", 87, D::AlphaMode::Premultiplied, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {"straight BGRA is premultiplied", 87, D::AlphaMode::Straight, {255, 0, 128, 128}, {128, 0, 64, 128}},
        {"RGBA is swapped", 28, D::AlphaMode::Premultiplied, {30, 20, 10, 255}, {10, 20, 30, 255}},
        {"BGRX is opaque", 88, D::AlphaMode::Premultiplied, {1, 2, 3, 0}, {1, 2, 3, 255}},
        {"alpha ignored", 87, D::AlphaMode::Ignore, {1, 2, 3, 0}, {1, 2, 3, 255}},
        {"colour above alpha is clamped", 87, D::AlphaMode::Premultiplied, {200, 20, 30, 100}, {100, 20, 30, 100}},
    };
    // Each layout made anew, and written over a bitmap of another layout's pixels.
    std::unique_ptr<D::Bitmap> shown;
    const uint8_t white[4] = {255, 255, 255, 255};
    ASSERT_EQ(Platform::kOk, D::Bitmap::create(1, 1, white, 4, 87, D::AlphaMode::Premultiplied, shown));
    for (const auto& c : cases) {
        std::unique_ptr<D::Bitmap> b;
        ASSERT_EQ(Platform::kOk, D::Bitmap::create(1, 1, c.in, 4, c.format, c.alpha, b)) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(c.out, c.out + 4), std::vector<uint8_t>(b->data(), b->data() + 4)) << c.name;
        // shown still has the pixel of the case before, so a byte that write() failed to replace
        // would show up here.
        ASSERT_EQ(Platform::kOk, shown->write(1, 1, c.in, 4, c.format, c.alpha)) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(c.out, c.out + 4), std::vector<uint8_t>(shown->data(), shown->data() + 4))
            << c.name << ", written over";
    }
    // write() replaces pixels but never resizes: a 2 x 1 image is refused by a 1 x 1 bitmap even
    // with a matching pitch.
    EXPECT_EQ(Platform::kInvalidArg, shown->write(2, 1, white, 8, 87, D::AlphaMode::Premultiplied)) << "another size";
    EXPECT_EQ(Platform::kInvalidArg, shown->write(1, 1, nullptr, 4, 87, D::AlphaMode::Premultiplied)) << "no pixels";
    std::unique_ptr<D::Bitmap> b;
    EXPECT_EQ(Platform::kInvalidArg, D::Bitmap::create(0, 1, nullptr, 0, 87, D::AlphaMode::Premultiplied, b));
    EXPECT_EQ(Platform::kInvalidArg, D::Bitmap::create(1, 1, nullptr, 0, 10, D::AlphaMode::Premultiplied, b));
    const uint8_t px[4] = {};
    // Two pixels need 8 bytes a row, so with a pitch of 4 the rows would overlap.
    EXPECT_EQ(Platform::kInvalidArg, D::Bitmap::create(2, 1, px, 4, 87, D::AlphaMode::Premultiplied, b))
        << "pitch shorter than a row";
}

TEST_F(Target, BitmapCopiedFromTheTargetKeepsItsPixelsAndClipsAtEdges) {
    D::SolidColorBrush red{{1, 0, 0, 1}};
    target->fillRectangle({60, 60, 64, 64}, red);
    std::unique_ptr<D::Bitmap> strip;
    ASSERT_EQ(Platform::kOk, target->createBitmap(8, 8, strip));
    // The source rectangle runs 2 pixels past the right and bottom edges of the target. The
    // drawing is still open, so the copy has to include the fill made just before it.
    ASSERT_EQ(Platform::kOk, strip->copyFromRenderTarget(0, 0, *target, 58, 58, 66, 66));
    // Reads the red byte of a strip pixel, the third in B, G, R, A order. Strip pixel (2, 2) is
    // target pixel (60, 60), the first red one; (5, 5) is (63, 63), the last on the target, and
    // (6, 6) is already outside.
    auto at = [&](int x, int y) { return strip->data()[(y * 8 + x) * 4 + 2]; };
    EXPECT_EQ(0, at(1, 1));
    EXPECT_EQ(255, at(2, 2));
    EXPECT_EQ(255, at(5, 5));
    EXPECT_EQ(0, at(6, 6)) << "outside the target stays as it was";
    // Put back over a cleared target: the strip restores what was there.
    target->clear({0, 0, 0, 0});
    // The same rectangle as in the copy, so each pixel returns to where it came from, and the part
    // past the edge is clipped again.
    const D::RectF back{58, 58, 66, 66};
    target->drawBitmap(*strip, &back, 1, D::Interpolation::NearestNeighbor, nullptr);
    EXPECT_EQ(0xFFFF0000u, target->pixel(61, 61));
    EXPECT_EQ(0u, target->pixel(57, 57));
}

TEST_F(Target, GradientRunsBetweenItsPointsAndClampsBeyond) {
    D::LinearGradientBrush g({0, {0, 0, 0, 1}}, {1, {1, 1, 1, 1}});
    // The run goes from x = 10 to x = 50. Columns 2 and 60 lie outside it and take the colour of
    // the nearer stop.
    g.setStartPoint({10, 0});
    g.setEndPoint({50, 0});
    target->fillRectangle({0, 0, 64, 1}, g);
    EXPECT_EQ(0xFF000000u, target->pixel(2, 0));
    EXPECT_EQ(0xFFFFFFFFu, target->pixel(60, 0));
    // The centre of column 30 is at (30.5 - 10) / 40 = 0.5125 of the way, a little past middle
    // grey; the tolerance of 4 covers that.
    EXPECT_NEAR(128, int(redOf(target->pixel(30, 0))), 4);
    // Opacity scales the stops.
    D::SolidColorBrush half{{1, 0, 0, 1}};
    // Opacity multiplies the brush's own alpha of 1, so the pixel ends at about 128 without the
    // colour being changed.
    half.opacity = 0.5f;
    target->fillRectangle({0, 5, 1, 6}, half);
    EXPECT_NEAR(128, int(alphaOf(target->pixel(0, 5))), 1);
}

TEST_F(Target, EllipsesAndTransformedGeometriesLandWhereAsked) {
    target->fillEllipse({{20, 20}, 10, 5}, black);
    EXPECT_EQ(255u, cover(20, 20));
    // 8 units from the centre is inside the horizontal radius of 10, while 7 units down is outside
    // the vertical radius of 5, so swapped radii would fail.
    EXPECT_EQ(255u, cover(28, 20));
    EXPECT_EQ(0u, cover(20, 27));
    target->clear({0, 0, 0, 0});
    auto path = std::make_shared<D::PathGeometry>();
    D::GeometrySink* sink = nullptr;
    ASSERT_EQ(Platform::kOk, path->open(sink));
    const D::Point2F square[] = {{10, 0}, {10, 10}, {0, 10}};
    sink->beginFigure({0, 0}, D::FigureBegin::Filled);
    // The figure starts at the origin and closing it draws the fourth side, so three points are
    // enough for the square.
    sink->addLines(square, 3);
    sink->endFigure(D::FigureEnd::Closed);
    ASSERT_EQ(Platform::kOk, sink->close());
    D::TransformedGeometry moved(path, D::Matrix3x2F::translation(30, 40));
    target->fillGeometry(moved, black);
    // Translation puts the square at 30 to 40 across and 40 to 50 down. Pixel (5, 5) belongs to
    // its old place and must stay empty.
    EXPECT_EQ(255u, cover(35, 45));
    EXPECT_EQ(0u, cover(5, 5));
    // A hollow figure is stroked, never filled.
    target->clear({0, 0, 0, 0});
    D::PathGeometry hollow;
    // open() points sink at the new path's own sink, so the lines below no longer touch the first
    // path.
    ASSERT_EQ(Platform::kOk, hollow.open(sink));
    sink->beginFigure({0, 0}, D::FigureBegin::Hollow);
    sink->addLines(square, 3);
    sink->endFigure(D::FigureEnd::Closed);
    ASSERT_EQ(Platform::kOk, sink->close());
    target->fillGeometry(hollow, black);
    EXPECT_EQ(0u, cover(5, 5));
}

TEST_F(Target, NumbersPastTheRasterisersRangeAreHeldOrDropped) {
    const float nan = std::nanf("");
    const float huge = 1e30f;
    // Builds a closed, filled figure. The results of open and close are not looked at, as each
    // case is judged by the centre pixel after the fill.
    auto triangle = [](D::Point2F a, D::Point2F b, D::Point2F c) {
        auto path = std::make_unique<D::PathGeometry>();
        D::GeometrySink* sink = nullptr;
        (void)path->open(sink);
        sink->beginFigure(a, D::FigureBegin::Filled);
        sink->addLine(b);
        sink->addLine(c);
        sink->endFigure(D::FigureEnd::Closed);
        (void)sink->close();
        return path;
    };
    // Values that are merely too large are held at a limit, so shapes around the target still fill
    // it. Values that are not numbers have no nearest limit, and the whole call is dropped.
    const struct {
        const char* name;
        std::function<void()> draw;
        uint32_t centre;  // coverage of pixel (32, 32) afterwards
    } cases[] = {
        {"huge triangle around the target is held and fills it",
         [&] {
             // The path is a temporary that lives until the end of the full expression, so it is
             // still there while fillGeometry runs.
             target->fillGeometry(*triangle({-huge, -huge}, {huge, -huge}, {0, huge}), black);
         },
         255},
        {"a point that is not a number drops the fill",
         [&] {
             target->fillGeometry(*triangle({0, 0}, {64, nan}, {0, 64}), black);
         },
         0},
        {"huge rectangle",
         [&] {
             target->fillRectangle({-huge, -huge, huge, huge}, black);
         },
         255},
        {"huge ellipse",
         [&] {
             target->fillEllipse({{32, 32}, huge, huge}, black);
         },
         255},
        {"stroke width not a number",
         [&] {
             target->drawLine({0, 32}, {64, 32}, black, nan, nullptr);
         },
         0},
        {"huge stroke width",
         [&] {
             target->drawLine({0, 32}, {64, 32}, black, huge, nullptr);
         },
         255},
        {"huge transform",
         [&] {
             // The coordinates are small and only the transform is huge: the corners reach 1e30
             // after mapping, so limiting the input coordinates alone would not be enough.
             target->setTransform({huge, 0, 0, huge, 0, 0});
             target->fillRectangle({-1, -1, 1, 1}, black);
             // Left in place, this transform would also scale the cases that follow.
             target->setTransform({});
         },
         255},
        {"bitmap into a huge rectangle is not drawn",
         [&] {
             std::unique_ptr<D::Bitmap> b;
             const uint8_t px[4] = {0, 0, 0, 255};
             (void)D::Bitmap::create(1, 1, px, 4, 87, D::AlphaMode::Premultiplied, b);
             // Unlike a fill, a bitmap is not held at a limit but left out. The source pixel is
             // opaque black, so drawing it would turn the centre to 255.
             const D::RectF r{-huge, -huge, huge, huge};
             target->drawBitmap(*b, &r, 1, D::Interpolation::Linear, nullptr);
         },
         0},
        {"text at a point that is not a number is not drawn",
         [&] {
             std::unique_ptr<D::TextFormat> f;
             (void)D::TextFormat::create("Noto Sans CJK JP", 400, D::FontStyle::Normal, 5, 60, "", f);
             std::unique_ptr<D::TextLayout> l;
             (void)D::TextLayout::create("\xE2\x96\xA0", *f, 100, 100, l);
             target->drawTextLayout({nan, 0}, *l, black);
         },
         0},
    };
    for (const auto& c : cases) {
        // The cases share one open drawing, so the centre must be emptied or an earlier fill would
        // pass for a later one.
        target->clear({0, 0, 0, 0});
        c.draw();
        EXPECT_EQ(c.centre, cover(32, 32)) << c.name;
    }
    // Holding or dropping such numbers is not an error of the drawing, so it still ends with kOk.
    EXPECT_EQ(Platform::kOk, target->endDraw());
}

TEST_F(Target, DashPatternsFinerThanAQuarterPixelDrawSolid) {
    // Dashes of one width are 0.02 pixels long here. The line is too thin for a useful pixel
    // check, so it has only to be drawn without an error, which TearDown confirms.
    target->drawLine({0, 10}, {64, 10}, black, 0.02f,
                     style(D::CapStyle::Flat, D::LineJoin::Miter, 10, D::DashStyle::Custom, {1, 1}).get());
    // Here the line is thick but its dashes are short: 0.01 of a width of 4 is 0.04 pixels.
    target->drawLine({0, 20}, {64, 20}, black, 4,
                     style(D::CapStyle::Flat, D::LineJoin::Miter, 10, D::DashStyle::Custom, {0.01f, 0.01f}).get());
    // The stroke covers rows 18 to 21. Dashes that were really drawn would leave this row at about
    // half coverage, so 255 proves a solid line.
    for (int x : {1, 20, 40, 62}) EXPECT_EQ(255u, cover(x, 19)) << x;
}

// A memory target that keeps the painted area each drawing presents.
class PresentedTarget : public D::RenderTarget {
public:
    // The surface belongs to this object: made here, destroyed in the destructor, and lent out by
    // acquireSurface() for each drawing.
    PresentedTarget() : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64)) {}
    ~PresentedTarget() override { cairo_surface_destroy(surface_); }
    // What the last endDraw() handed to present(), kept as a copy so that a test can read it after
    // the call.
    D::PaintedArea presented;

protected:
    cairo_surface_t* acquireSurface() override { return surface_; }
    Platform::Result present(cairo_surface_t*, const D::PaintedArea& painted) override {
        presented = painted;
        return Platform::kOk;
    }

private:
    cairo_surface_t* surface_;
};

// A window shows only what a drawing may have changed: the bounds of the clips
// its calls were made in, all of it for a call made without a clip.
TEST(PaintedArea, IsTheBoundsOfTheClipsDrawnInAndWholeWithoutOne) {
    const D::SolidColorBrush red{{1, 0, 0, 1}};
    struct Case {
        const char* what;
        std::function<void(D::RenderTarget&)> draw;
        // When set, the four bounds below are not compared, because the whole target counts as
        // painted.
        bool whole;
        int32_t left, top, right, bottom;  // all 0: nothing painted
    };
    // The area follows the clips, not the shapes: filling one pixel without a clip marks
    // everything, and filling 64 x 64 in a clip marks only the clip. Clips apart are joined into
    // one box, here 4, 2, 40, 12. In the nested case the translation gives 10 to 30.5 and 15 to 50
    // across; they meet at 15 to 30.5, and the right side becomes 31 because column 30 is partly
    // covered.
    const Case cases[] = {
        {"nothing drawn", [](D::RenderTarget&) {}, false, 0, 0, 0, 0},
        {"a clip pushed and popped, nothing drawn",
         [](D::RenderTarget& t) {
             t.pushAxisAlignedClip({4, 4, 20, 20}, D::AntialiasMode::Aliased);
             t.popAxisAlignedClip();
         },
         false, 0, 0, 0, 0},
        {"a fill without a clip", [&](D::RenderTarget& t) { t.fillRectangle({1, 1, 2, 2}, red); }, true, 0, 0, 0, 0},
        {"a fill in one clip",
         [&](D::RenderTarget& t) {
             t.pushAxisAlignedClip({4, 6, 20, 30}, D::AntialiasMode::Aliased);
             t.fillRectangle({0, 0, 64, 64}, red);
             t.popAxisAlignedClip();
         },
         false, 4, 6, 20, 30},
        {"fills in two clips apart",
         [&](D::RenderTarget& t) {
             t.pushAxisAlignedClip({4, 6, 10, 12}, D::AntialiasMode::Aliased);
             t.clear({0, 0, 1, 1});
             t.popAxisAlignedClip();
             t.pushAxisAlignedClip({30, 2, 40, 8}, D::AntialiasMode::Aliased);
             t.drawLine({0, 0}, {64, 64}, red, 1, nullptr);
             t.popAxisAlignedClip();
         },
         false, 4, 2, 40, 12},
        {"nested clips: their intersection, in device pixels after the transform",
         [&](D::RenderTarget& t) {
             t.setTransform(D::Matrix3x2F::translation(10, 0));
             t.pushAxisAlignedClip({0, 0, 20.5f, 20}, D::AntialiasMode::PerPrimitive);
             t.pushAxisAlignedClip({5, 5, 40, 40}, D::AntialiasMode::PerPrimitive);
             t.fillRectangle({0, 0, 64, 64}, red);
             t.popAxisAlignedClip();
             t.popAxisAlignedClip();
         },
         false, 15, 5, 31, 20},
        {"a clip holding nothing",
         [&](D::RenderTarget& t) {
             t.pushAxisAlignedClip({10, 10, 10, 30}, D::AntialiasMode::Aliased);
             t.fillRectangle({0, 0, 64, 64}, red);
             t.popAxisAlignedClip();
         },
         false, 0, 0, 0, 0},
        {"a clip, then a call without one",
         [&](D::RenderTarget& t) {
             t.pushAxisAlignedClip({4, 4, 8, 8}, D::AntialiasMode::Aliased);
             t.fillRectangle({0, 0, 64, 64}, red);
             t.popAxisAlignedClip();
             t.fillRectangle({0, 0, 1, 1}, red);
         },
         true, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A new target for each case, so no area painted by an earlier case can be carried over.
        PresentedTarget target;
        target.beginDraw();
        c.draw(target);
        EXPECT_EQ(Platform::kOk, target.endDraw()) << c.what;
        const D::PaintedArea& p = target.presented;
        EXPECT_EQ(c.whole, p.whole) << c.what;
        if (c.whole) continue;
        // Four zeros in the table stand for no area at all, which is asked of empty() instead of
        // being compared as bounds.
        const bool nothing = c.left == 0 && c.top == 0 && c.right == 0 && c.bottom == 0;
        EXPECT_EQ(nothing, p.empty()) << c.what;
        if (nothing) continue;
        EXPECT_EQ((std::vector<int32_t>{c.left, c.top, c.right, c.bottom}),
                  (std::vector<int32_t>{p.left, p.top, p.right, p.bottom}))
            << c.what;
    }
}

TEST(WindowTarget, DrawsOnTheWindowSurface) {
    // A window of a worker thread is message-only but keeps its surface.
    std::promise<std::vector<uint32_t>> drawn;
    // The window is created, drawn on and destroyed on the same thread. The test thread receives
    // only numbers and does the checking.
    std::thread worker([&] {
        Platform::window::WindowDesc desc;
        desc.width = 40;
        desc.height = 30;
        desc.procedure = Platform::window::defWindowProc;
        Platform::window::WindowHandle w = Platform::window::createWindow(desc);
        std::unique_ptr<D::WindowTarget> target;
        std::vector<uint32_t> seen;
        // If the target cannot be made, seen stays empty and the comparison at the end fails; the
        // window is still destroyed and the promise still set.
        if (D::WindowTarget::create(w, target) == Platform::kOk) {
            seen.push_back(target->pixelWidth());
            seen.push_back(target->pixelHeight());
            D::SolidColorBrush red{{1, 0, 0, 1}};
            target->beginDraw();
            target->fillRectangle({5, 5, 10, 10}, red);
            // The result of endDraw is kept as a number among the sizes and pixels; the expected
            // list has 0 for it.
            seen.push_back(uint32_t(target->endDraw()));
            // (7, 7) lies inside the rectangle from 5 to 10 and must be opaque red; (12, 12) lies
            // outside and must still be 0.
            seen.push_back(target->pixel(7, 7));
            seen.push_back(target->pixel(12, 12));
        }
        Platform::window::destroyWindow(w);
        drawn.set_value(seen);
    });
    // Waits until the worker has drawn and destroyed its window; join() then waits for the thread
    // itself to end.
    const std::vector<uint32_t> seen = drawn.get_future().get();
    worker.join();
    EXPECT_EQ((std::vector<uint32_t>{40, 30, 0, 0xFFFF0000u, 0}), seen);
    std::unique_ptr<D::WindowTarget> none;
    // A null window handle is refused as an argument, before there is a surface to draw on.
    EXPECT_EQ(Platform::kInvalidArg, D::WindowTarget::create(nullptr, none));
}

}  // namespace
