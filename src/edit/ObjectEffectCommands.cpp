/*
 * Changes what an object's effect chain contains and how its number items move between section
 * boundaries. A command does its lookup or file reading first, then opens a scope, records the
 * object for undo and edits it, so a failed lookup or an unreadable file leaves the object as it
 * was. Movement changes are spread over the item's link group through linkedItems, which keeps
 * linked items in step. inputMovementSettings is a dialog in front of setMovementSettings, which
 * does the actual change.
 */
#include "edit/ObjectEffectCommands.h"

#include <utility>

#include "core/Exception.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/TextConvert.h"
#include "edit/Host.h"
#include "edit/EditGesture.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Project.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemGroup.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effect/MovementBase.h"
#include "effect/MovementDefine.h"
#include "effect/MovementLookup.h"

namespace Edit::EditCommand {
namespace {

using ObjectPtr = std::shared_ptr<Object>;
using Effect::EffectItemNumber;

// May be null; callers test it and then make the change without an undo record.
Undo::UndoService* undo() { return Undo::UndoService::get(); }

// The scope of a change to the chain or its items: every panel that shows
// the object follows. Records the object as `record` says.
std::unique_ptr<UpdateSection> openObjectScope(const ObjectPtr& object,
                                               void (Undo::UndoService::*record)(const std::shared_ptr<Object>&)) {
    // The record is taken before the caller edits the object, so it holds the old state. The
    // caller must keep the returned scope until its last change.
    auto scope = EditGesture::openOnce(Refresh::Effects, object);
    if (undo()) (undo()->*record)(object);
    return scope;
}

// The item and the items linked with it (the item alone when none are).
std::vector<EffectItemNumber*> linkedItems(EffectItemNumber& item) {
    // The list is returned by value, so callers loop over their own copy of the group's members.
    if (item.group && !item.group->members.empty()) return item.group->members;
    return {&item};
}

// Counts the object's two ends along with its midpoints: no midpoints give 2, three give 5.
int32_t boundaryCount(const Object& object) { return static_cast<int32_t>(object.midpoints.size()) + 2; }

}  // namespace

void setEffect(const ObjectPtr& object, const std::wstring& effectName,
               const std::shared_ptr<Effect::EffectBase>& after, bool replace) {
    if (!object) return;
    System::Log::info("Edit::EditCommand::setEffect", "set effect [%s] layer=%d frame=%d",
                      System::wideToUtf8(effectName).c_str(), object->layer, object->start);
    auto scope = openObjectScope(object, &Undo::UndoService::addObjectUndoEffect);
    object->addEffect(effectName, after.get());
    // The old effect goes after the new one is in, because addEffect still needs it as the place
    // to insert at. Without `after`, replace has no effect and the new effect is simply added.
    if (replace && after) object->removeEffect(*after);
    object->removeUnfitEffects();
}

void loadEffect(const ObjectPtr& object, const std::wstring& path, const std::shared_ptr<Effect::EffectBase>& after,
                bool replace) {
    if (!object) return;
    System::Log::info("Edit::EditCommand::loadEffect", "load effect [%s] layer=%d frame=%d",
                      System::wideToUtf8(path).c_str(), object->layer, object->start);
    try {
        System::IniFile ini;
        // Reading comes before the scope, so a file that cannot be read adds no undo record. An
        // exception from the later steps ends in the same message, after the scope has been closed
        // by leaving the try block.
        ini.loadFile(path);
        auto scope = openObjectScope(object, &Undo::UndoService::addObjectUndoEffect);
        object->loadEffectAliasFile(ini, after.get());
        if (replace && after) object->removeEffect(*after);
        object->removeUnfitEffects();
        if (EditService* service = EditService::instance(); service && scope)
            service->objectsArrived(*scope->scene, {object});
    } catch (const std::exception&) {
        Project::postError(L"エイリアスの読み込みに失敗しました");
    }
}

void setMovement(const ObjectPtr& object, EffectItemNumber& item, const std::wstring& name) {
    if (!object) return;
    System::Log::info("Edit::EditCommand::setMovement", "set move type [%s] layer=%d frame=%d",
                      System::wideToUtf8(name).c_str(), object->layer, object->start);
    const Effect::MovementBase* movement = Effect::findMovement(name);
    if (!movement) throw System::messageException("Effect::EffectService::findMovement", "not found movement.");
    // Choosing the movement the item already has ends here, without a scope or an undo record.
    // Just the given item is compared, not its linked ones.
    if (movement == item.movement) return;
    {
        auto scope = openObjectScope(object, &Undo::UndoService::addObjectUndoSection);
        const std::vector<EffectItemNumber*> items = linkedItems(item);
        for (EffectItemNumber* i : items) {
            i->movement = movement;
            i->resizeValues(boundaryCount(*object));
        }
        // A second pass, so that the flags are worked out when the whole link group already has
        // the new movement and value count.
        for (EffectItemNumber* i : items) i->updateMovementFlags(*object);
    }
    // The inner block has released this command's scope by now, so the host is called outside it.
    if (movement->timeControl) host().followTimeControl(object, item);
}

void toggleMovementFlag(const ObjectPtr& object, EffectItemNumber& item, uint32_t bit) {
    if (!object) return;
    System::Log::info("Edit::EditCommand::toggleMovementFlag", "toggle move flag [%u] layer=%d frame=%d", bit,
                      object->layer, object->start);
    auto scope = openObjectScope(object, &Undo::UndoService::addObjectUndoSection);
    // The old state is read once, before the loop flips the item itself. With bit 1, an item at 1
    // and linked items at 3 and 0, the results are 0, 2 and 0: the last one was already clear and
    // is skipped. The bit must be a single flag, since the test asks for any overlap while the
    // flip changes the whole mask.
    const bool wasSet = (item.flags & bit) != 0;
    for (EffectItemNumber* i : linkedItems(item)) {
        if (((i->flags & bit) != 0) != wasSet) continue;
        i->flags ^= bit;
        i->resizeValues(boundaryCount(*object));
    }
}

void setMovementSettings(const ObjectPtr& object, EffectItemNumber& item, const std::vector<double>& settings) {
    if (!object) return;
    System::Log::info("Edit::EditCommand::setMovementSettings", "set movement settings layer=%d frame=%d",
                      object->layer, object->start);
    auto scope = EditGesture::openOnce(Refresh::Object | Refresh::TimePanel, object);
    if (undo()) undo()->addObjectUndoSection(object);
    // The whole list is replaced in each linked item, so the caller passes the complete settings,
    // not just the changed one.
    for (EffectItemNumber* i : linkedItems(item)) i->settings = settings;
}

void inputMovementSettings(const ObjectPtr& object, EffectItemNumber& item) {
    if (!object) return;
    std::vector<double> settings = item.getMovementSettings();
    // A movement without settings has nothing to ask for. Past this point item.movement is taken
    // to be set.
    if (settings.empty()) return;
    std::wstring title = item.movement->name;
    if (const Effect::EffectService* effects = Effect::EffectService::get()) {
        try {
            // A lookup that throws leaves the movement's plain name as the title; it does not stop
            // the dialog.
            title = effects->findMovement(title).getDisplayName();
        } catch (const std::exception&) {
        }
    }
    double value = settings.front();
    // Cancelling returns before any scope or undo record exists.
    if (!host().inputNumber(title, L"設定値", value, -2147483648.0, 2147483647.0)) return;
    // The other settings are carried over: {5, 2} with an input of 8 is applied as {8, 2}.
    settings.front() = value;
    setMovementSettings(object, item, settings);
}

}  // namespace Edit::EditCommand
