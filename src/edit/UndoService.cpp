/*
 * Gathers undo items while an edit runs, keeps those that changed something as one record at the
 * front of the current scene's history, and replays records inside a newly opened edit scope. Most
 * add calls capture the before state at once, so they must come ahead of the change; creations and
 * insertions set it by hand instead. Committing, abandoning or rolling back empties the pending
 * list. Record serials tell whether a history stands where the project last matched its file, and
 * a counter remembers the histories that are not current.
 */
#include "edit/UndoService.h"

#include "core/Log.h"
#include "core/SettingService.h"
#include "edit/ColorSettingUndoUpdate.h"
#include "edit/EffectUndoUpdate.h"
#include "edit/Layer.h"
#include "edit/LayerUndoStates.h"
#include "edit/Object.h"
#include "edit/ObjectUndoStates.h"
#include "edit/UndoItemTemplate.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"

namespace Undo {

namespace {

template <class Target, class State>
std::unique_ptr<UndoItem> captured(const std::shared_ptr<Target>& target) {
    auto item = std::make_unique<UndoItemTemplate<Target, State>>(target);
    item->captureBefore();
    return item;
}

}  // namespace

UndoService::UndoService() : binding_(group_, Setting::SettingService::mainSettings()) {
    if (System::IniFile* settings = Setting::SettingService::mainSettings())
        group_.load(*settings);
    else
        for (System::Config::Parameter* parameter : group_.parameters()) parameter->reset();
}

UndoService::~UndoService() = default;

// The counter covers only histories that are not current, so the outgoing one is added if it is
// away and the incoming one taken off. Saved at serial 5 and edited to 6, a history counts 1 after
// the switch; on return the count is 0 and isModified tests the history directly. The outgoing
// history is read here, so it must still exist.
void UndoService::setHistory(UndoHistory* history) {
    if (history == history_) return;
    if (history_ && isAway(*history_)) ++othersAway_;
    history_ = history;
    if (!history_) return;
    // A new history has savedIn 0 while matches_ starts at 1, so its first turn as current takes
    // this branch.
    if (history_->savedIn != matches_)
        takeSavedPosition(*history_);
    else if (isAway(*history_))
        --othersAway_;
}

bool UndoService::isAway(const UndoHistory& history) const {
    // Serials are not reused, so equal positions mean the same state. Saved at 5, undone to 4 and
    // edited again as 6, the history can reach 4 or 6 but not 5.
    return history.savedIn == matches_ && history.position() != history.savedPosition;
}

void UndoService::takeSavedPosition(UndoHistory& history) const {
    history.savedPosition = history.position();
    history.savedIn = matches_;
}

bool UndoService::isModified() const {
    return changedOutside_ || othersAway_ > 0 || (history_ && isAway(*history_));
}

void UndoService::setUnmodified() {
    // Raising the count makes the savedIn of every history stale at once. Those not current need
    // no visit, which is why their counter can go to 0: each takes its position anew in
    // setHistory.
    ++matches_;
    othersAway_ = 0;
    changedOutside_ = false;
    if (history_) takeSavedPosition(*history_);
}

void UndoService::openRecord(Edit::UpdateSection& scope) {
    // Later calls in the same scope join the record already open. The flag also makes the scope's
    // destructor commit it.
    if (scope.undoOpen) return;
    scope.undoOpen = true;
    recording = true;
    pending_.clear();
}

void UndoService::beginRecord() {
    recording = true;
    pending_.clear();
}

void UndoService::abandonRecord() {
    recording = false;
    pending_.clear();
}

void UndoService::rollbackRecord(Edit::UpdateSection& scope) {
    // Emptied before anything is restored, so a commit when the scope closes finds no items and
    // makes no record.
    std::vector<std::unique_ptr<UndoItem>> items = std::move(pending_);
    abandonRecord();
    // Last first, so a target captured twice ends in its earliest state.
    for (auto it = items.rbegin(); it != items.rend(); ++it) (*it)->undo(scope);
}

void UndoService::pushItem(std::unique_ptr<UndoItem> item) { pending_.push_back(std::move(item)); }

void UndoService::addObjectUndoUpdate(const std::shared_ptr<Edit::Object>& o) {
    pushItem(captured<Edit::Object, Edit::ObjectUndoUpdate>(o));
}

void UndoService::addObjectUndoCreate(const std::shared_ptr<Edit::Object>& o) {
    // The object is being created: its before state is "not in the scene".
    auto item = std::make_unique<UndoItemTemplate<Edit::Object, Edit::ObjectUndoCreateDelete>>(o);
    item->before.layer = -1;
    pushItem(std::move(item));
}

void UndoService::addColorSettingUndoUpdate(Component::ColorSettingColors& panel) {
    // The item shares ownership of the wrapper, not of the panel whose address it is built from;
    // the panel must outlive the records that hold the item.
    pushItem(captured<Component::ColorSetting, Component::ColorSettingUndoUpdate>(
        std::make_shared<Component::ColorSetting>(Component::ColorSetting{&panel})));
}

void UndoService::addObjectUndoDelete(const std::shared_ptr<Edit::Object>& o) {
    pushItem(captured<Edit::Object, Edit::ObjectUndoCreateDelete>(o));
}

void UndoService::addObjectUndoSection(const std::shared_ptr<Edit::Object>& o) {
    pushItem(captured<Edit::Object, Edit::ObjectUndoSection>(o));
    // The effects are pushed after the sections, so undo restores them first and redo restores
    // them last.
    for (const auto& effect : o->effects) addEffectUndoUpdate(effect);
}

void UndoService::addObjectUndoGroup(const std::shared_ptr<Edit::Object>& o) {
    pushItem(captured<Edit::Object, Edit::ObjectUndoGroup>(o));
}

void UndoService::addObjectUndoEffect(const std::shared_ptr<Edit::Object>& o) {
    pushItem(captured<Edit::Object, Edit::ObjectUndoEffect>(o));
}

void UndoService::addObjectUndoFlag(const std::shared_ptr<Edit::Object>& o) {
    pushItem(captured<Edit::Object, Edit::ObjectUndoFlag>(o));
}

void UndoService::addObjectUndoLayerRange(const std::shared_ptr<Edit::Object>& o) {
    pushItem(captured<Edit::Object, Edit::ObjectUndoLayerRange>(o));
}

void UndoService::addEffectUndoUpdate(const std::shared_ptr<Effect::EffectBase>& e) {
    pushItem(captured<Effect::EffectBase, Effect::EffectUndoUpdate>(e));
}

void UndoService::addLayerUndoUpdate(const std::shared_ptr<Edit::Layer>& l) {
    pushItem(captured<Edit::Layer, Edit::LayerUndoUpdate>(l));
}

void UndoService::addLayerUndoMove(const std::shared_ptr<Edit::Layer>& l) {
    pushItem(captured<Edit::Layer, Edit::LayerUndoMove>(l));
}

void UndoService::addLayerUndoInsert(const std::shared_ptr<Edit::Layer>& l) {
    auto item = std::make_unique<UndoItemTemplate<Edit::Layer, Edit::LayerUndoCreateDelete>>(l);
    // Not captured, because the layer may already have its index; -1 stands for a layer in no
    // slot.
    item->before.index = -1;
    pushItem(std::move(item));
}

void UndoService::addLayerUndoDelete(const std::shared_ptr<Edit::Layer>& l) {
    pushItem(captured<Edit::Layer, Edit::LayerUndoCreateDelete>(l));
}

void UndoService::commitRecord() {
    recording = false;
    UndoRecord record;
    std::vector<std::unique_ptr<UndoItem>> items = std::move(pending_);
    pending_.clear();
    for (auto& item : items)
        if (item->commit()) record.items.push_back(std::move(item));
    items.clear();
    // Leaving before the history is touched lets an edit that changed nothing keep the records
    // that can be redone.
    if (record.items.empty()) return;
    if (!history_) {
        changedOutside_ = true;  // a change without a current scene still counts
        return;
    }
    // A new edit ends the redo branch: with serials 9, 8, 7 and two undone, 9 and 8 go and the new
    // record lands in front of 7.
    while (history_->undone > 0) {
        history_->records.pop_front();
        --history_->undone;
    }
    record.serial = nextSerial_++;
    history_->records.push_front(std::move(record));
    // A limit of 0 or less drops even the record just added. Its serial then becomes the floor, so
    // position() still moves and the project counts as modified.
    const size_t limit = undoMax_ > 0 ? static_cast<size_t>(undoMax_) : 0;
    while (history_->records.size() > limit) {
        history_->floor = history_->records.back().serial;
        history_->records.pop_back();
    }
}

std::unique_ptr<Edit::UpdateSection> UndoService::openScope(const char* logScope) {
    std::unique_ptr<Edit::UpdateSection> scope = openSection_ ? openSection_() : nullptr;
    if (!scope) System::Log::error(logScope, "no edit scope could be opened; nothing was restored");
    return scope;
}

void UndoService::replay(UndoRecord& record, Edit::UpdateSection& scope, bool backwards, bool keepPanels) {
    scope.objectChanged = true;
    if (backwards) {
        for (auto it = record.items.rbegin(); it != record.items.rend(); ++it) (*it)->undo(scope);
    } else {
        for (auto& item : record.items) item->redo(scope);
    }
    // Cleared after the items have run, since a restore receives the scope and may set these
    // flags; the listeners called at its closing then see them off.
    if (keepPanels) scope.effectsChanged = scope.timeSettingChanged = scope.colorSettingChanged = false;
}

// The position in the history moves only once the scope that restores the
// record is open: without one the record stays where it was.

bool UndoService::undo() {
    if (!history_ || !history_->canUndo()) return false;
    UndoRecord& record = history_->records[history_->undone];
    System::Log::info("Undo::UndoService::undo", "Undo: %d", static_cast<int>(record.items.size()));
    const auto scope = openScope("Undo::UndoService::undo");
    if (!scope) return false;
    // Moved before the scope closes on return, so the listeners its destructor calls already see
    // the new position.
    ++history_->undone;
    replay(record, *scope, true, false);
    return true;
}

bool UndoService::redo() {
    if (!history_ || !history_->canRedo()) return false;
    // Mirrors undo: from undone = 2, undo takes records[2] and leaves 3, and redo then takes
    // records[2] again and leaves 2.
    UndoRecord& record = history_->records[history_->undone - 1];
    System::Log::info("Undo::UndoService::redo", "Redo: %d", static_cast<int>(record.items.size()));
    const auto scope = openScope("Undo::UndoService::redo");
    if (!scope) return false;
    --history_->undone;
    replay(record, *scope, false, false);
    return true;
}

bool UndoService::undoText(const Effect::EffectItem& item) {
    // canUndo must be tested first, as it guarantees that the index is in range. A next record
    // that touches more than this item is refused and stays for a plain undo.
    if (!history_ || !history_->canUndo() || !isOnlyEffectItemRecord(history_->records[history_->undone], item))
        return false;
    UndoRecord& record = history_->records[history_->undone];
    System::Log::info("Undo::UndoService::undoText", "UndoText: %d", static_cast<int>(record.items.size()));
    const auto scope = openScope("Undo::UndoService::undoText");
    if (!scope) return false;
    ++history_->undone;
    replay(record, *scope, true, true);
    return true;
}

bool UndoService::redoText(const Effect::EffectItem& item) {
    if (!history_ || !history_->canRedo()) return false;
    UndoRecord& record = history_->records[history_->undone - 1];
    if (!isOnlyEffectItemRecord(record, item)) return false;
    System::Log::info("Undo::UndoService::redoText", "Redo: %d", static_cast<int>(record.items.size()));
    const auto scope = openScope("Undo::UndoService::redoText");
    if (!scope) return false;
    --history_->undone;
    replay(record, *scope, false, true);
    return true;
}

bool UndoService::isOnlyEffectItemRecord(const UndoRecord& record, const Effect::EffectItem& item) {
    if (record.items.size() != 1) return false;
    using EffectItem = UndoItemTemplate<Effect::EffectBase, Effect::EffectUndoUpdate>;
    const auto* effectItem = dynamic_cast<const EffectItem*>(record.items.front().get());
    if (!effectItem) return false;
    // Both states must pass, since undo restores the one and redo the other.
    return effectItem->before.hasOnlyEffectItem(*effectItem->target, item) &&
           effectItem->after.hasOnlyEffectItem(*effectItem->target, item);
}

}  // namespace Undo
