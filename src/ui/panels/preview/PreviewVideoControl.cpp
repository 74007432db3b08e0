/*
 * Paints the preview frame, its surround and the anchors, and turns mouse and key events into
 * calls on the anchor logic of the base class. A paint takes the frame's rectangle from the owner,
 * fills around it, draws the bitmap, redoes the anchor layout if the rectangle or the canvas size
 * has changed, and draws the anchors last. A mouse move sets the hovered anchor, a press acts on
 * it, and drag offsets go to the base class until a release, a cancel or lost capture ends the
 * drag. Anchor positions are relative to the control; originX and originY are added only when
 * drawing.
 */
#include "ui/panels/preview/PreviewVideoControl.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "platform/window/TopLevel.h"

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "platform/draw2d/Bitmap.h"
#include "platform/draw2d/Brush.h"
#include "platform/draw2d/StrokeStyle.h"
#include "platform/window/KeyMap.h"
#include "ui/framework/ToolTips.h"
#include "ui/framework/WindowMouseService.h"
#include "ui/framework/WindowService.h"
#include "ui/panels/PreviewControl.h"

namespace Component {

namespace {

using Anchor::AnchorItem;
using Anchor::AnchorPoint;
using Platform::draw2d::Brush;
using Platform::draw2d::Ellipse;
using Platform::draw2d::StrokeStyle;
using Brushes = Window::StyleBrushList;
using Cursor = Window::WindowMouseService::MouseCursor;

// The 0x8000 bit is set while the key is down; the mask drops the low bit, which holds the toggle
// state.
bool keyHeld(uint32_t key) { return (Platform::window::getKeyState(key) & 0x8000) != 0; }

// Needs a live WindowService, so the drawing code may run only while one exists.
Brush& styleBrush(Brushes::Index index) { return Window::WindowService::get()->brushes.get(index); }

}  // namespace

PreviewVideoControl::PreviewVideoControl(PreviewControl& owner, int32_t x, int32_t y, int32_t w, int32_t h)
    : WindowControlRenderTarget(owner, x, y, w, h), owner_(owner) {
    // The right button drags the view anchor, see procRButtonDown.
    acceptRightButton = true;
    // Dashes of 3 on, 3 off.
    const float dashes[2] = {3, 3};
    Platform::draw2d::StrokeStyleDesc desc;
    // The dash array counts only with the Custom style. The result of create is ignored: with an
    // empty dashed_, drawAnchors passes a null style, just as it does for object anchors.
    desc.dashStyle = Platform::draw2d::DashStyle::Custom;
    (void)StrokeStyle::create(desc, dashes, 2, dashed_);
}

// Defaulted here and not in the header, which only forward-declares StrokeStyle: the unique_ptr
// needs the complete type to delete it.
PreviewVideoControl::~PreviewVideoControl() = default;

void PreviewVideoControl::repaint() { invalidate(); }

// Reads imageRect_, so it has to follow setImageRect to report the new place.
void PreviewVideoControl::logPlace() const {
    // Where the frame is drawn now, for whoever watches the log.
    const Window::WindowService* service = Window::WindowService::get();
    // Without a window there is nothing to convert client pixels against.
    if (service == nullptr || service->window == nullptr) return;
    // The rounded frame corner plus the control's own place gives window client pixels: with
    // fullRect.x 200 and left 12.6 the corner is at 213 before the change to screen pixels.
    Platform::window::Point corner{fullRect.x + static_cast<int32_t>(std::lround(imageRect_.left)),
                                   fullRect.y + static_cast<int32_t>(std::lround(imageRect_.top))};
    (void)Platform::window::clientToScreen(service->window, corner);
    System::Log::verbose("Component::PreviewVideoControl", "frame drawn at %d,%d %dx%d on the screen, zoom %d",
                         corner.x, corner.y, static_cast<int32_t>(std::lround(imageRect_.right - imageRect_.left)),
                         static_cast<int32_t>(std::lround(imageRect_.bottom - imageRect_.top)), owner_.zoom());
}

// The surround brush alone decides: fillSurround lays it around an opaque frame and beneath one
// that is see-through.
bool PreviewVideoControl::paintsOpaque() const { return opaqueBrush(Brushes::OutsideDisplay); }

// The order matters: surround, bitmap, layout, anchors. Each covers or feeds the next, and the
// layout has to be current before drawAnchors reads the screen points.
void PreviewVideoControl::procPaint() {
    if (!canPaint() || fullRect.w <= 0 || fullRect.h <= 0) return;
    // The owner's rectangle of this moment; imageRect_ still holds the one of the last layout, and
    // the two are compared below.
    const ImageRect rect = owner_.imageRect();
    const ControlScope scope(*this);
    const Platform::draw2d::Bitmap* bitmap = owner_.bitmap();
    // With no frame to show, the whole control gets the surround, and neither the layout nor the
    // anchors are touched.
    if (bitmap == nullptr || bitmap->width() == 0 || bitmap->height() == 0) {
        fillRectangle(0, 0, fullRect.w, fullRect.h, styleBrush(Brushes::OutsideDisplay));
        return;
    }
    // From control pixels to target pixels.
    Platform::draw2d::RectF at{static_cast<float>(originX) + rect.left, static_cast<float>(originY) + rect.top,
                               static_cast<float>(originX) + rect.right, static_cast<float>(originY) + rect.bottom};
    // Sharp pixels from 100 % up; smoothed when shrunk.
    bool sharp = owner_.zoom() > 99;
    // A bitmap whose width differs from the frame's, yet matches the rounded size on show, was
    // already scaled. Example: a frame 1920 wide, shown 960 wide, with a bitmap 960 wide.
    if (bitmap->width() != owner_.frameWidth() &&
        static_cast<long>(bitmap->width()) == std::lround(rect.right - rect.left) &&
        static_cast<long>(bitmap->height()) == std::lround(rect.bottom - rect.top)) {
        // Shrunk to the size shown when it was made: drawn pixel for pixel.
        at.left = std::round(at.left);
        // Only the top left corner is rounded; the far edges come from the bitmap's size. Rounding
        // all four edges could stretch the image by a pixel. A left of 10.4 with a width of 960
        // gives 10 to 970.
        at.top = std::round(at.top);
        at.right = at.left + static_cast<float>(bitmap->width());
        at.bottom = at.top + static_cast<float>(bitmap->height());
        // Overrides the zoom rule, since smoothing would only blur an image that needs no scaling.
        sharp = true;
    }
    // Must follow the rounding above, so that the area left unfilled is the one the bitmap really
    // covers.
    fillSurround(at, bitmap->opaque());
    target->drawBitmap(*bitmap, &at, 1.0f,
                       sharp ? Platform::draw2d::Interpolation::NearestNeighbor
                             : Platform::draw2d::Interpolation::Linear,
                       nullptr);
    // The layout is redone only on a change, not at each paint. It gets the owner's unrounded
    // rectangle, not the pixel-aligned one used for the bitmap.
    if (!(rect == imageRect_) || canvasWidth_ != fullRect.w || canvasHeight_ != fullRect.h) {
        setImageRect(rect, fullRect.w, fullRect.h);
        logPlace();
    }
    drawAnchors();
}

// Fills either the whole control or up to four strips around the frame. The coordinates passed to
// fillRectangle are edges, not sizes.
void PreviewVideoControl::fillSurround(const Platform::draw2d::RectF& at, bool opaqueFrame) {
    const Brush& outside = styleBrush(Brushes::OutsideDisplay);
    // The whole pixels an opaque frame covers, relative to the control: the
    // frame's own pixels replace them, so they are not filled first.
    const auto inside = [](float edge, int32_t limit, bool up) {
        // Near edges round up and far edges round down, so a pixel the frame covers only in part
        // is still filled first. A left of 10.4 becomes 11 and a right of 970.6 becomes 970.
        const float v = up ? std::ceil(edge) : std::floor(edge);
        // Clamping keeps a frame larger than the control within it. A value that is not finite
        // becomes 0, as casting it to an integer would be undefined.
        return std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, 0.0f, static_cast<float>(limit))) : 0;
    };
    const int32_t w = fullRect.w, h = fullRect.h;
    const int32_t left = inside(at.left - static_cast<float>(originX), w, true);
    const int32_t top = inside(at.top - static_cast<float>(originY), h, true);
    const int32_t right = inside(at.right - static_cast<float>(originX), w, false);
    const int32_t bottom = inside(at.bottom - static_cast<float>(originY), h, false);
    // A frame with see-through pixels needs the surround beneath it, and a frame that covers no
    // whole pixel leaves nothing to spare.
    if (!opaqueFrame || right <= left || bottom <= top) {
        fillRectangle(0, 0, w, h, outside);
        return;
    }
    // Top and bottom take the full width, left and right only the rows between, so no pixel is
    // filled twice. For a 100x80 control with the frame at 10,20 to 90,60, the sides fill rows 20
    // to 60 only.
    if (top > 0) fillRectangle(0, 0, w, top, outside);
    if (bottom < h) fillRectangle(0, bottom, w, h, outside);
    if (left > 0) fillRectangle(0, top, left, bottom, outside);
    if (right < w) fillRectangle(right, top, w, bottom, outside);
}

// Look::Anchor and any value outside the enum end at the plain anchor brush after the switch.
const Brush& PreviewVideoControl::lookBrush(Look look) const {
    switch (look) {
    case Look::In: return styleBrush(Brushes::AnchorIn);
    case Look::Out: return styleBrush(Brushes::AnchorOut);
    case Look::AxisX: return styleBrush(Brushes::HandleX);
    case Look::AxisY: return styleBrush(Brushes::HandleY);
    case Look::AxisZ: return styleBrush(Brushes::HandleZ);
    case Look::Anchor: break;
    }
    return styleBrush(Brushes::Anchor);
}

// Draws all visible anchors in the base class's order, then the hovered one once more on top.
void PreviewVideoControl::drawAnchors() {
    if (shown.empty() || target == nullptr) return;
    const bool hideOthers = hideOthersOnHover() && hovered_ != nullptr;
    for (const AnchorItem* item : drawOrder()) {
        // Tested before the flags, so a selected object's anchor is drawn even when it is marked
        // kNotDrawn or another effect's anchor is hovered.
        if (isSelectedObjectAnchor(*item)) {
            drawAnchor(*item, styleBrush(Brushes::AnchorSelect), 2.2f, nullptr, false);
            continue;
        }
        if ((item->flags & AnchorItem::kNotDrawn) != 0) continue;
        // While hiding is on, the anchors of the hovered one's owner and the pinned ones stay.
        if (hideOthers && item->owner != hovered_->owner && (item->flags & AnchorItem::kPinned) == 0) continue;
        // Object anchors get solid outlines, the others the dashed style where their shape uses
        // one.
        const bool objectAnchor = (item->flags & AnchorItem::kObjectAnchor) != 0;
        drawAnchor(*item, lookBrush(anchorLook(*item)), 1.2f, objectAnchor ? nullptr : dashed_.get(), false);
    }
    if (hovered_ == nullptr) return;
    Brushes::Index highlight = Brushes::AnchorHover;
    // Axis lines keep their own colour when hovered; the first matching flag wins, and a line
    // without an axis flag takes the common hover brush.
    if (hovered_->type == AnchorItem::kLine) {
        if ((hovered_->flags & AnchorItem::kAxisX) != 0)
            highlight = Brushes::HandleXHover;
        else if ((hovered_->flags & AnchorItem::kAxisY) != 0)
            highlight = Brushes::HandleYHover;
        else if ((hovered_->flags & AnchorItem::kAxisZ) != 0)
            highlight = Brushes::HandleZHover;
    } else if (isSelectedObjectAnchor(*hovered_)) {
        highlight = Brushes::AnchorSelect;
    }
    // This pass does not look at kNotDrawn, so an anchor that is otherwise invisible shows while
    // it is hovered.
    drawAnchor(*hovered_, styleBrush(highlight), 2.2f, nullptr, true);
}

// Draws each outlined shape twice, first in the edge brush 0.6 wider and then in the ink, which
// leaves a rim of 0.3 on both sides. The style reaches only circles and polygons, and highlight
// changes only icons and handles; several shapes use fixed widths and ignore the one passed.
void PreviewVideoControl::drawAnchor(const AnchorItem& item, const Brush& ink, float width, const StrokeStyle* style,
                                     bool highlight) {
    Platform::draw2d::RenderTarget& t = *target;
    const Brush& edge = styleBrush(Brushes::AnchorEdge);
    const float ox = static_cast<float>(originX), oy = static_cast<float>(originY);
    const auto at = [ox, oy](const AnchorPoint& p) { return Platform::draw2d::Point2F{ox + p.x, oy + p.y}; };
    const std::vector<AnchorPoint>& s = item.screenPoints;
    // The cases below read s[0] unchecked, so an empty list has to stop here; shapes that need a
    // second point test for it themselves.
    if (s.empty()) return;
    const auto circle = [&](float radius) { return Ellipse{at(s[0]), radius, radius}; };
    const auto outlineCircle = [&](float radius) {
        t.drawEllipse(circle(radius), edge, width + 0.6f, nullptr);
        t.drawEllipse(circle(radius), ink, width, style);
    };
    switch (item.type) {
    // The two points are opposite corners of the icon's box. A highlight draws just the frame, so
    // a picture drawn by the earlier pass stays visible inside it.
    case AnchorItem::kIcon: {
        if (s.size() < 2) return;
        const Platform::draw2d::RectF box{ox + s[0].x, oy + s[0].y, ox + s[1].x, oy + s[1].y};
        if (highlight) {
            t.drawRectangle(box, edge, 2.8f, nullptr);
            t.drawRectangle(box, ink, 2.2f, nullptr);
        } else if (item.bitmap != nullptr) {
            // The cast is unchecked: item.bitmap has to point to a draw2d Bitmap.
            t.drawBitmap(*static_cast<const Platform::draw2d::Bitmap*>(item.bitmap), &box, 1.0f,
                         Platform::draw2d::Interpolation::Linear, nullptr);
        } else {
            t.drawRectangle(box, edge, 2.8f, nullptr);
            t.drawRectangle(box, ink, 2.2f, nullptr);
        }
        break;
    }
    case AnchorItem::kMarker: {
        const Platform::draw2d::Point2F c = at(s[0]);
        // All edge strokes come before any ink stroke, or the edge of one part would cut through
        // the ink of another where they cross.
        for (const Brush* b : {&edge, &ink}) {
            const float w = b == &edge ? 2.8f : 2.2f;
            t.drawLine({c.x - 8, c.y}, {c.x + 8, c.y}, *b, w, nullptr);
            t.drawLine({c.x, c.y - 8}, {c.x, c.y + 8}, *b, w, nullptr);
            t.drawEllipse(circle(4), *b, w, nullptr);
        }
        break;
    }
    case AnchorItem::kColourMarker: {
        // The marker shows the item's own colour in place of the ink, so hovering does not change
        // its look.
        const Platform::draw2d::SolidColorBrush colour(
            {item.colour[0], item.colour[1], item.colour[2], item.colour[3]});
        t.drawEllipse(circle(4), edge, 2.8f, nullptr);
        t.drawEllipse(circle(4), colour, 2.2f, nullptr);
        break;
    }
    case AnchorItem::kLine: {
        if (s.size() < 2) return;
        // The knob's radius of 5.3 against 5 gives the same 0.3 rim as the widths 2.8 and 2.2 of
        // the line.
        const Ellipse knob{at(s[1]), 5.3f, 5.3f};
        t.drawLine(at(s[0]), at(s[1]), edge, 2.8f, nullptr);
        t.fillEllipse(knob, edge);
        t.drawLine(at(s[0]), at(s[1]), ink, 2.2f, nullptr);
        t.fillEllipse({at(s[1]), 5, 5}, ink);
        break;
    }
    case AnchorItem::kHandle: {
        const Platform::draw2d::Point2F c = at(s[0]);
        const Platform::draw2d::RectF box{c.x - 6, c.y - 6, c.x + 6, c.y + 6};
        if (highlight) {
            t.fillRectangle(box, ink);
        } else {
            t.drawRectangle(box, edge, width + 0.6f, nullptr);
            t.drawRectangle(box, ink, width, nullptr);
        }
        break;
    }
    case AnchorItem::kPoint: outlineCircle(20); break;
    case AnchorItem::kSmallPoint: outlineCircle(10); break;
    case AnchorItem::kObjectPoint: outlineCircle(36); break;
    case AnchorItem::kPolygon: {
        for (const Brush* b : {&edge, &ink}) {
            const float w = b == &edge ? width + 0.6f : width;
            const StrokeStyle* st = b == &edge ? nullptr : style;
            // Starts with the closing side: for four points, i = 0 joins point 3 to point 0.
            // Adding the size before subtracting keeps the unsigned index from wrapping. Only the
            // ink is dashed; the edge beneath is solid.
            for (size_t i = 0; i < s.size(); ++i) t.drawLine(at(s[(i + s.size() - 1) % s.size()]), at(s[i]), *b, w, st);
        }
        break;
    }
    case AnchorItem::kColourPolyline:
    case AnchorItem::kPolyline: {
        const bool coloured = item.type == AnchorItem::kColourPolyline;
        const Platform::draw2d::SolidColorBrush colour(
            {item.colour[0], item.colour[1], item.colour[2], item.colour[3]});
        // Neither kind uses the ink. A coloured line takes the item's colour and the given width,
        // so hovering widens it from 1.2 to 2.2; a plain one always has the style's line brush at
        // 2.2.
        const Brush& line = coloured ? static_cast<const Brush&>(colour) : styleBrush(Brushes::AnchorLine);
        const float w = coloured ? width : 2.2f;
        // The whole edge is drawn before the line, so that no segment's edge covers the end of the
        // segment before it. A single point draws nothing.
        for (size_t i = 1; i < s.size(); ++i) t.drawLine(at(s[i - 1]), at(s[i]), edge, w + 0.6f, nullptr);
        for (size_t i = 1; i < s.size(); ++i) t.drawLine(at(s[i - 1]), at(s[i]), line, w, nullptr);
        break;
    }
    case AnchorItem::kDot:
        t.fillEllipse(circle(3.3f), edge);
        t.fillEllipse(circle(3), ink);
        break;
    default: break;
    }
}

void PreviewVideoControl::procMouseMove(int32_t x, int32_t y) {
    AnchorItem* hit = hitTestAnchor(static_cast<float>(x), static_cast<float>(y));
    // Repaints only when the hovered anchor changed, not for each mouse move.
    if (setHoverAnchor(hit)) repaint();
    if (hit != nullptr)
        if (Window::WindowMouseService* router = Window::WindowMouseService::get()) router->trackHover(this);
}

void PreviewVideoControl::procLButtonDown(int32_t x, int32_t y) {
    // Stored before leftPress, because armEmptyDrag reads them when the press arms a drag of
    // nothing.
    pressX_ = x;
    pressY_ = y;
    Window::WindowMouseService* router = Window::WindowMouseService::get();
    const bool doubleClick = router != nullptr && router->doubleClick;
    leftPress(doubleClick, keyHeld(Platform::window::kVkControl));
    // The router takes the drag only if the press set a drag mode. The cursor is read after the
    // press, so a change made by showMoveCursor or refuseDrag carries into the drag.
    if (dragMode() != 0 && router != nullptr) router->beginDrag(x, y, router->currentCursor);
    repaint();
}

void PreviewVideoControl::procRButtonDown(int32_t x, int32_t y) {
    pressX_ = x;
    pressY_ = y;
    Window::WindowMouseService* router = Window::WindowMouseService::get();
    rightPress(router != nullptr && router->doubleClick);
    if (dragMode() != 0 && router != nullptr) router->beginDrag(x, y, router->currentCursor);
}

void PreviewVideoControl::armEmptyDrag() {
    if (Window::WindowMouseService* router = Window::WindowMouseService::get())
        router->beginDrag(pressX_, pressY_, router->currentCursor);
}

void PreviewVideoControl::showMoveCursor() {
    Window::WindowMouseService* router = Window::WindowMouseService::get();
    // Replaces the default cursor only, so one set earlier, such as the No cursor of refuseDrag,
    // stays.
    if (router != nullptr && router->currentCursor == router->defaultCursor) router->currentCursor = &Cursor::SizeAll;
}

void PreviewVideoControl::refuseDrag() {
    if (Window::WindowMouseService* router = Window::WindowMouseService::get()) router->currentCursor = &Cursor::No;
}

// Here x and y are offsets from the press, not a position, as dragAnchors expects the total and
// not the last step.
void PreviewVideoControl::procMouseDrag(int32_t x, int32_t y) {
    dragAnchors(x, y, keyHeld(Platform::window::kVkShift));
}

bool PreviewVideoControl::procDragKey(int32_t key) {
    // False hands back a key the drag has no use for.
    if (!dragKey(key, keyHeld(Platform::window::kVkShift))) return false;
    // Escape has put the drag back and ended it: what the release would do follows.
    if (key == static_cast<int32_t>(Platform::window::kVkEscape)) {
        if (Edit::EditService* edit = Edit::EditService::instance()) edit->clickClearSelection(this);
        repaint();
    }
    return true;
}

// The drag ends first, so the selection call runs with no drag open.
void PreviewVideoControl::procKeyRelease() {
    endDrag();
    if (Edit::EditService* edit = Edit::EditService::instance()) edit->clickClearSelection(this);
}

void PreviewVideoControl::procDragCancel() { endDrag(); }

void PreviewVideoControl::procCaptureLost() {
    endDrag();
    if (Edit::EditService* edit = Edit::EditService::instance()) edit->clickClearSelection(this);
    repaint();
}

void PreviewVideoControl::procMouseLeave() {
    // Without a hovered anchor nothing on the canvas changes, so the repaint is saved.
    if (hovered_ == nullptr) return;
    clearHoverAnchor();
    repaint();
}

// Only projected anchors with both an object and an effect have a tip. The two icons are matched
// by id first, then size handles by flag; the rest show the layer name and an effect name.
std::wstring PreviewVideoControl::anchorToolTip(const AnchorItem& item) const {
    if ((item.flags & AnchorItem::kProjected) == 0 || !item.object || !item.effect) return {};
    if (item.id == AnchorItem::kClippingViewIcon) return L"クリッピングオブジェクトの視覚化";
    // The text stays one literal, as the language file names it.
    // clang-format off
    if (item.id == AnchorItem::kViewModeIcon)
        return L"カメラ制御の視点モードを切り替え\n緑色:カメラ視点\n白色:カメラ視点(編集不可)\n灰色:編集用視点(自由移動)";
    // clang-format on
    if ((item.flags & AnchorItem::kSizeHandle) != 0)
        return (item.flags & AnchorItem::kSourceSize) != 0 ? L"サイズの変更" : L"拡大率の変更";
    const Edit::EditService* edit = Edit::EditService::instance();
    std::wstring text = edit != nullptr ? edit->getLayerName(item.object->layer) : std::wstring();
    const Effect::EffectBase* named = item.effect.get();
    // An anchor of the output effect is named after the object's first effect instead: for the
    // effects A and output, the tip names A.
    if (named->role == Effect::EffectBase::kOutput && !item.object->effects.empty())
        named = item.object->effects.front().get();
    return text + L" : " + named->getDisplayName();
}

void PreviewVideoControl::procMouseHover() {
    if (hovered_ == nullptr) return;
    const std::wstring text = anchorToolTip(*hovered_);
    if (!text.empty()) Window::ToolTips::showAtCursor(text.c_str());
}

}  // namespace Component
