#pragma once
#include "effect/EffectItemSelect.h"

namespace Effect {

// A font family out of the process-wide font list; snapshots clone to a
// select item. A family read that is not installed is kept as read (see
// EffectItemSelect::unlisted) and drawn in the default family.
class EffectItemFontSelect : public EffectItemSelect {
public:
    static bool hasType(uint8_t code) { return code == kFont; }

    // The family's index, or the default family's index when no family is
    // given; a family the list lacks (a script's default written for another
    // machine) is kept as given and drawn in the default family.
    EffectItemFontSelect(ItemList* list, std::wstring name, const wchar_t* family = nullptr);

    // Built on first use from the installed fonts; lives until the process ends.
    static const SharedList& getFontList();
    // The index of the default family, 0 when it is not installed.
    static int32_t getDefaultIndex();
};

}  // namespace Effect
