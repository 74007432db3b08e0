/*
 * Turns effect item data into the strings and line shares that the settings rows show. Names and
 * option texts go through the Effect translation table and fall back to the stored text when it
 * gives none. Placement keeps no state: placeInLine works out a row's edges again from the items
 * before it, so the order of the effect's list decides the layout.
 */
#include "ui/settings/ItemControlText.h"

#include <stdexcept>

#include "core/TranslateService.h"
#include "edit/EditService.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheckButton.h"
#include "effect/EffectItemSelectButton.h"
#include "ui/settings/EffectItemBaseControl.h"

namespace Component {

namespace {

// The share of the line an item asks for; 0 for an item that takes a line.
float lineShare(Effect::EffectItem& item) {
    if (auto* check = dynamic_cast<Effect::EffectItemCheckButton*>(&item)) return check->layout.width;
    if (auto* select = dynamic_cast<Effect::EffectItemSelectButton*>(&item)) return select->layout.width;
    if (auto* button = dynamic_cast<Effect::EffectItemButton*>(&item)) return button->layout.width;
    return 0.0f;
}

// Shares are summed as floats, so three thirds may end just below 1; from this value on the line
// counts as full.
constexpr float kLineEnd = 0.999f;

}  // namespace

std::wstring itemLabel(const Effect::EffectItem& item) {
    const wchar_t* text = Translate::translated(Translate::TranslateService::Table::Effect, item.name.c_str());
    return text != nullptr ? std::wstring(text) : item.name;
}

std::wstring fileNamePart(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring optionText(const Effect::EffectItemSelect::SharedList* options, int32_t key) {
    if (options == nullptr) throw std::out_of_range("invalid map<K, T> key");
    const auto found = options->indexMap.find(key);
    if (found == options->indexMap.end() || found->second == nullptr) throw std::out_of_range("invalid map<K, T> key");
    const wchar_t* text = Translate::translated(Translate::TranslateService::Table::Effect, found->second);
    return text != nullptr ? std::wstring(text) : std::wstring(found->second);
}

std::wstring dialogFilter(const wchar_t* itemFilter) {
    std::wstring name = itemFilter != nullptr ? itemFilter : L"AllFile (*.*)";
    std::wstring pattern = L"*.*";
    // The last pair of parentheses holds the pattern: "Image (*.png;*.jpg)" gives "*.png;*.jpg". A
    // missing or empty pair keeps "*.*".
    const size_t open = name.rfind(L'('), close = name.rfind(L')');
    if (open != std::wstring::npos && close != std::wstring::npos && close > open + 1)
        pattern = name.substr(open + 1, close - open - 1);
    std::wstring filter = name;
    // These nulls lie inside the string, so a copy through a plain character pointer would stop
    // after the name.
    filter.push_back(L'\0');
    filter += pattern;
    filter.push_back(L'\0');
    return filter;
}

void commitWithoutEvent(EffectItemBaseControl& row, const std::function<void(Edit::UpdateSection&)>& change) {
    row.commitChange(change, false, false);
}

void placeInLine(EffectItemBaseControl& row, const Effect::EffectItem& item, float width) {
    float left = 0.0f;
    if (width > 0.0f) {
        // Three items of 0.5 start at 0, 0.5 and 0: the second fills the line and the third opens
        // a new one. An item without a share also sends the next back to 0.
        for (Effect::EffectItem* before : row.effect()->items) {
            if (before == &item) break;
            const float share = lineShare(*before);
            left = share > 0.0f ? left + share : 0.0f;
            if (left >= kLineEnd) left = 0.0f;
        }
    }
    const float right = width > 0.0f && left + width < kLineEnd ? left + width : 1.0f;
    row.shareLeft = left;
    row.shareRight = right;
    if (left > 0.0f) row.frame.layoutX = 0;
}

}  // namespace Component
