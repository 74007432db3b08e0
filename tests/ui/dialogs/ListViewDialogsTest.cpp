// The list view item and the dialogs standing on it, answered through the
// dialogs' scripted-answer hook: what a user does with the mouse over the
// list, the keys pressed into the key field and the context menu's entries
// go in; the rows the dialogs store come out.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/ServiceHolder.h"
#include "core/TextConvert.h"
#include "platform/window/KeyMap.h"
#include "platform/window/Menu.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFolders.h"
#include "ui/dialogs/DialogItemListView.h"
#include "ui/dialogs/DialogItemText.h"
#include "ui/dialogs/ListViewDialog.h"
#include "ui/dialogs/ShortcutKeyDialog.h"
#include "ui/framework/MenuText.h"
#include "ui/framework/Shortcut.h"
#include "ui/framework/ShortcutList.h"
#include "ui/framework/ToolTips.h"

namespace {

namespace W = Platform::window;
using E = W::DialogListEvent;
// Pressing this button commits an open cell editor and then closes the dialog. W::kDialogIdOk is
// what Enter sends: with an editor open it commits the cell and the dialog stays.
constexpr int32_t kOk = Dialog::DialogTemplate::kOkButtonId;

// The one list view of a dialog.
int32_t listOf(const W::DialogWindow& d) {
    for (int32_t id : d.controlIds())
        if (d.control(id)->kind == W::DialogControlKind::ListView) return id;
    return 0;
}

// The texts of the list's lines, cells joined by "|", a ticked line marked "+".
std::vector<std::string> linesOf(const W::DialogWindow& d) {
    std::vector<std::string> out;
    for (const auto& line : d.listLines(listOf(d))) {
        // A ticked row with the cells "b" and "2" becomes "+b|2". An empty cell still gets its
        // separator, so a row without a label reads "+r3|".
        std::string text = line.checked ? "+" : "";
        for (size_t i = 0; i < line.cells.size(); ++i) text += (i ? "|" : "") + line.cells[i];
        out.push_back(text);
    }
    return out;
}

// Sends one mouse event to the list. Lines and columns count from 0 and -1 means none; outside is
// negative for the header above the lines and positive for the space below them.
void mouse(W::DialogWindow& d, E::Kind kind, int32_t line, int32_t column, bool onCheck = false, int32_t outside = 0) {
    E e;
    e.kind = kind;
    e.line = line;
    e.column = column;
    e.onCheck = onCheck;
    e.outside = outside;
    d.listMouse(listOf(d), e);
}

// Press and release at one place. Drags are written out with separate events instead, because they
// need moves in between.
void click(W::DialogWindow& d, int32_t line, int32_t column, bool onCheck = false) {
    mouse(d, E::LeftDown, line, column, onCheck);
    mouse(d, E::LeftUp, line, column, onCheck);
}

// The shown control that is not the list, a label or a button: a cell's editor.
int32_t shownEditor(const W::DialogWindow& d) {
    for (int32_t id : d.controlIds()) {
        const auto* c = d.control(id);
        // The editors are controls of the dialog that stay hidden until a cell is edited, so
        // visibility is what tells whether an edit is under way. The result 0 means that no cell
        // is being edited.
        if ((c->kind == W::DialogControlKind::Edit || c->kind == W::DialogControlKind::EditCombo) && !c->hidden)
            return id;
    }
    return 0;
}

// Answers the next context menu with the entry of that label (none: 0), keeping what it offered.
struct ContextMenus {
    std::string pick;
    std::vector<std::string> offered;
    ContextMenus() {
        W::setMenuAnswerHook([this](W::MenuHandle menu, const W::Point&) {
            // The record covers one menu at a time; after several menus it holds the last one.
            offered.clear();
            uint32_t chosen = 0;
            for (int32_t i = 0; i < W::getMenuItemCount(menu); ++i) {
                std::string label;
                W::getMenuStringAt(menu, i, label);
                const uint32_t id = static_cast<uint32_t>(W::getMenuItemId(menu, i));
                // A separator has id 0 and an empty label. It is kept as "" and not tested for
                // being enabled, so the expected lists show where the groups end.
                offered.push_back(id != 0 && !W::isMenuItemEnabled(menu, id) ? label + " (off)" : label);
                // The test for an empty pick matters because a separator's label is empty too and
                // would otherwise match.
                if (!pick.empty() && label == pick) chosen = static_cast<uint32_t>(W::getMenuItemId(menu, i));
            }
            return chosen;
        });
    }
    ~ContextMenus() { W::setMenuAnswerHook(nullptr); }
    // Opens the menu with a right press and release on a line and has the hook take the named
    // entry. The label is set first, since the hook answers during these events, and it stays set
    // for later menus until it is replaced or cleared.
    void choose(W::DialogWindow& d, int32_t line, const std::string& label) {
        pick = label;
        mouse(d, E::RightDown, line, 0);
        mouse(d, E::RightUp, line, 0);
    }
};

// A row with a name, a number text edited by a required text field, and a check.
struct Row : Dialog::DialogItemListViewBase::Item {
    Row(std::wstring name, std::wstring value, bool checked) : name(std::move(name)), value(std::move(value)), checked(checked) {}
    std::wstring getText(int32_t column) const override { return column == 0 ? name : column == 1 ? value : L""; }
    void fillEditor(int32_t, Dialog::DialogItem& editor) override {
        // The cast holds because the value column is the one with an editor, and that editor is a
        // DialogItemText. A second editor of another kind would need the column looked at here and
        // in readEditor.
        static_cast<Dialog::DialogItemText&>(editor).text = value;
    }
    void readEditor(int32_t, Dialog::DialogItem& editor) override {
        value = static_cast<Dialog::DialogItemText&>(editor).text;
    }
    void setCheck(bool check) override { checked = check; }
    bool getCheck() const override { return checked; }
    std::wstring name, value;
    bool checked;
};

class ListViews : public TestFolders {
protected:
    void TearDown() override {
        // The tooltip text is shared state outside the dialog. Hiding it keeps a message from one
        // test out of the next.
        Window::ToolTips::hide();
        TestFolders::TearDown();
    }
    // A dialog of rows a..e (values 1..5, b and d ticked) with check boxes, an editor and dragging.
    struct RowDialog : Dialog::DialogTemplate {
        // A plain pointer for the tests; the dialog owns the list, so the pointer is good as long
        // as the dialog lives.
        Dialog::DialogItemListView<Row>* list = nullptr;
        RowDialog() : DialogTemplate(L"rows") {
            list = append(std::make_unique<Dialog::DialogItemListView<Row>>(300, true));
            list->checkBoxes = true;
            list->appendColumn(L"名前", 200);
            // The last argument makes the text required, which the refused value case below
            // depends on. The name column gets no editor, so a click there ends an edit without
            // starting another.
            list->appendColumn(L"値", 100, std::make_unique<Dialog::DialogItemText>(L"", L"", true));
            const wchar_t* names[] = {L"a", L"b", L"c", L"d", L"e"};
            for (int i = 0; i < 5; ++i)
                list->appendItem(std::make_unique<Row>(names[i], std::to_wstring(i + 1), i == 1 || i == 3));
        }
    };
    // Writes the rows as one string, each followed by a space: name, value and "+" when ticked, as
    // in "a1 b2+ ".
    static std::string order(const std::vector<Row*>& rows) {
        std::string out;
        for (const Row* row : rows) out += System::wideToUtf8(row->name) + System::wideToUtf8(row->value) + (row->checked ? "+" : "") + " ";
        return out;
    }
    ScriptedDialogs dialogs;
};

TEST_F(ListViews, MouseActionsChangeTheRowsAndTheFinalOrderOutlivesTheDialog) {
    // A case acts on a fresh dialog of the same five rows. The expected string is read from the
    // list after the dialog has closed, so it covers edits, ticks and order together.
    struct Case {
        const char* name;
        std::function<void(W::DialogWindow&)> act;
        bool ok;
        const char* rows;  // display order after the dialog
    } cases[] = {
        {"nothing", [](W::DialogWindow&) {}, true, "a1 b2+ c3 d4+ e5 "},
        {"a click on a box ticks it, another unticks", [](W::DialogWindow& d) {
             // The first click ticks a, which was clear, and the second clears b, which was
             // ticked.
             click(d, 0, 0, true);
             click(d, 1, 0, true);
         }, true, "a1+ b2 c3 d4+ e5 "},
        {"a click beside the box does not tick", [](W::DialogWindow& d) { click(d, 2, 0, false); }, true,
         "a1 b2+ c3 d4+ e5 "},
        {"dragging a to the fourth line", [](W::DialogWindow& d) {
             mouse(d, E::LeftDown, 0, 0);
             mouse(d, E::Move, 1, 0);
             mouse(d, E::Move, 3, 0);
             mouse(d, E::Move, -1, -1, false, 1);  // below the lines: a stays where it last moved
             mouse(d, E::LeftUp, -1, -1);
             mouse(d, E::Move, 0, 0);  // no button: only the hover selection
         }, true, "b2+ c3 d4+ a1 e5 "},
        {"an edited cell commits when another cell is clicked", [](W::DialogWindow& d) {
             click(d, 2, 1);
             const int32_t editor = shownEditor(d);
             ASSERT_NE(editor, 0);
             EXPECT_EQ(d.text(editor), "3");
             d.setText(editor, "30");
             click(d, 2, 1);  // the same cell keeps editing
             EXPECT_EQ(shownEditor(d), editor);
             click(d, 4, 0);
             EXPECT_EQ(shownEditor(d), 0);
         }, true, "a1 b2+ c30 d4+ e5 "},
        {"a refused value keeps the editor and OK", [](W::DialogWindow& d) {
             click(d, 1, 1);
             d.setText(shownEditor(d), "");
             // Row d is ticked and stays so in the expected result: a click that would leave a
             // refused editor does not act on its target either.
             click(d, 3, 0, true);
             EXPECT_NE(shownEditor(d), 0);
             d.press(kOk);
             EXPECT_FALSE(d.ended());
             EXPECT_EQ(System::wideToUtf8(Window::ToolTips::text), "必須項目です");
             d.setText(shownEditor(d), "9");
             // One press does both: the 9 is accepted into the cell and the dialog ends.
             d.press(kOk);
         }, true, "a1 b9+ c3 d4+ e5 "},
        {"Enter in the editor commits the cell and leaves the dialog open", [](W::DialogWindow& d) {
             click(d, 0, 1);
             d.setText(shownEditor(d), "7");
             // This is the Enter key, not the OK button.
             d.press(W::kDialogIdOk);
             EXPECT_FALSE(d.ended());
             EXPECT_EQ(linesOf(d)[0], "a|7");
         }, true, "a7 b2+ c3 d4+ e5 "},
        {"cancel still leaves the order shown", [](W::DialogWindow& d) {
             mouse(d, E::LeftDown, 4, 0);
             mouse(d, E::Move, 0, 0);
             // Cancelled while the button is still down. create() returns false, yet the display
             // order already has e in front, so a caller must look at the result before using the
             // order.
             d.press(W::kDialogIdCancel);
         }, false, "e5 a1 b2+ c3 d4+ "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowDialog dialog;
        dialogs.answers.push_back([&](W::DialogWindow& d) {
            EXPECT_EQ(linesOf(d), (std::vector<std::string>{"a|1", "+b|2", "c|3", "+d|4", "e|5"}));
            c.act(d);
            // A case that cancels has already ended the dialog, and then OK must not be pressed as
            // well.
            if (!d.ended()) d.press(kOk);
        });
        EXPECT_EQ(dialog.create(), c.ok);
        EXPECT_EQ(order(dialog.list->getItemViewList()), c.rows);
        // Compared by length alone: this list holds the same rows with the same values and ticks,
        // but not necessarily in display order.
        EXPECT_EQ(order(dialog.list->getItemList()).size(), std::string(c.rows).size());
    }
}

TEST_F(ListViews, HeaderClicksSortUpThenDownWithNumbersByValue) {
    Dialog::ListViewDialog dialog(L"表");
    dialog.columns = {{L"名前", 300}, {L"種別", 100}};
    // The names differ in case, in width and in their number. Sorting ignores the first two and
    // compares digits by value, so the full-width 2 falls between file1 and File9, and file10
    // comes last.
    dialog.rows = {{L"file10", L"b"}, {L"File9", L"a"}, {L"file1", L"c"}, {L"ｆｉｌｅ２", L"d"}};
    std::vector<std::vector<std::string>> seen;
    dialogs.answers.push_back([&](W::DialogWindow& d) {
        EXPECT_EQ(d.control(listOf(d))->height, 600);
        seen.push_back(linesOf(d));
        mouse(d, E::HeaderClick, -1, 0, false, -1);
        seen.push_back(linesOf(d));
        mouse(d, E::HeaderClick, -1, 0, false, -1);
        seen.push_back(linesOf(d));
        // Another column starts upwards again instead of carrying on the direction of the last
        // one. By kind the order is a, b, c, d, which is File9, file10, file1 and the full-width
        // name.
        mouse(d, E::HeaderClick, -1, 1, false, -1);
        seen.push_back(linesOf(d));
        // A read-only table: no editor, no ticks, no menu.
        click(d, 0, 1, true);
        EXPECT_EQ(shownEditor(d), 0);
        d.press(kOk);
    });
    EXPECT_TRUE(dialog.open());
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], (std::vector<std::string>{"file10|b", "File9|a", "file1|c", "ｆｉｌｅ２|d"}));
    EXPECT_EQ(seen[1], (std::vector<std::string>{"file1|c", "ｆｉｌｅ２|d", "File9|a", "file10|b"}));
    EXPECT_EQ(seen[2], (std::vector<std::string>{"file10|b", "File9|a", "ｆｉｌｅ２|d", "file1|c"}));
    EXPECT_EQ(seen[3], (std::vector<std::string>{"File9|a", "file10|b", "file1|c", "ｆｉｌｅ２|d"}));
    // The rows do not survive opening, so a caller has to fill them again before the same dialog
    // is shown once more.
    EXPECT_TRUE(dialog.rows.empty());
    const auto& shown = dialogs.shown.back();
    EXPECT_EQ(shown.caption, "表");
    EXPECT_GE(shown.size.x, 600);
    EXPECT_TRUE(shown.okButton);
}

TEST_F(ListViews, ARowOfAnotherClassIsRefused) {
    struct Other : Dialog::DialogItemListViewBase::Item {
        std::wstring getText(int32_t) const override { return L""; }
        void fillEditor(int32_t, Dialog::DialogItem&) override {}
        void readEditor(int32_t, Dialog::DialogItem&) override {}
    };
    Dialog::DialogItemListView<Row> list(100, false);
    // Adding the foreign row goes through without complaint; the class is checked when the typed
    // list is asked for.
    list.appendItem(std::make_unique<Other>());
    try {
        (void)list.getItemList();
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        // Looks for the phrase within the message, so that any text around it does not matter.
        EXPECT_NE(std::string(e.what()).find("invalid item class."), std::string::npos) << e.what();
    }
}

// The shortcut dialog over a shortcut list with three commands, one of them a menu item.
class ShortcutDialog : public ListViews {
protected:
    void SetUp() override {
        ListViews::SetUp();
        // The names decide which keys the field accepts, since a key without a name clears it.
        // Letters, Enter, Tab and Delete get one here. Escape and 0xE8 do not, and two cases below
        // count on that.
        for (int32_t key = 'A'; key <= 'Z'; ++key) Window::Shortcut::setKeyName(key, std::wstring(1, wchar_t(key)));
        Window::Shortcut::setKeyName(W::kVkReturn, L"Enter");
        Window::Shortcut::setKeyName(W::kVkTab, L"Tab");
        Window::Shortcut::setKeyName(W::kVkDelete, L"Delete");
        shortcuts.emplace();
        menu = W::createPopupMenu();
        ASSERT_TRUE(W::appendMenuString(menu, 500, "切り取り"));
        // The default code combines modifier flags with the key. This command is tied to menu item
        // 500, whose text shows the key; the other two have a callback instead.
        list().add(L"編集:切り取り", kCtrl | 'X', nullptr, menu, 500);
        list().add(L"保存", kCtrl | 'S', [] {});
        // 'S' & 0 is 0, the code for no key, so this command has no default shortcut and its cell
        // is empty.
        list().add(L"分割", 'S' & 0, [] {});
    }
    void TearDown() override {
        // The list refers to the menu through its first command, so it ends before the menu is
        // destroyed.
        shortcuts.reset();
        W::destroyMenu(menu);
        ListViews::TearDown();
    }
    Window::ShortcutList& list() { return *shortcuts->get(); }
    std::vector<int32_t> codes() {
        std::vector<int32_t> out;
        for (const auto& entry : list().entries) out.push_back(entry.code);
        return out;
    }
    std::string menuText() {
        std::string text;
        (void)W::getMenuString(menu, 500, text);
        return text;
    }
    // The whole file as text. The result is empty when the file is empty and also when it does not
    // exist.
    std::string keyboardFile() {
        std::ifstream in(appData() / "keyboard.ini");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static constexpr int32_t kCtrl = Window::Shortcut::CtrlFlag;
    static constexpr int32_t kShift = Window::Shortcut::ShiftFlag;
    static constexpr int32_t kAlt = Window::Shortcut::AltFlag;
    std::optional<System::ServiceHolder<Window::ShortcutList>> shortcuts;
    W::MenuHandle menu = nullptr;
};

TEST_F(ShortcutDialog, KeysPressedInTheFieldBecomeTheCodes) {
    using Key = W::DialogWindow::Key;
    struct Case {
        const char* name;
        // A key is given as its code followed by the Ctrl, Shift and Alt states, so {'D', false,
        // false, true} is Alt+D.
        std::vector<Key> keys;  // pressed into the third row's field
        const char* shown;      // the field after the keys
        int32_t code;
    } cases[] = {
        {"Ctrl+Shift+S", {{'S', true, true, false}}, "Ctrl+Shift+S", kCtrl | kShift | 'S'},
        {"Ctrl alone changes nothing, then Z", {{W::kVkControl, true, false, false}, {'Z', true, false, false}},
         "Ctrl+Z", kCtrl | 'Z'},
        {"Alt+D", {{'D', false, false, true}}, "Alt+D", kAlt | 'D'},
        {"Enter is a key", {{W::kVkReturn, false, false, false}}, "Enter", W::kVkReturn},
        {"Tab is a key", {{W::kVkTab, false, false, false}}, "Tab", W::kVkTab},
        {"Escape has no name and clears", {{W::kVkEscape, false, false, false}}, "", 0},
        {"a key without a name clears", {{'D', false, false, false}, {0xE8, true, false, false}}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before stored its own code. Starting from D again gives the third row the same
        // text at the start of each case.
        list().entries[2].code = 'D';
        dialogs.answers.push_back([&](W::DialogWindow& d) {
            EXPECT_EQ(linesOf(d), (std::vector<std::string>{"編集:切り取り|Ctrl+X", "保存|Ctrl+S", "分割|D"}));
            click(d, 2, 1);
            const int32_t field = shownEditor(d);
            ASSERT_NE(field, 0);
            EXPECT_EQ(d.text(field), "");  // the cue shows
            EXPECT_EQ(d.control(field)->cue, "キーを入力してください");
            for (const Key& key : c.keys) d.pressKey(field, key);
            EXPECT_EQ(d.text(field), c.shown);
            // Enter, Tab and Escape would normally act on the dialog. While the field has them
            // they are plain input, so the dialog must still be open.
            EXPECT_FALSE(d.ended());
            d.press(kOk);
        });
        Dialog::ShortcutKeyDialog dialog;
        EXPECT_TRUE(dialog.open());
        EXPECT_EQ(dialogs.shown.back().caption, "ショートカットキーの設定");
        // The third code alone changes. A cleared field stores 0, as with Escape, even though the
        // row started with D.
        EXPECT_EQ(codes(), (std::vector<int32_t>{kCtrl | 'X', kCtrl | 'S', c.code}));
    }
}

TEST_F(ShortcutDialog, OkAppliesSavesAndRenamesTheMenuItem) {
    ContextMenus menus;
    dialogs.answers.push_back([&](W::DialogWindow& d) {
        click(d, 0, 1);
        // The field shows the new key at once, but the row takes it over when another cell is
        // clicked or OK is pressed.
        d.pressKey(shownEditor(d), {'Q', true, false, false});
        click(d, 1, 0);  // commits
        EXPECT_EQ(linesOf(d)[0], "編集:切り取り|Ctrl+Q");
        d.press(kOk);
    });
    EXPECT_TRUE(Dialog::ShortcutKeyDialog().open());
    EXPECT_EQ(codes(), (std::vector<int32_t>{kCtrl | 'Q', kCtrl | 'S', 0}));
    // The menu text is the label, a tab and the key name. The tab sets the key apart in the menu,
    // so a change of key must rebuild this text.
    EXPECT_EQ(menuText(), "切り取り\tCtrl+Q");
    EXPECT_NE(keyboardFile().find("name=編集:切り取り\r\ncode=" + std::to_string(kCtrl | 'Q')), std::string::npos)
        << keyboardFile();
    EXPECT_EQ(list().userCodes.at(L"編集:切り取り"), kCtrl | 'Q');

    // Restoring all and cancelling keeps every key; restoring all and OK puts the defaults back.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        // Moves the second command off its default, so that restoring has something to change and
        // Cancel something to keep. The first command still has Ctrl+Q from above.
        list().entries[1].code = kAlt | 'S';
        dialogs.answers.push_back([&](W::DialogWindow& d) {
            menus.choose(d, 1, "全てのショートカットキーを標準に戻す");
            EXPECT_EQ(menus.offered, (std::vector<std::string>{"ショートカットキーを標準に戻す", "",
                                                               "全てのショートカットキーを標準に戻す"}));
            // The rows show the defaults before any button is pressed. The list behind them
            // changes on OK alone, as the codes checked below confirm.
            EXPECT_EQ(linesOf(d), (std::vector<std::string>{"編集:切り取り|Ctrl+X", "保存|Ctrl+S", "分割|"}));
            d.press(ok ? kOk : W::kDialogIdCancel);
        });
        EXPECT_EQ(Dialog::ShortcutKeyDialog().open(), ok);
        EXPECT_EQ(codes(), ok ? (std::vector<int32_t>{kCtrl | 'X', kCtrl | 'S', 0})
                              : (std::vector<int32_t>{kCtrl | 'Q', kAlt | 'S', 0}));
        EXPECT_EQ(menuText(), ok ? "切り取り\tCtrl+X" : "切り取り\tCtrl+Q");
    }
    // With the keys back on their defaults nothing is left to store, so the file that held Ctrl+Q
    // reads as empty.
    EXPECT_EQ(keyboardFile(), "");

    // One row back to its default through the row's menu entry.
    list().entries[1].code = kAlt | 'S';
    dialogs.answers.push_back([&](W::DialogWindow& d) {
        menus.choose(d, 1, "ショートカットキーを標準に戻す");
        EXPECT_EQ(linesOf(d)[1], "保存|Ctrl+S");
        d.press(kOk);
    });
    EXPECT_TRUE(Dialog::ShortcutKeyDialog().open());
    EXPECT_EQ(codes(), (std::vector<int32_t>{kCtrl | 'X', kCtrl | 'S', 0}));
}

}  // namespace

#include "effect/MenuDefineBase.h"
#include "ui/dialogs/MenuDefineDialog.h"
#include "support/ActiveLanguage.h"
#include "platform/window/GtkRuntime.h"

namespace {

// A minimal menu entry. Its name is fixed at construction, while order, label and hidden state sit
// in the base class, where the dialog stores them.
struct Entry : Menu::MenuDefineBase {
    Entry(const std::wstring& name, int32_t order, const std::wstring& label)
        : MenuDefineBase("Test", name, order, label, true), name(name) {}
    std::wstring getName() const override { return name; }
    std::wstring name;
};

// Shows the caller's entries in the shared menu dialog. Both the dialog and its items refer to the
// entries instead of copying them, which is how OK reaches them, so the entries must exist for as
// long as the dialog is open.
struct EntryDialog : Dialog::MenuDefineDialog<Entry> {
    explicit EntryDialog(std::vector<std::unique_ptr<Entry>>& entries) : MenuDefineDialog(L"メニューの設定"), entries(entries) {}
    void fillItems(List& list) override {
        for (auto& entry : entries) list.appendItem(std::make_unique<MenuDefineItem>(*entry));
    }
    std::vector<std::unique_ptr<Entry>>& entries;
};

class MenuDefines : public ListViews {
protected:
    void SetUp() override {
        ListViews::SetUp();
        ASSERT_TRUE(W::gtk::ensure());  // the context menu opens at the pointer
    }
    // r0..r4 labelled B, A, B, (none), A, ordered 10, 20, ...
    void fill() {
        const wchar_t* labels[] = {L"B", L"A", L"B", L"", L"A"};
        // The orders go up in tens from 10. Renumbering from 0 is therefore visible in the result,
        // and a cancelled dialog is recognised by the old numbers.
        for (int i = 0; i < 5; ++i)
            entries.push_back(std::make_unique<Entry>(L"r" + std::to_wstring(i), 10 * (i + 1), labels[i]));
    }
    // The entries by order: name, label, "-" when hidden.
    std::string stored() {
        // Sorts pointers and leaves the entries themselves in their original places. Entries of
        // equal order keep that sequence, so the text is the same from run to run.
        std::vector<const Entry*> sorted;
        for (const auto& e : entries) sorted.push_back(e.get());
        std::stable_sort(sorted.begin(), sorted.end(), [](const Entry* a, const Entry* b) { return a->order < b->order; });
        std::string out;
        for (const Entry* e : sorted)
            out += std::to_string(e->order) + System::wideToUtf8(e->name) + System::wideToUtf8(e->label) + (e->hide ? "-" : "") + " ";
        return out;
    }
    std::vector<std::unique_ptr<Entry>> entries;
    ContextMenus menus;
};

TEST_F(MenuDefines, ContextActionsTicksAndLabelsAreStoredOnOk) {
    struct Case {
        const char* name;
        std::function<void(W::DialogWindow&, ContextMenus&)> act;
        bool ok;
        const char* stored;
    } cases[] = {
        {"OK alone renumbers from 0", [](W::DialogWindow&, ContextMenus&) {}, true, "0r0B 1r1A 2r2B 3r3 4r4A "},
        {"gather into label groups", [](W::DialogWindow& d, ContextMenus& m) {
             // The groups follow the first appearance of their label. B, A, B, none, A becomes B
             // with r0 and r2, A with r1 and r4, then r3 without a label.
             m.choose(d, 2, "全ての項目をラベルのグループで纏める");
         }, true, "0r0B 1r2B 2r1A 3r4A 4r3 "},
        {"the same label to the top", [](W::DialogWindow& d, ContextMenus& m) {
             m.choose(d, 4, "同じラベルの項目を全て先頭に移動");
         }, true, "0r1A 1r4A 2r0B 3r2B 4r3 "},
        {"the empty label to the top", [](W::DialogWindow& d, ContextMenus& m) {
             // An empty label counts as a label of its own, so r3 alone moves.
             m.choose(d, 3, "同じラベルの項目を全て先頭に移動");
         }, true, "0r3 1r0B 2r1A 3r2B 4r4A "},
        {"the same label to the bottom", [](W::DialogWindow& d, ContextMenus& m) {
             m.choose(d, 0, "同じラベルの項目を全て最後に移動");
         }, true, "0r1A 1r3 2r4A 3r0B 4r2B "},
        {"one row to the bottom, another to the top", [](W::DialogWindow& d, ContextMenus& m) {
             m.choose(d, 0, "最後に移動");
             m.choose(d, 2, "先頭に移動");
         }, true, "0r3 1r1A 2r2B 3r4A 4r0B "},
        {"a click beside the rows moves nothing", [](W::DialogWindow& d, ContextMenus& m) {
             m.choose(d, -1, "先頭に移動");
         }, true, "0r0B 1r1A 2r2B 3r3 4r4A "},
        {"hide all, show one", [](W::DialogWindow& d, ContextMenus& m) {
             m.choose(d, 0, "全ての項目の表示を無効にする");
             // Clicks the box of r1, which is clear by now, so r1 is the one entry without a
             // hidden mark.
             click(d, 1, 0, true);
         }, true, "0r0B- 1r1A 2r2B- 3r3- 4r4A- "},
        {"hide all, then cancel", [](W::DialogWindow& d, ContextMenus& m) {
             m.choose(d, 0, "全ての項目の表示を無効にする");
             d.press(W::kDialogIdCancel);
         }, false, "10r0B 20r1A 30r2B 40r3 50r4A "},
        {"a label typed, offered to the next row", [](W::DialogWindow& d, ContextMenus&) {
             click(d, 3, 1);
             const int32_t combo = shownEditor(d);
             // The choices are the distinct labels in use, in the order of the rows. The empty
             // label is left out.
             EXPECT_EQ(d.choices(combo), (std::vector<std::string>{"B", "A"}));
             d.setText(combo, "C");
             // Opening the next cell commits the one before. That is why C is on offer here
             // although the dialog has not been confirmed.
             click(d, 0, 1);
             EXPECT_EQ(d.choices(combo), (std::vector<std::string>{"B", "A", "C"}));
             EXPECT_EQ(d.text(combo), "B");
             d.setText(combo, "D");
             click(d, 2, 0);
         }, true, "0r0D 1r1A 2r2B 3r3C 4r4A "},
        {"a forbidden character keeps the cell and OK", [](W::DialogWindow& d, ContextMenus&) {
             click(d, 1, 1);
             // The slash is refused: OK leaves the dialog open, and Cancel then closes it with the
             // stored entries as they were.
             d.setText(shownEditor(d), "a/b");
             d.press(kOk);
             EXPECT_FALSE(d.ended());
             d.press(W::kDialogIdCancel);
         }, false, "10r0B 20r1A 30r2B 40r3 50r4A "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill();
        dialogs.answers.push_back([&](W::DialogWindow& d) {
            EXPECT_EQ(linesOf(d), (std::vector<std::string>{"+r0|B", "+r1|A", "+r2|B", "+r3|", "+r4|A"}));
            c.act(d, menus);
            if (!d.ended()) d.press(kOk);
        });
        EntryDialog dialog(entries);
        EXPECT_EQ(dialog.open(), c.ok);
        EXPECT_EQ(stored(), c.stored);
        // fill() appends, so the next case needs an empty list to start with five entries again.
        entries.clear();
    }
    // The record still belongs to the "hide all, then cancel" case, because the two cases after it
    // open no menu.
    EXPECT_EQ(menus.offered,
              (std::vector<std::string>{"先頭に移動", "最後に移動", "", "同じラベルの項目を全て先頭に移動",
                                        "同じラベルの項目を全て最後に移動", "", "全ての項目をラベルのグループで纏める", "",
                                        "全ての項目の表示を有効にする", "全ての項目の表示を無効にする"}));
}

// With a language active the labels show as the menus show them; a shown
// label typed or kept is stored as the built-in label it stands for, a new
// one as typed.
TEST_F(MenuDefines, LabelsShowTranslatedAndAreStoredBuiltIn) {
    ActiveLanguage english("[Effect]\n色調整=Colour correction\nクリッピング=Clipping\n");
    entries.push_back(std::make_unique<Entry>(L"r0", 10, L"色調整"));
    entries.push_back(std::make_unique<Entry>(L"r1", 20, L"クリッピング"));
    entries.push_back(std::make_unique<Entry>(L"r2", 30, L"Mine"));
    std::vector<std::string> shown, offered;
    dialogs.answers.push_back([&](W::DialogWindow& d) {
        shown = linesOf(d);
        click(d, 1, 1);
        const int32_t combo = shownEditor(d);
        offered = d.choices(combo);
        // A shown label is typed into the second row, whose own label was another. It is traced
        // back to the built-in text, so r1 ends up with the same stored label as r0.
        d.setText(combo, "Colour correction");
        click(d, 2, 1);
        d.setText(shownEditor(d), "Other");
        // Leaves the last cell so that its text is committed before OK.
        click(d, 0, 0);
        d.press(kOk);
    });
    EntryDialog dialog(entries);
    EXPECT_TRUE(dialog.open());
    EXPECT_EQ(shown, (std::vector<std::string>{"+r0|Colour correction", "+r1|Clipping", "+r2|Mine"}));
    EXPECT_EQ(offered, (std::vector<std::string>{"Colour correction", "Clipping", "Mine"}));
    EXPECT_EQ(stored(), "0r0色調整 1r1色調整 2r2Other ");
}

}  // namespace

#include "core/FileName.h"
#include "plugin/InputPlugin.h"
#include "plugin/InputService.h"
#include "ui/dialogs/InputPluginDialog.h"

namespace {

// Adds the input service to the menu tests. It starts after the base has set up the folders and
// settings in use, and ends before they are taken down.
class InputPlugins : public MenuDefines {
protected:
    void SetUp() override {
        MenuDefines::SetUp();
        input.emplace();
    }
    void TearDown() override {
        input.reset();
        MenuDefines::TearDown();
    }
    Plugin::InputService& service() { return *input->get(); }
    std::optional<System::ServiceHolder<Plugin::InputService>> input;
};

TEST(InputPluginExtensions, TheFilterKeepsLettersDigitsCommasUnderscoresAndHyphens) {
    // The filter drops characters and puts nothing in their place. " *.png; .jpg" has no comma, so
    // its two extensions run together as "pngjpg". Full-width letters are dropped as well, which
    // leaves just the comma. Case is kept.
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"mp4,MOV", L"mp4,MOV"}, {L" *.png; .jpg", L"pngjpg"}, {L"a_b-c,d", L"a_b-c,d"}, {L"動画,ｍｐ４", L","}, {L"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(Dialog::InputPluginDialog::filterExtensions(c.in), c.out) << System::wideToUtf8(c.in);
}

TEST_F(InputPlugins, TheOrderBecomesThePriorityAndTheExtensionsAreStored) {
    const auto plugins = service().plugins();
    // The test needs a first, a second and a different last reader.
    ASSERT_GE(plugins.size(), 3u);
    const size_t n = plugins.size();
    std::vector<std::string> expected;
    for (const auto& plugin : plugins) {
        std::wstring ext;
        // Joins the extensions with commas, the form in which the dialog shows and reads them.
        for (const auto& e : plugin->getExtList()) ext += (ext.empty() ? L"" : L",") + e;
        expected.push_back(System::wideToUtf8(plugin->name) + "|" +
                           System::wideToUtf8(Dialog::InputPluginDialog::filterExtensions(ext)));
    }
    std::vector<std::string> shown;
    dialogs.answers.push_back([&](W::DialogWindow& d) {
        shown = linesOf(d);
        // The last reader to the top; the first one's extensions typed, the second one's emptied.
        menus.choose(d, int32_t(n) - 1, "先頭に移動");
        click(d, 1, 1);
        d.setText(shownEditor(d), "PNG, x.y;z");
        d.press(W::kDialogIdOk);  // Enter commits the cell
        EXPECT_FALSE(d.ended());
        click(d, 2, 1);
        d.setText(shownEditor(d), " ;. ");
        // OK commits the cell still open. Its text has no permitted character, so nothing of it
        // remains.
        d.press(kOk);
    });
    EXPECT_TRUE(Dialog::InputPluginDialog().open());
    EXPECT_EQ(dialogs.shown.back().caption, "入力プラグインの設定");
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(menus.offered.size(), 6u);
    // Priorities are the line numbers at OK: the moved reader gets 0 and the others shift down by
    // one.
    EXPECT_EQ(plugins[n - 1]->priority(), 0);
    EXPECT_EQ(plugins[0]->priority(), 1);
    EXPECT_EQ(plugins[1]->priority(), 2);
    EXPECT_EQ(plugins[0]->getExtList(), (std::vector<std::wstring>{L"png", L"xyz"}));
    // Nothing left of the text: the filter's own extensions, stored as the empty setting.
    EXPECT_EQ(plugins[1]->extText(), L"");
    EXPECT_EQ(plugins[1]->getExtList(), System::FileName::getFilterExtList(plugins[1]->filter.c_str()));
    // The service's table follows at once: ".xyz" goes to the first reader.
    const auto found = service().imageTable().find(L"xyz");
    // Looks in both tables, since which one lists the extension depends on what the first reader
    // handles.
    const bool listed = found != service().imageTable().end() || service().videoTable().count(L"xyz") != 0;
    EXPECT_TRUE(listed);
}

TEST_F(InputPlugins, CancelKeepsEveryPriorityAndTheSettingEntryFollowsTheRow) {
    const auto plugins = service().plugins();
    std::vector<int32_t> before;
    for (const auto& p : plugins) before.push_back(p->priority());
    dialogs.answers.push_back([&](W::DialogWindow& d) {
        menus.choose(d, 0, "最後に移動");
        // With no label to pick, the menus opened below are recorded and closed without a choice.
        menus.pick.clear();
        for (int32_t line = 0; line < int32_t(plugins.size()); ++line) {
            mouse(d, E::RightDown, line, 0);
            mouse(d, E::RightUp, line, 0);
            const std::string& entry = menus.offered.back();
            const bool offers = (plugins[(size_t(line) + 1) % plugins.size()]->flags & Plugin::InputPlugin::kSetting) != 0;
            EXPECT_EQ(entry, offers ? "プラグインの設定" : "プラグインの設定 (off)") << line;
        }
        d.press(W::kDialogIdCancel);
    });
    EXPECT_FALSE(Dialog::InputPluginDialog().open());
    for (size_t i = 0; i < plugins.size(); ++i) EXPECT_EQ(plugins[i]->priority(), before[i]);
}

}  // namespace

#include "core/ServiceHolder.h"
#include "core/SettingService.h"
#include "effect/EffectService.h"
#include "effect/MovementParamsManager.h"
#include "effect/PaletteManager.h"
#include "media/gpu/Direct2DService.h"
#include "media/gpu/FontManager.h"
#include "ui/dialogs/FontMenuDialog.h"
#include "ui/dialogs/MovementParamsMenuDialog.h"
#include "ui/dialogs/PresetColorMenuDialog.h"

namespace {

// The registries behind the Setting menu's preset, colour and font menu
// dialogs, with the main settings file their entries keep their places in.
class RegistryMenus : public MenuDefines {
protected:
    void SetUp() override {
        MenuDefines::SetUp();
        // The preset files have to be in place before the registries are created. An entry of this
        // file is named after its key and the file, as in "ease@curves".
        writeFile(appData() / "Default" / "curves.params", "ease=1,0.5\r\nsharp=2\r\nslow=3\r\n");
        writeFile(appData() / "Default" / "mine.palette", "0=ff0000|rouge\r\n1=00ff00|vert\r\n2=0000ff|bleu\r\n");
        // Settings come first and go last, because the entries keep their order, label and hidden
        // state in them.
        settings.emplace();
        effects.emplace();
        direct2D.emplace();
    }
    void TearDown() override {
        direct2D.reset();
        effects.reset();
        settings.reset();
        MenuDefines::TearDown();
    }
    // The entries in menu order: order, name, label, "-" when hidden.
    template <class T>
    static std::string stored(const std::vector<T*>& entries) {
        // Takes the entries as they come, without sorting like the inherited stored(), which this
        // one hides. The sequence of the registry's own list is therefore part of what is checked.
        std::string out;
        for (const auto* e : entries)
            out += std::to_string(e->order) + System::wideToUtf8(e->getName()) + System::wideToUtf8(e->label) +
                   (e->hide ? "-" : "") + " ";
        return out;
    }
    std::optional<System::ServiceHolder<Setting::SettingService>> settings;
    std::optional<Effect::EffectService> effects;
    std::optional<System::ServiceHolder<Media::Direct2DService>> direct2D;
};

TEST_F(RegistryMenus, TheOrderLabelsAndTicksOfEachMenuAreStoredAndReadBack) {
    struct Case {
        const char* caption;
        // The two dialogs and registries have different types, so a case reaches them through
        // functions and one test body serves both.
        std::function<bool(const wchar_t*)> open;
        std::function<std::string()> entries;
        std::function<void()> reload;  // the registry built again from its files and the settings
        std::vector<std::string> shown;
        const char* stored;
    } cases[] = {
        {"時間制御メニューの設定",
         [](const wchar_t* caption) { return Dialog::MovementParamsMenuDialog(caption).open(); },
         [] { return stored(Effect::MovementParamsManager::get()->getMenuList()); },
         [] { Effect::MovementParamsManager::get()->loadMovementParams(); },
         {"+ease@curves|", "+sharp@curves|", "+slow@curves|"},
         "0slow@curves速い 1ease@curves- 2sharp@curves "},
        {"プリセット色メニューの設定",
         [](const wchar_t* caption) { return Dialog::PresetColorMenuDialog(caption).open(); },
         [] { return stored(Effect::PaletteManager::get()->getPresetColorMenuList()); },
         [] { Effect::PaletteManager::get()->loadPalettes(); },
         {"+rouge|", "+vert|", "+bleu|"},
         "0bleu速い 1rouge- 2vert "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        std::vector<std::string> shown;
        dialogs.answers.push_back([&](W::DialogWindow& d) {
            shown = linesOf(d);
            // The third line goes to the top, which makes the order slow, ease, sharp. The label
            // is then typed for slow, and ease is the line that loses its tick.
            menus.choose(d, 2, "先頭に移動");
            click(d, 0, 1);
            d.setText(shownEditor(d), "速い");
            click(d, 1, 0, true);  // commits the label and unticks the next line
            d.press(kOk);
        });
        EXPECT_TRUE(c.open(System::utf8ToWide(c.caption).c_str()));
        EXPECT_EQ(dialogs.shown.back().caption, c.caption);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(c.entries(), c.stored);
        // Building the registry again from its files would bring back the order in the files if
        // the dialog had changed nothing but the entries in memory.
        c.reload();
        EXPECT_EQ(c.entries(), c.stored) << "read back from the settings";
    }
}

TEST_F(RegistryMenus, TheFontMenuListsEveryFontAndCancelKeepsIt) {
    const auto before = Media::Direct2DService::get()->fontManager.getFontList();
    // The second part expects the second font to move up to the front, which takes at least two.
    ASSERT_GE(before.size(), 2u);
    std::vector<std::string> shown;
    dialogs.answers.push_back([&](W::DialogWindow& d) {
        shown = linesOf(d);
        menus.choose(d, 0, "最後に移動");
        d.press(W::kDialogIdCancel);
    });
    EXPECT_FALSE(Dialog::FontMenuDialog(L"フォントメニューの設定").open());
    ASSERT_EQ(shown.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(shown[i], (before[i]->hide ? "" : "+") + System::wideToUtf8(before[i]->getName()) + "|");
    // Compares pointers, so the list must hold the same entries in the same sequence.
    EXPECT_EQ(Media::Direct2DService::get()->fontManager.getFontList(), before);

    dialogs.answers.push_back([&](W::DialogWindow& d) {
        menus.choose(d, 0, "最後に移動");
        d.press(kOk);
    });
    EXPECT_TRUE(Dialog::FontMenuDialog(L"フォントメニューの設定").open());
    const auto after = Media::Direct2DService::get()->fontManager.getFontList();
    // The entries are moved, not replaced: the very object that was first is now last, and its
    // order is the highest index, counted from 0.
    EXPECT_EQ(after.back(), before.front());
    EXPECT_EQ(after.front(), before[1]);
    EXPECT_EQ(after.back()->order, static_cast<int32_t>(after.size()) - 1);
}

}  // namespace
