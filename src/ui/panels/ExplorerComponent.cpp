/*
 * Builds the explorer panel and ties its buttons, address box and folder view together. Whatever
 * starts a move, be it a button, a typed address, a bookmark or a menu item, ends in
 * host.browseTo; the view reports back through navigationAction, which records the history and
 * refreshes the address. Bookmarks live in one list shared by the panels, so a change made here is
 * announced through the event service's bookmarkListeners, and each listening panel looks up its
 * address text again.
 */
#include "ui/panels/ExplorerComponent.h"

#include <array>

#include "core/EventService.h"
#include "core/Log.h"
#include "core/FileName.h"
#include "core/TextConvert.h"
#include "platform/shell/FolderReader.h"
#include "platform/window/KeyMap.h"
#include "platform/window/Menu.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/TopLevel.h"
#include "ui/dialogs/InputStringDialog.h"
#include "ui/dialogs/ShowError.h"
#include "ui/framework/ListBox.h"
#include "ui/framework/PopupMenu.h"
#include "ui/framework/StyleMetrics.h"
#include "ui/framework/ToolTips.h"
#include "ui/framework/WindowService.h"

namespace Component {

namespace W = Platform::window;

namespace {

int32_t headerHeight() { return Window::ExplorerHeaderHeight; }

// The tool tip's place: below the pointer.
W::Point belowPointer() {
    W::Point at{};
    (void)W::getCursorPos(at);
    // Moved down by the height of the pointer, so that the pointer does not cover the tip.
    at.y += W::getSystemMetrics(W::kSmCyCursor);
    return at;
}

}  // namespace

// The controls take the container or the strip by reference, so the order in which the header
// declares the members matters: container before its controls, strip before address and
// bookmarkButton. The three buttons are squares of the header height h, at x = 0, h and 2h, and
// the strip starts at 3h.
ExplorerComponent::ExplorerComponent(int32_t index)
    : MultiInstanceComponent(L"メディアエクスプローラー", "explorer", index),
      WindowClientRenderTarget(&instanceTitle, instanceName,
                               {0.0f, 0.0f, 0.2f, 0.7f, Window::WindowClient::Left, index == 0}),
      container(priority, &clientRect, &clientRect),
      backButton(container, 0, 0, headerHeight(), headerHeight(), Control::GlyphArrowLeft, false),
      forwardButton(container, headerHeight(), 0, headerHeight(), headerHeight(), Control::GlyphArrowRight, false),
      upButton(container, 2 * headerHeight(), 0, headerHeight(), headerHeight(), Control::GlyphArrowUp, false),
      strip(container, 3 * headerHeight(), 0, 0, headerHeight()),
      address(strip, 0, -headerHeight()),
      bookmarkButton(strip, -headerHeight(), 0, 0, 0, Control::GlyphList, false),
      host(container, 0, headerHeight(), 0, 0, sectionName()),
      self_(std::make_shared<ExplorerComponent*>(this)) {
    acceptContextMenu = true;
    backButton.toolTipText = L"前に戻る";
    forwardButton.toolTipText = L"次に移動";
    upButton.toolTipText = L"親のフォルダに移動";
    bookmarkButton.toolTipText = L"ブックマークを表示";
    backButton.clickAction = [this](Control::ButtonControl&) { goBack(); };
    forwardButton.clickAction = [this](Control::ButtonControl&) { goForward(); };
    upButton.clickAction = [this](Control::ButtonControl&) { goUp(); };
    bookmarkButton.clickAction = [this](Control::ButtonControl&) { showBookmarks(); };
    address.setInputFilter(L"[^\\x00-\\x1f]");
    address.keyFilter = [this](int32_t key) {
        if (key != static_cast<int32_t>(W::kVkReturn)) return false;
        host.browseTo(address.text);
        return true;
    };
    // Runs when the view reports a folder. A new folder cuts off what lay ahead of the current
    // place: with A, B, C and historyAt_ 1 (B), going to D leaves A, B, D and historyAt_ 2. At the
    // start historyAt_ is -1, so the resize gives an empty list and the first folder lands at 0. A
    // folder equal to the current one, or one reached by step(), is not recorded.
    host.navigationAction = [this](Control::ExplorerControl& shown) {
        const std::wstring folder = System::utf8ToWide(shown.folder());
        if (!stepping_ && (historyAt_ < 0 || history_[static_cast<size_t>(historyAt_)] != folder)) {
            history_.resize(static_cast<size_t>(historyAt_ + 1));
            history_.push_back(folder);
            historyAt_ = static_cast<int32_t>(history_.size()) - 1;
        }
        refreshAddress();
        logPlace();
    };
    if (Event::EventService* events = Event::EventService::get()) {
        // The listener may be called after this panel has gone, so it holds a weak reference to
        // the shared cell instead of a plain this, and does nothing once the cell has expired or
        // holds null.
        const std::weak_ptr<ExplorerComponent*> weak = self_;
        events->bookmarkListeners.add([weak] {
            if (const auto self = weak.lock(); self && *self) (*self)->refreshAddress();
        });
    }
    // Loaded before refreshAddress below, which looks for the folder's name among the bookmarks.
    if (index == 0) ExplorerBookmarks::load(ExplorerBookmarks::list(), bookmarkFile());
    container.updateChildLayout();
    refreshAddress();
}

ExplorerComponent::~ExplorerComponent() {
    *self_ = nullptr;
    // The hooks capture this. They are taken off before the members are destroyed, so that a
    // control on its way out cannot call into a panel that is half gone.
    host.navigationAction = nullptr;
    address.keyFilter = nullptr;
    if (index == 0) ExplorerBookmarks::save(ExplorerBookmarks::list(), bookmarkFile());
}

std::wstring ExplorerComponent::bookmarkFile() { return System::FileName::getExpandedPath(L"%AppData%/explorer.ini"); }

void ExplorerComponent::procPaint() {
    if (!shown() || target == nullptr) return;
    const DrawScope scope(*this, clientRect.x, clientRect.y, clientRect.x + clientRect.w, clientRect.y + clientRect.h,
                          true);
    // What no control covers, and what lies under a control that does not
    // paint opaque, is the background, not what the place showed before.
    if (windowService != nullptr)
        fillRectangle(0, 0, clientRect.w, clientRect.h, windowService->brushes.get(Window::StyleBrushList::Background));
    // Painted after the background, in the container's order, so a later child lies over an
    // earlier one.
    for (Window::WindowControl* child : container.children) child->procPaint();
    logPlace();
}

void ExplorerComponent::logPlace() {
    // Where the folder's first entry shows on the screen, for whoever watches the log; once per place.
    if (!host.initialized || windowService == nullptr || windowService->window == nullptr) return;
    const Window::MouseRect first = host.itemRect(0);
    W::Point corner{first.x, first.y};
    (void)W::clientToScreen(windowService->window, corner);
    // Screen coordinates, so moving the window counts as a new place just as a new width or row
    // height does. Both painting and navigation call this function, and the comparison below keeps
    // them from logging the same place again.
    const std::array<int32_t, 4> place{corner.x, corner.y, host.fullRect.w, host.rowHeight()};
    if (place == loggedPlace_) return;
    loggedPlace_ = place;
    System::Log::verbose("Component::ExplorerComponent", "explorer %d entries at %d,%d %dx%d on the screen", index + 1,
                         place[0], place[1], place[2], place[3]);
}

void ExplorerComponent::procMove() {
    WindowClientRenderTarget::procMove();
    // The container was given the address of clientRect, so its children are laid out again once
    // the base class has handled the move.
    container.updateChildLayout();
}

// Moves through the history without changing its entries. A target outside it is ignored: at place
// 0, a delta of -1 gives -1 and nothing happens.
void ExplorerComponent::step(int32_t delta) {
    const int32_t to = historyAt_ + delta;
    if (!host.initialized || to < 0 || to >= static_cast<int32_t>(history_.size())) return;
    // Set before browsing, because navigationAction compares the reported folder with the entry at
    // historyAt_. The stepping_ flag also keeps the history whole when the view reports the folder
    // in another spelling.
    historyAt_ = to;
    stepping_ = true;
    host.browseTo(history_[static_cast<size_t>(to)]);
    stepping_ = false;
}

void ExplorerComponent::goBack() { step(-1); }

void ExplorerComponent::goForward() { step(1); }

void ExplorerComponent::goUp() {
    if (!host.initialized || host.folder().empty()) return;
    const std::string above = Platform::shell::parentFolder(host.folder());
    // A folder whose parent comes back as the folder itself is the top, and the view stays there.
    if (above != host.folder()) host.browseTo(System::utf8ToWide(above));
}

std::wstring ExplorerComponent::menuText() const {
    // Until the view is initialized its folderPath stands in for the shown folder, so the panel
    // has a text from the start.
    const std::wstring folder = host.initialized ? System::utf8ToWide(host.folder()) : host.folderPath;
    const ExplorerBookmark* named = ExplorerBookmarks::findPath(ExplorerBookmarks::list(), folder);
    return named != nullptr ? named->name : folder;
}

void ExplorerComponent::refreshAddress() {
    address.setText(menuText());
    address.invalidate();
}

void ExplorerComponent::addBookmark(const std::wstring& path) {
    // The expanded copy serves the folder check and the suggested name. The bookmark itself gets
    // the path as passed in, so a variable in it is resolved anew at each use.
    std::wstring expanded = path;
    System::FileName::expandVariable(expanded);
    std::wstring name = ExplorerBookmarks::suggestedName(expanded);
    if (expanded.empty() || !Platform::shell::isFolder(System::wideToUtf8(expanded))) {
        Dialog::showError(L"このフォルダはブックマークに追加できません");
        return;
    }
    Dialog::InputStringDialog dialog(L"ブックマークの追加");
    if (!dialog.open(name, true)) return;
    // The name is the key here: giving the name of another folder's bookmark replaces that
    // bookmark.
    ExplorerBookmarks::add(ExplorerBookmarks::list(), name, path);
    if (Event::EventService* events = Event::EventService::get()) events->bookmarkListeners.call();
}

void ExplorerComponent::showBookmarks() {
    ExplorerBookmarks::List& bookmarks = ExplorerBookmarks::list();
    if (bookmarks.empty()) {
        Window::ToolTips::show(belowPointer(), L"ブックマークを追加すると表示されます", 3000);
        return;
    }
    // Sorts the shared list itself, not a copy, so this order is also the one that is saved and
    // the one in which findPath looks for its first match.
    ExplorerBookmarks::sortByName(bookmarks);
    Window::ListBox::initialize();
    const std::wstring folder = System::utf8ToWide(host.folder());
    int32_t current = -1;
    for (size_t i = 0; i < bookmarks.size(); ++i) {
        // The path is captured by value, so the entry does not depend on the vector, which may
        // change or reallocate before the click. Variables are expanded at the click.
        Window::ListBox::addEntry(bookmarks[i].name, [this, path = bookmarks[i].path] {
            std::wstring expanded = path;
            System::FileName::expandVariable(expanded);
            host.browseTo(expanded);
        });
        // Stored paths are compared unexpanded. If several bookmarks have this path, the last one
        // is selected; with none, current stays -1.
        if (bookmarks[i].path == folder) current = static_cast<int32_t>(i);
    }
    Window::ListBox::selectedIndex = current;
    Window::ListBox::show(strip.fullRect.x, strip.fullRect.y, strip.fullRect.w, strip.fullRect.h, this);
}

void ExplorerComponent::procContextMenu(int32_t, int32_t) {
    // Copied into the menu actions, so they act on the folder that was shown when the menu opened,
    // even if the view has moved on.
    const std::wstring folder = System::utf8ToWide(host.folder());
    const bool marked = ExplorerBookmarks::hasPath(ExplorerBookmarks::list(), folder);
    // Items that do not apply are greyed instead of left out, so the menu keeps its layout. Adding
    // is off for a folder already bookmarked or an empty one, removing is off for a folder without
    // a bookmark.
    const auto grey = [](const Window::BaseMenu::Item& item, bool off) {
        if (off) W::enableMenuItem(item.menu, static_cast<uint32_t>(item.id), false);
    };
    Window::PopupMenu menu;
    grey(menu.insertItem(L"ブックマークに追加", [this, folder] { addBookmark(folder); }), marked || folder.empty());
    grey(menu.insertItem(L"ブックマークから削除",
                         [folder] {
                             ExplorerBookmarks::removePath(ExplorerBookmarks::list(), folder);
                             if (Event::EventService* events = Event::EventService::get())
                                 events->bookmarkListeners.call();
                         }),
         !marked);
    menu.insertSeparator();
    {
        Window::BaseMenu data(menu, L"アプリケーションデータ");
        static const struct {
            const wchar_t* label;
            const wchar_t* variable;
        } folders[] = {
            {L"アプリケーションデータフォルダ", L"%AppData%"}, {L"スクリプトフォルダ", L"%Script%"},
            {L"プラグインフォルダ", L"%Plugin%"},               {L"図形ファイルフォルダ", L"%Figure%"},
            {L"遷移画像ファイルフォルダ", L"%Transition%"},     {L"エイリアスファイルフォルダ", L"%Alias%"},
            {L"初期値・プリセットフォルダ", L"%Default%"},      {L"バックアップファイルフォルダ", L"%Backup%"},
            {L"ログファイルフォルダ", L"%Log%"},                {L"言語ファイルフォルダ", L"%Language%"},
        };
        for (const auto& entry : folders)
            data.insertItem(entry.label, [this, variable = entry.variable] {
                // The separator is added before expanding, so "%Log%" goes in as "%Log%/".
                std::wstring path = std::wstring(variable) + L"/";
                System::FileName::expandVariable(path);
                host.browseTo(path);
            });
    }
    menu.insertSeparator();
    addClientMenu(menu);
    menu.show();
}

}  // namespace Component
