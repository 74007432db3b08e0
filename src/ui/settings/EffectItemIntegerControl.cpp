/*
 * Edits an integer item with a slider. The slider's begin, change, end and cancel callbacks are
 * tied to a gesture, so a drag is handled as a run of steps with one start and one finish. Each
 * change is rounded in applyValue and written by storeValue within applyStep. The factory also
 * decides which row class an integer item gets.
 */
#include "ui/settings/EffectItemIntegerControl.h"

#include <cmath>

#include "core/TranslateService.h"
#include "effect/EffectBase.h"
#include "ui/framework/StyleMetrics.h"
#include "ui/settings/EffectItemLayerRangeControl.h"
#include "ui/settings/ItemControlText.h"
#include "ui/settings/SettingPanelState.h"

namespace Component {

EffectItemIntegerControl::EffectItemIntegerControl(Window::ControlContainer& parent, EffectSetting& owner,
                                                   const std::shared_ptr<Effect::EffectBase>& edited,
                                                   Effect::EffectItemInteger& integer)
    : EffectItemControl(parent, owner, edited, integer, Window::SettingItemRowHeight),
      label(frame, 0, 0, Window::SettingItemHeaderWidth, 0, itemLabel(integer), Control::TextControl::Centred),
      slider(frame, Window::SettingItemHeaderWidth + Window::SettingItemMarginWidth, 0, 0) {
    // Both panel settings are read while the row is built; nothing here reads them again for a row
    // that already exists.
    slider.hideCursorWhileDragging = panel().slideMouseHidden != 0;
    slider.hideButtons = panel().sliderButtonHidden != 0;
    slider.showSliderCursor = false;
    // The entry's empty text falls back to the value the item was made with.
    slider.setRange(integer.defaultValue, integer.minimum, integer.maximum, 1.0);
    // Only items with a placeholder replace the slider's zeroText; for the others it stays as the
    // slider set it up.
    if (integer.placeholder != nullptr) slider.zeroText = Translate::translated(Translate::TranslateService::Table::Effect, integer.placeholder);
    slider.sliderEdit.setGroup(panel().focusChain());
    slider.beginAction = [this](Control::SliderInputControl&) { beginGesture(); };
    slider.changeAction = [this](Control::SliderInputControl&) { applyValue(); };
    slider.endAction = [this](Control::SliderInputControl&) { endGesture(); };
    // Cancelling has its own path, apart from endAction, so that an abandoned drag is not finished
    // like a completed one.
    slider.cancelAction = [this](Control::SliderInputControl&) { cancelGesture(); };
    // Comes after setRange and zeroText, so the first value is shown with the item's own limits
    // and text in place.
    updateValue();
}

EffectItemIntegerControl::~EffectItemIntegerControl() = default;

std::shared_ptr<EffectItemBaseControl> EffectItemIntegerControl::create(
    Effect::EffectItem& item, Window::ControlContainer& parent, EffectSetting& block,
    const std::shared_ptr<Effect::EffectBase>& effect) {
    // Tested by type before the cast, because a hidden integer is to have no row whatever its
    // class.
    if (item.type == Effect::EffectItem::kHiddenInteger) return nullptr;
    auto* integer = item.to<Effect::EffectItemInteger>();
    if (integer == nullptr) return nullptr;
    // A layer range uses the same item class as a plain integer, so only its type can select the
    // other row.
    if (item.type == Effect::EffectItem::kLayerRange)
        return std::make_shared<EffectItemLayerRangeControl>(parent, block, effect, *integer);
    return std::make_shared<EffectItemIntegerControl>(parent, block, effect, *integer);
}

void EffectItemIntegerControl::updateValue() { slider.setValue(item->value); }

void EffectItemIntegerControl::storeValue(Edit::UpdateSection&, int32_t v) { item->value = v; }

// The item's own event is not sent for a slider's value.
void EffectItemIntegerControl::applyValue() {
    // The slider works in floating point, so the value is rounded to the nearest whole number,
    // halves away from zero: 2.5 gives 3 and -2.5 gives -3. A plain cast would cut 2.9 down to 2.
    const auto value = static_cast<int32_t>(std::lround(slider.getValue()));
    applyStep([this, value](Edit::UpdateSection& scope) { storeValue(scope, value); }, false, false);
}

}  // namespace Component
