/*
 * Builds and opens the context menu for a click on the timeline's rows. The click is applied to
 * the selection first, and whether the selection is then empty decides which set of entries is
 * added. Entries get their frame, layer and object through CommandTable::Place. While the menu is
 * open a guide marks the insertion frame, and the closing callback removes it.
 */
#include "ui/panels/timeline/ObjectAreaMenu.h"

#include <algorithm>
#include <memory>

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "platform/window/KeyMap.h"
#include "ui/controls/PaintQueue.h"
#include "ui/framework/EffectListMenu.h"
#include "ui/framework/PopupMenu.h"
#include "ui/menus/CommandTable.h"
#include "ui/panels/EditComponent.h"
#include "ui/panels/EditLayerObjectControl.h"

namespace Component {

namespace {

namespace W = Platform::window;

// The high bit of the key state tells that the key is down; the low bit is only its toggle state.
bool ctrlHeld() { return (W::getKeyState(W::kVkControl) & 0x8000) != 0; }

}  // namespace

void ObjectAreaMenu::show(int32_t x, int32_t y) {
    EditComponent& panel = area_.panel();
    Edit::EditService* edit = Edit::EditService::instance();
    // Edit entries are offered only while the panel shows the current scene; otherwise the menu
    // holds just the panel's options and no guide is drawn.
    const bool usable = edit != nullptr && panel.scene && edit->currentScene() == panel.scene;
    Window::PopupMenu menu;
    int32_t guide = -1;
    // The callback given to the menu holds only this weak handle, so it does not keep the area
    // alive.
    std::weak_ptr<EditLayerObjectControl*> weak = area_.weakSelf();
    if (usable) {
        using Menu::CommandTable;
        using Hover = EditLayerObjectControl::Hover;
        const bool ctrl = ctrlHeld();
        // With Ctrl held no object counts as clicked, so the selection stays as it is.
        std::shared_ptr<Edit::Object> clicked = ctrl ? nullptr : area_.hitObject(x, y);
        int32_t mid = -1;
        if (clicked) {
            // Has to run before the selection is tested for emptiness below, so that a click on an
            // unselected object leads to the entries for a selection.
            edit->clickSelectObject(&area_, clicked, edit->settings().clickLayerObjectSelectGroup != 0);
            const Hover part = area_.hitPart(clicked, x);
            if (part.part == EditLayerObjectControl::Midpoint) mid = part.midpoint;
            area_.invalidate();
        }
        // Clamped because a point above the first row can give a negative layer.
        const int32_t layer = std::max(panel.view.layerAt(y), 0);
        const int32_t f = area_.insertFrameAt(x);
        CommandTable::Place here;
        here.frame = f;
        here.layer = layer;
        // Frame for splitting and adding midpoints. With the pointer at 120, the cursor at 90 and
        // the setting on, it is 90, while Paste still goes to 120.
        const int32_t s = edit->settings().addSectionSplitByCursorFrame != 0 ? panel.scene->cursorFrame : f;
        if (panel.scene->selection.objects.empty()) {
            Window::BaseMenu objects(menu, L"オブジェクトを追加");
            Menu::addObjectMenu(objects, layer, f, 200);
            Window::BaseMenu filters(menu, L"フィルタ効果を追加");
            Menu::addObjectMenu(filters, layer, f, 201);
            menu.insertSeparator();
            CommandTable::addToMenu(menu, CommandTable::Paste, here);
            CommandTable::addToMenu(menu, CommandTable::InsertEmptyFrame, here);
            menu.insertSeparator();
            Window::BaseMenu select(menu, L"オブジェクト選択");
            CommandTable::Place area;
            area.control = &area_;
            for (const CommandTable::Id id : {CommandTable::SelectAllObjects, CommandTable::SelectObjectsFromCursor,
                                              CommandTable::SelectObjectsToCursor})
                CommandTable::addToMenu(select, id, area);
            menu.insertSeparator();
        } else {
            for (const CommandTable::Id id :
                 {CommandTable::Cut, CommandTable::Copy, CommandTable::Paste, CommandTable::Delete})
                CommandTable::addToMenu(menu, id, here);
            menu.insertSeparator();
            CommandTable::Place at;
            at.frame = s;
            at.onRows = true;
            // Null when the click missed every object or Ctrl was held, even though other objects
            // are selected.
            at.object = clicked;
            at.midpoint = mid;
            for (const CommandTable::Id id :
                 {CommandTable::Split, CommandTable::ChangeLength, CommandTable::AdjustLayerRange})
                CommandTable::addToMenu(menu, id, at);
            menu.insertSeparator();
            CommandTable::addToMenu(menu, CommandTable::AddMidpoint, at);
            CommandTable::addToMenu(menu, CommandTable::DeleteMidpoint, at);
            menu.insertSeparator();
            CommandTable::addToMenu(menu, CommandTable::CreateAlias, at);
            menu.insertSeparator();
            CommandTable::addToMenu(menu, CommandTable::Group);
            CommandTable::addToMenu(menu, CommandTable::Ungroup);
            menu.insertSeparator();
        }
        guide = f;
    }
    panel.addOptionsMenu(menu);
    // The menu holds the main loop until it closes: what the click changed is
    // drawn before it opens (the guide goes on top of the rows so drawn).
    Window::PaintQueue::flush();
    if (guide >= 0) area_.drawInsertGuide(guide);
    // Both the handle and the pointer in it are tested, since the area may be gone by the time the
    // menu closes.
    menu.show([weak] {
        if (auto self = weak.lock(); self && *self) (*self)->restoreOverlay();
    });
}

}  // namespace Component
