/*
 * Builds three rows of label and slider and ties them to the panel's undo record and to a
 * subclass. A slider's begin, end and cancel go straight to the panel, while its changes go to
 * changed with the row number, where the subclass gives the number its meaning. The subclass calls
 * setUp to name the rows and set their ranges.
 */
#include "ui/settings/EffectColorInputBase.h"

#include "ui/framework/StyleMetrics.h"
#include "ui/framework/WindowMouseService.h"
#include "ui/settings/EffectColorSettingComponent.h"
#include "ui/settings/SettingComponent.h"

namespace Component {

// inner is built on pointers to this control's own rectangles and rows is built on inner, so the
// members must keep their declared order. rowPitch is the row height plus a gap of 2, which puts
// row k at k * rowPitch.
EffectColorInputBase::EffectColorInputBase(Window::ControlContainer& container, EffectColorSettingComponent& owner)
    : WindowControlRenderTarget(container, 0, 0, 1, 1),
      panel(&owner),
      rowHeight(Window::SettingItemHeight),
      marginWidth(Window::SettingItemMarginWidth),
      rowPitch(Window::SettingItemHeight + 2),
      inner(priority, &visibleRect, &fullRect),
      rows(inner, 0, 2, 0, 0),
      focusGroup_(std::make_shared<std::vector<Control::EditFocusGroup*>>()) {
    service->unregisterMouse(&rows);
    for (int32_t k = 0; k < 3; ++k)
        labels[size_t(k)] = std::make_unique<Control::TextControl>(rows, 0, k * rowPitch, rowHeight, rowHeight, L"",
                                                                  Control::TextControl::Centred);
    for (int32_t k = 0; k < 3; ++k) {
        auto slider = std::make_unique<Control::SliderInputControl>(rows, rowHeight, k * rowPitch, rowHeight);
        slider->alwaysShowButtons = true;
        slider->sliderEdit.setGroup(focusGroup_);
        slider->beginAction = [this](Control::SliderInputControl&) { panel->beginUndoRecord(); };
        slider->endAction = [this](Control::SliderInputControl&) { panel->endUndoRecord(); };
        slider->cancelAction = [this](Control::SliderInputControl&) { panel->cancelUndoRecord(); };
        // k is captured by value, since the loop variable is gone when the slider moves. changed
        // is pure here, so a slider must not report a change before the subclass exists.
        slider->changeAction = [this, k](Control::SliderInputControl& s) { changed(k, s.getValue()); };
        sliders[size_t(k)] = std::move(slider);
    }
    EffectColorInputBase::updateValue();
}

EffectColorInputBase::~EffectColorInputBase() {
    // The sliders and labels go before the box they sit in.
    for (auto& slider : sliders) slider.reset();
    for (auto& label : labels) label.reset();
}

void EffectColorInputBase::setUp(const std::array<const wchar_t*, 3>& names, const std::array<double, 3>& highest,
                                 double step) {
    for (size_t k = 0; k < 3; ++k) {
        labels[k]->text = names[k];
        sliders[k]->setRange(0, 0, highest[k], step);
    }
}

void EffectColorInputBase::updateValue() {
    const SettingComponent* settings = SettingComponent::get();
    for (auto& slider : sliders) {
        // Without a setting component the pointer stays visible while dragging and the slider
        // cursor is shown.
        slider->hideCursorWhileDragging = settings != nullptr && settings->state.slideMouseHidden != 0;
        slider->showSliderCursor = settings == nullptr || settings->state.sliderCursorHidden == 0;
    }
}

bool EffectColorInputBase::paintsOpaque() const { return opaqueBrush(Window::StyleBrushList::Grouping); }

void EffectColorInputBase::procPaint() {
    if (!canPaint() || fullRect.w <= 0 || fullRect.h <= 0) return;
    const ControlScope scope(*this);
    fillRectangle(0, 0, fullRect.w, fullRect.h, brush(Window::StyleBrushList::Grouping));
    // Children are painted after the fill, which would otherwise cover them.
    for (size_t i = 0; i < inner.children.size(); ++i) inner.children[i]->procPaint();
}

void EffectColorInputBase::procMove() { inner.updateChildLayout(); }

}  // namespace Component
