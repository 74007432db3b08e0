#include "ui/menus/EditMenu.h"

#include <functional>
#include <initializer_list>
#include <utility>

#include "edit/EditService.h"
#include "edit/Scene.h"
#include "ui/framework/WindowMenuManager.h"
#include "ui/menus/CommandTable.h"

namespace Menu {

namespace {

using Window::WindowMenuManager;

constexpr int32_t kOpenBracket = 0xDB;   // VK_OEM_4
constexpr int32_t kCloseBracket = 0xDD;  // VK_OEM_6

EditMenu::Views& views() {
    static EditMenu::Views installed;
    return installed;
}

const Edit::Scene* currentScene() {
    const Edit::EditService* edit = Edit::EditService::instance();
    return edit && edit->currentScene() ? edit->currentScene().get() : nullptr;
}

void selectFrameRange(int32_t start, int32_t end) {
    if (views().selectFrameRange) views().selectFrameRange(start, end);
}

}  // namespace

void EditMenu::createMenu() {
    WindowMenuManager& owner = bar();
    using C = CommandTable;
    // Each group of commands is followed by a separator.
    auto addCommands = [&](Window::BaseMenu& into, std::initializer_list<C::Id> ids) {
        for (const C::Id id : ids) C::addToBar(owner, into, id);
        menu.insertSeparator();
    };
    {
        // Keys of the submenu's entries are named after the top popup.
        Window::BaseMenu move(menu, L"移動");
        move.label = menu.label;
        addCommands(move, {C::NextFrame, C::PreviousFrame, C::NextSection, C::PreviousSection, C::FirstFrame,
                           C::LastFrame, C::MoveToTime});
    }
    // The object commands act on the targets of the current scene.
    addCommands(menu, {C::Cut, C::Copy, C::Paste, C::Delete});
    addCommands(menu, {C::Split, C::Duplicate, C::ChangeLength});
    addCommands(menu, {C::CopyImage, C::CopyImageTransparent});
    addCommands(menu, {C::AddMidpoint, C::DeleteMidpoint});
    addCommands(menu, {C::Group, C::Ungroup});
    addCommands(menu, {C::ShowHide});

    {
        Window::BaseMenu range(menu, L"フレーム範囲選択");
        range.label = menu.label;
        WindowMenuManager::setShortcut(
            range.insertItem(L"現在のフレームを選択開始フレームにする",
                             [] {
                                 if (const Edit::Scene* scene = currentScene()) selectFrameRange(scene->cursorFrame, -1);
                             }),
            kOpenBracket);
        WindowMenuManager::setShortcut(
            range.insertItem(L"現在のフレームを選択終了フレームにする",
                             [] {
                                 if (const Edit::Scene* scene = currentScene()) selectFrameRange(-1, scene->cursorFrame);
                             }),
            kCloseBracket);
        auto clear = range.insertItem(L"フレーム範囲選択を解除", [] { selectFrameRange(-1, -1); });
        owner.setEnable(clear, [] {
            const Edit::Scene* scene = currentScene();
            return scene && scene->selectedStart >= 0 && scene->selectedEnd >= 0;
        });
        WindowMenuManager::setShortcut(clear, 0);
    }
    menu.insertSeparator();

    addCommands(menu, {C::FocusAtCursor, C::FocusNext, C::FocusPrevious});
    addCommands(menu, {C::Undo, C::Redo});
    C::addToBar(owner, menu, C::ClearCaches);
}

EditMenu::Views EditMenu::setViews(Views next) { return std::exchange(views(), std::move(next)); }

}  // namespace Menu
