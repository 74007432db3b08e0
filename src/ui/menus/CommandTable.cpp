#include "ui/menus/CommandTable.h"

#include "edit/EditCommandTargets.h"
#include "edit/EditService.h"
#include "edit/ObjectCreateCommands.h"
#include "edit/ObjectFlagCommands.h"
#include "edit/ObjectSplitCommands.h"
#include "edit/Scene.h"
#include "platform/window/Menu.h"
#include "ui/framework/WindowMenuManager.h"

namespace Menu {

namespace {

namespace EC = Edit::EditCommand;

constexpr int32_t kCtrlX = 0x4058;
constexpr int32_t kCtrlC = 0x4043;
constexpr int32_t kCtrlV = 0x4056;
constexpr int32_t kDelete = 0x2E;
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
};

void runCommand(const CommandTable::Command& command, const CommandTable::Place& place) {
    if (Edit::EditService::instance()) command.run(place);
}

}  // namespace

const CommandTable::Command& CommandTable::command(Id id) { return kCommands[id]; }

Window::BaseMenu::Item CommandTable::addToBar(Window::WindowMenuManager& bar, Window::BaseMenu& menu, Id id) {
    const Command& c = command(id);
    const Window::BaseMenu::Item item = menu.insertItem(c.barLabel, [&c] { runCommand(c, {}); });
    bar.setEnable(item, [&c] { return c.enabled({}); });
    Window::WindowMenuManager::setShortcut(item, c.key);
    return item;
}

Window::BaseMenu::Item CommandTable::addToMenu(Window::BaseMenu& menu, Id id, const Place& place) {
    const Command& c = command(id);
    const Window::BaseMenu::Item item = menu.insertItem(c.contextLabel, [&c, place] { runCommand(c, place); });
    if (!c.enabled(place)) Platform::window::enableMenuItem(item.menu, static_cast<uint32_t>(item.id), false);
    return item;
}

}  // namespace Menu
