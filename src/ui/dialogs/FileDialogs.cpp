/*
 * Asks the user for a file to open or save. Both public functions go through runDialog, which
 * stops playback, builds a request from the path, filter and title, and converts between wide
 * strings and the platform's UTF-8. After a choice it remembers the folder in a map that lasts as
 * long as the process, and startFolder consults that map the next time.
 */
#include "ui/dialogs/FileDialogs.h"

#include <filesystem>
#include <map>
#include <string_view>

#include "core/EventCommandPost.h"
#include "core/FileName.h"
#include "core/TextConvert.h"
#include "core/TranslateService.h"
#include "edit/EditService.h"
#include "edit/Project.h"
#include "platform/window/FileDialog.h"
#include "ui/dialogs/BoxOwner.h"
#include "ui/dialogs/FileDialogTemplate.h"

namespace Dialog {
namespace {
namespace W = Platform::window;

// The entries of a filter string; a pattern list splits at ";".
std::vector<W::FileFilterEntry> filterEntries(const wchar_t* filter) {
    std::vector<W::FileFilterEntry> entries;
    if (filter == nullptr) return entries;
    for (const wchar_t* at = filter; *at != L'\0';) {
        const std::wstring name(at);
        // Each string ends at its own NUL, and the extra 1 steps over it. "Image", NUL,
        // "*.png;*.jpg", NUL, NUL becomes one entry with two patterns. The closing empty name is
        // required, or the loop would read past the end.
        at += name.size() + 1;
        const std::wstring patterns(at);
        if (patterns.empty()) break;  // a name without patterns ends the string
        at += patterns.size() + 1;
        W::FileFilterEntry entry{System::wideToUtf8(name), {}};
        std::wstring_view rest(patterns);
        while (!rest.empty()) {
            const size_t end = rest.find(L';');
            const std::wstring_view pattern = rest.substr(0, end);
            // Empty pieces, as from a doubled or trailing ";", are dropped.
            if (!pattern.empty()) entry.patterns.push_back(System::wideToUtf8(std::wstring(pattern)));
            rest = end == std::wstring_view::npos ? std::wstring_view() : rest.substr(end + 1);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The folder of the last file chosen in each dialog, by kind, title and first filter.
std::map<std::wstring, std::string>& lastFolders() {
    static std::map<std::wstring, std::string> folders;
    return folders;
}

// Where a dialog opens when its path names no folder: where the last file
// chosen in it lies, else the current project's folder.
std::string startFolder(const std::wstring& dialog) {
    const auto last = lastFolders().find(dialog);
    if (last != lastFolders().end()) return last->second;
    const Edit::EditService* edit = Edit::EditService::instance();
    // With no project, or one that has no path yet, the request gets an empty folder.
    if (edit == nullptr || edit->project().path.empty()) return {};
    return std::filesystem::path(System::wideToUtf8(edit->project().path)).parent_path().string();
}

bool runDialog(std::wstring& path, const wchar_t* filter, bool save, const wchar_t* title, FileDialogTemplate* extra) {
    stopPlayback();
    W::FileDialogRequest request;
    request.owner = Event::commandWindow();
    request.save = save;
    request.overwritePrompt = save;
    request.filters = filterEntries(filter);
    request.path = System::wideToUtf8(path);
    if (filter != nullptr) {
        request.filterIndex = System::FileName::getFilterIndex(filter, path.c_str());
        // The filter index counts from 1 and 0 means no match, while the extension lookup counts
        // from 0: index 3 looks up 2, and 0 falls back to the first entry.
        const std::wstring extension =
            System::FileName::getFilterExt(filter, request.filterIndex == 0 ? 0 : request.filterIndex - 1);
        // A "*" pattern names no real extension, so nothing is added to a typed name.
        if (extension != L"*") request.defaultExtension = System::wideToUtf8(extension);
    }
    if (title != nullptr) {
        request.title = System::wideToUtf8(Translate::translated(Translate::TranslateService::Table::Dialog, title));
    }
    request.strip = save ? extra : nullptr;
    // Appending filter stops at its first NUL, so only the first entry's name enters the key.
    // Dialogs of the same kind and title whose filters begin with the same name share a remembered
    // folder.
    const std::wstring dialog = std::wstring(save ? L"save:" : L"open:") + (title != nullptr ? title : L"") + L":" +
                                (filter != nullptr ? filter : L"");
    request.folder = startFolder(dialog);
    const std::optional<std::string> chosen = W::fileDialog(request);
    if (!chosen) return false;
    // Reached only after a choice, so a cancelled dialog changes neither the remembered folder nor
    // path.
    lastFolders()[dialog] = std::filesystem::path(*chosen).parent_path().string();
    path = System::utf8ToWide(*chosen);
    return true;
}
}  // namespace

bool openFileDialog(std::wstring& path, const wchar_t* filter) {
    return runDialog(path, filter, false, nullptr, nullptr);
}

bool saveFileDialog(std::wstring& path, const wchar_t* filter, const wchar_t* title, FileDialogTemplate* extra) {
    return runDialog(path, filter, true, title, extra);
}

}  // namespace Dialog
