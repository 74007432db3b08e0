/*
 * Keeps multi-line text and converts it to a one-line escaped form and back. toString and
 * writeValue apply the same escaping, one into a string and one straight into a writer, so a
 * change to one must be made in the other. diffFrom cuts a pair of snapshots down to their
 * differing middles, and copyFrom puts such a middle back between the ends of the full text.
 */
#include "effect/EffectItemText.h"

#include <algorithm>

#include "core/IniWriter.h"
#include "core/TextConvert.h"
#include "effect/ItemText.h"

namespace Effect {

EffectItemText::EffectItemText(ItemList* list, std::wstring name, std::wstring text)
    : EffectItem(list, kText, std::move(name)), text(std::move(text)) {}

void EffectItemText::copyFrom(const EffectItem& other) {
    const auto& o = static_cast<const EffectItemText&>(other);
    // Two zero lengths also occur for a reduced snapshot whose texts share no ends; its middle is
    // then the whole text, so plain replacement is right there too.
    if (o.prefixLength == 0 && o.suffixLength == 0) {
        text = o.text;
        return;
    }
    // A snapshot of a changed middle: keep this text's ends around it. The
    // lengths are limited to this text so a mismatched snapshot cannot read
    // past it.
    const size_t size = text.size();
    // With this text "abXYcd", a snapshot "Q" and lengths 2 and 2, the result is "abQcd".
    const size_t prefix = std::min(static_cast<size_t>(std::max(o.prefixLength, 0)), size);
    // Taking the prefix off first keeps the ends from overlapping: for size 3 and lengths 2 and 2
    // the suffix becomes 1.
    const size_t suffix = std::min(static_cast<size_t>(std::max(o.suffixLength, 0)), size - prefix);
    text = text.substr(0, prefix) + o.text + text.substr(size - suffix);
}

bool EffectItemText::equals(const EffectItem& other) const {
    return text == static_cast<const EffectItemText&>(other).text;
}

std::unique_ptr<EffectItem> EffectItemText::clone() const { return std::make_unique<EffectItemText>(*this); }

// CR LF, a lone CR and a lone LF all become one escaped break, so text read back holds only LF.
std::string EffectItemText::toString() const {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\\') {
            out += L"\\\\";
        } else if (c == L'\r') {
            out += L"\\n";
            if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        } else if (c == L'\n') {
            out += L"\\n";
        } else {
            out += c;
        }
    }
    return System::wideToUtf8(out);
}

void EffectItemText::writeValue(System::IniWriter& out) const {
    // The runs between the escaped characters hold no line break.
    const std::wstring_view all = text;
    size_t from = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        const wchar_t c = all[i];
        if (c != L'\\' && c != L'\r' && c != L'\n') continue;
        out.wideValue(all.substr(from, i - from));
        if (c == L'\\') {
            out.text("\\\\");
        } else {
            out.text("\\n");
            if (c == L'\r' && i + 1 < all.size() && all[i + 1] == L'\n') ++i;
        }
        // Runs after the skip above, so the LF of a CR LF pair does not start the next run.
        from = i + 1;
    }
    out.wideValue(all.substr(from));
}

// Both characters of an escape are consumed together, so a doubled backslash followed by n yields
// a backslash and an n, not a break. Other escapes and a final single backslash stay as they are.
void EffectItemText::fromString(std::string_view value) {
    const std::wstring in = System::utf8ToWide(value);
    std::wstring out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == L'\\' && i + 1 < in.size()) {
            if (in[i + 1] == L'\\') {
                out += L'\\';
                ++i;
                continue;
            }
            if (in[i + 1] == L'n') {
                out += L'\n';
                ++i;
                continue;
            }
        }
        out += in[i];
    }
    text = std::move(out);
}

void EffectItemText::fromKtoString(std::string_view value, std::string_view key, const wchar_t* effectName, bool raw) {
    if (key != "text") {
        EffectItem::fromKtoString(value, key, effectName, raw);
        return;
    }
    std::u16string units;
    // An incomplete group at the end is ignored, and a character that is not a hex digit ends the
    // reading with the units so far.
    for (size_t i = 0; i + 4 <= value.size(); i += 4) {
        int d[4];
        for (int k = 0; k < 4; ++k) d[k] = ItemText::hexDigit(value[i + k]);
        if (d[0] < 0 || d[1] < 0 || d[2] < 0 || d[3] < 0) break;
        // "4230" gives the bytes 0x42 and 0x30 and so the unit 0x3042.
        units += static_cast<char16_t>((d[0] << 4 | d[1]) | (d[2] << 4 | d[3]) << 8);
    }
    // Fixed-size text fields of that generation end at the first zero unit.
    if (const size_t end = units.find(u'\0'); end != std::u16string::npos) units.resize(end);
    std::wstring out;
    for (size_t i = 0; i < units.size(); ++i) {
        const char32_t u = units[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            // Joins a surrogate pair, D83D DE00 becoming 0x1F600, which needs a wchar_t wider than
            // 16 bits.
            out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            // A surrogate without its partner becomes the replacement character.
            out += L'\xFFFD';
        } else {
            out += static_cast<wchar_t>(u);
        }
    }
    text = std::move(out);
}

// Both items must hold full texts. Equal texts return early with texts and lengths untouched.
void EffectItemText::diffFrom(EffectItemText& other) {
    const std::wstring& a = text;
    const std::wstring& b = other.text;
    if (a == b) return;
    const size_t shorter = std::min(a.size(), b.size());
    size_t prefix = 0;
    while (prefix < shorter && a[prefix] == b[prefix]) ++prefix;
    // Limited to what the prefix left over, so the ends cannot overlap: "aa" and "aaa" give prefix
    // 2, suffix 0 and the middles "" and "a".
    size_t suffix = 0;
    while (suffix < shorter - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) ++suffix;
    // a and b refer to the members being shortened, so both lengths must be final before this
    // point.
    text = a.substr(prefix, a.size() - prefix - suffix);
    other.text = b.substr(prefix, b.size() - prefix - suffix);
    prefixLength = other.prefixLength = static_cast<int32_t>(prefix);
    suffixLength = other.suffixLength = static_cast<int32_t>(suffix);
}

}  // namespace Effect
