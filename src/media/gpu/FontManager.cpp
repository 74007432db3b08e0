/*
 * Keeps a registry of the installed upright fonts by name and finds the font for a requested name
 * and style. registerFont fills the registry, choosing names in the user's language where the
 * fonts have them; the lists and find read from it. getFont serves registered names from it and
 * turns to the default family in the installed collection for other names, so it works on an empty
 * registry too.
 */
#include "media/gpu/FontManager.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <unordered_set>

#include "core/Exception.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "core/StringHelper.h"
#include "core/TextConvert.h"
#include "media/gpu/Direct2DService.h"
#include "platform/draw2d/Font.h"

namespace Media {

namespace D2 = Platform::draw2d;

// The first variable that is set and not empty decides, in the order LC_ALL, LC_MESSAGES, LANG.
// Its encoding and modifier are cut off and the rest is brought to the form of a language tag:
// ja_JP.UTF-8 becomes ja-jp. C and POSIX, also as C.UTF-8, mean no language, and later variables
// are then not consulted.
std::string FontManager::userLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == 0) continue;
        std::string tag(value);
        tag = tag.substr(0, tag.find_first_of(".@"));
        if (tag == "C" || tag == "POSIX") return {};
        for (char& c : tag) c = c == '_' ? '-' : char(std::tolower(static_cast<unsigned char>(c)));
        return tag;
    }
    return {};
}

void FontManager::registerFont(const D2::FontCollection& collection) {
    static constexpr const char* kScope = "Media::FontManager::registerFont";
    const std::string locale = userLocaleName();
    struct Found {
        std::wstring name;
        int32_t order;
        bool localized;
        std::shared_ptr<D2::Font> font;
    };
    // Fonts are gathered first and registered afterwards, because whether any family has a name in
    // the user's language is known only once all have been seen.
    std::vector<Found> found;
    std::unordered_set<std::wstring> names;
    for (uint32_t i = 0; i < collection.familyCount(); ++i) {
        // A failure costs only the family it occurs in; fonts of it gathered before the failure
        // are kept.
        try {
            const auto family = collection.family(i);
            if (!family) throw System::hresultException("collection->GetFontFamily", kScope, Platform::kFail);
            const D2::LocalizedName* familyName =
                locale.empty() ? nullptr : D2::findLocalizedName(family->familyNames(), locale);
            // This is judged by the family's own name, before the en-us and first-name fallbacks,
            // and holds for all its fonts whatever their Win32 names are.
            const bool localized = familyName != nullptr;
            if (familyName == nullptr) familyName = D2::findLocalizedName(family->familyNames(), "en-us");
            if (familyName == nullptr && !family->familyNames().empty()) familyName = &family->familyNames().front();
            if (familyName == nullptr)
                throw System::hresultException("familyNames->GetString", kScope, Platform::kFail);
            for (uint32_t f = 0; f < family->fontCount(); ++f) {
                const auto font = family->font(f);
                if (!font) throw System::hresultException("family->GetFont", kScope, Platform::kFail);
                // Italic and oblique faces are never registered.
                if (font->style() != D2::FontStyle::Normal) continue;
                const D2::LocalizedName* win32 =
                    locale.empty() ? nullptr : D2::findLocalizedName(font->win32FamilyNames(), locale);
                if (win32 == nullptr) win32 = D2::findLocalizedName(font->win32FamilyNames(), "en-us");
                // The Win32 name can differ between fonts of one family, giving each its own
                // entry; fonts without a usable one share the family name, and the first of them
                // wins.
                std::wstring name = System::utf8ToWide(win32 != nullptr ? win32->name : familyName->name);
                // The counter moves on before duplicates are dropped, so numbers can have gaps:
                // fonts named A, A, B numbered 5, 6, 7 are registered as 5 and 7.
                const int32_t order = counter_++;
                if (fonts_.count(name) != 0 || !names.insert(name).second) continue;
                found.push_back({std::move(name), order, localized, font});
            }
        } catch (const std::exception&) {
            // The rest of the family is skipped; the exception has been logged.
        }
    }
    // The fonts named in the user's language are the ones offered; where no
    // family is (no language, or none of its fonts installed), all are.
    const bool anyLocalized = std::any_of(found.begin(), found.end(), [](const Found& f) { return f.localized; });
    fonts_.reserve(fonts_.size() + found.size());
    for (Found& f : found) {
        const wchar_t mark = f.localized ? L'*' : L' ';
        System::Log::info(kScope, L"register font [%ls]%lc", f.name.c_str(), mark);
        // The key is a separate copy because f.name is moved from within the same call.
        const std::wstring name = f.name;
        // The third argument is true only for a font without a localized family name when some
        // other font found in this call has one.
        fonts_.emplace(name, std::make_unique<FontDefine>(std::move(f.name), f.order, anyLocalized && !f.localized,
                                                          std::move(f.font)));
    }
}

const FontDefine* FontManager::find(const std::wstring& name) const {
    auto it = fonts_.find(name);
    return it == fonts_.end() ? nullptr : it->second.get();
}

// The pointers belong to the registry and are valid only as long as its entries. Equal orders are
// settled by the defaultOrder values.
std::vector<const FontDefine*> FontManager::getFontList() const {
    std::vector<const FontDefine*> out;
    for (const auto& [name, define] : fonts_) out.push_back(define.get());
    std::stable_sort(out.begin(), out.end(), [](const FontDefine* a, const FontDefine* b) {
        return a->order != b->order ? a->order < b->order : a->defaultOrder < b->defaultOrder;
    });
    return out;
}

std::vector<const FontDefine*> FontManager::getFontListByName() const {
    std::vector<const FontDefine*> out;
    for (const auto& [name, define] : fonts_) out.push_back(define.get());
    std::sort(out.begin(), out.end(), [](const FontDefine* a, const FontDefine* b) {
        const int c = System::compareNatural(a->fontName, b->fontName);
        // Names that compare as equal in natural order fall back to plain comparison, which keeps
        // their sequence fixed.
        return c != 0 ? c < 0 : a->fontName < b->fontName;
    });
    return out;
}

int32_t FontManager::requestedWeight(int32_t weight, bool bold) {
    // Bold adds 200: 400 becomes 600, while 900 would give 1100 and is held at 999.
    return std::clamp(weight + (bold ? 200 : 0), 1, 999);
}

std::shared_ptr<D2::Font> FontManager::getFont(const std::wstring& name, bool bold, bool italic) const {
    static constexpr const char* kScope = "Media::FontManager::getFont";
    std::shared_ptr<D2::Font> out;
    if (const FontDefine* define = find(name)) {
        // A plain request gets the registered font itself; bold or italic searches its family for
        // the closest match, starting from the registered font's weight and stretch.
        if (!bold && !italic) return define->font;
        const auto family = define->font->family();
        if (!family) throw System::hresultException("font->GetFontFamily", kScope, Platform::kFail);
        const D2::FontStyle style = italic ? D2::FontStyle::Italic : define->font->style();
        if (const auto hr = family->firstMatchingFont(requestedWeight(define->font->weight(), bold),
                                                      define->font->stretch(), style, out);
            Platform::failed(hr))
            throw System::hresultException("family->GetFirstMatchingFont", kScope, hr);
        return out;
    }
    // For an unregistered name the service's collection is used if there is one, else the system's
    // is opened for this call.
    std::shared_ptr<D2::FontCollection> collection;
    if (const Direct2DService* d2d = Direct2DService::get(); d2d != nullptr && d2d->writeFactory) {
        collection = d2d->writeFactory;
    } else if (const auto hr = D2::FontCollection::system(collection); Platform::failed(hr)) {
        throw System::hresultException("Direct2DService::Get().writeFactory->GetSystemFontCollection", kScope, hr);
    }
    const std::wstring defaultFamily = defaultFamilyName();
    uint32_t index = 0;
    // An unknown default family falls back to the collection's first family.
    collection->findFamilyName(System::wideToUtf8(defaultFamily), index);
    const auto family = collection->family(index);
    if (!family) throw System::hresultException("collection->GetFontFamily", kScope, D2::kNoFont);
    // These weights agree with requestedWeight for a regular font of 400.
    if (const auto hr = family->firstMatchingFont(bold ? 600 : 400, D2::kStretchNormal,
                                                  italic ? D2::FontStyle::Italic : D2::FontStyle::Normal, out);
        Platform::failed(hr))
        throw System::hresultException("family->GetFirstMatchingFont", kScope, hr);
    return out;
}

std::wstring FontManager::defaultFamilyName() {
    std::wstring family = L"Yu Gothic UI";
    // Without a setting service the name above is returned as it is.
    if (const Setting::SettingService* settings = Setting::SettingService::get())
        family = settings->font.getValue("DefaultFamily").toString(family);
    return family;
}

// Names come in getFontList order, replacing what the vector held. The default name is taken from
// the settings without a lookup, so it need not be among them.
void FontManager::familyNames(std::vector<std::wstring>& names, std::wstring& defaultName) const {
    names.clear();
    for (const FontDefine* define : getFontList()) names.push_back(define->getName());
    defaultName = defaultFamilyName();
}

}  // namespace Media
