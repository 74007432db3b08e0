/*
 * Keeps an on/off value and converts it to and from "0" and "1". The constructor and the parser
 * both reduce it to 0 or 1, so equals can compare the bytes directly.
 */
#include "effect/EffectItemCheck.h"

#include "core/IniWriter.h"
#include "core/NumberText.h"

namespace Effect {

EffectItemCheck::EffectItemCheck(ItemList* list, std::wstring name, bool value, uint8_t type)
    : EffectItem(list, type, std::move(name)), value(value ? 1 : 0) {}

// Only the value moves; shown stays as the receiving item has it.
void EffectItemCheck::copyFrom(const EffectItem& other) { value = static_cast<const EffectItemCheck&>(other).value; }

bool EffectItemCheck::equals(const EffectItem& other) const {
    return value == static_cast<const EffectItemCheck&>(other).value;
}

std::unique_ptr<EffectItem> EffectItemCheck::clone() const { return std::make_unique<EffectItemCheck>(*this); }

std::string EffectItemCheck::toString() const { return value ? "1" : "0"; }

void EffectItemCheck::writeValue(System::IniWriter& out) const { out.put(value ? '1' : '0'); }

// Any non-zero integer counts as on: "5" is stored as 1 and written back as "1".
void EffectItemCheck::fromString(std::string_view text) { value = System::stoi(text) != 0 ? 1 : 0; }

}  // namespace Effect
