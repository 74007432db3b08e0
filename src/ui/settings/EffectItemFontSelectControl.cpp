/*
 * Shows a font item and lets it be changed by family. The item holds either an index into the font
 * list or, in unlisted, a name that takes precedence over that index. The font menu reports a
 * family by name, which showFontMenu turns into a list key for selectKey, where the change is
 * committed.
 */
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

// A family not installed here shows the name the project holds.
void EffectItemFontSelectControl::updateValue() {
    showValue(item->unlisted.empty() ? optionText(item->options, item->index) : item->unlisted);
}

void EffectItemFontSelectControl::selectKey(int32_t key) {
    commitChange([this, key](Edit::UpdateSection&) {
        // When the item has no list the index stays as it was, but the unlisted name is still
        // cleared below.
        if (item->options != nullptr) item->index = item->options->listedOrFirst(key);
        // Must be empty before updateValue runs, since a name left here would be shown in place of
        // the chosen entry.
        item->unlisted.clear();
        updateValue();
    });
}

void EffectItemFontSelectControl::showFontMenu() {
    const Effect::EffectItemSelect::SharedList& fonts = Effect::EffectItemFontSelect::getFontList();
    // Follows the same precedence as updateValue, so the family marked in the menu is the one the
    // row shows.
    const std::wstring current = item->unlisted.empty() ? std::wstring(fonts.nameOf(item->index)) : item->unlisted;
    Window::PopupMenu menu;
    // The callback refers to the font list itself, not to a copy, so the key is looked up in the
    // list as it is when the user chooses.
    Menu::addFontMenu(
        menu, [this, &fonts](const Media::FontDefine& font) { selectKey(fonts.indexOf(font.fontName.c_str())); },
        current);
    menu.show();
}

}  // namespace Component
