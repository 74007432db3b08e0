// The buttons driven through the input router: each acts when the left
// button goes down, keeps acting when released elsewhere, takes no press
// while disabled; the check, wheel, text-icon and repeat buttons add their
// own gestures; a button asks to be drawn and is drawn once per pass.
#include "ui/controls/ButtonControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/controls/BitmapButtonControl.h"
#include "ui/controls/CheckBitmapButtonControl.h"
#include "ui/controls/CheckTextButtonControl.h"
#include "ui/controls/IconButtonControl.h"
#include "ui/controls/PaintQueue.h"
#include "ui/controls/RepeatClickButtonControl.h"
#include "ui/controls/TextButtonControl.h"
#include "ui/controls/TextButtonWheelControl.h"
#include "ui/controls/TextIconButtonControl.h"
#include "platform/window/DialogWindow.h"
#include "platform/window/FileDialog.h"
#include "platform/window/MessageBox.h"
#include "core/SettingService.h"
#include "ui/controls/ZoomGaugeControl.h"
#include "ui/framework/ToolTips.h"
#include "ui/controls/ControlFixture.h"

namespace {

using TestSupport::Input;
using TestSupport::RouterStep;

// Fixture for the tests below. The container the controls are built in, the driver that sends
// pointer steps and the service whose window owns the modal questions are inherited from
// ControlWindow.
class Buttons : public ControlWindow {
protected:
    // The button's centre in client pixels, moved by (dx, dy).
    static RouterStep at(Input input, const Window::WindowControl& c, int32_t dx = 0, int32_t dy = 0) {
        // The halves are integer divisions: a 24 by 24 button at (10, 10) gives the point (22,
        // 22). The trailing 0 is the wheel delta, which the wheel test overwrites on its copy of
        // the step.
        return {input, c.fullRect.x + c.fullRect.w / 2 + dx, c.fullRect.y + c.fullRect.h / 2 + dy, 0};
    }
};

// A text button that counts its drawings.
class CountedButton : public Control::TextButtonControl {
public:
    using TextButtonControl::TextButtonControl;
    // Counts each call and still draws as the base does, so the count can be read without changing
    // the button's behaviour.
    void procPaint() override {
        ++paints;
        TextButtonControl::procPaint();
    }
    // Public so that a test can set it back to 0 once the first drawing is over.
    int paints = 0;
};

// A row the text-icon button is laid out in.
class Strip : public Window::WindowControl {
public:
    using WindowControl::WindowControl;
    // Draws nothing: the strip serves only as a parent whose layout places the button inside it.
    void procPaint() override {}
};

// The kinds are driven through their common base, so one loop body holds them all to the same
// rule. They stand side by side without overlapping, from x 10 to 330, so a press at one centre
// can reach no other.
TEST_F(Buttons, EveryKindActsAtThePressAndAReleaseElsewhereDoesNotUndoIt) {
    std::vector<std::unique_ptr<Control::ButtonControl>> buttons;
    buttons.push_back(std::make_unique<Control::IconButtonControl>(container, 10, 10, 24, 24,
                                                                   Control::GlyphTriangleRight, true));
    buttons.push_back(std::make_unique<Control::BitmapButtonControl>(container, 40, 10, 24, 24,
                                                                     Window::StyleBitmapList::Lock));
    buttons.push_back(std::make_unique<Control::TextButtonControl>(container, 70, 10, 80, 24, 0));
    buttons.push_back(std::make_unique<Control::TextButtonWheelControl>(container, 160, 10, 80, 24, 1));
    buttons.push_back(std::make_unique<Control::CheckTextButtonControl>(container, 250, 10, 80, 24, L"on"));
    for (auto& button : buttons) {
        // The counter lives for one turn of the loop while the button outlives it, so no later
        // step may press a button whose turn is over.
        int clicks = 0;
        int clicksAtPress = -1;
        button->clickAction = [&](Control::ButtonControl&) { ++clicks; };
        const RouterStep press = at(Input::Press, *button);
        driver.send(press);
        // Taken between the press and the release. A button acting only on release would also end
        // with one click, and this copy is what tells the two apart.
        clicksAtPress = clicks;
        EXPECT_TRUE(button->dragging) << "pressed " << button->fullRect.x;
        // The first button is pressed at (22, 22) and released at (222, 172). The row of buttons
        // ends at y 34, so the release lands on none of them.
        driver.run({{Input::Move, press.x + 200, press.y + 150}, {Input::Release, press.x + 200, press.y + 150}});
        EXPECT_EQ(1, clicksAtPress) << "the button at " << button->fullRect.x << " acts when the button goes down";
        EXPECT_EQ(1, clicks) << "the button at " << button->fullRect.x << " acts once";
        EXPECT_FALSE(button->dragging) << "released " << button->fullRect.x;

        // The same counter goes on, so a total that stays at 1 shows that the disabled button
        // added nothing.
        button->setEnabled(false);
        driver.run({at(Input::Press, *button), at(Input::Release, *button)});
        EXPECT_EQ(1, clicks) << "a disabled button at " << button->fullRect.x << " takes no press";
        button->setEnabled(true);
    }
}

TEST_F(Buttons, ACheckButtonFlipsAtThePressAndTellsItsOwnerAfterwards) {
    Control::CheckButtonControl check(container, 10, 10, 20, 20);
    std::vector<bool> seen;
    // Records the state as the owner finds it during the call. If the owner were told before the
    // flip, the list would read false, true instead of true, false.
    check.setCheckAction([&](Control::CheckButtonControl& c) { seen.push_back(c.checkState); });
    // Only the press is sent, so the check that follows sees the flip before any release.
    driver.run({at(Input::Press, check)});
    EXPECT_TRUE(check.checkState);
    // The first release must not flip the state again; the second press takes it back to false,
    // and its release adds no third entry.
    driver.run({at(Input::Release, check), at(Input::Press, check), at(Input::Release, check)});
    EXPECT_FALSE(check.checkState);
    EXPECT_EQ((std::vector<bool>{true, false}), seen);
    // The state is false here, so this is a real change, and the list staying at two entries shows
    // that the setter does not call the action.
    check.setCheckState(true);
    EXPECT_EQ(2u, seen.size()) << "the owner setting the state is not a gesture";
}

TEST_F(Buttons, AWheelButtonTakesTheWheelOnlyWithAnActionAndWhileHovered) {
    // Has no wheel action, which makes it both the subject of the first case and the place the
    // pointer goes to when it must be off the other button.
    Control::TextButtonWheelControl plain(container, 10, 10, 100, 24, 0);
    Control::TextButtonWheelControl turning(container, 10, 60, 100, 24, 0);
    std::vector<int32_t> deltas;
    turning.wheelAction = [&](Control::TextButtonWheelControl&, int32_t delta) { deltas.push_back(delta); };
    bool allowed = true;
    // Reads the flag by reference, so each case can change the answer without installing a new
    // filter.
    turning.wheelFilter = [&](Control::TextButtonWheelControl&) { return allowed; };

    // Builds a wheel step at the control's centre. It captures nothing, which works because the
    // fixture's helper is static.
    const auto wheel = [](const Window::WindowControl& c, int32_t delta) {
        RouterStep step = at(Input::Wheel, c);
        step.delta = delta;
        return step;
    };
    // The cases run in order on the same two buttons, so hover carries over from one to the next;
    // each therefore starts with its own move. In the third the wheel step points at the turning
    // button while the last move was to the plain one, so it is the hover that decides and not the
    // wheel's own position.
    const struct {
        const char* what;
        bool allowed;
        std::vector<RouterStep> steps;
        std::vector<int32_t> expected;
    } cases[] = {
        {"over the button without an action", true, {at(Input::Move, plain), wheel(plain, 120)}, {}},
        {"hovered, both ways", true, {at(Input::Move, turning), wheel(turning, 120), wheel(turning, -120)},
         {120, -120}},
        {"pointer moved away first", true, {at(Input::Move, plain), wheel(turning, -120)}, {}},
        {"refused by the filter", false, {at(Input::Move, turning), wheel(turning, 120)}, {}},
    };
    for (const auto& c : cases) {
        // The list is shared by the cases; without clearing, the 120 and -120 of the second would
        // still be there in the third.
        deltas.clear();
        allowed = c.allowed;
        driver.run(c.steps);
        EXPECT_EQ(c.expected, deltas) << c.what;
    }
}

TEST_F(Buttons, TheIconOfATextIconButtonIsAButtonOfItsOwnOnlyWhileItHasABitmap) {
    Strip strip(container, 10, 10, 200, 24);
    Control::TextIconButtonControl button(strip, 150, L"name");
    // The button is given no position of its own, so the layout has to run before its rectangle is
    // read for the press point below.
    container.updateChildLayout();
    std::vector<std::string> log;
    button.clickAction = [&](Control::ButtonControl&) { log.push_back("click"); };
    button.iconAction = [&](Control::ButtonControl&) { log.push_back("icon"); };
    // Four pixels inside the right edge. The same point is used before and after the icon is set,
    // so only the bitmap can account for the different outcome.
    const RouterStep rightEnd{Input::Press, button.fullRect.x + button.fullRect.w - 4, button.fullRect.y + 12};

    driver.run({rightEnd, {Input::Release, rightEnd.x, rightEnd.y}});
    EXPECT_FALSE(button.iconPart.visible);
    EXPECT_EQ((std::vector<std::string>{"click"}), log) << "without a bitmap the right end is the button";

    log.clear();
    // No layout pass follows, so the checks below need this call to show the icon part and place
    // its rectangle by itself.
    button.setIcon(Window::StyleBitmapList::Setting);
    EXPECT_TRUE(button.iconPart.visible);
    // The icon is a square as wide as the button is high, flush with the right end. At a height of
    // 24 it covers the last 24 pixels, which takes in the press point 4 pixels from the edge.
    EXPECT_EQ(button.fullRect.x + button.fullRect.w - button.fullRect.h, button.iconRect.x);
    EXPECT_EQ(button.fullRect.h, button.iconRect.w);
    // The second press is 40 pixels left of the centre, well away from the icon. Two entries in
    // the log, one for each press, show that pressing the icon does not also click the button
    // around it.
    driver.run({rightEnd, {Input::Release, rightEnd.x, rightEnd.y}, at(Input::Press, button, -40),
                at(Input::Release, button, -40)});
    EXPECT_EQ((std::vector<std::string>{"icon", "click"}), log);
    EXPECT_FALSE(button.iconPart.dragging) << "the icon does not claim the press";
}

// A dialog of one button, answered by the scripted hook: Escape or its OK.
class OneButtonDialog : public Platform::window::DialogHandler {
public:
    // Creates the single button with id 6, the id that the scripted hook presses to accept.
    void initDialog(Platform::window::DialogWindow& dialog) override {
        Platform::window::DialogControlSpec ok;
        ok.kind = Platform::window::DialogControlKind::Button;
        ok.id = 6;
        ok.text = "OK";
        ok.defaultButton = true;
        ok.width = 60;
        ok.height = 20;
        dialog.createControl(ok);
    }
    // Both the button's own id and the standard OK id end the dialog with 1, and the cancel id
    // ends it with 0. Other ids leave it open.
    void command(Platform::window::DialogWindow& dialog, int32_t id, int32_t) override {
        if (id == 6 || id == Platform::window::kDialogIdOk) dialog.end(1);
        if (id == Platform::window::kDialogIdCancel) dialog.end(0);
    }
};

// Every kind of button and a text-icon button's icon open each kind of
// modal question from the press that reaches them, answered either way; the
// release of that press goes to the question (lost to the window) or comes
// after it. Then one click on another button is that button's click: the
// first is neither pressed again nor left holding the mouse.
TEST_F(Buttons, TheFirstClickAfterAQuestionOpenedByAPressGoesWhereItPoints) {
    namespace W = Platform::window;
    Strip strip(container, 10, 10, 200, 24);
    Control::TextIconButtonControl textIcon(strip, 150, L"name");
    textIcon.setIcon(Window::StyleBitmapList::Setting);
    Control::TextButtonControl text(container, 10, 60, 80, 24, 0);
    Control::IconButtonControl icon(container, 100, 60, 24, 24, Control::GlyphTriangleRight, true);
    Control::CheckTextButtonControl check(container, 140, 60, 80, 24, L"on");
    Control::TextButtonControl elsewhere(container, 300, 200, 80, 24, 0);
    // The press points in the table of openers are copied from the rectangles, so the layout must
    // be done before that table is built.
    container.updateChildLayout();

    // Shared by the three hooks, which read it by reference when a question opens. The loop sets
    // it before the press, so one set of hooks gives both answers.
    bool accept = false;
    // Setting a hook returns the one that was there before. It is kept to be put back at the end,
    // because the new hook refers to locals of this test.
    const W::DialogWindow::Hook dialogs = W::DialogWindow::setHook([&](W::DialogWindow& d) {
        d.press(accept ? 6 : W::kDialogIdCancel);
    });
    const W::FileDialogHook files = W::setFileDialogHook([&](const W::FileDialogRequest&) -> std::optional<std::string> {
        if (accept) return std::string("/tmp/chosen.png");
        // An empty optional stands for a file dialog that was cancelled.
        return std::nullopt;
    });
    const W::MessageBoxHook boxes =
        W::setMessageBoxHook([&](const W::MessageBoxRequest&) { return accept ? W::kIdOk : W::kIdCancel; });

    // The answers are discarded: what matters is only the state the mouse is left in once the
    // question has closed.
    const struct {
        const char* what;
        std::function<void()> ask;
    } questions[] = {
        {"a dialog",
         [&] {
             OneButtonDialog handler;
             (void)W::DialogWindow::run(service->window, "question", handler);
         }},
        {"a file dialog",
         [&] {
             W::FileDialogRequest request;
             request.owner = service->window;
             (void)W::fileDialog(request);
         }},
        {"a message box", [&] { (void)W::messageBox(service->window, "text", "title", W::kMbOkCancel); }},
    };
    // Each opener pairs a press point with a way to install its action. The installed lambda
    // copies the function it is given, because the parameter is gone when the press comes.
    const struct {
        const char* what;
        RouterStep press;
        std::function<void(std::function<void()>)> setAction;
    } openers[] = {
        {"a text-icon button's icon",
         {Input::Press, textIcon.iconRect.x + textIcon.iconRect.w / 2, textIcon.iconRect.y + textIcon.iconRect.h / 2},
         [&](std::function<void()> f) { textIcon.iconAction = [f](Control::ButtonControl&) { f(); }; }},
        {"a text button", at(Input::Press, text),
         [&](std::function<void()> f) { text.clickAction = [f](Control::ButtonControl&) { f(); }; }},
        {"an icon button", at(Input::Press, icon),
         [&](std::function<void()> f) { icon.clickAction = [f](Control::ButtonControl&) { f(); }; }},
        {"a check button", at(Input::Press, check),
         [&](std::function<void()> f) { check.clickAction = [f](Control::ButtonControl&) { f(); }; }},
    };
    // This button is at (300, 200), apart from the openers, so a click counted here can only come
    // from steps aimed at it.
    int elsewhereClicks = 0;
    elsewhere.clickAction = [&](Control::ButtonControl&) { ++elsewhereClicks; };
    // Four openers, three questions, two answers and two release orders make 48 rounds on the same
    // controls, so a press left hanging by one round can also upset those after it.
    for (const auto& opener : openers)
        for (const auto& question : questions)
            for (const bool accepted : {false, true})
                for (const bool releaseLost : {true, false}) {
                    const std::string name = std::string(opener.what) + " opening " + question.what +
                                             (accepted ? ", accepted" : ", cancelled") +
                                             (releaseLost ? ", its release lost" : ", released after it");
                    accept = accepted;
                    int asked = 0;
                    // Installed anew each round because it refers to that round's counter. The
                    // counter is checked only after the later click, so an opener pressed a second
                    // time would give 2.
                    opener.setAction([&] {
                        ++asked;
                        question.ask();
                    });
                    elsewhereClicks = 0;
                    // The action runs during the press, so the question is opened and answered
                    // before this call returns.
                    driver.send(opener.press);
                    // When the release is lost, the next thing the window receives is a new press,
                    // with nothing having ended the first one.
                    if (!releaseLost) driver.send({Input::Release, opener.press.x, opener.press.y});
                    driver.run({at(Input::Press, elsewhere), at(Input::Release, elsewhere)});
                    EXPECT_EQ(1, asked) << name;
                    EXPECT_EQ(1, elsewhereClicks) << name << ": the click after the question";
                    EXPECT_FALSE(elsewhere.dragging) << name;
                }
    // The earlier hooks go back before the function returns, since the ones installed above refer
    // to its locals.
    W::DialogWindow::setHook(dialogs);
    W::setFileDialogHook(files);
    W::setMessageBoxHook(boxes);
}

// A tip goes when a question opens and when the pointer leaves the window:
// one the pointer's rest showed (following the cursor) and one kept until
// hidden.
TEST_F(Buttons, ATipHidesWhenAQuestionOpensAndWhenThePointerLeavesTheWindow) {
    namespace W = Platform::window;
    Control::TextButtonControl button(container, 10, 60, 80, 24, 0);
    button.toolTipText = L"tip";
    container.updateChildLayout();
    const W::MessageBoxHook boxes = W::setMessageBoxHook([](const W::MessageBoxRequest&) { return W::kIdOk; });
    // Each entry first moves the pointer onto the button, so the pointer is inside the window when
    // the leaving case sends it out.
    const struct {
        const char* what;
        std::function<void()> show;
    } tips[] = {
        {"the hover tip", [&] { driver.run({at(Input::Move, button), at(Input::Hover, button)}); }},
        {"a tip kept until hidden",
         [&] {
             driver.send(at(Input::Move, button));
             Window::ToolTips::show({100, 100}, L"kept", 0);
         }},
    };
    const struct {
        const char* what;
        std::function<void()> after;
    } cases[] = {
        {"a message box", [&] { (void)W::messageBox(service->window, "text", "title", W::kMbOk); }},
        {"the pointer leaving", [&] { driver.send({Input::Leave}); }},
    };
    for (const auto& tip : tips)
        for (const auto& c : cases) {
            tip.show();
            // Without this check a tip that never appeared would pass the next expectation for the
            // wrong reason.
            ASSERT_TRUE(Window::ToolTips::shown) << tip.what << ": not shown";
            c.after();
            EXPECT_FALSE(Window::ToolTips::shown) << tip.what << ", " << c.what;
            // Cleans up even if the expectation failed, then takes the pointer to (500, 300), off
            // the button, so the next round's move enters it afresh.
            Window::ToolTips::hide();
            driver.send({Input::Move, 500, 300});
        }
    W::setMessageBoxHook(boxes);
}

TEST_F(Buttons, ARepeatButtonClicksAtThePressThenRepeatsFromTheMainLoopUntilReleased) {
    // The settings are a shared service, so both values are written before the press that relies
    // on them.
    Setting::SettingService::get()->system.keyRepeatDelay = 250;
    Setting::SettingService::get()->system.keyRepeatInterval = 30;
    Control::RepeatClickButtonControl button(container, 10, 10, 20, 20, Control::GlyphTriangleUp);
    std::vector<std::string> log;
    int clicks = 0;
    button.pressAction = [&](Control::ButtonControl&) { log.push_back("press"); };
    button.clickAction = [&](Control::ButtonControl&) { ++clicks; };
    button.releaseAction = [&](Control::ButtonControl&) { log.push_back("release"); };

    // Released before the delay: one click.
    driver.run({at(Input::Press, button), at(Input::Release, button)});
    EXPECT_EQ(1, clicks);
    EXPECT_EQ((std::vector<std::string>{"press", "release"}), log);
    // An id of 0 means that no timer is running, so the early release has stopped the repeating.
    EXPECT_EQ(0u, button.repeatTimer.id());

    // Held: the timer keeps clicking until the release.
    clicks = 0;
    driver.send(at(Input::Press, button));
    // Checked before the main loop is pumped, so this click can only come from the press itself.
    EXPECT_EQ(1, clicks);
    // Five clicks are the one from the press plus four repeats. Pumping the main loop lets the
    // timer's expiries arrive.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return clicks >= 5; }, "four repeats"));
    driver.send(at(Input::Release, button));
    // Copied just after the release, as the count that must hold while the queue is worked through
    // below.
    const int released = clicks;
    EXPECT_EQ(0u, button.repeatTimer.id());
    // Let any stale expiry through: none may click.
    CountedButton marker(container, 100, 100, 10, 10, 0);
    // Gives the paint queue something to draw, so the call below has a pass to carry out.
    marker.invalidate();
    TestSupport::RouterDriver::drawQueued();
    EXPECT_EQ(released, clicks);
}

TEST_F(Buttons, TheRepeatTimingComesFromTheKeyboardSettings) {
    // Two pairs with different values, so fixed timings could not satisfy both. The functions are
    // called after each change and have to read the settings at that moment.
    const struct {
        int32_t delay, interval;
    } cases[] = {{250, 30}, {1000, 400}};
    for (const auto& c : cases) {
        Setting::SettingService::get()->system.keyRepeatDelay = c.delay;
        Setting::SettingService::get()->system.keyRepeatInterval = c.interval;
        EXPECT_EQ(uint32_t(c.delay), Control::RepeatClickButtonControl::repeatDelay());
        EXPECT_EQ(uint32_t(c.interval), Control::RepeatClickButtonControl::repeatInterval());
    }
}

TEST_F(Buttons, AGestureAsksForOneDrawingAfterThePassAndNothingWhileTheLookStays) {
    CountedButton button(container, 10, 10, 80, 24, 0);
    button.setText(L"OK");
    // Draws what construction and the text have queued. Only then is the count set to 0, so the
    // drawings counted later belong to the gesture.
    TestSupport::RouterDriver::drawQueued();
    button.paints = 0;
    // Enter, press, release: three changes of look, handled in one pass.
    driver.run({at(Input::Move, button), at(Input::Press, button), at(Input::Release, button)});
    // The driver's run leaves the queue undrawn, so a count above 0 would mean that a handler had
    // drawn directly.
    EXPECT_EQ(0, button.paints) << "no drawing from inside the handlers";
    EXPECT_TRUE(Window::PaintQueue::isQueued(&button));
    TestSupport::RouterDriver::drawQueued();
    EXPECT_EQ(1, button.paints);
    // Moves within the button change nothing.
    driver.run({at(Input::Move, button, 3), at(Input::Move, button, 5)});
    // The text is already OK and the button already enabled: setters given the value they hold
    // must not queue a drawing.
    button.setText(L"OK");
    button.setEnabled(true);
    EXPECT_FALSE(Window::PaintQueue::isQueued(&button));
}

TEST_F(Buttons, APointerRestingOnAControlShowsItsToolTipAndAnEmptyTipShowsNothing) {
    Control::TextButtonControl plain(container, 10, 10, 80, 24, 0);
    Control::TextButtonControl tipped(container, 100, 10, 80, 24, 0);
    tipped.toolTipText = L"Add";
    Strip strip(container, 200, 10, 200, 24);
    Control::TextIconButtonControl textIcon(strip, 150, L"name");
    container.updateChildLayout();
    // The icon is set after the layout, and its rectangle is read for the pointer position a few
    // lines below.
    textIcon.setIcon(Window::StyleBitmapList::Setting);
    textIcon.iconToolTipText = L"Settings";
    // No tip is assigned to the gauge here, so the text its case expects comes from the control
    // itself.
    Control::ZoomGaugeControl gauge(container, 10, 60, 260, 20);
    const RouterStep onIcon{Input::Move, textIcon.iconRect.x + 4, textIcon.iconRect.y + 4};
    const struct {
        const char* what;
        RouterStep place;
        bool shown;
        std::wstring text;
    } cases[] = {
        {"a button without a tip", at(Input::Move, plain), false, L""},
        {"a button with a tip", at(Input::Move, tipped), true, L"Add"},
        {"the icon of a text-icon button", onIcon, true, L"Settings"},
        {"the zoom gauge", at(Input::Move, gauge), true, L"レイヤー表示の拡大率を変更"},
    };
    for (const auto& c : cases) {
        // The shown flag is shared, so a tip left over from the case before would otherwise be
        // counted for this one.
        Window::ToolTips::hide();
        // The move puts the pointer on the control and the hover step, at the same point, plays
        // the part of its coming to rest.
        driver.run({c.place, {Input::Hover, c.place.x, c.place.y}});
        EXPECT_EQ(c.shown, Window::ToolTips::shown) << c.what;
        if (c.shown) EXPECT_EQ(c.text, Window::ToolTips::text) << c.what;
    }
    // The last case leaves a tip showing, and this hides it before the controls go.
    Window::ToolTips::hide();
}

TEST_F(Buttons, AButtonGoneBeforeItsDrawingIsNotDrawn) {
    auto button = std::make_unique<CountedButton>(container, 10, 10, 80, 24, 0);
    button->invalidate();
    // Destroyed while its drawing is still queued. The button has to leave the queue as it goes,
    // or the next pass would reach a control that no longer exists.
    button.reset();
    EXPECT_EQ(0u, Window::PaintQueue::size());
}

}  // namespace
