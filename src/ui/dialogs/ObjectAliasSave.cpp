/*
 * Saves an object or a single effect as an alias file. Both save functions give saveAlias a
 * caption suffix, a file extension and a writer callback; it settles the name with the user, opens
 * the file, calls the writer and then refreshes the effect service.
 */
#include "ui/dialogs/ObjectAliasSave.h"

#include <exception>
#include <functional>
#include <shared_mutex>

#include "core/File.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/TextConvert.h"
#include "core/TranslateService.h"
#include "edit/EditDialogs.h"
#include "edit/EditService.h"
#include "edit/LayerObjectManager.h"
#include "edit/Object.h"
#include "effect/EffectBase.h"
#include "effect/EffectService.h"

namespace Dialog {

namespace {

std::wstring dialogText(const wchar_t* text) {
    if (!Translate::TranslateService::isActive()) return text;
    return Translate::translated(Translate::TranslateService::Table::Dialog, text);
}

// Asks for a name and label until the file may be written (an existing alias
// only when the user agrees to replace it), writes it, and lists the aliases
// again with the new one under its label.
bool saveAlias(const std::wstring& captionSuffix, const wchar_t* kind,
               const std::function<void(System::File& file)>& write) {
    Edit::EditService* edit = Edit::EditService::instance();
    if (edit == nullptr) return false;
    Edit::EditDialogs& dialogs = Edit::EditService::dialogs();
    std::wstring name;
    std::wstring label;
    std::wstring path;
    // Leaves by Cancel, which returns false, or by a free or confirmed path. The name and label
    // live outside the loop, so a refused name or a declined overwrite passes them to the dialog
    // again.
    for (;;) {
        if (!dialogs.aliasDialog(captionSuffix, name, label)) return false;
        if (!isAliasName(name)) continue;
        path = std::wstring(L"%Alias%") + System::kPathSeparator + name + L"." + kind;
        // The variable must be expanded before the existence test and the open, which both use
        // this path.
        System::FileName::expandVariable(path);
        if (!System::File::exists(path) || dialogs.askOkCancel(L"同名のエイリアスが存在しています\n上書きしますか？"))
            break;
    }
    System::Log::info("System::IniFile::Save::Save", "saveFile : %s", System::wideToUtf8(path).c_str());
    try {
        // Held while the callback reads the edit data. It is released when the try block is left,
        // so the error message is shown without the lock.
        std::shared_lock lock(edit->lock());
        System::File file;
        file.open(path, System::File::kWrite);
        write(file);
        file.close();
    } catch (const std::exception&) {
        dialogs.showError(L"エイリアスの保存に失敗しました");
    }
    if (Effect::EffectService* effects = Effect::EffectService::get()) {
        effects->reloadAliases();
        effects->updateAlias(name, label);
    }
    return true;
}

}  // namespace

// Refuses the same characters as hasRefusedNameCharacter, and the empty name as well.
bool isAliasName(const std::wstring& name) {
    return !name.empty() && name.find_first_of(L"\\/:*?\"'<>|%=,.") == std::wstring::npos;
}

bool saveObjectAlias(const std::shared_ptr<Edit::Object>& object, bool withFrames) {
    if (!object) return false;
    // Capturing by reference works because saveAlias calls the writer before it returns.
    return saveAlias(dialogText(withFrames ? L"オブジェクト" : L"全体"), L"object", [&](System::File& file) {
        Edit::LayerObjectManager::saveObjectAliasFile(file, *object, withFrames);
    });
}

bool saveEffectAlias(const std::shared_ptr<Edit::Object>& object, const Effect::EffectBase& effect) {
    // The object is only checked for presence; the file is written from the effect alone.
    if (!object) return false;
    return saveAlias(effect.getDisplayName(), L"effect",
                     [&](System::File& file) { Edit::LayerObjectManager::saveEffectAliasFile(file, effect); });
}

}  // namespace Dialog
