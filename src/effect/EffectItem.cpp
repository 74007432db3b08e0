/*
 * Supplies the behaviour an item class gets when it overrides nothing: the written value is the
 * text of toString(), exchange-file values go through fromString(), and path access is refused.
 */
#include "effect/EffectItem.h"

#include "core/Exception.h"
#include "core/IniWriter.h"

namespace Effect {

EffectItem::EffectItem(ItemList* list, uint8_t type, std::wstring name) : type(type), name(std::move(name)) {
    // The list keeps a bare pointer and takes no ownership, so the item must outlive its use
    // through the list.
    if (list) list->push_back(this);
}

// A copy joins no list, which keeps clones out of the effect's own items.
EffectItem::EffectItem(const EffectItem& other) : type(other.type), name(other.name), notify(other.notify) {}

EffectItem::~EffectItem() = default;

void EffectItem::fromKtoString(std::string_view value, std::string_view, const wchar_t*, bool) { fromString(value); }

void EffectItem::writeValue(System::IniWriter& out) const { out.utf8Value(toString()); }

bool EffectItem::getFilePath(std::wstring&) const { return false; }

void EffectItem::setFilePath(const std::wstring&) {
    throw System::notImplementException("Effect::EffectItem::setFilePath");
}

void EffectItem::throwInvalidType() {
    throw System::messageException("Effect::EffectItem::to", "invalid effect item type.");
}

}  // namespace Effect
