/*
 * Ties an integer item to a scene through the scene's id, with 0 standing for no choice. A click
 * builds the menu anew from the project's scene list, the picked entry calls setScene, and that
 * stores the id in a commit and has updateValue turn it into a name.
 */
#include "ui/settings/EffectItemSceneControl.h"

#include "core/TranslateService.h"
#include "edit/EditService.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "platform/window/Menu.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/TopLevel.h"
#include "ui/framework/PopupMenu.h"
#include "ui/framework/StyleMetrics.h"
#include "ui/framework/ToolTips.h"
#include "ui/settings/ItemControlText.h"

namespace Component {

EffectItemSceneControl::EffectItemSceneControl(Window::ControlContainer& parent, EffectSetting& owner,
                                               const std::shared_ptr<Effect::EffectBase>& edited,
                                               Effect::EffectItemInteger& scene)
    : EffectItemControl(parent, owner, edited, scene, Window::SettingItemRowHeight),
      nameButton(frame, 0, 0, Window::SettingItemHeaderWidth, 0, Control::TextButtonControl::Centred),
      valueText(frame, Window::SettingItemHeaderWidth + Window::SettingItemMarginWidth, 0, 0, 0, {},
                Control::TextControl::LeftEllipsis) {
    nameButton.text = itemLabel(scene);
    nameButton.clickAction = [this](Control::ButtonControl&) { showSceneMenu(); };
    updateValue();
}

std::shared_ptr<EffectItemBaseControl> EffectItemSceneControl::create(Effect::EffectItem& item,
                                                                      Window::ControlContainer& parent,
                                                                      EffectSetting& block,
                                                                      const std::shared_ptr<Effect::EffectBase>& effect) {
    auto* scene = item.to<Effect::EffectItemInteger>();
    if (scene == nullptr) return nullptr;
    return std::make_shared<EffectItemSceneControl>(parent, block, effect, *scene);
}

void EffectItemSceneControl::updateValue() {
    std::wstring shown = Translate::translated(Translate::TranslateService::Table::Effect, L"未選択");
    if (item->value != 0) {
        const Edit::EditService* edit = Edit::EditService::instance();
        shown = edit != nullptr ? edit->getSceneName(item->value) : std::wstring();
        // The name is empty without an edit service or when the service has none for the id. The
        // default name made from the id then keeps a chosen scene from showing as blank.
        if (shown.empty()) shown = Edit::Scene::getDefaultName(item->value);
    }
    // Setting the text and redrawing only on a difference lets updateValue be called freely.
    if (shown != valueText.text) {
        valueText.text = std::move(shown);
        valueText.invalidate();
    }
}

void EffectItemSceneControl::setScene(int32_t id) {
    commitChange([this, id](Edit::UpdateSection&) {
        // The id has to be stored first, because updateValue reads it back from the item.
        item->value = id;
        updateValue();
    });
}

void EffectItemSceneControl::showSceneMenu() {
    const Edit::EditService* edit = Edit::EditService::instance();
    if (edit == nullptr) return;
    // Without a current scene this becomes 0, an id that the loop skips anyway.
    const int32_t editing = edit->currentScene() ? edit->currentScene()->id : 0;
    Window::PopupMenu menu;
    bool any = false;
    for (const std::shared_ptr<Edit::Scene>& scene : edit->project().getSceneList()) {
        // An entry with id 0 could not be told from no choice, since updateValue shows 0 as
        // unselected.
        if (scene->id == 0 || scene->id == editing) continue;
        any = true;
        // The id is copied into the action, so a later pick does not depend on the loop's scene
        // pointer.
        const Window::BaseMenu::Item entry = menu.insertItem(scene->name, [this, id = scene->id] { setScene(id); });
        entry.setRadioCheck();
        if (scene->id == item->value) Platform::window::checkMenuItem(entry.menu, static_cast<uint32_t>(entry.id), true);
    }
    if (any) {
        menu.show();
        return;
    }
    // Reached only when no scene passed the filter, so the empty menu is never opened. If the
    // cursor position cannot be read, there is no place for the tip and nothing is shown.
    Platform::window::Point at{};
    if (!Platform::window::getCursorPos(at)) return;
    // Moves the tip down by the cursor's height so that the pointer does not cover it: a y of 200
    // and a height of 32 give 232.
    at.y += Platform::window::getSystemMetrics(Platform::window::kSmCyCursor);
    Window::ToolTips::show(at, L"シーンを追加すると表示されます", 3000);
}

}  // namespace Component
