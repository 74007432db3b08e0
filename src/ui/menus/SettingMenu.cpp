/*
 * Fills a popup menu from a fixed table that pairs a label with a function opening one settings
 * dialog. Choosing an item runs that function with the label as caption, and the dialog lives just
 * for that call. The order of the table is the order of the menu, so a new dialog needs one more
 * row.
 */
#include "ui/menus/SettingMenu.h"

#include "ui/dialogs/BackupDialog.h"
#include "ui/dialogs/CacheSizeDialog.h"
#include "ui/dialogs/DislpayColorSettingDialog.h"
#include "ui/dialogs/EffectMenuDialog.h"
#include "ui/dialogs/FontMenuDialog.h"
#include "ui/dialogs/InputPluginDialog.h"
#include "ui/dialogs/LanguageDialog.h"
#include "ui/dialogs/LogSettingDialog.h"
#include "ui/dialogs/MovementMenuDialog.h"
#include "ui/dialogs/MovementParamsMenuDialog.h"
#include "ui/dialogs/PresetColorMenuDialog.h"
#include "ui/dialogs/ScriptSettingDialog.h"
#include "ui/dialogs/ShortcutKeyDialog.h"
#include "ui/framework/WindowMenuManager.h"

namespace Menu {

namespace {

// Gives every dialog type the same plain function signature, which lets unrelated classes share
// one column of a table. The result of open() is dropped, as the menu has nothing to do with it.
template <class T>
void openDialog(const wchar_t* caption) {
    T dialog(caption);
    (void)dialog.open();
}

}  // namespace

void SettingMenu::createMenu() {
    using Opener = void (*)(const wchar_t*);
    struct Entry {
        const wchar_t* label;
        Opener open;
    };
    const Entry entries[] = {
        {L"ショートカットキーの設定", &openDialog<Dialog::ShortcutKeyDialog>},
        {L"オブジェクト追加メニューの設定", &openDialog<Dialog::EffectMenuDialog>},
        {L"トラックバー移動メニューの設定", &openDialog<Dialog::MovementMenuDialog>},
        {L"時間制御メニューの設定", &openDialog<Dialog::MovementParamsMenuDialog>},
        {L"プリセット色メニューの設定", &openDialog<Dialog::PresetColorMenuDialog>},
        {L"フォントメニューの設定", &openDialog<Dialog::FontMenuDialog>},
        {L"入力プラグインの設定", &openDialog<Dialog::InputPluginDialog>},
        {L"バックアップ履歴の設定", &openDialog<Dialog::BackupDialog>},
        {L"キャッシュサイズの設定", &openDialog<Dialog::CacheSizeDialog>},
        {L"スクリプトの設定", &openDialog<Dialog::ScriptSettingDialog>},
        {L"画面・色の設定", &openDialog<Dialog::DislpayColorSettingDialog>},
        {L"ログの設定", &openDialog<Dialog::LogSettingDialog>},
        {L"言語の設定", &openDialog<Dialog::LanguageDialog>},
    };
    for (const Entry& entry : entries) {
        // Label and function are captured by value because the table is a local array that ends
        // with createMenu. The label pointer stays valid, since it points to a string literal.
        auto item = menu.insertItem(entry.label, [label = entry.label, open = entry.open] {
            if (open != nullptr) open(label);
        });
        Window::WindowMenuManager::setShortcut(item, 0);
    }
}

}  // namespace Menu
