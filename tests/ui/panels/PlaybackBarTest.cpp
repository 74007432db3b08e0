// The playback bar with the edit service behind it, driven through the input
// router: the step buttons enabled by the cursor and the focus object, the
// range buttons taking the cursor as the range's ends, the position bar
// moving the cursor, the counter's time text, and the volume and zoom value
// buttons dragged.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <shared_mutex>

#include "core/EventService.h"
#include "core/ServiceHolder.h"
#include "edit/EditDialogs.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/ReadSection.h"
#include "edit/Scene.h"
#include "edit/UndoService.h"
#include "media/image/ImageBuffer.h"
#include "platform/window/Menu.h"
#include "platform/window/TopLevel.h"
#include "render/MoviePlayer.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderVideoWorker.h"
#include "support/RouterDriver.h"
#include "ui/controls/ControlContainer.h"
#include "ui/controls/ExtraColours.h"
#include "ui/framework/DockFixture.h"
#include "ui/panels/StillPlayer.h"
#include "ui/panels/PlayerNavigateControl.h"
#include "ui/panels/PreviewControl.h"
#include "support/TestEditHost.h"

namespace {

using Component::PlayerNavigateControl;
using TestSupport::Input;

// Fixture that runs the bar against the edit service's real current scene. The preview area and
// the bar share one container, and the tests work by sending pointer input at the laid-out
// rectangles and then reading back the scene, the player and the zoom. SetUp builds from the
// services up to the controls, and TearDown undoes that in reverse.
class PlaybackBar : public DockWindow {
protected:
    void SetUp() override {
        DockWindow::SetUp();
        // The base SetUp has already started the services, so they are stopped while the two
        // configuration files change and started again with the new contents in place.
        stopServices();
        addStyleColours(install() / "style.conf", std::string(kButtonColours) +
                                                      "TrackBarRange=603030\nFrameRangeSelect=306030\nOutsideDisplay=000080\n");
        // Zoom presets with parts that are no zoom.
        writeFile(install() / "system.conf", "[Config]\nPreviewZoom=0,-5,abc,,100,250\n");
        startServices();
        // The headless dialogs are installed before the edit service exists and are taken away
        // after it is gone, so the service has them for its whole life.
        TestSupport::EditHost::setDialogs(dialogs);
        undo.emplace();
        edit.emplace();
        // This is the service's own scene and not a copy, so moveCursor() and the bar's clicks
        // show up in the fields the tests read.
        scene = edit->get()->currentScene();
        // With length 90 the last frame the cursor reaches is 90, and starting at 10 leaves room
        // to step either way.
        scene->length = 90;
        scene->cursorFrame = 10;
        player = makeStillPlayer([this] { return scene; }, video, audio);
        // The volume drag test counts from this value: 80 plus 10 percent gives its first expected
        // 90.
        player->volume = 80;
        // The negative height leaves kHeight free at the bottom: of the container's 572 pixels the
        // canvas gets 572 - 32 = 540. The area works on the fixture's own zoom variable, so a test
        // can set it directly or read what a drag wrote.
        area = std::make_unique<Component::PreviewControl>(container, 0, 0, 0, -kHeight, &zoom);
        // The bar gets a plain pointer to the player, which the fixture owns, so the player has to
        // outlive the bar.
        bar = std::make_unique<PlayerNavigateControl>(container, kHeight, player.get());
        bar->setPreviewArea(area.get());
        // The rectangles that the click helpers aim at come from this layout, so it runs once both
        // children are in the container.
        container.updateChildLayout();
        Media::ImageBuffer image(28, 1920, 1080);
        area->setImage(image);
    }
    void TearDown() override {
        // The bar goes first because it refers to both the preview area and the player. The edit
        // service is released before the undo service, the reverse of their creation.
        bar.reset();
        area.reset();
        player.reset();
        scene.reset();
        edit.reset();
        undo.reset();
        TestSupport::EditHost::setDialogs(nullptr);
        DockWindow::TearDown();
    }
    void clickCentre(Window::WindowControl& button) {
        const Window::MouseRect& r = button.fullRect;
        const int32_t x = r.x + r.w / 2, y = r.y + r.h / 2;
        // All three inputs share one point, and the move comes first so that the router finds the
        // control under the pointer before the press.
        driver.run({{Input::Move, x, y}, {Input::Press, x, y}, {Input::Release, x, y}});
    }
    // A press on the control's centre, moves by the offsets, then the release.
    void dragFrom(Window::WindowControl& control, std::initializer_list<std::pair<int32_t, int32_t>> moves) {
        const Window::MouseRect& r = control.fullRect;
        const int32_t x = r.x + r.w / 2, y = r.y + r.h / 2;
        driver.run({{Input::Move, x, y}, {Input::Press, x, y}});
        // Starting at the press point means an empty list of moves releases where it pressed.
        int32_t lastX = x, lastY = y;
        for (const auto& [dx, dy] : moves) {
            // Offsets count from the press point and do not add up: {0, -10} followed by {0, -21}
            // ends 21 pixels above the press, not 31.
            lastX = x + dx;
            lastY = y + dy;
            driver.send({Input::Move, lastX, lastY});
        }
        driver.send({Input::Release, lastX, lastY});
    }
    void moveCursor(int32_t frame) { edit->get()->setCursorFrame(frame); }

    static constexpr int32_t kHeight = 32;
    std::shared_ptr<Edit::HeadlessDialogs> dialogs = std::make_shared<Edit::HeadlessDialogs>();
    std::optional<System::ServiceHolder<Undo::UndoService>> undo;
    std::optional<System::ServiceHolder<Edit::EditService>> edit;
    // Empty until SetUp fetches it. The workers' callbacks capture the fixture and read this
    // member when they are called, so they see the scene set later.
    std::shared_ptr<Edit::Scene> scene;
    std::shared_mutex lock;
    // The lock and the scene are declared above the workers and therefore outlive them when the
    // fixture's members are destroyed.
    Render::RenderVideoWorker video{[this] { return std::make_unique<Edit::ReadSection>(lock, scene, nullptr); },
                                    Render::RenderVideoWorker::Settings{1000, {}}};
    Render::RenderAudioWorker audio{[this] { return std::make_unique<Edit::ReadSection>(lock, scene, nullptr); }};
    std::unique_ptr<Render::MoviePlayer> player;
    // Zero means fitted to the window; any other value used here is a percentage.
    int32_t zoom = 0;
    // A 960 x 540 canvas above the bar.
    Window::MouseRect panel{20, 40, 960, 540 + kHeight};
    // The container keeps pointers to the panel rectangle, which is why the rectangle is declared
    // before it.
    Window::ControlContainer container{0, &panel, &panel};
    std::unique_ptr<Component::PreviewControl> area;
    std::unique_ptr<PlayerNavigateControl> bar;
    TestSupport::RouterDriver driver;
};

TEST_F(PlaybackBar, StepButtonsFollowTheCursorAndTheFocusObject) {
    // The object covers frames 20 to 50. The previous section button needs the cursor beyond 20
    // and the next section button needs it before 50, so each goes dark exactly on its own end of
    // the object.
    const auto object = std::make_shared<Edit::Object>(0, 20, 50);
    const struct {
        const char* what;
        int32_t cursor;
        bool focus;
        bool previousFrame, nextFrame, previousSection, nextSection;
    } cases[] = {
        {"at frame 0 without a focus object", 0, false, false, true, false, false},
        {"at the last frame", 90, false, true, false, false, false},
        {"inside the focus object", 30, true, true, true, true, true},
        {"at the focus object's start", 20, true, true, true, false, true},
        {"at its end", 50, true, true, true, true, false},
        {"before it", 5, true, true, true, false, true},
    };
    for (const auto& c : cases) {
        scene->focusObject = c.focus ? object : nullptr;
        moveCursor(c.cursor);
        // The focus object is written straight into the scene, so the buttons are asked to look
        // again before they are read.
        bar->updateButtons();
        EXPECT_EQ(c.previousFrame, bar->previousFrameButton().enabled) << c.what;
        EXPECT_EQ(c.nextFrame, bar->nextFrameButton().enabled) << c.what;
        EXPECT_EQ(c.previousSection, bar->previousSectionButton().enabled) << c.what;
        EXPECT_EQ(c.nextSection, bar->nextSectionButton().enabled) << c.what;
    }
    // The object was only ever the focus and was not added to the scene, so it is let go before
    // the services are torn down.
    scene->focusObject.reset();
}

TEST_F(PlaybackBar, RangeButtonsTakeTheCursorAndSectionButtonsCallTheirCommands) {
    std::vector<std::pair<int, int>> ranges;
    Event::EventService::get()->frameRangeListeners.add([&](int a, int b) { ranges.emplace_back(a, b); });
    moveCursor(30);
    clickCentre(bar->rangeStartButton());
    moveCursor(45);
    clickCentre(bar->rangeEndButton());
    moveCursor(12);
    clickCentre(bar->rangeStartButton());
    // Without a range, the first click sets only the start and the end falls to the scene's
    // length: 30 to 90. Each later click replaces one end and keeps the other, giving 30 to 45 and
    // then 12 to 45, with one event per click.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{30, 90}, {30, 45}, {12, 45}}), ranges);
    EXPECT_EQ(12, scene->selectedStart);
    EXPECT_EQ(45, scene->selectedEnd);

    int previous = 0, next = 0;
    bar->previousSectionAction = [&] { ++previous; };
    bar->nextSectionAction = [&] { ++next; };
    // The cursor still stands at 12, strictly between 0 and 60, so both section buttons are
    // enabled and the clicks can reach their actions.
    scene->focusObject = std::make_shared<Edit::Object>(0, 0, 60);
    bar->updateButtons();
    clickCentre(bar->previousSectionButton());
    clickCentre(bar->nextSectionButton());
    clickCentre(bar->nextSectionButton());
    EXPECT_EQ(1, previous);
    EXPECT_EQ(2, next);
    scene->focusObject.reset();
}

TEST_F(PlaybackBar, PositionBarAndFrameButtonsMoveTheCursorAndTheCounterShowsItsTime) {
    // Hundredths are cut off and not rounded: 10 / 30 is 0.333 and shows .33, while 11 / 30 is
    // 0.3667 and shows .36 after the next step.
    EXPECT_EQ(L"00:00:00.33", bar->timeCounter().text());
    clickCentre(bar->nextFrameButton());
    EXPECT_EQ(11, scene->cursorFrame);
    EXPECT_EQ(11, bar->positionBar().position);
    EXPECT_EQ(L"00:00:00.36", bar->timeCounter().text());
    // The knob dragged to the bar's far end reaches the last frame.
    Control::TrackBarControl& position = bar->positionBar();
    const Window::MouseRect& knob = position.knobRect;
    // The knob's rectangle is a live reference that moves with the cursor, so the press point is
    // copied out before the drag begins.
    const int32_t x = knob.x + knob.w / 2, y = knob.y + knob.h / 2;
    // Twice the bar's length is well past its end, so this also checks that the position stops at
    // the last frame: 90 / 30 gives the three seconds expected below.
    driver.run({{Input::Move, x, y}, {Input::Press, x, y}, {Input::Move, x + position.barLength * 2, y},
                {Input::Release, x + position.barLength * 2, y}});
    EXPECT_EQ(90, scene->cursorFrame);
    EXPECT_EQ(L"00:00:03.00", bar->timeCounter().text());
    // Seconds are frame * scale / rate: 3600 * 30 + 15 frames at 30 make 3600.5 seconds, and 1001
    // * 1001 / 30000 makes 33.40. A rate of 0 gives the zero time and no division.
    const struct {
        int32_t frame, rate, scale;
        const wchar_t* text;
    } times[] = {{0, 30, 1, L"00:00:00.00"}, {45, 30, 1, L"00:00:01.50"}, {3600 * 30 + 15, 30, 1, L"01:00:00.50"},
                 {1001, 30000, 1001, L"00:00:33.40"}, {5, 0, 1, L"00:00:00.00"}};
    for (const auto& t : times)
        EXPECT_EQ(t.text, Component::TimeCounterControl::timeText(t.frame, t.rate, t.scale)) << t.frame;
}

TEST_F(PlaybackBar, VolumeDragStopsAtTheEndsTwoPixelsAPercent) {
    Component::VolulmeButtonControl& volume = bar->volumeButton();
    // Two pixels make one percent and the odd pixel is dropped: 21 / 2 is 10, so 80 becomes 90.
    dragFrom(volume, {{0, -10}, {0, -21}});
    EXPECT_EQ(90, player->volume) << "21 pixels up from 80";
    // From 90, 100 pixels up would already be 140 percent, so the value stays at 100 for the rest
    // of the drag.
    dragFrom(volume, {{0, -100}, {0, -300}});
    EXPECT_EQ(100, player->volume);
    // From 100, 100 pixels down is 50 percent, and 400 pixels would be 200 percent down, which
    // stops at 0.
    dragFrom(volume, {{0, 100}, {0, 400}});
    EXPECT_EQ(0, player->volume);
    EXPECT_EQ(L"0%", volume.getValueText());
}

TEST_F(PlaybackBar, ZoomDragStartsFromTheFittedZoomAndStaysWithinItsLimits) {
    // A 1920 x 1080 frame fitted into the 960 x 540 canvas shows at 50 %.
    EXPECT_EQ(50, area->fittedZoom());
    Component::ZoomButtonControl& button = bar->zoomButton();
    // Two pixels make one step of 1 percent. The stored zoom is 0, so the drag starts from the
    // fitted 50 and one step up gives 51.
    dragFrom(button, {{0, -2}});
    EXPECT_EQ(51, zoom) << "one step up from fit";
    // Back to the fitted zoom, so that the next drag counts from 50 again and not from 51.
    zoom = 0;
    // 140 pixels are 70 steps, and 50 * 1.01^70 is 100.3, shown as 100.
    dragFrom(button, {{0, -20}, {0, -140}});
    EXPECT_EQ(100, zoom) << "1.01 to the 70th times 50";
    // 1500 steps from 100 run far past the upper limit of 4000; the same distance down then ends
    // at the lower limit of 10.
    dragFrom(button, {{0, -3000}});
    EXPECT_EQ(4000, zoom);
    dragFrom(button, {{0, 3000}});
    EXPECT_EQ(10, zoom);
    // One pixel is no full step and leaves 50 alone. 200 pixels up from 100 are 100 steps, 100 *
    // 1.01^100 = 270.5, giving 270; 40 pixels down from 20 are 20 steps, 16.4, giving 16; and 10
    // cannot go lower.
    const struct {
        int32_t press, dy, zoom;
    } steps[] = {{50, 0, 50}, {50, -1, 50}, {50, -2, 51}, {50, 2, 49}, {100, -200, 270}, {20, 40, 16}, {10, 10, 10}};
    for (const auto& s : steps)
        EXPECT_EQ(s.zoom, Component::ZoomButtonControl::draggedZoom(s.press, 0, s.dy)) << s.press << " " << s.dy;
    EXPECT_EQ(L"WindowSize", Component::ZoomButtonControl::zoomText(0));
    EXPECT_EQ(L"150%", Component::ZoomButtonControl::zoomText(150));
}

TEST_F(PlaybackBar, ZoomRightDragPansTheZoomedFrame) {
    // At 200 percent the frame is 3840 x 2160, larger than the canvas both ways, so there is
    // something to scroll.
    zoom = 200;
    ASSERT_TRUE(TestSupport::RouterDriver::drawQueued());
    // Painting lays the frame out at the new zoom; the scroll bars and positions are read only
    // after it.
    area->procPaint();
    ASSERT_TRUE(area->scrollBarsShown());
    const int32_t x0 = area->scrollX(), y0 = area->scrollY();
    Component::ZoomButtonControl& button = bar->zoomButton();
    const Window::MouseRect& r = button.fullRect;
    const int32_t x = r.x + r.w / 2, y = r.y + r.h / 2;
    Window::WindowMouseService* router = Window::WindowMouseService::get();
    driver.send({Input::Move, x, y});
    // The right button's messages go to the router directly, while the moves still go through the
    // driver.
    router->dispatch(router->window, Platform::window::kWmRButtonDown, Platform::window::kMkRButton,
                     Platform::window::makeLParam(x, y));
    driver.send({Input::Move, x - 40, y - 30});
    router->dispatch(router->window, Platform::window::kWmRButtonUp, 0, Platform::window::makeLParam(x - 40, y - 30));
    EXPECT_EQ(x0 + 40, area->scrollX()) << "grabbing the frame: the view moves against the pointer";
    EXPECT_EQ(y0 + 30, area->scrollY());
}

}  // namespace

namespace {

// Opens the control's context menu through the router, reads its labels and
// check marks, and chooses the item with the label (none: chooses nothing).
struct MenuSeen {
    std::vector<std::string> labels;
    // The label of the checked item, the last one if several are checked, and empty if none is.
    std::string checked;
};
// The hook answers in place of a user: it runs while the router's dispatch has the menu open,
// copies what the menu shows, and returns the id to choose. The marks are therefore those from
// before the choice takes effect.
MenuSeen contextMenuOf(Window::WindowControl& control, const std::string& choose) {
    namespace W = Platform::window;
    MenuSeen seen;
    W::setMenuAnswerHook([&](W::MenuHandle menu, const W::Point&) {
        // Zero answers that nothing was chosen, which is also the result when no label matches.
        uint32_t chosen = 0;
        for (int32_t i = 0; i < W::getMenuItemCount(menu); ++i) {
            std::string text;
            (void)W::getMenuStringAt(menu, i, text);
            const int32_t id = W::getMenuItemId(menu, i);
            seen.labels.push_back(text);
            // Entries without a positive id are not asked for a check mark, as the cast would turn
            // a negative id into a large one.
            if (id > 0 && W::isMenuItemChecked(menu, static_cast<uint32_t>(id))) seen.checked = text;
            if (text == choose) chosen = static_cast<uint32_t>(id);
        }
        return chosen;
    });
    Window::WindowMouseService* router = Window::WindowMouseService::get();
    // The context menu message carries screen coordinates, unlike the pointer input in client
    // coordinates, so the control's centre is converted first.
    W::Point p{control.fullRect.x + control.fullRect.w / 2, control.fullRect.y + control.fullRect.h / 2};
    (void)W::clientToScreen(router->window, p);
    router->dispatch(router->window, W::kWmContextMenu, 0, W::makeLParam(p.x, p.y));
    // The hook holds references to this function's locals and must be removed before they go.
    W::setMenuAnswerHook({});
    return seen;
}

TEST_F(PlaybackBar, VolumeMenuOffersTenPercentStepsAndZoomMenuTheZoomPresets) {
    // A multiple of ten, so that one of the offered steps matches and carries the check mark.
    player->volume = 40;
    MenuSeen volume = contextMenuOf(bar->volumeButton(), "70%");
    EXPECT_EQ((std::vector<std::string>{"0%", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%", "100%"}),
              volume.labels);
    EXPECT_EQ("40%", volume.checked);
    EXPECT_EQ(70, player->volume);

    zoom = 100;
    MenuSeen presets = contextMenuOf(bar->zoomButton(), "250%");
    // From the configured "0,-5,abc,,100,250" the negative, the word and the empty part leave no
    // entry.
    EXPECT_EQ((std::vector<std::string>{"WindowSize", "100%", "250%"}), presets.labels);
    EXPECT_EQ("100%", presets.checked);
    EXPECT_EQ(250, zoom);
}

TEST_F(PlaybackBar, BarMenuPlaysClearsTheRangeAndTogglesTheReturnToTheCursor) {
    scene->selectedStart = 5;
    scene->selectedEnd = 20;
    player->returnCursorPosition = 1;
    // The chosen label means "clear the frame range selection"; the checked one means "return to
    // the cursor position on stopping" and reflects the 1 set above.
    MenuSeen menu = contextMenuOf(*bar, "フレーム範囲選択を解除");
    EXPECT_EQ("停止時にカーソル位置へ戻る", menu.checked);
    // -1 at both ends stands for no selected range.
    EXPECT_EQ(-1, scene->selectedStart);
    EXPECT_EQ(-1, scene->selectedEnd);
    (void)contextMenuOf(*bar, "停止時にカーソル位置へ戻る");
    // Choosing the checked item again turns the setting from 1 to 0.
    EXPECT_EQ(0, player->returnCursorPosition);
    (void)contextMenuOf(*bar, "再生");
    // The labels chosen here are "play" and then "stop", so the player is at rest again when the
    // fixture is torn down.
    EXPECT_TRUE(player->isPlaying());
    (void)contextMenuOf(*bar, "停止");
    EXPECT_FALSE(player->isPlaying());
}

}  // namespace
