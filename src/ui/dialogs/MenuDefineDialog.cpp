/*
 * Runs the shared editor for user-editable menus. A derived class supplies the rows through
 * fillItems(); each row copies its entry's label and visibility, and edits, moves and checks
 * change only the list. When create() succeeds, the view order and the copies are written to the
 * entries. Labels are kept in stored form and pass through MenuLabel for display, so code that
 * compares or groups rows uses the stored text, not the translation.
 */
#include "ui/dialogs/MenuDefineDialog.h"

#include <algorithm>

#include "effect/MenuDefineBase.h"
#include "ui/dialogs/DialogItemNameComboBox.h"
#include "ui/dialogs/MenuLabel.h"

namespace Dialog {

MenuDefineDialogBase::MenuDefineItem::MenuDefineItem(Menu::MenuDefineBase& entry)
    : name(entry.getDisplayName()), label(entry.label), visible(entry.hide == 0), entry(&entry) {}

std::wstring MenuDefineDialogBase::MenuDefineItem::getText(int32_t column) const {
    if (column == 0) return name;
    if (column == 1) return MenuLabel::shown(label);
    return {};
}

void MenuDefineDialogBase::MenuDefineItem::fillEditor(int32_t column, DialogItem& editor) {
    if (auto* combo = dynamic_cast<DialogItemComboBox*>(&editor); combo != nullptr && column == 1)
        combo->text = MenuLabel::shown(label);
}

// Unchanged text must leave the label alone: if two stored labels share one translation, looking
// it up again would give the first and could silently move the row to another group.
void MenuDefineDialogBase::MenuDefineItem::readEditor(int32_t column, DialogItem& editor) {
    auto* combo = dynamic_cast<DialogItemComboBox*>(&editor);
    if (combo == nullptr || column != 1) return;
    // The label as stored: a shown translation goes back to its built-in text.
    if (combo->text == MenuLabel::shown(label)) return;
    // Text matching the shown form of a known label is stored as that label; anything else is kept
    // as typed.
    label = knownLabels ? MenuLabel::stored(combo->text, *knownLabels) : combo->text;
}

bool MenuDefineDialogBase::open() {
    List* list = append(std::make_unique<List>(640, true));
    list->appendColumn(L"項目(表示順)", 400);
    auto editor = std::make_unique<DialogItemNameComboBox>(L"", L"");
    DialogItemNameComboBox* labels = editor.get();
    list->appendColumn(L"ラベル", 200, std::move(editor));
    list->checkBoxes = true;
    // Has to run before the label collection below, which reads the rows.
    fillItems(*list);
    // The labels of the rows join the choices as they are met; none is taken away.
    labels->provider = [list](std::vector<std::wstring>& choices) {
        // Reads the rows at call time, so labels typed since the dialog opened are offered too.
        for (const MenuDefineItem* row : list->getItemList()) {
            const std::wstring shown = MenuLabel::shown(row->label);
            if (!shown.empty() && std::find(choices.begin(), choices.end(), shown) == choices.end())
                choices.push_back(shown);
        }
    };
    // The stored labels the rows opened with, for typed translations.
    auto opened = std::make_shared<std::vector<std::wstring>>();
    // Collects each non-empty label once, in row order, before any edit can replace it.
    for (const MenuDefineItem* row : list->getItemList())
        if (!row->label.empty() && std::find(opened->begin(), opened->end(), row->label) == opened->end())
            opened->push_back(row->label);
    // All rows share this one list, so a label stays recognisable even after every row using it
    // has been changed.
    for (MenuDefineItem* row : list->getItemList()) row->knownLabels = opened;

    Window::PopupMenu& menu = list->contextMenu;
    menu.insertItem(L"先頭に移動", [list] {
        if (list->contextItem != nullptr) list->moveItem(list->getItemLine(list->contextItem), 0);
    });
    menu.insertItem(L"最後に移動", [list] {
        if (list->contextItem != nullptr)
            list->moveItem(list->getItemLine(list->contextItem), list->lineCount() - 1);
    });
    menu.insertSeparator();
    // Copies the clicked row's label and returns false when no row was clicked, so the two
    // commands below then do nothing.
    const auto contextLabel = [list](std::wstring& label) {
        auto* row = dynamic_cast<MenuDefineItem*>(list->contextItem);
        if (row == nullptr) return false;
        label = row->label;
        return true;
    };
    menu.insertItem(L"同じラベルの項目を全て先頭に移動", [list, contextLabel] {
        std::wstring label;
        if (!contextLabel(label)) return;
        // The target line advances with each match, keeping the matches in order: A1 B1 A2 with
        // label A becomes A1 A2 B1.
        int32_t to = 0;
        for (MenuDefineItem* row : list->getItemViewList())
            if (row->label == label) list->moveItem(list->getItemLine(row), to++);
    });
    menu.insertItem(L"同じラベルの項目を全て最後に移動", [list, contextLabel] {
        std::wstring label;
        if (!contextLabel(label)) return;
        const auto rows = list->getItemViewList();
        int32_t to = static_cast<int32_t>(rows.size());
        for (auto at = rows.rbegin(); at != rows.rend(); ++at)
            if ((*at)->label == label) list->moveItem(list->getItemLine(*at), --to);
    });
    menu.insertSeparator();
    menu.insertItem(L"全ての項目をラベルのグループで纏める", [list] {
        // Groups are ordered by their first appearance and rows keep their order within a group:
        // A1 B1 A2 becomes A1 A2 B1. The line of a row is looked up at each move because earlier
        // moves shift the rows.
        const auto rows = list->getItemViewList();
        std::vector<std::wstring> groups;
        for (const MenuDefineItem* row : rows)
            if (std::find(groups.begin(), groups.end(), row->label) == groups.end()) groups.push_back(row->label);
        int32_t to = 0;
        for (const std::wstring& group : groups)
            for (MenuDefineItem* row : rows)
                if (row->label == group) list->moveItem(list->getItemLine(row), to++);
    });
    menu.insertSeparator();
    menu.insertItem(L"全ての項目の表示を有効にする", [list] {
        for (int32_t line = 0; line < list->lineCount(); ++line) list->setItemCheck(line, true);
    });
    menu.insertItem(L"全ての項目の表示を無効にする", [list] {
        for (int32_t line = 0; line < list->lineCount(); ++line) list->setItemCheck(line, false);
    });

    if (!create(600)) return false;
    int32_t order = 0;
    // A row points at the menu's own entry, so this writes straight into it; the entries must
    // still exist when the dialog closes. The hide flag is the inverse of the check box.
    for (MenuDefineItem* row : list->getItemViewList()) {
        row->entry->order = order++;
        row->entry->label = row->label;
        row->entry->hide = row->visible ? 0 : 1;
    }
    return true;
}

}  // namespace Dialog
