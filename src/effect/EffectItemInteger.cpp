/*
 * Keeps an integer with its limits and converts it to and from decimal text. The limits are only
 * stored here: a value outside them is kept as given.
 */
#include "effect/EffectItemInteger.h"

#include "core/IniWriter.h"
#include "core/NumberText.h"

namespace Effect {

EffectItemInteger::EffectItemInteger(ItemList* list, std::wstring name, int32_t value, int32_t minimum, int32_t maximum,
                                     uint8_t type)
    : EffectItem(list, type, std::move(name)), value(value), defaultValue(value), minimum(minimum), maximum(maximum) {}

// The limits travel with the value, while defaultValue and placeholder stay with the receiver.
void EffectItemInteger::copyFrom(const EffectItem& other) {
    const auto& o = static_cast<const EffectItemInteger&>(other);
    value = o.value;
    minimum = o.minimum;
    maximum = o.maximum;
}

bool EffectItemInteger::equals(const EffectItem& other) const {
    // Limits do not count: 5 in 0..10 equals 5 in 0..100.
    return value == static_cast<const EffectItemInteger&>(other).value;
}

std::unique_ptr<EffectItem> EffectItemInteger::clone() const { return std::make_unique<EffectItemInteger>(*this); }

std::string EffectItemInteger::toString() const { return std::to_string(value); }

void EffectItemInteger::writeValue(System::IniWriter& out) const { out.number(value); }

// If stoi throws, the assignment does not happen and the old value stays.
void EffectItemInteger::fromString(std::string_view text) { value = System::stoi(text); }

}  // namespace Effect
