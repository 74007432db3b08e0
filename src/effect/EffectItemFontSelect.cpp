/*
 * Collects the font families once and lets font items share that list and its default index.
 */
#include "effect/EffectItemFontSelect.h"

#include "core/TextConvert.h"
#include "effect/ModelQueries.h"

namespace Effect {

namespace {

struct FontList {
    EffectItemSelect::SharedList list;
    int32_t defaultIndex = 0;

    FontList() {
        std::vector<std::wstring> names;
        std::wstring defaultName;
        modelQueries().fontFamilies(names, defaultName);
        for (size_t i = 0; i < names.size(); ++i) {
            list.add(static_cast<int32_t>(i), names[i]);
            // With the default name at 3 and 7, index 3 stays, because the second test blocks a
            // later match.
            if (names[i] == defaultName && defaultIndex == 0) defaultIndex = static_cast<int32_t>(i);
        }
    }
};

const FontList& fontList() {
    static const FontList* list = new FontList;  // lives until the process ends
    return *list;
}

}  // namespace

const EffectItemSelect::SharedList& EffectItemFontSelect::getFontList() { return fontList().list; }

int32_t EffectItemFontSelect::getDefaultIndex() { return fontList().defaultIndex; }

EffectItemFontSelect::EffectItemFontSelect(ItemList* list, std::wstring name, const wchar_t* family)
    : EffectItemSelect(list, std::move(name), getDefaultIndex(), &getFontList(), kFont) {
    // The base has already selected the default family, so a null name just leaves that choice.
    // fromString takes UTF-8, hence the conversion.
    if (family != nullptr) fromString(System::wideToUtf8(family));
}

}  // namespace Effect
