// The Display popup over the main window's dock with stand-in panels: its
// entries in order, their keys and check marks, and what choosing them does.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/SettingService.h"
#include "core/TextConvert.h"
#include "platform/window/Menu.h"
#include "edit/ObjectFlagCommands.h"
#include "ui/framework/DockFixture.h"
#include "ui/framework/ShortcutList.h"
#include "ui/menus/DisplayMenu.h"
#include "ui/menus/MenuFixture.h"
#include "support/TestEditHost.h"

namespace {

namespace W = Platform::window;
using Window::WindowMenu;

// Builds the Display menu on the dock fixture's window, reads the resulting popup back as text and
// runs its commands through the service. Panels have to be added before build(), which fills the
// popup from them, and the shortcut list has to exist by then because the entries register their
// keys there. Actions on the preview and timeline go through callbacks given to setViews(), which
// a test replaces with recorders. The second fixture, further down, does the same over a real edit
// scene.
class DisplayMenuTest : public DockWindow {
protected:
    void SetUp() override {
        DockWindow::SetUp();
        shortcuts.emplace();
    }
    void TearDown() override {
        // The views are static and outlive the menu object. Their callbacks hold references to
        // locals of the test body, which are already gone here, so they are cleared before
        // anything else is taken down.
        Menu::DisplayMenu::setViews({});
        display.reset();
        shortcuts.reset();
        DockWindow::TearDown();
    }
    // Creates the menu with the given preset list. The list goes into the settings before
    // createMenu(), since the preset entries are made from it; refresh() then brings check marks
    // and grayed entries up to date.
    void build(const std::string& zoomPresets = "") {
        Setting::SettingService::get()->system.config.getValue("PreviewZoom").text = zoomPresets;
        display.emplace(*service->windowMenu[WindowMenu::Display].menu);
        display->createMenu();
        service->refresh();
    }
    W::MenuHandle popup() { return service->windowMenu[WindowMenu::Display].menu->menu; }
    // The entries of a menu, one a line: "-" for a separator, "> " before a
    // submenu, "[x] " before a checked entry and "(off) " before a grayed one.
    static std::vector<std::string> entries(W::MenuHandle menu) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < W::getMenuItemCount(menu); ++i) {
            std::string text;
            (void)W::getMenuStringAt(menu, i, text);
            // The key label follows a tab in the menu text and is cut off. Without a tab, find()
            // returns npos and substr() keeps the whole text.
            text = text.substr(0, text.find('\t'));
            const int32_t id = W::getMenuItemId(menu, i);
            // Submenus are tested before the id, because a submenu has no positive id either and
            // would be listed as a separator.
            if (W::getSubMenu(menu, i) != nullptr) {
                out.push_back("> " + text);
            } else if (id <= 0) {
                out.push_back("-");
            } else {
                const auto u = static_cast<uint32_t>(id);
                out.push_back(std::string(W::isMenuItemChecked(menu, u) ? "[x] " : "") +
                              (W::isMenuItemEnabled(menu, u) ? "" : "(off) ") + text);
            }
        }
        return out;
    }
    int32_t positionOf(W::MenuHandle menu, const std::string& text) {
        for (int32_t i = 0; i < W::getMenuItemCount(menu); ++i) {
            std::string at;
            (void)W::getMenuStringAt(menu, i, at);
            if (at.substr(0, at.find('\t')) == text) return i;
        }
        // A missing entry fails the test here, and the -1 then leads choose() to its own check on
        // the id.
        ADD_FAILURE() << "no entry " << text;
        return -1;
    }
    // Runs the entry's command the way the window would, then refreshes so that check marks can be
    // read straight away. A failed ASSERT leaves only this helper; the calling test goes on.
    void choose(W::MenuHandle menu, const std::string& text) {
        const int32_t id = W::getMenuItemId(menu, positionOf(menu, text));
        ASSERT_GT(id, 0);
        ASSERT_TRUE(service->runCommand(id));
        service->refresh();
    }
    // The default keys registered under the name, in registration order.
    std::vector<int32_t> keys(const std::string& name) {
        std::vector<int32_t> out;
        for (const auto& entry : shortcuts->get()->entries)
            if (entry.name == System::utf8ToWide(name)) out.push_back(entry.defaultCode);
        return out;
    }

    std::optional<System::ServiceHolder<Window::ShortcutList>> shortcuts;
    std::optional<Menu::DisplayMenu> display;
};

TEST_F(DisplayMenuTest, PanelsInCreationOrderThenZoomsSwitchesAndPlay) {
    addDefaultPanels();
    // Indexed by the ViewSwitch value. Only the second is on, which is why the edit viewpoint
    // entry alone is checked among the four display switches below.
    int32_t switches[3] = {0, 1, 0};
    // Returns the callbacks that were set before. They are put back at the end because these refer
    // to the local array.
    auto previous = TestSupport::EditHost::setViewSwitches(
        {[&](Edit::EditCommand::ViewSwitch which) { return switches[static_cast<int>(which)]; },
         [&](Edit::EditCommand::ViewSwitch which, int32_t value) { switches[static_cast<int>(which)] = value; }});
    // Of the four items only 0 and 100 are zooms, so the preview submenu gets two presets, in this
    // order.
    build("0,-5,abc,100");
    EXPECT_EQ(entries(popup()), (std::vector<std::string>{
                                    "[x] scene.list", "[x] object.list", "[x] setting", "setting.color",
                                    "[x] preview", "[x] edit", "setting.time", "setting.text", "log",
                                    "> メディアエクスプローラー", "-", "> プレビュー編集の拡大表示",
                                    "> レイヤー編集の拡大表示", "-", "グリッド(BPM)の表示",
                                    "グリッド(カメラ制御)の表示", "[x] 編集視点(カメラ制御)表示",
                                    "クリッピングオブジェクトの視覚化", "-", "プレビュー再生・停止"}));
    // Nine plain panels take positions 0 to 8, so the explorers' submenu is at 9, the preview zoom
    // at 11 and the timeline zoom at 12.
    const W::MenuHandle explorers = W::getSubMenu(popup(), 9);
    EXPECT_EQ(entries(explorers), (std::vector<std::string>{"[x] explorer:1", "explorer:2"}));
    // Without a preview zoom to set, the presets are grayed.
    EXPECT_EQ(entries(W::getSubMenu(popup(), 11)),
              (std::vector<std::string>{"(off) WindowSize", "(off) 100%", "-", "ズームイン", "ズームアウト"}));
    EXPECT_EQ(entries(W::getSubMenu(popup(), 12)), (std::vector<std::string>{"ズームイン", "ズームアウト"}));

    // Every entry is a shortcut named after the top popup, submenu entries too.
    const std::pair<const char*, std::vector<int32_t>> rows[] = {
        {"表示:edit", {0}},
        {"表示:log", {0}},
        {"表示:explorer:2", {0}},
        {"表示:WindowSize", {0}},
        {"表示:100%", {0}},
        {"表示:ズームイン", {0x6B, 0xDE}},
        {"表示:ズームアウト", {0x6D, 0xDC}},
        {"表示:グリッド(BPM)の表示", {0}},
        {"表示:クリッピングオブジェクトの視覚化", {0}},
        {"表示:プレビュー再生・停止", {0x20}},
    };
    // A single 0 still shows that the entry was registered, since a missing name would give no
    // codes at all. The zoom names carry two codes because the preview and timeline submenus both
    // have an entry with that text.
    for (const auto& [name, codes] : rows) EXPECT_EQ(keys(name), codes) << name;
    TestSupport::EditHost::setViewSwitches(std::move(previous));
}

// The timeline zoom keys are named by their symbols on the keyboard in use
// (the test display's US keyboard, and the US symbols without a display):
// the quote and the backslash key.
TEST_F(DisplayMenuTest, TimelineZoomKeysShowTheKeyboardsOwnSymbols) {
    addDefaultPanels();
    build();
    const W::MenuHandle timeline = W::getSubMenu(popup(), positionOf(popup(), "レイヤー編集の拡大表示"));
    ASSERT_NE(timeline, nullptr);
    std::string in, out;
    (void)W::getMenuStringAt(timeline, 0, in);
    (void)W::getMenuStringAt(timeline, 1, out);
    // The full text is compared here, key label included, unlike in entries(), which drops it.
    EXPECT_EQ(in, "ズームイン\t'");
    EXPECT_EQ(out, "ズームアウト\t\\");
}

TEST_F(DisplayMenuTest, PanelEntriesShowAndHideTheirPanels) {
    addDefaultPanels();
    build();
    service->updateLayout();
    StandInPanel& log = panel("log");
    StandInPanel& edit = panel("edit");
    ASSERT_FALSE(log.shown());
    choose(popup(), "log");
    EXPECT_TRUE(log.shown());
    // No layout call follows the choice, so showing a panel has to give it a rectangle by itself.
    EXPECT_GT(log.clientRect.w, 0);
    EXPECT_GT(log.clientRect.h, 0);
    EXPECT_EQ(entries(popup())[8], "[x] log");

    choose(popup(), "edit");
    EXPECT_FALSE(edit.shown());
    EXPECT_EQ(entries(popup())[5], "edit");
    // Choosing the same entry again reverses it: the panel returns with room in the dock and its
    // check mark is set.
    choose(popup(), "edit");
    EXPECT_TRUE(edit.shown());
    EXPECT_EQ(entries(popup())[5], "[x] edit");
    EXPECT_GT(edit.clientRect.w, 0);
    EXPECT_GT(edit.clientRect.h, 0);

    const W::MenuHandle explorers = W::getSubMenu(popup(), positionOf(popup(), "メディアエクスプローラー"));
    choose(explorers, "explorer:2");
    EXPECT_TRUE(panel("explorer:2").shown());
    // Each explorer is switched on its own. Showing the second does not hide the first, so this
    // separate choice is what leaves only the second checked.
    choose(explorers, "explorer:1");
    EXPECT_FALSE(panel("explorer:1").shown());
    EXPECT_EQ(entries(explorers), (std::vector<std::string>{"explorer:1", "[x] explorer:2"}));
}

TEST_F(DisplayMenuTest, HidingTheLastShownPanelLeavesTheEmptyWindowAndShowingItAgainMakesRoom) {
    StandInPanel& only = add("edit", {0.2f, 0.7f, 0.5f, 1, 3, true});
    build();
    service->updateLayout();
    choose(popup(), "edit");
    EXPECT_FALSE(only.shown());
    // The entry stays in the menu, unchecked, when its panel is hidden; it is the way back from
    // the empty window.
    EXPECT_EQ(entries(popup())[0], "edit");
    choose(popup(), "edit");
    EXPECT_TRUE(only.shown());
    EXPECT_GT(only.clientRect.w, 0);
    EXPECT_GT(only.clientRect.h, 0);
}

TEST_F(DisplayMenuTest, WithoutExplorersTheExplorerSubmenuIsThereAndEmpty) {
    add("preview", {0.2f, 0, 0.8f, 0.7f, 2, true});
    add("log", {0, 0.7f, 1, 1, 4, false});
    build();
    const std::vector<std::string> got = entries(popup());
    ASSERT_GE(got.size(), 4u);
    // The explorer submenu follows the plain panels even when there is nothing to put in it, so
    // the positions after it do not depend on whether explorers exist.
    EXPECT_EQ((std::vector<std::string>(got.begin(), got.begin() + 4)),
              (std::vector<std::string>{"[x] preview", "log", "> メディアエクスプローラー", "-"}));
    const W::MenuHandle explorers = W::getSubMenu(popup(), 2);
    ASSERT_NE(explorers, nullptr);
    EXPECT_EQ(W::getMenuItemCount(explorers), 0);
}

// Items are parsed separately and a bad one is dropped without affecting the rest. Spaces around a
// number are accepted, "12x" is rejected whole instead of being read as 12, empty items are
// skipped, and 99999999999 is dropped because it does not fit 32 bits. Zero is valid and shown as
// WindowSize.
TEST_F(DisplayMenuTest, ZoomPresetsSkipWhatIsNotAZoomAndAnEmptyListLeavesTheTwoZoomEntries) {
    const struct {
        const char* text;
        std::vector<int32_t> presets;
    } rows[] = {
        {"0,-5,abc,100", {0, 100}},
        {"", {}},
        {" 50 , 200,", {50, 200}},
        {"12x,,7", {7}},
        {"99999999999", {}},
    };
    for (const auto& row : rows) EXPECT_EQ(Menu::DisplayMenu::previewZoomPresets(row.text), row.presets) << row.text;
    EXPECT_EQ(Menu::DisplayMenu::previewZoomText(0), L"WindowSize");
    EXPECT_EQ(Menu::DisplayMenu::previewZoomText(50), L"50%");

    build("");
    const W::MenuHandle zoom = W::getSubMenu(popup(), positionOf(popup(), "プレビュー編集の拡大表示"));
    // The separator stays even with no presets above it, so the submenu starts with it.
    EXPECT_EQ(entries(zoom), (std::vector<std::string>{"-", "ズームイン", "ズームアウト"}));
}

TEST_F(DisplayMenuTest, ChosenPresetReachesThePreview) {
    std::vector<int32_t> set;
    // The callbacks are positional: grid state, grid toggle, timeline zoom with its frame, setting
    // the preview zoom, and reading the zoom it shows. Any of them may be left empty.
    Menu::DisplayMenu::setViews({{}, {}, {}, [&](int32_t zoom) { set.push_back(zoom); }, {}});
    build("100,0");
    const W::MenuHandle zoom = W::getSubMenu(popup(), positionOf(popup(), "プレビュー編集の拡大表示"));
    // The presets appear as written in the setting, not sorted.
    EXPECT_EQ(entries(zoom), (std::vector<std::string>{"100%", "WindowSize", "-", "ズームイン", "ズームアウト"}));
    choose(zoom, "WindowSize");
    choose(zoom, "100%");
    EXPECT_EQ(set, (std::vector<int32_t>{0, 100}));
    // The timeline and player entries do nothing without their views.
    choose(W::getSubMenu(popup(), positionOf(popup(), "レイヤー編集の拡大表示")), "ズームイン");
    choose(popup(), "グリッド(BPM)の表示");
    choose(popup(), "プレビュー再生・停止");
}

// Zoom in and out go to the next preset above or below what the preview
// shows (fit mode shows its own percentage); past the last one they stay.
TEST_F(DisplayMenuTest, PreviewZoomInAndOutStepAlongThePresets) {
    // The usable steps are 25, 50, 100, 200 and 400. From 37, which is not a preset, zooming in
    // gives 50 and zooming out 25. At 400 and 25 there is no further step, so the setter is not
    // called at all.
    const struct {
        int32_t shown;
        const char* entry;
        std::vector<int32_t> set;
    } cases[] = {
        {100, "ズームイン", {200}}, {100, "ズームアウト", {50}}, {37, "ズームイン", {50}},
        {37, "ズームアウト", {25}},  {400, "ズームイン", {}},    {25, "ズームアウト", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.shown) + " " + c.entry);
        std::vector<int32_t> set;
        Menu::DisplayMenu::setViews({{}, {}, {}, [&](int32_t zoom) { set.push_back(zoom); }, [&] { return c.shown; }});
        // The list is deliberately out of order, so stepping cannot rely on neighbours in the
        // text. The 0 is not a step either: zooming out from 25 does not end in fit mode.
        build("0,200,50,100,400,25");
        choose(W::getSubMenu(popup(), positionOf(popup(), "プレビュー編集の拡大表示")), c.entry);
        EXPECT_EQ(set, c.set);
        display.reset();
    }
}

// The timeline entries over the edit service's current scene.
class DisplayMenuTimeline : public MenuTest::MenuFixture {
protected:
    void TearDown() override {
        // Clears the static views here as well, since they refer to locals of the finished test.
        Menu::DisplayMenu::setViews({});
        MenuFixture::TearDown();
    }
    W::MenuHandle display() { return popup(WindowMenu::Display); }
    // The popup's entry by its text; in a submenu when one is given.
    int32_t at(W::MenuHandle menu, const std::string& text) {
        for (int32_t i = 0; i < W::getMenuItemCount(menu); ++i)
            if (MenuTest::textAt(menu, i) == text) return i;
        ADD_FAILURE() << "no entry " << text;
        // Returns 0 so that callers still get a valid position; the failure is already recorded.
        return 0;
    }
};

TEST_F(DisplayMenuTimeline, ZoomStepsAlongTheTableAroundTheCursorAndStopsAtItsEnds) {
    std::vector<int32_t> frames;
    auto scene = service().currentScene();
    ASSERT_NE(scene, nullptr);
    scene->cursorFrame = 40;
    // Stands in for the timeline: it records the frame it is given and stores the zoom in the
    // scene, where the rows below read the result.
    Menu::DisplayMenu::setViews({{}, {}, [&](Edit::FrameZoom zoom, int32_t frame) {
                                     frames.push_back(frame);
                                     scene->displayZoom = zoom;
                                 }, {}, {}});
    const W::MenuHandle zoom = W::getSubMenu(display(), at(display(), "レイヤー編集の拡大表示"));
    // From 10000 the neighbours are 15000 and 7500, and the ends, 100000 and 20, stay as they are.
    // A value that is not in the table, such as 12345, goes to 20 in either direction instead of
    // to the nearest step.
    const struct {
        int32_t before;
        const char* entry;
        int32_t after;
    } rows[] = {
        {10000, "ズームイン", 15000}, {10000, "ズームアウト", 7500}, {100000, "ズームイン", 100000},
        {20, "ズームアウト", 20},     {12345, "ズームイン", 20},     {12345, "ズームアウト", 20},
    };
    for (const auto& row : rows) {
        scene->displayZoom.value = row.before;
        choose(zoom, at(zoom, row.entry));
        EXPECT_EQ(scene->displayZoom.value, row.after) << row.before << " " << row.entry;
    }
    // Six rows give six calls, each with cursor frame 40. So the setter is called even at the ends
    // of the table, unlike the preview's, which is left alone there.
    EXPECT_EQ(frames, std::vector<int32_t>(std::size(rows), 40)) << "always around the cursor";
}

TEST_F(DisplayMenuTimeline, BpmGridEntryFollowsAndTogglesTheTimelinesGrid) {
    bool grid = false;
    int32_t toggles = 0;
    Menu::DisplayMenu::setViews({[&] { return grid; },
                                 [&] {
                                     grid = !grid;
                                     ++toggles;
                                 },
                                 {},
                                 {},
                                 {}});
    const int32_t entry = at(display(), "グリッド(BPM)の表示");
    // The check mark is only a copy of the callback's answer, so the bar is refreshed before it is
    // read.
    const auto checked = [&] {
        bar->refresh();
        return W::isMenuItemChecked(display(), static_cast<uint32_t>(W::getMenuItemId(display(), entry)));
    };
    EXPECT_FALSE(checked());
    choose(display(), entry);
    EXPECT_TRUE(checked());
    choose(display(), entry);
    EXPECT_FALSE(checked());
    // Each choice calls the toggle exactly once; refreshing only reads the state.
    EXPECT_EQ(toggles, 2);
    EXPECT_FALSE(undoService->get()->canUndo()) << "no undo record";
}

}  // namespace
