/*
 * Paints the column of layer headers and turns mouse input on it into layer edits. hoveredLayer
 * links the handlers: moving sets it, and clicks, drags and the menu act on it, with -1 making
 * them do nothing. The toggles, solo, rename, insert and delete run through editLayers as one
 * closed scope each, while a drag keeps move_ open from its first change of row until
 * procCaptureLost commits it or Escape rolls it back. The object area is told of the hovered layer
 * too, so both columns stay in step.
 */
#include "ui/panels/timeline/EditLayerHeaderControl.h"

#include <algorithm>
#include <functional>
#include <string>

#include "core/EventService.h"
#include "edit/EditDialogs.h"
#include "edit/EditGesture.h"
#include "edit/EditService.h"
#include "edit/Layer.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"
#include "media/gpu/ResourceService.h"
#include "platform/draw2d/RenderTarget.h"
#include "platform/window/KeyMap.h"
#include "platform/window/Menu.h"
#include "ui/controls/ControlInput.h"
#include "ui/framework/PopupMenu.h"
#include "ui/framework/StyleBitmapList.h"
#include "ui/framework/StyleBrushList.h"
#include "ui/framework/WindowMouseService.h"
#include "ui/framework/WindowService.h"
#include "ui/panels/EditComponent.h"
#include "ui/panels/EditLayerObjectControl.h"

namespace Component {

namespace {

using Brushes = Window::StyleBrushList;
using Router = Window::WindowMouseService;
namespace W = Platform::window;

bool ctrlHeld() { return (W::getKeyState(W::kVkControl) & 0x8000) != 0; }

// A layer edit: one scope with its own record, telling the panels that
// objects and layer headers changed when it closes (and sorting the layers
// again after inserts and deletes). The change pushes the layers' mementos
// as it meets them.
void editLayers(bool resort, const std::function<void(Edit::UpdateSection& scope, Edit::Scene& scene)>& change) {
    Edit::EditGesture::once(resort ? Edit::Refresh::Layers : Edit::Refresh::Layer, nullptr, nullptr,
                            [&](Edit::UpdateSection& scope) { change(scope, *scope.scene); });
}

// Reserving comes first, as the index may lie beyond the slots the scene has so far.
std::shared_ptr<Edit::Layer> layerOf(Edit::Scene& scene, int32_t index) {
    scene.reserveLayer(index);
    return scene.layers[size_t(index)]->layer;
}

// Has to be called before the layer is changed, so that the record holds the old values.
void addLayerUpdate(const std::shared_ptr<Edit::Layer>& layer) {
    if (Undo::UndoService* undo = Undo::UndoService::get()) undo->addLayerUndoUpdate(layer);
}

}  // namespace

EditLayerHeaderControl::EditLayerHeaderControl(EditComponent& panel, Window::ControlContainer& container, int32_t x,
                                               int32_t y, int32_t w, int32_t h)
    : WindowControlRenderTarget(container, x, y, w, h),
      panel_(panel),
      self_(std::make_shared<EditLayerHeaderControl*>(this)) {
    if (Resource::ResourceService* resources = Resource::ResourceService::get())
        format_ = resources->textFormats[Resource::ResourceService::kLayerObject].get();
    const int32_t lineHeight = format_ != nullptr ? static_cast<int32_t>(format_->getLineHeight()) : 0;
    // Centres one text line in the row: a layer height of 24 and a line height of 16 give 4.
    labelTop_ = (panel_.view.metrics.layerHeight - lineHeight) / 2;
    acceptRightButton = true;
    acceptWheel = true;
    acceptContextMenu = true;
    if (Event::EventService* events = Event::EventService::get()) {
        // The listener is not removed when the control dies, so it captures a weak pointer to
        // self_ instead of this. After the destructor the lock fails or yields a null pointer, and
        // the call does nothing.
        std::weak_ptr<EditLayerHeaderControl*> weak = self_;
        events->editListeners.add([weak](Edit::Refresh kinds, const Edit::UpdateSection&) {
            if (!any(kinds, Edit::Refresh::LayerHeaders)) return;
            if (auto self = weak.lock(); self && *self) (*self)->invalidate();
        });
    }
}

EditLayerHeaderControl::~EditLayerHeaderControl() { *self_ = nullptr; }

// ---- drawing

void EditLayerHeaderControl::procPaint() {
    // Comes before any header is painted, since the painting and the start of a drag read the
    // slots without reserving them.
    panel_.ensureLayerSlots();
    if (target == nullptr || fullRect.w <= 0 || fullRect.h <= 0 || !panel_.scene) return;
    const DrawScope scope(*this, fullRect.x, fullRect.y, fullRect.x + fullRect.w, fullRect.y + fullRect.h, true);
    for (int32_t i = 0; i < panel_.view.visibleRows; ++i) paintHeader(panel_.view.displayLayer + i);
}

// Paints one row on its own, so a hover change needn't repaint the column. Layers outside the
// visible rows are ignored. With displayLayer 3 and rows of 24 pixels, layer 5 starts 48 pixels
// below the top of the column.
void EditLayerHeaderControl::paintHeader(int32_t layer) {
    const TimelineView& view = panel_.view;
    if (layer < view.displayLayer || layer >= view.displayLayer + view.visibleRows || target == nullptr ||
        !panel_.scene)
        return;
    const int32_t rowHeight = view.metrics.layerHeight;
    const int32_t top = fullRect.y + (layer - view.displayLayer) * rowHeight;
    // The last row may be cut off by the lower edge of the control.
    const int32_t bottom = std::min(top + rowHeight, fullRect.y + fullRect.h);
    if (top >= bottom) return;
    const DrawScope scope(*this, fullRect.x, top, fullRect.x + fullRect.w, bottom, true);
    Window::StyleBrushList& brushes = panel_.windowService->brushes;
    const Edit::SceneLayer& slot = panel_.scene->getLayer(layer);
    const bool hidden = slot.layer && slot.layer->hide;
    const bool locked = slot.layer && slot.layer->lock;
    const int32_t width = fullRect.w;
    fillRectangle(0, 0, width, rowHeight,
                  brushes.get(layer == hoveredLayer ? Brushes::LayerHover
                              : hidden              ? Brushes::LayerDisable
                                                    : Brushes::LayerHeader));
    Edit::EditService* edit = Edit::EditService::instance();
    // getLayerName is given no scene, only a layer number, so the name is asked for only while the
    // panel's scene is the current one.
    if (format_ != nullptr && edit != nullptr && edit->currentScene() == panel_.scene) {
        const std::wstring name = edit->getLayerName(layer);
        const DrawScope label(*this, 4, labelTop_, width, rowHeight, false);
        Resource::TextLayout layout;
        layout.create(*format_, name.c_str(), static_cast<int32_t>(name.size()));
        target->drawTextLayout({float(originX), float(originY)}, *layout.get(),
                               brushes.get(hidden ? Brushes::TextDisable : Brushes::Text));
    }
    if (locked) {
        // The icon is a square of half the row height, centred vertically: in a row of 24 pixels
        // it is 12 wide and reaches from y 6 to 18, one pixel off the right edge.
        const int32_t half = rowHeight / 2, quarter = rowHeight / 4;
        drawBitmap(panel_.windowService->bitmaps.get(Window::StyleBitmapList::Lock), width - half - 1, half - quarter,
                   width - 1, half + quarter, 1.0f);
    }
    drawRectangle(0, 0, width, rowHeight + 1, brushes.get(Brushes::Border), 2, nullptr);
}

// Moves the hover to another layer, or to none with -1, and repaints just the two rows concerned
// in both columns.
void EditLayerHeaderControl::setHovered(int32_t layer) {
    if (layer == hoveredLayer) return;
    const int32_t old = hoveredLayer;
    // Stored before the loop, because paintHeader picks the background by comparing with
    // hoveredLayer.
    hoveredLayer = layer;
    panel_.objectArea->hoveredHeaderLayer = layer;
    for (const int32_t changed : {old, layer}) {
        if (changed < 0) continue;
        paintHeader(changed);
        panel_.objectArea->invalidateRow(changed);
    }
}

// ---- the mouse

void EditLayerHeaderControl::procMouseMove(int32_t, int32_t y) {
    // y counts from the visible rectangle but rows count from the full one: with visibleRect.y 110
    // and fullRect.y 100, a y of 5 is 15 pixels into the rows.
    const int32_t local = y + visibleRect.y - fullRect.y;
    if (local < 0) return;
    setHovered(panel_.view.layerAt(local));
}

void EditLayerHeaderControl::procMouseLeave() { setHovered(-1); }

void EditLayerHeaderControl::procLButtonDown(int32_t, int32_t) {
    if (hoveredLayer < 0) return;
    // Lets procDragKey tell a press in progress from an Escape that isn't meant for it.
    dragging = true;
    if (Router* router = Router::get(); router != nullptr && router->captureTarget == this)
        router->beginDrag(fullRect.x - visibleRect.x, fullRect.y - visibleRect.y,
                          &Router::MouseCursor::SystemCursor32652);
    paintHeader(hoveredLayer);
}

void EditLayerHeaderControl::procMouseDrag(int32_t, int32_t y) {
    if (hoveredLayer < 0 || !panel_.scene) return;
    Edit::EditService* edit = Edit::EditService::instance();
    if (edit == nullptr || edit->currentScene() != panel_.scene) return;
    // Keeps the target within the layer range even when the pointer leaves the column; with a
    // range of 0 it stays at layer 0.
    const int32_t target = std::clamp(panel_.view.layerAt(std::max(0, y)), 0, std::max(0, panel_.view.layerRange - 1));
    if (target == hoveredLayer) return;
    // The gesture opens only when the pointer first reaches another row, so a plain click never
    // begins one. The undo entry is taken here, before the first move.
    if (!move_.isOpen())
        (void)move_.begin([this](Undo::UndoService& undo) {
            // Read only: the slot exists once the column has been painted.
            if (const std::shared_ptr<Edit::Layer>& moved = panel_.scene->getLayer(hoveredLayer).layer)
                undo.addLayerUndoMove(moved);
        });
    bool moved = false;
    move_.step([&](Edit::UpdateSection& scope) {
        // The target row may not have a slot yet, and the move needs one.
        scope.scene->reserveLayer(target);
        moved = scope.scene->moveLayer(hoveredLayer, target);
    });
    if (moved) {
        // The hover follows the moved layer, so the next drag event measures from its new row and
        // moves the same layer on.
        hoveredLayer = target;
        panel_.objectArea->hoveredHeaderLayer = target;
    }
    invalidate();
    panel_.refresh(-1);
}

bool EditLayerHeaderControl::procDragKey(int32_t key) {
    if (key != int32_t(W::kVkEscape) || !dragging) return false;
    dragging = false;
    move_.rollback();
    // With the hover at -1, procMouseDrag and procLButtonUp return at once, so the release doesn't
    // count as a click.
    setHovered(-1);
    panel_.refresh(-1);
    invalidate();
    return true;
}

void EditLayerHeaderControl::procLButtonUp(int32_t, int32_t) {
    Router* router = Router::get();
    // Once a drag has started, the release ends it and must not toggle the layer as well.
    if (hoveredLayer < 0 || (router != nullptr && router->dragStarted)) return;
    if (!ctrlHeld()) {
        toggleHide(hoveredLayer);
        return;
    }
    Edit::EditService* edit = Edit::EditService::instance();
    if (edit == nullptr || !panel_.scene || edit->currentScene() != panel_.scene) return;
    const Edit::SceneLayer& slot = panel_.scene->getLayer(hoveredLayer);
    for (const auto& object : slot.objects)
        if (object->layer == hoveredLayer) edit->addSelectObject(object, false);
    if (panel_.scene->selection.objects.empty()) return;
    // Holding Ctrl brings its release to procKeyRelease, which hands over to clickClearSelection.
    // A control that already holds a key keeps it.
    if (router != nullptr && router->keyHoldTarget == nullptr) router->holdKey(this, int32_t(W::kVkControl));
    if (Event::EventService* events = Event::EventService::get()) events->selectionListeners.call();
}

void EditLayerHeaderControl::procCaptureLost() {
    // Committed here and not in procLButtonUp, so the undo step closes however the capture ends.
    move_.commit();
    if (hoveredLayer >= 0) paintHeader(hoveredLayer);
}

void EditLayerHeaderControl::procKeyRelease() {
    if (Edit::EditService* edit = Edit::EditService::instance();
        edit != nullptr && edit->currentScene() == panel_.scene)
        edit->clickClearSelection(this);
}

void EditLayerHeaderControl::procRButtonDown(int32_t x, int32_t y) {
    // The object area handles right presses for both columns, so the point is shifted from this
    // control's visible rectangle to the object area's full one.
    const Window::MouseRect& area = panel_.objectArea->fullRect;
    panel_.objectArea->forwardRButtonDown(*this, x + visibleRect.x - area.x, y + visibleRect.y - area.y);
}

void EditLayerHeaderControl::procMouseWheel(int32_t, int32_t, int32_t delta) {
    const TimelineView& view = panel_.view;
    if (!panel_.scene) return;
    // One row per wheel event, whatever the size of delta. The top row stays between 0 and
    // layerRange - visibleRows: 100 layers with 20 visible rows stop at 80.
    panel_.scrollTo(std::clamp(view.displayLayer + (delta <= 0 ? 1 : -1), 0,
                               std::max(0, view.layerRange - view.visibleRows)),
                    view.displayFrame, panel_.scene->cursorFrame);
}

void EditLayerHeaderControl::procContextMenu(int32_t, int32_t) {
    if (hoveredLayer < 0 || !panel_.scene) return;
    // The menu items capture this copy, because hoveredLayer can change as soon as the pointer
    // leaves the header.
    const int32_t index = hoveredLayer;
    const Edit::SceneLayer& slot = panel_.scene->getLayer(index);
    const bool locked = slot.layer && slot.layer->lock;
    const bool hidden = slot.layer && slot.layer->hide;
    Window::PopupMenu menu;
    auto check = [](const Window::BaseMenu::Item& item, bool on) {
        if (on) W::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
    };
    check(menu.insertItem(L"レイヤーをロック", [this, index] { toggleLock(index); }), locked);
    // The item stands for showing the layer while the flag stores hiding, hence the negated check
    // mark.
    check(menu.insertItem(L"レイヤーの表示", [this, index] { toggleHide(index); }), !hidden);
    menu.insertItem(L"レイヤー名を変更", [this, index] { renameLayer(index); });
    menu.insertItem(L"他のレイヤーを表示/非表示", [this, index] { soloLayer(index); });
    menu.insertSeparator();
    menu.insertItem(L"レイヤーを挿入", [this, index] { insertLayer(index); });
    menu.insertItem(L"レイヤーを削除", [this, index] { deleteLayer(index); });
    menu.insertSeparator();
    panel_.addClientMenu(menu);
    menu.show();
}

// ---- layer operations

void EditLayerHeaderControl::toggleHide(int32_t index) {
    if (index < 0 || !Edit::EditService::instance()) return;
    editLayers(false, [&](Edit::UpdateSection&, Edit::Scene& scene) {
        const std::shared_ptr<Edit::Layer> layer = layerOf(scene, index);
        addLayerUpdate(layer);
        layer->hide = !layer->hide;
    });
}

void EditLayerHeaderControl::toggleLock(int32_t index) {
    if (index < 0 || !Edit::EditService::instance()) return;
    editLayers(false, [&](Edit::UpdateSection&, Edit::Scene& scene) {
        const std::shared_ptr<Edit::Layer> layer = layerOf(scene, index);
        addLayerUpdate(layer);
        layer->lock = !layer->lock;
    });
}

// Switches between showing one layer and showing all. With three layers shown, solo on layer 1
// hides 0 and 2; a second call finds hidden layers and shows every one, whichever index it gets.
void EditLayerHeaderControl::soloLayer(int32_t index) {
    if (index < 0 || !Edit::EditService::instance()) return;
    editLayers(false, [&](Edit::UpdateSection&, Edit::Scene& scene) {
        scene.reserveLayer(index);
        // Worked out before the loop, which changes the very flags it depends on.
        const bool allShown = std::none_of(scene.layers.begin(), scene.layers.end(),
                                           [](const auto& slot) { return slot->layer && slot->layer->hide; });
        for (int32_t i = 0; i < scene.layerCount(); ++i) {
            const std::shared_ptr<Edit::Layer> layer = scene.layers[size_t(i)]->layer;
            if (!layer) continue;
            const bool hide = allShown && i != index;
            // Layers that already have the wanted state add nothing to the undo record.
            if (layer->hide == hide) continue;
            addLayerUpdate(layer);
            layer->hide = hide;
        }
    });
}

void EditLayerHeaderControl::renameLayer(int32_t index) {
    Edit::EditService* edit = Edit::EditService::instance();
    if (index < 0 || edit == nullptr || !panel_.scene) return;
    const Edit::SceneLayer& slot = panel_.scene->getLayer(index);
    std::wstring name = slot.layer ? slot.layer->name : std::wstring();
    // Asked before the edit scope opens, so a cancelled dialog leaves no undo step. The name is
    // edited as a copy, empty when the slot has no layer.
    if (!Edit::EditService::dialogs().inputName(L"レイヤー名を変更", name, false)) return;
    editLayers(false, [&](Edit::UpdateSection&, Edit::Scene& scene) {
        const std::shared_ptr<Edit::Layer> layer = layerOf(scene, index);
        addLayerUpdate(layer);
        layer->setName(name);
    });
}

void EditLayerHeaderControl::insertLayer(int32_t index) {
    if (index < 0 || !Edit::EditService::instance()) return;
    editLayers(true, [&](Edit::UpdateSection&, Edit::Scene& scene) {
        const std::shared_ptr<Edit::Layer> layer = scene.insertLayer(index);
        // Recorded after the insert, unlike the updates, because the layer to record is the one
        // the insert returns.
        if (Undo::UndoService* undo = Undo::UndoService::get(); undo != nullptr && layer)
            undo->addLayerUndoInsert(layer);
    });
}

// Deletes the layer with its objects in one undo step. The objects are recorded and taken out of
// selection and focus first, then the layer is recorded, and the scene drops it last, while the
// index is still valid for all the steps before.
void EditLayerHeaderControl::deleteLayer(int32_t index) {
    if (index < 0 || !Edit::EditService::instance()) return;
    setHovered(-1);
    editLayers(true, [&](Edit::UpdateSection& scope, Edit::Scene& scene) {
        if (index >= scene.layerCount()) return;
        Edit::SceneLayer& slot = *scene.layers[size_t(index)];
        Undo::UndoService* undo = Undo::UndoService::get();
        for (const auto& object : slot.objects) {
            if (object->layer != index) continue;
            // Recorded before the selected flag is cleared below.
            if (undo != nullptr) undo->addObjectUndoDelete(object);
            if (object->selected) {
                auto& selected = scene.selection.objects;
                // Keeps the selection list and the object's flag in agreement; changing only one
                // of them would leave the deleted object half selected.
                selected.erase(std::remove(selected.begin(), selected.end(), object), selected.end());
                object->selected = false;
            }
            if (scene.focusObject == object) {
                scene.focusObject.reset();
                Edit::raise(scope, Edit::Refresh::Focus);
            }
        }
        if (undo != nullptr && slot.layer) undo->addLayerUndoDelete(slot.layer);
        scene.deleteLayer(index);
    });
}

}  // namespace Component
