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

// The largest difference of any channel between two frames (NaN where either
// has no value to compare).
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

// The footprint filter of an unturned shrink worked out on the processor: the
// mean of n by n bilinear reads of the opaque 32-bit frame (the border
// transparent) at the centres of the cells of the pixel's footprint,
// premultiplied.
Pixels footprintReads(const Media::ImageBuffer& frame, uint32_t width, uint32_t height, double zoom, double x) {
    const double scale = zoom / 100, f = 1 / scale;
    const int n = static_cast<int>(std::trunc(f / 2 + 1.5));
    const double left = (width - frame.width * scale) / 2 + x, top = (height - frame.height * scale) / 2;
    const auto texel = [&](int tx, int ty, int c) -> double {
        if (tx < 0 || ty < 0 || tx >= static_cast<int>(frame.width) || ty >= static_cast<int>(frame.height)) return 0;
        return c == 3 ? 1 : frame.data()[static_cast<size_t>(ty) * frame.pitch + tx * 4 + (2 - c)] / 255.0;
    };
    const auto bilinear = [&](double u, double v, int c) {
        const double px = u - 0.5, py = v - 0.5;
        const int ix = static_cast<int>(std::floor(px)), iy = static_cast<int>(std::floor(py));
        const double ax = px - ix, ay = py - iy;
        return (texel(ix, iy, c) * (1 - ax) + texel(ix + 1, iy, c) * ax) * (1 - ay) +
               (texel(ix, iy + 1, c) * (1 - ax) + texel(ix + 1, iy + 1, c) * ax) * ay;
    };
    Pixels out{width, height, std::vector<float>(static_cast<size_t>(width) * height * 4)};
    for (uint32_t py = 0; py < height; ++py)
        for (uint32_t px = 0; px < width; ++px) {
            const double u = (px + 0.5 - left) * f, v = (py + 0.5 - top) * f;
            // Every pixel shows the share of its reads that fell inside the
            // image: those on its sides and those just outside them too,
            // whose reads reach into it, and none farther away.
            for (int c = 0; c < 4; ++c) {
                double sum = 0;
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i < n; ++i)
                        sum += bilinear(u + f * ((i + 0.5) / n - 0.5), v + f * ((j + 0.5) / n - 0.5), c);
                out.at(px, py)[c] = static_cast<float>(sum / (n * n));
            }
        }
    return out;
}

// An unturned shrink (a 4K frame fitted to a 1080p scene, a 1080p one to
// 720p, a frame shrunk to a quarter) is drawn as the footprint filter's
// filtered reads a pixel give it, however the draw gets there: the exact
// halving reads the four texels around each pixel's centre, a shrink by less
// than 2 the nine its four reads weigh, one by 3 to 4.5 the twenty-five its
// nine reads weigh, any other the reads themselves.
TEST_F(OutputDecoded, AnUnturnedShrinkShowsTheMeanOfTheFootprintsReads) {
    const struct {
        double zoom, x;
    } placements[] = {{50, 0},   {50, 1},    {75, 0},   {66.667, 0}, {90, 0.3}, {56.25, 0},
                      {40, 0},   {25, 0},    {30, 0.5}, {22.5, 0},   {21, 0}};
    frameSize(kFrameW, kFrameH);
    auto object = scene->createObject(kDecoded, 0, 0, 99);
    scene->update();
    auto& source = dynamic_cast<DecodedSource&>(*object->effects.front());
    auto& out = output<Effect::VideoOutput>(*object);
    source.frame = decodedFrame(Media::PixelFormat::kB8G8R8X8Unorm);
    for (const auto& c : placements) {
        setItem(out.zoom, c.zoom);
        setItem(out.x, c.x);
        const Pixels expected = footprintReads(*source.frame, kFrameW, kFrameH, c.zoom, c.x);
        for (const bool convertFirst : {true, false}) {
            source.convertFirst = convertFirst;
            const Pixels drawn = render();
            ASSERT_EQ(drawn.width, kFrameW);
            EXPECT_LE(worstDifference(drawn, expected), 1 / 255.0f)
                << "zoom " << c.zoom << ", moved " << c.x << (convertFirst ? ", converted first" : ", read decoded");
        }
    }
}

}  // namespace
}  // namespace OutputTest
