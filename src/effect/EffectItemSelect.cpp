/*
 * Holds a choice as an index into an option list and converts it to text and back by option name.
 * The list keeps one map from index to name and a second from name to index, which is rebuilt from
 * the first after an insertion. Items point at a list that several may share, and asking an item
 * for its text throws when there is neither a list nor a kept name. A kept name takes precedence
 * over the index on output.
 */
#include "effect/EffectItemSelect.h"

#include <stdexcept>

#include "core/IniWriter.h"
#include "core/NumberText.h"
#include "core/TextConvert.h"

namespace Effect {

std::shared_ptr<EffectItemSelect::SharedList> EffectItemSelect::SharedList::create() {
    return std::make_shared<SharedList>();
}

void EffectItemSelect::SharedList::add(int32_t index, const std::wstring& name) {
    if (indexMap.count(index)) return;
    // The map stores bare pointers into these strings. A std::list never moves its elements, so
    // the pointers survive later additions; a vector could reallocate and leave them dangling.
    ownedNames.push_back(name);
    indexMap.emplace(index, ownedNames.back().c_str());
    rebuildNames();
}

void EffectItemSelect::SharedList::insert(int32_t index, const wchar_t* name) {
    if (indexMap.count(index)) return;
    indexMap.emplace(index, name);
    rebuildNames();
}

void EffectItemSelect::SharedList::rebuildNames() {
    nameMap.clear();
    // Indexes come in ascending order and emplace leaves a present key alone, so a name held by 3
    // and 7 maps to 3.
    for (const auto& [i, n] : indexMap) nameMap.emplace(n, i);
}

int32_t EffectItemSelect::SharedList::indexOf(const std::wstring& name) const {
    auto it = nameMap.find(name);
    if (it == nameMap.end()) throw std::out_of_range("invalid unordered_map<K, T> key");
    return it->second;
}

bool EffectItemSelect::SharedList::contains(const std::wstring& name) const { return nameMap.count(name) != 0; }

int32_t EffectItemSelect::SharedList::firstIndex() const { return indexMap.empty() ? 0 : indexMap.begin()->first; }

int32_t EffectItemSelect::SharedList::listedOrFirst(int32_t i) const { return indexMap.count(i) ? i : firstIndex(); }

const wchar_t* EffectItemSelect::SharedList::nameOf(int32_t i) const {
    auto it = indexMap.find(i);
    if (it == indexMap.end()) throw std::out_of_range("invalid map<K, T> key");
    return it->second;
}

// Members are initialised in declaration order, options before keep, so the raw pointer is taken
// before the shared pointer is moved away.
EffectItemSelect::EffectItemSelect(ItemList* list, std::wstring name, int32_t index,
                                   std::shared_ptr<const SharedList> options, uint8_t type)
    : EffectItem(list, type, std::move(name)), options(options.get()), index(index), keep(std::move(options)) {}

EffectItemSelect::EffectItemSelect(ItemList* list, std::wstring name, int32_t index, const SharedList* options,
                                   uint8_t type)
    : EffectItem(list, type, std::move(name)), options(options), index(index) {}

// The cast is unchecked, so other must be a select item. The option list is not copied, so the
// index keeps its meaning only between items using the same list.
void EffectItemSelect::copyFrom(const EffectItem& other) {
    const auto& select = static_cast<const EffectItemSelect&>(other);
    index = select.index;
    unlisted = select.unlisted;
}

bool EffectItemSelect::equals(const EffectItem& other) const {
    const auto& select = static_cast<const EffectItemSelect&>(other);
    return index == select.index && unlisted == select.unlisted;
}

std::unique_ptr<EffectItem> EffectItemSelect::clone() const { return std::make_unique<EffectItemSelect>(*this); }

std::string EffectItemSelect::toString() const {
    if (!unlisted.empty()) return System::wideToUtf8(unlisted);
    if (!options) throw std::out_of_range("invalid map<K, T> key");
    return System::wideToUtf8(options->nameOf(index));
}

void EffectItemSelect::writeValue(System::IniWriter& out) const {
    if (!unlisted.empty()) return out.nameValue(unlisted.c_str());
    if (!options) throw std::out_of_range("invalid map<K, T> key");
    out.nameValue(options->nameOf(index));
}

void EffectItemSelect::fromString(std::string_view text) {
    // A name ends at a NUL, as the file is written and the system reads names.
    const std::wstring name = System::utf8ToWide(text.substr(0, text.find('\0')));
    if (options && options->contains(name)) {
        index = options->indexOf(name);
        // Without this the old kept name would still win in toString and writeValue.
        unlisted.clear();
    } else if (type == kFont && !name.empty()) {
        unlisted = name;
    }
}

void EffectItemSelect::fromKtoString(std::string_view value, std::string_view key, const wchar_t* effectName,
                                     bool raw) {
    // The limit counts bytes. With options 0 and 1, "1" selects 1 and "7" falls back to 0.
    if (value.size() <= 2 && options) {
        try {
            const int32_t i = System::stoi(value);
            index = options->listedOrFirst(i);
            unlisted.clear();
            return;
        } catch (const std::exception&) {
            // not a number: read as a name
        }
    }
    EffectItem::fromKtoString(value, key, effectName, raw);
}

}  // namespace Effect
