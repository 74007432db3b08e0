#include "ui/menus/CommandTable.h"

#include <algorithm>
#include <memory>

#include "core/EventService.h"
#include "edit/EditCommandTargets.h"
#include "edit/EditGesture.h"
#include "edit/EditService.h"
#include "edit/Layer.h"
#include "edit/Object.h"
#include "edit/ObjectCreateCommands.h"
#include "edit/ObjectFlagCommands.h"
#include "edit/ObjectSectionCommands.h"
#include "edit/ObjectSplitCommands.h"
#include "edit/Scene.h"
#include "edit/SceneLayer.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "platform/window/KeyMap.h"
#include "platform/window/Menu.h"
#include "plugin/InputService.h"
#include "render/RenderService.h"
#include "render/RenderTaskType.h"
#include "render/RenderVideoWorker.h"
#include "render/cache/CacheService.h"
#include "ui/framework/WindowMenuManager.h"
#include "ui/framework/WindowMouseService.h"
#include "ui/dialogs/ObjectAliasSave.h"

namespace Menu {

namespace {

namespace EC = Edit::EditCommand;
using Place = CommandTable::Place;

constexpr int32_t kCtrlX = 0x4058;
constexpr int32_t kCtrlC = 0x4043;
constexpr int32_t kCtrlV = 0x4056;
constexpr int32_t kDelete = 0x2E;
constexpr int32_t kS = 0x53;
constexpr int32_t kCtrlD = 0x4044;
constexpr int32_t kP = 0x50;
constexpr int32_t kRight = 0x27;
constexpr int32_t kLeft = 0x25;
constexpr int32_t kHome = 0x24;
constexpr int32_t kEnd = 0x23;
constexpr int32_t kDown = 0x28;
constexpr int32_t kUp = 0x26;
constexpr int32_t kCtrlZ = 0x405A;
constexpr int32_t kCtrlShiftZ = 0x605A;
constexpr int32_t kTab = 0x09;
constexpr int32_t kPeriod = 0xBE;  // VK_OEM_PERIOD
constexpr int32_t kComma = 0xBC;   // VK_OEM_COMMA
constexpr int32_t kF5 = 0x74;
// Image formats of the frame copied to the clipboard.
constexpr int32_t kOpaqueImage = 88;       // B8G8R8X8
constexpr int32_t kTransparentImage = 87;  // B8G8R8A8
constexpr int32_t kOpenBracket = 0xDB;   // VK_OEM_4
constexpr int32_t kCloseBracket = 0xDD;  // VK_OEM_6
constexpr int32_t kCtrlG = 0x4047;
constexpr int32_t kCtrlShiftG = 0x6047;

const Edit::Scene* currentScene() {
    const Edit::EditService* edit = Edit::EditService::instance();
    return edit && edit->currentScene() ? edit->currentScene().get() : nullptr;
}

// The selection, or the focus object while it lies on a layer.
bool targetsExist(const Place&) {
    const Edit::Scene* scene = currentScene();
    return scene && !EC::getTargets(*scene).empty();
}

// Moves the cursor to the frame the function gives for the current scene;
// the edit service holds it to the scene and tells the cursor listeners.
void moveCursor(int32_t (*to)(const Edit::Scene& scene)) {
    Edit::EditService* edit = Edit::EditService::instance();
    if (!edit || !edit->currentScene()) return;
    edit->setCursorFrame(to(*edit->currentScene()));
}

// Renders the frame at the cursor and puts it on the clipboard in the format.
void copyImage(int32_t format) {
    Render::RenderService* render = Render::RenderService::get();
    const Edit::Scene* scene = currentScene();
    if (!render || !scene) return;
    render->video().requestRenderingFrame(Render::kRenderExport, scene->cursorFrame,
                                          [format](int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList*) {
                                              Edit::EditService::copyFrameImage(format, buffer);
                                          });
}

// Makes the object the focus object; the focus listeners hear of it only
// when the focus changes.
void setFocusObject(const std::shared_ptr<Edit::Object>& object) {
    if (Edit::EditService* edit = Edit::EditService::instance()) edit->setFocusObject(object);
}

// Focuses the next object under the cursor, layer by layer from the one
// after the focus object's (when the cursor lies on it), wrapping at the last.
void focusObjectAtCursor() {
    const Edit::Scene* scene = currentScene();
    if (!scene) return;
    const int32_t count = std::min(scene->lastUsedLayer, scene->layerCount() - 1) + 1;
    if (count <= 0) return;
    const int32_t cursor = scene->cursorFrame;
    const Edit::Object* focus = scene->focusObject.get();
    int32_t first = 0;
    if (focus && focus->layer >= 0 && focus->start <= cursor && cursor <= focus->end) first = focus->layer + 1;
    for (int32_t i = 0; i < count; ++i) {
        const Edit::SceneLayer& layer = scene->getLayer((first + i) % count);
        const size_t at = layer.lowerBoundByEnd(cursor);
        if (at < layer.objects.size() && layer.objects[at]->start <= cursor) {
            setFocusObject(layer.objects[at]);
            return;
        }
    }
}

// Focuses the object after (step 1) or before (step -1) the focus object on
// its layer and moves the cursor to its start.
void focusNeighbour(int32_t step) {
    Edit::EditService* edit = Edit::EditService::instance();
    const Edit::Scene* scene = currentScene();
    if (!scene || !scene->focusObject || scene->focusObject->layer < 0) return;
    const Edit::Object& focus = *scene->focusObject;
    const Edit::SceneLayer& layer = scene->getLayer(focus.layer);
    std::shared_ptr<Edit::Object> next;
    if (step > 0) {
        const size_t at = layer.lowerBoundByEnd(focus.end + 1);
        if (at < layer.objects.size()) next = layer.objects[at];
    } else {
        const size_t at = layer.upperBoundByStart(focus.start - 1);
        if (at > 0 && at <= layer.objects.size()) next = layer.objects[at - 1];
    }
    if (!next) return;
    setFocusObject(next);
    edit->setCursorFrame(next->start);
}

// Empties the image and audio caches once their queued loads have run and
// the open files, and registers the scripts again, so that edited files take
// effect; the setting panels and the preview refresh when the scope closes.
void clearCaches() {
    (void)Edit::EditGesture::unrecorded(Edit::Refresh::Effects, [](Edit::UpdateSection&) {
        if (Cache::CacheService* caches = Cache::CacheService::get()) {
            caches->imageCache.store().clear();
            caches->audioCache.store().clear();
        }
        if (Plugin::InputService* input = Plugin::InputService::get()) input->clearFileCache();
        if (Effect::EffectService* effects = Effect::EffectService::get()) effects->registerScripts();
    });
}

// Sets the current scene's frame range; a negative end is left to the range's rules.
void setFrameRange(int32_t start, int32_t end) {
    Edit::EditService* edit = Edit::EditService::instance();
    if (edit && edit->currentScene()) edit->setFrameRange(start, end);
}

bool ctrlHeld(const Place&) {
    return (Platform::window::getKeyState(Platform::window::kVkControl) & 0x8000) != 0;
}

// Which objects a selection by the cursor takes.
enum class Around { All, FromCursor, ToCursor };

// Adds to the selection every object of an unlocked layer that the rule
// takes; with something selected, the selection keeps growing on the place's
// control while Ctrl stays down.
void selectObjects(Around around, const Place& place) {
    Edit::EditService* edit = Edit::EditService::instance();
    if (!edit || !edit->currentScene()) return;
    const Edit::Scene& scene = *edit->currentScene();
    const int32_t cursor = scene.cursorFrame;
    for (int32_t layer = 0; layer <= scene.lastUsedLayer && layer < scene.layerCount(); ++layer) {
        const Edit::SceneLayer& slot = scene.getLayer(layer);
        if (slot.layer && slot.layer->lock) continue;
        for (const auto& o : slot.objects) {
            if (o->selected || o->layer != layer) continue;
            if ((around == Around::FromCursor && o->start < cursor) || (around == Around::ToCursor && o->end > cursor))
                continue;
            edit->addSelectObject(o, false);
        }
    }
    if (scene.selection.objects.empty()) return;
    if (Window::WindowMouseService* router = Window::WindowMouseService::get();
        router != nullptr && place.control != nullptr && router->keyHoldTarget == nullptr) {
        router->keyHoldTarget = place.control;
        router->keyHoldKey = Platform::window::kVkControl;
    }
    if (Event::EventService* events = Event::EventService::get()) events->selectionListeners.call();
}

Undo::UndoService* undoService() { return Undo::UndoService::get(); }

// The frame the command acts at: the place's, else the cursor's.
int32_t frameOf(const Edit::Scene& scene, const CommandTable::Place& place) {
    return place.frame ? *place.frame : scene.cursorFrame;
}

constexpr CommandTable::Command kCommands[CommandTable::Count] = {
    {CommandTable::NextFrame, L"次のフレームに移動", nullptr, kRight, nullptr,
     [](const Place&) { moveCursor([](const Edit::Scene& s) { return s.cursorFrame + 1; }); }},
    {CommandTable::PreviousFrame, L"前のフレームに移動", nullptr, kLeft, nullptr,
     [](const Place&) { moveCursor([](const Edit::Scene& s) { return s.cursorFrame - 1; }); }},
    {CommandTable::NextSection, L"次のセクションに移動", nullptr, kDown, nullptr, [](const Place&) { EC::moveCursorToNextSection(); }},
    {CommandTable::PreviousSection, L"前のセクションに移動", nullptr, kUp, nullptr, [](const Place&) { EC::moveCursorToPrevSection(); }},
    {CommandTable::FirstFrame, L"先頭のフレームに移動", nullptr, kHome, nullptr,
     [](const Place&) { moveCursor([](const Edit::Scene&) { return 0; }); }},
    {CommandTable::LastFrame, L"最後のフレームに移動", nullptr, kEnd, nullptr,
     [](const Place&) { moveCursor([](const Edit::Scene& s) { return std::max(s.length, 0); }); }},
    {CommandTable::MoveToTime, L"指定時間に移動", nullptr, 0, nullptr, [](const Place&) { EC::showMoveTimeDialog(); }},
    {CommandTable::Cut, L"オブジェクトを切り取り", L"切り取り", kCtrlX, &targetsExist, [](const Place&) { EC::cutObject(); }},
    {CommandTable::Copy, L"オブジェクトをコピー", L"コピー", kCtrlC, &targetsExist, [](const Place&) { EC::copyObject(); }},
    {CommandTable::Paste, L"オブジェクトを貼り付け", L"貼り付け", kCtrlV,
     [](const Place&) { return Edit::EditService::instance() && EC::canPaste(); },
     [](const Place& place) {
         if (place.layer && place.frame)
             EC::pasteObject(*place.layer, *place.frame);
         else
             EC::pasteObject();
     }},
    {CommandTable::Delete, L"オブジェクトを削除", L"削除", kDelete, &targetsExist, [](const Place&) { EC::deleteObject(); }},
    {CommandTable::Split, L"オブジェクトを分割", L"分割", kS,
     [](const Place& place) {
         const Edit::Scene* scene = currentScene();
         if (!scene) return false;
         for (const auto& o : EC::getTargets(*scene))
             if (EC::canSplitAt(*o, frameOf(*scene, place))) return true;
         return false;
     },
     [](const Place& place) {
         if (const Edit::Scene* scene = currentScene()) EC::splitObject(frameOf(*scene, place));
     }},
    {CommandTable::Duplicate, L"オブジェクトを複製", nullptr, kCtrlD, &targetsExist, [](const Place&) { EC::duplicateObject(); }},
    {CommandTable::ChangeLength, L"オブジェクトの長さを変更", L"長さを変更", 0, &targetsExist, [](const Place&) { EC::changeObjectLength(); }},
    {CommandTable::CopyImage, L"クリップボードにイメージをコピー", L"クリップボードにイメージをコピー", 0, nullptr,
     [](const Place&) { copyImage(kOpaqueImage); }},
    {CommandTable::CopyImageTransparent, L"クリップボードにイメージをコピー(背景透過)", L"クリップボードにイメージをコピー(背景透過)", 0, nullptr,
     [](const Place&) { copyImage(kTransparentImage); }},
    {CommandTable::AdjustLayerRange, nullptr, L"対象レイヤー範囲を調整", 0,
     [](const Place&) {
         const Edit::Scene* scene = currentScene();
         return scene && EC::canAdjustTargetLayerRange(*scene);
     },
     [](const Place&) { EC::adjustTargetLayerRange(); }},
    {CommandTable::AddMidpoint, L"オブジェクトの中間点を追加", L"中間点を追加", kP,
     [](const Place& place) {
         const Edit::Scene* scene = currentScene();
         if (!scene) return false;
         if (place.onRows) return place.object && place.object->hasMultiFrameSection(frameOf(*scene, place));
         return EC::canCreateSectionAt(*scene, frameOf(*scene, place));
     },
     [](const Place& place) {
         const Edit::Scene* scene = currentScene();
         if (!scene) return;
         if (place.onRows)
             EC::createSection(place.object, frameOf(*scene, place));
         else
             EC::createSection(frameOf(*scene, place));
     }},
    {CommandTable::DeleteMidpoint, L"オブジェクトの中間点を削除", L"中間点を削除", 0,
     [](const Place& place) {
         const Edit::Scene* scene = currentScene();
         if (!scene) return false;
         if (place.onRows)
             return place.object && place.midpoint > 0 && place.midpoint <= int32_t(place.object->midpoints.size());
         return EC::canDeleteSectionAt(*scene, frameOf(*scene, place));
     },
     [](const Place& place) {
         const Edit::Scene* scene = currentScene();
         if (!scene) return;
         if (place.onRows)
             EC::deleteSection(place.object, place.midpoint);
         else
             EC::deleteSection(frameOf(*scene, place));
     }},
    {CommandTable::Group, L"オブジェクトのグループ化", L"グループ化", kCtrlG,
     [](const Place&) {
         const Edit::Scene* scene = currentScene();
         return scene && scene->selection.objects.size() >= 2;
     },
     [](const Place&) { EC::setGroup(); }},
    {CommandTable::Ungroup, L"オブジェクトのグループ解除", L"グループ解除", kCtrlShiftG,
     [](const Place&) {
         const Edit::Scene* scene = currentScene();
         return scene && EC::canClearGroup(*scene);
     },
     [](const Place&) { EC::clearGroup(); }},
    // All targets take the opposite of the first target's state.
    {CommandTable::ShowHide, L"オブジェクトの表示・非表示", nullptr, 0, &targetsExist,
     [](const Place&) {
         const Edit::Scene* scene = currentScene();
         if (!scene) return;
         const auto targets = EC::getTargets(*scene);
         if (targets.empty() || targets.front()->effects.empty()) return;
         EC::setEnableObject(targets, targets.front()->effects.front()->disabled != 0);
     }},
    // Offered while Ctrl is held, which keeps the selection growing.
    {CommandTable::SelectAllObjects, nullptr, L"全てのオブジェクトを選択", 0, &ctrlHeld,
     [](const Place& place) { selectObjects(Around::All, place); }},
    {CommandTable::SelectObjectsFromCursor, nullptr, L"現在のフレーム以降に開始するオブジェクトを選択", 0, &ctrlHeld,
     [](const Place& place) { selectObjects(Around::FromCursor, place); }},
    {CommandTable::SelectObjectsToCursor, nullptr, L"現在のフレーム以前に終了するオブジェクトを選択", 0, &ctrlHeld,
     [](const Place& place) { selectObjects(Around::ToCursor, place); }},
    {CommandTable::InsertEmptyFrame, nullptr, L"空のフレームを挿入", 0, nullptr,
     [](const Place& place) {
         if (const Edit::Scene* scene = currentScene()) EC::insertNullFrame(frameOf(*scene, place));
     }},
    // The clicked object with its frames, under a name and label asked for.
    {CommandTable::CreateAlias, nullptr, L"エイリアスを作成", 0, [](const Place& place) { return bool(place.object); },
     [](const Place& place) { (void)Dialog::saveObjectAlias(place.object, true); }},
    {CommandTable::FrameRangeStart, L"現在のフレームを選択開始フレームにする", nullptr, kOpenBracket, nullptr,
     [](const Place&) {
         if (const Edit::Scene* scene = currentScene()) setFrameRange(scene->cursorFrame, -1);
     }},
    {CommandTable::FrameRangeEnd, L"現在のフレームを選択終了フレームにする", nullptr, kCloseBracket, nullptr,
     [](const Place&) {
         if (const Edit::Scene* scene = currentScene()) setFrameRange(-1, scene->cursorFrame);
     }},
    {CommandTable::ClearFrameRange, L"フレーム範囲選択を解除", L"フレーム範囲選択を解除", 0,
     [](const Place&) {
         const Edit::Scene* scene = currentScene();
         return scene && scene->selectedStart >= 0 && scene->selectedEnd >= 0;
     },
     [](const Place&) { setFrameRange(-1, -1); }},
    {CommandTable::FocusAtCursor, L"現在のフレームのオブジェクトを選択", nullptr, kTab, nullptr, [](const Place&) { focusObjectAtCursor(); }},
    {CommandTable::FocusNext, L"次のオブジェクトを選択", nullptr, kPeriod, nullptr, [](const Place&) { focusNeighbour(1); }},
    {CommandTable::FocusPrevious, L"前のオブジェクトを選択", nullptr, kComma, nullptr, [](const Place&) { focusNeighbour(-1); }},
    // A key runs these without the menu's greying: undo and redo stop by
    // themselves at the ends of the history.
    {CommandTable::Undo, L"元に戻す", nullptr, kCtrlZ, [](const Place&) { return undoService() && undoService()->canUndo(); },
     [](const Place&) {
         if (Undo::UndoService* undo = undoService()) (void)undo->undo();
     }},
    {CommandTable::Redo, L"やり直し", nullptr, kCtrlShiftZ, [](const Place&) { return undoService() && undoService()->canRedo(); },
     [](const Place&) {
         if (Undo::UndoService* undo = undoService()) (void)undo->redo();
     }},
    {CommandTable::ClearCaches, L"キャッシュを破棄", nullptr, kF5, nullptr, [](const Place&) { clearCaches(); }},
};

// Each entry stands at its id.
constexpr bool inIdOrder() {
    for (int32_t i = 0; i < CommandTable::Count; ++i)
        if (kCommands[i].id != i) return false;
    return true;
}
static_assert(inIdOrder(), "the commands stand in the order of their ids");

void runCommand(const CommandTable::Command& command, const CommandTable::Place& place) {
    if (Edit::EditService::instance()) command.run(place);
}

}  // namespace

const CommandTable::Command& CommandTable::command(Id id) { return kCommands[id]; }

void CommandTable::run(Id id, const Place& place) { runCommand(command(id), place); }

void CommandTable::run(Id id) { run(id, Place{}); }

Window::BaseMenu::Item CommandTable::addToBar(Window::WindowMenuManager& bar, Window::BaseMenu& menu, Id id) {
    const Command& c = command(id);
    const Window::BaseMenu::Item item =
        menu.insertItem(c.barLabel ? c.barLabel : c.contextLabel, [&c] { runCommand(c, Place{}); });
    if (c.enabled) bar.setEnable(item, [&c] { return c.enabled(Place{}); });
    Window::WindowMenuManager::setShortcut(item, c.key);
    return item;
}

Window::BaseMenu::Item CommandTable::addToMenu(Window::BaseMenu& menu, Id id, const Place& place) {
    const Command& c = command(id);
    const Window::BaseMenu::Item item =
        menu.insertItem(c.contextLabel ? c.contextLabel : c.barLabel, [&c, place] { runCommand(c, place); });
    if (c.enabled && !c.enabled(place))
        Platform::window::enableMenuItem(item.menu, static_cast<uint32_t>(item.id), false);
    return item;
}

Window::BaseMenu::Item CommandTable::addToMenu(Window::BaseMenu& menu, Id id) { return addToMenu(menu, id, Place{}); }

}  // namespace Menu
