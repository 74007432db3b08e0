/*
 * Keeps a list of rows in step with the objects under the cursor frame. Events lead to rebuild,
 * which has collect pick the objects by scene, frame and switches and then either refills the rows
 * or replaces them. Selection and focus changes only repaint, since the rows work out their look
 * while painting. The options menu flips the same switches that the settings parameters point at,
 * then rebuilds.
 */
#include "ui/panels/ObjectListComponent.h"


#include "core/EventService.h"
#include "core/SettingService.h"
#include "edit/EditGesture.h"
#include "edit/EditService.h"
#include "edit/ObjectFlagCommands.h"
#include "edit/ObjectSplitCommands.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/SceneLayer.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "platform/window/Menu.h"
#include "ui/framework/BaseMenu.h"
#include "ui/framework/PopupMenu.h"
#include "ui/menus/CommandTable.h"
#include "ui/panels/ObjectButtonControl.h"

namespace Component {

using Menu::CommandTable;

namespace {

const std::wstring kTitle = L"オブジェクトリスト";

}  // namespace

// Each parameter is tied to one field of switches, so loading the section sets the very values
// collect is given. The first rebuild comes last, when the switches are loaded.
ObjectListComponent::ObjectListComponent()
    : ListPanelComponent(&kTitle, "object.list", {0.8f, 0.0f, 1.0f, 0.3f, Window::WindowClient::Right, true},
                         "Component::ObjectListComponent", "object list"),
      settings_(sectionName().c_str()),
      video_(settings_, "DisplayVideoObject", &switches.video, 1),
      audio_(settings_, "DisplayAudioObject", &switches.audio, 1),
      control_(settings_, "DisplayControlObject", &switches.control, 1),
      filter_(settings_, "DisplayFilterObject", &switches.filter, 1),
      media_(settings_, "DisplayMediaObject", &switches.media, 1),
      self_(std::make_shared<ObjectListComponent*>(this)) {
    acceptContextMenu = true;
    acceptDrop = true;
    // Defaults go in before the stored values, so the switches are set even when there is no
    // settings file.
    for (System::Config::Parameter* parameter : settings_.parameters()) parameter->reset();
    if (System::IniFile* ini = Setting::SettingService::mainSettings()) {
        settings_.load(*ini);
        binding_ = std::make_unique<System::Config::ParameterBinding>(settings_, ini);
    }
    if (Event::EventService* events = Event::EventService::get()) {
        // The listeners hold a weak reference to a shared cell with the panel's address, not the
        // panel itself. Once the destructor has cleared the cell, alive() gives null and a late
        // event does nothing.
        const std::weak_ptr<ObjectListComponent*> weak = self_;
        auto alive = [weak]() -> ObjectListComponent* {
            const auto self = weak.lock();
            return self ? *self : nullptr;
        };
        events->cursorFrameListeners.add([alive](int) {
            if (ObjectListComponent* self = alive()) self->rebuild();
        });
        events->selectionListeners.add([alive] {
            if (ObjectListComponent* self = alive()) self->list_->invalidate();
        });
        events->editListeners.add([alive](Edit::Refresh kinds, const Edit::UpdateSection&) {
            ObjectListComponent* self = alive();
            if (self == nullptr) return;
            using Edit::Refresh;
            // These kinds can change which objects lie under the cursor; a focus change alters
            // only colours and needs no new collection.
            if (any(kinds, Refresh::Object | Refresh::Scene | Refresh::Cursor)) self->rebuild();
            if (any(kinds, Refresh::Focus)) self->list_->invalidate();
        });
    }
    rebuild();
}

ObjectListComponent::~ObjectListComponent() {
    *self_ = nullptr;
    // The rows refer to the list and to this panel, so current and retired ones are freed while
    // both still exist.
    list_->items.clear();
    retired_.clear();
}

// Takes at most one object per layer and returns them in layer order. An object has to pass two
// switches, one for its role and one for its media.
std::vector<std::shared_ptr<Edit::Object>> ObjectListComponent::collect(const Edit::Scene& scene, int32_t frame,
                                                                        const Switches& switches) {
    std::vector<std::shared_ptr<Edit::Object>> found;
    for (int32_t index = 0; index <= scene.lastUsedLayer; ++index) {
        const Edit::SceneLayer& layer = scene.getLayer(index);
        // Finds the first object that does not end before the frame, which may still start after
        // it. With objects at 0 to 9 and 20 to 29, frame 15 finds the second, and the start test
        // below drops it as a gap; frame 25 keeps it.
        const size_t at = layer.lowerBoundByEnd(frame);
        if (at >= layer.objects.size()) continue;
        const std::shared_ptr<Edit::Object>& object = layer.objects[at];
        if (object->start > frame || object->effects.empty()) continue;
        const Effect::EffectBase& top = *object->effects.front();
        bool byRole = false;
        // A role without a case here leaves byRole false, and the object is not listed.
        switch (top.role) {
        case Effect::EffectBase::kInput: byRole = switches.media != 0; break;
        case Effect::EffectBase::kControl: byRole = switches.control != 0; break;
        case Effect::EffectBase::kFilter: byRole = switches.filter != 0; break;
        default: break;
        }
        // Media with both picture and sound counts as video, so the audio switch has no say in it.
        // Everything else falls under the audio switch.
        const bool video = top.media == Effect::EffectBase::kVideo || top.media == Effect::EffectBase::kVideoAudio;
        const bool byMedia = video ? switches.video != 0 : switches.audio != 0;
        if (byRole && byMedia) found.push_back(object);
    }
    return found;
}

// Without a current scene the collection is empty, which removes the rows. When the number of
// objects is unchanged the rows are reused, so moving the cursor within the same objects creates
// no controls.
void ObjectListComponent::rebuild() {
    std::vector<std::shared_ptr<Edit::Object>> objects;
    if (const Edit::EditService* edit = Edit::EditService::instance(); edit != nullptr && edit->currentScene())
        objects = collect(*edit->currentScene(), edit->currentScene()->cursorFrame, switches);
    if (objects.size() == list_->items.size()) {
        // The rows stay; each takes its new object.
        for (size_t i = 0; i < objects.size(); ++i)
            static_cast<ObjectButtonControl*>(list_->items[i]->control)->setObject(objects[i]);
    } else {
        // A row's own handler (its menu's delete, say) may be what changed
        // the objects, and the router still reaches the row after the
        // handler returns: the old rows are hidden and freed only at the
        // next rebuild.
        retired_.clear();
        for (auto& row : list_->items) {
            auto* button = static_cast<ObjectButtonControl*>(row->control);
            // The two buttons have visibility flags of their own and are hidden along with the
            // row.
            button->visible = button->lockButton.visible = button->enableButton.visible = false;
            retired_.push_back(std::move(row));
        }
        // Only emptied pointers are left after the moves; they must go before the new rows are
        // added.
        list_->items.clear();
        for (const std::shared_ptr<Edit::Object>& object : objects)
            list_->items.push_back(std::make_unique<ObjectButtonControl>(*list_, *this, object));
    }
    // The rows need their places before anything is painted, hence layout, move, paint in this
    // order.
    list_->layoutItems();
    list_->procMove();
    list_->procPaint();
}

// The entries depend on the selection at this moment, so a row that wants its object in the menu
// selects it before calling.
void ObjectListComponent::procContextMenu(int32_t, int32_t) {
    Edit::EditService* edit = Edit::EditService::instance();
    Window::PopupMenu menu;
    const std::shared_ptr<Edit::Scene> scene = edit != nullptr ? edit->currentScene() : nullptr;
    if (scene && !scene->selection.objects.empty()) {
        for (const CommandTable::Id id :
             {CommandTable::Cut, CommandTable::Copy, CommandTable::Paste, CommandTable::Delete})
            CommandTable::addToMenu(menu, id);
        menu.insertSeparator();
        CommandTable::addToMenu(menu, CommandTable::AdjustLayerRange);
        menu.insertSeparator();
        CommandTable::addToMenu(menu, CommandTable::Group);
        CommandTable::addToMenu(menu, CommandTable::Ungroup);
    } else {
        CommandTable::addToMenu(menu, CommandTable::Paste);
    }
    menu.insertSeparator();
    addClientMenu(menu);
    menu.show();
}

// Adds the options submenu, then the entries of the base class. The menu is built anew for each
// opening, so the check marks show the switches as they are then.
void ObjectListComponent::addClientMenu(Window::BaseMenu& menu) {
    Window::BaseMenu options(menu, L"オプション");
    auto item = [&](const wchar_t* label, int32_t& value) {
        // value refers to a field of switches, not to a local, so the action may use it after this
        // method has returned.
        const Window::BaseMenu::Item added = options.insertItem(label, [this, &value] {
            value = value != 0 ? 0 : 1;
            rebuild();
        });
        if (value != 0) Platform::window::checkMenuItem(added.menu, static_cast<uint32_t>(added.id), true);
    };
    // The first three switches filter by the role of the top effect, the two after the separator
    // by its media.
    item(L"メディアオブジェクトを表示する", switches.media);
    item(L"フィルタオブジェクトを表示する", switches.filter);
    item(L"制御オブジェクトを表示する", switches.control);
    options.insertSeparator();
    item(L"映像(画像)系のオブジェクトを表示する", switches.video);
    item(L"音声系のオブジェクトを表示する", switches.audio);
    WindowClientRenderTarget::addClientMenu(menu);
}

}  // namespace Component
