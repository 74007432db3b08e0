/*
 * Carries the shared work of a settings row: drawing and hover, its place in the line, and the way
 * a change reaches the model. A change arrives as a callback and runs either as a single edit
 * through commitChange or as one step of an open gesture through applyStep. In both cases
 * pushMementos fills the undo record before the value changes, and notifyItemChanged tells the
 * effect afterwards. The block and the effect's holder are kept by address, so both must outlive
 * the row.
 */
#include "ui/settings/EffectItemBaseControl.h"

#include "core/Exception.h"
#include "edit/EditGesture.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItem.h"
#include "ui/controls/ControlInput.h"
#include "ui/framework/StyleMetrics.h"
#include "ui/framework/WindowMouseService.h"
#include "ui/settings/EffectSetting.h"
#include "ui/settings/SettingPanelState.h"

namespace Component {

namespace {

// Index of the first element the predicate holds for; -1 when none.
template <class T, class Predicate>
int32_t findIndexIf(const std::vector<std::shared_ptr<T>>& list, Predicate predicate) {
    for (size_t i = 0; i < list.size(); ++i)
        if (predicate(list[i])) return static_cast<int32_t>(i);
    // The result is signed so that -1 can mean not found; callers must test it before using it as
    // an index.
    return -1;
}

}  // namespace

// The effect's holder is stored by address, not copied, so a temporary must not be passed here,
// and an effect put into the holder later is seen by the row at once. The child container likewise
// gets pointers to the row's own rectangles and a priority one above the row's.
EffectItemBaseControl::EffectItemBaseControl(Window::ControlContainer& parent, EffectSetting& owner,
                                             const std::shared_ptr<Effect::EffectBase>& edited, int32_t height)
    : WindowControlRenderTarget(parent, 0, 0, 0, height),
      labelWidth(Window::SettingItemHeaderWidth),
      marginWidth(Window::SettingItemMarginWidth),
      children(priority + 1, &visibleRect, &fullRect),
      frame(children, Window::SettingItemMarginWidth, 0, -Window::SettingItemMarginWidth, -2),
      block_(&owner),
      effect_(&edited) {}

// A gesture cut short (the block rebuilt under it) still ends its record,
// as the gesture does when it goes.
EffectItemBaseControl::~EffectItemBaseControl() = default;

Effect::EffectItem* EffectItemBaseControl::getEffectItem() { return nullptr; }

void EffectItemBaseControl::updateFile(const std::wstring&) {
    // Reaching this means a file was handed to a kind of row that does not override the method.
    throw System::messageException("Component::EffectItemBaseControl::updateFile", "not implement.");
}

void EffectItemBaseControl::updateSection() {}

void EffectItemBaseControl::updateValue() {}

SettingPanelState& EffectItemBaseControl::panel() const { return *block_->panel; }

std::shared_ptr<Edit::Object> EffectItemBaseControl::object() const { return block_->panel->object; }

// ---- input and drawing

void EffectItemBaseControl::procMouseEnter() {
    // Only a row with a click action is drawn differently under the pointer, so other rows skip
    // the repaint.
    if (clickAction) invalidate();
}

void EffectItemBaseControl::procMouseLeave() {
    if (clickAction) invalidate();
}

void EffectItemBaseControl::procLButtonDown(int32_t, int32_t) {
    if (!clickAction) return;
    Window::ControlInput::claimPress(*this);
    clickAction();
}

void EffectItemBaseControl::procMouseHover() {
    if (!hoverAction) return;
    int32_t x = 0, y = 0;
    // The value 0xFFFFFFFF stands for no known position; the hover action then gets 0, 0.
    if (const Window::WindowMouseService* router = Window::WindowMouseService::get();
        router != nullptr && router->lastMovePos != 0xFFFFFFFFu) {
        // The position is packed with x in the low and y in the high 16 bits. The signed cast
        // keeps coordinates left of or above the origin negative: 0xFFF6 becomes -10, not 65526.
        // Subtracting the row's corner makes the result relative to the row.
        x = static_cast<int16_t>(router->lastMovePos & 0xFFFFu) - fullRect.x;
        y = static_cast<int16_t>(router->lastMovePos >> 16) - fullRect.y;
    }
    hoverAction(x, y);
}

void EffectItemBaseControl::procPaint() {
    if (!canPaint() || fullRect.w <= 0 || fullRect.h <= 0) return;
    const ControlScope scope(*this);
    if (clickAction && hovered) {
        // A highlighted block gets the selection brush starting 2 pixels in, which leaves its left
        // edge uncovered.
        if (block_->highlighted())
            fillRectangle(2, 0, fullRect.w - 2, fullRect.h, brush(Window::StyleBrushList::GroupingSelect));
        else
            fillRectangle(0, 0, fullRect.w, fullRect.h, brush(block_->backgroundBrush(true)));
    }
    // Children are drawn in list order, so a later one lies over an earlier one where they
    // overlap.
    for (size_t i = 0; i < children.children.size(); ++i) {
        Window::WindowControl* child = children.children[i];
        if (child->visible) child->procPaint();
    }
}

void EffectItemBaseControl::procMove() { children.updateChildLayout(); }

void EffectItemBaseControl::updateLayout() {
    // The base layout must run first, because the shares are taken from the full line it puts into
    // fullRect.
    WindowControl::updateLayout();
    const Window::MouseRect box = fullRect;
    // Neighbouring rows meet without a gap because both edges are rounded the same way. In a line
    // at x = 10, 301 wide, the shares 0 to 0.5 give 10 to 160, and 0.5 to 1 give 160 to 311.
    const int32_t left = box.x + static_cast<int32_t>(static_cast<float>(box.w) * shareLeft);
    const int32_t right = box.x + static_cast<int32_t>(static_cast<float>(box.w) * shareRight);
    setRect(left, box.y, right, box.y + box.h);
}

// ---- several selected objects

std::vector<std::shared_ptr<Effect::EffectBase>> EffectItemBaseControl::getTwinEffects() const {
    std::vector<std::shared_ptr<Effect::EffectBase>> twins;
    const std::shared_ptr<Edit::Object> shown = object();
    const Edit::EditService* edit = Edit::EditService::instance();
    if (!shown || edit == nullptr || !edit->currentScene()) return twins;
    const Effect::EffectBase* mine = effect().get();
    // Compared by address, not by name, so two effects of the same name in one chain are told
    // apart.
    const int32_t k = findIndexIf(shown->effects, [mine](const auto& e) { return e.get() == mine; });
    if (k < 0) return twins;
    for (const std::shared_ptr<Edit::Object>& other : edit->currentScene()->selection.objects) {
        // For the third effect k is 2, so an object with only two effects is passed over before
        // its list is indexed.
        if (other == shown || static_cast<int32_t>(other->effects.size()) <= k) continue;
        const std::shared_ptr<Effect::EffectBase>& twin = other->effects[static_cast<size_t>(k)];
        // The same place in the chain may hold a different effect in another object, so the name
        // has to match too.
        if (std::wstring_view(twin->name) == std::wstring_view(mine->name)) twins.push_back(twin);
    }
    return twins;
}

// ---- edits

void EffectItemBaseControl::pushMementos(Undo::UndoService& undo, bool withTwins) {
    undo.addEffectUndoUpdate(effect());
    if (withTwins)
        for (const auto& twin : getTwinEffects()) undo.addEffectUndoUpdate(twin);
}

// The item comes from the virtual getEffectItem, so a row that does not override it sends nothing.
// The event carries the open scope, which lets the effect's response belong to the same edit as
// the change.
void EffectItemBaseControl::notifyItemChanged(Edit::UpdateSection& scope) {
    Effect::EffectItem* item = getEffectItem();
    if (item == nullptr || item->notify == 0) return;
    Effect::ItemEvent event;
    event.kind = Effect::ItemEvent::kItemChanged;
    event.scope = &scope;
    event.object = object();
    event.effect = effect();
    event.item = item;
    (void)event.effect->itemEvent(event);
}

void EffectItemBaseControl::commitChange(const std::function<void(Edit::UpdateSection&)>& change, bool withTwins,
                                         bool notify) {
    // Keeps the block's effect alive should the change rebuild the panel.
    const std::shared_ptr<Effect::EffectBase> kept = effect();
    Edit::EditGesture::once(
        Edit::Refresh::ItemValue, object(),
        [this, withTwins](Undo::UndoService& undo) { pushMementos(undo, withTwins); },
        [&](Edit::UpdateSection& scope) {
            // The change goes first, so the effect already finds the new value when the event
            // reaches it.
            change(scope);
            if (notify) notifyItemChanged(scope);
        });
}

void EffectItemBaseControl::beginGesture(bool withTwins) {
    // The gesture lives as long as the row, so the object is read from the panel afresh at each
    // start.
    gesture_.setChangedObject(object());
    (void)gesture_.begin([this, withTwins](Undo::UndoService& undo) { pushMementos(undo, withTwins); });
}

void EffectItemBaseControl::applyStep(const std::function<void(Edit::UpdateSection&)>& change, bool withTwins,
                                      bool notify) {
    // withTwins matters only on this path. Within a gesture the record was filled at its start, so
    // beginGesture must already have been given withTwins if the steps touch the twins.
    if (!gesture_.isOpen()) {
        commitChange(change, withTwins, notify);
        return;
    }
    // effect() returns a reference to the block's holder; this copy is what keeps the effect alive
    // for the whole step.
    const std::shared_ptr<Effect::EffectBase> kept = effect();
    gesture_.step([&](Edit::UpdateSection& scope) {
        change(scope);
        if (notify) notifyItemChanged(scope);
    });
}

void EffectItemBaseControl::endGesture() { gesture_.commit(); }

void EffectItemBaseControl::cancelGesture() {
    // Keeps the block's effect alive should putting it back rebuild the panel.
    const std::shared_ptr<Effect::EffectBase> kept = effect();
    gesture_.rollback();
}

}  // namespace Component
