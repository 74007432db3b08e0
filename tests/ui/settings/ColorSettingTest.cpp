// The colour setting panel: the circle's geometry and the colours at its
// points, the hue kept through black and greys, and the circle, palette and
// old-colour patch driven through the input router, each change one undo step.
#include "ui/settings/EffectColorSettingComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "ColourPanelFixture.h"
#include "SettingFixture.h"
#include "core/HookScope.h"
#include "edit/UndoService.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectService.h"
#include "effect/PaletteManager.h"
#include "platform/window/KeyMap.h"
#include "platform/window/Menu.h"
#include "ui/settings/EffectColorCircleControl.h"
#include "ui/settings/EffectColorPaletteControl.h"
#include "ui/settings/EffectColorPreviewControl.h"

namespace {

using namespace ColourPanelTest;

// Each expected geometry lists diameter, ring width, square size, square offset, then the origin's
// x and y. The offset is counted from the circle's own corner, so at 200x200 the square runs from
// 1 + 48 = 49 to 150.
TEST(ColorCircleGeometry, SizesGiveTheRingAndTheInscribedSquare) {
    struct Case {
        int32_t w, h;
        Circle::Geometry g;
    };
    // The smaller side sets the diameter and the circle is centred in the rest: at 300x200 it
    // stays 198, and originX becomes (300 - 198) / 2 = 51. The last rows pin that tiny or zero
    // sizes give zeros, not negative numbers.
    const Case cases[] = {
        {200, 200, {198, 24, 102, 48, 1, 1}},
        {300, 200, {198, 24, 102, 48, 51, 1}},
        {12, 12, {10, 1, 1, 4, 1, 1}},
        {10, 10, {0, 1, 0, 4, 5, 5}},  // the square comes out empty: nothing is drawn or hit
        {2, 2, {0, 0, 0, 0, 1, 1}},
        {0, 5, {0, 0, 0, 0, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const Circle::Geometry g = Circle::layout(c.w, c.h);
        EXPECT_EQ(g.diameter, c.g.diameter);
        EXPECT_EQ(g.ringWidth, c.g.ringWidth);
        EXPECT_EQ(g.squareSize, c.g.squareSize);
        EXPECT_EQ(g.squareOffset, c.g.squareOffset);
        EXPECT_EQ(g.originX, c.g.originX);
        EXPECT_EQ(g.originY, c.g.originY);
        // With a normal geometry the centre lies in the square, so None here shows that an empty
        // circle takes no hits.
        if (g.diameter == 0) EXPECT_EQ(Circle::partAt(g, c.w / 2, c.h / 2), Circle::None);
    }
}

TEST(ColorCircleGeometry, PointsHitTheRingOrTheSquareUpToEightPixelsOutside) {
    const Circle::Geometry g = Circle::layout(200, 200);  // centre 100,100; ring 75..99
    struct Case {
        int32_t x, y, part;
    };
    // The radius is 198 / 2 = 99, so x = 207 is 107 from the centre, the last hit at 8 outside.
    // The point 43,60 is about 69.6 from the centre, within reach of both the ring's inner edge at
    // 75 and the square's left edge at 49, and goes to the square.
    const Case cases[] = {
        {100 + 87, 100, Circle::Ring},   // the ring's middle
        {100 + 107, 100, Circle::Ring},  // 8 outside
        {100 + 108, 100, Circle::None},  // 9 outside, the square far
        {100 + 59, 100, Circle::Square},  // 8 right of the square
        {100 + 60, 100, Circle::None},   // 9 from both
        {43, 60, Circle::Square},        // as near the ring as the square: the square
        {100, 100, Circle::Square},
        {100, 100 - 90, Circle::Ring},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(Circle::partAt(g, c.x, c.y), c.part);
    }
}

// The angle is the hue at the top, and the hue grows by the degrees turned clockwise from there:
// with 60, the right side is 60 + 90 = 150 and the left 60 + 270 = 330. Picking and drawing are
// checked at the same points, so a click yields the colour seen under it.
TEST(ColorCircleGeometry, TheRingShowsTheReferenceHueAtTheTopAndGrowsClockwise) {
    const Circle::Geometry g = Circle::layout(200, 200);
    struct Case {
        int32_t angle;
        int32_t x, y;     // a point on the ring's middle, relative to the control
        float hueDegrees;  // picked there
        std::array<uint8_t, 4> pixel;  // drawn at the same place of the image (origin 1,1)
    };
    // Hues 150 and 330 both put one channel at 127.5, so the expected 127 and 128 also pin which
    // way each one rounds.
    const Case cases[] = {
        {60, 100, 13, 60, {255, 255, 0, 255}},     // top
        {60, 187, 100, 150, {0, 255, 127, 255}},   // right
        {60, 100, 187, 240, {0, 0, 255, 255}},     // bottom
        {60, 13, 100, 330, {255, 0, 128, 255}},    // left
        {0, 100, 13, 0, {255, 0, 0, 255}},
        {0, 187, 100, 90, {128, 255, 0, 255}},
        {360, 100, 13, 0, {255, 0, 0, 255}},  // as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " at " << c.x << "," << c.y);
        float hue = -1;
        ASSERT_TRUE(Circle::hueAt(g, c.angle, c.x, c.y, hue));
        EXPECT_NEAR(hue * 360, c.hueDegrees, 0.01);
        // ringPixel takes the row before the column, both relative to the image, hence y first and
        // the origin subtracted.
        EXPECT_EQ(Circle::ringPixel(g, c.angle, c.y - g.originY, c.x - g.originX), c.pixel);
    }
    float hue = -1;
    EXPECT_FALSE(Circle::hueAt(g, 60, 100, 100, hue)) << "the centre has no hue";
    // Outside the ring and at its very edge nothing is drawn.
    EXPECT_EQ(Circle::ringPixel(g, 60, 99, 99)[3], 0);
    // The fourth byte is alpha. Row 0 is the image's outermost row and must be transparent, while
    // row 99 - 87 = 12 is the ring's middle and opaque.
    EXPECT_EQ(Circle::ringPixel(g, 60, 0, 99)[3], 0);
    EXPECT_EQ(Circle::ringPixel(g, 60, 99 - 87, 99)[3], 255);
}

// Saturation grows to the right and value falls downwards. The divisor is 101, one less than the
// 102 pixels, so that the last pixel at 150 gives exactly 1; x = 100 gives (100 - 49) / 101.
// Points beyond the square are clamped to its edges.
TEST(ColorCircleGeometry, TheSquarePinsSaturationAndValueAtItsEdges) {
    const Circle::Geometry g = Circle::layout(200, 200);  // square 49..150, 102 pixels
    struct Case {
        int32_t x, y;
        float s, v;
    };
    const Case cases[] = {
        {49, 49, 0, 1}, {150, 49, 1, 1}, {49, 150, 0, 0}, {150, 150, 1, 0},
        {0, 0, 0, 1},   {400, 400, 1, 0}, {100, 100, 51.0f / 101, 1 - 51.0f / 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        float s = -1, v = -1;
        Circle::squareAt(g, c.x, c.y, s, v);
        EXPECT_FLOAT_EQ(s, c.s);
        EXPECT_FLOAT_EQ(v, c.v);
    }
}

// Black has neither hue nor saturation and a grey has no hue, so the panel must keep its own
// values instead of deriving them from red, green and blue.
TEST_F(ColourPanel, HueAndSaturationSurviveBlackAndGreys) {
    struct Step {
        const char* what;
        bool fromHsv;
        Media::ColorRgba rgb;  // the red/green/blue side
        float h, s, v;         // the hue/saturation/value side, or the expected result
    };
    // The order matters, as each step starts from the state the one before left. The 0.001 step is
    // below 1/255, about 0.0039; if it were converted, the near grey would turn the kept hue of 30
    // degrees into 0.
    const Step steps[] = {
        {"orange", false, {1, 0.5f, 0, 1}, 30.0f / 360, 1, 1},
        {"black keeps hue and saturation", false, {0, 0, 0, 1}, 30.0f / 360, 1, 0},
        {"value back up", true, {}, 30.0f / 360, 1, 0.5f},
        {"a grey keeps the hue", false, {0.4f, 0.4f, 0.4f, 1}, 30.0f / 360, 0, 0.4f},
        {"below one byte step: nothing", false, {0.4f + 0.001f, 0.4f, 0.4f, 1}, 30.0f / 360, 0, 0.4f},
        {"blue", false, {0, 0, 1, 1}, 240.0f / 360, 1, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.fromHsv)
            panel->setHsv(step.h, step.s, step.v);
        else
            panel->setColor(step.rgb);
        EXPECT_NEAR(panel->hue, step.h, 1e-5);
        EXPECT_NEAR(panel->saturation, step.s, 1e-5);
        EXPECT_NEAR(panel->value, step.v, 1e-5);
    }
    EXPECT_EQ(panel->color.b, 1.0f);
}

// The item must follow the press and the moves at once, yet the whole gesture up to the release
// adds a single record.
TEST_F(ColourPanel, ADragOnTheRingIsOneUndoStep) {
    bind();
    EXPECT_EQ(panel->hue, 0.0f);
    const size_t before = records();
    // Reference hue 60 at the top: the right side is 150, the bottom 240.
    driver.run({onCircle(Input::Move, 1, 0), onCircle(Input::Press, 1, 0)});
    // Hue 150 is full green with blue at 127.5, stored as 128.
    EXPECT_EQ(item(), (std::array<int, 3>{0, 255, 128}));
    // The first move goes about 1.3 middle radii out, past the ring's outer edge. The drag goes on
    // there, and the release at the bottom decides the final colour.
    driver.run({onCircle(Input::Move, 0.2f, 1.3f), onCircle(Input::Move, 0, 1), onCircle(Input::Release, 0, 1)});
    EXPECT_EQ(item(), (std::array<int, 3>{0, 0, 255}));
    // The driven points are rounded to whole pixels, so the picked angle is only near 240.
    EXPECT_NEAR(panel->hue * 360, 240, 0.5);
    ASSERT_EQ(records(), before + 1);
    EXPECT_FALSE(Undo::UndoService::get()->recording);

    ASSERT_TRUE(Undo::UndoService::get()->undo());
    EXPECT_EQ(item(), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(panel->color.r, 1.0f) << "the panel follows the undone item";
    EXPECT_EQ(panel->hue, 0.0f);
}

// The earlier edit gives the history a step of its own, so the final undo can tell a cleanly
// cancelled drag from one that left a record or removed one too many.
TEST_F(ColourPanel, EscapePutsTheColourOfThePressBackAndLeavesTheHistoryAsBeforeIt) {
    bind();
    // The earlier edit: the ring's bottom.
    driver.run({onCircle(Input::Move, 0, 1), onCircle(Input::Press, 0, 1), onCircle(Input::Release, 0, 1)});
    ASSERT_EQ(item(), (std::array<int, 3>{0, 0, 255}));
    const size_t before = records();
    // There is no release here: the button is still held when Escape arrives.
    driver.run({onCircle(Input::Move, 1, 0), onCircle(Input::Press, 1, 0), onCircle(Input::Move, 0.2f, -1.3f)});
    ASSERT_NE(item(), (std::array<int, 3>{0, 0, 255})) << "the press and the drag changed the colour";
    Window::WindowMouseService& router = *Window::WindowMouseService::get();
    EXPECT_TRUE(router.dispatch(router.window, Platform::window::kWmKeyDown, Platform::window::kVkEscape, 0));
    EXPECT_EQ(item(), (std::array<int, 3>{0, 0, 255})) << "Escape put it back";
    EXPECT_NEAR(panel->color.b, 1.0f, 1e-6) << "the panel shows the colour of the press";
    // The left side would give hue 330, a pink, if the cancelled drag still followed the pointer.
    driver.run({onCircle(Input::Move, -1, 0), onCircle(Input::Release, -1, 0)});
    EXPECT_EQ(item(), (std::array<int, 3>{0, 0, 255})) << "the moves and the release after Escape changed it";
    EXPECT_EQ(records(), before) << "the drag left no undo step";
    EXPECT_FALSE(Undo::UndoService::get()->recording);
    ASSERT_TRUE(Undo::UndoService::get()->undo());
    EXPECT_EQ(item(), (std::array<int, 3>{255, 0, 0})) << "the undo takes back the edit before the drag";
}

// Points three radii out are far beyond the square, so the drags end pinned at its corners: top
// left is white, bottom right is black with saturation 1.
TEST_F(ColourPanel, TheSquarePinsAtItsEdgesAndTheRingTurnsTheHueOfBlack) {
    bind();
    const size_t before = records();
    driver.run({onCircle(Input::Move, 0, 0), onCircle(Input::Press, 0, 0), onCircle(Input::Move, -3, -3),
                onCircle(Input::Release, -3, -3)});
    EXPECT_EQ(item(), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(panel->saturation, 0.0f);
    EXPECT_EQ(panel->value, 1.0f);
    driver.run({onCircle(Input::Move, 0, 0), onCircle(Input::Press, 0, 0), onCircle(Input::Move, 3, 3),
                onCircle(Input::Release, 3, 3)});
    EXPECT_EQ(item(), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(panel->saturation, 1.0f);
    EXPECT_EQ(records(), before + 2);

    // Black stays black while the ring turns the hue; the unchanged item records nothing.
    driver.run({onCircle(Input::Move, 0, 1), onCircle(Input::Press, 0, 1), onCircle(Input::Move, -1, 0),
                onCircle(Input::Release, -1, 0)});
    // The left side is 60 + 270 = 330. The hue lives in the panel alone here, since every hue of
    // black gives the same item colour.
    EXPECT_NEAR(panel->hue * 360, 330, 0.5);
    EXPECT_EQ(item(), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(records(), before + 2);
    // The queued drawing has to run first, because cachedHue is compared with the hue only after
    // the square was painted again.
    ASSERT_TRUE(TestSupport::RouterDriver::drawQueued());
    EXPECT_EQ(panel->circle().cachedHue, panel->hue) << "the square was drawn again for the new hue";
}

TEST_F(ColourPanel, ASwatchSetsTheItemInOneStepOrOnlyThePanelWhenUnbound) {
    bind();
    const size_t before = records();
    // Swatches lie in rows of eight, so 16 is the first of the third row and 40 below is the first
    // of the sixth.
    driver.run({onSwatch(Input::Move, 16), onSwatch(Input::Press, 16), onSwatch(Input::Release, 16)});
    EXPECT_EQ(item(), (std::array<int, 3>{255, 255, 0})) << "the default palette's yellow";
    ASSERT_EQ(records(), before + 1);
    ASSERT_TRUE(Undo::UndoService::get()->undo());
    EXPECT_EQ(item(), (std::array<int, 3>{255, 0, 0}));

    panel->setFocusObject(nullptr);  // the focus left: unbound
    driver.run({onSwatch(Input::Move, 40), onSwatch(Input::Press, 40), onSwatch(Input::Release, 40)});
    EXPECT_EQ(panel->color.b, 1.0f);
    EXPECT_EQ(panel->color.r, 0.0f);
    EXPECT_EQ(item(), (std::array<int, 3>{255, 0, 0}));
    EXPECT_TRUE(Undo::UndoService::get()->canRedo()) << "no new step took the redo away";
}

// The old-colour patch exchanges the current and the old colour, so undo has to restore the item
// and the panel's old colour together.
TEST_F(ColourPanel, TheOldColourSwapsInOneStepThatRestoresBothColours) {
    bind();
    // Nothing to swap while both are the same.
    const size_t before = records();
    driver.run({onOldColour(Input::Move), onOldColour(Input::Press), onOldColour(Input::Release)});
    EXPECT_EQ(records(), before);

    driver.run({onSwatch(Input::Move, 16), onSwatch(Input::Press, 16), onSwatch(Input::Release, 16)});
    ASSERT_EQ(item(), (std::array<int, 3>{255, 255, 0}));
    driver.run({onOldColour(Input::Move), onOldColour(Input::Press), onOldColour(Input::Release)});
    EXPECT_EQ(item(), (std::array<int, 3>{255, 0, 0}));
    // Green tells the two colours apart: yellow has 1 and red has 0, so the old colour is now the
    // yellow.
    EXPECT_EQ(panel->oldColor.g, 1.0f);
    ASSERT_EQ(records(), before + 2);
    // The swap's record holds two entries, which lets the single undo below bring back both sides.
    EXPECT_EQ(Undo::UndoService::get()->history()->records.front().items.size(), 2u);

    ASSERT_TRUE(Undo::UndoService::get()->undo());
    EXPECT_EQ(item(), (std::array<int, 3>{255, 255, 0}));
    EXPECT_EQ(panel->color.g, 1.0f);
    EXPECT_EQ(panel->oldColor.g, 0.0f) << "the old colour is red again";
    EXPECT_EQ(panel->oldColor.r, 1.0f);
}

TEST_F(ColourPanel, ARegisteredSwatchIsSavedToItsFileAndReadBack) {
    bind();
    // Whole bytes divided by 255 convert back to the same bytes, so the swatch must be saved as
    // exactly 123456.
    panel->setColor({0x12 / 255.0f, 0x34 / 255.0f, 0x56 / 255.0f, 1});
    driver.run({onSwatch(Input::Move, 9)});
    // The answer has to be set before the context menu message, as the popup is answered while
    // that message is dispatched.
    answerMenu("現在の色を登録");
    const RouterStep at = onSwatch(Input::Move, 9);
    W::Point screen{at.x, at.y};
    Window::WindowMouseService* router = Window::WindowMouseService::get();
    // The context menu message carries screen coordinates, whereas the driver's points are
    // relative to the window.
    ASSERT_TRUE(W::clientToScreen(router->window, screen));
    router->dispatch(router->window, W::kWmContextMenu, 0, W::makeLParam(screen.x, screen.y));
    EXPECT_EQ(panel->palette().hoverIndex, -1) << "the menu closed and took the hover mark";

    // Binary mode keeps the line ends as written, so the search below can check for \r\n.
    std::ifstream file(appData() / "Default" / "default.palette", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // The line breaks on both sides tie the match to the whole line of swatch 9; an entry such as
    // 19=123456 would not pass.
    EXPECT_NE(text.str().find("\r\n9=123456\r\n"), std::string::npos) << text.str();
    // After the reload the palette is chosen by name again, so the colour checked next comes from
    // the file and not from the earlier edit in memory.
    Effect::PaletteManager::get()->loadPalettes();
    panel->palette().setPalette(L"default");
    EXPECT_EQ(Media::rgbToText(Media::rgbToBytes(panel->palette().palette->colors[9].color.r,
                                                 panel->palette().palette->colors[9].color.g,
                                                 panel->palette().palette->colors[9].color.b)),
              L"123456");
    EXPECT_EQ(panel->selectPalette, L"default");
    panel->palette().setPalette(L"no such palette");
    EXPECT_EQ(panel->selectPalette, L"default") << "an unknown name shows the first palette";
}

}  // namespace
