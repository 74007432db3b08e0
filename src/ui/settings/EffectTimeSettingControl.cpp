/*
 * Shows and edits one number item's time curve as cubic Bézier segments between anchors in a unit
 * square. The anchors are a working copy: loadControlAnchors fills them from the item's flat list
 * of numbers, and getControlValues and storeControlValues carry them back. Menu edits run through
 * editWithUndo as one undo step, while a drag opens a record at the press, stores a step per move
 * and ends in endDrag or procDragKey. The hover state decides what a press grabs; a press on empty
 * space moves the scene's cursor instead.
 */
#include "ui/settings/EffectTimeSettingControl.h"

#include <algorithm>
#include <cmath>

#include "core/Curve.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/EditGesture.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemGroup.h"
#include "effect/EffectItemNumber.h"
#include "platform/draw2d/RenderTarget.h"
#include "platform/draw2d/StrokeStyle.h"
#include "platform/window/KeyMap.h"
#include "platform/window/Menu.h"
#include "ui/framework/PopupMenu.h"
#include "ui/framework/StyleBrushList.h"
#include "ui/framework/WindowMouseService.h"

namespace Component {

namespace {

namespace W = Platform::window;
namespace D2 = Platform::draw2d;
using Brushes = Window::StyleBrushList;
using Anchor = EffectTimeSettingControl::ControlAnchor;

// Least horizontal distance aimed at between neighbouring anchors, so that x keeps rising along
// the list.
constexpr double kGap = 1e-7;
// Pixels left free around the plot, taken off mouse positions before they become curve values.
// procPaint also writes it out as 10, 10.5 and 20, so those numbers must change with it.
constexpr int32_t kMargin = 10;

// Stands in for a list that is empty or of an unusable length. With the handles on the diagonal y
// equals x, and getControlValues turns this shape back into an empty list.
const std::vector<Anchor>& straightLine() {
    static const std::vector<Anchor> line{{0, 0, 0.25, 0.25}, {1, 1, 0.25, 0.25}};
    return line;
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// One axis of a cubic Bézier: a and d are the ends, b and c the control values. For 0, 0, 1, 1 at
// t = 0.5 it gives 0.375 + 0.125 = 0.5.
double bezier(double a, double b, double c, double d, double t) {
    const double u = 1 - t;
    return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
}

// The shorter of the two handle limits keeps the other end in the square.
double limitOffset(double v, double d) {
    // An inner anchor has one offset for both its handles, so it must fit on either side. With v =
    // 0.8 and d = 0.5 the forward side allows 0.2 and the back side 0.5, so 0.2 is returned.
    const double a = clamp01(v + d) - v;
    const double b = v - clamp01(v - d);
    return std::fabs(b) < std::fabs(a) ? a : b;
}

// A brush of the style at another opacity for the life of the object.
class Faded {
public:
    // Scales the opacity the brush already has: 0.8 with a factor of 0.5 becomes 0.4. The brush
    // itself is changed, so whatever draws with it while this object lives is faded too.
    Faded(D2::Brush& brush, float opacity) : brush_(brush), saved_(brush.opacity) { brush.opacity = saved_ * opacity; }
    ~Faded() { brush_.opacity = saved_; }
    Faded(const Faded&) = delete;
    Faded& operator=(const Faded&) = delete;

private:
    D2::Brush& brush_;
    float saved_;
};

}  // namespace

// Shared by all editors, so a curve copied from one item can be pasted into another. A straight
// line is copied as an empty list, and an empty buffer pastes as the straight line.
std::vector<double> EffectTimeSettingControl::copyBuffer;

EffectTimeSettingControl::EffectTimeSettingControl(Window::ControlContainer& container, int32_t x, int32_t y,
                                                   int32_t w, int32_t h)
    : WindowControlRenderTarget(container, x, y, w, h) {
    acceptContextMenu = true;
    D2::StrokeStyleDesc desc;
    desc.dashStyle = D2::DashStyle::Custom;
    const float dashes[2] = {3, 3};
    (void)D2::StrokeStyle::create(desc, dashes, 2, dashed_);
}

// A drag cut short still ends its record, as the gesture does when it goes.
EffectTimeSettingControl::~EffectTimeSettingControl() = default;

// ---- binding

bool EffectTimeSettingControl::setTarget(std::shared_ptr<Edit::Object> o, std::shared_ptr<Effect::EffectBase> e,
                                         Effect::EffectItemNumber* i) {
    // The same target leaves the anchors untouched; a caller that wants them read again has to
    // call loadControlAnchors itself.
    if (o == object && e == effect && i == item) return false;
    object = std::move(o);
    effect = std::move(e);
    item = i;
    if (item != nullptr)
        loadControlAnchors(item->timeControl);
    else
        anchors.clear();
    dropStaleIndexes();
    invalidate();
    return true;
}

bool EffectTimeSettingControl::clearTarget() {
    if (item == nullptr) return false;
    // An open drag is committed while the object, effect and item are still set. endDrag also
    // looks up the hover again, so the hover fields are reset after it.
    if (drag_.isOpen()) endDrag();
    object.reset();
    effect.reset();
    item = nullptr;
    hoverKind = None;
    hoverIndex = -1;
    dragKind = None;
    dragIndex = -1;
    anchors.clear();
    invalidate();
    return true;
}

void EffectTimeSettingControl::dropStaleIndexes() {
    const auto count = static_cast<int32_t>(anchors.size());
    if (hoverIndex >= count || (hoverIndex >= 0 && count < 2)) {
        hoverKind = None;
        hoverIndex = -1;
    }
    // The record of an open drag is left alone here; endDrag therefore looks at drag_.isOpen() as
    // well as at the kind.
    if (dragIndex >= count) {
        dragKind = None;
        dragIndex = -1;
    }
}

// ---- stored values

void EffectTimeSettingControl::loadControlAnchors(const std::vector<double>& values) {
    // Four numbers are the handles of two ends fixed at 0, 0 and 1, 1; longer lists hold x, y,
    // handleX and handleY per anchor. So 12 numbers make three anchors, while 6 fall back to the
    // straight line.
    const size_t n = values.size();
    if (n < 4 || n % 4 != 0) {
        anchors = straightLine();
    } else if (n == 4) {
        anchors = {{0, 0, values[0], values[1]}, {1, 1, values[2], values[3]}};
    } else {
        anchors.clear();
        for (size_t i = 0; i < n; i += 4) anchors.push_back({values[i], values[i + 1], values[i + 2], values[i + 3]});
    }
    dropStaleIndexes();
}

std::vector<double> EffectTimeSettingControl::getControlValues() const {
    if (anchors.size() < 2) return {};
    if (anchors.size() == 2) {
        const Anchor& a = anchors[0];
        const Anchor& b = anchors[1];
        if (a.x == 0 && a.y == 0 && b.x == 1 && b.y == 1) {
            // With both handles on the diagonal the curve is y = x whatever their length, so
            // nothing is stored. Handles of 0.4, 0.4 and 0.3, 0.3 thus give an empty list and load
            // again as 0.25 each.
            if (a.handleX == a.handleY && b.handleX == b.handleY) return {};
            return {a.handleX, a.handleY, b.handleX, b.handleY};
        }
    }
    // Two anchors get here when an end is off its corner; they need eight numbers, as the short
    // form has no place for the ends.
    std::vector<double> values;
    values.reserve(anchors.size() * 4);
    for (const Anchor& a : anchors) values.insert(values.end(), {a.x, a.y, a.handleX, a.handleY});
    return values;
}

void EffectTimeSettingControl::storeControlValues(const std::vector<double>& values) {
    if (item == nullptr) return;
    // The members of a group are kept on the same curve, so the values go to each of them and not
    // just to the bound one.
    if (item->group != nullptr && !item->group->members.empty()) {
        for (Effect::EffectItemNumber* member : item->group->members) member->timeControl = values;
    } else {
        item->timeControl = values;
    }
}

// ---- edits

void EffectTimeSettingControl::editWithUndo(const std::function<void()>& change) {
    // The change passed in has to store the values itself; altering the anchors alone would leave
    // the item as it was.
    if (Edit::EditService::instance() == nullptr || item == nullptr) return;
    // These copies keep the object and the effect alive until the gesture is over, even if this
    // control is bound elsewhere meanwhile.
    const std::shared_ptr<Edit::Object> kept = object;
    const std::shared_ptr<Effect::EffectBase> keptEffect = effect;
    Edit::EditGesture::once(
        Edit::Refresh::ItemValue, kept, [&](Undo::UndoService& undo) { undo.addEffectUndoUpdate(keptEffect); },
        [&](Edit::UpdateSection&) {
            change();
            // The points under the pointer may be others now.
            hoverAtPointer();
            invalidate();
        });
}

void EffectTimeSettingControl::setControlAnchors(const std::vector<double>& values) {
    if (item == nullptr) return;
    // The list is stored as given, not rebuilt from the anchors, so a preset keeps its own form
    // even where getControlValues would write a shorter one.
    editWithUndo([&] {
        loadControlAnchors(values);
        storeControlValues(values);
    });
}

void EffectTimeSettingControl::addControlAnchor(double x, double y) {
    if (item == nullptr) return;
    // An added anchor stays off both ends, because the first and last entries are the fixed ends
    // of the curve; a click left of the plot lands at 1e-7.
    const double start = std::clamp(x, kGap, 1 - kGap);
    y = clamp01(y);
    const auto taken = [this](double at) {
        return std::any_of(anchors.begin(), anchors.end(), [at](const Anchor& a) { return a.x == at; });
    };
    x = start;
    if (taken(x)) {
        // Step off an occupied position, right first, then left.
        double probe = start;
        while (probe > 0 && probe < 1 && taken(probe)) probe += kGap;
        if (probe > 0 && probe < 1) {
            x = probe;
        } else {
            // There was no free place up to the right end, so the search starts over from the
            // wanted position. If it fails too, x remains there.
            probe = start;
            while (probe > 0 && probe < 1 && taken(probe)) probe -= kGap;
            if (probe > 0 && probe < 1) x = probe;
        }
    }
    // The handle gets shorter as the anchors grow in number: the first one added to a two-anchor
    // curve gets 1 / 5 = 0.2. Its vertical part is 0, so the curve passes the new point level.
    const double handle = 1.0 / static_cast<double>(anchors.size() + 3);
    editWithUndo([&] {
        anchors.push_back({x, y, handle, 0});
        // clampAnchor and the drawing of the curve rely on neighbours in the list being neighbours
        // in x.
        std::stable_sort(anchors.begin(), anchors.end(), [](const Anchor& a, const Anchor& b) { return a.x < b.x; });
        dropStaleIndexes();
        storeControlValues(getControlValues());
    });
}

void EffectTimeSettingControl::deleteControlAnchor(int32_t index) {
    // The two ends cannot be removed: with three anchors only index 1 passes. The hover index -1
    // is turned away here too.
    if (item == nullptr || index <= 0 || index >= static_cast<int32_t>(anchors.size()) - 1) return;
    editWithUndo([&] {
        anchors.erase(anchors.begin() + index);
        dropStaleIndexes();
        storeControlValues(getControlValues());
    });
}

void EffectTimeSettingControl::copyCurve() {
    if (item != nullptr) copyBuffer = getControlValues();
}

void EffectTimeSettingControl::pasteCurve() {
    if (item != nullptr) setControlAnchors(copyBuffer);
}

// ---- the cursor

void EffectTimeSettingControl::updateCursorPosition(int32_t frame) {
    if (item == nullptr || !object) return;
    // Both end frames count as inside: for frames 100 to 200, frame 150 gives 0.5 and 200 gives 1.
    // The max keeps a one-frame object from dividing by zero.
    if (object->start <= frame && frame <= object->end) {
        cursorRatio = static_cast<float>(frame - object->start) / static_cast<float>(std::max(object->end - object->start, 1));
        invalidate();
    } else {
        // A ratio of -1 means no cursor line, which procPaint tests by its sign. A repaint is
        // needed just once, when the line disappears.
        const bool wasShown = cursorRatio >= 0;
        cursorRatio = -1;
        if (wasShown) invalidate();
    }
}

void EffectTimeSettingControl::seekFrame(int32_t mx) {
    if (item == nullptr || !object) return;
    const int32_t span = object->end - object->start;
    // With a span of 100 and a plot 200 wide, mx = 110 is 100 pixels into the plot and gives the
    // frame start + 50. Places in the margins end up at the object's first or last frame.
    const float offset = static_cast<float>(span * (mx - kMargin)) / static_cast<float>(std::max(plotW, 1));
    const int32_t frame = std::clamp(object->start + static_cast<int32_t>(std::lround(offset)), object->start, object->end);
    if (Edit::EditService* edit = Edit::EditService::instance()) edit->setCursorFrame(frame);
}

// ---- hover and drags

bool EffectTimeSettingControl::updateHover(int32_t mx, int32_t my) {
    int32_t kind = None, index = -1;
    if (item != nullptr && anchors.size() >= 2) {
        // Reach in pixels: distances are cut to whole pixels and must be below 12, so 11.9 still
        // counts.
        int32_t best = 12;
        const auto n = static_cast<int32_t>(anchors.size());
        const auto consider = [&](float px, float py, int32_t k, int32_t i) {
            const float dx = px - static_cast<float>(mx), dy = py - static_cast<float>(my);
            const auto d = static_cast<int32_t>(std::sqrt(dx * dx + dy * dy));
            if (d < best) {
                best = d;
                kind = k;
                index = i;
            }
        };
        // Handles are tried before their anchor, and a tie keeps the earlier one. A handle of zero
        // length lying on its anchor can thus still be grabbed and pulled out.
        for (int32_t i = 0; i < n; ++i) {
            const Anchor& a = anchors[static_cast<size_t>(i)];
            const float X = plotX(a.x), Y = plotY(a.y);
            const float hx = static_cast<float>(plotW * a.handleX), hy = static_cast<float>(plotH * a.handleY);
            if (i != n - 1) consider(X + hx, Y - hy, ForwardHandle, i);
            if (i != 0) consider(X - hx, Y + hy, BackHandle, i);
            consider(X, Y, i == 0 || i == n - 1 ? EndPoint : MidPoint, i);
        }
    }
    const bool changed = kind != hoverKind || index != hoverIndex;
    hoverKind = kind;
    hoverIndex = index;
    return changed;
}

void EffectTimeSettingControl::clampAnchor(int32_t index) {
    const auto n = static_cast<int32_t>(anchors.size());
    Anchor& a = anchors[static_cast<size_t>(index)];
    if (index == 0) {
        a.x = 0;
    } else if (index == n - 1) {
        a.x = 1;
    } else {
        double low = anchors[static_cast<size_t>(index - 1)].x + kGap;
        double high = anchors[static_cast<size_t>(index + 1)].x - kGap;
        // Neighbours closer than two gaps leave no room, and std::clamp requires low not to be
        // above high; both then become the middle.
        if (low > high) low = high = (low + high) / 2;
        a.x = std::clamp(a.x, low, high);
    }
    a.y = clamp01(a.y);
    if (a.handleX < 0) a.handleX = 0;
    if (index == 0) {
        a.handleX = clamp01(a.handleX);
        // The limit is on where the handle ends, not on its length: a.y = 0.75 with handleY = 0.5
        // would end at 1.25, so 0.25 is left.
        a.handleY = clamp01(a.y + a.handleY) - a.y;
    } else if (index == n - 1) {
        a.handleX = clamp01(a.handleX);
        a.handleY = a.y - clamp01(a.y - a.handleY);
    } else {
        a.handleX = limitOffset(a.x, a.handleX);
        a.handleY = limitOffset(a.y, a.handleY);
    }
}

void EffectTimeSettingControl::dragAnchor(int32_t dx, int32_t dy) {
    if (dragKind == None || hoverKind == None || anchors.size() < 2 || dragIndex < 0 ||
        dragIndex >= static_cast<int32_t>(anchors.size()))
        return;
    const bool shift = (W::getKeyState(W::kVkShift) & 0x8000) != 0;
    const double w = std::max(plotW, 1), h = std::max(plotH, 1);
    Anchor& a = anchors[static_cast<size_t>(dragIndex)];
    // Offsets are applied to the anchor as it was at the press, not to the last step, so clamping
    // does not add up and moving the pointer back restores the former shape.
    const Anchor& s = dragStart;
    switch (dragKind) {
    // An end moves only vertically. Screen y grows downwards, hence the minus: 20 pixels up on a
    // plot 200 high adds 0.1.
    case EndPoint: a.y = s.y - dy / h; break;
    case MidPoint:
        if (shift) {
            if (std::abs(dx) < std::abs(dy))
                dx = 0;
            else
                dy = 0;
        }
        a.x = s.x + dx / w;
        a.y = s.y - dy / h;
        break;
    case BackHandle:
        // The back handle lies at the anchor minus the offset, so the signs are the reverse of the
        // forward handle's: pulling it 20 pixels left on a plot 200 wide adds 0.1.
        a.handleX = s.handleX - dx / w;
        a.handleY = s.handleY + dy / h;
        break;
    case ForwardHandle:
        a.handleX = s.handleX + dx / w;
        a.handleY = s.handleY - dy / h;
        break;
    default: return;
    }
    if (shift && (dragKind == BackHandle || dragKind == ForwardHandle)) {
        // Compared in pixels, since the plot need not be square: 0.2 of a width of 400 outweighs
        // 0.3 of a height of 200, so handleY becomes 0.
        if (std::fabs(static_cast<float>(h * a.handleY)) > std::fabs(static_cast<float>(w * a.handleX)))
            a.handleX = 0;
        else
            a.handleY = 0;
    }
    clampAnchor(dragIndex);
    storeDragStep();
}

void EffectTimeSettingControl::storeDragStep() {
    if (item == nullptr) return;
    drag_.setChangedObject(object);
    // The item is written at each move, within the record opened at the press, so that undo takes
    // the drag back as a whole.
    drag_.step([this](Edit::UpdateSection&) {
        storeControlValues(getControlValues());
        invalidate();
    });
}

void EffectTimeSettingControl::endDrag() {
    // Button release and lost capture both lead here, so a second call must do nothing.
    if (dragKind == None && !drag_.isOpen()) return;
    dragKind = None;
    dragIndex = -1;
    drag_.commit();
    hoverAtPointer();
    invalidate();
}

void EffectTimeSettingControl::hoverAtPointer() {
    const Window::WindowMouseService* router = Window::WindowMouseService::get();
    // All bits set is taken as no known pointer position.
    if (router == nullptr || router->lastMovePos == 0xFFFFFFFFu) return;
    const auto packed = static_cast<intptr_t>(router->lastMovePos);
    procMouseMove(W::lowWordSigned(packed) - rect->x, W::highWordSigned(packed) - rect->y);
}

void EffectTimeSettingControl::procMouseMove(int32_t x, int32_t y) {
    if (updateHover(x, y)) invalidate();
}

void EffectTimeSettingControl::procMouseDrag(int32_t x, int32_t y) {
    // While an anchor is dragged x and y are offsets from the press; while seeking they are a
    // place in the control. procLButtonDown arranges this by the origin it hands to beginDrag.
    if (dragKind != None)
        dragAnchor(x, y);
    else if (item != nullptr)
        seekFrame(x);
}

void EffectTimeSettingControl::procLButtonDown(int32_t x, int32_t y) {
    Window::WindowMouseService* router = Window::WindowMouseService::get();
    if (hoverKind != None && dragKind == None && hoverIndex >= 0 &&
        hoverIndex < static_cast<int32_t>(anchors.size())) {
        dragKind = hoverKind;
        dragIndex = hoverIndex;
        dragStart = anchors[static_cast<size_t>(dragIndex)];
        if (router != nullptr) router->beginDrag(x, y, &Window::WindowMouseService::MouseCursor::SizeAll);
        // The record spans the drag; the steps' scopes do not own it.
        drag_.setChangedObject(object);
        (void)drag_.begin([this](Undo::UndoService& undo) { undo.addEffectUndoUpdate(effect); });
        return;
    }
    if (hoverKind == None && item != nullptr) {
        if (router != nullptr) router->beginDrag(0, 0, nullptr);
        seekFrame(x);
    }
}

bool EffectTimeSettingControl::procDragKey(int32_t key) {
    // Only an anchor drag can be cancelled; a seek opens no undo record.
    if (key != int32_t(W::kVkEscape) || dragKind == None || !drag_.isOpen()) return false;
    dragKind = None;
    dragIndex = -1;
    drag_.rollback();
    // The rollback concerns the item, while the anchors here are a copy, so they are read again
    // from it.
    if (item != nullptr) loadControlAnchors(item->timeControl);
    hoverAtPointer();
    invalidate();
    return true;
}

void EffectTimeSettingControl::procKeyRelease() { endDrag(); }

void EffectTimeSettingControl::procCaptureLost() { endDrag(); }

void EffectTimeSettingControl::procContextMenu(int32_t mx, int32_t my) {
    const bool hasTarget = item != nullptr;
    // Kept as they are at the click, since the pointer moves on to the menu before an entry is
    // chosen and the hover may change.
    const int32_t hoveredKind = hoverKind, hovered = hoverIndex;
    const double x = static_cast<double>(mx - kMargin) / std::max(plotW, 1);
    // Turned over, as y rises upwards in the curve: on a plot 200 high, my = 60 gives 1 - 50 / 200
    // = 0.75. Places in the margin fall outside 0 to 1 and are clamped by addControlAnchor.
    const double y = 1 - static_cast<double>(my - kMargin) / std::max(plotH, 1);
    Window::PopupMenu menu;
    const auto grey = [&](const Window::BaseMenu::Item& entry, bool enabled) {
        if (!enabled) W::enableMenuItem(entry.menu, static_cast<uint32_t>(entry.id), false);
    };
    grey(menu.insertItem(L"制御点を追加", [this, x, y] { addControlAnchor(x, y); }), hasTarget);
    grey(menu.insertItem(L"制御点を削除", [this, hovered] { deleteControlAnchor(hovered); }),
         hasTarget && hoveredKind == MidPoint);
    menu.insertSeparator();
    grey(menu.insertItem(L"コピー", [this] { copyCurve(); }), hasTarget);
    grey(menu.insertItem(L"貼り付け", [this] { pasteCurve(); }), hasTarget);
    menu.insertSeparator();
    if (panel.panelMenu) panel.panelMenu(menu);
    menu.show();
}

// ---- drawing

void EffectTimeSettingControl::procMove() {
    // A control smaller than its two margins gives a negative size; procPaint then stops after the
    // background, and the mouse code divides by at least 1.
    plotW = fullRect.w - 2 * kMargin;
    plotH = fullRect.h - 2 * kMargin;
}

void EffectTimeSettingControl::drawControlAnchor(size_t index, int32_t kind) {
    const Anchor& a = anchors[index];
    const bool first = index == 0, last = index + 1 == anchors.size();
    const float X = plotX(a.x), Y = plotY(a.y);
    float hx = static_cast<float>(plotW * a.handleX), hy = static_cast<float>(-plotH * a.handleY);
    const float length = std::sqrt(hx * hx + hy * hy);
    // Ends the stem 4 pixels before the ring's centre: a handle 20 pixels long keeps 0.8 of it.
    // Below 4 pixels the stem shrinks to nothing, which also avoids dividing by zero.
    const float keep = length < 4 ? 0.0f : 1 - 4 / length;
    const float ox = static_cast<float>(originX), oy = static_cast<float>(originY);
    D2::Brush& lineInk = brush(kind != None ? Brushes::AnchorSelect : Brushes::Anchor);
    const auto handle = [&](float ex, float ey, int32_t ink) {
        drawLineF(X + (ex - X) * keep, Y + (ey - Y) * keep, X, Y, lineInk, 2, nullptr);
        // Ellipses go straight to the target and need the control's origin added, unlike the lines
        // drawn through drawLineF.
        target->drawEllipse({{ox + ex, oy + ey}, 3.5f, 3.5f}, brush(ink), 2, nullptr);
    };
    target->fillEllipse({{ox + X, oy + Y}, 4, 4}, brush(Brushes::Anchor));
    if (!last) handle(X + hx, Y + hy, Brushes::AnchorIn);
    if (!first) handle(X - hx, Y - hy, Brushes::AnchorOut);
    if (kind == ForwardHandle) target->fillEllipse({{ox + X + hx, oy + Y + hy}, 4.5f, 4.5f}, brush(Brushes::AnchorIn));
    if (kind == BackHandle) target->fillEllipse({{ox + X - hx, oy + Y - hy}, 4.5f, 4.5f}, brush(Brushes::AnchorOut));
    if (kind == EndPoint || kind == MidPoint)
        target->fillEllipse({{ox + X, oy + Y}, 5, 5}, brush(Brushes::AnchorSelect));
}

void EffectTimeSettingControl::procPaint() {
    if (!canPaint()) return;
    const ControlScope scope(*this);
    const int32_t w = plotW, h = plotH;
    fillRectangle(0, 0, fullRect.w, fullRect.h, brush(Brushes::Background));
    if (w <= 0 || h <= 0) return;
    fillRectangle(kMargin, kMargin, w + kMargin + 1, h + kMargin + 1, brush(Brushes::Grouping));
    // Half-pixel coordinates put a one-pixel line on the middle of a pixel row, which keeps it
    // sharp.
    drawLineF(10.5f, 10.5f, w + 10.5f, 10.5f, brush(Brushes::Border), 1, nullptr);
    drawLineF(w + 10.5f, 10.5f, w + 10.5f, h + 10.5f, brush(Brushes::Border), 1, nullptr);
    drawLineF(w + 10.5f, h + 10.5f, 10.5f, h + 10.5f, brush(Brushes::Border), 1, nullptr);
    drawLineF(10.5f, h + 10.5f, 10.5f, 10.5f, brush(Brushes::Border), 1, nullptr);
    {
        const Faded half(brush(Brushes::Border), 0.5f);
        const float midY = static_cast<float>((h + 20) / 2) + 0.5f, midX = static_cast<float>((w + 20) / 2) + 0.5f;
        drawLineF(10, midY, static_cast<float>(w + 10), midY, brush(Brushes::Border), 1, dashed_.get());
        drawLineF(midX, 10, midX, static_cast<float>(h + 10), brush(Brushes::Border), 1, dashed_.get());
    }
    if (anchors.size() < 2) return;
    if (item != nullptr && object && panel.showSections && panel.showSections()) {
        const Faded half(brush(Brushes::Border), 0.5f);
        const double span = std::max(object->end - object->start, 1);
        for (const int32_t midpoint : object->midpoints) {
            // Midpoints are taken as offsets from the object's start: 25 in a span of 100 on a
            // plot 200 wide gives 60, the margin included.
            const auto x = static_cast<float>(std::lround(midpoint / span * w + 10)) + 0.5f;
            drawLineF(x, 10, x, static_cast<float>(h + 10), brush(Brushes::Border), 1, nullptr);
        }
    }
    if (cursorRatio >= 0) {
        const auto x = static_cast<float>(std::lround(10 + w * cursorRatio)) + 0.5f;
        drawLineF(x, 0, x, static_cast<float>(fullRect.h), brush(Brushes::FrameCursor), 1, nullptr);
    }
    // One sample per three pixels: a plot 300 wide is drawn as 100 short lines. Under three pixels
    // steps is 0 and the loop does not run, so t is not divided by zero.
    const int32_t steps = w / 3;
    float lastX = 0, lastY = 0;
    for (int32_t j = 0; steps > 0 && j <= steps; ++j) {
        const double t = static_cast<double>(j) / steps;
        // Finds the segment holding t; i stops at the last but one anchor, so that i + 1 stays
        // valid.
        size_t i = 0;
        while (i + 2 < anchors.size() && t > anchors[i + 1].x) ++i;
        const Anchor& a = anchors[i];
        const Anchor& b = anchors[i + 1];
        // Along a Bézier x does not run evenly with the parameter, so the parameter s belonging to
        // the place t is worked out first and the height is then taken at s.
        const double s = System::cubicBezierEasing(a.x, a.x + a.handleX, b.x - b.handleX, b.x, t, 1e-6);
        const double v = bezier(a.y, a.y + a.handleY, b.y - b.handleY, b.y, s);
        const float px = plotX(t), py = plotY(v);
        if (j > 0) drawLineF(lastX, lastY, px, py, brush(Brushes::Anchor), 1, nullptr);
        lastX = px;
        lastY = py;
    }
    // The hovered anchor is drawn a second time after the others, so its highlight lies on top of
    // close neighbours.
    for (size_t i = 0; i < anchors.size(); ++i) drawControlAnchor(i, None);
    if (hoverKind != None && hoverIndex >= 0 && hoverIndex < static_cast<int32_t>(anchors.size()))
        drawControlAnchor(static_cast<size_t>(hoverIndex), hoverKind);
}

}  // namespace Component
