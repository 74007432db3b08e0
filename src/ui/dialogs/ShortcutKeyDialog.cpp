/*
 * Edits shortcut codes in list rows and leaves the real entries alone until OK. open() makes a row
 * for each entry, holding a reference to it and its own copy of the code; the key field and the
 * context menu change that copy. Once create() returns true, each row that differs is written to
 * its entry, to userCodes and to the menu text, and then the list is saved.
 */
#include "ui/dialogs/ShortcutKeyDialog.h"

#include "ui/dialogs/DialogItemKeyCode.h"
#include "ui/dialogs/DialogItemListView.h"
#include "ui/framework/MenuText.h"
#include "ui/framework/Shortcut.h"
#include "ui/framework/ShortcutList.h"

namespace Dialog {

// The row refers to the entry, so the entries must stay in place while the dialog exists.
ShortcutKeyDialog::ShortcutItem::ShortcutItem(Window::Shortcut& entry) : entry(entry) { setCode(entry.code); }

// Sets the code and its text together; assigning code alone would leave the old key name in the
// cell.
void ShortcutKeyDialog::ShortcutItem::setCode(int32_t value) {
    code = value;
    codeText = Window::Shortcut::getCodeName(value);
}

std::wstring ShortcutKeyDialog::ShortcutItem::getText(int32_t column) const {
    // The name in the active language; the key file keeps the built-in one.
    if (column == 0) return entry.displayName.empty() ? entry.name : entry.displayName;
    if (column == 1) return codeText;
    return {};
}

void ShortcutKeyDialog::ShortcutItem::fillEditor(int32_t column, DialogItem& editor) {
    // The operation column has no key editor, and the cast makes any other kind of editor a no-op.
    if (auto* key = dynamic_cast<DialogItemKeyCode*>(&editor); key != nullptr && column == 1) key->code = code;
}

void ShortcutKeyDialog::ShortcutItem::readEditor(int32_t column, DialogItem& editor) {
    if (auto* key = dynamic_cast<DialogItemKeyCode*>(&editor); key != nullptr && column == 1) setCode(key->code);
}

bool ShortcutKeyDialog::open() {
    Window::ShortcutList* shortcuts = Window::ShortcutList::get();
    if (shortcuts == nullptr) return false;
    using List = DialogItemListView<ShortcutItem>;
    List* list = append(std::make_unique<List>(600, false));
    list->appendColumn(L"操作", 400);
    list->appendColumn(L"ショートカットキー", 200, std::make_unique<DialogItemKeyCode>(L"", 0));
    for (Window::Shortcut& entry : shortcuts->entries) list->appendItem(std::make_unique<ShortcutItem>(entry));

    list->contextMenu.insertItem(L"ショートカットキーを標準に戻す", [list] {
        auto* row = dynamic_cast<ShortcutItem*>(list->contextItem);
        // Null when the menu was opened with no row under it.
        if (row == nullptr) return;
        row->setCode(row->entry.defaultCode);
        list->update();
    });
    list->contextMenu.insertSeparator();
    list->contextMenu.insertItem(L"全てのショートカットキーを標準に戻す", [list] {
        // This resets the row copies, so Cancel still discards it.
        for (ShortcutItem* row : list->getItemList()) row->setCode(row->entry.defaultCode);
        list->update();
    });

    if (!create(600)) return false;
    for (ShortcutItem* row : list->getItemList()) {
        // Rows left alone are skipped, which keeps userCodes to keys that were changed. A key put
        // back to its default counts as changed when the entry held another code, so it is
        // recorded too.
        if (row->code == row->entry.code) continue;
        row->entry.code = row->code;
        // A rebuilt menu bar registers its commands again with these codes.
        shortcuts->userCodes.insert_or_assign(row->entry.name, row->code);
        if (row->entry.menuHandle != nullptr)
            Window::MenuText::setShortcutText(row->entry.menuHandle, row->entry.menuId,
                                              Window::Shortcut::getCodeName(row->code));
    }
    (void)shortcuts->save();
    return true;
}

}  // namespace Dialog
