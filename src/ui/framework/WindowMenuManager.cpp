/*
 * Runs the menu bar by rules keyed on command ids. Builders fill the top menus and leave
 * predicates, text functions and item lists behind; refresh evaluates these to update the bar.
 * rebuild throws all of it away and runs the stored builders again in the order they were added,
 * so whatever must survive a rebuild has to be made by a builder.
 */
#include "ui/framework/WindowMenuManager.h"

#include "core/Exception.h"
#include "ui/framework/MenuText.h"
#include "ui/framework/ShortcutList.h"

namespace Window {

namespace W = Platform::window;

namespace {

W::MenuHandle createBar() {
    W::MenuHandle bar = W::createMenu();
    if (!bar) throw System::lastErrorException("CreateMenu", "Window::WindowMenuManager::WindowMenuManager");
    return bar;
}

// "Open\tCtrl+O" gives "Open"; without a tab, find returns npos and substr keeps the whole text.
std::wstring beforeTab(const std::wstring& text) { return text.substr(0, text.find(L'\t')); }

}  // namespace

WindowMenuManager::WindowMenuManager() : RootMenu(createBar()), windowMenu(*this) {}

WindowMenuManager::~WindowMenuManager() {
    // The window lets go of the bar before the menu is destroyed, so it is not left with a dead
    // handle.
    if (menuWindow) W::setWindowMenu(menuWindow, nullptr);
    W::destroyMenu(menu);
}

void WindowMenuManager::setWindowMenu(W::WindowHandle target) {
    if (!W::setWindowMenu(target, menu))
        throw System::lastErrorException("SetMenu", "Window::WindowMenuManager::setWindowMenu");
    // Set only once attaching has worked, since the destructor and the redraws act on this window.
    menuWindow = target;
}

WindowMenuItemList& WindowMenuManager::insertItemList(BaseMenu& target, int32_t count,
                                                      std::function<void(int32_t)> action,
                                                      WindowMenuItemList::TextProvider provider) {
    auto list = std::make_unique<WindowMenuItemList>();
    list->menu = target.menu;
    // Read before the commands are added, so that it is the id of the first of them.
    list->firstId = nextCommandId();
    list->count = count;
    list->provider = std::move(provider);
    for (int32_t i = 0; i < count; ++i) addCommand([action, i] { action(i); });
    itemLists.push_back(std::move(list));
    return *itemLists.back();
}

void WindowMenuManager::registerShortcuts(WindowMenuItemList& list, const BaseMenu& labelled) {
    // Unnumbered, so that the "&N " prefix does not get into the shortcut names.
    list.updateItemList(false);
    // From here on refresh leaves the list alone, and the registered ids keep their entries.
    list.frozen = true;
    auto* shortcuts = ShortcutList::get();
    if (!shortcuts) return;
    const int32_t count = W::getMenuItemCount(list.menu);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = W::getMenuItemId(list.menu, i);
        const std::wstring text = beforeTab(MenuText::getItemText(list.menu, id));
        shortcuts->add(labelled.label + L":" + text, 0, {}, list.menu, id,
                       MenuText::translate(labelled.label) + L":" + text);
    }
}

std::wstring WindowMenuManager::getItemText(const Item& item) {
    return MenuText::translate(item.parentLabel) + L":" + beforeTab(MenuText::getItemText(item.menu, item.id));
}

std::wstring WindowMenuManager::getItemName(const Item& item) { return item.parentLabel + L":" + item.label; }

void WindowMenuManager::setShortcut(const Item& item, int32_t defaultCode) {
    if (auto* shortcuts = ShortcutList::get())
        shortcuts->add(getItemName(item), defaultCode, {}, item.menu, item.id, getItemText(item));
}

void WindowMenuManager::refresh() {
    for (const auto& [id, predicate] : enables) W::enableMenuItem(menu, static_cast<uint32_t>(id), predicate());
    for (const auto& [id, predicate] : checks) W::checkMenuItem(menu, static_cast<uint32_t>(id), predicate());
    for (const auto& [id, text] : texts) MenuText::setItemText(menu, id, text());
    for (auto& list : itemLists) list->updateItemList(true);
}

void WindowMenuManager::enableTopMenus(bool enable) {
    for (const auto& top : windowMenu.menus) (void)W::enableMenuItemAt(menu, top.position, enable);
    if (menuWindow) W::drawMenuBar(menuWindow);
}

void WindowMenuManager::addBuilder(Builder builder) {
    builders_.push_back(std::move(builder));
    builders_.back()(*this);
}

void WindowMenuManager::rebuild() {
    // Items go first, then the shortcut entries tied to a menu; entries with a null menuHandle
    // stay.
    windowMenu.DeleteMenuItem();
    if (auto* shortcuts = ShortcutList::get())
        shortcuts->remove([](const Shortcut& entry) { return entry.menuHandle != nullptr; });
    // Ids are handed out again below, so a rule left here would act on whichever new item received
    // its old id.
    enables.clear();
    checks.clear();
    texts.clear();
    itemLists.clear();
    // Every command of the bar is made again below: reusing the ids keeps
    // them within the 16 bits a command message carries.
    commands.clear();
    // The top labels are not made by the builders and need their new translation here.
    for (auto& top : windowMenu.menus) top.updateText(menu);
    for (auto& builder : builders_) builder(*this);
    if (menuWindow) W::drawMenuBar(menuWindow);
}

}  // namespace Window
