// A movie frame handed over still decoded (YUY2, or opaque 32-bit colour) and
// drawn by the standard drawing at any size and turn: the draw reads the
// decoded texels and converts them as it samples, with the footprint filter of
// the textured shaders, and its picture stays within a small tolerance of the
// frame converted first and then drawn (the way every other image is drawn,
// each pixel counting its own footprint's cells), whether the draw counts the
// cells once for all its pixels or leaves that to each.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "effect/RenderContext.h"
#include "media/gpu/ResourceConvert.h"
#include "media/image/PixelFormat.h"
#include "effects/OutputFixture.h"

namespace OutputTest {
namespace {

constexpr const wchar_t* kDecoded = L"復号テスト";
constexpr uint32_t kFrameW = 160, kFrameH = 90, kImageW = 320, kImageH = 180;

// A smooth ramp with fine detail on top (stripes of a few texels and a
// diagonal wave), so that a footprint read wrongly or a half texel off shows.
uint8_t level(uint32_t x, uint32_t y, int channel) {
    const double ramp = channel == 0 ? x * 200.0 / kImageW : channel == 1 ? y * 200.0 / kImageH : (x + y) * 0.3;
    const double detail = 25 * std::sin((x * (channel + 2) + y * 3) * 0.7) + ((x / 3 + y / 2) % 2 ? 14 : -14);
    return static_cast<uint8_t>(std::clamp(28 + ramp + detail, 0.0, 255.0));
}

std::shared_ptr<Media::ImageBuffer> decodedFrame(int32_t format) {
    auto image = Media::ImageBuffer::make(format, kImageW, kImageH);
    for (uint32_t y = 0; y < kImageH; ++y) {
        uint8_t* row = image->data() + static_cast<size_t>(y) * image->pitch;
        for (uint32_t x = 0; x < kImageW; ++x) {
            if (format == Media::PixelFormat::kYuy2) {
                // Y0 U Y1 V: the luma from channel 0, the pair's colour from 1 and 2.
                row[x * 2] = std::clamp<uint8_t>(level(x, y, 0), 16, 235);
                row[x * 2 + 1] = std::clamp<uint8_t>(level(x & ~1u, y, x % 2 ? 2 : 1), 16, 240);
            } else {
                for (int c = 0; c < 3; ++c) row[x * 4 + c] = level(x, y, c);
                row[x * 4 + 3] = 0;  // the unused byte of an opaque frame
            }
        }
    }
    return image;
}

// Hands over the decoded frame as a movie does: still decoded where only the
// standard drawing reads it, unless `convertFirst` (then converted whole, as
// today's draw of any other image reads it).
class DecodedSource : public Effect::EffectBase {
public:
    DecodedSource() {
        name = kDecoded;
        role = kInput;
        media = kVideo;
        placement = kVideo;
    }
    std::shared_ptr<Effect::EffectBase> createInstance() const override { return std::make_shared<DecodedSource>(); }
    std::shared_ptr<Media::ResourceBuffer> inputVideo(Render::RenderContext& context) override {
        if (!kept) kept = std::make_shared<Media::ResourceBuffer>(frame->width, frame->height);
        if (context.drawOnlyInput == this && !convertFirst)
            Media::ResourceConvert().convertWhenRead(*frame, *kept);
        else
            Media::ResourceConvert().convert(*frame, *kept);
        return kept;
    }

    std::shared_ptr<Media::ImageBuffer> frame;
    bool convertFirst = false;
    std::shared_ptr<Media::ResourceBuffer> kept;
};

class DecodedCatalog : public AddedCatalog {
    const Effect::EffectBase* added(const std::wstring& name) const override {
        return name == kDecoded ? &source_ : nullptr;
    }
    DecodedSource source_;
};

class OutputDecoded : public OutputFixture {
protected:
    DecodedCatalog decodedCatalog;
};

// The largest difference of any channel between two frames.
float worstDifference(const Pixels& a, const Pixels& b) {
    float worst = 0;
    for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i)
        worst = std::max(worst, std::fabs(a.rgba[i] - b.rgba[i]));
    return worst;
}

TEST_F(OutputDecoded, ADecodedFrameAtAnyZoomAndTurnIsDrawnAsTheConvertedFrame) {
    struct Placement {
        double zoom, angle, x, transparency;
    };
    // Shrunk by 2 or 3 cells a footprint (75 to 34 %, 33 to 21 %, turned or
    // not) the draw counts the cells once for all its pixels; on a step of the
    // count (20 %) and beyond it leaves the count to each pixel.
    const Placement placements[] = {
        {100, 0, 0, 0},  {99, 0, 0, 0},  {75, 0, 0, 0},    {50, 0, 0, 0},   {33, 0, 0, 0},
        {25, 0, 0, 0},   {50, 15, 0, 0}, {75, 15, 0, 0},   {25, 15, 0, 0},  {40, 0, 0, 0},
        {33, 0, 0.5, 0}, {20, 0, 0, 0},  {12, 0, 0, 0},    {50, 0, 0.25, 0}, {60, 0, 0, 40},
        {150, 0, 0, 0},
    };
    const struct {
        const char* name;
        int32_t format;
    } formats[] = {{"YUY2", Media::PixelFormat::kYuy2}, {"32-bit colour", Media::PixelFormat::kB8G8R8X8Unorm}};
    frameSize(kFrameW, kFrameH);
    auto object = scene->createObject(kDecoded, 0, 0, 99);
    scene->update();
    auto& source = dynamic_cast<DecodedSource&>(*object->effects.front());
    auto& out = output<Effect::VideoOutput>(*object);
    for (const auto& format : formats) {
        source.frame = decodedFrame(format.format);
        for (const Placement& c : placements) {
            const std::string name = std::string(format.name) + " at " + std::to_string(c.zoom) + " %, turned " +
                                     std::to_string(c.angle) + ", moved " + std::to_string(c.x) + ", transparency " +
                                     std::to_string(c.transparency);
            setItem(out.zoom, c.zoom);
            setItem(out.angleZ, c.angle);
            setItem(out.x, c.x);
            setItem(out.alpha, c.transparency);
            source.convertFirst = true;
            const Pixels reference = render();
            source.convertFirst = false;
            const Pixels drawn = render();
            ASSERT_EQ(drawn.width, kFrameW) << name;
            // The draw read the decoded frame itself: no converted copy was made.
            EXPECT_TRUE(source.kept->conversionPending()) << name;
            // The converted copy rounds each texel to a half float before it is
            // filtered, the draw after: they differ by that rounding only.
            EXPECT_LE(worstDifference(drawn, reference), 1 / 255.0f) << name;
        }
    }
}

// A frame halved exactly (a 4K frame fitted to a 1080p scene) is drawn with
// one filtered read a pixel, at the corner its two by two texels share: the
// same picture as the footprint filter's four reads at their centres, the
// mean of the four texels, whether read decoded or converted first.
TEST_F(OutputDecoded, AFrameHalvedExactlyShowsTheMeanOfEachPixelsFourTexels) {
    frameSize(kImageW / 2, kImageH / 2);
    auto object = scene->createObject(kDecoded, 0, 0, 99);
    scene->update();
    auto& source = dynamic_cast<DecodedSource&>(*object->effects.front());
    setItem(output<Effect::VideoOutput>(*object).zoom, 50);
    source.frame = decodedFrame(Media::PixelFormat::kB8G8R8X8Unorm);
    for (const bool convertFirst : {true, false}) {
        source.convertFirst = convertFirst;
        const Pixels drawn = render();
        ASSERT_EQ(drawn.width, kImageW / 2);
        float worst = 0;
        for (uint32_t y = 0; y < drawn.height; ++y)
            for (uint32_t x = 0; x < drawn.width; ++x)
                for (int c = 0; c < 3; ++c) {
                    // Red is the frame's third byte, blue its first.
                    double sum = 0;
                    for (uint32_t j = 0; j < 4; ++j) sum += level(2 * x + j % 2, 2 * y + j / 2, 2 - c);
                    worst = std::max(worst, std::fabs(drawn.at(x, y)[c] - static_cast<float>(sum / 4 / 255)));
                }
        EXPECT_LE(worst, 0.5f / 255) << (convertFirst ? "converted first" : "read decoded");
    }
}

}  // namespace
}  // namespace OutputTest
