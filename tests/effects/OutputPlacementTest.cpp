// The standard drawing's placement compared with a reference computed here:
// the image quad moved, turned, zoomed and projected with the focal length
// 1024 around the object's own position, then sampled bilinearly.
#include <algorithm>
#include <array>
#include <cmath>

#include "effects/PlacementReference.h"

namespace OutputTest {
namespace {

struct Placement {
    const char* name;
    double x = 0, y = 0, z = 0;
    double centerX = 0, centerY = 0, centerZ = 0;
    double angleX = 0, angleY = 0, angleZ = 0;
    double zoom = 100, aspect = 0, transparency = 0;
};

constexpr uint32_t kFrameW = 64, kFrameH = 48, kImageW = 20, kImageH = 12;

// A point of the image (pixels from its centre) on the screen, pixels from the top left.
std::array<double, 2> project(const Placement& c, double u, double v) {
    double sx = c.zoom / 100, sy = c.zoom / 100, sz = c.zoom / 100;
    if (c.aspect > 0) sx *= (100 - c.aspect) / 100;
    if (c.aspect < 0) sy *= (c.aspect + 100) / 100;
    Vec3 p{(u - c.centerX) * sx, (v - c.centerY) * sy, (0 - c.centerZ) * sz};
    p = turn(p, c.angleX, c.angleY, c.angleZ);
    p = {p.x + c.x, p.y + c.y, p.z + c.z};
    const double f = 1024 / (1024 + p.z);
    return {kFrameW / 2.0 + c.x + (p.x - c.x) * f, kFrameH / 2.0 + c.y + (p.y - c.y) * f};
}

class OutputPlacement : public OutputFixture {};

// An image of one colour all over.
Pixels plain(uint32_t width, uint32_t height, const float (&colour)[4]) {
    Pixels image{width, height, std::vector<float>(static_cast<size_t>(width) * height * 4)};
    for (size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = colour[i % 4];
    return image;
}

TEST_F(OutputPlacement, StandardDrawingPlacesTheImageAsTheReference) {
    frameSize(kFrameW, kFrameH);
    const Pixels image = gradient(kImageW, kImageH);
    auto object = add(0, image);
    auto& out = output<Effect::VideoOutput>(*object);
    const Placement cases[] = {
        {"unchanged"},
        {"moved", 10, -6},
        {"turned about its centre", 0, 0, 0, 4, 2, 0, 0, 0, 30},
        {"zoomed and widened", -5, 3, 0, 0, 0, 0, 0, 0, 0, 150, 40},
        {"flattened", 0, 0, 0, 0, 0, 0, 0, 0, 0, 200, -50},
        {"tilted in depth", 3, 2, 200, 0, 0, 0, 35, -25, 10},
        {"half transparent", 0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 0, 40},
    };
    for (const Placement& c : cases) {
        setItem(out.x, c.x);
        setItem(out.y, c.y);
        setItem(out.z, c.z);
        setItem(out.centerX, c.centerX);
        setItem(out.centerY, c.centerY);
        setItem(out.centerZ, c.centerZ);
        setItem(out.angleX, c.angleX);
        setItem(out.angleY, c.angleY);
        setItem(out.angleZ, c.angleZ);
        setItem(out.zoom, c.zoom);
        setItem(out.aspect, c.aspect);
        setItem(out.alpha, c.transparency);
        const Pixels frame = render();
        ASSERT_EQ(frame.width, kFrameW) << c.name;

        const double hw = kImageW / 2.0, hh = kImageH / 2.0;
        const float opacity = static_cast<float>(1 - c.transparency / 100);
        const PlacementResult r =
            comparePlacement(frame, image,
                             {project(c, -hw, -hh), project(c, hw, -hh), project(c, hw, hh), project(c, -hw, hh)},
                             opacity, c.name);
        EXPECT_EQ(r.wrong, 0) << c.name;
        EXPECT_GT(r.covered, 60) << c.name;  // the image was there to compare
        EXPECT_GT(r.compared, static_cast<int>(kFrameW * kFrameH * 3 / 4)) << c.name;
    }
}

// An image at its own size, unturned and moved by whole pixels, has a texel
// centre under every pixel centre: the frame holds its texels exactly, each
// at its place, and nothing beside it.
TEST_F(OutputPlacement, StandardDrawingCopiesTheTexelsOfAnImageMovedByWholePixels) {
    struct Case {
        const char* name;
        uint32_t width, height;
        double x, y;
    };
    const Case cases[] = {
        {"unchanged", kImageW, kImageH, 0, 0},
        {"moved", kImageW, kImageH, 10, -6},
        {"partly outside the frame", kImageW, kImageH, -28, 20},
        {"filling the frame", kFrameW, kFrameH, 0, 0},
    };
    frameSize(kFrameW, kFrameH);
    auto object = add(0, gradient(kImageW, kImageH));
    auto& out = output<Effect::VideoOutput>(*object);
    for (const Case& c : cases) {
        const Pixels image = gradient(c.width, c.height);
        static_cast<PixelSource&>(*object->effects.front()).pixels = image;
        setItem(out.x, c.x);
        setItem(out.y, c.y);
        const Pixels frame = render();
        ASSERT_EQ(frame.width, kFrameW) << c.name;
        const int left = static_cast<int>(kFrameW / 2 - c.width / 2 + c.x);
        const int top = static_cast<int>(kFrameH / 2 - c.height / 2 + c.y);
        int wrong = 0;
        for (uint32_t y = 0; y < frame.height; ++y)
            for (uint32_t x = 0; x < frame.width; ++x) {
                const int u = static_cast<int>(x) - left, v = static_cast<int>(y) - top;
                const bool in = u >= 0 && v >= 0 && u < static_cast<int>(c.width) && v < static_cast<int>(c.height);
                const float none[4] = {};
                const float* want = in ? image.at(static_cast<uint32_t>(u), static_cast<uint32_t>(v)) : none;
                const float* got = frame.at(x, y);
                if (std::equal(got, got + 4, want)) continue;
                if (++wrong <= 3)
                    ADD_FAILURE() << c.name << " at (" << x << ", " << y << "): got " << got[0] << " " << got[1]
                                  << " " << got[2] << " " << got[3] << ", want " << want[0] << " " << want[1] << " "
                                  << want[2] << " " << want[3];
            }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

// An image whose sides fall on pixel centres (an odd size centred, a move by
// half a pixel, a halving moved so) half covers the pixels of its outer rows
// and columns, on every side alike: each pixel of a plain colour shows it by
// the share of the pixel the image covers, the right column and the bottom
// row as the left and the top, and nothing beside them.
TEST_F(OutputPlacement, StandardDrawingCoversEverySideOfAnImageOnPixelCentresAlike) {
    struct Case {
        const char* name;
        uint32_t width, height;
        double x, y, zoom;
    };
    const Case cases[] = {
        {"odd size, centred", 21, 13, 0, 0, 100},
        {"moved by half a pixel", kImageW, kImageH, 0.5, -0.5, 100},
        {"odd size, moved by whole pixels", 21, 13, 3, -2, 100},
        {"odd size, partly outside the frame", 21, 13, -26, 19, 100},
        {"halved, moved by half a pixel", kImageW, kImageH, 0.5, 0.5, 50},
    };
    const float colour[4] = {0.75f, 0.5f, 0.25f, 1};
    frameSize(kFrameW, kFrameH);
    auto object = add(0, gradient(kImageW, kImageH));
    auto& out = output<Effect::VideoOutput>(*object);
    for (const Case& c : cases) {
        static_cast<PixelSource&>(*object->effects.front()).pixels = plain(c.width, c.height, colour);
        setItem(out.x, c.x);
        setItem(out.y, c.y);
        setItem(out.zoom, c.zoom);
        const Pixels frame = render();
        ASSERT_EQ(frame.width, kFrameW) << c.name;
        const double w = c.width * c.zoom / 100, h = c.height * c.zoom / 100;
        const double left = kFrameW / 2.0 - w / 2 + c.x, top = kFrameH / 2.0 - h / 2 + c.y;
        const auto share = [](double from, double to, uint32_t pixel) {
            return std::clamp(std::min(to, pixel + 1.0) - std::max(from, static_cast<double>(pixel)), 0.0, 1.0);
        };
        int wrong = 0;
        for (uint32_t y = 0; y < frame.height; ++y)
            for (uint32_t x = 0; x < frame.width; ++x) {
                const double covered = share(left, left + w, x) * share(top, top + h, y);
                const float* got = frame.at(x, y);
                bool ok = true;
                for (int k = 0; k < 4; ++k) ok &= std::abs(got[k] - colour[k] * covered) <= 0.01;
                if (!ok && ++wrong <= 4)
                    ADD_FAILURE() << c.name << " at (" << x << ", " << y << "): alpha " << got[3] << ", want "
                                  << covered;
            }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

// The smoothed sides of an image drawn turned, zoomed or placed off the pixel
// grid reach on both sides of its outline: a pixel whose centre lies just
// outside shows the share its reads take of the image, as one just inside
// shows the rest. All the frame's coverage of a plain colour then adds up to
// the image's area on the screen, each pixel in that colour by its coverage.
TEST_F(OutputPlacement, StandardDrawingCoversTheImagesAreaAtAnyTurnZoomAndPlace) {
    struct Case {
        const char* name;
        uint32_t width, height;
        double x, y, angle, zoom;
    };
    const Case cases[] = {
        {"turned 15 degrees", 40, 24, 0, 0, 15, 100},
        {"turned 30 degrees, moved by a fraction", 40, 24, 0.3, -0.7, 30, 100},
        {"turned 15 degrees, zoomed 150 %", 40, 24, 0, 0, 15, 150},
        {"turned 60 degrees, shrunk to 60 %", 40, 24, 0.25, 0.25, 60, 60},
        {"unturned, moved by a fraction", 40, 24, 0.3, -0.2, 0, 100},
        {"unturned, zoomed 200 %", 21, 13, 0.1, 0, 0, 200},
    };
    constexpr uint32_t kWide = 96, kHigh = 72;
    const float colour[4] = {0.75f, 0.5f, 0.25f, 1};
    frameSize(kWide, kHigh);
    auto object = add(0, gradient(kImageW, kImageH));
    auto& out = output<Effect::VideoOutput>(*object);
    for (const Case& c : cases) {
        static_cast<PixelSource&>(*object->effects.front()).pixels = plain(c.width, c.height, colour);
        setItem(out.x, c.x);
        setItem(out.y, c.y);
        setItem(out.angleZ, c.angle);
        setItem(out.zoom, c.zoom);
        const Pixels frame = render();
        ASSERT_EQ(frame.width, kWide) << c.name;
        double coverage = 0;
        int wrong = 0;
        for (uint32_t y = 0; y < frame.height; ++y)
            for (uint32_t x = 0; x < frame.width; ++x) {
                const float* got = frame.at(x, y);
                coverage += got[3];
                bool ok = got[3] <= 1.001f;
                for (int k = 0; k < 3; ++k) ok &= std::abs(got[k] - colour[k] * got[3]) <= 0.01;
                if (!ok && ++wrong <= 4)
                    ADD_FAILURE() << c.name << " at (" << x << ", " << y << "): " << got[0] << " " << got[1] << " "
                                  << got[2] << " " << got[3];
            }
        EXPECT_EQ(wrong, 0) << c.name;
        const double area = c.width * c.height * c.zoom * c.zoom / 1e4;
        EXPECT_NEAR(coverage, area, 1.0) << c.name;
    }
}

}  // namespace
}  // namespace OutputTest
