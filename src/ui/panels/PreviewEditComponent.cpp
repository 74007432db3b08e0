/*
 * Shows the current scene's frame on a canvas next to a player bar, and turns wheel steps, menu
 * choices and dropped files into edits at the cursor frame. Listeners added by the constructor
 * call refresh, which notes the wanted frame and asks the video worker for it. The worker runs
 * handOver, which fills two slots, each under its own mutex, and posts an event; onRenderResult
 * then empties them into the canvas on the UI thread. While the scene plays, refresh does nothing
 * and the player's frames go to the same canvas. The slots are all that the two threads share
 * here, so canvas and anchor layout stay on the UI side.
 */
#include "ui/panels/PreviewEditComponent.h"
#include <array>
#include <cwctype>

#include "core/EventCommandPost.h"
#include "core/Log.h"
#include "edit/EditGesture.h"
#include "media/audio/XAudio2Service.h"
#include "media/gpu/FrameReadBack.h"
#include "media/gpu/RenderBuffer.h"
#include "core/SettingService.h"
#include "core/TranslateService.h"
#include "edit/Object.h"
#include "edit/ObjectCreateCommands.h"
#include "edit/ObjectFlagCommands.h"
#include "edit/ObjectSectionCommands.h"
#include "edit/ObjectSplitCommands.h"
#include "edit/Scene.h"
#include "edit/SceneLayer.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "platform/window/KeyMap.h"
#include "platform/window/Menu.h"
#include "ui/dialogs/GridCameraDialog.h"
#include "ui/framework/DropFiles.h"
#include "ui/framework/PopupMenu.h"
#include "ui/menus/CommandTable.h"
#include "ui/framework/ToolTips.h"
#include "ui/panels/EditComponent.h"
#include "platform/window/TopLevel.h"
#include "render/RenderService.h"
#include "ui/framework/WindowService.h"

namespace Component {

using Menu::CommandTable;

namespace {

const std::wstring kTitle = L"プレビュー編集";

// Gives 32 when there is no setting service, and hands the same 32 to toInt for the stored value;
// change both together.
int32_t readPlayerControlHeight() {
    Setting::SettingService* settings = Setting::SettingService::get();
    return settings ? settings->layout.getValue("PlayerControlHeight").toInt(32) : 32;
}

}  // namespace

PreviewEditComponent::PreviewEditComponent()
    : WindowClientRenderTarget(&kTitle, "preview", {0.2f, 0.0f, 0.8f, 0.7f, Window::WindowClient::Top, true}),
      renderService_(Render::RenderService::get()),
      settingsBinding_(settings_, Setting::SettingService::mainSettings()),
      self_(std::make_shared<PreviewEditComponent*>(this)),
      playerControlHeight_(readPlayerControlHeight()),
      container_(priority, &clientRect, &clientRect) {
    acceptContextMenu = true;
    acceptWheel = true;
    acceptDrop = true;
    // Loaded before the canvas is made, because displayZoom is bound to these settings and its
    // address goes to the canvas below.
    if (System::IniFile* main = Setting::SettingService::mainSettings()) settings_.load(*main);
    // The canvas takes the bar's height negated and the bar takes it as it is, so both must be
    // given the same value to share the panel.
    canvas_ = std::make_unique<PreviewControl>(container_, 0, 0, 0, -playerControlHeight_, &displayZoom);
    bar_ = std::make_unique<PlayerNavigateControl>(container_, playerControlHeight_,
                                                   renderService_ ? &renderService_->player() : nullptr,
                                                   Media::XAudio2Service::get());
    bar_->setPreviewArea(canvas_.get());
    bar_->previousSectionAction = [] { Edit::EditCommand::moveCursorToPrevSection(); };
    bar_->nextSectionAction = [] { Edit::EditCommand::moveCursorToNextSection(); };
    bar_->moveTimeDialogAction = [] { Edit::EditCommand::showMoveTimeDialog(); };
    container_.updateChildLayout();
    // Without an event service the constructor ends here: no listeners, and no anchor pictures
    // either, so clippingIcon and cameraIcon return null.
    if (eventService == nullptr) return;
    // Listeners hold only a weak reference, which does not prolong the panel's life. Two checks
    // follow from that: lock() fails once self_ is destroyed, and the pointer inside is null as
    // soon as the destructor has begun. Each listener has to test the result of alive() before
    // using it.
    const std::weak_ptr<PreviewEditComponent*> weak = self_;
    auto alive = [weak]() -> PreviewEditComponent* {
        const auto self = weak.lock();
        return self ? *self : nullptr;
    };
    eventService->cursorFrameListeners.add([alive](int frame) {
        if (PreviewEditComponent* self = alive()) self->refresh(frame);
    });
    // Whatever an edit changed that the frame shows asks for the frame again.
    eventService->editListeners.add([alive](Edit::Refresh kinds, const Edit::UpdateSection& scope) {
        PreviewEditComponent* self = alive();
        if (self == nullptr) return;
        using Edit::Refresh;
        if (any(kinds, Refresh::Object | Refresh::Scene | Refresh::Focus)) self->refresh();
        // One edit can carry both kinds of flags. Then the frame at the scene's cursor is asked
        // for first and the scope's frame second, and wantedFrame_ ends up as the second.
        if (any(kinds, Refresh::Cursor)) self->refresh(scope.cursorFrame());
    });
    eventService->settingSectionListeners.add([alive](int) {
        if (PreviewEditComponent* self = alive()) self->refresh();
    });
    // The anchors' selected look follows the selection: a repaint, no render.
    eventService->selectionListeners.add([alive] {
        if (PreviewEditComponent* self = alive(); self && self->shown()) self->repaintCanvas();
    });
    eventService->renderResultListeners.add([alive](int type, int value) {
        if (PreviewEditComponent* self = alive()) self->onRenderResult(type, value);
    });
    makeAnchorPictures();
}

// The button pictures are made here, on the UI thread: the anchor pass only
// hands them on (through the edit layer's host).
void PreviewEditComponent::makeAnchorPictures() {
    if (editService == nullptr || renderService_ == nullptr) return;
    Window::WindowService* windows = Window::WindowService::get();
    if (windows == nullptr) return;
    // All or nothing: if one lookup throws, both arrays go back to null, so callers don't get a
    // mixed set. The arrays keep addresses of the window service's bitmaps, not copies.
    try {
        clipIcons_[0] = &windows->bitmaps.get(Window::StyleBitmapList::ClipOff);
        clipIcons_[1] = &windows->bitmaps.get(Window::StyleBitmapList::Clip);
        cameraIcons_[0] = &windows->bitmaps.get(Window::StyleBitmapList::Camera);
        cameraIcons_[1] = &windows->bitmaps.get(Window::StyleBitmapList::CameraOff);
        cameraIcons_[2] = &windows->bitmaps.get(Window::StyleBitmapList::CameraOn);
    } catch (const std::exception& e) {
        clipIcons_ = {};
        cameraIcons_ = {};
        System::Log::warn("Component::PreviewEditComponent", "no clipping or camera view pictures: %s", e.what());
    }
}

PreviewEditComponent::~PreviewEditComponent() {
    *self_ = nullptr;
    // The hand-over callback reaches this panel: none may run once it is gone.
    if (renderService_ != nullptr) {
        // Cancel first, so that the wait covers just the work already under way. This runs in the
        // destructor's body, while the mutexes, the slots and previewFrames_ still exist for a
        // handOver that is finishing.
        renderService_->video().cancelRendering(Render::kRenderPreview);
        renderService_->video().waitAll();
    }
}

void PreviewEditComponent::procPaint() {
    if (!shown() || target == nullptr) return;
    // The scope takes the panel's rectangle in window coordinates; the fill below then counts from
    // the panel's own corner, hence 0, 0. The background goes first because the canvas and the bar
    // are drawn over it.
    const DrawScope scope(*this, clientRect.x, clientRect.y, clientRect.x + clientRect.w, clientRect.y + clientRect.h,
                          true);
    if (Window::WindowService* service = Window::WindowService::get())
        fillRectangle(0, 0, clientRect.w, clientRect.h, service->brushes.get(Window::StyleBrushList::Background));
    canvas_->procPaint();
    bar_->procPaint();
}

void PreviewEditComponent::procMove() {
    WindowClientRenderTarget::procMove();
    // container_ was built with the address of clientRect, so this layout reads the rectangle as
    // the base class has left it. Keep the base call ahead of it.
    container_.updateChildLayout();
}

void PreviewEditComponent::procMouseWheel(int32_t, int32_t, int32_t delta) {
    if (editService == nullptr || !editService->currentScene()) return;
    // Up goes back a frame; the edit service clamps to the scene and announces the cursor.
    const int32_t step = delta > 0 ? -1 : 1;
    // Only the sign of delta counts, so each wheel event moves one frame however far the wheel
    // turned: at frame 50, a delta of 120 asks for 49 and a delta of -120 for 51.
    editService->setCursorFrame(editService->currentScene()->cursorFrame + step);
}

// Builds the menu anew for each click. The selection is settled first, because the entries offered
// further down depend on whether scene->selection is empty.
void PreviewEditComponent::procContextMenu(int32_t x, int32_t y) {
    if (editService == nullptr || !editService->currentScene()) return;
    const std::shared_ptr<Edit::Scene> scene = editService->currentScene();
    PreviewVideoControl& canvas = canvas_->canvas();
    // The object named by the anchor under the pointer becomes selected.
    const bool ctrl = (Platform::window::getKeyState(Platform::window::kVkControl) & 0x8000) != 0;
    // x and y count from the panel's corner. Adding clientRect makes them window coordinates, and
    // taking off the canvas's corner makes them canvas coordinates: with clientRect.x 10, x 50 and
    // fullRect.x 20 the result is 40.
    const float cx = static_cast<float>(clientRect.x + x - canvas.fullRect.x);
    const float cy = static_cast<float>(clientRect.y + y - canvas.fullRect.y);
    if (const Anchor::AnchorItem* hit = canvas.hitTestAnchor(cx, cy); hit != nullptr && !ctrl) {
        // A current-value anchor carries the object itself. Another anchor with an id up to
        // 99999999 is traced to its object's anchor by findObjectAnchor; a larger id names no
        // object, and the selection stays.
        const Anchor::AnchorItem* named = hit->id == Anchor::AnchorItem::kCurrentValue ? hit
                                          : hit->id <= 99999999                        ? canvas.findObjectAnchor(*hit)
                                                                                       : nullptr;
        if (named != nullptr && named->object)
            editService->clickSelectObject(&canvas, named->object,
                                           editService->settings().clickAnchorObjectSelectGroup != 0);
    }
    Window::PopupMenu menu;
    // Only sets the mark, for items just inserted; it does not clear one that is there.
    const auto check = [](const Window::BaseMenu::Item& item, bool on) {
        if (on) Platform::window::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
    };
    if (scene->selection.objects.empty()) {
        CommandTable::addToMenu(menu, CommandTable::Paste);
        menu.insertSeparator();
    } else {
        for (const CommandTable::Id id :
             {CommandTable::Cut, CommandTable::Copy, CommandTable::Paste, CommandTable::Delete})
            CommandTable::addToMenu(menu, id);
        menu.insertSeparator();
        // Only the frame is filled in: the midpoint commands get the cursor frame, not the place
        // that was clicked.
        CommandTable::Place cursor;
        cursor.frame = scene->cursorFrame;
        CommandTable::addToMenu(menu, CommandTable::AddMidpoint, cursor);
        CommandTable::addToMenu(menu, CommandTable::DeleteMidpoint, cursor);
        menu.insertSeparator();
        CommandTable::addToMenu(menu, CommandTable::Group);
        CommandTable::addToMenu(menu, CommandTable::Ungroup);
        menu.insertSeparator();
    }
    // These entries are left out altogether when there is no render service.
    if (renderService_ != nullptr) {
        for (const CommandTable::Id id :
             {CommandTable::CameraGrid, CommandTable::CameraFreeView, CommandTable::VisibleClippingObject})
            CommandTable::addToMenu(menu, id);
        menu.insertSeparator();
        CommandTable::addToMenu(menu, CommandTable::CopyImage);
        CommandTable::addToMenu(menu, CommandTable::CopyImageTransparent);
        menu.insertSeparator();
    }
    {
        Window::BaseMenu zoom(menu, L"拡大表示");
        canvas_->addZoomMenu(zoom);
    }
    menu.insertSeparator();
    {
        Window::BaseMenu options(menu, L"オプション");
        options.insertItem(L"グリッド(カメラ制御)の設定", [this] { editCameraGrid(); });
        options.insertSeparator();
        Edit::EditService::Settings& settings = editService->settings();
        // The last two entries change what the frame shows, so choosing them asks for it again;
        // the other four just store the new value. The pointers lead into the edit service's
        // settings, not into this function's locals.
        const struct {
            const wchar_t* label;
            int32_t* value;
            bool refreshes;
        } switches[] = {
            {L"シングルクリックでオブジェクトをフォーカス(プレビュー)", &settings.singleClickFocusAnchorObject, false},
            {L"クリック時にオブジェクトのグループを選択(プレビュー)", &settings.clickAnchorObjectSelectGroup, false},
            {L"オブジェクトのスナップ(プレビュー)", &settings.anchorObjectMoveSnap, false},
            {L"マウスホバー時に対象以外のアンカーを非表示", &settings.mouseHoverHideOtherAnchor, false},
            {L"オブジェクトの移動軌跡に点を表示", &settings.displayObjectMovePoint, true},
            {L"区間のアンカー表示をオブジェクトの中心位置にする", &settings.displayObjectCenterAnchor, true},
        };
        for (const auto& s : switches) {
            // Copied out of the array so that the callback holds its own values and does not refer
            // to a local of this function.
            int32_t* value = s.value;
            const bool refreshes = s.refreshes;
            check(options.insertItem(s.label,
                                     [this, value, refreshes] {
                                         *value = *value != 0 ? 0 : 1;
                                         if (refreshes) refresh();
                                     }),
                  *value != 0);
        }
    }
    menu.insertSeparator();
    addClientMenu(menu);
    menu.show();
}

void PreviewEditComponent::editCameraGrid() {
    if (renderService_ == nullptr) return;
    Render::RenderVideoWorker& video = renderService_->video();
    // The fields are copies of the worker's values. When the dialog returns false they are
    // dropped, and the grid stays as it was.
    Dialog::GridCameraDialog::Field step{L"表示間隔", video.cameraGridStep, 1, 10000};
    Dialog::GridCameraDialog::Field range{L"表示範囲", video.cameraGridRange, 10, 100000};
    if (!Dialog::GridCameraDialog(L"グリッド(カメラ制御)の設定").open(step, range)) return;
    video.cameraGridStep = step.value;
    video.cameraGridRange = range.value;
    // Announcing the cursor frame again draws the preview with the new grid.
    if (editService != nullptr) editService->updateCursorFrame();
}

namespace {

// Returns the extension in lower case without its dot, or an empty string. "C:\a.b\Clip.MP4" gives
// "mp4"; "C:\a.b\clip" gives nothing, because its last dot lies before the last slash and belongs
// to a folder.
std::wstring lowerExtension(const std::wstring& path) {
    const size_t dot = path.find_last_of(L'.');
    const size_t slash = path.find_last_of(L"/\\");
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
    std::wstring extension = path.substr(dot + 1);
    for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
    return extension;
}

}  // namespace

// The panel's own three extensions are decided by name alone and work without an effect service;
// other files are offered only if that service supports them. An empty result makes procDragOver
// refuse the drag.
std::wstring PreviewEditComponent::dropToolTip(const std::wstring& path) {
    const std::wstring extension = lowerExtension(path);
    if (extension == L"vln2") return L"言語ファイルを設定";
    if (extension == L"vpj2") return L"プロジェクトを開く";
    if (extension == L"object") return L"レイヤーに追加";
    const Effect::EffectService* effects = Effect::EffectService::get();
    if (effects != nullptr && effects->isSupportedFile(path)) return L"レイヤーに追加";
    return {};
}

bool PreviewEditComponent::procDragOver(int32_t, int32_t, Window::DropFiles& files) {
    if (files.files.empty()) return false;
    // Only the first file decides whether the drag is accepted; procDrop looks at the others when
    // they are dropped.
    const std::wstring tip = dropToolTip(files.files.front());
    if (tip.empty()) return false;
    Window::ToolTips::showAtCursor(tip.c_str());
    return true;
}

// The loop has no bound of its own; it ends at layerCount() at the latest, so the result may be
// one past the last layer. With displayLayer 2 and objects under the cursor on layers 2 and 3 it
// gives 4. A negative displayLayer counts as 0.
int32_t PreviewEditComponent::dropLayer(const Edit::Scene& scene) {
    for (int32_t layer = std::max(scene.displayLayer, 0);; ++layer) {
        if (layer >= scene.layerCount()) return layer;
        bool covered = false;
        // Both ends belong to the object: one from 10 to 20 still covers a cursor at 20.
        for (const std::shared_ptr<Edit::Object>& object : scene.getLayer(layer).objects)
            if (object->start <= scene.cursorFrame && object->end >= scene.cursorFrame) covered = true;
        if (!covered) return layer;
    }
}

bool PreviewEditComponent::procDrop(int32_t, int32_t, Window::DropFiles& files) {
    Window::ToolTips::hide();
    if (files.files.empty() || editService == nullptr || !editService->currentScene()) return false;
    const std::wstring& first = files.files.front();
    const std::wstring extension = lowerExtension(first);
    // A language file or a project is recognised by the first file only, and the rest of the drop
    // is then ignored.
    if (extension == L"vln2") {
        if (Translate::TranslateService* translate = Translate::TranslateService::get())
            translate->registerLanguageFile(first);
        return true;
    }
    if (extension == L"vpj2") return editService->loadProject(first, true, true);
    const std::shared_ptr<Edit::Scene> scene = editService->currentScene();
    int32_t layer = dropLayer(*scene);
    // Read once, so all files of the drop start at the same frame while the layer goes up by one
    // for each: three files from layer 4 go to 4, 5 and 6.
    const int32_t frame = scene->cursorFrame;
    for (const std::wstring& file : files.files) {
        if (lowerExtension(file) == L"object") {
            (void)Edit::EditCommand::loadObject(file, layer, frame);
        } else {
            const Effect::EffectService* effects = Effect::EffectService::get();
            const std::wstring effect = effects != nullptr ? effects->getInputEffectForFile(file) : std::wstring();
            // An unsupported file ends the drop with an error; files handled before it keep their
            // objects.
            if (effect.empty()) {
                Edit::Project::postError(L"このファイルには対応していません");
                return false;
            }
            (void)Edit::EditCommand::createObject(effect, layer, frame, Edit::EditCommand::passFile(file));
        }
        ++layer;
    }
    return true;
}

void PreviewEditComponent::refresh() {
    if (editService == nullptr || !editService->currentScene()) return;
    refresh(editService->currentScene()->cursorFrame);
}

// Layers are walked in order and those with no video object at the frame add nothing, so two
// results can be compared with ==. The raw pointers serve for that comparison only: the shared
// pointers are released here, so don't dereference them later.
const std::vector<const Edit::Object*>& PreviewEditComponent::objectsAt(
    int32_t frame, std::vector<const Edit::Object*>& objects) const {
    objects.clear();
    if (editService == nullptr || !editService->currentScene()) return objects;
    const Edit::Scene& scene = *editService->currentScene();
    for (int32_t layer = 0; layer < scene.layerCount(); ++layer)
        if (const std::shared_ptr<Edit::Object> object =
                scene.findLayerObject(layer, frame, Effect::EffectBase::kVideo))
            objects.push_back(object.get());
    return objects;
}

void PreviewEditComponent::refresh(int32_t frame) {
    if (renderService_ == nullptr || editService == nullptr || !editService->currentScene()) return;
    if (editService->currentScene()->playing || !shown()) return;
    // The picture shown stays until the frame asked for is drawn, also when
    // that frame shows other objects (a clip that takes a while to open, a
    // project just opened): on a busy machine that may take seconds, and an
    // empty preview meanwhile shows nothing of where the user is.
    wantedFrame_ = frame;
    // The callback holds a bare this and runs on the render thread. What keeps it valid is the
    // destructor, which cancels and waits for this same task type.
    renderService_->video().requestRenderingFrame(Render::kRenderPreview, frame,
                                                  [this](int32_t done, Media::RenderBuffer& buffer,
                                                         Anchor::AnchorList* anchors) {
                                                      handOver(done, buffer, anchors);
                                                  });
}

void PreviewEditComponent::handOver(int32_t frame, Media::RenderBuffer& buffer, Anchor::AnchorList* anchors) {
    // At the frame's own size: the canvas zooms and scrolls it as it stands.
    std::shared_ptr<Media::FrameReadBack> readBack =
        buffer.texture ? previewFrames_.submit(buffer, 0, 0) : std::shared_ptr<Media::FrameReadBack>();
    {
        // The read-back and its size change under one lock, so the UI thread can't pair a picture
        // with another frame's size. The read-back was submitted before locking, to keep this
        // section short.
        Platform::os::MutexLock lock(frameMutex_);
        pendingFrame_ = std::move(readBack);
        pendingWidth_ = buffer.width;
        pendingHeight_ = buffer.height;
    }
    {
        Platform::os::MutexLock lock(anchorMutex_);
        // Anchors the UI thread has not taken yet are dropped: the newest frame wins.
        pendingAnchors_.clear();
        // Swapping moves the worker's anchors over without copying them and leaves it the emptied
        // list.
        if (anchors != nullptr) anchors->swap(pendingAnchors_);
        // Set even when no anchors came, so that the UI thread replaces the old frame's anchors
        // with an empty list.
        anchorsPending_ = true;
    }
    (void)Event::postEventCommand(Event::EventCommandType::RenderPreview, frame);
}

void PreviewEditComponent::onRenderResult(int32_t type, int32_t value) {
    if (!shown()) return;
    // For a preview the value is the frame number. A playback result that arrives after the scene
    // has stopped is dropped, so it can't cover the preview.
    if (type == Render::kRenderPreview)
        takePreviewFrame(value);
    else if (type == Render::kRenderPlayback && editService != nullptr && editService->currentScene() &&
             editService->currentScene()->playing)
        takePlayerFrame();
}

void PreviewEditComponent::takePreviewFrame(int32_t frame) {
    // Kept in a vector of its own, since the check below needs both results at once. With 120
    // wanted and 118 finished, 118 is shown if both frames have the same objects; otherwise the
    // slots are left as they are.
    objectsAt(frame, objectsAtFrame_);
    // A frame finished after another was asked for shows only when it shows
    // the same objects: never another clip's picture while that one is drawn.
    if (frame != wantedFrame_ && wantedFrame_ >= 0 && objectsAtFrame_ != objectsAt(wantedFrame_, objectsAtWanted_))
        return;
    {
        // The newest frame handed over is shown, whichever result this is.
        Platform::os::MutexLock lock(frameMutex_);
        // Stays default-constructed when there is no read-back or rows() throws, and setPixels is
        // still called with it. The lock is held until then, so handOver can't replace the
        // read-back while its rows are in use.
        Media::FrameReadBack::Rows rows;
        if (pendingFrame_) {
            try {
                rows = pendingFrame_->rows();
            } catch (const std::exception& e) {
                System::Log::error("Component::PreviewEditComponent", "frame %d: %s", frame, e.what());
            }
        }
        canvas_->setPixels(rows.data, rows.pitch, pendingWidth_, rows.height, pendingWidth_, pendingHeight_);
    }
    {
        Platform::os::MutexLock lock(anchorMutex_);
        // A second result without a new hand-over finds the flag off and leaves the canvas's
        // anchors alone; without the flag it would swap in an empty list.
        if (anchorsPending_) {
            pendingAnchors_.swap(canvas_->anchors());
            pendingAnchors_.clear();
            anchorsPending_ = false;
        }
    }
    // Has to follow the swap and setPixels, as it lays out the anchors just taken.
    canvas_->canvas().layoutAnchors();
    repaintCanvas();
    tellShownSize();
    // Where the frame landed on the screen, for whoever watches the log.
    const PreviewControl::Placement at = canvas_->framePlacement();
    // The placement is relative to the canvas, so its corner is added before the conversion to the
    // screen. Without a window service the log shows window coordinates.
    Platform::window::Point corner{canvas_->fullRect.x + at.left, canvas_->fullRect.y + at.top};
    if (Window::WindowService* service = Window::WindowService::get())
        (void)Platform::window::clientToScreen(service->window, corner);
    System::Log::verbose("Component::PreviewEditComponent", "frame %d shown at %d,%d %dx%d on the screen", frame,
                         corner.x, corner.y, at.right - at.left, at.bottom - at.top);
}

// When no frame or no rows are to be had, the canvas keeps its last pixels, but the anchors are
// still cleared and the canvas repainted. The local named shown hides the method shown() inside
// its block.
void PreviewEditComponent::takePlayerFrame() {
    if (renderService_ == nullptr) return;
    // Handed over by the player, whose frame queue is not held meanwhile.
    if (const auto shown = renderService_->player().presentedFrame()) {
        if (const Media::FrameReadBack::Rows rows = shown->rows(); rows.data != nullptr)
            canvas_->setPixels(rows.data, rows.pitch, shown->width, rows.height, shown->frameWidth, shown->frameHeight);
    }
    tellShownSize();
    // Anchors are not shown during playback; the layout has to run again after clearing, or it
    // would still describe the old ones.
    canvas_->anchors().clear();
    canvas_->canvas().layoutAnchors();
    repaintCanvas();
}

void PreviewEditComponent::tellShownSize() {
    if (renderService_ == nullptr) return;
    uint32_t width = 0, height = 0;
    canvas_->shownSize(width, height);
    renderService_->player().setShownSize(width, height);
}

void PreviewEditComponent::repaintCanvas() {
    if (!shown() || target == nullptr) return;
    if (canvas_->paintsOpaque()) {
        canvas_->procPaint();
        return;
    }
    // The see-through colour around the frame goes over the panel's
    // background, never over the canvas's last picture.
    const Window::MouseRect& r = canvas_->visibleRect;
    Window::WindowService* service = Window::WindowService::get();
    // An empty visible rectangle leaves nothing to draw.
    if (r.w <= 0 || r.h <= 0 || service == nullptr) return;
    // Limits drawing to the visible part of the canvas, so the background fill does not reach the
    // player bar.
    const DrawScope clip(*this, r.x, r.y, r.x + r.w, r.y + r.h, true);
    fillRectangle(0, 0, r.w, r.h, service->brushes.get(Window::StyleBrushList::Background));
    canvas_->procPaint();
}

}  // namespace Component
