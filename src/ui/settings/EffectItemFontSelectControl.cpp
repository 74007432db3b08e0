#include "ui/settings/EffectItemFontSelectControl.h"

#include "platform/window/Menu.h"
#include "media/gpu/FontManager.h"
#include "ui/framework/EffectListMenu.h"
#include "ui/framework/PopupMenu.h"

namespace Component {

EffectItemFontSelectControl::EffectItemFontSelectControl(Window::ControlContainer& parent, EffectSetting& owner,
                                                         const std::shared_ptr<Effect::EffectBase>& edited,
                                                         Effect::EffectItemFontSelect& font)
    : EffectItemSelectBase(parent, owner, edited, font),
      nameButton(frame, 0, 0, Window::SettingItemHeaderWidth, 0, Control::TextButtonControl::Centred) {
    nameButton.text = itemLabel(font);
    nameButton.clickAction = [this](Control::ButtonControl&) { showFontMenu(); };
    updateValue();
}

std::shared_ptr<EffectItemBaseControl> EffectItemFontSelectControl::create(
    Effect::EffectItem& item, Window::ControlContainer& parent, EffectSetting& block,
    const std::shared_ptr<Effect::EffectBase>& effect) {
    auto* font = item.to<Effect::EffectItemFontSelect>();
    if (font == nullptr) return nullptr;
    return std::make_shared<EffectItemFontSelectControl>(parent, block, effect, *font);
}

void EffectItemFontSelectControl::updateValue() { showValue(optionText(item->options, item->index)); }

void EffectItemFontSelectControl::selectKey(int32_t key) {
    commitChange([this, key](Edit::UpdateSection&) {
        if (item->options != nullptr) item->index = item->options->listedOrFirst(key);
        updateValue();
    });
}

void EffectItemFontSelectControl::showFontMenu() {
    const Effect::EffectItemSelect::SharedList& fonts = Effect::EffectItemFontSelect::getFontList();
    const std::wstring current = fonts.nameOf(item->index);
    Window::PopupMenu menu;
    Menu::addFontMenu(
        menu, [this, &fonts](const Media::FontDefine& font) { selectKey(fonts.indexOf(font.fontName.c_str())); },
        current);
    menu.show();
}

}  // namespace Component
