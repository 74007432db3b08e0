#include "ui/menus/CommandTable.h"

#include "edit/EditCommandTargets.h"
#include "edit/EditService.h"
#include "edit/ObjectCreateCommands.h"
#include "edit/Object.h"
#include "edit/ObjectFlagCommands.h"
#include "edit/ObjectSectionCommands.h"
#include "edit/ObjectSplitCommands.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "platform/window/Menu.h"
#include "ui/framework/WindowMenuManager.h"

namespace Menu {

namespace {

namespace EC = Edit::EditCommand;

constexpr int32_t kCtrlX = 0x4058;
constexpr int32_t kCtrlC = 0x4043;
constexpr int32_t kCtrlV = 0x4056;
constexpr int32_t kDelete = 0x2E;
constexpr int32_t kS = 0x53;
constexpr int32_t kCtrlD = 0x4044;
constexpr int32_t kP = 0x50;
constexpr int32_t kCtrlG = 0x4047;
constexpr int32_t kCtrlShiftG = 0x6047;

const Edit::Scene* currentScene() {
    const Edit::EditService* edit = Edit::EditService::instance();
    return edit && edit->currentScene() ? edit->currentScene().get() : nullptr;
}

// The selection, or the focus object while it lies on a layer.
bool targetsExist(const CommandTable::Place&) {
    const Edit::Scene* scene = currentScene();
    return scene && !EC::getTargets(*scene).empty();
}

// The frame the command acts at: the place's, else the cursor's.
int32_t frameOf(const Edit::Scene& scene, const CommandTable::Place& place) {
    return place.frame ? *place.frame : scene.cursorFrame;
}

using Place = CommandTable::Place;

const CommandTable::Command kCommands[CommandTable::Count] = {
    {L"オブジェクトを切り取り", L"切り取り", kCtrlX, &targetsExist, [](const CommandTable::Place&) { EC::cutObject(); }},
    {L"オブジェクトをコピー", L"コピー", kCtrlC, &targetsExist, [](const CommandTable::Place&) { EC::copyObject(); }},
    {L"オブジェクトを貼り付け", L"貼り付け", kCtrlV,
     [](const CommandTable::Place&) { return Edit::EditService::instance() && EC::canPaste(); },
     [](const CommandTable::Place& place) {
         if (place.layer && place.frame)
             EC::pasteObject(*place.layer, *place.frame);
         else
             EC::pasteObject();
     }},
    {L"オブジェクトを削除", L"削除", kDelete, &targetsExist, [](const CommandTable::Place&) { EC::deleteObject(); }},
    {L"オブジェクトを分割", L"分割", kS,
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
    {L"オブジェクトを複製", nullptr, kCtrlD, &targetsExist, [](const Place&) { EC::duplicateObject(); }},
    {L"オブジェクトの長さを変更", L"長さを変更", 0, &targetsExist, [](const Place&) { EC::changeObjectLength(); }},
    {nullptr, L"対象レイヤー範囲を調整", 0,
     [](const Place&) {
         const Edit::Scene* scene = currentScene();
         return scene && EC::canAdjustTargetLayerRange(*scene);
     },
     [](const Place&) { EC::adjustTargetLayerRange(); }},
    {L"オブジェクトの中間点を追加", L"中間点を追加", kP,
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
    {L"オブジェクトの中間点を削除", L"中間点を削除", 0,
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
    {L"オブジェクトのグループ化", L"グループ化", kCtrlG,
     [](const CommandTable::Place&) {
         const Edit::Scene* scene = currentScene();
         return scene && scene->selection.objects.size() >= 2;
     },
     [](const CommandTable::Place&) { EC::setGroup(); }},
    {L"オブジェクトのグループ解除", L"グループ解除", kCtrlShiftG,
     [](const CommandTable::Place&) {
         const Edit::Scene* scene = currentScene();
         return scene && EC::canClearGroup(*scene);
     },
     [](const CommandTable::Place&) { EC::clearGroup(); }},
    // All targets take the opposite of the first target's state.
    {L"オブジェクトの表示・非表示", nullptr, 0, &targetsExist,
     [](const Place&) {
         const Edit::Scene* scene = currentScene();
         if (!scene) return;
         const auto targets = EC::getTargets(*scene);
         if (targets.empty() || targets.front()->effects.empty()) return;
         EC::setEnableObject(targets, targets.front()->effects.front()->disabled != 0);
     }},
};

void runCommand(const CommandTable::Command& command, const CommandTable::Place& place) {
    if (Edit::EditService::instance()) command.run(place);
}

}  // namespace

const CommandTable::Command& CommandTable::command(Id id) { return kCommands[id]; }

Window::BaseMenu::Item CommandTable::addToBar(Window::WindowMenuManager& bar, Window::BaseMenu& menu, Id id) {
    const Command& c = command(id);
    const Window::BaseMenu::Item item = menu.insertItem(c.barLabel ? c.barLabel : c.contextLabel, [&c] { runCommand(c, Place{}); });
    bar.setEnable(item, [&c] { return c.enabled(Place{}); });
    Window::WindowMenuManager::setShortcut(item, c.key);
    return item;
}

Window::BaseMenu::Item CommandTable::addToMenu(Window::BaseMenu& menu, Id id, const Place& place) {
    const Command& c = command(id);
    const Window::BaseMenu::Item item = menu.insertItem(c.contextLabel ? c.contextLabel : c.barLabel, [&c, place] { runCommand(c, place); });
    if (!c.enabled(place)) Platform::window::enableMenuItem(item.menu, static_cast<uint32_t>(item.id), false);
    return item;
}

Window::BaseMenu::Item CommandTable::addToMenu(Window::BaseMenu& menu, Id id) { return addToMenu(menu, id, Place{}); }

}  // namespace Menu
