#include "ui/menus/EditMenu.h"

#include <initializer_list>

#include "ui/framework/WindowMenuManager.h"
#include "ui/menus/CommandTable.h"

namespace Menu {

void EditMenu::createMenu() {
    Window::WindowMenuManager& owner = bar();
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
        addCommands(range, {C::FrameRangeStart, C::FrameRangeEnd, C::ClearFrameRange});
    }

    addCommands(menu, {C::FocusAtCursor, C::FocusNext, C::FocusPrevious});
    addCommands(menu, {C::Undo, C::Redo});
    C::addToBar(owner, menu, C::ClearCaches);
}

}  // namespace Menu
