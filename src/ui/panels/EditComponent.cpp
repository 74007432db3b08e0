/*
 * Holds the view state of the timeline and keeps it in step with the current scene. Events, scroll
 * bars, the zoom gauge and the mouse gestures all end in a few methods: updateLayerScroll,
 * updateFrameScroll and setZoom change the view and copy the result into the scene, then repaint
 * marks the controls that show it. showScene goes the other way and fills the view from a scene.
 * The layout metrics must be read before the child controls are built, because their places are
 * computed from them.
 */
#include "ui/panels/EditComponent.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

#include "core/EventService.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "edit/EditGesture.h"
#include "edit/EditService.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "platform/window/KeyMap.h"
#include "platform/window/Menu.h"
#include "platform/window/TopLevel.h"
#include "ui/controls/PaintQueue.h"
#include "ui/controls/ScrollBarControl.h"
#include "ui/controls/ZoomGaugeControl.h"
#include "ui/dialogs/GridTempDialog.h"
#include "ui/framework/BaseMenu.h"
#include "ui/framework/StyleMetrics.h"
#include "ui/framework/WindowService.h"
#include "ui/panels/EditLayerObjectControl.h"
#include "ui/panels/timeline/EditKeyHoldRouter.h"
#include "ui/panels/timeline/EditLayerHeaderControl.h"
#include "ui/panels/timeline/SceneButtonControl.h"
#include "ui/panels/timeline/TimeGaugeControl.h"

namespace Component {

namespace {

const std::wstring kTitle = L"レイヤー編集";
// The render result type that followPlayer acts on; results of other types leave the view alone.
constexpr int32_t kPlayerTask = 2;

// Without a setting service the fallback is returned, so the panel can be built before or without
// one.
int32_t layoutValue(const char* key, int32_t fallback) {
    Setting::SettingService* settings = Setting::SettingService::get();
    return settings != nullptr ? settings->layout.getValue(key).toInt(fallback) : fallback;
}

// The 0x8000 bit says that the key is down; the low bit of a key state is a toggle and must not
// count here.
bool shiftHeld() { return (Platform::window::getKeyState(Platform::window::kVkShift) & 0x8000) != 0; }

}  // namespace

EditComponent::EditComponent()
    : WindowClientRenderTarget(&kTitle, "edit", {0.2f, 0.7f, 0.5f, 1.0f, Bottom, true}),
      controls(priority + 1, &clientRect, &clientRect),
      self_(std::make_shared<EditComponent*>(this)) {
    // A row is at least one pixel high, because row positions are multiples of this height and a
    // stored 0 would put them all on one spot.
    view.metrics.layerHeight = std::max(1, layoutValue("LayerHeight", 28));
    view.metrics.headerWidth = layoutValue("LayerHeaderWidth", 96);
    view.metrics.gaugeHeight = layoutValue("TimeGaugeHeight", 32);
    view.metrics.scrollBar = Window::ScrollBarSize;
    const TimelineView::Metrics& m = view.metrics;
    const int32_t s = m.scrollBar, w = m.headerWidth, h = m.gaugeHeight;
    headerColumn = std::make_unique<EditLayerHeaderControl>(*this, controls, 0, h, w, -s);
    objectArea = std::make_unique<EditLayerObjectControl>(*this, controls, w, h, -s, -s);
    ruler = std::make_unique<TimeGaugeControl>(*this, controls, w, 0, -s, h);
    // With the default 96 by 32 corner the button is 93 by 26 pixels. The lower limit of 1 keeps
    // small stored sizes from giving a negative width or height.
    sceneButton = std::make_unique<SceneButtonControl>(controls, 0, 2, std::max(1, w - 3), std::max(1, h - 6));
    zoomGauge = std::make_unique<Control::ZoomGaugeControl>(controls, 0, -s, std::max(1, w), s);
    zoomGauge->acceptWheel = true;
    // The gauge has no pointer position in the timeline to zoom about, so it holds the cursor's
    // frame in place, or frame 0 without a scene.
    zoomGauge->changeAction = [this](Control::ZoomGaugeControl&, Edit::FrameZoom zoom) {
        zoomAroundFrame(zoom, scene ? scene->cursorFrame : 0);
    };
    layerBar = std::make_unique<Control::ScrollBarControl>(controls, -s, 0, s, 0);
    // The first row is limited so that a full page stays visible: with 100 rows and 12 visible, 88
    // is the last possible first row. The scene's own cursor frame is passed along, so this
    // scrolls without seeking.
    layerBar->scrollAction = [this](Control::ScrollBarControl&, int32_t first) {
        if (!scene) return;
        scrollTo(std::clamp(first, 0, std::max(0, view.layerRange - view.visibleRows)), view.displayFrame,
                 scene->cursorFrame);
    };
    frameBar = std::make_unique<Control::ScrollBarControl>(controls, w, -s, -s, s);
    frameBar->wheelStep = 100;
    frameBar->scrollAction = [this](Control::ScrollBarControl&, int32_t first) {
        if (!scene) return;
        scrollTo(view.displayLayer, std::clamp(first, 0, std::max(0, view.frameRange - view.visibleFrames)),
                 scene->cursorFrame);
    };
    keyHold_ = std::make_shared<EditKeyHoldRouter>();
    joinEvents();
    // Defaults go in first and the stored values over them. The binding is made last, so that it
    // starts from the loaded values rather than the defaults.
    for (System::Config::Parameter* parameter : group_.parameters()) parameter->reset();
    if (System::IniFile* settings = Setting::SettingService::mainSettings()) group_.load(*settings);
    binding_ = std::make_unique<System::Config::ParameterBinding>(group_, Setting::SettingService::mainSettings());
    // The edit service may have made its first scene current before the panel was there.
    if (Edit::EditService* edit = Edit::EditService::instance(); edit != nullptr && edit->currentScene())
        showScene(edit->currentScene());
}

// Cleared before any member goes. A listener that has already locked the shared pointer keeps it
// alive, and the null inside tells it that the panel is gone.
EditComponent::~EditComponent() { *self_ = nullptr; }

void EditComponent::joinEvents() {
    Event::EventService* events = Event::EventService::get();
    if (events == nullptr) return;
    std::weak_ptr<EditComponent*> weak = self_;
    // Runs the action at once or not at all: the weak pointer must still lock and the pointer
    // inside must not be null. Because the call is immediate, the edit listener below may capture
    // its scope by reference.
    auto with = [weak](auto&& action) {
        if (auto self = weak.lock(); self && *self) action(**self);
    };
    events->cursorFrameListeners.add(
        [with](int frame) { with([frame](EditComponent& p) { p.onCursorFrame(frame); }); });
    // One event can carry several kinds, so these are separate tests. The cursor comes last: a
    // scene change replaces the scene and its remembered cursor first, and onCursorFrame then
    // compares against the new one.
    events->editListeners.add([with](Edit::Refresh kinds, const Edit::UpdateSection& scope) {
        with([kinds, &scope](EditComponent& p) {
            if (any(kinds, Edit::Refresh::Object)) p.refresh(-1);
            if (any(kinds, Edit::Refresh::Scene)) p.onSceneChanged();
            if (any(kinds, Edit::Refresh::Cursor)) p.onCursorFrame(scope.cursorFrame());
        });
    });
    // The ruler shows the frame range.
    events->frameRangeListeners.add([with](int, int) { with([](EditComponent& p) { p.paintRuler(); }); });
    events->renderResultListeners.add(
        [with](int type, int frame) { with([type, frame](EditComponent& p) { p.followPlayer(type, frame); }); });
    // When playback stops, the columns saved under the player cursor are put back, which removes
    // the band without repainting the rows.
    events->playStateListeners.add([with](bool playing) {
        with([playing](EditComponent& p) {
            if (!playing && p.objectArea->hasOverlay()) p.objectArea->restoreOverlay();
        });
    });
}

int32_t EditComponent::lastLayer() const { return scene ? scene->lastUsedLayer : 0; }
int32_t EditComponent::lastFrame() const { return scene ? std::max(0, scene->length) : 0; }
const Window::MouseRect& EditComponent::objectAreaRect() const { return objectArea->fullRect; }

void EditComponent::fireVisibleFrames() {
    if (Event::EventService* events = Event::EventService::get())
        events->visibleFrameListeners.call(view.displayFrame, view.visibleFrames);
}

// Lets the view work out the first row and stores what came of it in the scene, where showScene
// finds it when that scene is shown again. The bar is set even if nothing moved, as the number of
// rows may have changed. Returns whether a repaint of the rows is due.
bool EditComponent::updateLayerScroll(int32_t layer, bool force) {
    const bool changed = view.updateLayerScroll(clientRect.h, lastLayer(), layer, force);
    if (scene) scene->displayLayer = view.displayLayer;
    showLayerBar();
    return changed;
}

// The bar works with inclusive ends: 100 rows with 12 visible from row 5 give a maximum of 99 and
// a thumb from 5 to 16. The inner limits keep an empty range from going negative.
void EditComponent::showLayerBar() {
    if (!layerBar) return;
    layerBar->minimum = 0;
    layerBar->maximum = std::max(0, view.layerRange - 1);
    layerBar->setPosition(view.displayLayer, view.displayLayer + std::max(0, view.visibleRows - 1));
}

void EditComponent::showFrameBar() {
    if (!frameBar) return;
    frameBar->minimum = 0;
    frameBar->maximum = std::max(0, view.frameRange - 1);
    frameBar->wheelStep = 100;
    frameBar->setPosition(view.displayFrame, view.displayFrame + std::max(0, view.visibleFrames - 1));
}

// The horizontal counterpart of updateLayerScroll. The scene gets its new position before the
// listeners are called, so that one which reads the scene sees the same frame it is told about.
bool EditComponent::updateFrameScroll(int32_t frame, bool force) {
    bool visibleChanged = false;
    const bool changed = view.updateFrameScroll(clientRect.w, lastFrame(), frame, force, visibleChanged);
    if (scene) scene->displayFrame = view.displayFrame;
    if (visibleChanged) fireVisibleFrames();
    showFrameBar();
    return changed;
}

// Stores the normalised zoom in the view, the scene and the gauge, so that the three can't
// disagree. The left frame is then checked again, since another zoom shows another number of
// frames. The result says whether the scroll position changed, not whether the zoom did.
bool EditComponent::setZoom(Edit::FrameZoom zoom) {
    const Edit::FrameZoom normalised(zoom.value, &Edit::FrameZoom::normalize);
    view.zoom = normalised.value;
    if (scene) scene->displayZoom = normalised;
    if (zoomGauge) zoomGauge->setZoom(normalised);
    return updateFrameScroll(view.displayFrame, false);
}

// Keeps the given frame at its pixel. A zoom of 10000 is one pixel per frame, so with frame 500 at
// pixel 200 and a new zoom of 20000, 200 pixels hold 100 frames and the left frame becomes 400.
void EditComponent::zoomAroundFrame(Edit::FrameZoom zoom, int32_t frame) {
    // Must be read before setZoom, because pixelOf works with the view's current zoom.
    const int32_t offset = view.pixelOf(frame);
    (void)setZoom(zoom);
    // Uses the zoom as normalised by setZoom, not the one asked for. The product is 64 bits wide,
    // as an offset beyond 214748 pixels would overflow 32 bits.
    const int64_t left = int64_t(frame) - int64_t(offset) * 10000 / view.zoom;
    (void)updateFrameScroll(static_cast<int32_t>(std::clamp<int64_t>(left, 0, INT32_MAX)), false);
    // The return values above speak of scrolling alone. A zoom alters the width of a frame even
    // when the left frame stays, so these controls are repainted regardless.
    if (Media::RenderTarget::target == nullptr) return;
    zoomGauge->invalidate();
    frameBar->invalidate();
    ruler->invalidate();
    objectArea->invalidate();
}

// Applies a row, a left frame and a cursor in one step, with a single repaint for whatever
// changed. It tells no cursor listeners; seekToPixel does that itself.
void EditComponent::scrollTo(int32_t layer, int32_t frame, int32_t cursorFrame) {
    const bool a = updateLayerScroll(layer, false);
    const bool b = updateFrameScroll(frame, false);
    bool cursorChanged = false;
    if (scene) {
        const int32_t cursor = std::clamp(cursorFrame, 0, lastFrame());
        if (cursor != scene->cursorFrame) {
            scene->cursorFrame = cursor;
            // The anchor follows the cursor here too, so that holding Shift while seeking
            // stretches the selected range.
            updateRangeAnchor(cursor);
            cursorChanged = true;
        }
    }
    if (a || b || cursorChanged) repaint(false, a, b, cursorChanged, -1);
}

void EditComponent::seekToPixel(int32_t x) {
    if (!scene) return;
    const int32_t f = view.frameAt(x);
    if (f == scene->cursorFrame) return;
    int32_t left = view.displayFrame;
    const int32_t width = objectArea->fullRect.w;
    // Left of the area, the pointer's distance is turned into frames and taken off the left edge.
    // At 10 pixels per frame and a left frame of 100, x = -30 is 3 frames out and scrolls to 97.
    // The right side does the same with the distance past the width, up to the last full page.
    if (x < 0) {
        left = std::max(0, view.displayFrame - (view.frameAt(-x) - view.displayFrame));
    } else if (x >= width) {
        left = std::min(view.frameRange - view.visibleFrames, view.frameAt(x - width + 1));
    }
    scrollTo(view.displayLayer, left, f);
    scene->cursorFrame = std::clamp(scene->cursorFrame, 0, lastFrame());
    // The panel listens to this event as well. When scrollTo moved the cursor, its repaint has
    // stored the frame in lastCursorFrame, so onCursorFrame returns at once.
    if (Event::EventService* events = Event::EventService::get()) events->cursorFrameListeners.call(scene->cursorFrame);
}

// Both scrolls are forced, because an edit can change the number of layers or the length while the
// position stays the same. The cursor is pulled back if the scene has become shorter than its
// frame.
void EditComponent::refresh(int32_t layer) {
    const bool a = updateLayerScroll(view.displayLayer, true);
    const bool b = updateFrameScroll(view.displayFrame, true);
    bool moved = false;
    if (scene) {
        const int32_t cursor = std::clamp(scene->cursorFrame, 0, lastFrame());
        if (cursor != scene->cursorFrame) {
            scene->cursorFrame = cursor;
            updateRangeAnchor(cursor);
            moved = true;
        }
    }
    repaint(true, a, b, moved, layer);
}

// Turns what changed into the smallest set of controls to repaint. A single row is enough only if
// objects alone changed and a layer is named; a scroll or a cursor move touches every visible row.
void EditComponent::repaint(bool objects, bool layersChanged, bool framesChanged, bool cursorChanged, int32_t layer) {
    if (Media::RenderTarget::target != nullptr && shown()) {
        if (layersChanged) {
            layerBar->invalidate();
            headerColumn->invalidate();
            objects = true;
            layer = -1;
        }
        if (framesChanged || cursorChanged) {
            frameBar->invalidate();
            ruler->invalidate();
        }
        if (layersChanged || framesChanged || cursorChanged || (objects && layer < 0))
            objectArea->invalidate();
        else if (objects)
            objectArea->invalidateRow(layer);
    }
    // Stored even when nothing could be drawn, since onCursorFrame uses it to ignore frames it has
    // already dealt with.
    if (scene) lastCursorFrame = scene->cursorFrame;
}

void EditComponent::onCursorFrame(int32_t frame) {
    if (frame == lastCursorFrame) return;
    updateRangeAnchor(frame);
    // A cursor outside the view is brought to the middle: for frame 500 with 200 visible frames,
    // the left edge is asked to go to 400.
    if (frame < view.displayFrame || frame > view.displayFrame + view.visibleFrames) {
        (void)updateFrameScroll(frame - view.visibleFrames / 2, false);
        repaint(false, false, true, true, -1);
        return;
    }
    repaint(false, false, false, true, -1);
}

void EditComponent::onSceneChanged() {
    Edit::EditService* edit = Edit::EditService::instance();
    showScene(edit != nullptr ? edit->currentScene() : nullptr);
}

// Zoom, layer and frame are copied out of the scene first, because the scroll and zoom calls below
// write into that same scene.
void EditComponent::showScene(std::shared_ptr<Edit::Scene> shown) {
    scene = std::move(shown);
    const Edit::FrameZoom zoom = scene ? scene->displayZoom : Edit::FrameZoom();
    const int32_t layer = scene ? scene->displayLayer : 0;
    const int32_t frame = scene ? scene->displayFrame : 0;
    // Must come before setZoom, which scrolls to view.displayFrame and would otherwise write the
    // previous scene's position into the new one.
    view.displayFrame = frame;
    (void)setZoom(zoom);
    (void)updateLayerScroll(layer, true);
    (void)updateFrameScroll(frame, true);
    rangeAnchor = scene ? scene->cursorFrame : 0;
    if (sceneButton) sceneButton->setText(scene ? scene->name : std::wstring());
    objectArea->focusObject = scene ? scene->focusObject : nullptr;
    // Drops the hovered object, which belonged to the scene shown before.
    objectArea->hover = {};
    // The class name is needed because the parameter called shown hides the method.
    if (Media::RenderTarget::target != nullptr && WindowClient::shown()) {
        zoomGauge->invalidate();
        sceneButton->invalidate();
    }
    repaint(true, true, true, true, -1);
}

// Gets rid of the previous player cursor and draws the new one. If the frame is out of view the
// timeline scrolls to it; if the columns under the old band are still saved they are put back,
// which is the cheap way; otherwise the rows are repainted. The old band must be gone before
// drawPlayerCursor saves columns again, or it would be saved with them.
void EditComponent::followPlayer(int32_t type, int32_t frame) {
    if (type != kPlayerTask || !scene) return;
    if (frame < view.displayFrame || frame > view.displayFrame + view.visibleFrames) {
        (void)updateFrameScroll(frame, false);
        repaint(false, false, true, false, -1);
    } else if (objectArea->hasOverlay()) {
        objectArea->restoreOverlay();
    } else {
        repaint(true, false, false, false, -1);
    }
    objectArea->drawPlayerCursor();
}

// Without Shift the anchor moves with the cursor. With Shift it stays, and the selected range runs
// between the two: from anchor 100, a cursor at 160 selects 100 to 160, and one at 80 then selects
// 80 to 100. An unchanged range is not announced again.
void EditComponent::updateRangeAnchor(int32_t frame) {
    if (!shiftHeld()) {
        rangeAnchor = frame;
        return;
    }
    if (!scene) return;
    const int32_t start = std::min(frame, rangeAnchor), end = std::max(frame, rangeAnchor);
    if (start == scene->selectedStart && end == scene->selectedEnd) return;
    scene->selectedStart = start;
    scene->selectedEnd = end;
    if (Event::EventService* events = Event::EventService::get()) events->frameRangeListeners.call(start, end);
}

void EditComponent::setSelectFrameRange(int32_t start, int32_t end) {
    Edit::EditService* edit = Edit::EditService::instance();
    if (edit != nullptr && scene && edit->currentScene() == scene) edit->setFrameRange(start, end);
}

void EditComponent::paintRuler() {
    if (Media::RenderTarget::target == nullptr || !shown()) return;
    ruler->invalidate();
}

void EditComponent::ensureLayerSlots() {
    if (!scene || scene->layerCount() > view.layerRange) return;
    Edit::EditService* edit = Edit::EditService::instance();
    // Without an edit service there is no lock to take, so the slots are made directly.
    if (edit == nullptr) {
        scene->reserveLayer(view.layerRange);
        return;
    }
    // A paint that runs inside an edit scope finds the lock taken: the rows
    // then read the empty slot, and the next paint makes the slots.
    std::unique_lock lock(edit->lock(), std::try_to_lock);
    if (lock.owns_lock()) scene->reserveLayer(view.layerRange);
}

void EditComponent::procPaint() {
    if (Media::RenderTarget::target == nullptr) return;
    const Media::RenderTarget::DrawScope scope(*this, clientRect.x, clientRect.y, clientRect.x + clientRect.w,
                                               clientRect.y + clientRect.h, true);
    // The corner box behind the scene button, and what no control covers.
    fillRectangle(0, 0, clientRect.w, clientRect.h, windowService->brushes.get(Window::StyleBrushList::Background));
    for (Window::WindowControl* control : controls.children) control->procPaint();
    logPlace();
}

// Runs after each paint, so the last reported numbers are kept and compared to avoid a log line
// per paint. Nothing is reported before the rows have a size.
void EditComponent::logPlace() {
    const Window::MouseRect& rows = objectArea->fullRect;
    if (windowService == nullptr || windowService->window == nullptr || rows.w <= 0 || rows.h <= 0) return;
    Platform::window::Point corner{rows.x, rows.y};
    (void)Platform::window::clientToScreen(windowService->window, corner);
    const std::array<int32_t, 5> place{corner.x, corner.y, rows.w, rows.h, view.metrics.layerHeight};
    if (place == loggedPlace_) return;
    loggedPlace_ = place;
    System::Log::verbose("Component::EditComponent", "timeline rows at %d,%d %dx%d, %d high, on the screen", corner.x,
                         corner.y, rows.w, rows.h, view.metrics.layerHeight);
}

// A new client size changes how many rows and frames fit, so both scrolls are forced even though
// the position is the same. Without a scene the view keeps its own zoom. The bars are set again
// once the children have their new places.
void EditComponent::procMove() {
    (void)updateLayerScroll(view.displayLayer, true);
    (void)updateFrameScroll(view.displayFrame, true);
    (void)setZoom(scene ? scene->displayZoom : Edit::FrameZoom(view.zoom));
    controls.updateChildLayout();
    showLayerBar();
    showFrameBar();
}

void EditComponent::addClientMenu(Window::BaseMenu& menu) {
    addOptionsMenu(menu);
    WindowClientRenderTarget::addClientMenu(menu);
}

void EditComponent::addOptionsMenu(Window::BaseMenu& menu) {
    namespace W = Platform::window;
    // Marks are set while the menu is being built, from the values at that moment.
    auto check = [](const Window::BaseMenu::Item& item, bool on) {
        if (on) W::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
    };
    check(menu.insertItem(L"グリッド(BPM)の表示", [this] { setTempoGrid(); }), tempoGrid != 0);
    menu.insertSeparator();
    Window::BaseMenu options(menu, L"オプション");
    options.insertItem(L"グリッド(BPM)の設定", [this] { editTempoGrid(); });
    options.insertSeparator();
    // The item's handler keeps the address of the value, so the value must outlive the menu; those
    // used here are members of the panel or of the edit service's settings.
    auto toggle = [this, &options, &check](const wchar_t* label, int32_t* value, bool repaints) {
        check(options.insertItem(label,
                                 [this, value, repaints] {
                                     *value = *value != 0 ? 0 : 1;
                                     if (repaints) Window::PaintQueue::invalidate(this);
                                 }),
              *value != 0);
    };
    if (Edit::EditService* edit = Edit::EditService::instance()) {
        Edit::EditService::Settings& settings = edit->settings();
        toggle(L"シングルクリックでオブジェクトをフォーカス(レイヤー)", &settings.singleClickFocusLayerObject, false);
        toggle(L"クリック時にオブジェクトのグループを選択(レイヤー)", &settings.clickLayerObjectSelectGroup, false);
        toggle(L"オブジェクトのスナップ(レイヤー)", &settings.layerObjectMoveSnap, false);
        toggle(L"マウスホイールで縦スクロール(レイヤー)", &layerWheelMode, false);
        toggle(L"中間点追加・分割を現在のフレームで行う", &settings.addSectionSplitByCursorFrame, false);
    } else {
        // Repeated in this branch because with an edit service the item stands between that
        // service's own settings.
        toggle(L"マウスホイールで縦スクロール(レイヤー)", &layerWheelMode, false);
    }
    toggle(L"オブジェクトの区間変更時に時間を表示", &showMoveObjectTime, false);
    // The one option that repaints at once, since the rows draw these spans. The others affect
    // later clicks, drags or tips.
    toggle(L"対象レイヤー範囲を表示", &displayLayerRange, true);
}

void EditComponent::setTempoGrid() {
    tempoGrid = tempoGrid != 0 ? 0 : 1;
    System::Log::info("Edit::EditCommand::setTempoGrid", "set tempo grid enable=%d", tempoGrid);
    Window::PaintQueue::invalidate(this);
}

// The dialog works on copies, so leaving it without accepting changes nothing. A tempo of at least
// 1 keeps the length of a beat finite, and 0 beats per bar is allowed: the grid then has no bar
// lines.
void EditComponent::editTempoGrid() {
    float tempo = tempoBeatPerMinute, offset = tempoOffsetTime;
    int32_t beats = tempoBeatTime;
    if (!Dialog::GridTempDialog().open(tempo, beats, offset)) return;
    tempoBeatPerMinute = std::clamp(tempo, 1.0f, 1000.0f);
    tempoBeatTime = std::clamp(beats, 0, 100);
    tempoOffsetTime = std::clamp(offset, -3600.0f, 3600.0f);
    Window::PaintQueue::invalidate(this);
}

}  // namespace Component
