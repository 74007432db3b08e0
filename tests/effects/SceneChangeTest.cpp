// The scene change's built-in transitions drawn on lavapipe between two
// pictures and compared with references computed here, and the scene change
// object rendered through the video worker with the frame before it.
#include <array>
#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/Log.h"
#include "effect/RenderContext.h"
#include "effect/LinearMove.h"
#include "effects/BoxBlur.h"
#include "effects/GroupControl.h"
#include "effects/OutputFixture.h"
#include "effects/RadialBlur.h"
#include "effects/SceneChange.h"
#include "media/gpu/NoiseTexture.h"
#include "media/gpu/PixelShaderList.h"
#include "media/resource/MaskSource.h"
#include "media/resource/TransitionList.h"

namespace OutputTest {
namespace {

using Effect::SceneChange;

// The offsets expected in the tests are worked out from this size: half the width is 16 pixels and
// half the height is 8.
constexpr uint32_t kW = 32, kH = 16;

// Before: red along x, green along y, blue 0.25. Current: blue 0.75, so every
// pixel tells which picture it came from.
Pixels beforePicture() { return gradient(kW, kH); }
// Red falls with y and green rises with x, the other way round from the before picture, so a pixel
// also tells which position it was read from. Samples are taken at pixel centres: at (0, 0) red is
// 1 - 0.5 / 16 = 0.96875 and green is 0.5 / 32 = 0.015625.
Pixels currentPicture() {
    Pixels p{kW, kH, std::vector<float>(kW * kH * 4)};
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            float* t = p.at(x, y);
            t[0] = 1 - (y + 0.5f) / kH, t[1] = (x + 0.5f) / kW, t[2] = 0.75f, t[3] = 1;
        }
    return p.rounded();
}

using Colour = std::array<float, 4>;
// Takes signed coordinates because the references compute shifted positions, but does no range
// check: a position that may lie off the picture has to pass inside() first.
Colour at(const Pixels& p, int32_t x, int32_t y) {
    const float* c = p.at(uint32_t(x), uint32_t(y));
    return {c[0], c[1], c[2], c[3]};
}
bool inside(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < int32_t(kW) && y < int32_t(kH); }

// The blurring transitions hand the picture of the half they are in to the
// blur filters' cores, strongest halfway; here the blurs only note the call.
struct BlurCall {
    // -1 stands for no call, a value that none of the expected amounts uses.
    float amount = -1;
    int32_t mode = -1;
};
// The blur methods are const, so they leave their note in this global. It holds the latest call
// only and has to be reset before a draw whose call is to be checked.
BlurCall gLastBlur;

class NotingBlur : public Effect::EffectBase, public Effect::BoxBlur {
public:
    NotingBlur() { name = Effect::BoxBlur::kName; }
    std::shared_ptr<Effect::EffectBase> createInstance() const override { return std::make_shared<NotingBlur>(); }
    // Returns the image as it came, so the drawn frame can be compared pixel for pixel with the
    // unblurred picture.
    Effect::BoxBlur::Image blurImage(Effect::BoxBlur::Image image, int32_t size, float, int32_t mode) const override {
        gLastBlur = {float(size), mode};
        return image;
    }
};

// Derives from the effect base and from the blur interface, so that an effect looked up by name
// can also be used as the blur. The name set in the constructor is the one the catalogue answers
// to.
class NotingRadialBlur : public Effect::EffectBase, public Effect::RadialBlur {
public:
    NotingRadialBlur() { name = Effect::RadialBlur::kName; }
    std::shared_ptr<Effect::EffectBase> createInstance() const override {
        return std::make_shared<NotingRadialBlur>();
    }
    std::shared_ptr<Media::ResourceBuffer> radialBlur(Media::ResourceBuffer& image, float&, float&, float strength,
                                                      float, float, bool) const override {
        // This blur has no mode, so the note keeps -1 there, matching the expected values of the
        // radial cases.
        gLastBlur = {strength, -1};
        // The image arrives as a plain reference while the result is shared, so a copy with its
        // own owner is returned.
        return std::shared_ptr<Media::ResourceBuffer>(image.clone());
    }
};

// The scene change and its programs on the catalogue of the outputs, with
// blurs that note their calls.
class SceneChangeCatalog : public AddedCatalog {
public:
    // The resource must exist before the first draw, because draw() passes a pointer to it along
    // with the prototype.
    SceneChangeCatalog() { change_.createCommonResource(); }
    SceneChange& prototype() { return change_; }

private:
    // The pointers returned are to members of the catalogue and stay valid only as long as it
    // does. Null means that the name is not one of those added here.
    const Effect::EffectBase* added(const std::wstring& name) const override {
        if (name == SceneChange::kName) return &change_;
        if (name == Effect::GroupControl::kName) return &group_;
        if (name == Effect::BoxBlur::kName) return &blur_;
        if (name == Effect::RadialBlur::kName) return &radialBlur_;
        return nullptr;
    }

    SceneChange change_;
    Effect::GroupControl group_;
    NotingBlur blur_;
    NotingRadialBlur radialBlur_;
};

// Calls a transition directly, without a scene object or the worker: a test sets progress and
// options, and draw() supplies the pictures, the target and the effect.
class SceneChangeDrawing : public OutputFixture {
protected:
    // The transition of the key drawn from the before picture over the current one.
    Pixels draw(int32_t key, const SceneChange::SceneChangeParams& settings) {
        Media::Direct3DService& d3d = *Media::Direct3DService::get();
        Media::RenderBuffer target(d3d.pixelFormat, d3d.defaultSampleDesc);
        target.createTexture2D(kW, kH);
        target.createRenderTargetView();
        // The target already holds the current picture when the transition starts. A transition
        // that draws nothing therefore leaves that picture, which the test of the missing mask
        // relies on.
        Resource::ResourceService::get()->pixelShaders[2].drawResourceToRender(target, *upload(currentPicture()));
        // A copy, so that the pointers filled in below, one of them to the local target, do not
        // end up in the caller's settings.
        SceneChange::SceneChangeParams p = settings;
        p.effect = &changes.prototype();
        p.resource = changes.prototype().resource.get();
        p.before = upload(beforePicture());
        p.target = &target;
        // Keys below kFirstWipe are indices into defineList(); from there on the rest of the key
        // is an index into the list of wipes, so kFirstWipe + 500 asks for wipe 500.
        if (key < SceneChange::kFirstWipe) {
            const auto& define = SceneChange::defineList()[size_t(key)];
            define.draw(p, define);
        } else {
            SceneChange::wipe(p, key - SceneChange::kFirstWipe);
        }
        return readFrame(target);
    }

    SceneChangeCatalog changes;
};

// Pixel-exact transitions: the expected colour of every pixel.
TEST_F(SceneChangeDrawing, ThePassTransitionsDrawAsTheReference) {
    const Pixels before = beforePicture(), now = currentPicture();
    // The expected lines are read from the noise table itself, so the reference follows the same
    // random order as the transition.
    const std::vector<float> random = Resource::NoiseTexture::permutation();
    using Expect = std::function<Colour(int32_t x, int32_t y)>;
    // The options come last and have defaults, so a row names only those it changes, in the order
    // angle, divide, vertical, invert.
    struct Case {
        const char* name;
        int32_t key;
        float t;
        Expect expect;
        int32_t angle = 0, divide = 5;
        bool vertical = false, invert = false;
    };
    // The returned function outlives this call, so it copies t; the two pictures belong to the
    // test body and are captured by reference. A t of 0 gives the before picture and 1 the current
    // one.
    const auto mix = [&](float t) {
        return [&, t](int32_t x, int32_t y) {
            Colour c;
            for (int k = 0; k < 4; ++k) c[k] = at(before, x, y)[k] * (1 - t) + at(now, x, y)[k] * t;
            return c;
        };
    };
    // Reading from x + dx means the before picture has moved left by dx, and the current one shows
    // where it has left. With dx = 16, columns 0 to 15 show its columns 16 to 31 and the rest show
    // the current picture.
    const auto shifted = [&](int32_t dx, int32_t dy) {
        return [&, dx, dy](int32_t x, int32_t y) {
            return inside(x + dx, y + dy) ? at(before, x + dx, y + dy) : at(now, x, y);
        };
    };
    // Bands of kH * divide / kH lines; odd bands move one way, even ones the other.
    const auto sliced = [&](int32_t offset, int32_t divide, bool vertical, const Pixels& moving, const Pixels& still) {
        return [&, offset, divide, vertical](int32_t x, int32_t y) {
            const int32_t band = vertical ? x * divide / int32_t(kW) : y * divide / int32_t(kH);
            const int32_t s = (band % 2 ? 1 : -1) * offset;
            const int32_t sx = vertical ? x : x + s, sy = vertical ? y + s : y;
            return inside(sx, sy) ? at(moving, sx, sy) : at(still, x, y);
        };
    };
    const auto lines = [&](float t, int32_t divide) {
        // Each band changes over at once, when t passes its random value. With divide 8 over 16
        // lines, a band is two lines high.
        return [&, t, divide](int32_t x, int32_t y) {
            return random[size_t(y * divide / int32_t(kH))] < t ? at(now, x, y) : at(before, x, y);
        };
    };
    const auto pushed = [&](int32_t d) {  // d: the before picture's offset; the current one follows it
        // With d = 16, columns 0 to 15 show the before picture's columns 16 to 31, and columns 16
        // to 31 show the current picture's columns 0 to 15. For d from 0 to the width one of the
        // two always covers the pixel, so the empty colour is not reached.
        return [&, d](int32_t x, int32_t y) {
            if (inside(x + d, y)) return at(before, x + d, y);
            if (inside(x + d - int32_t(kW), y)) return at(now, x + d - int32_t(kW), y);
            return Colour{};
        };
    };
    const Expect black = [](int32_t, int32_t) { return Colour{0, 0, 0, 1}; };
    const Expect white = [](int32_t, int32_t) { return Colour{1, 1, 1, 1}; };
    // Slice offsets are progress times the width of 32, for vertical bands too: 0.5 gives 16 and
    // 0.25 gives 8, while the inverted case counts from the other end, 0.75 * 32 = 24. A divide of
    // 1000 is expected to act as 8, half the height. Keys 7, 8, 10, 11 and 12 are checked here
    // only at their ends; their middles are left to the two tests that follow.
    const Case cases[] = {
        {"cross-fade at 0", 0, 0, mix(0)},
        {"cross-fade halfway", 0, 0.5f, mix(0.5f)},
        {"cross-fade at 1", 0, 1, mix(1)},
        {"black-out at 0", 1, 0, mix(0)},
        {"black-out halfway is black", 1, 0.5f, black},
        {"black-out at a quarter", 1, 0.25f,
         [&](int32_t x, int32_t y) {
             // The first half runs down to black at 0.5, so at 0.25 the colour is scaled by 1 - 2
             // * 0.25 = 0.5. Alpha is left out of the loop and stays as it was.
             Colour c = at(before, x, y);
             for (int k = 0; k < 3; ++k) c[k] *= 0.5f;
             return c;
         }},
        {"black-out at 1", 1, 1, mix(1)},
        {"white-out halfway is white", 2, 0.5f, white},
        {"white-out at 1", 2, 1, mix(1)},
        {"slice at 0", 3, 0, mix(0)},
        {"slice halfway", 3, 0.5f, sliced(16, 5, false, before, now)},
        {"slice bands limited to half the height", 3, 0.5f, sliced(16, 8, false, before, now), 0, 1000},
        {"slice vertical", 3, 0.25f, sliced(8, 5, true, before, now), 0, 5, true},
        {"slice at 1", 3, 1, mix(1)},
        {"slice inverted: the current picture enters", 3, 0.25f, sliced(24, 5, false, now, before), 0, 5, false, true},
        {"random lines at 0", 4, 0, mix(0)},
        {"random lines halfway", 4, 0.5f, lines(0.5f, 8), 0, 8},
        {"random lines at 1", 4, 1, lines(1, 8), 0, 8},
        {"slide at 0", 5, 0, mix(0)},
        {"slide halfway", 5, 0.5f, shifted(16, 0)},
        {"slide at 90 degrees", 5, 0.5f, shifted(0, 8), 90},
        {"slide at 1", 5, 1, mix(1)},
        {"push at 0", 6, 0, mix(0)},
        {"push halfway", 6, 0.5f, pushed(16)},
        {"push at 1", 6, 1, mix(1)},
        {"turn at 0", 9, 0, mix(0)},
        {"turn halfway: edge-on", 9, 0.5f, [](int32_t, int32_t) { return Colour{}; }},
        {"turn at 1", 9, 1, mix(1)},
        {"swap at 0", 7, 0, mix(0)},
        {"swap at 1", 7, 1, mix(1)},
        {"shrink and turn at 0", 8, 0, mix(0)},
        {"shrink and turn at 1", 8, 1, mix(1)},
        {"cube at 0", 10, 0, mix(0)},
        {"cube at 1", 10, 1, mix(1)},
        {"radial blur at 0", 11, 0, mix(0)},
        {"radial blur at 1", 11, 1, mix(1)},
        {"blur at 0", 12, 0, mix(0)},
        {"blur at 1", 12, 1, mix(1)},
    };
    for (const Case& c : cases) {
        SceneChange::SceneChangeParams p;
        p.progress = c.t;
        p.angle = c.angle;
        p.divide = c.divide;
        p.vertical = c.vertical ? 1 : 0;
        p.invert = c.invert ? 1 : 0;
        const Pixels frame = draw(c.key, p);
        int wrong = 0;
        for (int32_t y = 0; y < int32_t(kH); ++y)
            for (int32_t x = 0; x < int32_t(kW); ++x) {
                const Colour want = c.expect(x, y), got = at(frame, x, y);
                bool ok = true;
                // The tolerance leaves room for rounding in the pixel format and in the shader,
                // and applies to alpha as well.
                for (int k = 0; k < 4; ++k) ok &= std::abs(got[k] - want[k]) <= 0.01f;
                // The count goes up for each wrong pixel, but only the first three are printed, so
                // a wholly wrong frame does not flood the output with 512 messages.
                if (!ok && ++wrong <= 3)
                    ADD_FAILURE() << c.name << " at (" << x << ", " << y << "): got " << got[0] << " " << got[1] << " "
                                  << got[2] << " " << got[3] << ", want " << want[0] << " " << want[1] << " " << want[2]
                                  << " " << want[3];
            }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

// The blurring transitions hand the picture of the half they are in to the
// blur filters' cores (the catalogue's noting blurs), strongest halfway.
TEST_F(SceneChangeDrawing, TheBlurTransitionsBlurThePictureOfTheirHalf) {
    struct Case {
        const char* name;
        int32_t key;
        float t;
        BlurCall want;
        bool showsCurrent;
    };
    // The amounts rise in a straight line to the middle and fall again: the blur reaches 400 at
    // 0.5 and has 200 at both 0.25 and 0.75, the radial blur reaches 80 and has 40 at 0.25.
    // Exactly halfway already belongs to the second half and shows the current picture.
    const Case cases[] = {
        {"blur in the first half", 12, 0.25f, {200, 2}, false},
        {"blur in the second half", 12, 0.75f, {200, 2}, true},
        {"blur halfway", 12, 0.5f, {400, 2}, true},
        {"radial blur in the first half", 11, 0.25f, {40, -1}, false},
        {"radial blur halfway", 11, 0.5f, {80, -1}, true},
    };
    const Pixels before = beforePicture(), now = currentPicture();
    for (const Case& c : cases) {
        // Without the reset, a transition that never called its blur could pass on the note of the
        // case before it.
        gLastBlur = {};
        SceneChange::SceneChangeParams p;
        p.progress = c.t;
        const Pixels frame = draw(c.key, p);
        EXPECT_FLOAT_EQ(gLastBlur.amount, c.want.amount) << c.name;
        EXPECT_EQ(gLastBlur.mode, c.want.mode) << c.name;
        const Pixels& want = c.showsCurrent ? now : before;
        int wrong = 0;
        for (size_t i = 0; i < want.rgba.size(); ++i) wrong += std::abs(frame.rgba[i] - want.rgba[i]) > 0.01f;
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

// The layer transitions halfway: which picture shows where, by its blue.
TEST_F(SceneChangeDrawing, TheLayerTransitionsHalfwayShowEachPictureInItsPlace) {
    // Blue is constant over each picture, so a probe names the picture at a pixel however that
    // picture is scaled, turned or shifted. Edges, where the two blend, are best kept away from
    // the probes.
    struct Probe {
        int32_t x, y;
        float blue;  // 0.25 before, 0.75 current, 0 nothing
    };
    struct Case {
        const char* name;
        int32_t key;
        std::vector<Probe> probes;
    };
    // For the shrinking picture the centre gives 0.25 * 0.75 + 0.75 * 0.25 = 0.375, between the
    // two blues, while the probes near the corners lie outside it and see the current picture
    // alone.
    const Case cases[] = {
        // The before picture swings left, the current one right and in front.
        {"swap", 7, {{4, 8, 0.25f}, {28, 8, 0.75f}, {16, 8, 0.75f}}},
        // A third of the size, three quarters opaque, over the current picture.
        {"shrink and turn", 8, {{16, 8, 0.25f * 0.75f + 0.75f * 0.25f}, {2, 2, 0.75f}, {30, 14, 0.75f}}},
        // Two faces of the cube, each turned 45 degrees about its centre.
        {"cube", 10, {{8, 8, 0.25f}, {24, 8, 0.75f}}},
    };
    for (const Case& c : cases) {
        SceneChange::SceneChangeParams p;
        p.progress = 0.5f;
        const Pixels frame = draw(c.key, p);
        for (const Probe& probe : c.probes)
            EXPECT_NEAR(at(frame, probe.x, probe.y)[2], probe.blue, 0.02f)
                << c.name << " at (" << probe.x << ", " << probe.y << ")";
    }
}

TEST_F(SceneChangeDrawing, AWipeWithoutItsMaskLeavesTheCurrentPicture) {
    std::vector<std::string> warnings;
    std::mutex mutex;
    // The handler refers to the local list and mutex, so it must be removed before they go out of
    // scope. The lock covers messages that come from a thread other than the test's.
    System::Log::setHandler([&](const System::Log::Type& t, const char*, const char* message) {
        const std::lock_guard guard(mutex);
        if (t.level == System::Log::kWarn.level) warnings.push_back(message);
    });
    SceneChange::SceneChangeParams p;
    p.progress = 0.5f;
    const Pixels frame = draw(SceneChange::kFirstWipe + 500, p);
    // Put back before the assertions below: a failing ASSERT returns from the test at once and
    // would otherwise leave the handler pointing at dead locals.
    System::Log::setHandler(System::Log::defaultHandler);
    const Pixels now = currentPicture();
    for (size_t i = 0; i < now.rgba.size(); ++i) ASSERT_NEAR(frame.rgba[i], now.rgba[i], 0.01f) << i;
    // Compares the whole list, so a second warning fails the test just as a missing one does.
    EXPECT_EQ(warnings, std::vector<std::string>{"no scene change mask"});
}

// The straight wipes take their cut from the filters: here the cut leaves the
// whole mask (all covered) or clears it (nothing covered).
class CutMasks : public Resource::MaskSource {
public:
    // Registers itself in a static pointer that the destructor clears, so only one of these may be
    // alive at a time.
    explicit CutMasks(bool cutAll) : cutAll_(cutAll) { installed = this; }
    ~CutMasks() override { installed = nullptr; }
    std::shared_ptr<Media::ImageBuffer> getImage(const std::wstring&) const override { return nullptr; }
    void clipSector(Media::ResourceBuffer&, float, float, int32_t) const override {}
    // Ignores the position and angle of the line: the mask is either left as it was handed in or
    // cleared to zero throughout, which gives the same expected answer for every pixel.
    void clipLine(Media::ResourceBuffer& mask, float, float, float, int32_t) const override {
        static constexpr float kClear[4] = {0, 0, 0, 0};
        if (cutAll_) Media::Direct3DService::get()->context->clearRenderTargetView(mask.getRenderTargetView(), kClear);
    }
    std::unique_ptr<Media::ResourceBuffer> blur(Media::ResourceBuffer&, int32_t) const override { return nullptr; }

private:
    bool cutAll_;
};

TEST_F(SceneChangeDrawing, AWipeShowsTheCurrentPictureWhereItsMaskCovers) {
    Resource::ResourceService& resources = *Resource::ResourceService::get();
    const auto saved = resources.transitions;
    // The folder pattern is meant to match nothing, so the index found below does not depend on
    // mask pictures on the machine.
    resources.transitions = std::make_shared<Resource::TransitionList>(resources.paths, L"/nonexistent-folder/*.png");
    int32_t horizontal = -1;
    // There is no break, so the last horizontal entry is taken if there are several; -1 remains if
    // there is none.
    for (size_t k = 0; k < resources.transitions->transitions.size(); ++k)
        if (resources.transitions->transitions[k].kind == Resource::TransitionData::kHorizontal)
            horizontal = int32_t(k);
    ASSERT_GE(horizontal, 0);
    struct Case {
        const char* name;
        bool covered, invert;
        bool showsCurrent;
    };
    // The current picture is expected exactly when covered and invert differ.
    const Case cases[] = {
        {"covered", true, false, true},
        {"covered, inverted", true, true, false},
        {"uncovered", false, false, false},
        {"uncovered, inverted", false, true, true},
    };
    const Pixels before = beforePicture(), now = currentPicture();
    for (const Case& c : cases) {
        // cutAll is the opposite of covered: cutting everything leaves nothing covered. The object
        // has to live through draw() and ends with the iteration, which clears the way for the
        // next one.
        const CutMasks masks(!c.covered);
        SceneChange::SceneChangeParams p;
        p.progress = 0.5f;
        p.invert = c.invert ? 1 : 0;
        const Pixels frame = draw(SceneChange::kFirstWipe + horizontal, p);
        const Pixels& want = c.showsCurrent ? now : before;
        int wrong = 0;
        for (size_t i = 0; i < want.rgba.size(); ++i) wrong += std::abs(frame.rgba[i] - want.rgba[i]) > 0.01f;
        EXPECT_EQ(wrong, 0) << c.name;
    }
    resources.transitions = saved;
}

TEST(SceneChangeProgress, TheFirstFrameGivesOneOverTheLengthAndTheLastOne) {
    // Both ends count, so frames 10 to 39 are 30 frames and progress is (frame - 10 + 1) / 30: 1 /
    // 30 at frame 10, 15 / 30 at 24 and 30 / 30 at 39. Frame 60 would give more and is held at 1.
    EXPECT_FLOAT_EQ(SceneChange::progressAt(10, 10, 39), 1.0f / 30);
    EXPECT_FLOAT_EQ(SceneChange::progressAt(24, 10, 39), 0.5f);
    EXPECT_FLOAT_EQ(SceneChange::progressAt(39, 10, 39), 1.0f);
    EXPECT_FLOAT_EQ(SceneChange::progressAt(60, 10, 39), 1.0f);
}

// Through the worker: the layers below the scene change at the frame before
// it began, mixed with what they show now; a layer above draws over the mix.
class SceneChangeRender : public OutputFixture {
protected:
    SceneChangeCatalog changes;
};

TEST_F(SceneChangeRender, TheFrameBeforeTheObjectFadesIntoTheCurrentOne) {
    frameSize(kW, kH);
    // The picture on layer 0 changes between frames 9 and 10, exactly where the scene change
    // begins, so the frame before it and the current frame differ in every pixel.
    add(0, beforePicture(), Effect::VideoOutput::kName, 0, 9);
    add(0, currentPicture(), Effect::VideoOutput::kName, 10, 99);
    auto change = scene->createObject(SceneChange::kName, 1, 10, 19);
    Pixels above{2, 2, std::vector<float>(16, 1.0f)};
    auto top = add(2, above);
    // A 2 x 2 picture sits around the frame's centre at (16, 8), so -15 and -7 bring its centre to
    // (1, 1) and it covers columns and rows 0 and 1.
    setItem(output<Effect::VideoOutput>(*top).x, -15);  // the top left corner
    setItem(output<Effect::VideoOutput>(*top).y, -7);
    scene->update();
    const Pixels before = beforePicture(), now = currentPicture();
    struct Case {
        int32_t frame;
        float t;
    };
    // The scene change lasts ten frames, 10 to 19, so progress is (frame - 9) / 10: 0.1, 0.5 and
    // 1.
    for (const Case& c : {Case{10, 0.1f}, Case{14, 0.5f}, Case{19, 1.0f}}) {
        const Pixels frame = render(c.frame);
        ASSERT_EQ(frame.width, kW) << c.frame;
        int wrong = 0;
        for (int32_t y = 0; y < int32_t(kH); ++y)
            for (int32_t x = 0; x < int32_t(kW); ++x) {
                const bool covered = x < 2 && y < 2;
                for (int k = 0; k < 4; ++k) {
                    // The white square is on layer 2, above the scene change on layer 1, so it
                    // must come out at full strength whatever the progress.
                    const float want = covered ? 1.0f : at(before, x, y)[k] * (1 - c.t) + at(now, x, y)[k] * c.t;
                    // Here the count is of channels, not pixels, so one wrong pixel can add up to
                    // four.
                    if (std::abs(at(frame, x, y)[k] - want) > 0.01f && ++wrong <= 3)
                        ADD_FAILURE() << "frame " << c.frame << " at (" << x << ", " << y << ") channel " << k
                                      << ": got " << at(frame, x, y)[k] << ", want " << want;
                }
            }
        EXPECT_EQ(wrong, 0) << c.frame;
    }
}

// The frame before the scene change is drawn by the same group controls at
// that earlier frame: the members after the scene change still follow their
// group at the current one.
TEST_F(SceneChangeRender, MembersAfterTheSceneChangeFollowTheirGroupAtTheCurrentFrame) {
    // The item keeps a plain pointer to the movement, and the scene belongs to the fixture and
    // outlives the test body; a static object is still there when the scene goes.
    static const Effect::LinearMove linear;
    frameSize(kW, kH);
    auto group = scene->createObject(Effect::GroupControl::kName, 0, 0, 99);
    auto& g = dynamic_cast<Effect::GroupControl&>(*group->effects.front());
    g.x.movement = &linear;
    // The values run over frames 0 to 99, so the raw value grows by 9900 / 99 = 100 a frame, which
    // the check below expects to be one pixel.
    g.x.values = {0, 9900};  // X follows the frame number
    // The scene change sits between the group on layer 0 and the member on layer 3, so the member
    // is drawn after the group has also been used for frame 9.
    scene->createObject(SceneChange::kName, 2, 10, 19);
    add(3, Pixels{2, 2, std::vector<float>(16, 1.0f)});
    scene->update();
    for (const int32_t f : {12, 18}) {
        const Pixels frame = render(f);
        ASSERT_EQ(frame.width, kW) << f;
        // The 2 x 2 member at the frame centre moved right by the frame number.
        for (int32_t x = 0; x < int32_t(kW); ++x) {
            // At frame 12 the member covers columns 27 and 28. At frame 18 it would be at 33 and
            // 34, past the last column 31, so the whole row must be empty. A group left at frame 9
            // would put it at 24 and 25 and fail both frames.
            const bool covered = x == int32_t(kW) / 2 + f - 1 || x == int32_t(kW) / 2 + f;
            EXPECT_NEAR(at(frame, x, int32_t(kH) / 2)[3], covered ? 1 : 0, 0.01f) << "frame " << f << " x " << x;
        }
    }
}

}  // namespace
}  // namespace OutputTest
