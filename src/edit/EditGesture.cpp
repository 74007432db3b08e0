#include "edit/EditGesture.h"

#include <utility>

#include "edit/EditService.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"

namespace Edit {

void raise(UpdateSection& scope, Refresh refresh) {
    scope.objectChanged |= any(refresh, Refresh::Object);
    scope.layersChanged |= any(refresh, Refresh::LayerOrder);
    scope.layerChanged |= any(refresh, Refresh::LayerHeaders);
    scope.effectsChanged |= any(refresh, Refresh::EffectChain);
    scope.effectStateChanged |= any(refresh, Refresh::EffectState);
    scope.sectionsChanged |= any(refresh, Refresh::Sections);
    scope.timeSettingChanged |= any(refresh, Refresh::TimePanel);
    scope.colorSettingChanged |= any(refresh, Refresh::ColourPanel);
    scope.textSettingChanged |= any(refresh, Refresh::TextPanel);
    scope.focusChanged |= any(refresh, Refresh::Focus);
    scope.sceneChanged |= any(refresh, Refresh::Scene);
    scope.cursorChanged |= any(refresh, Refresh::Cursor);
}

Refresh raised(const UpdateSection& scope) {
    const std::pair<bool, Refresh> flags[] = {
        {scope.objectChanged, Refresh::Object},          {scope.layersChanged, Refresh::LayerOrder},
        {scope.layerChanged, Refresh::LayerHeaders},     {scope.effectsChanged, Refresh::EffectChain},
        {scope.effectStateChanged, Refresh::EffectState}, {scope.sectionsChanged, Refresh::Sections},
        {scope.timeSettingChanged, Refresh::TimePanel},  {scope.colorSettingChanged, Refresh::ColourPanel},
        {scope.textSettingChanged, Refresh::TextPanel},  {scope.focusChanged, Refresh::Focus},
        {scope.sceneChanged, Refresh::Scene},            {scope.cursorChanged, Refresh::Cursor},
    };
    Refresh set = Refresh::None;
    for (const auto& [on, flag] : flags)
        if (on) set = set | flag;
    return set;
}

EditGesture::EditGesture(Refresh steps, Refresh release) : steps_(steps), release_(release) {}

// The owner going may be part of a scope's closing: the record is committed
// without a scope of its own.
EditGesture::~EditGesture() {
    if (!open_) return;
    if (Undo::UndoService* undo = Undo::UndoService::get()) undo->commitRecord();
}

std::unique_ptr<UpdateSection> EditGesture::openScope(Refresh refresh) const {
    EditService* edit = EditService::instance();
    if (edit == nullptr) return nullptr;
    std::unique_ptr<UpdateSection> scope = edit->openSection();
    raise(*scope, refresh);
    if (any(refresh, Refresh::Object)) scope->changedObject = changed_;
    return scope;
}

bool EditGesture::begin(const Mementos& mementos) {
    if (open_ || EditService::instance() == nullptr) return false;
    open_ = true;
    // The record is no scope's: a press that moves nothing changes nothing,
    // and the first step's scope is the first to stop playback.
    Undo::UndoService* undo = Undo::UndoService::get();
    if (undo == nullptr) return true;
    undo->beginRecord();
    if (mementos) mementos(*undo);
    return true;
}

void EditGesture::step(const Change& change) {
    const std::unique_ptr<UpdateSection> scope = openScope(steps_);
    if (scope && change) change(*scope);
}

void EditGesture::commit() {
    if (!open_) return;
    open_ = false;
    Undo::UndoService* undo = Undo::UndoService::get();
    if (release_ == Refresh::None) {
        if (undo != nullptr) undo->commitRecord();
        return;
    }
    // The release's scope commits the record as it closes, before the panels follow.
    const std::unique_ptr<UpdateSection> scope = openScope(release_);
    if (scope)
        scope->undoOpen = undo != nullptr;
    else if (undo != nullptr)
        undo->commitRecord();
}

void EditGesture::rollback() {
    if (!open_) return;
    open_ = false;
    Undo::UndoService* undo = Undo::UndoService::get();
    const std::unique_ptr<UpdateSection> scope = openScope(steps_ | release_);
    if (undo == nullptr) return;
    if (scope)
        undo->rollbackRecord(*scope);
    else
        undo->abandonRecord();
}

std::unique_ptr<UpdateSection> EditGesture::openOnce(Refresh refresh, const std::shared_ptr<Object>& changed) {
    EditService* edit = EditService::instance();
    if (edit == nullptr) return nullptr;
    std::unique_ptr<UpdateSection> scope = edit->openSection();
    raise(*scope, refresh);
    scope->changedObject = changed;
    if (Undo::UndoService* undo = Undo::UndoService::get()) undo->openRecord(*scope);
    return scope;
}

void EditGesture::once(Refresh refresh, const std::shared_ptr<Object>& changed, const Mementos& mementos,
                       const Change& change) {
    const std::unique_ptr<UpdateSection> scope = openOnce(refresh, changed);
    if (!scope) return;
    if (Undo::UndoService* undo = Undo::UndoService::get(); undo != nullptr && mementos) mementos(*undo);
    if (change) change(*scope);
}

bool EditGesture::unrecorded(Refresh refresh, const Change& change) {
    EditService* edit = EditService::instance();
    if (edit == nullptr) return false;
    const std::unique_ptr<UpdateSection> scope = edit->openSection();
    raise(*scope, refresh);
    if (change) change(*scope);
    return true;
}

}  // namespace Edit
