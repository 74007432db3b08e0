/*
 * Builds the preview anchors of an effect that positions an object and turns their dragging back
 * into item values. Drawing adds the object's own anchor first, then, for the focused object, the
 * handles, one anchor per key and the trajectory. Dragging goes through moveAnchor, which passes
 * size handles to resizeByHandle and otherwise shifts the position items, after snapping where it
 * applies. Both directions share showCenter, positionItems and the size item chosen by
 * getSizeItem, so a handle changes the same item it was drawn from.
 */
#include "effect/MoveEffect.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "core/Color.h"
#include "effect/AnchorCommands.h"
#include "effect/AnchorEvent.h"
#include "effect/AnchorList.h"
#include "effect/ControlView.h"
#include "effect/EffectItemNumber.h"
#include "effect/ModelQueries.h"
#include "effect/MovementBase.h"
#include "effect/MovementLookup.h"
#include "effect/RenderContext.h"

namespace Effect {

using Anchor::AnchorItem;
using Platform::math::Float4;
using Platform::math::Matrix;

namespace {

// Only the first effect is examined, since a control object carries its control there. Gives null
// for no object, an empty chain or a first effect of another type.
const ControlView* controlOf(const std::shared_ptr<Edit::Object>& object) {
    if (!object) return nullptr;
    const auto& effects = modelQueries().objectEffects(*object);
    if (effects.empty() || !effects.front()) return nullptr;
    return dynamic_cast<const ControlView*>(effects.front().get());
}

// The writable counterpart, needed because drawing stores the target marker in the camera control.
ControlView* mutableControlOf(const std::shared_ptr<Edit::Object>& object) {
    if (!object) return nullptr;
    const auto& effects = modelQueries().objectEffects(*object);
    if (effects.empty() || !effects.front()) return nullptr;
    return dynamic_cast<ControlView*>(effects.front().get());
}

bool displayCenter() {
    const AnchorCommands* commands = AnchorCommands::current();
    return commands && commands->displayObjectCenterAnchor();
}

}  // namespace

// A camera rules flat space out, and no group means flat. A group object whose first effect is not
// a ControlView counts as not flat.
bool MoveEffect::isFlatSpace(const OutputView& view) {
    if (view.cameraControl) return false;
    if (!view.groupControl) return true;
    const ControlView* group = controlOf(view.groupControl);
    return group && group->isPlainControl();
}

// One position item whose movement has sectionAnchors at 0, such as LinearSpeed, is enough to make
// this false. A null size item is not held against it.
bool MoveEffect::reachesKeys(const EffectItemNumber* sizeItem) const {
    for (const EffectItemNumber* item : positionItems)
        if (!item->movement->sectionAnchors) return false;
    return !sizeItem || sizeItem->movement->sectionAnchors;
}

void MoveEffect::drawAnchor(Render::RenderContext& context, const ChainEntry& entry, int32_t width, int32_t height) {
    // Set before the early return and before the helpers below, which read it to choose between a
    // centre point and an outline.
    showCenter = context.customShape || displayCenter() ? 1 : 0;
    if (!context.anchorList || !context.object) return;
    const bool flat = isFlatSpace(context.getOutputView());
    const uint32_t objectFlags = flat ? kFlatObjectFlags : kObjectFlags;
    const uint32_t keyFlags = flat ? kFlatKeyFlags : kKeyFlags;
    if (modelQueries().isClippingObject(*context.object) && context.firstClipping) {
        const AnchorCommands* commands = AnchorCommands::current();
        // Without installed commands the clipping object counts as visible and gets no icon image.
        // The icon is added before the focus test, so unfocused objects have it too.
        const bool visible = !commands || commands->visibleClippingObject();
        context.anchorList->addIcon(context.object, entry, AnchorItem::kClippingViewIcon,
                                    commands ? commands->clippingIcon(visible) : nullptr);
    }
    // Comes before the handles and key anchors, because those call moveTo on the context and this
    // one reads the output view as it stands.
    setObjectAnchor(context, entry, width, height, objectFlags);
    if (!isFocused(context)) return;
    const AnchorCommands* commands = AnchorCommands::current();
    const int32_t shown = commands ? commands->shownKey(*context.object) : -1;
    // A negative shown key means none is chosen, so the current section's first key is used.
    setCurrentHandles(context, entry, shown >= 0 ? shown : context.section.index, width, height);
    if (!positionMoves()) return;
    // Two midpoints make three sections and four keys, 0 to 3, hence the inclusive loop.
    const int32_t sections = static_cast<int32_t>(modelQueries().objectMidpoints(*context.object).size()) + 1;
    for (int32_t key = 0; key <= sections; ++key) setKeyAnchor(context, entry, key, width, height, keyFlags);
    drawTrajectory(context, entry);
}

void MoveEffect::setObjectAnchor(Render::RenderContext& context, const ChainEntry& entry, int32_t width, int32_t height,
                                 uint32_t flags) {
    OutputView view = context.getOutputView();
    if (context.customShape) view.centerX = view.centerY = view.centerZ = 0;
    if (context.fixedSizeFocus) view.scaleX = view.scaleY = view.scaleZ = 1;
    const bool focused = isFocused(context);
    // The anchor stays in the list but is not drawn when the object is unfocused, or when its
    // position moves and the key anchors show it instead.
    if (!focused || positionMoves()) flags |= AnchorItem::kNotDrawn;
    const Matrix m = view.getWorldViewMatrix();
    Anchor::AnchorList& list = *context.anchorList;
    AnchorItem& item =
        context.customShape
            ? list.addObjectPoint(context.object, entry, AnchorItem::kCurrentValue, 0, 0, 0, m, flags)
            : list.addRectangle(context.object, entry, AnchorItem::kCurrentValue, width, height, m, flags);
    item.setPosition(view.getGroupViewMatrix(), view.x, view.y, view.z);
    if (!focused) return;
    list.addMarker(entry.get(), Platform::math::transform({view.centerX, view.centerY, view.centerZ, 1}, m), nullptr);
    const ControlView* group = controlOf(view.groupControl);
    if (group != nullptr) {
        Media::ColorRgba colour;
        const bool coloured = styleColour("CenterGroup", colour);
        // The group's origin goes through its control matrix and then the view, without the
        // object's own position, so the marker shows the group's centre.
        const Matrix groupMatrix = Platform::math::multiply(group->getControlWorldMatrix(), view.getViewMatrix());
        list.addMarker(entry.get(), Platform::math::transform({0, 0, 0, 1}, groupMatrix), coloured ? &colour : nullptr);
    }
    if (ControlView* camera = mutableControlOf(view.cameraControl)) {
        const Float4 position{view.x, view.y, view.z, 1};
        // The camera needs the target in world space, so a grouped object's position first passes
        // through the group's world matrix.
        camera->setTargetMarker(group != nullptr ? Platform::math::transform(position, group->getControlWorldMatrix())
                                                 : position);
    }
}

void MoveEffect::setCurrentHandles(Render::RenderContext& context, const ChainEntry& entry, int32_t keyIndex,
                                   int32_t width, int32_t height) {
    // keyValues returning false means there is nothing to show for this key, so no handles are
    // added.
    KeyValues values{};
    if (!context.object || !keyValues(*context.object, keyIndex, values)) return;
    const Edit::Object& object = *context.object;
    const ModelQueries& model = modelQueries();
    OutputView view = context.getOutputView();
    if (positionMoves()) {
        moveTo(context, keyFrame(object, keyIndex));
        // Read again after moveTo so that the rest of the view belongs to the key's frame. The
        // position is then rebuilt from context.view plus the key's values.
        view = context.getOutputView();
        view.x = context.view.x + static_cast<float>(values[0]);
        view.y = context.view.y + static_cast<float>(values[1]);
        view.z = context.view.z + static_cast<float>(values[2]);
    }
    const int32_t start = model.objectStart(object), end = model.objectEnd(object);
    // Names the key the handles edit. In a one-section object on frames 10 to 40, frame 40 gives
    // key 1, the section's start gives key 0 and a frame between gives kCurrentValue. The end is
    // tested first because the last frame belongs to the closing key, not to the key that starts
    // its section.
    const int32_t id = context.frame == end            ? context.section.count
                       : context.section.offset == 0.0 ? context.section.index
                                                       : AnchorItem::kCurrentValue;
    const Matrix m = view.getWorldViewMatrix();
    const Matrix g = view.getGroupViewMatrix();
    Anchor::AnchorList& list = *context.anchorList;
    if (view.cameraControl) {
        static constexpr uint32_t kAxes[3] = {0x100004, 0x100008, 0x100010};
        const Float4 p{view.x, view.y, view.z, 1};
        const Float4 from = Platform::math::transform(p, g);
        for (int axis = 0; axis < 3; ++axis) {
            // The 40-unit step is taken before the group view transform, so the three lines follow
            // the group's axes instead of the screen's.
            Float4 q = p;
            (axis == 0 ? q.x : axis == 1 ? q.y : q.z) -= 40;
            list.addLine(from, Platform::math::transform(q, g), context.object, entry, id, view.x, view.y, view.z, g,
                         kAxes[axis]);
        }
    }
    EffectItemNumber* sizeItem = getSizeItem(object);
    if (!sizeItem || showCenter) return;
    // When a movement does not reach the keys, size handles appear only on the object's first and
    // last frames.
    if (!reachesKeys(sizeItem) && context.frame != start && context.frame != end) return;
    if (!sizeItem->isEditableAt(context)) return;
    // The item holds a percentage: 150 becomes 1.5. resizeByHandle multiplies by 100 again when it
    // writes the value back.
    const float size = static_cast<float>(sizeItem->getValue(context) * 0.01);
    // With w = 0 the centre is turned as a direction, free of any translation. It travels with the
    // size in w, the layout resizeByHandle reads from vectorB.
    const Float4 offset =
        Platform::math::transform({view.centerX, view.centerY, view.centerZ, 0}, view.getRotationMatrix());
    // Marks handles that edit the source's size item instead of this effect's own.
    const uint32_t flags = sizeItem != ownSizeItem ? static_cast<uint32_t>(AnchorItem::kSourceSize) : 0u;
    list.addRectangleHandles(context.object, entry, id, width, height, context.view.x, context.view.y, context.view.z,
                             {offset.x, offset.y, offset.z, size}, view.getObjectMatrix(), m, g, flags);
}

void MoveEffect::setKeyAnchor(Render::RenderContext& context, const ChainEntry& entry, int32_t keyIndex, int32_t width,
                              int32_t height, uint32_t flags) {
    KeyValues values{};
    if (!context.object || !keyValues(*context.object, keyIndex, values)) return;
    const Edit::Object& object = *context.object;
    const int32_t frame = keyFrame(object, keyIndex);
    // Must precede getOutputView and the reads of context.view, so that both belong to this key's
    // frame.
    moveTo(context, frame);
    OutputView view = context.getOutputView();
    view.x = context.view.x + static_cast<float>(values[0]);
    view.y = context.view.y + static_cast<float>(values[1]);
    view.z = context.view.z + static_cast<float>(values[2]);
    if (showCenter) view.centerX = view.centerY = view.centerZ = 0;
    const Matrix m = view.getWorldViewMatrix();
    const ModelQueries& model = modelQueries();
    const EffectItemNumber* sizeItem = getSizeItem(object);
    // An outline needs a size that can be edited at this key, or one of the object's end frames.
    // Other keys get a bare point, as does every key while showCenter is set.
    const bool outline = !showCenter && ((sizeItem && reachesKeys(sizeItem)) || frame == model.objectStart(object) ||
                                         frame == model.objectEnd(object));
    Anchor::AnchorList& list = *context.anchorList;
    AnchorItem& item = outline ? list.addRectangle(context.object, entry, keyIndex, width, height, m, flags)
                               : list.addObjectPoint(context.object, entry, keyIndex, 0, 0, 0, m, flags);
    item.setPosition(view.getGroupViewMatrix(), view.x, view.y, view.z);
}

// An output effect prefers the "サイズ" item of the source in front of it, but only while that item
// does not move; otherwise its own size item is used. The result can be null, and callers test for
// it.
EffectItemNumber* MoveEffect::getSizeItem(const Edit::Object& object) const {
    if (role == kOutput) {
        const auto& effects = modelQueries().objectEffects(object);
        if (!effects.empty() && effects.front() && effects.front()->role == kInput) {
            auto* size = dynamic_cast<EffectItemNumber*>(effects.front()->findItemByName(L"サイズ"));
            if (size && std::wcscmp(size->movement->name, getNoMove().name) == 0) return size;
        }
    }
    return ownSizeItem;
}

// Moves the context to the frame and gives the object's origin in view space. The centre is
// cleared under showCenter just as in setKeyAnchor.
Platform::math::Float4 MoveEffect::getAnchorPosition(Render::RenderContext& context, double frame) {
    moveTo(context, frame);
    OutputView view = context.getOutputView();
    if (showCenter) view.centerX = view.centerY = view.centerZ = 0;
    return Platform::math::transform({0, 0, 0, 1}, view.getWorldViewMatrix());
}

void MoveEffect::moveAnchor(const Anchor::AnchorEvent& event) {
    Float4 moved = Anchor::getMovedPosition(event.viewport, event.position, event.matrix,
                                            static_cast<float>(event.stepX), static_cast<float>(event.stepY));
    // Copied before the event is overwritten, since the deltas are measured from the old position.
    // The new position is stored in the event because resizeByHandle reads it there.
    const Float4 before = event.position;
    event.position = {moved.x, moved.y, moved.z, before.w};
    if (event.flags & AnchorItem::kSizeHandle) {
        resizeByHandle(event);
        return;
    }
    double dx = moved.x - before.x, dy = moved.y - before.y;
    const double dz = moved.z - before.z;
    const EffectItemNumber::AnchorAddress address{event.object.get(), event.id};
    if (event.flags & AnchorItem::kAxisHandle) {
        // An axis handle changes only the items whose axis flags are set, scaled by the event's
        // factor, and returns before snapping. The size tests allow for effects with fewer than
        // three position items.
        const double a = event.axisFactor;
        if (event.flags & AnchorItem::kAxisX && !positionItems.empty())
            (void)positionItems[0]->moveAnchorValue(address, a * dx);
        if (event.flags & AnchorItem::kAxisY && positionItems.size() > 1)
            (void)positionItems[1]->moveAnchorValue(address, a * dy);
        if (event.flags & AnchorItem::kAxisZ && positionItems.size() > 2)
            (void)positionItems[2]->moveAnchorValue(address, a * dz);
        return;
    }
    const AnchorCommands* commands = AnchorCommands::current();
    // Without installed commands snapping is allowed, but the event must still ask for it. Only x
    // and y are snapped, so their deltas are recomputed while dz stays.
    if ((!commands || commands->anchorObjectMoveSnap()) && (event.flags & AnchorItem::kSnapping)) {
        snapAnchorPosition(event, moved);
        event.position.x = moved.x;
        event.position.y = moved.y;
        dx = moved.x - before.x;
        dy = moved.y - before.y;
    }
    const double delta[3] = {dx, dy, dz};
    for (size_t i = 0; i < positionItems.size() && i < 3; ++i)
        (void)positionItems[i]->moveAnchorValue(address, delta[i]);
}

void MoveEffect::snapAnchorPosition(const Anchor::AnchorEvent& event, Float4& point) const {
    if (!event.control) return;
    const Anchor::AnchorHost& host = *event.control;
    // A search key holding just the fields that identify the dragged anchor in the host's current
    // list. If no anchor matches, the point stays as it is.
    AnchorItem like;
    like.object = event.object;
    like.effect = event.effect;
    like.id = event.id;
    like.flags = event.flags;
    const AnchorItem* anchor = host.currentList().find(like);
    if (!anchor) return;
    const std::vector<Anchor::AnchorHost::SnapTarget>& targets = host.snapTargets();
    const auto selected = [&host](const Anchor::AnchorHost::SnapTarget& t) {
        return t.object && host.isSelected(*t.object);
    };
    std::vector<Anchor::AnchorPoint> sources;
    // With kSnapTargets the points of every selected object take part, so a joint move can align
    // by any of them; otherwise only the anchor's own points do.
    if (anchor->flags & AnchorItem::kSnapTargets) {
        for (const Anchor::AnchorHost::SnapTarget& t : targets)
            if (selected(t)) sources.push_back({t.x, t.y});
    } else {
        sources = anchor->points;
    }
    // Half the scene size converts scene units to the normalised coordinates of the points, with y
    // reversed: a 1920 by 1080 scene gives 960 and -540. A zero size returns before it could
    // divide.
    const float gx = static_cast<float>(host.sceneWidth()) / 2, gy = -static_cast<float>(host.sceneHeight()) / 2;
    if (gx == 0 || gy == 0) return;
    // Expresses the pixel tolerance in the same normalised units, so the snapping distance on
    // screen does not depend on the preview's size. A preview size of 0 is raised to 1.
    const float tx = kSnapPixels / (static_cast<float>(std::max(1, host.previewWidth())) / 2);
    const float ty = kSnapPixels / (static_cast<float>(std::max(1, host.previewHeight())) / 2);
    const Float4& c = event.startPosition;
    float lx = 0, ly = 0;
    for (const Anchor::AnchorPoint& s : sources)
        for (const Anchor::AnchorHost::SnapTarget& q : targets) {
            // Skips the dragged object and other selected objects, which would otherwise attract
            // their own points. Targets without an object still count.
            if (q.object && (q.object == event.object || host.isSelected(*q.object))) continue;
            // Source points are advanced by the whole movement since the drag began: 96 units in a
            // 1920-wide scene add 0.1. The remainder is the gap to the target.
            const float ex = q.x - (s.x + (point.x - c.x) / gx);
            const float ey = q.y - (s.y + (point.y - c.y) / gy);
            if (std::fabs(ex) < tx) lx = ex;
            if (std::fabs(ey) < ty) ly = ey;
        }
    // Converts the gap back to scene units, so 0.01 moves x by 9.6 when gx is 960. Each axis snaps
    // on its own, and one without a match keeps its gap of 0.
    point.x += gx * lx;
    point.y += gy * ly;
}

// Scales the object about the point in vectorA, which stays in place. The ratio of the handle's
// new distance from it to the starting distance sets both the size and the new centre.
void MoveEffect::resizeByHandle(const Anchor::AnchorEvent& event) {
    using Platform::math::Float3;
    const Float3 a{event.vectorA.x, event.vectorA.y, event.vectorA.z};
    const Float3 b = Platform::math::subtract({event.startPosition.x, event.startPosition.y, event.startPosition.z}, a);
    const Float3 c = Platform::math::subtract({event.position.x, event.position.y, event.position.z}, a);
    // A handle dragged to the far side of the fixed point gets the minimum length, so the object
    // shrinks but never flips.
    const float lc = Platform::math::dot(c, b) > 0 ? std::max(Platform::math::length(c), kMinimumHandleLength)
                                                   : kMinimumHandleLength;
    const float lb = std::max(Platform::math::length(b), kMinimumHandleLength);
    // A handle moved from 100 to 150 units away gives 1.5; with a starting size of 1.0 in
    // vectorB.w the item is set to 150.
    const float e = lc / lb;
    const Float3 o{event.vectorB.x, event.vectorB.y, event.vectorB.z};
    // The middle lies half the scaled length along the original direction, not towards the
    // pointer. The centre offset grows by the same ratio.
    const Float3 centre =
        Platform::math::add(Platform::math::add(a, Platform::math::scale(b, e / 2)), Platform::math::scale(o, e));
    const EffectItemNumber::AnchorAddress address{event.object.get(), event.id};
    if (event.object)
        if (EffectItemNumber* size = getSizeItem(*event.object))
            (void)size->setAnchorValue(address, e * event.vectorB.w * 100);
    // These are absolute values, not the deltas moveAnchor passes, so the reference point is
    // subtracted to leave the item's own share of the position.
    const float v[3] = {event.referencePoint.x, event.referencePoint.y, event.referencePoint.z};
    const float p[3] = {centre.x, centre.y, centre.z};
    for (size_t i = 0; i < positionItems.size() && i < 3; ++i)
        (void)positionItems[i]->setAnchorValue(address, p[i] - v[i]);
}

}  // namespace Effect
