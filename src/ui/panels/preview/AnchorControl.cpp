/*
 * Places the preview's anchors on screen, finds the one under the pointer and turns presses, drags
 * and keys into events for the effects behind them. layoutAnchors derives pickList_ and snaps_
 * from shown.items, and hit tests, hover and presses work on pickList_. A press copies the anchors
 * to be moved into dragList_ and opens one undo record; drag steps send offsets through those
 * copies until endDrag commits or cancelDrag rolls back. Meanwhile dragMode_ is 1 for a left drag
 * or 2 for a right one. pickList_ and hovered_ point into shown.items, so layoutAnchors has to run
 * after that list changes.
 */
#include "ui/panels/preview/AnchorControl.h"

#include <algorithm>
#include <cstdlib>

#include "edit/EditGesture.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"
#include "effect/AnchorCommands.h"
#include "effect/EffectBase.h"
#include "platform/window/KeyMap.h"

namespace Anchor {

namespace {

constexpr int32_t kKeyEscape = 0x1B, kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28;

// Both conditions are needed: an item with another id does not count, even when it carries the
// flag.
bool isObjectAnchor(const AnchorItem& item) {
    return item.id == AnchorItem::kCurrentValue && (item.flags & AnchorItem::kObjectAnchor) != 0;
}

}  // namespace

AnchorControl::AnchorControl() = default;

AnchorControl::~AnchorControl() = default;

std::shared_ptr<Edit::Scene> AnchorControl::currentScene() {
    Edit::EditService* edit = Edit::EditService::instance();
    return edit != nullptr ? edit->currentScene() : nullptr;
}

// Screen positions depend on the rectangle and the canvas size, so the anchors are laid out again
// at once.
void AnchorControl::setImageRect(const ImageRect& rect, int32_t canvasWidth, int32_t canvasHeight) {
    imageRect_ = rect;
    canvasWidth_ = canvasWidth;
    canvasHeight_ = canvasHeight;
    layoutAnchors();
}

void AnchorControl::layoutAnchors() {
    // Rebuilt from nothing, because pickList_ holds addresses of elements in shown.items that may
    // have been replaced since the last layout.
    snaps_.clear();
    pickList_.clear();
    const ImageRect& r = imageRect_;
    const float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // The width and height count as at least 1, so an empty image rectangle still gives half sizes
    // of 0.5 rather than 0.
    const float hw = std::max(1.0f, r.right - r.left) / 2, hh = std::max(1.0f, r.bottom - r.top) / 2;
    float stacked = 0;
    for (AnchorItem& item : shown.items) {
        // A pinned item is stacked downwards from the image's top right corner, which is held
        // inside the canvas when the image reaches beyond it. Its size is its second point. With
        // the corner at (800, 0), two items of 100 by 20 cover x 700 to 800, the first at y 0 to
        // 20 and the second at y 20 to 40.
        if ((item.flags & AnchorItem::kPinned) != 0) {
            const AnchorPoint size = item.points.size() >= 2 ? item.points[1] : AnchorPoint{};
            const float right = std::min(r.right, static_cast<float>(canvasWidth_));
            const float top = std::max(r.top, 0.0f) + stacked;
            item.screenPoints = {{right - size.x, top}, {right, top + size.y}};
            item.centre = {right - size.x / 2, top + size.y / 2};
            item.radius = 0;
            stacked += size.y;
        } else {
            item.layout(cx, cy, hw, hh);
        }
        // An item without an effect can still be drawn, but it stays out of pickList_ and so
        // cannot be hovered or pressed: nothing would receive its events.
        if (item.effect) pickList_.push_back(&item);
        if ((item.flags & AnchorItem::kSnapTargets) != 0)
            for (const AnchorPoint& p : item.snapPoints) snaps_.push_back({item.object, p.x, p.y});
    }
    // These two targets belong to no object and are present whatever the items offer.
    snaps_.push_back({nullptr, 1, 1});
    snaps_.push_back({nullptr, -1, -1});
    // hovered_ may point into the previous list, so it is not dereferenced here. The same anchor
    // is looked up by the effect, id and flags that setHoverAnchor remembered; without a match the
    // hover ends.
    if (hovered_ != nullptr || hoveredEffect_) {
        hovered_ = nullptr;
        for (AnchorItem* item : pickList_)
            if (item->effect == hoveredEffect_ && item->id == hoveredId_ && item->flags == hoveredFlags_) {
                hovered_ = item;
                break;
            }
        if (hovered_ == nullptr) hoveredEffect_.reset();
    }
}

// Finds the best anchor under the point in one pass, keeping the winner so far together with its
// key. Without a scene there is no focus object and that tie-break has no effect.
AnchorItem* AnchorControl::hitTestAnchor(float x, float y) const {
    const std::shared_ptr<Edit::Scene> scene = currentScene();
    const Edit::Object* focus = scene ? scene->focusObject.get() : nullptr;
    AnchorItem* best = nullptr;
    float bestKey = 0;
    for (AnchorItem* item : pickList_) {
        if ((item->flags & AnchorItem::kNeverHit) != 0 || !item->hitTest(x, y)) continue;
        const float dx = item->centre.x - x, dy = item->centre.y - y;
        // Squared distance plus twice the radius, so a small anchor can beat a large one whose
        // centre is nearer: distance 3 with radius 4 gives 9 + 8 = 17, while distance 4 with
        // radius 0 gives 16 and wins.
        const float key = dx * dx + dy * dy + 2 * item->radius;
        if (best == nullptr) {
            best = item;
            bestKey = key;
            continue;
        }
        // Lower type, then the nearer centre, then the focus object's, then the lower id.
        bool better = false;
        if (item->type != best->type)
            better = item->type < best->type;
        else if (key != bestKey)
            better = key < bestKey;
        else if ((item->object.get() == focus) != (best->object.get() == focus))
            better = focus != nullptr && item->object.get() == focus;
        else
            better = item->id < best->id;
        if (better) {
            best = item;
            bestKey = key;
        }
    }
    return best;
}

// Gives the first view anchor in list order, or null. Right drags work on it, and a double click
// away from the anchors focuses its object.
AnchorItem* AnchorControl::findViewAnchor() const {
    for (AnchorItem* item : pickList_)
        if (item->type == AnchorItem::kView) return item;
    return nullptr;
}

// True when the hover moved to another anchor or ended. The effect, id and flags are stored beside
// the pointer because the pointer alone does not survive a new list.
bool AnchorControl::setHoverAnchor(AnchorItem* item) {
    if (item == hovered_) return false;
    hovered_ = item;
    if (item != nullptr) {
        hoveredEffect_ = item->effect;
        hoveredId_ = item->id;
        hoveredFlags_ = item->flags;
    } else {
        hoveredEffect_.reset();
    }
    return true;
}

void AnchorControl::clearHoverAnchor() { (void)setHoverAnchor(nullptr); }

bool AnchorControl::isSelected(const Edit::Object& object) const { return object.selected; }

bool AnchorControl::isSelectedObjectAnchor(const AnchorItem& item) const {
    return isObjectAnchor(item) && item.object && isSelected(*item.object);
}

// Leads from one of an effect's anchors to the current-value anchor of the same object and effect.
// Null when pickList_ has none.
AnchorItem* AnchorControl::findObjectAnchor(const AnchorItem& item) const {
    for (AnchorItem* other : pickList_)
        if (other->id == AnchorItem::kCurrentValue && other->object == item.object && other->effect == item.effect)
            return other;
    return nullptr;
}

// The fraction is dropped: a width of 639.8 gives 639.
int32_t AnchorControl::previewWidth() const {
    return static_cast<int32_t>(imageRect_.right - imageRect_.left);
}
int32_t AnchorControl::previewHeight() const {
    return static_cast<int32_t>(imageRect_.bottom - imageRect_.top);
}
int32_t AnchorControl::sceneWidth() const {
    const std::shared_ptr<Edit::Scene> scene = currentScene();
    return scene ? scene->videoWidth : 0;
}
int32_t AnchorControl::sceneHeight() const {
    const std::shared_ptr<Edit::Scene> scene = currentScene();
    return scene ? scene->videoHeight : 0;
}

// The high bit of the key state means the key is down; the mask leaves out the low bit, which
// holds the toggle state.
bool AnchorControl::shiftHeld() const {
    return (Platform::window::getKeyState(Platform::window::kVkShift) & 0x8000) != 0;
}

bool AnchorControl::controlHeld() const {
    return (Platform::window::getKeyState(Platform::window::kVkControl) & 0x8000) != 0;
}

bool AnchorControl::hideOthersOnHover() {
    Edit::EditService* edit = Edit::EditService::instance();
    return edit != nullptr && edit->settings().mouseHoverHideOtherAnchor != 0;
}

// Chooses the look from the anchor's role. Object points and polygons with ids up to 99999999 are
// compared with the keys the commands report for their object; lines go by their axis flags.
// Whatever fits neither gets the plain look.
AnchorControl::Look AnchorControl::anchorLook(const AnchorItem& item) const {
    if ((item.type == AnchorItem::kObjectPoint || item.type == AnchorItem::kPolygon) && item.id <= 99999999 &&
        item.object) {
        const Effect::AnchorCommands* commands = Effect::AnchorCommands::current();
        if (commands == nullptr) return Look::Anchor;
        const int32_t shownKey = commands->shownKey(*item.object);
        // A negative key matches nothing. The start key is tested first, so an anchor that is both
        // start and end key looks like In.
        if (shownKey >= 0 && item.id == shownKey) return Look::In;
        const int32_t endKey = commands->shownEndKey(*item.object);
        if (endKey >= 0 && item.id == endKey) return Look::Out;
        return Look::Anchor;
    }
    if (item.type == AnchorItem::kLine) {
        if ((item.flags & AnchorItem::kAxisX) != 0) return Look::AxisX;
        if ((item.flags & AnchorItem::kAxisY) != 0) return Look::AxisY;
        if ((item.flags & AnchorItem::kAxisZ) != 0) return Look::AxisZ;
    }
    return Look::Anchor;
}

// Higher types come first, so lower ones are painted over them when drawn in this order. That
// agrees with hitTestAnchor, which prefers the lower type. The pointers lead into shown.items and
// last as long as its elements stay in place.
std::vector<const AnchorItem*> AnchorControl::drawOrder() const {
    std::vector<const AnchorItem*> order;
    order.reserve(shown.items.size());
    for (const AnchorItem& item : shown.items)
        if ((item.flags & AnchorItem::kNeverDrawn) == 0) order.push_back(&item);
    std::stable_sort(order.begin(), order.end(),
                     [](const AnchorItem* a, const AnchorItem* b) { return a->type > b->type; });
    return order;
}

// Copies what an effect needs to recognise the anchor. Drags also ask for the geometry, taken as
// it stands at the press; clicks leave those fields at their defaults.
AnchorEvent AnchorControl::makeEvent(const AnchorItem& item, int32_t kind, bool geometry) {
    AnchorEvent event;
    event.control = this;
    event.object = item.object;
    event.effect = item.effect;
    event.id = item.id;
    event.flags = item.flags;
    event.kind = kind;
    if (geometry) {
        event.matrix = item.matrix;
        event.position = item.position;
        event.startPosition = item.startPosition;
        event.vectorA = item.vectorA;
        event.vectorB = item.vectorB;
        event.referencePoint = item.referencePoint;
        // A line passes its vectorA.x as the factor; other types pass a neutral 1.
        event.axisFactor = item.type == AnchorItem::kLine ? item.vectorA.x : 1.0f;
    }
    event.label = item.label;
    event.tag = item.tag;
    // Left, top, width and height, not two corners.
    event.viewport = {imageRect_.left, imageRect_.top, imageRect_.right - imageRect_.left,
                      imageRect_.bottom - imageRect_.top};
    return event;
}

// The effect's answer is dropped. The double click in pressAnchor calls the effect directly
// because it needs that answer.
void AnchorControl::sendEvent(AnchorEvent& event) const {
    if (event.effect) (void)event.effect->anchorEvent(event);
}

// The callback registers the affected effects with the undo service before the first step changes
// them, which gives a rollback the state to return to.
void AnchorControl::beginRecord(int32_t mode, const Edit::EditGesture::Mementos& mementos) {
    dragMode_ = mode;
    // The record stays open over the whole drag; its steps' scopes do not own it.
    (void)drag_.begin(mementos);
}

void AnchorControl::setFocus(const std::shared_ptr<Edit::Object>& object) {
    Edit::EditService* edit = Edit::EditService::instance();
    if (edit != nullptr && object) edit->setFocusObject(object);
}

// With Ctrl the press goes to the current-value anchor of the hovered anchor's object and effect;
// ids above 99999999 are not redirected and count as no anchor. If no anchor remains, a single
// press does nothing and a double click focuses the view's object. pressAnchor is not called with
// null from here.
void AnchorControl::leftPress(bool doubleClick, bool ctrl) {
    AnchorItem* candidate = hovered_;
    if (ctrl && candidate != nullptr) {
        if (candidate->id == AnchorItem::kCurrentValue) {
            pressAnchor(Button::Left, candidate, doubleClick, ctrl);
            return;
        }
        candidate = candidate->id > 99999999 ? nullptr : findObjectAnchor(*candidate);
    }
    if (candidate != nullptr) {
        pressAnchor(Button::Left, candidate, doubleClick, ctrl);
        return;
    }
    if (doubleClick)
        if (AnchorItem* view = findViewAnchor()) setFocus(view->object);
}

// Ignores the hovered anchor. Without a view anchor this passes null, which makes pressAnchor arm
// the empty drag.
void AnchorControl::rightPress(bool doubleClick) { pressAnchor(Button::Right, findViewAnchor(), doubleClick, false); }

// Decides what a press becomes: a click, a change of focus or selection, or the start of a drag.
// While a drag is running, a press of either button is ignored.
void AnchorControl::pressAnchor(Button button, AnchorItem* anchor, bool doubleClick, bool ctrl) {
    if (dragMode_ != 0) return;
    totalX_ = totalY_ = 0;
    if (anchor == nullptr) {
        armEmptyDrag();
        return;
    }
    // A right drag carries this single anchor and touches neither focus nor selection. No click
    // event is sent.
    if (button == Button::Right) {
        AnchorEvent event = makeEvent(*anchor, AnchorEvent::kRightDrag, true);
        dragList_.push_back(std::move(event));
        showMoveCursor();
        const std::shared_ptr<Effect::EffectBase> effect = anchor->effect;
        beginRecord(2, [&](Undo::UndoService& undo) {
            if (effect) undo.addEffectUndoUpdate(effect);
        });
        return;
    }
    // The click is the whole action: dragMode_ stays 0, so later calls to dragAnchors and endDrag
    // return at once.
    if ((anchor->flags & AnchorItem::kClickOnly) != 0) {
        AnchorEvent event = makeEvent(*anchor, AnchorEvent::kClick, false);
        sendEvent(event);
        return;
    }
    Edit::EditService* edit = Edit::EditService::instance();
    const bool singleClickFocus = edit != nullptr && edit->settings().singleClickFocusAnchorObject != 0;
    // The setting chooses which press moves the focus: the single click when it is on, the double
    // click when it is off. The inequality is true in exactly those two cases. With Ctrl the focus
    // stays where it is.
    if (!ctrl && singleClickFocus != doubleClick) setFocus(anchor->object);
    // The focus change may have brought a new list: the anchor is held through copies from here on.
    const AnchorItem pressed = *anchor;
    if (doubleClick) {
        AnchorEvent event = makeEvent(pressed, AnchorEvent::kDoubleClick, false);
        // An effect that handles the double click ends the press here; otherwise it continues as
        // the start of a drag.
        if (pressed.effect && pressed.effect->anchorEvent(event)) return;
    } else {
        // The selection is settled before the drag list is built, because it decides below which
        // anchors move together.
        if ((pressed.flags & AnchorItem::kObjectAnchor) != 0 && pressed.object && edit != nullptr &&
            edit->currentScene())
            edit->clickSelectObject(selectionControl(), pressed.object,
                                    edit->settings().clickAnchorObjectSelectGroup != 0);
        AnchorEvent event = makeEvent(pressed, AnchorEvent::kClick, false);
        sendEvent(event);
    }
    showMoveCursor();
    const std::shared_ptr<Edit::Scene> scene = currentScene();
    // Pressing an object anchor while objects are selected drags the object anchors of the
    // selected objects together. They are gathered from pickList_ as it is now, after the focus
    // and selection changes. The pressed anchor joins if its own object is selected; if no anchor
    // qualifies, no record is opened and no drag starts.
    if (scene && !scene->selection.objects.empty() && isObjectAnchor(pressed)) {
        for (AnchorItem* item : pickList_)
            if (isSelectedObjectAnchor(*item)) dragList_.push_back(makeEvent(*item, AnchorEvent::kDrag, true));
        if (!dragList_.empty())
            beginRecord(1, [this](Undo::UndoService& undo) {
                for (const AnchorEvent& event : dragList_)
                    if (event.effect) undo.addEffectUndoUpdate(event.effect);
            });
        return;
    }
    dragList_.push_back(makeEvent(pressed, AnchorEvent::kDrag, true));
    beginRecord(1, [&](Undo::UndoService& undo) {
        if (pressed.effect) undo.addEffectUndoUpdate(pressed.effect);
        // For such an anchor on an output effect, the object's first effect is registered too, so
        // that undo covers both.
        if ((pressed.flags & AnchorItem::kSourceSize) != 0 && pressed.effect &&
            pressed.effect->role == Effect::EffectBase::kOutput && pressed.object && !pressed.object->effects.empty())
            undo.addEffectUndoUpdate(pressed.object->effects.front());
    });
}

// dx and dy are the whole distance since the press, not since the previous call. The unlocked
// values are kept, so that dragKey can continue from them.
void AnchorControl::dragAnchors(int32_t dx, int32_t dy, bool shift) {
    if (dragMode_ == 0 || dragList_.empty()) return;
    totalX_ = dx;
    totalY_ = dy;
    int32_t lockedX = dx, lockedY = dy;
    // Shift keeps the axis with the larger movement and zeroes the other. A tie keeps the
    // horizontal one: (5, 5) becomes (5, 0).
    if (shift) {
        if (std::abs(dx) < std::abs(dy))
            lockedX = 0;
        else
            lockedY = 0;
    }
    const auto send = [&] {
        for (AnchorEvent& event : dragList_) {
            // Anchors with the raw flag ignore the Shift lock, even when others in the same drag
            // follow it.
            const bool raw = (event.flags & AnchorItem::kRawOffset) != 0;
            const int32_t nx = raw ? dx : lockedX, ny = raw ? dy : lockedY;
            // The step is measured from the total this event last carried, so pressing Shift
            // midway corrects the earlier movement. After a total of (10, 4), a drag to (12, 5)
            // with Shift sends the total (12, 0) and the step (2, -4).
            event.stepX = nx - event.totalX;
            event.stepY = ny - event.totalY;
            event.totalX = nx;
            event.totalY = ny;
            event.kind = dragMode_ == 2 ? AnchorEvent::kRightDrag : AnchorEvent::kDrag;
            // Taken anew for each step, because the image rectangle may have changed since the
            // press.
            event.viewport = {imageRect_.left, imageRect_.top, imageRect_.right - imageRect_.left,
                              imageRect_.bottom - imageRect_.top};
            sendEvent(event);
        }
    };
    // With an edit service the events go out inside a step of the open gesture; without one they
    // are sent directly.
    if (Edit::EditService::instance() != nullptr)
        drag_.step([&](Edit::UpdateSection&) { send(); });
    else
        send();
}

// Arrow keys nudge a running drag by one pixel from its last total and pass through dragAnchors,
// so the Shift lock applies to them too. Escape cancels the drag. False means the key was not
// used, as when no drag is running.
bool AnchorControl::dragKey(int32_t key, bool shift) {
    if (dragMode_ == 0) return false;
    int32_t x = totalX_, y = totalY_;
    switch (key) {
    case kKeyEscape: cancelDrag(); return true;
    case kKeyLeft: --x; break;
    case kKeyUp: --y; break;
    case kKeyRight: ++x; break;
    case kKeyDown: ++y; break;
    default: return false;
    }
    dragAnchors(x, y, shift);
    return true;
}

// The list and the mode are cleared before the commit, so whatever the commit sets off finds no
// drag under way.
void AnchorControl::endDrag() {
    if (dragMode_ == 0) return;
    dragList_.clear();
    dragMode_ = 0;
    drag_.commit();
}

// Clears the drag state like endDrag, but rolls the record back, undoing the steps sent since the
// press.
void AnchorControl::cancelDrag() {
    if (dragMode_ == 0) return;
    dragList_.clear();
    dragMode_ = 0;
    totalX_ = totalY_ = 0;
    drag_.rollback();
}

}  // namespace Anchor
