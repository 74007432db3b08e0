/*
 * Holds one fixed table of the editor's commands and builds menu items and direct calls from it.
 * Menu bar entries, context menu entries and calls by id all end in the same guarded runner, which
 * hands the table entry a place: the clicked object, layer, frame or control, as far as known.
 * Commands that act at a frame fall back to the cursor frame when the place has none. Greying is
 * decided by the menus and not by the runner, so an action must cope by itself with a scene or
 * target that is gone.
 */
#include "ui/menus/CommandTable.h"

#include <algorithm>
#include <memory>

#include "edit/CursorCommands.h"
#include "edit/EditCommandTargets.h"
#include "edit/EditGesture.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/ObjectCreateCommands.h"
#include "edit/ObjectFlagCommands.h"
#include "edit/ObjectSectionCommands.h"
#include "edit/ObjectSplitCommands.h"
#include "edit/Scene.h"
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
#include "ui/framework/Shortcut.h"
#include "ui/framework/WindowMenuManager.h"
#include "ui/framework/WindowMouseService.h"
#include "ui/dialogs/ObjectAliasSave.h"

namespace Menu {

namespace {

namespace EC = Edit::EditCommand;
using Place = CommandTable::Place;

namespace W = Platform::window;
using Window::Shortcut;

// Modifier bits that Shortcut::keyCode joins to a key. The same letter can stand twice in the
// table if the modifiers differ: Z with Ctrl undoes, Z with Ctrl and Shift redoes.
constexpr int32_t kCtrl = Shortcut::CtrlFlag;
constexpr int32_t kCtrlShift = Shortcut::CtrlFlag | Shortcut::ShiftFlag;
// Image formats of the frame copied to the clipboard.
constexpr int32_t kOpaqueImage = 88;       // B8G8R8X8
constexpr int32_t kTransparentImage = 87;  // B8G8R8A8

// Null when there is no edit service or no scene is open. The pointer is borrowed from the
// service, so each test and each action fetches it again instead of keeping it from one call to
// the next.
const Edit::Scene* currentScene() {
    const Edit::EditService* edit = Edit::EditService::instance();
    return edit && edit->currentScene() ? edit->currentScene().get() : nullptr;
}

// The selection, or the focus object while it lies on a layer.
bool targetsExist(const Place&) {
    // Serves as the enabled test of several commands. The place is ignored: what counts is the
    // target list of the scene, the same one that showing and hiding works on.
    const Edit::Scene* scene = currentScene();
    return scene && !EC::getTargets(*scene).empty();
}

// Renders the frame at the cursor and puts it on the clipboard in the format.
void copyImage(int32_t format) {
    // The service and the scene are both needed, one to render and one to give the cursor frame;
    // if either is missing, the clipboard is left as it was.
    Render::RenderService* render = Render::RenderService::get();
    const Edit::Scene* scene = currentScene();
    if (!render || !scene) return;
    // The format is captured by value, so the callback does not depend on this function's stack
    // and stays valid however late the finished buffer arrives.
    render->video().requestRenderingFrame(Render::kRenderExport, scene->cursorFrame,
                                          [format](int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList*) {
                                              Edit::EditService::copyFrameImage(format, buffer);
                                          });
}

// Empties the image and audio caches once their queued loads have run and
// the open files, and registers the scripts again, so that edited files take
// effect; the setting panels and the preview refresh when the scope closes.
void clearCaches() {
    (void)Edit::EditGesture::unrecorded(Edit::Refresh::Effects, [](Edit::UpdateSection&) {
        // Each service is looked up and tested on its own, so a missing one does not keep the
        // others from being refreshed. Old cache contents and open files go before the scripts are
        // registered again, all inside the one edit scope.
        if (Cache::CacheService* caches = Cache::CacheService::get()) {
            caches->imageCache.store().clear();
            caches->audioCache.store().clear();
        }
        if (Plugin::InputService* input = Plugin::InputService::get()) input->clearFileCache();
        if (Effect::EffectService* effects = Effect::EffectService::get()) effects->registerScripts();
    });
}

// The high bit of the key state means the key is down now; the low bit is only the toggle state. A
// state of 0x0001 therefore gives false and 0x8000 gives true.
bool ctrlHeld(const Place&) { return (W::getKeyState(W::kVkControl) & 0x8000) != 0; }

// Selects by the cursor; with something selected, the selection keeps
// growing on the place's control while Ctrl stays down.
void selectObjects(EC::CursorSpan span, const Place& place) {
    // When the selection call reports false, no key hold is set up either, so Ctrl keeps its
    // ordinary meaning.
    if (!EC::selectObjectsByCursor(span)) return;
    // The hold needs a control to go to, so a command run without one selects just once. A hold
    // that is already in place is kept, because replacing it would take the key away from the
    // control that has it.
    if (Window::WindowMouseService* router = Window::WindowMouseService::get();
        router != nullptr && place.control != nullptr && router->keyHoldTarget == nullptr) {
        router->keyHoldTarget = place.control;
        router->keyHoldKey = W::kVkControl;
    }
}

// A display switch of the preview goes to the opposite of its stored value.
template <EC::ViewSwitch which>
bool switchOn(const Place&) {
    // Being a template on the switch, this gives each switch a plain function whose address fits
    // the table. The same function draws the check mark and supplies the value the action negates,
    // so the two cannot disagree about what counts as on: any stored value but 0.
    return EC::getViewSwitch(which) != 0;
}

Undo::UndoService* undoService() { return Undo::UndoService::get(); }

// The frame the command acts at: the place's, else the cursor's.
int32_t frameOf(const Edit::Scene& scene, const CommandTable::Place& place) {
    // With the cursor at 40, a place with frame 120 gives 120 and a place without a frame gives
    // 40. Tests and actions both go through here, so a command is greyed for the same frame it
    // would act at.
    return place.frame ? *place.frame : scene.cursorFrame;
}

// Each row gives the id, the menu bar label, the context menu label, the key, the enabled test,
// the check test and the action. A null label makes the menus use the other one, so at least one
// must be set. A null enabled test leaves the item ungreyed, a null check test leaves it unmarked,
// and key 0 stands for no shortcut. The lambdas capture nothing; whatever varies comes from the
// place or the services.
constexpr CommandTable::Command kCommands[CommandTable::Count] = {
    {CommandTable::NextFrame, L"次のフレームに移動", nullptr, Shortcut::keyCode(W::kVkRight), nullptr, nullptr,
     [](const Place&) { EC::moveCursorByFrame(1); }},
    {CommandTable::PreviousFrame, L"前のフレームに移動", nullptr, Shortcut::keyCode(W::kVkLeft), nullptr, nullptr,
     [](const Place&) { EC::moveCursorByFrame(-1); }},
    {CommandTable::NextSection, L"次のセクションに移動", nullptr, Shortcut::keyCode(W::kVkDown), nullptr, nullptr,
     [](const Place&) { EC::moveCursorToNextSection(); }},
    {CommandTable::PreviousSection, L"前のセクションに移動", nullptr, Shortcut::keyCode(W::kVkUp), nullptr, nullptr,
     [](const Place&) { EC::moveCursorToPrevSection(); }},
    {CommandTable::FirstFrame, L"先頭のフレームに移動", nullptr, Shortcut::keyCode(W::kVkHome), nullptr, nullptr,
     [](const Place&) { EC::moveCursorToFirstFrame(); }},
    {CommandTable::LastFrame, L"最後のフレームに移動", nullptr, Shortcut::keyCode(W::kVkEnd), nullptr, nullptr,
     [](const Place&) { EC::moveCursorToLastFrame(); }},
    {CommandTable::MoveToTime, L"指定時間に移動", nullptr, 0, nullptr, nullptr, [](const Place&) { EC::showMoveTimeDialog(); }},
    {CommandTable::Cut, L"オブジェクトを切り取り", L"切り取り", Shortcut::keyCode(W::keyOf('X'), kCtrl), &targetsExist, nullptr,
     [](const Place&) { EC::cutObject(); }},
    {CommandTable::Copy, L"オブジェクトをコピー", L"コピー", Shortcut::keyCode(W::keyOf('C'), kCtrl), &targetsExist, nullptr,
     [](const Place&) { EC::copyObject(); }},
    {CommandTable::Paste, L"オブジェクトを貼り付け", L"貼り付け", Shortcut::keyCode(W::keyOf('V'), kCtrl),
     [](const Place&) { return Edit::EditService::instance() && EC::canPaste(); }, nullptr,
     [](const Place& place) {
         // Layer and frame are used only as a pair. A place with a frame but no layer pastes
         // through the form without arguments, and its frame is ignored.
         if (place.layer && place.frame)
             EC::pasteObject(*place.layer, *place.frame);
         else
             EC::pasteObject();
     }},
    {CommandTable::Delete, L"オブジェクトを削除", L"削除", Shortcut::keyCode(W::kVkDelete), &targetsExist, nullptr,
     [](const Place&) { EC::deleteObject(); }},
    {CommandTable::Split, L"オブジェクトを分割", L"分割", Shortcut::keyCode(W::keyOf('S')),
     [](const Place& place) {
         const Edit::Scene* scene = currentScene();
         if (!scene) return false;
         // One target that can be split at the frame is enough: with three targets of which only
         // the second can be split there, the command is offered. An empty target list gives
         // false.
         for (const auto& o : EC::getTargets(*scene))
             if (EC::canSplitAt(*o, frameOf(*scene, place))) return true;
         return false;
     },
     nullptr,
     [](const Place& place) {
         if (const Edit::Scene* scene = currentScene()) EC::splitObject(frameOf(*scene, place));
     }},
    {CommandTable::Duplicate, L"オブジェクトを複製", nullptr, Shortcut::keyCode(W::keyOf('D'), kCtrl), &targetsExist, nullptr,
     [](const Place&) { EC::duplicateObject(); }},
    {CommandTable::ChangeLength, L"オブジェクトの長さを変更", L"長さを変更", 0, &targetsExist, nullptr,
     [](const Place&) { EC::changeObjectLength(); }},
    {CommandTable::CopyImage, L"クリップボードにイメージをコピー", L"クリップボードにイメージをコピー", 0, nullptr, nullptr,
     [](const Place&) { copyImage(kOpaqueImage); }},
    {CommandTable::CopyImageTransparent, L"クリップボードにイメージをコピー(背景透過)", L"クリップボードにイメージをコピー(背景透過)", 0,
     nullptr, nullptr, [](const Place&) { copyImage(kTransparentImage); }},
    {CommandTable::AdjustLayerRange, nullptr, L"対象レイヤー範囲を調整", 0,
     [](const Place&) {
         const Edit::Scene* scene = currentScene();
         return scene && EC::canAdjustTargetLayerRange(*scene);
     },
     nullptr, [](const Place&) { EC::adjustTargetLayerRange(); }},
    {CommandTable::AddMidpoint, L"オブジェクトの中間点を追加", L"中間点を追加", Shortcut::keyCode(W::keyOf('P')),
     [](const Place& place) {
         const Edit::Scene* scene = currentScene();
         if (!scene) return false;
         // On the rows only the clicked object is asked, whatever else is selected; elsewhere the
         // decision is made for the scene at that frame. The action below branches on the same
         // flag, so test and action must be changed together.
         if (place.onRows) return place.object && place.object->hasMultiFrameSection(frameOf(*scene, place));
         return EC::canCreateSectionAt(*scene, frameOf(*scene, place));
     },
     nullptr,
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
         // Midpoints are numbered from 1 here. An object with three of them accepts 1 to 3 and
         // refuses 0 and 4, and one without midpoints refuses every number.
         if (place.onRows)
             return place.object && place.midpoint > 0 && place.midpoint <= int32_t(place.object->midpoints.size());
         return EC::canDeleteSectionAt(*scene, frameOf(*scene, place));
     },
     nullptr,
     [](const Place& place) {
         const Edit::Scene* scene = currentScene();
         if (!scene) return;
         // The two calls take different numbers: on the rows it is the number of the midpoint,
         // elsewhere a frame. Swapping them would still be a plausible integer but point at
         // something else.
         if (place.onRows)
             EC::deleteSection(place.object, place.midpoint);
         else
             EC::deleteSection(frameOf(*scene, place));
     }},
    {CommandTable::Group, L"オブジェクトのグループ化", L"グループ化", Shortcut::keyCode(W::keyOf('G'), kCtrl),
     [](const Place&) {
         // Counts the selection alone, so a focus object outside it does not help to reach the two
         // that a group needs.
         const Edit::Scene* scene = currentScene();
         return scene && scene->selection.objects.size() >= 2;
     },
     nullptr, [](const Place&) { EC::setGroup(); }},
    {CommandTable::Ungroup, L"オブジェクトのグループ解除", L"グループ解除", Shortcut::keyCode(W::keyOf('G'), kCtrlShift),
     [](const Place&) {
         const Edit::Scene* scene = currentScene();
         return scene && EC::canClearGroup(*scene);
     },
     nullptr, [](const Place&) { EC::clearGroup(); }},
    // All targets take the opposite of the first target's state.
    {CommandTable::ShowHide, L"オブジェクトの表示・非表示", nullptr, 0, &targetsExist, nullptr,
     [](const Place&) {
         const Edit::Scene* scene = currentScene();
         if (!scene) return;
         const auto targets = EC::getTargets(*scene);
         // The first effect of the first target carries the state that decides for all. Without a
         // target or without an effect there is nothing to read, and the command does nothing.
         if (targets.empty() || targets.front()->effects.empty()) return;
         // The flag says disabled while the argument says enable, so passing it on unchanged is
         // what flips the state. If the first target has 1, true is passed for every target, and a
         // mixed selection ends up uniform.
         EC::setEnableObject(targets, targets.front()->effects.front()->disabled != 0);
     }},
    // Offered while Ctrl is held, which keeps the selection growing.
    {CommandTable::SelectAllObjects, nullptr, L"全てのオブジェクトを選択", 0, &ctrlHeld, nullptr,
     [](const Place& place) { selectObjects(EC::CursorSpan::All, place); }},
    {CommandTable::SelectObjectsFromCursor, nullptr, L"現在のフレーム以降に開始するオブジェクトを選択", 0, &ctrlHeld, nullptr,
     [](const Place& place) { selectObjects(EC::CursorSpan::FromCursor, place); }},
    {CommandTable::SelectObjectsToCursor, nullptr, L"現在のフレーム以前に終了するオブジェクトを選択", 0, &ctrlHeld, nullptr,
     [](const Place& place) { selectObjects(EC::CursorSpan::ToCursor, place); }},
    {CommandTable::InsertEmptyFrame, nullptr, L"空のフレームを挿入", 0, nullptr, nullptr,
     [](const Place& place) {
         if (const Edit::Scene* scene = currentScene()) EC::insertNullFrame(frameOf(*scene, place));
     }},
    // The clicked object with its frames, under a name and label asked for.
    {CommandTable::CreateAlias, nullptr, L"エイリアスを作成", 0, [](const Place& place) { return bool(place.object); }, nullptr,
     [](const Place& place) { (void)Dialog::saveObjectAlias(place.object, true); }},
    {CommandTable::FrameRangeStart, L"現在のフレームを選択開始フレームにする", nullptr, Shortcut::keyCode(W::kVkOemOpenBracket), nullptr,
     nullptr, [](const Place&) { EC::setFrameRangeStartAtCursor(); }},
    {CommandTable::FrameRangeEnd, L"現在のフレームを選択終了フレームにする", nullptr, Shortcut::keyCode(W::kVkOemCloseBracket), nullptr,
     nullptr, [](const Place&) { EC::setFrameRangeEndAtCursor(); }},
    {CommandTable::ClearFrameRange, L"フレーム範囲選択を解除", L"フレーム範囲選択を解除", 0,
     [](const Place&) {
         const Edit::Scene* scene = currentScene();
         return scene && EC::hasFrameRange(*scene);
     },
     nullptr, [](const Place&) { EC::clearFrameRange(); }},
    {CommandTable::FocusAtCursor, L"現在のフレームのオブジェクトを選択", nullptr, Shortcut::keyCode(W::kVkTab), nullptr, nullptr,
     [](const Place&) { EC::focusObjectAtCursor(); }},
    {CommandTable::FocusNext, L"次のオブジェクトを選択", nullptr, Shortcut::keyCode(W::kVkOemPeriod), nullptr, nullptr,
     [](const Place&) { EC::focusNeighbourObject(1); }},
    {CommandTable::FocusPrevious, L"前のオブジェクトを選択", nullptr, Shortcut::keyCode(W::kVkOemComma), nullptr, nullptr,
     [](const Place&) { EC::focusNeighbourObject(-1); }},
    // A key runs these without the menu's greying: undo and redo stop by
    // themselves at the ends of the history.
    {CommandTable::Undo, L"元に戻す", nullptr, Shortcut::keyCode(W::keyOf('Z'), kCtrl),
     [](const Place&) { return undoService() && undoService()->canUndo(); }, nullptr,
     [](const Place&) {
         // The result is dropped because reaching the end of the history is an ordinary outcome
         // here. The same holds for redo.
         if (Undo::UndoService* undo = undoService()) (void)undo->undo();
     }},
    {CommandTable::Redo, L"やり直し", nullptr, Shortcut::keyCode(W::keyOf('Z'), kCtrlShift),
     [](const Place&) { return undoService() && undoService()->canRedo(); }, nullptr,
     [](const Place&) {
         if (Undo::UndoService* undo = undoService()) (void)undo->redo();
     }},
    {CommandTable::ClearCaches, L"キャッシュを破棄", nullptr, Shortcut::keyCode(W::kVkF5), nullptr, nullptr,
     [](const Place&) { clearCaches(); }},
    // Each switch goes to the opposite of its stored value; the scope that
    // stores it redraws the preview.
    {CommandTable::CameraGrid, L"グリッド(カメラ制御)の表示", L"グリッド(カメラ制御)の表示", 0, nullptr,
     &switchOn<EC::ViewSwitch::CameraGrid>,
     [](const Place& place) { EC::setCameraGrid(!switchOn<EC::ViewSwitch::CameraGrid>(place)); }},
    {CommandTable::CameraFreeView, L"編集視点(カメラ制御)表示", L"編集視点(カメラ制御)表示", 0, nullptr,
     &switchOn<EC::ViewSwitch::CameraFreeView>,
     [](const Place& place) { EC::setCameraFreeView(!switchOn<EC::ViewSwitch::CameraFreeView>(place)); }},
    {CommandTable::VisibleClippingObject, L"クリッピングオブジェクトの視覚化", L"クリッピングオブジェクトの視覚化", 0, nullptr,
     &switchOn<EC::ViewSwitch::VisibleClippingObject>,
     [](const Place& place) {
         EC::setVisibleClippingObjectView(!switchOn<EC::ViewSwitch::VisibleClippingObject>(place));
     }},
};

// Each entry stands at its id.
constexpr bool inIdOrder() {
    // Compares each position with the id stored there. Two swapped rows, or a row left out in the
    // middle that shifts those after it, make this false.
    for (int32_t i = 0; i < CommandTable::Count; ++i)
        if (kCommands[i].id != i) return false;
    return true;
}
// Checked while compiling, because command() uses the id directly as an index; a row out of order
// would otherwise run a different command without any sign. A new id needs its row at the matching
// position.
static_assert(inIdOrder(), "the commands stand in the order of their ids");

// The single gate before every action: without an edit service nothing runs. The enabled test is
// not consulted, which is why many actions look up the scene again.
void runCommand(const CommandTable::Command& command, const CommandTable::Place& place) {
    if (Edit::EditService::instance()) command.run(place);
}

}  // namespace

// The id must be a real command, below Count. The reference leads into the constant table and
// stays valid for the whole run of the program.
const CommandTable::Command& CommandTable::command(Id id) { return kCommands[id]; }

void CommandTable::run(Id id, const Place& place) { runCommand(command(id), place); }

// An empty place has no frame of its own, so commands that act at a frame use the cursor's.
void CommandTable::run(Id id) { run(id, Place{}); }

Window::BaseMenu::Item CommandTable::addToBar(Window::WindowMenuManager& bar, Window::BaseMenu& menu, Id id) {
    const Command& c = command(id);
    // Capturing the entry by reference is fine although the item outlives this call, since the
    // table has static lifetime. The bar prefers its own label and falls back to the context one.
    const Window::BaseMenu::Item item =
        menu.insertItem(c.barLabel ? c.barLabel : c.contextLabel, [&c] { runCommand(c, Place{}); });
    // The tests are handed over as callbacks and not evaluated here, so the bar can ask again
    // whenever it refreshes and show the state of that moment. They get an empty place, as the
    // action does.
    if (c.enabled) bar.setEnable(item, [&c] { return c.enabled(Place{}); });
    if (c.checked) bar.setCheck(item, [&c] { return c.checked(Place{}); });
    Window::WindowMenuManager::setShortcut(item, c.key);
    return item;
}

// Takes its own copy of the place into the item's action, so the caller's may be gone by the time
// the item is chosen.
Window::BaseMenu::Item CommandTable::addToMenu(Window::BaseMenu& menu, Id id, const Place& place) {
    const Command& c = command(id);
    const Window::BaseMenu::Item item =
        menu.insertItem(c.contextLabel ? c.contextLabel : c.barLabel, [&c, place] { runCommand(c, place); });
    // Unlike in the bar, both tests run once, now, with the clicked place. The item keeps that
    // state, so the menu has to be built anew for each opening; for the commands tied to Ctrl,
    // what counts is whether the key is down at this moment.
    if (c.enabled && !c.enabled(place)) W::enableMenuItem(item.menu, static_cast<uint32_t>(item.id), false);
    if (c.checked && c.checked(place)) W::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
    return item;
}

Window::BaseMenu::Item CommandTable::addToMenu(Window::BaseMenu& menu, Id id) { return addToMenu(menu, id, Place{}); }

}  // namespace Menu
