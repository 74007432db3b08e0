/*
 * Shows one or two values of a keyed number item and writes edits back. getShownKey derives the
 * first slider's key from the panel's shown index, the second slider takes the key after it, and a
 * change in either goes through applyValue, which stores it and repeats it on the matching items
 * of the twin effects within one step. The sliders work in displayed units, which are the stored
 * values divided by the item's scale. keyCount is a cached size that pairMode, clampKey and
 * getShownKey rely on, so updateValue has to run after the number of values changes.
 */
#include "ui/settings/EffectItemNumberControl.h"

#include <algorithm>
#include <cmath>

#include "core/StringHelper.h"
#include "core/TranslateService.h"
#include "edit/Object.h"
#include "edit/ObjectEffectCommands.h"
#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "effect/MovementBase.h"
#include "effect/MovementDefine.h"
#include "platform/window/Menu.h"
#include "ui/framework/EffectListMenu.h"
#include "ui/framework/PopupMenu.h"
#include "ui/framework/StyleMetrics.h"
#include "ui/settings/EffectSetting.h"
#include "ui/settings/EffectTimeSettingComponent.h"
#include "ui/settings/SettingPanelState.h"

namespace Component {

namespace {

using Translate::TranslateService;
using Bitmaps = Window::StyleBitmapList;

std::wstring effectText(const wchar_t* text) { return Translate::translated(TranslateService::Table::Effect, text); }

// The registered entry of the item's movement, for its display name.
const Effect::MovementDefine* movementDefine(const Effect::MovementBase* movement) {
    const Effect::EffectService* effects = Effect::EffectService::get();
    if (effects == nullptr || movement == nullptr) return nullptr;
    // The item holds only the movement itself, so its entry is found by comparing addresses. A
    // movement that is not registered gives null, and the constructor then falls back to the
    // movement's own name.
    for (const auto& [name, define] : effects->movements())
        if (define->movement().get() == movement) return define.get();
    return nullptr;
}

}  // namespace

std::shared_ptr<EffectItemBaseControl> EffectItemNumberControl::create(
    Effect::EffectItem& item, Window::ControlContainer& parent, EffectSetting& block,
    const std::shared_ptr<Effect::EffectBase>& effect) {
    auto* number = item.to<Effect::EffectItemNumber>();
    if (number == nullptr || number->shown == 0) return nullptr;
    return std::make_shared<EffectItemNumberControl>(parent, block, effect, *number);
}

EffectItemNumberControl::EffectItemNumberControl(Window::ControlContainer& parent, EffectSetting& block,
                                                 const std::shared_ptr<Effect::EffectBase>& effect,
                                                 Effect::EffectItemNumber& number)
    : EffectItemControl(parent, block, effect, number, Window::SettingItemHeight + 2),
      nameButton(frame, labelWidth, effectText(number.name.c_str())),
      sliderArea(frame, labelWidth + marginWidth, 0, 0, 0),
      firstSlider(sliderArea, 0, 0, 0),
      secondSlider(sliderArea, 0, 0, 0) {
    // The movement in the name button's tip, with its setting value when it has one.
    const Effect::MovementBase& movement = *item->movement;
    const Effect::MovementDefine* define = movementDefine(&movement);
    std::wstring tip = define ? effectText(define->getDisplayName().c_str()) : effectText(movement.name);
    if (!movement.defaultSettings.empty()) {
        const std::vector<double>& settings = item->getMovementSettings();
        // Defaults on the movement say nothing about the list the item returns, so front() needs
        // its own check.
        if (!settings.empty()) tip += L" : " + System::formatDecimal(settings.front());
    }
    nameButton.toolTipText = tip;
    // Time control comes before settings here for the icon and again in editMovementDetail for the
    // click. The two must keep the same order, or the icon would announce a different editor from
    // the one that opens.
    if (movement.timeControl != 0) {
        nameButton.iconToolTipText = L"時間制御を編集";
        nameButton.setIcon(Bitmaps::Clock);
    } else if (!movement.defaultSettings.empty()) {
        nameButton.iconToolTipText = L"設定値を変更";
        nameButton.setIcon(Bitmaps::Setting);
    }
    nameButton.clickAction = [this](Control::ButtonControl&) { showMovementMenu(); };
    nameButton.iconAction = [this](Control::ButtonControl&) { editMovementDetail(); };

    setUpSlider(firstSlider, 0);
    setUpSlider(secondSlider, 1);
    // Both cached members start at 0, and getShownKey reads keyCount, so the count has to be set
    // first.
    keyCount = static_cast<int32_t>(item->values.size());
    shownKey = getShownKey();
    updateValue();
    // updateValue lays out the sliders only when pair mode changes. keyCount was set before that
    // call, so it saw no change and the first layout has to be asked for here.
    procMove();
}

void EffectItemNumberControl::setUpSlider(Control::SliderInputControl& slider, int32_t offset) {
    const SettingPanelState& state = panel();
    const double scale = item->scale;
    slider.hideCursorWhileDragging = state.slideMouseHidden != 0;
    slider.hideButtons = state.sliderButtonHidden != 0;
    slider.showSliderCursor = state.sliderCursorHidden == 0;
    // Dividing by the scale gives displayed units: with a scale of 100, a stored range of -500 to
    // 500 becomes -5 to 5 in steps of 0.01.
    slider.setRange(item->defaultValue / scale, item->minimum / scale, item->maximum / scale, 1.0 / scale);
    if (item->placeholder != nullptr) slider.zeroText = effectText(item->placeholder);
    slider.changeAction = [this, offset](Control::SliderInputControl& s) {
        // The key is worked out at each change and not when the slider is set up, because shownKey
        // moves while the row lives.
        applyValue(clampKey(shownKey + offset), s.getValue());
    };
    slider.beginAction = [this](Control::SliderInputControl&) { beginGesture(true); };
    slider.endAction = [this](Control::SliderInputControl&) { endGesture(); };
    slider.cancelAction = [this](Control::SliderInputControl&) { cancelGesture(); };
    slider.sliderEdit.setGroup(panel().focusChain());
}

// Limits an index to the existing keys: with three keys, 3 gives 2 and -1 gives 0.
int32_t EffectItemNumberControl::clampKey(int32_t index) const {
    if (index > keyCount - 1) return keyCount - 1;
    if (index < 0) return 0;
    return index;
}

// An item with three keys gets two sliders in the whole-section mode but one in the two-points
// mode, which asks for exactly two keys.
bool EffectItemNumberControl::pairMode() const {
    const int32_t mode = panel().sectionViewMode;
    return (mode == SettingPanelState::kWholeSection && keyCount >= 2) ||
           (mode == SettingPanelState::kTwoPointsOnly && keyCount == 2);
}

int32_t EffectItemNumberControl::getShownKey() const {
    // Pair mode leaves room for the second slider: with four keys the first one stops at key 2 and
    // the pair shows keys 2 and 3, while a single slider may reach key 3. The lower bound keeps
    // the limit from going negative when there are no keys.
    const int32_t limit = std::max(keyCount - (pairMode() ? 2 : 1), 0);
    return std::min(limit, panel().shownIndex);
}

void EffectItemNumberControl::procMove() {
    const int32_t w = fullRect.w;
    const int32_t h = labelWidth;
    const int32_t m = marginWidth;
    if (pairMode()) {
        // Each slider gets half of what the name and three margins leave, less one: a width of
        // 300, a label of 100 and a margin of 4 give (300 - 12 - 100) / 2 - 1 = 93. The floor of 1
        // keeps a narrow row from reaching 0, the width that the other branch gives the single
        // slider.
        const int32_t half = std::max((w - 3 * m - h) / 2 - 1, 1);
        firstSlider.layoutX = 0, firstSlider.layoutY = 0, firstSlider.layoutW = half, firstSlider.layoutH = 0;
        secondSlider.layoutX = -half, secondSlider.layoutY = 0, secondSlider.layoutW = half, secondSlider.layoutH = 0;
        secondSlider.visible = true;
    } else {
        firstSlider.layoutX = 0, firstSlider.layoutY = 0, firstSlider.layoutW = 0, firstSlider.layoutH = 0;
        secondSlider.layoutX = secondSlider.layoutY = secondSlider.layoutW = secondSlider.layoutH = -1;
        secondSlider.visible = false;
    }
    EffectItemBaseControl::procMove();
}

void EffectItemNumberControl::updateValue() {
    // The mode depends on keyCount, so it is read on both sides of the refresh. In the
    // whole-section mode, going from one key to two brings in the second slider and needs a new
    // layout, while going from two to three does not.
    const bool pairBefore = pairMode();
    keyCount = static_cast<int32_t>(item->values.size());
    if (pairMode() != pairBefore) procMove();
    shownKey = getShownKey();
    const int32_t k = shownKey;
    const double scale = item->scale;
    firstSlider.setValue(item->values[static_cast<size_t>(item->clampValueIndex(k))] / scale);
    firstSlider.startMark = k == 0;
    firstSlider.endMark = k + 1 == keyCount;
    if (pairMode()) {
        secondSlider.setValue(item->values[static_cast<size_t>(item->clampValueIndex(k + 1))] / scale);
        secondSlider.startMark = k == -1;
        // The second slider shows key k + 1, so it holds the last key when k + 2 equals the count:
        // with three keys and k at 1, this mark is set and the first slider's end mark is not.
        secondSlider.endMark = k + 2 == keyCount;
    }
    for (Control::SliderInputControl* slider : {&firstSlider, &secondSlider}) {
        slider->sliderButton.invalidate();
        slider->sliderEdit.invalidate();
        slider->invalidate();
    }
}

// Does nothing while the first slider's key stays the same, even if the panel's index moved. With
// three keys in pair mode, indexes 1 and 2 both give key 1.
void EffectItemNumberControl::updateSection() {
    const int32_t k = getShownKey();
    if (k == shownKey) return;
    shownKey = k;
    updateValue();
}

void EffectItemNumberControl::applyValue(int32_t index, double value) {
    const std::vector<std::shared_ptr<Effect::EffectBase>> twins = getTwinEffects();
    applyStep([&](Edit::UpdateSection&) {
        item->setValue(value, index);
        // The same item of the twins: same place in the list, kind, name, movement and count.
        const auto& own = effect()->items;
        const auto at = std::find(own.begin(), own.end(), item);
        // The row's own item is already written here; without its place in the list there is
        // nothing to match the twins by.
        if (at == own.end()) return;
        const size_t i = static_cast<size_t>(at - own.begin());
        for (const std::shared_ptr<Effect::EffectBase>& twin : twins) {
            if (i >= twin->items.size()) continue;
            Effect::EffectItem* other = twin->items[i];
            if (other->type != item->type || other->name != item->name) continue;
            auto* number = dynamic_cast<Effect::EffectItemNumber*>(other);
            // Movements are compared by address, so both items must use the same movement object.
            // Equal counts make the index mean the same key in both.
            if (number == nullptr || number->movement != item->movement || number->values.size() != item->values.size())
                continue;
            if (index < 0 || index >= static_cast<int32_t>(number->values.size())) continue;
            // This writes straight into the twin's values, so scaling, rounding and limits are
            // applied here with the twin's own scale and range. A scale of 100 and a value of 1.25
            // pass 125 to roundStep, and the clamp comes last.
            number->values[static_cast<size_t>(index)] =
                number->clampValue(Effect::EffectItemNumber::roundStep(number->scale * value));
        }
    });
}

void EffectItemNumberControl::showMovementMenu() {
    const std::shared_ptr<Edit::Object> shown = object();
    if (!shown) return;
    // The entries added below capture the object and the item instead of this, so their actions do
    // not go through the row. The captured shared pointer also keeps the object alive for them.
    Effect::EffectItemNumber* number = item;
    Window::PopupMenu menu;
    Menu::addMovementMenu(menu, shown, *number);
    const Effect::MovementBase& movement = *number->movement;
    bool separated = false;
    const auto flagEntry = [&](const wchar_t* label, uint32_t bit) {
        // Only the first flag entry brings the separator, so a movement that offers no flags gets
        // none.
        if (!separated) menu.insertSeparator();
        separated = true;
        const Window::BaseMenu::Item entry =
            menu.insertItem(label, [shown, number, bit] { Edit::EditCommand::toggleMovementFlag(shown, *number, bit); });
        if ((number->flags & bit) != 0)
            Platform::window::checkMenuItem(entry.menu, static_cast<uint32_t>(entry.id), true);
    };
    // A negative setting means that the movement does not offer the flag; zero still gives an
    // entry.
    if (movement.accelerate >= 0) flagEntry(L"加速", Effect::EffectItemNumber::kAccelerate);
    if (movement.decelerate >= 0) flagEntry(L"減速", Effect::EffectItemNumber::kDecelerate);
    if ((movement.ignoreMidpoints == 0 || movement.ignoreMidpoints == 1) && movement.valueCount < 0)
        flagEntry(L"中間点無視", Effect::EffectItemNumber::kIgnoreMidpoints);
    if (!movement.defaultSettings.empty()) {
        menu.insertSeparator();
        const std::vector<double>& settings = number->getMovementSettings();
        std::wstring label = Translate::translated(TranslateService::Table::Menu, L"設定");
        if (!settings.empty()) label += L" : " + System::formatDecimal(settings.front());
        menu.insertItem(label, [shown, number] { Edit::EditCommand::inputMovementSettings(shown, *number); });
    }
    menu.show();
}

void EffectItemNumberControl::editMovementDetail() {
    const std::shared_ptr<Edit::Object> shown = object();
    if (!shown) return;
    const Effect::MovementBase& movement = *item->movement;
    if (movement.timeControl != 0) {
        // Without a time setting panel the click has no effect; it does not fall back to the
        // settings input.
        if (EffectTimeSettingComponent* panel = EffectTimeSettingComponent::get()) panel->setTarget(shown, *item);
    } else if (!movement.defaultSettings.empty()) {
        Edit::EditCommand::inputMovementSettings(shown, *item);
    }
}

}  // namespace Component
