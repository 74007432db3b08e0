/*
 * Adapts the integer row to an item that holds a layer range. A zero is shown as "---", the undo
 * step records the object's layer range, and storing a value also marks the object's own layer so
 * that its ranges count as out of date.
 */
#include "ui/settings/EffectItemLayerRangeControl.h"

#include "edit/EditGesture.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/SceneLayer.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"

namespace Component {

EffectItemLayerRangeControl::EffectItemLayerRangeControl(Window::ControlContainer& parent, EffectSetting& owner,
                                                         const std::shared_ptr<Effect::EffectBase>& edited,
                                                         Effect::EffectItemInteger& range)
    : EffectItemIntegerControl(parent, owner, edited, range) {
    slider.zeroText = L"---";
    slider.updateValueText();
}

void EffectItemLayerRangeControl::pushMementos(Undo::UndoService& undo, bool) {
    if (object()) undo.addObjectUndoLayerRange(object());
}

void EffectItemLayerRangeControl::storeValue(Edit::UpdateSection& scope, int32_t v) {
    Edit::raise(scope, Edit::Refresh::LayerOrder);
    item->value = v;
    const std::shared_ptr<Edit::Object> shown = object();
    // The value is already stored at this point, so leaving here skips only the marking. The test
    // for a negative layer has to come before the cast, which would turn -1 into a huge index.
    if (!shown || !scope.scene || shown->layer < 0) return;
    const auto slot = static_cast<size_t>(shown->layer);
    if (slot < scope.scene->layers.size() && scope.scene->layers[slot]) scope.scene->layers[slot]->rangesDirty = true;
}

}  // namespace Component
