/*
 * Keeps the panel's rows matched to the project's scenes and turns right clicks and dropped files
 * into requests for new ones. Edit events that carry the Scene kind lead to rebuild, which pairs
 * old rows with scenes by pointer, creates rows for the rest, sorts them by order value and lays
 * the list out. The menu and the drop handlers leave the rows alone and work through the edit
 * service or a create command.
 */
#include "ui/panels/SceneListComponent.h"

#include <algorithm>

#include "core/EventService.h"
#include "core/FileName.h"
#include "core/StringHelper.h"
#include "edit/EditGesture.h"
#include "edit/EditService.h"
#include "edit/ObjectCreateCommands.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "effect/EffectService.h"
#include "platform/window/SystemMetrics.h"
#include "ui/framework/DropFiles.h"
#include "ui/framework/PopupMenu.h"
#include "ui/framework/ToolTips.h"
#include "ui/panels/SceneButtonControl.h"

namespace Component {

namespace {

const std::wstring kTitle = L"シーンリスト";

// ASCII capitals are folded by hand, so "KTO" and "Kto" both match whatever the locale.
bool isKtoFile(const std::wstring& path) {
    std::wstring extension = System::FileName::getExtension(path.c_str());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; });
    return extension == L"kto";
}

}  // namespace

SceneListComponent::SceneListComponent()
    : ListPanelComponent(&kTitle, "scene.list", {0.0f, 0.7f, 0.2f, 1.0f, Window::WindowClient::Left, true},
                         "Component::SceneListComponent", "scene list"),
      self_(std::make_shared<SceneListComponent*>(this)) {
    acceptContextMenu = true;
    acceptDrop = true;
    if (Event::EventService* events = Event::EventService::get()) {
        // The listener holds a weak handle instead of this. An event does nothing once the handle
        // has been released, or once the destructor has nulled the pointer inside it.
        const std::weak_ptr<SceneListComponent*> weak = self_;
        events->editListeners.add([weak](Edit::Refresh kinds, const Edit::UpdateSection&) {
            if (!any(kinds, Edit::Refresh::Scene)) return;
            if (const auto self = weak.lock(); self && *self) (*self)->rebuild();
        });
    }
    // The first fill happens here, without waiting for a Scene event.
    rebuild();
}

SceneListComponent::~SceneListComponent() {
    *self_ = nullptr;
    // Rows keep a reference to this panel, so they are destroyed here, while the panel's own
    // members still exist.
    list_->items.clear();
    retired_.clear();
}

void SceneListComponent::rebuild() {
    // A row's own handler may be what changed the scenes (a click, its
    // menu), and the router still reaches the row after the handler
    // returns: rows of scenes that stay are kept, and rows of scenes that
    // went are hidden and freed only at the next rebuild.
    retired_.clear();
    // The rows are moved out so that each can be claimed individually. A claimed row leaves a null
    // behind in old, which the search and the retiring loop below both skip.
    std::vector<std::unique_ptr<Control::ListItemBase>> old = std::move(list_->items);
    list_->items.clear();
    // Without an edit service the loop is skipped, so the old rows are retired and the list ends
    // up empty.
    if (Edit::EditService* edit = Edit::EditService::instance())
        for (const std::shared_ptr<Edit::Scene>& scene : edit->project().getSceneList()) {
            // The cast relies on this list holding SceneButtonControl rows, which is the type
            // created below.
            const auto kept = std::find_if(old.begin(), old.end(), [&](const auto& row) {
                return row && static_cast<SceneButtonControl*>(row->control)->scene == scene;
            });
            if (kept != old.end()) {
                list_->items.push_back(std::move(*kept));
                list_->items.back()->control->invalidate();
            } else {
                list_->items.push_back(std::make_unique<SceneButtonControl>(*list_, *this, scene));
            }
        }
    for (auto& row : old)
        if (row) {
            row->control->visible = false;
            retired_.push_back(std::move(row));
        }
    // Stable, so equal order values keep the project's sequence: scenes A, B, C with orders 1, 0,
    // 1 come out as B, A, C.
    std::stable_sort(list_->items.begin(), list_->items.end(),
                     [](const auto& a, const auto& b) { return a->order() < b->order(); });
    list_->layoutItems();
    list_->procMove();
    list_->procPaint();
}

void SceneListComponent::procContextMenu(int32_t, int32_t) {
    Window::PopupMenu menu;
    // The service is looked up when the item is chosen, not when the menu is built.
    menu.insertItem(L"シーンを新規作成", [] {
        if (Edit::EditService* edit = Edit::EditService::instance()) edit->newScene();
    });
    menu.insertSeparator();
    addClientMenu(menu);
    menu.show();
}

// Judges the drop by the first file alone. A kto file is accepted without an effect service; other
// files need one that supports them.
bool SceneListComponent::procDragOver(int32_t, int32_t, Window::DropFiles& files) {
    if (files.files.empty()) return false;
    const std::wstring& path = files.files.front();
    const Effect::EffectService* effects = Effect::EffectService::get();
    if (!isKtoFile(path) && (effects == nullptr || !effects->isSupportedFile(path))) return false;
    Platform::window::Point at = files.point;
    // One cursor height further down, so that the pointer does not cover the tip.
    at.y += Platform::window::getSystemMetrics(Platform::window::kSmCyCursor);
    Window::ToolTips::show(at, L"シーンを作成", 0);
    return true;
}

// As in procDragOver, the first file decides. A kto import fails without an edit service; for
// other files the create command's result is the answer.
bool SceneListComponent::procDrop(int32_t, int32_t, Window::DropFiles& files) {
    if (files.files.empty()) return false;
    const std::wstring& path = files.files.front();
    if (isKtoFile(path)) {
        Edit::EditService* edit = Edit::EditService::instance();
        return edit != nullptr && edit->importSceneFromKto(path);
    }
    return Edit::EditCommand::createSceneFromFile(path);
}

}  // namespace Component
