/*
 * Stores either an index into a shared name list or a file path, with index -1 marking the path as
 * the value. Text is looked up in the list first and becomes a path only when it is unlisted and
 * contains a dot; other text leaves the item unchanged. setFilePath and setListValue switch
 * between the two states and keep index and path in step. The list is borrowed, so it must outlive
 * the item and its clones.
 */
#include "effect/EffectItemComboFile.h"

#include <stdexcept>

#include "core/FileName.h"
#include "core/IniWriter.h"
#include "core/NumberText.h"
#include "core/StringHelper.h"
#include "core/TextConvert.h"

namespace Effect {

EffectItemComboFile::EffectItemComboFile(ItemList* list, std::wstring name, int32_t index, const SharedList* options,
                                         uint8_t type)
    : EffectItem(list, type, std::move(name)), options(options), index(index) {}

// The options pointer is not copied, so both items need the same list for the index to mean the
// same name.
void EffectItemComboFile::copyFrom(const EffectItem& other) {
    const auto& o = static_cast<const EffectItemComboFile&>(other);
    index = o.index;
    path = o.path;
}

bool EffectItemComboFile::equals(const EffectItem& other) const {
    const auto& o = static_cast<const EffectItemComboFile&>(other);
    return index == o.index && path == o.path;
}

std::unique_ptr<EffectItem> EffectItemComboFile::clone() const { return std::make_unique<EffectItemComboFile>(*this); }

std::string EffectItemComboFile::toString() const {
    if (index == -1) return System::wideToUtf8(path);
    if (!options) throw std::out_of_range("invalid map<K, T> key");
    return System::wideToUtf8(options->nameOf(index));
}

void EffectItemComboFile::writeValue(System::IniWriter& out) const {
    if (index == -1) return out.wideValue(path);
    if (!options) throw std::out_of_range("invalid map<K, T> key");
    out.nameValue(options->nameOf(index));
}

void EffectItemComboFile::fromString(std::string_view text) {
    const std::wstring value = System::utf8ToWide(text);
    if (options && options->contains(value)) {
        index = options->indexOf(value);
        path.clear();
    } else if (value.find(L'.') != std::wstring::npos) {
        // The qualified call skips virtual dispatch, so an override in a derived class does not
        // run here.
        EffectItemComboFile::setFilePath(value);
    }
}

void EffectItemComboFile::fromKtoString(std::string_view value, std::string_view key, const wchar_t* effectName,
                                        bool raw) {
    // Only one or two characters are tried as an index: "12" goes to setListValue, while "123" is
    // read as a name.
    if (value.size() <= 2 && options) {
        try {
            const int32_t i = System::stoi(value);
            setListValue(i);
            return;
        } catch (const std::exception&) {
            // not a number: read as a name
        }
    }
    EffectItem::fromKtoString(value, key, effectName, raw);
}

bool EffectItemComboFile::getFilePath(std::wstring& out) const {
    // Succeeds for a list entry too, whose path is empty, so a caller that needs a file must check
    // for that.
    out = path;
    return true;
}

void EffectItemComboFile::setFilePath(const std::wstring& value) {
    // Ignoring an empty path keeps the current choice instead of selecting a file without a name.
    if (value.empty()) return;
    path = value;
    System::FileName::expandVariable(path);
    System::replaceLineBreaks(path);  // kept on one line of the project file
    index = -1;
}

void EffectItemComboFile::setListValue(int32_t value) {
    path.clear();
    // Without a list the index is stored unchecked.
    index = options ? options->listedOrFirst(value) : value;
}

}  // namespace Effect
