/*
 * Draws the rows of the timeline with their objects and turns mouse input over them into
 * selection, seeking, panning and object edits. Invalidating collects single rows or the whole
 * area, and the next queued paint works that off. Thin overlays, the player cursor and the insert
 * guide, save the pixels beneath them so that they can be removed without a repaint. Mouse moves
 * keep the hovered object and part up to date; a press picks a gesture from these, drags and arrow
 * keys go to that gesture, and finishDrag and endDrag close it. Coordinates inside are relative to
 * the object area, so handlers called in window coordinates convert them first.
 */
#include "ui/panels/EditLayerObjectControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/EventService.h"
#include "edit/EditGesture.h"
#include "edit/EditService.h"
#include "edit/Layer.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "media/gpu/ResourceService.h"
#include "platform/draw2d/RenderTarget.h"
#include "platform/window/KeyMap.h"
#include "platform/window/TopLevel.h"
#include "ui/controls/ControlInput.h"
#include "ui/controls/PaintQueue.h"
#include "ui/framework/DropFiles.h"
#include "ui/framework/StyleBrushList.h"
#include "ui/framework/ToolTips.h"
#include "ui/framework/WindowMouseService.h"
#include "ui/framework/WindowService.h"
#include "ui/panels/EditComponent.h"
#include "ui/panels/timeline/BandSelectGesture.h"
#include "ui/panels/timeline/MidpointMoveGesture.h"
#include "ui/panels/timeline/ObjectAreaMenu.h"
#include "ui/panels/timeline/ObjectEdgeGesture.h"
#include "ui/panels/timeline/ObjectFileDrop.h"
#include "ui/panels/timeline/ObjectMoveGesture.h"
#include "ui/panels/timeline/PanGesture.h"
#include "ui/panels/timeline/SeekGesture.h"

namespace Component {

namespace {

using Brushes = Window::StyleBrushList;
using Router = Window::WindowMouseService;
namespace W = Platform::window;

// The unselected (gradient) and selected (solid) fill of an object kind.
struct KindFill {
    Brushes::Index normal;
    Brushes::Index selected;
};

// Kinds without a case of their own are drawn as video.
KindFill fillOf(int32_t kind) {
    switch (kind) {
    case 2: return {Brushes::ObjectAudio, Brushes::ObjectAudioSelect};
    case 4:
    case 6: return {Brushes::ObjectVideoFilter, Brushes::ObjectVideoFilterSelect};
    case 5: return {Brushes::ObjectAudioFilter, Brushes::ObjectAudioFilterSelect};
    case 7: return {Brushes::ObjectControl, Brushes::ObjectControlSelect};
    default: return {Brushes::ObjectVideo, Brushes::ObjectVideoSelect};
    }
}

// Decides whether the name is greyed. An object led by a filter is grey only when all its effects
// are off, so one with two filters and one of them disabled keeps its normal colour. For other
// objects the first effect decides alone. The object must have at least one effect.
bool labelDisabled(const Edit::Object& object, bool layerHidden) {
    if (layerHidden) return true;
    const Effect::EffectBase& first = *object.effects.front();
    if (first.role == Effect::EffectBase::kFilter)
        return std::all_of(object.effects.begin(), object.effects.end(),
                           [](const auto& e) { return e->disabled != 0; });
    return first.disabled != 0;
}

// Both ends count: an object from 10 to 20 overlaps a range that starts at 20.
bool overlaps(const Edit::Object& o, int64_t a, int64_t b) { return o.start <= b && o.end >= a; }

bool keyHeld(uint32_t vk) { return (W::getKeyState(vk) & 0x8000) != 0; }
bool ctrlHeld() { return keyHeld(W::kVkControl); }
bool shiftHeld() { return keyHeld(W::kVkShift); }

// The distance within which the pointer picks an object's edge or midpoint.
constexpr int32_t kHitSlack = 8;

// May return null when there is no resource service; the value goes to the drawing calls as it is.
Platform::draw2d::StrokeStyle* strokeStyle(int index) {
    Resource::ResourceService* resources = Resource::ResourceService::get();
    return resources != nullptr ? resources->strokeStyles.get(index) : nullptr;
}
constexpr int kFocusDash = 0;  // 3 on, 3 off
constexpr int kDash = 1;

// Cuts to whole hundredths and takes the sign separately, so that -0.5 becomes -00:00.50 and keeps
// its minus. 3725.5 seconds give 01:02:05.50 with hours; without them the minutes simply run on,
// to 62:05.50.
std::wstring formatSigned(double seconds, bool withHours) {
    const bool negative = seconds < 0;
    const int64_t hundredths = static_cast<int64_t>(std::fabs(seconds) * 100);
    const int64_t s = hundredths / 100, h = hundredths % 100;
    wchar_t text[64];
    if (withHours)
        std::swprintf(text, 64, L"%ls%02lld:%02lld:%02lld.%02lld", negative ? L"-" : L"", (long long)(s / 3600),
                      (long long)(s / 60 % 60), (long long)(s % 60), (long long)h);
    else
        std::swprintf(text, 64, L"%ls%02lld:%02lld.%02lld", negative ? L"-" : L"", (long long)(s / 60),
                      (long long)(s % 60), (long long)h);
    return text;
}

}  // namespace

EditLayerObjectControl::EditLayerObjectControl(EditComponent& panel, Window::ControlContainer& container, int32_t x,
                                               int32_t y, int32_t w, int32_t h)
    : WindowControlRenderTarget(container, x, y, w, h),
      panel_(panel),
      self_(std::make_shared<EditLayerObjectControl*>(this)) {
    const int32_t rowHeight = panel_.view.metrics.layerHeight;
    if (Resource::ResourceService* resources = Resource::ResourceService::get())
        format_ = resources->textFormats[Resource::ResourceService::kLayerObject].get();
    const int32_t lineHeight = format_ != nullptr ? static_cast<int32_t>(format_->getLineHeight()) : 0;
    // Centres one line of text in the part of the row below kBarTop. Row height and font are read
    // once here, so the label's place is fixed for the life of the control.
    labelTop = kBarTop + (rowHeight - kBarTop - lineHeight) / 2;
    acceptRightButton = true;
    acceptWheel = true;
    acceptContextMenu = true;
    acceptDrop = true;

    if (Event::EventService* events = Event::EventService::get()) {
        std::weak_ptr<EditLayerObjectControl*> weak = self_;
        auto with = [weak](auto&& action) {
            if (auto self = weak.lock(); self && *self) action(**self);
        };
        // A scene shown anew takes its focus; a focus moved repaints the rows it left and reached.
        events->editListeners.add([with](Edit::Refresh kinds, const Edit::UpdateSection& scope) {
            // Runs for scene and focus changes alike. After a scene change the hovered object is
            // dropped, because it belongs to the scene shown before.
            with([kinds, &scope](EditLayerObjectControl& area) {
                if (any(kinds, Edit::Refresh::Scene)) {
                    area.focusObject = area.panel_.scene ? area.panel_.scene->focusObject : nullptr;
                    area.hover = {};
                }
                if (!any(kinds, Edit::Refresh::Focus)) return;
                const std::shared_ptr<Edit::Object> object = scope.focusObject();
                const std::shared_ptr<Edit::Object> old = area.focusObject;
                area.focusObject = object;
                // A focus that stays on the same object queues its row once, through the next
                // line.
                if (old && old != object) area.invalidateRow(old->layer);
                if (object) area.invalidateRow(object->layer);
            });
        });
        // A selection can span many layers and the event doesn't name them, so the whole area is
        // repainted.
        events->selectionListeners.add([with] { with([](EditLayerObjectControl& area) { area.invalidate(); }); });
    }
}

EditLayerObjectControl::~EditLayerObjectControl() { *self_ = nullptr; }

// ---- drawing

void EditLayerObjectControl::invalidate() {
    // A full repaint covers any single rows, so their list is emptied.
    wholePending_ = true;
    pendingRows_.clear();
    WindowControlRenderTarget::invalidate();
}

void EditLayerObjectControl::invalidateRow(int32_t layer) {
    // A row is listed once, and not at all while a full repaint is waiting. The base call still
    // runs, as it is what queues the control for painting.
    if (!wholePending_ && std::ranges::find(pendingRows_, layer) == pendingRows_.end()) pendingRows_.push_back(layer);
    WindowControlRenderTarget::invalidate();
}

void EditLayerObjectControl::paintQueued() {
    if (wholePending_) {
        procPaint();
        return;
    }
    // The list is swapped out before painting, so a row invalidated meanwhile lands in the next
    // round instead of changing the vector being walked.
    std::vector<int32_t> rows;
    rows.swap(pendingRows_);
    for (int32_t layer : rows) paintRow(layer);
}

// Paints what is queued right now. Overlays need this: a queued paint that ran after them would
// cover them and void the saved columns. Taking the control off the queue first avoids painting it
// a second time.
void EditLayerObjectControl::paintPending() {
    if (!Window::PaintQueue::isQueued(this)) return;
    Window::PaintQueue::forget(this);
    paintQueued();
}

void EditLayerObjectControl::procPaint() {
    // Cleared before the size and target checks, so that an area that can't be drawn keeps no
    // stale requests.
    wholePending_ = false;
    pendingRows_.clear();
    // Comes before the rows are drawn, because they read a layer slot for each visible row,
    // including rows below the last used layer.
    panel_.ensureLayerSlots();
    if (target == nullptr || fullRect.w <= 0 || fullRect.h <= 0) return;
    const DrawScope scope(*this, fullRect.x, fullRect.y, fullRect.x + fullRect.w, fullRect.y + fullRect.h, true);
    for (int32_t i = 0; i < panel_.view.visibleRows; ++i) paintRow(panel_.view.displayLayer + i);
    // Drawn after the rows so that it lies on top. A zero width or height means that no band is
    // being pulled.
    if (rubberBand.w != 0 && rubberBand.h != 0)
        drawRectangle(rubberBand.x, rubberBand.y, rubberBand.x + rubberBand.w, rubberBand.y + rubberBand.h,
                      panel_.windowService->brushes.get(Brushes::BorderSelect), 2, strokeStyle(kDash));
}

// Rows outside the view are skipped, so callers may invalidate any layer without checking. The
// lowest row can be cut: with 28 pixel rows in an area 100 high, the fourth starts at 84 and gets
// 16 pixels.
void EditLayerObjectControl::paintRow(int32_t layer) {
    const TimelineView& view = panel_.view;
    if (layer < 0 || layer < view.displayLayer || layer >= view.displayLayer + view.visibleRows || target == nullptr ||
        !panel_.scene || fullRect.w <= 0 || fullRect.h <= 0)
        return;
    const int32_t rowHeight = view.metrics.layerHeight;
    const int32_t top = fullRect.y + (layer - view.displayLayer) * rowHeight;
    const int32_t areaBottom = fullRect.y + fullRect.h;
    if (top >= areaBottom) return;
    // Moves the origin to the top left of the row, which is why paintObjectRow draws from 0, 0.
    const DrawScope scope(*this, fullRect.x, top, fullRect.x + fullRect.w, std::min(top + rowHeight, areaBottom), true);
    paintObjectRow(layer);
}

// Paints one row from back to front: background, control spans, tempo grid, the part past the end,
// objects, hover and focus marks, then the cursor. Moving a step changes what covers what.
void EditLayerObjectControl::paintObjectRow(int32_t layer) {
    const TimelineView& view = panel_.view;
    const Edit::Scene& scene = *panel_.scene;
    Window::StyleBrushList& brushes = panel_.windowService->brushes;
    const int32_t rowHeight = view.metrics.layerHeight;
    const int32_t width = fullRect.w;
    const int32_t first = view.displayFrame;
    const int32_t last = view.lastVisibleFrame(width);
    const Edit::SceneLayer& slot = scene.getLayer(layer);
    // A slot may have no layer behind it; such a row counts as visible.
    const bool hidden = slot.layer && slot.layer->hide;

    // The row's background.
    const Brushes::Index background = layer == hoveredHeaderLayer ? Brushes::LayerHover
                                      : hidden                    ? Brushes::LayerDisable
                                                                  : Brushes::Layer;
    fillRectangle(0, 0, width, rowHeight, brushes.get(background));

    // The spans of layer-range control objects above that reach this layer.
    if (panel_.displayLayerRange != 0)
        scene.forEachControlRange(layer, first, last, [&](int32_t s, int32_t e, bool lastOfSpan) {
            const int32_t l = view.pixelOf(s);
            // The last frame of a span belongs to it, so its right edge is where the following
            // frame starts. A span that goes on past the view is cut at the last visible frame.
            const int32_t r = view.pixelOf(e < last ? e + 1 : last);
            fillRectangle(l, 0, r, rowHeight, brushes.get(Brushes::LayerRange));
            const auto& frame = brushes.get(Brushes::LayerRangeFrame);
            fillRectangle(l, 0, l + 2, rowHeight, frame);
            fillRectangle(r - 2, 0, r, rowHeight, frame);
            // The bottom edge is drawn only in the last layer a span reaches, so that the frame
            // looks like one box across several rows.
            if (lastOfSpan) fillRectangle(l + 2, rowHeight - 3, r - 2, rowHeight - 1, frame);
        });

    if (panel_.tempoGrid != 0) drawTempoGrid(first, last);

    // Past the scene's end.
    const int32_t xEnd = view.pixelAfter(panel_.lastFrame());
    // With the end scrolled off to the left, the whole row is dimmed and the line marking the end
    // is left out.
    if (xEnd < width) {
        const int32_t from = std::max(0, xEnd);
        fillRectangle(from, 0, width, rowHeight, brushes.get(Brushes::LayerDisable));
        if (xEnd >= 0) fillRectangle(xEnd, 1, xEnd + 1, rowHeight, brushes.get(Brushes::GuideLine));
    }

    // The row's top edge.
    fillRectangle(0, 0, width, 1, brushes.get(Brushes::Border));

    // The objects from the first reaching the left edge to the first starting past the right one.
    int32_t lastRight = -100000;
    // A bar's ends far off the row (a long object at a high zoom) are held a
    // long way out, so that its widths and the label's stay 32-bit numbers.
    constexpr int32_t kFarOff = 1 << 20;
    auto barOf = [&](const Edit::Object& object, int32_t& l, int32_t& r) {
        l = std::clamp(view.pixelOf(object.start), -kFarOff, width + kFarOff);
        r = std::clamp(view.pixelAfter(object.end), -kFarOff, width + kFarOff);
    };
    for (size_t i = slot.lowerBoundByEnd(first); i < slot.objects.size(); ++i) {
        const Edit::Object& object = *slot.objects[i];
        if (object.start > last) break;
        if (object.layer != layer) continue;
        int32_t l, r;
        barOf(object, l, r);
        // Keeps tiny bars from covering each other. At 0.1 pixel per frame an object from 100 to
        // 104 starts and ends at pixel 10, is widened to 10 to 11 and sets lastRight to 11. A next
        // one from 105 to 109 falls on the same pixel and is skipped; one from 105 to 130 is drawn
        // from 11 to 13.
        if (l < lastRight) {
            if (r <= lastRight) continue;
            l = lastRight;
        }
        // A bar that rounds to no width still gets one pixel, and just these widened bars move
        // lastRight.
        if (l == r) {
            r = l + 1;
            lastRight = r;
        }
        drawObjectBar(object, l, r, first, hidden);
    }

    // What the pointer rests on or drags, and the focus outline.
    if (hover.object && hover.object->layer == layer && overlaps(*hover.object, first, last)) {
        int32_t l, r;
        barOf(*hover.object, l, r);
        if (l == r) ++r;
        drawFeedback(*hover.object, l, r, first);
    }
    // A selected object has its own fill and gets no outline on top.
    if (focusObject && focusObject->layer == layer && !focusObject->selected && overlaps(*focusObject, first, last)) {
        int32_t l, r;
        barOf(*focusObject, l, r);
        if (l == r) ++r;
        // The half pixels put the line's centre in the middle of a pixel; on whole numbers it
        // would be smeared over two.
        const float points[] = {float(l) + 0.5f, 6.5f,
                                float(r) - 0.5f, 6.5f,
                                float(r) - 0.5f, float(rowHeight) - 0.5f,
                                float(l) + 0.5f, float(rowHeight) - 0.5f};
        drawPath(points, 4, brushes.get(Brushes::BorderSelect), 1.2f, strokeStyle(kFocusDash));
    }

    // The cursor.
    const int32_t cursor = scene.cursorFrame;
    if (cursor >= first && cursor <= last) {
        const int32_t x0 = view.pixelOf(cursor), x1 = view.pixelAfter(cursor);
        // Below two pixels per frame the cursor is a single line; from there on it covers the
        // whole width of its frame with another brush.
        if (x1 - x0 < 2)
            fillRectangle(x0, 1, x0 + 1, rowHeight, brushes.get(Brushes::FrameCursor));
        else
            fillRectangle(x0, 1, x1, rowHeight, brushes.get(Brushes::FrameCursorWide));
    }

    // A repainted row makes a saved strip stale.
    overlaySaved_ = false;
}

// Lines fall on beats, counted in frames. At 30 frames per second and 120 beats per minute, d / e
// is 1800 / 120 = 15 frames per beat, and an offset of half a second moves the grid by another 15.
// A bar of 4 beats is 60 frames long.
void EditLayerObjectControl::drawTempoGrid(int32_t first, int32_t last) {
    const Edit::Scene& scene = *panel_.scene;
    const TimelineView& view = panel_.view;
    const double d = double(scene.videoRate) * 60;
    const double e = double(scene.videoScale) * panel_.tempoBeatPerMinute;
    // Stops before dividing when the scene has no rate or the tempo is not positive.
    if (d <= 0 || e <= 0) return;
    const double o = scene.videoScale > 0 ? double(scene.videoRate) * panel_.tempoOffsetTime / scene.videoScale : 0;
    const int32_t beatTime = panel_.tempoBeatTime;
    auto beatFrame = [&](double n, double step) { return static_cast<int32_t>(n * step + o); };
    double step = d / e;
    bool barsOnly = false;
    // Beats closer than 6 pixels are dropped in favour of bar lines, and if those are too close as
    // well nothing is drawn. With fewer than 2 beats a bar is no wider than a beat, so there is
    // nothing to fall back to.
    if (view.pixelOf(beatFrame(1, step)) - view.pixelOf(beatFrame(0, step)) < 6) {
        if (beatTime < 2) return;
        step = d * beatTime / e;
        if (view.pixelOf(beatFrame(1, step)) - view.pixelOf(beatFrame(0, step)) < 6) return;
        barsOnly = true;
    }
    Window::StyleBrushList& brushes = panel_.windowService->brushes;
    const int32_t rowHeight = view.metrics.layerHeight;
    // Line numbers count from the offset, so they are negative to its left. The division cuts
    // towards zero, so the first line can lie just outside the row.
    const auto from = static_cast<int64_t>((first - o) / step), to = static_cast<int64_t>((last - o) / step);
    for (int64_t n = from; n <= to; ++n) {
        const int32_t x = view.pixelOf(beatFrame(double(n), step));
        // The test for more than 0 beats also guards the remainder. It works for lines left of the
        // offset too: -4 % 4 is 0.
        const bool bar = barsOnly || (beatTime > 0 && n % beatTime == 0);
        drawLine(x, 1, x, rowHeight, brushes.get(bar ? Brushes::Border : Brushes::GuideLine), 1, strokeStyle(kDash));
    }
}

// Draws the fill, the name and the midpoint marks of one bar. The caller passes pixel ends that it
// may have widened or shifted, so the bar is not measured again here. Midpoints do need the first
// visible frame, as they are placed from frame numbers.
void EditLayerObjectControl::drawObjectBar(const Edit::Object& object, int32_t left, int32_t right, int32_t firstFrame,
                                           bool layerHidden) {
    Window::StyleBrushList& brushes = panel_.windowService->brushes;
    const TimelineView& view = panel_.view;
    const int32_t rowHeight = view.metrics.layerHeight;
    const KindFill fill = fillOf(object.getObjectType());
    if (object.selected) {
        fillRectangle(left, kBarTop, right, rowHeight, brushes.get(fill.selected));
    } else {
        fillRectangleGradient(left, kBarTop, right, rowHeight, brushes.gradient(fill.normal));
        // The bands of linked sound and of clipping, fading downwards.
        auto band = [&](Brushes::Index index, int32_t top) {
            // The gradient's points are in coordinates of the whole target, hence the added
            // origin. The brush is shared by reference, so they are set before each fill;
            // otherwise the fade of the last bar drawn would be used.
            Platform::draw2d::LinearGradientBrush& fade = brushes.gradient(index);
            fade.setStartPoint({float(originX + left), float(originY + top)});
            fade.setEndPoint({float(originX + left), float(originY + rowHeight)});
            fillRectangle(left, top, right, rowHeight, fade);
        };
        const Effect::EffectBase& head = *object.effects.front();
        // Starts a little below the middle: in a row of 28 pixels, (28 + 5) / 2 + 1 = 17.
        if (head.role == Effect::EffectBase::kInput && head.media == Effect::EffectBase::kVideoAudio &&
            head.hasLinkedAudio(0))
            band(Brushes::ObjectAudioFade, (rowHeight + 5) / 2 + 1);
        // Lies in the lowest quarter, from (84 + 15) / 4 + 1 = 25 in a row of 28 pixels, and
        // covers the sound band there.
        if (object.clipping) band(Brushes::ClippingObject, (3 * rowHeight + 15) / 4 + 1);
    }

    // The name starts 4 pixels in and its scope ends at the bar's right edge, so a bar of 4 pixels
    // or less has no room for it.
    if (right - left - 4 > 0 && format_ != nullptr) {
        const Effect::EffectBase& head = *object.effects.front();
        const std::wstring name = head.getDisplayName();
        if (!name.empty()) {
            const DrawScope label(*this, left + 4, labelTop, right, rowHeight, false);
            Resource::TextLayout layout;
            layout.create(*format_, name.c_str(), static_cast<int32_t>(name.size()));
            target->drawTextLayout({float(originX), float(originY)}, *layout.get(),
                                   brushes.get(labelDisabled(object, layerHidden) ? Brushes::TextDisable
                                                                                  : Brushes::Text));
        }
    }

    if (right - left >= 4) {
        for (const int32_t offset : object.midpoints) {
            const int64_t m = int64_t(object.start) + offset;
            // The centre of the midpoint's frame, computed in half frames. For a frame 10 past the
            // left edge at a zoom of 100000, 21 * 100000 / 20000 = 105, the middle of pixels 100
            // to 110. Both m and the product are 64 bits wide, so long scenes at a high zoom don't
            // overflow.
            const float x = float((((m - firstFrame) * 2 + 1) * view.zoom) / 20000);
            // A small triangle pointing down, whose upper corners are held inside the bar.
            const float points[] = {std::max(float(left), x - 4), 2, std::min(x + 5, float(right)), 2, x + 0.5f, 6};
            fillPath(points, brushes.get(Brushes::ObjectSection));
        }
    }
}

// Marks what a press would act on or a drag is changing. An unselected object gets a frame; a
// selected one gets a strip at the edge being dragged. A hovered midpoint is drawn again in the
// highlight colour, with a vertical strip while it moves.
void EditLayerObjectControl::drawFeedback(const Edit::Object& object, int32_t left, int32_t right, int32_t firstFrame) {
    Window::StyleBrushList& brushes = panel_.windowService->brushes;
    const int32_t rowHeight = panel_.view.metrics.layerHeight;
    const auto& select = brushes.get(Brushes::BorderSelect);
    if (!object.selected) {
        drawRectangle(left, kBarTop, right, rowHeight, brushes.get(Brushes::ObjectHover), 2, nullptr);
    } else if (dragMode == ChangeStart) {
        fillRectangle(left, kBarTop, left + 2, rowHeight, select);
    } else if (dragMode == ChangeEnd) {
        const int32_t x = std::max(left, right - 1);
        fillRectangle(x - 1, kBarTop, x + 1, rowHeight, select);
    }
    // Midpoint numbers start at 1 here. The upper check matters because the hover can be older
    // than the object's list, which may have become shorter since.
    if (hover.part != Midpoint || hover.midpoint < 1 || hover.midpoint > int32_t(object.midpoints.size())) return;
    const int64_t m = int64_t(object.start) + object.midpoints[size_t(hover.midpoint - 1)];
    const float x = float((((m - firstFrame) * 2 + 1) * panel_.view.zoom) / 20000);
    if (right - left >= 4) {
        const float points[] = {std::max(float(left), x - 4), 2, std::min(x + 5, float(right)), 2, x + 0.5f, 6};
        fillPath(points, select);
    }
    if (dragMode == MoveMidpoint && object.selected) {
        const int32_t xi = static_cast<int32_t>(x);
        fillRectangle(xi - 1, kBarTop, xi + 1, rowHeight, select);
    }
}

// Must be called before drawing the overlay, inside a scope that covers the whole area.
// restoreOverlay relies on both, because it puts the pixels back in the same kind of scope.
void EditLayerObjectControl::saveColumns(int32_t x, int32_t width) {
    overlay_.pushImage(*this, x, width, fullRect.h);
    overlaySaved_ = true;
}

void EditLayerObjectControl::drawVerticalBand(int32_t frame) {
    const TimelineView& view = panel_.view;
    const int32_t x0 = view.pixelOf(frame), x1 = view.pixelAfter(frame);
    const DrawScope scope(*this, fullRect.x, fullRect.y, fullRect.x + fullRect.w, fullRect.y + fullRect.h, true);
    // One column more than the frame is wide, so that a frame narrower than a pixel, where x0
    // equals x1, still saves the column that is drawn.
    saveColumns(x0, x1 - x0 + 1);
    const auto& brush = panel_.windowService->brushes.get(Brushes::PlayerCursor);
    if (x1 - x0 < 2)
        fillRectangle(x0, 1, x0 + 1, fullRect.h, brush);
    else
        fillRectangle(x0, 1, x1, fullRect.h, brush);
}

void EditLayerObjectControl::drawPlayerCursor() {
    // Queued rows go first; painted later, they would wipe out the band and mark the saved columns
    // as stale.
    paintPending();
    if (target == nullptr || !panel_.scene || fullRect.w <= 0 || fullRect.h <= 0) return;
    const int32_t p = panel_.scene->playFrame;
    if (p < panel_.view.displayFrame || p > panel_.view.lastVisibleFrame(fullRect.w)) return;
    drawVerticalBand(p);
}

void EditLayerObjectControl::drawInsertGuide(int32_t frame) {
    // The previous guide is removed before anything else, or its line would become part of the
    // newly saved columns.
    restoreOverlay();
    paintPending();
    if (target == nullptr || fullRect.w <= 0 || fullRect.h <= 0) return;
    const TimelineView& view = panel_.view;
    if (frame < view.displayFrame || frame > view.lastVisibleFrame(fullRect.w)) return;
    // The middle of the frame: one that covers pixels 100 to 110 gets its guide at 105.
    const int32_t x = view.pixelOf(frame) + (view.pixelAfter(frame) - view.pixelOf(frame)) / 2;
    const DrawScope scope(*this, fullRect.x, fullRect.y, fullRect.x + fullRect.w, fullRect.y + fullRect.h, true);
    saveColumns(x, 1);
    fillRectangle(x, 1, x + 1, fullRect.h, panel_.windowService->brushes.get(Brushes::GuideLine));
}

// Does nothing if a row was painted since the columns were saved, because putting old pixels back
// would undo that paint. The flag is cleared before the target check, so a saved strip is used at
// most once.
void EditLayerObjectControl::restoreOverlay() {
    if (!overlaySaved_) return;
    overlaySaved_ = false;
    if (target == nullptr) return;
    const DrawScope scope(*this, fullRect.x, fullRect.y, fullRect.x + fullRect.w, fullRect.y + fullRect.h, true);
    overlay_.popImage();
}

// ---- hit tests

std::shared_ptr<Edit::Object> EditLayerObjectControl::hitObject(int32_t x, int32_t y) const {
    // A negative y lies above the rows, where no object can be hit even though presses can be
    // passed on from there.
    if (!panel_.scene || y < 0) return nullptr;
    const int32_t layer = panel_.view.layerAt(y);
    if (layer < 0 || layer >= panel_.scene->layerCount()) return nullptr;
    const TimelineView& view = panel_.view;
    // Searches 8 pixels to either side, turned into frames, so the edge of an object can be caught
    // from just outside it and very short objects stay reachable.
    return panel_.scene->getLayer(layer).findNearestObject(view.frameAt(x - kHitSlack), view.frameAt(x + kHitSlack));
}

// Tells which part of the object lies under x. Edges and midpoints compete by distance, and what
// is near neither is the body. On a locked layer the answer is always the body, so no edge or
// midpoint can be picked there.
EditLayerObjectControl::Hover EditLayerObjectControl::hitPart(const std::shared_ptr<Edit::Object>& object,
                                                              int32_t x) const {
    Hover hit{object, Body, -1};
    if (!object || !panel_.scene) return hit;
    const Edit::SceneLayer& slot = panel_.scene->getLayer(object->layer);
    if (slot.layer && slot.layer->lock) return hit;
    const TimelineView& view = panel_.view;
    const int32_t f = view.frameAt(x);
    int32_t m = -1;
    int64_t best = 0;
    for (size_t i = 0; i < object->midpoints.size(); ++i) {
        const int64_t at = int64_t(object->start) + object->midpoints[i];
        const int64_t distance = std::llabs(at - f);
        // Of two midpoints equally far away, the earlier one is kept.
        if (m < 0 || distance < best) {
            m = int32_t(i) + 1;
            best = distance;
        }
    }
    // The nearest midpoint was found by frames alone; here it is dropped if it lies outside the
    // pixel slack.
    if (m > 0) {
        const int64_t at = int64_t(object->start) + object->midpoints[size_t(m - 1)];
        if (at < view.frameAt(x - kHitSlack) || at > view.frameAt(x + kHitSlack)) m = -1;
    }
    // Pixels from the start edge and to the end edge. Either is negative when the pointer is just
    // outside the bar, and that counts as near.
    const int64_t g = int64_t(x) - view.pixelOf(object->start);
    const int64_t h = int64_t(view.pixelAfter(object->end)) - x;
    if (g < kHitSlack + 1 || h < kHitSlack + 1) {
        if (m < 0) {
            hit.part = g < h ? StartEdge : EndEdge;
            return hit;
        }
        // An edge wins only if it is strictly closer than the midpoint. On a bar from pixel 100 to
        // 112 with the pointer at 104, the start is 4 away and the end 8, so the start is picked;
        // a midpoint at 105 is 1 away and takes it instead.
        const int32_t e = std::abs(view.pixelOf(object->start + object->midpoints[size_t(m - 1)]) - x);
        if (g < h && g < e)
            hit.part = StartEdge;
        else if (g >= h && h < e)
            hit.part = EndEdge;
        else {
            hit.part = Midpoint;
            hit.midpoint = m;
        }
        return hit;
    }
    if (m > 0) {
        hit.part = Midpoint;
        hit.midpoint = m;
    }
    return hit;
}

// Repaints the rows the hover left and reached. The old row is queued separately only if it
// differs, and an unchanged hover returns early so that plain mouse moves cause no painting.
void EditLayerObjectControl::setHover(Hover next) {
    if (next.object == hover.object && next.part == hover.part && next.midpoint == hover.midpoint) return;
    const std::shared_ptr<Edit::Object> old = hover.object;
    hover = std::move(next);
    if (old && (!hover.object || old->layer != hover.object->layer)) invalidateRow(old->layer);
    if (hover.object) {
        invalidateRow(hover.object->layer);
        if (service != nullptr) service->trackHover(this);
    }
}

void EditLayerObjectControl::procMouseMove(int32_t x, int32_t y) {
    x = areaX(x);
    y = areaY(y);
    // Kept for pastePoint, which has no position of its own; procMouseLeave clears it, and pasting
    // then gets no point.
    pointer_.emplace(x, y);
    const std::shared_ptr<Edit::Object> object = hitObject(x, y);
    if (!object) {
        setHover({});
        return;
    }
    setHover(hitPart(object, x));
    // With Ctrl held the usual cursor stays, because a Ctrl press on an edge selects and moves the
    // object instead of resizing it, see pressAt.
    if (hover.part != Body && !ctrlHeld() && service != nullptr) service->currentCursor = &Router::MouseCursor::SizeWE;
}

void EditLayerObjectControl::procMouseLeave() {
    pointer_.reset();
    setHover({});
}

std::optional<Edit::EditCommand::PastePoint> EditLayerObjectControl::pastePoint() const {
    if (!pointer_) return std::nullopt;
    const TimelineView& view = panel_.view;
    return Edit::EditCommand::PastePoint{view.layerAt(pointer_->second), view.frameAt(pointer_->first)};
}

// ---- presses

void EditLayerObjectControl::procLButtonDown(int32_t x, int32_t y) { pressAt(areaX(x), areaY(y)); }

// Takes over a press that began on another control. Nothing happens unless the capture could be
// passed on, since the drag and release would otherwise go elsewhere. The coordinates are already
// those of the object area.
void EditLayerObjectControl::forwardLButtonDown(Window::WindowMouse& from, int32_t x, int32_t y) {
    if (Window::ControlInput::passCapture(from, *this)) pressAt(x, y);
}

void EditLayerObjectControl::forwardRButtonDown(Window::WindowMouse& from, int32_t x, int32_t y) {
    if (Window::ControlInput::passCapture(from, *this)) panFrom(x, y);
}

// Picks the gesture in a fixed order: a hovered object first, then a selection band with Ctrl,
// then clearing the frame range, and seeking for what is left. It relies on the hover of the last
// mouse move instead of testing again. The scene shown must be the current one, as the selection
// calls go to the edit service.
void EditLayerObjectControl::pressAt(int32_t x, int32_t y) {
    Edit::EditService* edit = Edit::EditService::instance();
    Router* router = Router::get();
    if (edit == nullptr || !panel_.scene || edit->currentScene() != panel_.scene) return;
    Edit::Scene& scene = *panel_.scene;
    const bool ctrl = ctrlHeld();
    // The drag is handed to the router only while this control holds the mouse capture; the
    // dragging flag is set either way.
    auto arm = [&](Router::MouseCursor* cursor) {
        dragging = true;
        if (router != nullptr && router->captureTarget == this)
            router->beginDrag(fullRect.x - visibleRect.x, fullRect.y - visibleRect.y, cursor);
    };
    if (hover.object && hover.object->layer >= 0) {
        const std::shared_ptr<Edit::Object> object = hover.object;
        if (!ctrl) {
            // A double click on the focused object clears the focus. Otherwise the setting decides
            // which click gives it: with single click focus on, a single click does and a double
            // click leaves the focus as it is; with it off, only a double click does.
            const bool twice = router != nullptr && router->doubleClick;
            std::shared_ptr<Edit::Object> focus = scene.focusObject;
            if (twice && scene.focusObject == object)
                focus = nullptr;
            else if (edit->settings().singleClickFocusLayerObject != 0 ? !twice : twice)
                focus = object;
            edit->setFocusObject(focus);
        }
        // An edge or midpoint press selects the object and changes its length or the midpoint.
        // With Ctrl the same spot counts as the body, so the press goes to the selection code
        // below.
        if (!ctrl && hover.part != Body) {
            edit->addSelectObject(object, true);
            arm(&Router::MouseCursor::SizeWE);
            if (hover.part == Midpoint)
                beginGesture(MoveMidpoint, std::make_unique<MidpointMoveGesture>(*this, x, y));
            else
                beginGesture(hover.part == StartEdge ? ChangeStart : ChangeEnd,
                             std::make_unique<ObjectEdgeGesture>(*this,
                                                                 hover.part == StartEdge ? ObjectEdgeGesture::Start
                                                                                         : ObjectEdgeGesture::End,
                                                                 x, y));
            invalidateRow(object->layer);
        } else {
            edit->clickSelectObject(this, object, edit->settings().clickLayerObjectSelectGroup != 0);
            arm(&Router::MouseCursor::Arrow);
            beginGesture(Move, std::make_unique<ObjectMoveGesture>(*this, x, y));
        }
        return;
    }
    if (ctrl) {
        if (router != nullptr) router->holdKey(this, int32_t(W::kVkControl));
        beginGesture(Band, std::make_unique<BandSelectGesture>(*this, x, y));
        arm(&Router::MouseCursor::Arrow);
        return;
    }
    // A double click above the rows, without Shift, removes the selected range; -1 for both ends
    // stands for no range. With no range set the press falls through and seeks.
    if (y < 0 && router != nullptr && router->doubleClick && !shiftHeld() && scene.selectedStart >= 0) {
        panel_.setSelectFrameRange(-1, -1);
        return;
    }
    // The gesture is set before the first seek, so moves that follow go on seeking from this
    // press.
    beginGesture(Seek, std::make_unique<SeekGesture>(panel_));
    arm(&Router::MouseCursor::Arrow);
    panel_.seekToPixel(x);
}

void EditLayerObjectControl::procRButtonDown(int32_t x, int32_t y) { panFrom(areaX(x), areaY(y)); }

// No scene is needed to start, because procMouseDrag ignores moves while there is none.
void EditLayerObjectControl::panFrom(int32_t x, int32_t y) {
    beginGesture(Pan, std::make_unique<PanGesture>(panel_));
    dragging = true;
    Router* router = Router::get();
    if (router != nullptr && router->captureTarget == this)
        router->beginDrag(x - (visibleRect.x - fullRect.x), y - (visibleRect.y - fullRect.y),
                          &Router::MouseCursor::SizeAll);
}

// Mode and gesture belong together: the gesture does the work, while the mode tells the drawing
// and finishDrag what kind of drag is going on. endDrag clears both.
void EditLayerObjectControl::beginGesture(int32_t mode, std::unique_ptr<TimelineGesture> gesture) {
    dragMode = mode;
    gesture_ = std::move(gesture);
}

// ---- dragging

void EditLayerObjectControl::procMouseDrag(int32_t x, int32_t y) {
    if (!panel_.scene || !gesture_) return;
    gesture_->dragTo(x, y);
}

// Looks for the nearest point to snap to. On entry range holds the limit in frames, on return the
// signed step to the target, and it is left alone if nothing is closer. With f = 100 and a range
// of 9, an object starting at 104 gives 4 and one starting at 96 gives -4. A point exactly at the
// limit doesn't count.
void EditLayerObjectControl::snapFrame(int32_t f, int32_t& range) const {
    if (!panel_.scene) return;
    const Edit::Scene& scene = *panel_.scene;
    int64_t best = std::llabs(int64_t(range));
    bool found = false;
    int64_t target = 0;
    auto consider = [&](int64_t candidate) {
        // The comparison is strict, so among equally near points the first one considered wins:
        // objects from the top layer down, then the tempo grid, then the cursor.
        if (std::llabs(candidate - f) < best) {
            best = std::llabs(candidate - f);
            target = candidate;
            found = true;
        }
    };
    // An exact hit brings best to 0 and ends the search, as nothing can be closer.
    for (int32_t layer = 0; layer <= panel_.lastLayer() && best > 0; ++layer) {
        const Edit::SceneLayer& slot = scene.getLayer(layer);
        for (size_t i = slot.lowerBoundByEnd(int32_t(std::max<int64_t>(INT32_MIN, f - best))); i < slot.objects.size();
             ++i) {
            const Edit::Object& o = *slot.objects[i];
            // The window narrows as best shrinks. Leaving the loop here relies on a layer's
            // objects being in order of their start.
            if (o.start > f + best) break;
            // Selected objects are skipped because they are the ones being dragged and would
            // otherwise snap to themselves.
            if (o.selected || o.layer != layer) continue;
            consider(o.start);
            for (const int32_t m : o.midpoints) consider(int64_t(o.start) + m);
            // The end frame belongs to the object, so the point to snap to is the frame after it:
            // an object from 10 to 19 offers 20, where a neighbour can start without a gap.
            consider(int64_t(o.end) + 1);
        }
    }
    if (panel_.tempoGrid != 0) {
        const double d = double(scene.videoRate) * 60;
        const double e = double(scene.videoScale) * panel_.tempoBeatPerMinute;
        if (d > 0 && e > 0) {
            const double o =
                scene.videoScale > 0 ? double(scene.videoRate) * panel_.tempoOffsetTime / scene.videoScale : 0;
            const TimelineView& view = panel_.view;
            auto pixels = [&](double step) { return view.pixelOf(int32_t(step + o)) - view.pixelOf(int32_t(o)); };
            double step = d / e;
            // The same 6 pixel rule as in drawTempoGrid, so that snapping follows the lines that
            // can be seen. It changes to whole bars when the beats are too close.
            bool usable = pixels(step) >= 6;
            if (!usable && panel_.tempoBeatTime >= 2) {
                step = d * panel_.tempoBeatTime / e;
                usable = pixels(step) >= 6;
            }
            // The nearest line: with 15 frames per beat, no offset and f = 100, 100 / 15 rounds to
            // 7 and the candidate is 105.
            if (usable) consider(static_cast<int64_t>(std::llround((f - o) / step) * step + o));
        }
    }
    if (best > 0) consider(scene.cursorFrame);
    if (found) range = int32_t(target - f);
}

// Returns true for a key it has used, so that others can be handled elsewhere. The arrow keys move
// the running gesture by one frame.
bool EditLayerObjectControl::procDragKey(int32_t key) {
    if (!gesture_) return false;
    if (key == int32_t(W::kVkEscape)) {
        cancelDrag();
        return true;
    }
    if (key == int32_t(W::kVkLeft)) return gesture_->stepFrames(-1);
    if (key == int32_t(W::kVkRight)) return gesture_->stepFrames(1);
    return false;
}

// ---- the end of a gesture

void EditLayerObjectControl::procKeyRelease() { finishDrag(true); }

// The usual end of a press. For object drags finishDrag has already called endDrag, and the second
// call returns at once; seeking, panning and the selection band are closed by it here.
void EditLayerObjectControl::procCaptureLost() {
    finishDrag(true);
    endDrag();
}

void EditLayerObjectControl::procDragCancel() {
    // A cancelled drag leaves the selection alone, unlike a release.
    finishDrag(false);
    endDrag();
}

// Escape: the gesture puts back what it changed and goes without its end;
// the rest is the release's, without the click that drops a reclicked object.
void EditLayerObjectControl::cancelDrag() {
    // Taken out of the member first, because finishDrag and endDrag call end() on whatever
    // gesture_ still holds. The caller must make sure that there is a gesture.
    std::unique_ptr<TimelineGesture> gesture = std::move(gesture_);
    gesture->cancel();
    if (panel_.scene) panel_.scene->selection.reclicked = nullptr;
    finishDrag(true);
    endDrag();
    panel_.refresh(-1);
}

// Settles selection, events and repainting after a press. A click that never became a drag can
// deselect an object; a real drag of an object is announced as an edit.
void EditLayerObjectControl::finishDrag(bool clearOnRelease) {
    Edit::EditService* edit = Edit::EditService::instance();
    Router* router = Router::get();
    bool repaintNeeded = false;
    if (rubberBand.w != 0 && rubberBand.h != 0) repaintNeeded = true;
    rubberBand = {0, 0, 0, 0};
    // Relies on the object drag modes lying next to each other, from Move to MoveMidpoint. A new
    // mode placed between them is treated as an object drag.
    const bool objectDrag = dragMode >= Move && dragMode <= MoveMidpoint;
    const bool moved = router != nullptr && router->dragStarted;
    if (objectDrag) {
        // An object clicked while already selected loses its selection only now, on release
        // without a drag. At the press it was not yet known whether the whole selection was about
        // to be moved. The stored pointer is only compared with the selected objects, never
        // followed.
        if (!moved && panel_.scene && panel_.scene->selection.reclicked != nullptr) {
            Edit::Scene::Selection& selection = panel_.scene->selection;
            const Edit::Object* again = selection.reclicked;
            auto found = std::find_if(selection.objects.begin(), selection.objects.end(),
                                      [again](const auto& o) { return o.get() == again; });
            if (found != selection.objects.end()) {
                (*found)->selected = false;
                selection.objects.erase(found);
                repaintNeeded = true;
            }
            selection.reclicked = nullptr;
        }
        // The gesture ends before the change is announced below, so that listeners meet the
        // finished state.
        endDrag();
    }
    if (clearOnRelease && edit != nullptr && edit->currentScene() == panel_.scene) edit->clickClearSelection(this);
    // The announcement reaches the panel's own edit listener, which refreshes it. A direct refresh
    // is needed only when the selection or the band changed without a drag.
    if (objectDrag && moved) {
        if (edit != nullptr) edit->announce(Edit::Refresh::Object);
    } else if (repaintNeeded) {
        panel_.refresh(-1);
    }
}

// May be called more than once for one press: the mode is None after the first call, which keeps
// end() from running twice.
void EditLayerObjectControl::endDrag() {
    if (dragMode == None) return;
    if (gesture_) gesture_->end();
    gesture_.reset();
    dragMode = None;
    dragging = false;
    if (Window::ToolTips::shown) Window::ToolTips::hide();
}

// ---- the wheel, the menu and the time tip

void EditLayerObjectControl::procMouseWheel(int32_t x, int32_t, int32_t delta) {
    TimelineView& view = panel_.view;
    if (!panel_.scene) return;
    const int32_t cursor = panel_.scene->cursorFrame;
    if (ctrlHeld()) {
        const Edit::FrameZoom zoom(view.zoom, &Edit::FrameZoom::normalize);
        // Zooms one step about the frame under the pointer, which therefore stays under it.
        panel_.zoomAroundFrame(zoom.getStepZoom(delta > 0 ? 1 : -1), view.frameAt(areaX(x)));
        return;
    }
    if (panel_.layerWheelMode != 0) {
        // One row per event, whatever the size of delta, and no further than the last full page.
        panel_.scrollTo(std::clamp(view.displayLayer + (delta <= 0 ? 1 : -1), 0,
                                   std::max(0, view.layerRange - view.visibleRows)),
                        view.displayFrame, cursor);
        return;
    }
    // About 100 pixels at any zoom: 1000000 / 10000 is 100 frames of one pixel, 1000000 / 100000
    // is 10 frames of ten. Turning the wheel away from the user goes towards the start.
    const int64_t frame = int64_t(view.displayFrame) + (delta <= 0 ? 1000000 : -1000000) / view.zoom;
    panel_.scrollTo(view.displayLayer,
                    int32_t(std::clamp<int64_t>(frame, 0, std::max(0, view.frameRange - view.visibleFrames))), cursor);
}

int32_t EditLayerObjectControl::insertFrameAt(int32_t x) const {
    const TimelineView& view = panel_.view;
    const int32_t f = view.frameAt(x);
    // Eight pixels in frames, plus one because snapFrame leaves out points exactly at the limit.
    // At one pixel per frame this is 9, so points up to 8 frames away count.
    const int32_t limit = 80000 / std::max(view.zoom, 1) + 1;
    int32_t range = limit;
    snapFrame(f, range);
    // A range still equal to the limit means that nothing was found, and the plain frame under x
    // is used.
    return std::abs(range) < limit ? f + range : f;
}

void EditLayerObjectControl::procContextMenu(int32_t x, int32_t y) { ObjectAreaMenu(*this).show(areaX(x), areaY(y)); }

bool EditLayerObjectControl::procDragOver(int32_t x, int32_t y, Window::DropFiles& files) {
    // A new helper serves each call, so its members carry nothing over from one drag event to the
    // next.
    return ObjectFileDrop(*this).dragOver(areaX(x), areaY(y), files);
}

bool EditLayerObjectControl::procDrop(int32_t x, int32_t y, Window::DropFiles& files) {
    return ObjectFileDrop(*this).drop(areaX(x), areaY(y), files);
}

void EditLayerObjectControl::procDragLeave() { ObjectFileDrop(*this).leave(); }

void EditLayerObjectControl::procMouseHover() {
    if (hover.object && hover.part != Body) showTimeTip(-1);
}

// A timeout of 0 is subject to the option for showing times; other values, such as the -1 of a
// resting pointer, show the tip in any case. Without a hovered object or a frame rate there is no
// time to show.
void EditLayerObjectControl::showTimeTip(int32_t timeout) {
    if (timeout == 0 && panel_.showMoveObjectTime == 0) return;
    if (!hover.object || !panel_.scene || panel_.scene->videoRate <= 0) return;
    const Edit::Object& o = *hover.object;
    int64_t frame = o.start;
    // The end is shown as the moment after the last frame, so that the difference to the start is
    // the object's full length.
    if (hover.part == EndEdge)
        frame = int64_t(o.end) + 1;
    else if (hover.part == Midpoint && hover.midpoint >= 1 && hover.midpoint <= int32_t(o.midpoints.size()))
        frame = int64_t(o.start) + o.midpoints[size_t(hover.midpoint - 1)];
    // Seconds per frame. With a rate of 30 and a scale of 1, the end edge of an object from 90 to
    // 149 lies at frame 150 and reads 00:00:05.00 ( 00:02.00 ), the second part counted from the
    // object's start.
    const double perFrame = double(panel_.scene->videoScale) / panel_.scene->videoRate;
    const std::wstring text = formatSigned(double(frame) * perFrame, true) + L" ( " +
                              formatSigned(double(frame - o.start) * perFrame, false) + L" )";
    // Three pixels below the object's row, so that the tip doesn't cover the bar. The point is
    // built in window pixels and turned into screen coordinates before it is shown.
    W::Point point{fullRect.x + panel_.view.pixelOf(int32_t(frame)),
                   fullRect.y + (o.layer - panel_.view.displayLayer + 1) * panel_.view.metrics.layerHeight + 3};
    if (service != nullptr && service->window != nullptr) W::clientToScreen(service->window, point);
    Window::ToolTips::show(point, text.c_str(), timeout);
}

}  // namespace Component
