/*
 * Looks up built-in texts in five tables filled from one language file. loadLanguage settles
 * language_, reads the file, fills the tables and then raises g_active; every lookup helper tests
 * that flag before it asks translate. updateLanguage adds the rebuild handler, so a change of
 * language_ shows on the screen only after that call. A failed load lowers the flag and empties
 * language_, which brings the built-in texts back.
 */
#include "core/TranslateService.h"

#include <atomic>
#include <stdexcept>

#include "core/Exception.h"
#include "core/File.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/NoticePresenter.h"
#include "core/SettingService.h"
#include "core/StringHelper.h"
#include "core/TextConvert.h"
#include "platform/os/FileSystem.h"
#include "platform/os/SystemInfo.h"

namespace Translate {
namespace {

// Raised only after all five tables are filled, and read with acquire so that a reader seeing true
// also sees what was stored before it.
std::atomic<bool> g_active{false};

// Kept outside the service object, so a handler can be installed before the service exists. The
// constructor calls loadLanguage directly and so never runs it.
std::function<void()>& rebuildHandler() {
    static std::function<void()> handler;
    return handler;
}

// The order must match the values of TranslateService::Table, because loadLanguage uses one index
// for both: section "Menu" is entry 2 and fills tables_[2].
constexpr const char* kSections[] = {"Effect", "Message", "Menu", "Dialog", "Name"};

// Backslash and n is a line break; there is no other escape.
std::wstring unescape(std::wstring text) {
    System::replaceAll(text, L"\\n", L"\n");
    return text;
}

// Accepts "ja" and "ja_JP.UTF-8" but not a longer code such as "jav": a third character must be
// one of the separators.
bool japaneseUi() {
    const std::string language = Platform::os::userUiLanguage();
    return language.size() >= 2 && language[0] == 'j' && language[1] == 'a' &&
           (language.size() == 2 || language[2] == '_' || language[2] == '.' || language[2] == '@');
}

}  // namespace

// language_ must have its value from the settings, or from the reset, before loadLanguage reads
// it.
TranslateService::TranslateService() : binding_(group_, Setting::SettingService::mainSettings()) {
    if (System::IniFile* settings = Setting::SettingService::mainSettings())
        group_.load(*settings);
    else
        languageParameter_.reset();
    loadLanguage();
}

bool TranslateService::isActive() { return g_active.load(std::memory_order_acquire); }

// Doesn't test isActive itself. Going back to the built-in texts leaves old entries in the tables,
// and only the flag hides them, so callers must check it first. On a miss the caller's own pointer
// comes back and lives no longer than the caller's text.
const wchar_t* TranslateService::translate(Table table, const wchar_t* text) const {
    if (text == nullptr) return nullptr;
    const auto& map = tables_[static_cast<int32_t>(table)];
    const auto found = map.find(text);
    return found == map.end() ? text : found->second.c_str();
}

const wchar_t* translated(TranslateService::Table table, const wchar_t* text) {
    const TranslateService* service = TranslateService::get();
    return service && TranslateService::isActive() ? service->translate(table, text) : text;
}

std::wstring TranslateService::getMenuText(const std::wstring& text) const {
    return isActive() ? std::wstring(translate(Table::Menu, text.c_str())) : text;
}

void TranslateService::loadLanguage() {
    try {
        if (language_ == L"*") {
            language_.clear();
            if (!japaneseUi()) {
                // Entry 0 is the built-in language, so entry 1 is the first language file found;
                // with no file language_ stays empty.
                const auto list = getLanguageList();
                if (list.size() >= 2) language_ = list[1];
            }
        }
        if (language_.empty()) {
            g_active.store(false);
            return;
        }
        const std::wstring path = System::FileName::getExpandedPath((L"%Language%/" + language_ + L".vln2").c_str());
        {
            // The ini reader reads a missing file as nothing; this open names it in the log instead.
            System::File probe;
            probe.open(path, System::File::kRead);
        }
        // Parsed completely before the first table is cleared, so a file that fails to load leaves
        // the tables untouched.
        System::IniFile document;
        document.loadFile(path);
        for (int32_t i = 0; i < 5; ++i) {
            auto& table = tables_[i];
            table.clear();
            for (const auto& [rawKey, value] : document.getSection(kSections[i]).keys()) {
                std::wstring key = unescape(System::utf8ToWide(rawKey));
                // An empty value maps the key to itself, so an entry not yet translated shows its
                // built-in text instead of a blank.
                std::wstring text = value.text.empty() ? key : unescape(System::utf8ToWide(value.text));
                table.emplace(std::move(key), std::move(text));
            }
        }
        g_active.store(true);
    } catch (const std::exception&) {
        // Logged where it was built; the built-in texts stay.
        language_.clear();
        g_active.store(false);
    }
}

void TranslateService::updateLanguage() {
    loadLanguage();
    // Runs after a failed load too, since the screen must then return to the built-in texts.
    if (rebuildHandler()) rebuildHandler()();
}

// loadLanguage relies on the built-in name being first, even when no language file exists.
std::vector<std::wstring> TranslateService::getLanguageList() const {
    // The built-in texts first, named as the language they are in.
    std::vector<std::wstring> list{isActive() ? translate(Table::Dialog, kBuiltInLanguage) : kBuiltInLanguage};
    const std::wstring folder = System::FileName::getExpandedPath(L"%Language%");
    for (const auto& entry : System::File::getFileList(folder + System::kPathSeparator + L"*.vln2"))
        list.push_back(System::FileName::getBaseName(entry.name));
    return list;
}

void TranslateService::registerLanguageFile(const std::wstring& path) {
    constexpr const char* kScope = "Translate::TranslateService::registerLanguageFile";
    const size_t slash = path.rfind(System::kPathSeparator);
    const std::wstring fileName = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const std::wstring target = System::FileName::getExpandedPath(L"%Language%") + System::kPathSeparator + fileName;
    // A failed copy throws before language_ changes, so the current language stays in use.
    if (Platform::failed(Platform::os::copyFile(System::wideToUtf8(path), System::wideToUtf8(target))))
        throw System::lastErrorException("CopyFile", kScope);
    // Stored without the extension, because loadLanguage appends ".vln2" itself.
    language_ = System::FileName::getBaseName(fileName);
    updateLanguage();

    const wchar_t* text = L"言語ファイルを設定しました";
    // Looked up after the reload, so the notice appears in the language just registered.
    if (isActive()) text = translate(Table::Message, text);
    System::presentNotice(text);
}

void TranslateService::setRebuildHandler(std::function<void()> handler) { rebuildHandler() = std::move(handler); }

std::wstring translateListItem(const std::map<int32_t, std::wstring>& items, int32_t key) {
    // The key only selects the item; the table is then searched by the item's built-in text.
    const auto found = items.find(key);
    if (found == items.end()) throw std::out_of_range("invalid map<K, T> key");
    const TranslateService* service = TranslateService::get();
    if (!TranslateService::isActive() || service == nullptr) return found->second;
    return service->translate(TranslateService::Table::Effect, found->second.c_str());
}

}  // namespace Translate
