/*
 * Checks the blur filter's pixels, output sizes and image reuse against a blur computed on the
 * CPU. Most tests upload a synthetic image, run it through the prototype's blur functions or
 * through filterVideo on an instance sharing the prototype's resources, then download the result
 * and bound its largest difference from the CpuBlur reference. The reuse tests compare image
 * pointers instead, which is meaningful only while the shared pointers concerned are still held.
 * Mode numbers mean the same throughout: 0 grows the image, 1 keeps its size with a transparent
 * outside, 2 keeps its size and repeats the edges.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "BlurFixture.h"
#include "effect/RenderContext.h"
#include "filters/BokashiFilter.h"

using Effect::BokashiFilter;

namespace {

// Blocks of premultiplied colour with alpha, some fully transparent, so that
// every pass has edges to carry.
std::array<double, 4> pattern(uint32_t x, uint32_t y) {
    // Cells are 7 pixels wide and 5 high, and alpha takes one of five steps from 0 to 1. The cell
    // at the origin is 0 and gives alpha 0; the next one across is 31, so 31 % 5 = 1 and alpha is
    // 0.25. Blue varies by pixel rather than by cell, which puts fine detail inside the blocks as
    // well.
    const uint32_t cell = (x / 7) * 31 + (y / 5) * 17;
    const double a = (cell % 5) / 4.0;
    const double r = ((cell * 7) % 11) / 10.0, g = ((cell * 3) % 7) / 6.0, b = ((x + 2 * y) % 9) / 8.0;
    return {r * a, g * a, b * a, a};
}

std::array<double, 4> opaqueWhite(uint32_t, uint32_t) { return {1, 1, 1, 1}; }

class BokashiTest : public BlurFixture {
protected:
    void SetUp() override {
        prototype = std::make_shared<BokashiFilter>();
        prototype->createCommonResource();
    }
    // Holds the shaders in common that the pass tests index directly. Instances made with
    // createInstance receive them through shareResource, so a test with many instances still
    // creates them only once, in SetUp.
    std::shared_ptr<BokashiFilter> prototype;
};

// Radii, growth and the kernel of each mode, compared with the CPU blur.
TEST_F(BokashiTest, BlurSizesAndPixelsFollowTheBoxes) {
    struct Case {
        const char* what;
        uint32_t width, height;
        int size;
        // A fraction from -1 to 1: positive values shorten the vertical radius, negative ones the
        // horizontal.
        float aspect;
        int mode;
        uint32_t expectWidth, expectHeight;
    };
    // In a growing mode each side gains the radius of its axis with the fraction dropped. Size 100
    // at aspect 0.005 gives 99.5 down, so 99, and the height becomes 40 + 2 * 99 = 238. The two
    // radii then add up to 199, one below the sum of 200 at which the following case expects
    // compute shaders.
    const Case cases[] = {
        {"grows by the size on each side", 100, 50, 5, 0, 0, 110, 60},
        {"size fixed repeats the edges", 100, 50, 5, 0, 2, 100, 50},
        {"size fixed with transparent outside", 100, 50, 5, 0, 1, 100, 50},
        {"size 1: one three-tap box per axis", 100, 50, 1, 0, 0, 102, 52},
        {"aspect 50 halves the vertical radius", 100, 50, 10, 0.5f, 0, 120, 60},
        {"aspect 100 blurs only across", 100, 50, 10, 1.0f, 0, 120, 50},
        {"aspect -100 blurs only down", 100, 50, 10, -1.0f, 0, 100, 70},
        {"aspect -30 shortens the horizontal radius", 40, 30, 10, -0.3f, 2, 40, 30},
        {"an unknown mode grows", 40, 30, 3, 0, 7, 46, 36},
        {"V + H 199: pixel shaders", 60, 40, 100, 0.005f, 0, 260, 238},
        {"V + H 200: compute shaders", 60, 40, 100, 0, 0, 260, 240},
        {"compute, edges repeated", 60, 40, 150, 0.2f, 2, 60, 40},
        {"compute, transparent outside", 60, 40, 150, -0.2f, 1, 60, 40},
        {"radius beyond the image", 8, 6, 30, 0, 2, 8, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Pixels source = makePixels(c.width, c.height, pattern);
        auto result = prototype->blurImage(upload(source), c.size, c.aspect, c.mode);
        // A failed ASSERT leaves the whole test, so a null result is never dereferenced below; a
        // failed EXPECT lets the remaining cases run.
        ASSERT_TRUE(result);
        EXPECT_EQ(result->width, c.expectWidth);
        EXPECT_EQ(result->height, c.expectHeight);
        const Pixels expected = CpuBlur::blur(source, c.size, c.aspect, c.mode);
        EXPECT_LT(maxDifference(download(*result), expected), 4e-3);
    }
}

// Each box kind and axis drawn with the pixel shader and with its running-sum
// twin gives the same image.
TEST_F(BokashiTest, PixelAndComputePassesAgree) {
    const Pixels source = makePixels(70, 45, pattern);
    for (int kind = 0; kind < 3; ++kind)
        for (bool vertical : {false, true})
            for (int radius : {1, 9, 60}) {
                SCOPED_TRACE(testing::Message()
                             << "kind " << kind << (vertical ? " down" : " across") << " radius " << radius);
                // Only kind 0 enlarges the image, and only along the blurred axis: radius 9 across
                // turns 70 x 45 into 88 x 45. The other two kinds keep the source size.
                const uint32_t grow = kind == 0 ? 2 * radius : 0;
                const uint32_t w = source.width + (vertical ? 0 : grow), h = source.height + (vertical ? grow : 0);
                // Both shader arrays hold the across and down variants of a kind side by side, so
                // kind 2 down is entry 5. A new kind or a changed order in the filter has to be
                // matched here.
                const size_t index = size_t(kind) * 2 + (vertical ? 1 : 0);
                auto& shaders = *prototype->common;
                auto drawn = prototype->drawBoxPass(upload(source), shaders.pixelShaders[index], w, h, radius);
                const uint32_t lanes = BokashiFilter::kComputeLanes;
                // One group walks kComputeLanes lines along the blurred axis, so the group count
                // is the number of lines divided by that and rounded up. Rounding down would leave
                // the last columns or rows unwritten whenever the size is not a multiple.
                auto walked = prototype->dispatchBoxPass(upload(source), shaders.computeShaders[index], w, h, radius,
                                                         vertical ? (w + lanes - 1) / lanes : 1,
                                                         vertical ? 1 : (h + lanes - 1) / lanes);
                // The last argument is the output length along the blurred axis. Both results are
                // held to this one reference within 2e-3, so they can differ from each other by
                // less than 4e-3.
                const Pixels expected = CpuBlur::box(source, vertical, radius, kind, vertical ? h : w);
                EXPECT_LT(maxDifference(download(*drawn), expected), 2e-3);
                EXPECT_LT(maxDifference(download(*walked), expected), 2e-3);
            }
}

TEST_F(BokashiTest, RadiusZeroReturnsTheImageItself) {
    auto image = upload(makePixels(10, 10, pattern));
    // The variable image keeps its buffer alive, so no new buffer can appear at this address and
    // equality proves that the same image came back. A negative size counts as no blur, and the
    // single passes hand the image back even though 20 x 20 is asked of a 10 x 10 source.
    const Media::ResourceBuffer* given = image.get();
    EXPECT_EQ(prototype->blurImage(image, 0, 0, 0).get(), given);
    EXPECT_EQ(prototype->blurImage(image, -3, 0, 2).get(), given);
    EXPECT_EQ(prototype->expandBlur(image, 0).get(), given);
    EXPECT_EQ(prototype->drawBoxPass(image, prototype->common->pixelShaders[0], 20, 20, 0).get(), given);
    EXPECT_EQ(prototype->dispatchBoxPass(image, prototype->common->computeShaders[0], 20, 20, 0, 1, 1).get(), given);
}

// Mode 1 counts the outside as transparent, so an opaque image fades at its
// border; mode 2 repeats the edges and stays opaque.
TEST_F(BokashiTest, EdgeModes) {
    struct Case {
        int mode;
        double cornerAlpha, edgeAlpha;
    };
    // Size 8 on a 40 x 30 image: radii 4 + 4 per axis, a trapezoid reaching 8.
    // At the corner 5 * 5 / (9 * 9) of each box pair's taps fall inside.
    const double inside = (5.0 / 9) * (9.0 / 9 + 8.0 / 9 + 7.0 / 9 + 6.0 / 9 + 5.0 / 9) / 5;
    // The first box leaves alphas of 5/9, 6/9, 7/9, 8/9 and 9/9 in the first five rows, and the
    // second box averages those over nine taps, so inside is 35/81, about 0.432. A corner loses
    // taps on both axes, hence the square, about 0.187. The edge pixel at x = 20 is further than 8
    // from either side and loses them on one axis only.
    const Case cases[] = {{1, inside * inside, inside}, {2, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        auto result = prototype->blurImage(upload(makePixels(40, 30, opaqueWhite)), 8, 0, c.mode);
        const Pixels out = download(*result);
        ASSERT_EQ(out.width, 40u);
        EXPECT_NEAR(out.at(0, 0, 3), c.cornerAlpha, 3e-3);
        EXPECT_NEAR(out.at(20, 0, 3), c.edgeAlpha, 3e-3);
        // At least 14 pixels from each border, beyond the reach of 8, so both modes must leave it
        // opaque.
        EXPECT_NEAR(out.at(20, 15, 3), 1.0, 1e-3);
        EXPECT_NEAR(out.at(0, 0, 0), c.cornerAlpha, 3e-3);  // colour fades with alpha
    }
}

// expandBlur: two trailing boxes of the radius, growing by it on each side.
TEST_F(BokashiTest, ExpandBlurGrowsByTheRadius) {
    // A radius of 200 is far larger than the 30 x 20 source, whose result then measures 430 x 420.
    for (int radius : {3, 200}) {
        SCOPED_TRACE(radius);
        const Pixels source = makePixels(30, 20, pattern);
        auto result = prototype->expandBlur(upload(source), radius);
        // The horizontal box works on the vertical result, whose height has already grown while
        // its width is still that of the source.
        Pixels expected = CpuBlur::box(source, true, radius, 0, source.height + 2 * radius);
        expected = CpuBlur::box(expected, false, radius, 0, source.width + 2 * radius);
        EXPECT_LT(maxDifference(download(*result), expected), 2e-3);
    }
}

// A growth past 16384 is clamped, and the boxes follow the clamped size: the
// content is cut alike on both sides, so its centre stays in the middle.
TEST_F(BokashiTest, GrowthClampsTo16384AroundTheCentre) {
    struct Case {
        const char* what;
        uint32_t width;
        int size;
    };
    // Aspect 1 sets the vertical radius to 0, so the height stays 2 and only the width can pass
    // the limit: 16000 + 2 * 2000 = 20000 and 16300 + 2 * 150 = 16600. The radius sums of 2000 and
    // 150 lie on either side of the 200 that separates the two kinds of shader.
    const Case cases[] = {
        {"20000 wide, compute shaders", 16000, 2000},
        {"16600 wide, pixel shaders", 16300, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Pixels source = makePixels(c.width, 2, opaqueWhite);
        auto result = prototype->blurImage(upload(source), c.size, 1.0f, 0);
        ASSERT_EQ(result->width, 16384u);
        ASSERT_EQ(result->height, 2u);
        const Pixels out = download(*result);
        EXPECT_NEAR(out.at(8192, 1, 3), 1.0, 1e-3);
        double worst = 0;
        // Each column is compared with its mirror image. The source is uniform, so a cut that
        // takes more from one side than from the other shows up as a difference here.
        for (uint32_t x = 0; x < 16384; ++x)
            worst = std::max(worst, std::abs(out.at(x, 0, 3) - out.at(16383 - x, 0, 3)));
        EXPECT_LT(worst, 2e-3) << "the content is cut on one side";
        // Empty columns at both ends would also be symmetric; this makes sure the blurred halo
        // reaches the very edge of the clamped image.
        EXPECT_GT(out.at(0, 0, 3), 0.01);
        EXPECT_LT(maxDifference(out, CpuBlur::blur(source, c.size, 1.0f, 0)), 3e-3);
    }
}

// The filter step: items read at the frame, size fixed as mode 2, and the
// light-space variant that weighs bright parts exponentially.
TEST_F(BokashiTest, FilterStep) {
    struct Case {
        const char* what;
        int range;
        double aspectPercent;
        double strength;
        bool fixedSize;
        uint32_t expectWidth, expectHeight;
    };
    const Case cases[] = {
        {"default items", 5, 0, 0, false, 110, 60},
        {"size fixed", 5, 0, 0, true, 100, 50},
        {"aspect 50", 10, 50, 0, false, 120, 60},
        {"light strength 20", 6, 0, 20, false, 112, 62},
        {"light strength 0.4 rounds to 0", 6, 0, 0.4, true, 100, 50},
        {"light strength 60 with size fixed", 4, -30, 60, true, 100, 50},
    };
    const Pixels source = makePixels(100, 50, pattern);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto filter = std::static_pointer_cast<BokashiFilter>(prototype->createInstance());
        filter->shareResource(*prototype);
        filter->range.values = {c.range};
        // Items store whole numbers in fixed point: aspect in hundredths of a percent and light in
        // tenths. Aspect -30 becomes -3000 and strength 0.4 becomes 4.
        filter->aspect.values = {int32_t(std::lround(c.aspectPercent * 100))};
        filter->light.values = {int32_t(std::lround(c.strength * 10))};
        filter->fixedSize.value = c.fixedSize;
        Render::RenderContext context;
        auto result = filter->filterVideo(context, upload(source));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->width, c.expectWidth);
        EXPECT_EQ(result->height, c.expectHeight);
        // The reference rounds the strength before choosing its path, so 0.4 becomes 0 and the
        // plain blur is expected, not a weak light-space one.
        const int strength = int(std::lround(c.strength));
        const float aspect = float(c.aspectPercent * 0.01);
        const int mode = c.fixedSize ? 2 : 0;
        Pixels expected;
        if (strength > 0) {
            // Strength 20 gives base 4 and strength 60 gives base 10. The source is taken into
            // light space with this base, blurred there and taken back with the same base.
            const double base = 1.0f + 0.15f * float(strength);
            expected =
                CpuBlur::fromLightSpace(CpuBlur::blur(CpuBlur::lightSpace(source, base), c.range, aspect, mode), base);
        } else {
            expected = CpuBlur::blur(source, c.range, aspect, mode);
        }
        EXPECT_LT(maxDifference(download(*result), expected), 6e-3);
    }
}

// An image its source keeps unchanged (stamped) is blurred once for the same
// items: later frames get the kept result. Another stamp, changed items or an
// image without a stamp are blurred anew, with the right pixels.
TEST_F(BokashiTest, KeptBlurOfAStampedImage) {
    auto filter = std::static_pointer_cast<BokashiFilter>(prototype->createInstance());
    filter->shareResource(*prototype);
    Render::RenderContext context;
    filter->range.values = {4};
    const Pixels source = makePixels(40, 30, pattern);
    auto stamped = upload(source);
    stamped->contentStamp = Media::ResourceBuffer::newStamp();
    auto first = filter->filterVideo(context, stamped);
    ASSERT_TRUE(first);
    EXPECT_EQ(filter->filterVideo(context, stamped).get(), first.get()) << "same stamp and items";
    EXPECT_LT(maxDifference(download(*first), CpuBlur::blur(source, 4, 0, 0)), 4e-3);

    struct Case {
        const char* what;
        int range;
        int light;
        bool newStamp;
        bool stamped;
    };
    // The cases run in order on one filter, each starting from what the one before left behind.
    // The last two keep the same items, so only the new stamp, and then the lack of one, can force
    // another blur.
    const Case cases[] = {
        {"another range", 6, 0, false, true},
        {"light strength", 6, 200, false, true},
        {"the source changed its contents", 6, 200, true, true},
        {"no stamp", 6, 200, false, false},
    };
    const Pixels white = makePixels(40, 30, opaqueWhite);
    auto previous = first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        filter->range.values = {c.range};
        filter->light.values = {c.light};
        std::shared_ptr<Media::ResourceBuffer> input = stamped;
        if (c.newStamp) {
            input = upload(white);
            input->contentStamp = Media::ResourceBuffer::newStamp();
        } else if (!c.stamped) {
            input = upload(white);
        }
        auto result = filter->filterVideo(context, input);
        ASSERT_TRUE(result);
        // The variable previous still holds the earlier result, so its image cannot have gone back
        // to the pool and been drawn into again. A different pointer therefore means a new blur.
        EXPECT_NE(result.get(), previous.get());
        const Pixels& from = input == stamped ? source : white;
        // A light item of 200 is strength 20 in tenths, which makes the base 1 + 0.15 * 20 = 4.
        const Pixels expected =
            c.light == 0 ? CpuBlur::blur(from, c.range, 0, 0)
                         : CpuBlur::fromLightSpace(CpuBlur::blur(CpuBlur::lightSpace(from, 4.0), c.range, 0, 0), 4.0);
        EXPECT_LT(maxDifference(download(*result), expected), 6e-3);
        auto again = filter->filterVideo(context, input);
        if (c.stamped)
            EXPECT_EQ(again.get(), result.get());
        else
            EXPECT_NE(again.get(), result.get());
        previous = again;
    }
}

TEST_F(BokashiTest, FilterIdentityAndLightSpaceClamp) {
    auto filter = std::static_pointer_cast<BokashiFilter>(prototype->createInstance());
    filter->shareResource(*prototype);
    Render::RenderContext context;
    filter->range.values = {0};
    auto image = upload(makePixels(12, 8, pattern));
    EXPECT_EQ(filter->filterVideo(context, image).get(), image.get());

    // Size 0 still passes through light space, which clamps colour to 0 .. 1.
    filter->light.values = {300};
    // Red is too high left of column 6 and negative from there on, and blue is too high
    // throughout, so both ends of the clamp are exercised.
    const Pixels wild = makePixels(12, 8, [](uint32_t x, uint32_t) -> std::array<double, 4> {
        return {x < 6 ? 1.5 : -0.2, 0.5, 2.0, 0.75};
    });
    auto result = filter->filterVideo(context, upload(wild));
    ASSERT_NE(result.get(), nullptr);
    const Pixels out = download(*result);
    ASSERT_EQ(out.width, 12u);
    EXPECT_NEAR(out.at(2, 3, 0), 1.0, 2e-3);
    EXPECT_NEAR(out.at(9, 3, 0), 0.0, 2e-3);
    EXPECT_NEAR(out.at(9, 3, 1), 0.5, 2e-3);
    // The clamp is to 1 and not to alpha, so blue ends up above the 0.75 of its pixel.
    EXPECT_NEAR(out.at(9, 3, 2), 1.0, 2e-3);
    EXPECT_NEAR(out.at(9, 3, 3), 0.75, 1e-3);  // alpha untouched
}

}  // namespace

namespace {

// The images the blur draws into come from the Direct3D service's pool and go
// back to it when their last holder drops them, and later passes of the same
// size draw into them; an image someone still holds is never drawn over, and
// the caller's own image never joins.
TEST_F(BokashiTest, ImagesComeBackWhenDroppedAndOnlyThen) {
    const Pixels source = makePixels(32, 24, pattern);
    // The pool belongs to the service rather than to the filter, so the test compares its counters
    // with earlier readings instead of fixed numbers.
    Platform::os::SizedPool& pool = Media::Direct3DService::get()->imagePool();
    auto held = upload(source);
    auto first = prototype->blurImage(held, 6, 0, 2);
    size_t made = 0;
    for (int round = 0; round < 2; ++round) {
        // The first round fills the pool with the sizes the four modes need, including the larger
        // images of mode 0. Counting starts after it, so any image made in the second round is a
        // failure to reuse.
        if (round == 1) made = pool.made();
        for (int mode : {2, 1, 2, 0}) {
            auto again = prototype->blurImage(upload(makePixels(32, 24, opaqueWhite)), 6, 0, mode);
            EXPECT_NE(again.get(), first.get());
            EXPECT_NE(again.get(), held.get());
        }
    }
    EXPECT_EQ(pool.made(), made) << "the second round draws into the first round's images";
    EXPECT_LT(maxDifference(download(*held), source), 1e-6);
    EXPECT_LT(maxDifference(download(*first), CpuBlur::blur(source, 6, 0, 2)), 2e-3);

    const size_t sparesHeld = pool.spareCount();
    first.reset();
    EXPECT_EQ(pool.spareCount(), sparesHeld + 1) << "the dropped result is a spare";
    made = pool.made();
    // The same size and mode as the result just dropped, so the spares must be enough and made()
    // must not move.
    auto last = prototype->blurImage(held, 6, 0, 2);
    EXPECT_EQ(pool.made(), made);
    EXPECT_LT(maxDifference(download(*last), CpuBlur::blur(source, 6, 0, 2)), 2e-3);
    const size_t spares = pool.spareCount();
    held.reset();  // not the pool's: destroyed, not kept
    EXPECT_EQ(pool.spareCount(), spares);
}

}  // namespace
