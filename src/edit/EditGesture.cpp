#include "edit/EditGesture.h"

#include <utility>

#include "edit/EditService.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"

namespace Edit {

namespace {

// Each refresh flag of a scope and the refresh it stands for.
constexpr std::pair<bool UpdateSection::*, Refresh> kFlags[] = {
    {&UpdateSection::objectChanged, Refresh::Object},
    {&UpdateSection::layersChanged, Refresh::LayerOrder},
    {&UpdateSection::layerChanged, Refresh::LayerHeaders},
    {&UpdateSection::effectsChanged, Refresh::EffectChain},
    {&UpdateSection::effectStateChanged, Refresh::EffectState},
    {&UpdateSection::sectionsChanged, Refresh::Sections},
    {&UpdateSection::timeSettingChanged, Refresh::TimePanel},
    {&UpdateSection::colorSettingChanged, Refresh::ColourPanel},
    {&UpdateSection::textSettingChanged, Refresh::TextPanel},
    {&UpdateSection::focusChanged, Refresh::Focus},
    {&UpdateSection::sceneChanged, Refresh::Scene},
    {&UpdateSection::cursorChanged, Refresh::Cursor},
};

}  // namespace

void raise(UpdateSection& scope, Refresh refresh) {
    for (const auto& [flag, kind] : kFlags) scope.*flag |= any(refresh, kind);
}

Refresh raised(const UpdateSection& scope) {
    Refresh set = Refresh::None;
    for (const auto& [flag, kind] : kFlags)
        if (scope.*flag) set = set | kind;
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
    // Like an undo, the put back objects are told changed besides what the
    // gesture's own refresh names.
    const std::unique_ptr<UpdateSection> scope = openScope(steps_ | release_ | Refresh::Object);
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
