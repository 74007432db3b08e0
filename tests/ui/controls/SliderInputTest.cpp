// The slider input and the button input driven through the input router: the
// numbers a range gives, the drag rates, a table of drags and wheel steps with
// the values and texts they leave, the editor a click opens, and the button
// input's pattern.
#include "ui/controls/SliderInputControl.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/Menu.h"
#include "ui/controls/ButtonInputControl.h"
#include "ui/controls/EditFixture.h"

namespace {

namespace W = Platform::window;
using Control::ButtonInputControl;
using Control::SliderInputControl;
using TestSupport::Input;
using TestSupport::RouterStep;

// Fixture with one slider whose three callbacks write to a common log, so that tests can check the
// order of begin, values and end as well as the values themselves.
class SliderInputs : public EditWindow {
protected:
    void SetUp() override {
        EditWindow::SetUp();
        slider = std::make_unique<SliderInputControl>(container, 10, 10, 300, 24);
        container.updateChildLayout();
        slider->beginAction = [this](SliderInputControl&) { log.push_back("begin"); };
        // The slider's value is a whole number of steps, not the number shown: 3.00 at a scale of
        // 100 is logged as "300".
        slider->changeAction = [this](SliderInputControl& s) { log.push_back(std::to_string(s.value)); };
        slider->endAction = [this](SliderInputControl&) { log.push_back("end"); };
    }
    void TearDown() override {
        slider.reset();
        EditWindow::TearDown();
    }
    // Lays the slider out at the width (its visible width sets the drag rate).
    void width(int32_t w) {
        slider->layoutW = w;
        container.updateChildLayout();
    }
    // A step at the centre of the slider's face, moved dx pixels sideways. The rectangle is read
    // at the call, so it follows an earlier change of width.
    RouterStep face(Input input, int32_t dx = 0) const {
        const Window::MouseRect& r = slider->sliderButton.fullRect;
        return {input, r.x + r.w / 2 + dx, r.y + r.h / 2, 0};
    }
    // Returns the log and leaves it empty, so a call whose result is dropped serves to clear it.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    std::unique_ptr<SliderInputControl> slider;
    std::vector<std::string> log;
};

TEST_F(SliderInputs, ARangeGivesStepsScaleDecimalsAndTheText) {
    // The scale is the number of steps in 1, and everything is kept in steps: with a step of 0.01,
    // 0.5 becomes 50 and the range -100..100 becomes -10000..10000. The decimals follow the step.
    // -0.007 checks that the sign survives when the whole part is zero. For 250 in 0..100 the
    // default keeps 250 although the text is clamped to 100.
    const struct {
        double value, minimum, maximum, step;
        int32_t defaultValue, lowest, highest, scale, decimals;
        const wchar_t* text;
    } cases[] = {
        {0.5, -100, 100, 0.01, 50, -10000, 10000, 100, 2, L"0.50"},
        {-0.007, -1, 1, 0.001, -7, -1000, 1000, 1000, 3, L"-0.007"},
        {-123.4, -1000, 1000, 0.1, -1234, -10000, 10000, 10, 1, L"-123.4"},
        {42, 0, 100, 1, 42, 0, 100, 1, 0, L"42"},
        {250, 0, 100, 1, 250, 0, 100, 1, 0, L"100"},  // shown clamped to the maximum
        {0.05, 0, 1, 0.01, 5, 0, 100, 100, 2, L"0.05"},
    };
    for (const auto& c : cases) {
        slider->setRange(c.value, c.minimum, c.maximum, c.step);
        EXPECT_EQ(c.defaultValue, slider->defaultValue) << c.value;
        EXPECT_EQ(c.lowest, slider->minimum) << c.value;
        EXPECT_EQ(c.highest, slider->maximum) << c.value;
        EXPECT_EQ(c.scale, slider->scale) << c.value;
        EXPECT_EQ(c.decimals, slider->decimals) << c.value;
        EXPECT_EQ(c.text, slider->valueText) << c.value;
        EXPECT_EQ(c.text, slider->sliderEdit.text) << c.value;
    }
    EXPECT_TRUE(take().empty()) << "showing a value tells nobody";
    slider->zeroText = L"none";
    slider->setRange(0, -1, 1, 1);
    slider->updateValueText();
    EXPECT_EQ(L"", slider->valueText) << "the face shows the zero text instead";
}

TEST_F(SliderInputs, TheDragRateFollowsTheScaleRangeAndWidth) {
    // The speed is the range in steps divided by the visible width: 20000 steps over 200 pixels
    // make 100. It is capped at ten times the scale, so the last row, which would reach 1000000,
    // is held at 10 * 100 = 1000. The coarse and fine steps are powers of ten no larger than the
    // scale, and at least 1.
    const struct {
        double minimum, maximum, step;
        int32_t width;
        float speed;
        int32_t coarse, fine;
    } cases[] = {
        {-100, 100, 0.01, 200, 100.0f, 100, 10},
        {0, 1000, 1, 200, 5.0f, 1, 1},
        {0, 100000, 1, 200, 10.0f, 1, 1},     // at most ten steps of the scale per pixel
        {0, 10, 0.01, 100, 10.0f, 10, 1},      // 1000 steps over 100 pixels
        {-1e6, 1e6, 0.01, 200, 1000.0f, 100, 100},
    };
    for (const auto& c : cases) {
        width(c.width);
        slider->setRange(0, c.minimum, c.maximum, c.step);
        EXPECT_EQ(c.width, slider->visibleRect.w);
        EXPECT_FLOAT_EQ(c.speed, slider->dragSpeed) << c.maximum << " " << c.step;
        EXPECT_EQ(c.coarse, slider->coarseStep) << c.maximum << " " << c.step;
        EXPECT_EQ(c.fine, slider->fineStep) << c.maximum << " " << c.step;
    }
}

TEST_F(SliderInputs, DragsAndWheelStepsLeaveTheseValuesAndTexts) {
    // Each case: the range, the drag (pixels, Shift held) or wheel notches
    // (in the editor a click opened, on a typed text), and what is left.
    struct Case {
        const char* name;
        double minimum, maximum, step;
        std::vector<int32_t> moves;  // pointer offsets from the press point
        bool shift;
        int32_t value;
        const wchar_t* text;
    };
    // At a width of 200 the range -100..100 by 0.01 moves 100 steps a pixel, or 10 with Shift. The
    // distance counts from the press point and is not summed up, so 5 followed by -2 ends at -200.
    // 150 pixels would be 15000 and stop at 10000. With 0..1000 by 0.1 a pixel is 50 steps, so 7
    // pixels give 350; by 1 it is 5 steps, so 9 pixels give 45.
    const Case cases[] = {
        {"three pixels at 100 steps a pixel", -100, 100, 0.01, {3}, false, 300, L"3.00"},
        {"three pixels with Shift at 10", -100, 100, 0.01, {3}, true, 30, L"0.30"},
        {"back and forth ends where the pointer is", -100, 100, 0.01, {5, -2}, false, -200, L"-2.00"},
        {"clamped at the maximum", -100, 100, 0.01, {150}, false, 10000, L"100.00"},
        {"clamped at the minimum", -100, 100, 0.01, {-150}, false, -10000, L"-100.00"},
        {"coarse steps cut towards zero", 0, 1000, 0.1, {7}, false, 350, L"35.0"},
        {"one step a pixel", 0, 1000, 1, {7, 9}, false, 45, L"45"},
    };
    width(200);
    for (const Case& c : cases) {
        slider->setRange(0, c.minimum, c.maximum, c.step);
        // Drops what the log still holds, so that the checks on its first and last entries see
        // this drag alone.
        take();
        // Shift goes down before the press and comes up after the release, so the whole drag runs
        // at one rate.
        hold(W::kVkShift, c.shift);
        driver.send(face(Input::Press));
        for (int32_t dx : c.moves) driver.send(face(Input::Move, dx));
        driver.send(face(Input::Release, c.moves.back()));
        hold(W::kVkShift, false);
        EXPECT_EQ(c.value, slider->value) << c.name;
        EXPECT_EQ(c.text, slider->valueText) << c.name;
        EXPECT_EQ(c.text, slider->sliderEdit.text) << c.name;
        EXPECT_FALSE(slider->sliderEdit.visible) << c.name << ": a drag opens no editor";
        const std::vector<std::string> told = take();
        // A drag tells at least begin, one value and end. This has to hold before the entry next
        // to the last is read below.
        ASSERT_GE(told.size(), 3u) << c.name;
        EXPECT_EQ("begin", told.front()) << c.name;
        EXPECT_EQ("end", told.back()) << c.name;
        // The last value told must be the one the slider is left with, or an owner that follows
        // the callbacks would end up with a stale number.
        EXPECT_EQ(std::to_string(c.value), told[told.size() - 2]) << c.name;
    }

    // Wheel notches over the editor on a typed text: away from the user one
    // step down, towards the user one step up (scale 10).
    const struct {
        const char16_t* typed;
        int32_t delta;
        int32_t value;
        const wchar_t* text;
    } wheels[] = {
        {u"12.5", 120, 124, L"12.4"},
        {u"12.5", -120, 126, L"12.6"},
        {u"-3", 240, -31, L"-3.1"},
        {u"999", -120, 1000, L"100.0"},  // clamped
    };
    slider->setRange(0, -100, 100, 0.1);
    for (const auto& w : wheels) {
        // A press and release without a move in between is a click and opens the editor. Its text
        // is selected as a whole, so what is typed next replaces it.
        driver.send(face(Input::Press));
        driver.send(face(Input::Release));
        ASSERT_TRUE(slider->sliderEdit.focused);
        type(w.typed);
        driver.send({Input::Wheel, slider->sliderEdit.fullRect.x + 5, slider->sliderEdit.fullRect.y + 5, w.delta});
        EXPECT_EQ(w.value, slider->value) << w.delta;
        EXPECT_EQ(w.text, slider->valueText);
        EXPECT_EQ(w.text, slider->sliderEdit.text) << "the editor shows the stepped value";
        // Return closes the editor, so the next pass can click the face again.
        key(W::kVkReturn);
        EXPECT_FALSE(slider->sliderEdit.visible);
    }
}

TEST_F(SliderInputs, ShiftOrAnArrowInTheMiddleOfADragGoesOnFromTheValueReached) {
    width(200);
    // This range at 200 pixels moves 100 steps a pixel, and 10 with Shift held.
    slider->setRange(0, -100, 100, 0.01);
    driver.run({face(Input::Press), face(Input::Move, 3)});
    EXPECT_EQ(300, slider->value);
    hold(W::kVkShift, true);
    // The first move after Shift changes only sets a new anchor: the 300 reached at pixel 3 now
    // belongs to pixel 5. From there two pixels add 2 * 10.
    driver.send(face(Input::Move, 5));
    EXPECT_EQ(300, slider->value) << "no jump where Shift went down";
    driver.send(face(Input::Move, 7));
    EXPECT_EQ(320, slider->value) << "two pixels at the fine rate";
    hold(W::kVkShift, false);
    // An arrow key moves the value by one step while the button is still down, and the drag
    // carries on from the result: 320 becomes 319, then one coarse pixel leads to 419.
    EXPECT_TRUE(key(W::kVkLeft));
    EXPECT_EQ(319, slider->value);
    driver.send(face(Input::Move, 8));
    EXPECT_EQ(319, slider->value) << "Shift up: re-anchored where the pointer is, the arrow's step kept";
    driver.send(face(Input::Move, 9));
    EXPECT_EQ(419, slider->value) << "one pixel at the coarse rate again";
    driver.send(face(Input::Release, 9));
    const std::vector<std::string> told = take();
    EXPECT_EQ("begin", told.front());
    EXPECT_EQ("end", told.back());
    // Changing the rate and using the arrow key do not open a gesture of their own, so an owner
    // that groups changes between begin and end gets a single group.
    EXPECT_EQ(1, std::count(told.begin(), told.end(), "begin"));
}

TEST_F(SliderInputs, AClickOpensTheEditorWhichTakesOnlyNumbers) {
    // With a step of 0.1 the default of 1.5 is 15 steps.
    slider->setRange(1.5, -10, 10, 0.1);
    driver.run({face(Input::Press), face(Input::Release)});
    ASSERT_TRUE(slider->sliderEdit.visible);
    EXPECT_FALSE(slider->sliderButton.visible);
    EXPECT_TRUE(slider->sliderEdit.focused);
    EXPECT_EQ(L"1.5", slider->sliderEdit.selectedText()) << "the whole text selected";
    EXPECT_EQ(3, slider->sliderEdit.caret);
    EXPECT_FALSE(router().imeState.associated) << "numbers are typed without the input method";
    // The log is emptied with the editor already open, yet the list expected at the end starts
    // with "begin": it is told between here and the first typed value.
    take();
    type(u"x7.25");
    EXPECT_EQ(L"7.25", slider->sliderEdit.text) << "the letter is filtered out";
    EXPECT_EQ(73, slider->value) << "7.25 tenths: nearest, halves away from zero";
    // The text shrinks to 7.2, then 7., then 7, then nothing. 7. and 7 are the same 70 steps, so
    // 70 is told once on the way down before the default of 15 returns.
    type(u"\b\b\b\b");
    EXPECT_EQ(L"", slider->sliderEdit.text);
    EXPECT_EQ(15, slider->value) << "an empty text restores the default";
    type(u"-");
    EXPECT_EQ(15, slider->value) << "a lone sign changes nothing";
    // After the sign, the first 9 makes -9, or -90 steps. The second makes -99, which is -990
    // steps and is held at -100.
    type(u"99");
    EXPECT_EQ(-100, slider->value) << "clamped to the minimum";
    // Escape closes the editor but does not bring the earlier value back: the face shows the
    // clamped -10.0.
    key(W::kVkEscape);
    EXPECT_FALSE(slider->sliderEdit.visible);
    EXPECT_TRUE(slider->sliderButton.visible);
    EXPECT_EQ(L"-10.0", slider->valueText);
    // The value follows every keystroke that changes it; one gesture from the opening to the closing.
    EXPECT_EQ((std::vector<std::string>{"begin", "70", "72", "73", "72", "70", "15", "-90", "-100", "end"}), take());
}

// The open editor of a number takes the right button: a right click in it
// shows the editor's own menu, here with the whole text selected.
TEST_F(SliderInputs, ARightClickInTheOpenEditorShowsItsMenu) {
    slider->setRange(1.5, -10, 10, 0.1);
    driver.run({face(Input::Press), face(Input::Release)});
    ASSERT_TRUE(slider->sliderEdit.focused);
    std::vector<std::string> offered;
    // Notes the labels of the menu and returns 0, so that no item is carried out.
    W::setMenuAnswerHook([&](W::MenuHandle menu, const W::Point&) -> uint32_t {
        for (int32_t i = 0; i < W::getMenuItemCount(menu); ++i) {
            std::string label;
            W::getMenuStringAt(menu, i, label);
            offered.push_back(label);
        }
        return 0;
    });
    const RouterStep p = at(Input::Press, slider->sliderEdit, 1);
    // The right button is sent to the router as window messages. The press carries the button's
    // flag, while the release carries none because the button is up by then.
    router().dispatch(router().window, W::kWmRButtonDown, W::kMkRButton, W::makeLParam(p.x, p.y));
    router().dispatch(router().window, W::kWmRButtonUp, 0, W::makeLParam(p.x, p.y));
    // Removed while the list it refers to still exists.
    W::setMenuAnswerHook({});
    EXPECT_EQ((std::vector<std::string>{"切り取り", "コピー", "貼り付け", "削除"}), offered);
}

TEST_F(SliderInputs, MinusAndPlusStepAndNarrowSlidersHideThem) {
    slider->setRange(5, 0, 6, 1);
    ASSERT_TRUE(slider->plusButton.visible);
    const Window::MouseRect& plus = slider->plusButton.fullRect;
    // A button is half as wide as the slider is high, here 12 pixels, and the plus button sits
    // flush with the right edge.
    EXPECT_EQ(slider->fullRect.h / 2, plus.w);
    EXPECT_EQ(slider->fullRect.x + slider->fullRect.w - plus.w, plus.x);
    // The first click goes from 5 to the maximum of 6. The other two change nothing, so they log
    // begin and end with no value in between.
    for (int i = 0; i < 3; ++i) {
        driver.send({Input::Press, plus.x + 3, plus.y + 3, 0});
        driver.send({Input::Release, plus.x + 3, plus.y + 3, 0});
    }
    EXPECT_EQ(6, slider->value);
    const Window::MouseRect& minus = slider->minusButton.fullRect;
    driver.send({Input::Press, minus.x + 3, minus.y + 3, 0});
    driver.send({Input::Release, minus.x + 3, minus.y + 3, 0});
    EXPECT_EQ(5, slider->value);
    EXPECT_EQ((std::vector<std::string>{"begin", "6", "end", "begin", "end", "begin", "end", "begin", "5", "end"}),
              take());
    // Narrower than the widest number and its buttons: buttons hidden, the face fills it.
    width(slider->editTextWidth + slider->fullRect.h - 1);
    EXPECT_FALSE(slider->minusButton.visible);
    EXPECT_EQ(slider->fullRect.w, slider->sliderButton.fullRect.w);
    slider->alwaysShowButtons = true;
    // Setting the flag does not move anything by itself; procMove lays the slider out again with
    // the flag taken into account.
    slider->procMove();
    EXPECT_TRUE(slider->minusButton.visible);
}

TEST_F(SliderInputs, TheFaceShowsMarksAtRestAndTheSliderCursorWhilePressed) {
    slider->setRange(25, 0, 100, 1);
    slider->startMark = slider->endMark = true;
    slider->showSliderCursor = true;
    slider->sliderButton.invalidate();
    ASSERT_TRUE(TestSupport::RouterDriver::drawQueued());
    // Masks off the top byte, so that just the three colour channels are compared.
    const auto pixel = [&](int32_t x, int32_t y) { return service->target->pixel(x, y) & 0xFFFFFFu; };
    const Window::MouseRect& f = slider->sliderButton.fullRect;
    const int32_t y = f.y + 2;
    EXPECT_EQ(0xc0c0c0u, pixel(f.x, y)) << "the start mark";
    EXPECT_EQ(0x303030u, pixel(f.x + 2, y)) << "the gap in it";
    EXPECT_EQ(0xc0c0c0u, pixel(f.x + 3, y));
    EXPECT_EQ(0xc0c0c0u, pixel(f.x + f.w - 1, y)) << "the end mark";
    // The value is a quarter of the range, so this is near the place where the cursor bar appears
    // once the face is pressed. At rest the plain body has to show there.
    EXPECT_EQ(0x303030u, pixel(f.x + f.w / 4, y)) << "the body at rest";
    // Pressed: the pressed body and the cursor bar at the value's place.
    driver.send(face(Input::Press));
    ASSERT_TRUE(TestSupport::RouterDriver::drawQueued());
    // The cursor bar travels over the face's width less 4 pixels, and 25 of 100 puts it a quarter
    // of the way along. One pixel further on is still inside the bar, while 8 pixels on is past
    // it.
    const int32_t at = static_cast<int32_t>(std::lround(25.0 * double(f.w - 4) / 100.0));
    EXPECT_EQ(0xe0a000u, pixel(f.x + at + 1, y)) << "the slider cursor";
    EXPECT_EQ(0x606060u, pixel(f.x + at + 8, y)) << "the pressed body";
    driver.send(face(Input::Release));
    // The release ended a click and so opened the editor; Escape closes it, which brings the face
    // back for the check of its disabled look.
    key(W::kVkEscape);
    // A disabled face is only the grouping colour.
    slider->sliderButton.enabled = false;
    slider->sliderButton.invalidate();
    ASSERT_TRUE(TestSupport::RouterDriver::drawQueued());
    EXPECT_EQ(0x182838u, pixel(f.x + f.w / 2, f.y + f.h / 2));
}

class ButtonInputs : public EditWindow {
protected:
    void SetUp() override {
        EditWindow::SetUp();
        input = std::make_unique<ButtonInputControl>(container, 10, 10, 120, 24);
        container.updateChildLayout();
        // Accepts six digits or letters, or nothing at all. Any other text has no match, and then
        // the default or the value already there is used, depending on how the text came in.
        input->setPattern(L"^([0-9a-zA-Z]{6}|)$");
        input->defaultText = L"ffffff";
        input->changeAction = [this](ButtonInputControl& b) { told.push_back(b.valueText); };
        input->beginAction = [this](ButtonInputControl&) { told.push_back(L"begin"); };
        input->endAction = [this](ButtonInputControl&) { told.push_back(L"end"); };
    }
    void TearDown() override {
        input.reset();
        EditWindow::TearDown();
    }
    std::unique_ptr<ButtonInputControl> input;
    std::vector<std::wstring> told;
};

TEST_F(ButtonInputs, ThePatternPicksTheValueAndTheDefaultStandsIn) {
    input->setText(L"12ab9F", true, false);
    EXPECT_EQ(L"12ab9F", input->valueText);
    EXPECT_EQ(L"12ab9F", input->edit.text);
    // Three characters do not match, so a text set from outside gives way to the default. Neither
    // call tells the owner anything, as the empty log confirms.
    input->setText(L"abc", true, false);
    EXPECT_EQ(L"ffffff", input->valueText);
    EXPECT_TRUE(told.empty());

    // Pressed: the editor opens on the value, with the input method on.
    input->setText(L"102030", true, false);
    driver.send({Input::Press, input->fullRect.x + 20, input->fullRect.y + 10, 0});
    driver.send({Input::Release, input->fullRect.x + 20, input->fullRect.y + 10, 0});
    ASSERT_TRUE(input->edit.visible);
    EXPECT_TRUE(input->edit.focused);
    EXPECT_TRUE(router().imeState.associated);
    EXPECT_EQ(L"102030", input->edit.selectedText());
    // Emptied: first the default, then the empty match.
    type(u"\b");
    EXPECT_EQ((std::vector<std::wstring>{L"begin", L"ffffff", L""}), told);
    EXPECT_EQ(L"", input->valueText);
    told.clear();
    // Typed text that does not match is treated differently from text that was set: the value
    // stays as it is and no default steps in. The change is told once, when the sixth character
    // completes the match.
    type(u"a0b");
    EXPECT_TRUE(told.empty()) << "a partial code leaves the value";
    type(u"1c2");
    EXPECT_EQ((std::vector<std::wstring>{L"a0b1c2"}), told);
    key(W::kVkReturn);
    EXPECT_FALSE(input->edit.visible);
    EXPECT_TRUE(input->face.visible);
    EXPECT_EQ(L"a0b1c2", input->valueText);
    EXPECT_EQ(L"end", told.back());
}

}  // namespace
