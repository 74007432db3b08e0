/*
 * Fills the display popup from the docked panels, the settings' zoom presets and the command
 * table. The zoom, grid and playback entries hold no service or view: their handlers look these up
 * again at each click and do nothing when one is absent, so the menu can be built before the views
 * are installed. Those views are one set of callbacks shared by the whole process and swapped
 * through setViews. The panel entries differ in that they keep a pointer to their panel.
 */
#include "ui/menus/DisplayMenu.h"

#include <charconv>
#include <memory>

#include "core/SettingService.h"
#include "edit/EditService.h"
#include "edit/FrameZoom.h"
#include "edit/Scene.h"
#include "platform/window/KeyMap.h"
#include "render/MoviePlayer.h"
#include "render/RenderService.h"
#include "ui/framework/DockLayout.h"
#include "ui/framework/MenuText.h"
#include "ui/framework/Shortcut.h"
#include "ui/framework/WindowClient.h"
#include "ui/framework/WindowMenuManager.h"
#include "ui/framework/WindowService.h"
#include "ui/menus/CommandTable.h"

namespace Menu {

namespace {

// Constructed at the first call with every callback empty, which is why callers test a callback
// before using it: calling an empty std::function throws.
DisplayMenu::Views& views() {
    static DisplayMenu::Views installed;
    return installed;
}

using Window::WindowMenuManager;

namespace W = Platform::window;
constexpr int32_t kNumpadAdd = Window::Shortcut::keyCode(W::kVkAdd);
constexpr int32_t kNumpadSubtract = Window::Shortcut::keyCode(W::kVkSubtract);
constexpr int32_t kQuote = Window::Shortcut::keyCode(W::kVkOemQuote);
constexpr int32_t kBackslash = Window::Shortcut::keyCode(W::kVkOemBackslash);
constexpr int32_t kSpace = Window::Shortcut::keyCode(W::kVkSpace);

// Searching backwards from position 0 can match only at the very start, so this is a prefix test:
// "Window.explorer2" passes, while a name holding the text further on does not.
bool isExplorer(const Window::WindowClient& panel) { return panel.sectionName().rfind("Window.explorer", 0) == 0; }

// Shows a hidden panel where its placement says, making room for it, or hides a shown one.
void toggle(Window::WindowClient& panel) {
    Window::WindowService* service = panel.windowService;
    // Read once up front, since show changes the answer. Room is made while the panel is still
    // hidden, and the layout is updated last so that it sees the new state.
    const bool hidden = !panel.shown();
    if (hidden && service) service->makeRoomForClient(panel);
    panel.show(hidden);
    if (service) service->updateLayout();
}

// One step up or down the timeline's zoom table, around the cursor.
void stepTimelineZoom(int32_t steps) {
    Edit::EditService* edit = Edit::EditService::instance();
    if (!views().zoomTimeline || !edit || !edit->currentScene()) return;
    const Edit::Scene& scene = *edit->currentScene();
    // The cursor frame is passed as the anchor, the frame that stays under the same pixel while
    // the scale changes.
    views().zoomTimeline(scene.displayZoom.getStepZoom(steps), scene.cursorFrame);
}

// The next "PreviewZoom" preset above (steps > 0) or below the percentage
// the preview shows, fit mode included; none beyond the last keeps it.
void stepPreviewZoom(int32_t steps) {
    // Both callbacks are needed: one to learn where the step starts, the other to apply it.
    if (!views().previewZoom || !views().previewShownZoom) return;
    std::string presets;
    if (Setting::SettingService* settings = Setting::SettingService::get())
        presets = settings->system.config.getValue("PreviewZoom").text;
    const int32_t shown = views().previewShownZoom();
    // 0 marks that nothing was found yet; it can't clash with a preset because the loop skips the
    // fit preset, which is also 0.
    int32_t next = 0;
    // Keeps the nearest preset on the wanted side in one pass, so the setting needn't be sorted.
    // With "0,50,200,100" and 75 shown, a step up takes 200 and then the closer 100; a step down
    // takes 50. A shown value equal to a preset is passed over, so the step always moves.
    for (const int32_t value : DisplayMenu::previewZoomPresets(presets)) {
        if (value == 0 || (steps > 0 ? value <= shown : value >= shown)) continue;
        if (next == 0 || (steps > 0 ? value < next : value > next)) next = value;
    }
    if (next != 0) views().previewZoom(next);
}

void playOrStop() {
    Render::RenderService* render = Render::RenderService::get();
    if (!render) return;
    Render::MoviePlayer& player = render->player();
    if (player.isPlaying())
        player.stop();
    else
        player.play();
}

}  // namespace

DisplayMenu::Views DisplayMenu::setViews(Views installed) {
    // Moved out before the new set is stored, so the caller gets the old callbacks intact and can
    // put them back later.
    Views previous = std::move(views());
    views() = std::move(installed);
    return previous;
}

// Splits at commas, trims blanks and tabs, and keeps order and duplicates. For example "
// 50,abc,-5,100%,200" gives 50 and 200. An empty text gives an empty list, and so does a lone
// comma.
std::vector<int32_t> DisplayMenu::previewZoomPresets(const std::string& text) {
    std::vector<int32_t> presets;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(',', start);
        std::string part = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
        const size_t first = part.find_first_not_of(" \t");
        const size_t last = part.find_last_not_of(" \t");
        part = first == std::string::npos ? std::string() : part.substr(first, last - first + 1);
        int32_t value = -1;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // The end check refuses trailing characters such as the sign in "100%", which from_chars
        // would otherwise read as 100. A number too large for int32_t reports an error and is
        // dropped too.
        if (error != std::errc() || end != part.data() + part.size()) value = -1;
        if (value >= 0) presets.push_back(value);
        // Tested after the part was handled, so the text behind the last comma still counts. A
        // trailing comma leaves start at the text's size, where substr is still valid and yields
        // an empty part.
        if (at == std::string::npos) return presets;
        start = at + 1;
    }
}

std::wstring DisplayMenu::previewZoomText(int32_t zoom) {
    return zoom == 0 ? std::wstring(L"WindowSize") : std::to_wstring(zoom) + L"%";
}

// Null when the bar is no DockLayout; createMenu then adds no panel entries but still builds the
// rest.
Window::DockLayout* DisplayMenu::layout() const { return dynamic_cast<Window::DockLayout*>(&bar()); }

void DisplayMenu::createMenu() {
    WindowMenuManager& owner = bar();

    // The panels in the order they were made; explorers apart.
    std::vector<Window::WindowClient*> explorers;
    if (Window::DockLayout* dock = layout()) {
        // A copy, so a change to the dock's list during the loop can't invalidate the iteration.
        const std::vector<Window::WindowClient*> panels = dock->clients;
        for (Window::WindowClient* panel : panels) {
            if (isExplorer(*panel)) {
                explorers.push_back(panel);
                continue;
            }
            // The handlers capture the bare pointer, so the panel has to live as long as its entry
            // can be clicked or refreshed.
            auto item = menu.insertItem(panel->title ? *panel->title : std::wstring(), [panel] { toggle(*panel); });
            owner.setCheck(item, [panel] { return panel->shown(); });
            // Key code 0 stands for no default key.
            WindowMenuManager::setShortcut(item, 0);
        }
    }
    {
        // Made also while no explorer panel exists (then empty).
        Window::BaseMenu sub(menu, L"メディアエクスプローラー");
        // The submenu takes the top popup's label, as the keys of its entries are named after that
        // popup.
        sub.label = menu.label;
        for (Window::WindowClient* panel : explorers) {
            // "<name>:n": the name in the active language, the number kept.
            std::wstring title = panel->title ? *panel->title : std::wstring();
            // The last colon is the one that separates the number, so "A:B:2" translates "A:B" and
            // appends ":2". A title without a colon is passed on as it is.
            if (const size_t colon = title.rfind(L':'); colon != std::wstring::npos)
                title = Window::MenuText::translate(title.substr(0, colon)) + title.substr(colon);
            auto item = sub.insertItem(title, [panel] { toggle(*panel); });
            owner.setCheck(item, [panel] { return panel->shown(); });
            // The folder it shows, named by its bookmark; without one the panel's name.
            owner.setText(item, [panel] {
                const std::wstring text = panel->menuText();
                return !text.empty() ? text : Window::MenuText::translate(panel->title ? *panel->title : std::wstring());
            });
            WindowMenuManager::setShortcut(item, 0);
        }
    }
    menu.insertSeparator();

    {
        Window::BaseMenu zoom(menu, L"プレビュー編集の拡大表示");
        zoom.label = menu.label;
        std::string presets;
        if (Setting::SettingService* settings = Setting::SettingService::get())
            presets = settings->system.config.getValue("PreviewZoom").text;
        // These entries are fixed when the menu is built, whereas the two step entries below read
        // the setting anew at each use.
        for (const int32_t value : previewZoomPresets(presets)) {
            auto item = zoom.insertItem(previewZoomText(value), [value] {
                if (views().previewZoom) views().previewZoom(value);
            });
            owner.setEnable(item, [] { return static_cast<bool>(views().previewZoom); });
            WindowMenuManager::setShortcut(item, 0);
        }
        zoom.insertSeparator();
        WindowMenuManager::setShortcut(zoom.insertItem(L"ズームイン", [] { stepPreviewZoom(1); }), kNumpadAdd);
        WindowMenuManager::setShortcut(zoom.insertItem(L"ズームアウト", [] { stepPreviewZoom(-1); }),
                                       kNumpadSubtract);
    }
    {
        Window::BaseMenu zoom(menu, L"レイヤー編集の拡大表示");
        zoom.label = menu.label;
        WindowMenuManager::setShortcut(zoom.insertItem(L"ズームイン", [] { stepTimelineZoom(1); }), kQuote);
        WindowMenuManager::setShortcut(zoom.insertItem(L"ズームアウト", [] { stepTimelineZoom(-1); }), kBackslash);
    }
    menu.insertSeparator();

    {
        auto item = menu.insertItem(L"グリッド(BPM)の表示", [] {
            if (views().toggleTempoGrid) views().toggleTempoGrid();
        });
        // An uninstalled view reads as unchecked, because the second half isn't evaluated then.
        owner.setCheck(item, [] { return views().tempoGrid && views().tempoGrid(); });
        WindowMenuManager::setShortcut(item, 0);
    }
    for (const CommandTable::Id id :
         {CommandTable::CameraGrid, CommandTable::CameraFreeView, CommandTable::VisibleClippingObject})
        CommandTable::addToBar(owner, menu, id);
    menu.insertSeparator();
    WindowMenuManager::setShortcut(menu.insertItem(L"プレビュー再生・停止", [] { playOrStop(); }), kSpace);
}

}  // namespace Menu
