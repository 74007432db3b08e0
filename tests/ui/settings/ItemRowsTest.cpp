// The rows of the object settings panel for every kind of item but numbers,
// driven through the input router as the user drives them: what a click, a
// typed text, the wheel or a dialog answer stores in the item, and that each
// edit is the undo step it should be.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SettingFixture.h"
#include "edit/Project.h"
#include "edit/UndoService.h"
#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheckButton.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemComboFile.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemMaskSelect.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemLayerRange.h"
#include "effect/EffectItemScene.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemSelectButton.h"
#include "effect/EffectItemString.h"
#include "effect/EffectItemText.h"
#include "platform/window/KeyMap.h"
#include "platform/window/Menu.h"
#include "support/ScriptedFiles.h"
#include "ui/framework/ListBox.h"
#include "ui/framework/ShortcutList.h"
#include "ui/settings/EffectItemButtonControl.h"
#include "ui/settings/EffectItemCheckButtonControl.h"
#include "ui/settings/EffectItemCheckControl.h"
#include "ui/settings/EffectItemColorControl.h"
#include "ui/settings/EffectItemComboFileControl.h"
#include "ui/settings/EffectItemMaskSelectControl.h"
#include "ui/settings/EffectItemFileControl.h"
#include "ui/settings/EffectItemIntegerControl.h"
#include "ui/settings/EffectItemSceneControl.h"
#include "ui/settings/EffectItemSelectButtonControl.h"
#include "ui/settings/EffectItemSelectControl.h"
#include "ui/settings/EffectItemStringControl.h"
#include "ui/settings/EffectItemTextControl.h"

namespace {

namespace W = Platform::window;
using TestSupport::Input;
using TestSupport::RouterStep;

// The codes 2, 5 and 9 differ from the line numbers 0, 1 and 2, so a test can tell whether an item
// stored the code or the line. Each call builds a list of its own.
std::shared_ptr<const Effect::EffectItemSelect::SharedList> options() {
    auto list = Effect::EffectItemSelect::SharedList::create();
    list->add(2, L"左");
    list->add(5, L"中央");
    list->add(9, L"右");
    return list;
}

// One item of every kind the rows here edit; counts the item events.
class RowsEffect : public Effect::EffectBase {
public:
    explicit RowsEffect(const wchar_t* effectName = L"行の効果") {
        name = effectName;
        role = kFilter;
        media = kVideo;
        placement = kVideo;
        // notify asks for an item event on a change. The string has it set too, yet its test
        // expects no event, so the flag alone does not decide; the kinds without the flag stay
        // silent in these tests.
        check.notify = 1;
        select.notify = 1;
        string.notify = 1;
        scene.notify = 1;
        // The four widths add up to 0.4 + 0.4 + 0.1 + 0.1 = 1, so these rows fill exactly one
        // line: 160, 160, 40 and 40 pixels in the 400-pixel area.
        pickA.layout.width = 0.4f;
        pickB.layout.width = 0.4f;
        bold.layout.width = 0.1f;
        italic.layout.width = 0.1f;
        integer.placeholder = L"なし";
        // Captures this, so the action counts on the effect it was set up in. createInstance runs
        // the constructor again, which binds a new instance's action to that instance.
        push.action = [this] { ++pushes; };
    }
    // Passes the name on, because twins are matched by the effect's name.
    std::shared_ptr<EffectBase> createInstance() const override { return std::make_shared<RowsEffect>(name); }
    bool itemEvent(const Effect::ItemEvent& event) override {
        // Only the item's address is kept, and each effect has its own list, so a test can tell
        // whether the shown object or a twin was told.
        events.push_back(event.item);
        return true;
    }
    Effect::EffectItemInteger* getLayerRange() override { return &range; }

    // The items enter themselves in items in the order of declaration, which is the order the rows
    // follow. pickA, pickB, bold and italic have to stay next to each other to share their line.
    Effect::EffectItemCheck check{&items, L"チェック"};
    Effect::EffectItemSelectButton pickA{&items, L"配置A", 2, options()};
    Effect::EffectItemSelectButton pickB{&items, L"配置B", 5, options()};
    Effect::EffectItemCheckButton bold{&items, L"B"};
    Effect::EffectItemCheckButton italic{&items, L"I"};
    Effect::EffectItemButton push{&items, L"実行"};
    Effect::EffectItemInteger integer{&items, L"整数", 5, 0, 100};
    Effect::EffectItemLayerRange range{&items, L"対象レイヤー数", 0, 0, 100};
    Effect::EffectItemString string{&items, L"文字列"};
    Effect::EffectItemText text{&items, L"テキスト"};
    Effect::EffectItemFile file{&items, L"参照ファイル"};
    Effect::EffectItemSelect select{&items, L"選択", 5, options()};
    Effect::EffectItemColor colour{&items, L"色", 10, 20, 30};
    // kColorUnset lets this colour be empty, unlike the one above; it still starts as a set white.
    Effect::EffectItemColor unsetColour{&items, L"未指定可", 255, 255, 255, Effect::EffectItem::kColorUnset};
    Effect::EffectItemScene scene{&items, L"シーン", 0, 0, 100};
    std::vector<const Effect::EffectItem*> events;
    int32_t pushes = 0;
};

// A mask with its scene-length check and a figure that may be a file.
class MaskEffect : public Effect::EffectBase {
public:
    MaskEffect() {
        name = L"マスクの効果";
        role = kFilter;
        media = kVideo;
        placement = kVideo;
        // A raw pointer, so the list must outlive the effect. figures() keeps it in a static,
        // which does.
        mask.options = figures().get();
        figure.notify = 1;
    }
    std::shared_ptr<EffectBase> createInstance() const override { return std::make_shared<MaskEffect>(); }
    bool itemEvent(const Effect::ItemEvent& event) override {
        events.push_back(event.item);
        return true;
    }
    static std::shared_ptr<const Effect::EffectItemSelect::SharedList> figures() {
        // Built once on the first call and then shared, so the pointers taken from it stay valid
        // until the program ends.
        static const auto list = [] {
            auto l = Effect::EffectItemSelect::SharedList::create();
            l->add(0, L"背景");
            l->add(1, L"円");
            l->add(2, L"四角形");
            return l;
        }();
        return list;
    }

    // fit is declared after mask and is not constructed yet, so only its address may be used while
    // mask is being made. The mask later sets fit.shown through this pointer.
    Effect::EffectItemMaskSelect mask{&items, L"マスクの種類", &fit};
    Effect::EffectItemCheck fit{&items, L"シーンの長さを合わせる"};
    Effect::EffectItemComboFile figure{&items, L"図形", 1, figures().get()};
    std::vector<const Effect::EffectItem*> events;
};

class ItemRows : public SettingWindow {
protected:
    void TearDown() override {
        // The hook set by answerMenus captures the fixture, so it has to go before the fixture
        // does.
        W::setMenuAnswerHook(nullptr);
        // The list's state is static. A test that stopped early with the list open would otherwise
        // pass it on to the next one.
        if (Window::ListBox::listShown) Window::ListBox::hide();
        SettingWindow::TearDown();
    }

    // Objects made with the default name carry the same effect at index 0 and are therefore twins
    // once they are selected together. Each needs its own layer, as they all span the same frames.
    std::shared_ptr<Edit::Object> addRowsObject(int32_t layer, const wchar_t* name = L"行の効果") {
        auto object = scene->createObject(layer, 0, 99);
        object->effects.push_back(std::make_shared<RowsEffect>(name));
        scene->update();
        return object;
    }
    static RowsEffect& rowsOf(const std::shared_ptr<Edit::Object>& object) {
        // The cast is unchecked, so this is only for objects from addRowsObject.
        return static_cast<RowsEffect&>(*object->effects.front());
    }
    // The shown object's block in a 400 x 1000 area and the row of an item.
    Component::EffectSetting& show(const std::shared_ptr<Edit::Object>& object) {
        // Set before the block is laid out. A width of 400 turns the shares into whole pixels, for
        // example 0.4 * 400 = 160.
        area = {0, 0, 400, 1000};
        return showBlock(object);
    }
    template <class Row>
    Row& rowOf(Component::EffectSetting& block, const Effect::EffectItem& item) {
        // The cast also checks that the table chose the expected control class; a row of another
        // class gives null just like a missing row.
        auto* row = dynamic_cast<Row*>(block.findItemControl(&item));
        EXPECT_NE(row, nullptr) << "no row for the item";
        return *row;
    }

    static RouterStep centre(Input input, const Window::WindowControl& control) {
        // Reads the rectangle at the time of the call, so the control has to be laid out already,
        // and a step kept in a variable does not follow a later layout. The last field is the
        // wheel amount, 0 for the other inputs.
        return {input, control.fullRect.x + control.fullRect.w / 2, control.fullRect.y + control.fullRect.h / 2, 0};
    }
    void click(const Window::WindowControl& control) {
        driver.run({centre(Input::Move, control), centre(Input::Press, control), centre(Input::Release, control)});
    }
    static Window::WindowMouseService& router() { return *Window::WindowMouseService::get(); }
    static void type(const std::u16string& units) {
        // Sends one character message per UTF-16 unit and no key messages. Return and Backspace
        // work as the characters \r and \b; a key without a character, such as Delete, has to go
        // through key().
        for (char16_t u : units) router().dispatch(router().window, W::kWmChar, u, 0);
    }
    // Only records the key as down or up and sends nothing to the router, so it suits modifiers;
    // key() sends the message itself.
    static void hold(uint32_t vk, bool down) {
        W::Message m;
        m.message = down ? W::kWmKeyDown : W::kWmKeyUp;
        m.wParam = vk;
        W::KeyMap::noteRetrieved(m);
        W::KeyMap::noteEvent(vk, down);  // what the shortcut list reads
    }
    // The Ctrl state is set before the key message, because handlers look it up while they handle
    // the key. It is cleared afterwards in either case, so Ctrl does not stay down for the next
    // input.
    static void key(uint32_t vk, bool ctrl = false) {
        hold(W::kVkControl, ctrl);
        router().dispatch(router().window, W::kWmKeyDown, vk, 0);
        hold(W::kVkControl, false);
    }
    // Answers the next popup menus with the entry of this label (none when
    // empty) and keeps what they offered, a '*' before a marked entry.
    void answerMenus(const std::string& label) {
        // The hook stays in place until the next call or TearDown and holds its own copy of the
        // label. It walks through the whole menu even after a match, so that offered is complete.
        W::setMenuAnswerHook([this, label](W::MenuHandle menu, const W::Point&) {
            offered.clear();
            // 0 stands for a menu closed without a choice, which is also the result when no entry
            // has the label.
            uint32_t chosen = 0;
            for (int32_t i = 0; i < W::getMenuItemCount(menu); ++i) {
                std::string text;
                W::getMenuStringAt(menu, i, text);
                const auto id = static_cast<uint32_t>(W::getMenuItemId(menu, i));
                offered.push_back((W::isMenuItemChecked(menu, id) ? "*" : "") + text);
                // Separators and unnamed scenes have an empty text. Without the check for an empty
                // label, answerMenus("") would choose such an entry instead of closing the menu.
                if (!label.empty() && text == label) chosen = id;
            }
            return chosen;
        });
    }
    // Undoes every step there is; how many there were.
    static int32_t undoAll() {
        // Stops when nothing is left or when an undo fails, so a failing undo ends the loop
        // instead of repeating for ever. Tests compare the count first and then look at the values
        // from before their edits.
        int32_t steps = 0;
        while (Undo::UndoService::get()->canUndo() && Undo::UndoService::get()->undo()) ++steps;
        return steps;
    }

    std::vector<std::string> offered;
};

TEST_F(ItemRows, ACheckTogglesFromItsBoxItsNameAndTheEmptyRestOfTheRow) {
    auto object = addRowsObject(0);
    Component::EffectSetting& block = show(object);
    auto& row = rowOf<Component::EffectItemCheckControl>(block, rowsOf(object).check);
    // The three places are worked out once, before any press, and cover the box, the label and the
    // end of the row that no child takes up.
    const struct {
        const char* where;
        RouterStep at;
    } presses[] = {
        {"box", centre(Input::Press, row.checkBox)},
        {"name", {Input::Press, row.label.fullRect.x + 5, row.label.fullRect.y + 5, 0}},
        {"empty end", {Input::Press, row.fullRect.x + row.fullRect.w - 3, row.fullRect.y + row.fullRect.h / 2, 0}},
    };
    // Goes 1, 0, 1 over the three presses. The odd number leaves the check set, so the 0 after
    // undoAll shows that the undo did something.
    uint8_t expected = 0;
    for (const auto& p : presses) {
        driver.run({{Input::Move, p.at.x, p.at.y}, p.at, {Input::Release, p.at.x, p.at.y}});
        expected ^= 1;
        EXPECT_EQ(rowsOf(object).check.value, expected) << p.where;
        EXPECT_EQ(row.checkBox.checkState, expected != 0) << p.where;
    }
    EXPECT_EQ(rowsOf(object).events.size(), 3u) << "the check tells the effect each time";
    EXPECT_EQ(undoAll(), 3) << "one step a click";
    EXPECT_EQ(rowsOf(object).check.value, 0);
}

TEST_F(ItemRows, ACheckChangesTheSameItemOfTheOtherSelectedObjectsInOneStep) {
    auto shown = addRowsObject(0);
    auto twin = addRowsObject(1);
    auto otherItem = addRowsObject(2);
    // The effect's name and the item's index still match here, so only the comparison of the
    // item's name can keep this object out.
    rowsOf(otherItem).check.name = L"別のチェック";  // another item at that place
    scene->selection.objects = {shown, twin, otherItem};
    Component::EffectSetting& block = show(shown);
    // One click changes two objects, and the single undo step below has to cover both.
    click(rowOf<Component::EffectItemCheckControl>(block, rowsOf(shown).check).checkBox);
    EXPECT_EQ(rowsOf(shown).check.value, 1);
    EXPECT_EQ(rowsOf(twin).check.value, 1);
    EXPECT_EQ(rowsOf(otherItem).check.value, 0);
    EXPECT_EQ(rowsOf(twin).events.size(), 0u) << "twins get no item event";
    EXPECT_EQ(undoAll(), 1);
    EXPECT_EQ(rowsOf(shown).check.value, 0);
    EXPECT_EQ(rowsOf(twin).check.value, 0);
}

TEST_F(ItemRows, ButtonsWithSharesFillOneLineAndToggleOnlyTheShownObject) {
    auto shown = addRowsObject(0);
    auto twin = addRowsObject(1);
    scene->selection.objects = {shown, twin};
    Component::EffectSetting& block = show(shown);
    RowsEffect& effect = rowsOf(shown);
    auto& pickA = rowOf<Component::EffectItemSelectButtonControl>(block, effect.pickA);
    auto& pickB = rowOf<Component::EffectItemSelectButtonControl>(block, effect.pickB);
    auto& bold = rowOf<Component::EffectItemCheckButtonControl>(block, effect.bold);
    auto& italic = rowOf<Component::EffectItemCheckButtonControl>(block, effect.italic);
    auto& push = rowOf<Component::EffectItemButtonControl>(block, effect.push);
    // Each x is the sum of the widths before it: 0, 160, 320 and 360, with the last row ending at
    // 400. Only the first row of the line keeps a left margin.
    const struct {
        Component::EffectItemBaseControl* row;
        int32_t x, w;
        bool leftMargin;
    } line[] = {{&pickA, 0, 160, true}, {&pickB, 160, 160, false}, {&bold, 320, 40, false}, {&italic, 360, 40, false}};
    for (const auto& l : line) {
        EXPECT_EQ(l.row->fullRect.y, pickA.fullRect.y) << l.x;
        EXPECT_EQ(l.row->fullRect.x, l.x);
        EXPECT_EQ(l.row->fullRect.w, l.w) << l.x;
        // layoutX is the frame's offset inside its row, so any value but 0 counts as a margin.
        EXPECT_EQ(l.row->frame.layoutX != 0, l.leftMargin) << l.x;
    }
    EXPECT_GT(push.fullRect.y, pickA.fullRect.y) << "the line ends after the last share";

    click(italic.toggle);
    EXPECT_EQ(effect.italic.value, 1);
    EXPECT_EQ(rowsOf(twin).italic.value, 0) << "a toggle leaves the other objects";
    // A press on the row beside the toggle's face toggles too.
    driver.run({{Input::Press, bold.fullRect.x + 1, bold.fullRect.y + bold.fullRect.h - 1},
                {Input::Release, bold.fullRect.x + 1, bold.fullRect.y + bold.fullRect.h - 1}});
    EXPECT_EQ(effect.bold.value, 1);
    EXPECT_TRUE(effect.events.empty()) << "toggles send no item event";
    click(push.button);
    EXPECT_EQ(effect.pushes, 1);
    // The two toggles make one step each. The button's action only counts, so whatever a button
    // should undo has to be recorded by its action.
    EXPECT_EQ(undoAll(), 2) << "the button adds no step of its own";
    // Both values are 0 or 1, so a sum of 0 means that both are back.
    EXPECT_EQ(effect.italic.value + effect.bold.value, 0);
}

TEST_F(ItemRows, ASelectButtonsMenuListsTheOptionsAndChoosesOne) {
    auto object = addRowsObject(0);
    Component::EffectSetting& block = show(object);
    auto& row = rowOf<Component::EffectItemSelectButtonControl>(block, rowsOf(object).pickB);
    EXPECT_EQ(row.button.text, L"中央");
    answerMenus("右");
    click(row.button);
    // The star stands on the entry whose code is 5, the value before the choice, as the menu is
    // filled before the answer is given.
    EXPECT_EQ(offered, (std::vector<std::string>{"左", "*中央", "右"}));
    EXPECT_EQ(rowsOf(object).pickB.index, 9);
    EXPECT_EQ(row.button.text, L"右");
    answerMenus("");
    click(row.button);
    EXPECT_EQ(rowsOf(object).pickB.index, 9) << "a closed menu changes nothing";
    // Two menus were opened but only the one with a choice leaves a step, so a single undo leads
    // from 9 back to 5.
    EXPECT_EQ(undoAll(), 1);
    EXPECT_EQ(rowsOf(object).pickB.index, 5);
}

TEST_F(ItemRows, TypedIntegersAreLimitedAndEachEntryIsOneStep) {
    auto object = addRowsObject(0);
    Component::EffectSetting& block = show(object);
    RowsEffect& effect = rowsOf(object);
    auto& integer = rowOf<Component::EffectItemIntegerControl>(block, effect.integer);
    auto& range = rowOf<Component::EffectItemIntegerControl>(block, effect.range);
    // What the slider's face shows.
    const auto face = [](const Control::SliderInputControl& s) {
        return s.value == 0 && !s.zeroText.empty() ? s.zeroText : s.valueText;
    };
    EXPECT_EQ(face(range.slider), L"---") << "0 layers: every following layer";
    // The cases build on each other: the integer goes 5, 42, 100, 0 and the range 0, 3, 0. Every
    // entry changes the stored value, which is why five steps are expected. Repeating a value here
    // would put that count in question.
    const struct {
        Component::EffectItemIntegerControl* row;
        Effect::EffectItemInteger* item;
        std::u16string typed;
        int32_t stored;
        const wchar_t* shown;
    } cases[] = {
        {&integer, &effect.integer, u"42", 42, L"42"},
        {&integer, &effect.integer, u"250", 100, L"100"},  // above the maximum
        {&integer, &effect.integer, u"0", 0, L"なし"},     // the item's text for 0
        {&range, &effect.range, u"3", 3, L"3"},
        {&range, &effect.range, u"0", 0, L"---"},
    };
    for (const auto& c : cases) {
        click(c.row->slider.sliderButton);
        ASSERT_TRUE(c.row->slider.sliderEdit.visible) << "a click opens the entry";
        type(c.typed);
        key(W::kVkReturn);
        EXPECT_EQ(c.item->value, c.stored) << c.item->name;
        EXPECT_EQ(face(c.row->slider), c.shown) << c.item->name;
    }
    EXPECT_TRUE(effect.events.empty()) << "integers send no item event";
    EXPECT_EQ(undoAll(), 5);
    // effect was taken before the undo, so the test relies on undo writing the values back into
    // the same effect instance.
    EXPECT_EQ(effect.integer.value, 5);
    EXPECT_EQ(effect.range.value, 0);
}

// An emptied entry gives the value the item was made with (5), not the one
// the row opened with.
TEST_F(ItemRows, AnEmptiedIntegerEntryGivesTheItemsDefault) {
    auto object = addRowsObject(0);
    // Set before the row exists, so the row opens with 30 while the item was made with 5; only
    // then do the two possible results differ.
    rowsOf(object).integer.value = 30;
    Component::EffectSetting& block = show(object);
    RowsEffect& effect = rowsOf(object);
    auto& integer = rowOf<Component::EffectItemIntegerControl>(block, effect.integer);
    click(integer.slider.sliderButton);
    ASSERT_TRUE(integer.slider.sliderEdit.visible) << "a click opens the entry";
    type(u"\b\b\b");  // Backspace: the entry's text "30" gone, selected or not
    key(W::kVkReturn);
    EXPECT_EQ(effect.integer.value, 5);
    EXPECT_EQ(integer.slider.valueText, L"5");
}

TEST_F(ItemRows, EscapePutsADraggedIntegerBackAndLeavesTheHistoryAsBeforeThePress) {
    auto object = addRowsObject(0);
    Component::EffectSetting& block = show(object);
    RowsEffect& effect = rowsOf(object);
    struct Case {
        const char* what;
        Component::EffectItemIntegerControl* row;
        Effect::EffectItemInteger* item;
    };
    const Case cases[] = {
        {"integer", &rowOf<Component::EffectItemIntegerControl>(block, effect.integer), &effect.integer},
        {"layer range", &rowOf<Component::EffectItemIntegerControl>(block, effect.range), &effect.range},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // What the item was made with, 5 for the integer and 0 for the range; the last undo has to
        // come back to it.
        const int32_t opened = c.item->value;
        Control::SliderInputControl& slider = c.row->slider;
        // The earlier edit: a typed value.
        click(slider.sliderButton);
        type(u"9");
        key(W::kVkReturn);
        ASSERT_EQ(c.item->value, 9);
        // Counted after the typed edit, so any record the drag leaves behind would show up as a
        // difference.
        const size_t records = Undo::UndoService::get()->history()->records.size();
        // Kept in a variable so that the moves and the release are measured from the same point as
        // the press.
        const RouterStep at = centre(Input::Move, slider.sliderButton);
        // Ends without a release, so the gesture is still open when Escape arrives.
        driver.run(
            {at, {Input::Press, at.x, at.y, 0}, {Input::Move, at.x + 20, at.y, 0}, {Input::Move, at.x + 40, at.y, 0}});
        // Without a changed value the check after Escape would pass even if Escape did nothing.
        ASSERT_NE(c.item->value, 9) << "the drag changed the value";
        key(W::kVkEscape);
        EXPECT_EQ(c.item->value, 9) << "Escape put it back";
        EXPECT_EQ(slider.valueText, L"9") << "the face shows the value of the press";
        // The mouse button is still down after Escape. The rest of the gesture must neither resume
        // the drag nor count as a click, which would open the entry.
        driver.run({{Input::Move, at.x + 80, at.y, 0}, {Input::Release, at.x + 80, at.y, 0}});
        EXPECT_EQ(c.item->value, 9) << "the moves and the release after Escape changed it";
        EXPECT_FALSE(slider.sliderEdit.visible) << "the release opened no entry";
        EXPECT_EQ(Undo::UndoService::get()->history()->records.size(), records) << "the drag left no undo step";
        // An undo record left open would take in the edits that follow.
        EXPECT_FALSE(Undo::UndoService::get()->recording);
        // The newest step has to be the typed 9, so one undo leads past the drag to the opening
        // value.
        ASSERT_TRUE(Undo::UndoService::get()->undo());
        EXPECT_EQ(c.item->value, opened) << "the undo takes back the edit before the drag";
    }
}

TEST_F(ItemRows, StringsTakeNoLineBreaksAndEveryEditIsAStep) {
    auto object = addRowsObject(0);
    Component::EffectSetting& block = show(object);
    RowsEffect& effect = rowsOf(object);
    auto& row = rowOf<Component::EffectItemStringControl>(block, effect.string);
    click(row.entry);
    // Three characters arrive but only a and b are stored, one step each. The dropped line break
    // must not leave an empty step, or undoAll would count 3.
    type(u"a\rb");
    EXPECT_EQ(effect.string.text, L"ab") << "the line break is dropped";
    EXPECT_TRUE(effect.events.empty()) << "a string sends no item event";
    EXPECT_EQ(undoAll(), 2);
    EXPECT_EQ(effect.string.text, L"");
}

TEST_F(ItemRows, TheUndoKeyInATextEntryStepsBackThroughItsOwnEditsOnly) {
    auto object = addRowsObject(0);
    Component::EffectSetting& block = show(object);
    RowsEffect& effect = rowsOf(object);
    // Provides the shortcut list for the length of this test only, since the entry looks for its
    // undo key there.
    System::ServiceHolder<Window::ShortcutList> keys;
    Window::ShortcutList* shortcuts = Window::ShortcutList::get();
    ASSERT_NE(shortcuts, nullptr);
    // The action added here is empty, so any undo seen below comes from the text entry itself and
    // not from the shortcut. An entry that is already in the list is left as it is.
    if (shortcuts->find(0x405A) == nullptr) shortcuts->add(L"元に戻す", 0x405A, [] {});
    auto& row = rowOf<Component::EffectItemTextControl>(block, effect.text);
    click(row.entry);
    // Every character is a step of its own and \r is stored as \n, so the first undo takes back d
    // and the second the line break.
    type(u"abc\rd");
    EXPECT_EQ(effect.text.text, L"abc\nd") << "lines are kept";
    EXPECT_EQ(effect.events.size(), 0u) << "the item has no notify flag";
    key('Z', true);
    EXPECT_EQ(effect.text.text, L"abc\n");
    EXPECT_EQ(row.entry.text, L"abc\n");
    key('Z', true);
    EXPECT_EQ(effect.text.text, L"abc");

    // Once the newest step holds another change, the key does nothing.
    click(rowOf<Component::EffectItemCheckControl>(block, effect.check).checkBox);
    // The click on the check took the focus away, so the entry is clicked again; otherwise the key
    // would not reach it and the test would prove nothing.
    click(row.entry);
    key('Z', true);
    // The newest step now belongs to the check. Undoing it from inside the text would change an
    // item the user is not editing, so both values stay.
    EXPECT_EQ(effect.text.text, L"abc");
    EXPECT_EQ(effect.check.value, 1);
}

TEST_F(ItemRows, AFileComesFromTheDialogAndACancelClearsItOnlyWhenTheItemAsks) {
    auto object = addRowsObject(0);
    Component::EffectSetting& block = show(object);
    RowsEffect& effect = rowsOf(object);
    auto& row = rowOf<Component::EffectItemFileControl>(block, effect.file);
    EXPECT_EQ(row.valueText.text, L"未選択");
    ScriptedFiles files;
    // One answer for three dialogs: the first click gets the path, and the later ones find no
    // answer left, which counts as a cancel.
    files.answers = {"/tmp/素材/picture.png"};
    click(row.nameButton);
    EXPECT_EQ(effect.file.path, L"/tmp/素材/picture.png");
    EXPECT_EQ(row.valueText.text, L"picture.png");
    click(row.nameButton);  // cancelled: kept
    EXPECT_EQ(effect.file.path, L"/tmp/素材/picture.png");
    // Changed on the item while its row is already there, so the row has to read both fields when
    // it needs them and not keep a copy from its creation.
    effect.file.clearOnCancel = 1;
    effect.file.placeholder = L"なし";
    click(row.nameButton);  // cancelled: cleared
    EXPECT_EQ(effect.file.path, L"");
    EXPECT_EQ(row.valueText.text, L"なし");
    ASSERT_EQ(files.asked.size(), 3u);
    // The choice and the clearing are steps; the cancel in between, which kept the path, is not.
    EXPECT_EQ(undoAll(), 2);
    EXPECT_EQ(effect.file.path, L"");
}

TEST_F(ItemRows, TheWheelStepsThroughAnOpenListOnly) {
    auto object = addRowsObject(0);
    Component::EffectSetting& block = show(object);
    RowsEffect& effect = rowsOf(object);
    auto& row = rowOf<Component::EffectItemSelectControl>(block, effect.select);
    EXPECT_EQ(row.valueButton.text, L"中央");
    const RouterStep over = centre(Input::Move, row.valueButton);
    // A wheel amount of -120 is one notch downwards, towards the later lines of an open list.
    driver.run({over, {Input::Wheel, over.x, over.y, -120}});
    EXPECT_EQ(effect.select.index, 5) << "a closed list leaves the wheel";
    click(row.valueButton);
    ASSERT_TRUE(Window::ListBox::listShown);
    EXPECT_EQ(Window::ListBox::listOwner, static_cast<void*>(&row));
    EXPECT_EQ(Window::ListBox::selectedIndex, 1);
    driver.run({over, {Input::Wheel, over.x, over.y, -120}});
    EXPECT_EQ(effect.select.index, 9);
    EXPECT_EQ(row.valueButton.text, L"右");
    // Already on the last line, so this notch neither changes the item nor sends an event.
    driver.run({over, {Input::Wheel, over.x, over.y, -120}});
    EXPECT_EQ(effect.select.index, 9) << "the last line stays";
    // Two notches up lead from 9 over 5 to 2, and each one is a choice of its own. With the step
    // to 9 before, that makes the three events and three undo steps expected below.
    driver.run({over, {Input::Wheel, over.x, over.y, 120}, {Input::Wheel, over.x, over.y, 120}});
    EXPECT_EQ(effect.select.index, 2);
    EXPECT_EQ(effect.events.size(), 3u) << "each choice tells the effect";
    Window::ListBox::hide();
    EXPECT_EQ(undoAll(), 3);
    EXPECT_EQ(effect.select.index, 5);
}

TEST_F(ItemRows, TypedColourCodesSetAllSelectedObjectsInOneStep) {
    auto shown = addRowsObject(0);
    auto twin = addRowsObject(1);
    Component::EffectSetting& block = show(shown);
    RowsEffect& effect = rowsOf(shown);
    auto& colour = rowOf<Component::EffectItemColorControl>(block, effect.colour);
    auto& unset = rowOf<Component::EffectItemColorControl>(block, effect.unsetColour);
    // The same colour in two forms: 10, 20 and 30 are 0a, 14 and 1e in hexadecimal.
    EXPECT_EQ(colour.hexInput.valueText, L"0a141e");
    EXPECT_EQ(colour.valueText.text, L"10,20,30");
    // The cases run in order and keep their results: the two refused entries expect the colour of
    // the first case. An empty entry is refused for colour but makes unsetColour unset with all
    // parts 0, and the code after it clears that state again.
    const struct {
        Component::EffectItemColorControl* row;
        Effect::EffectItemColor* item;
        std::u16string typed;
        uint8_t r, g, b, unset;
        const wchar_t* shown;
    } cases[] = {
        {&colour, &effect.colour, u"FF8000", 255, 128, 0, 0, L"255,128,0"},
        {&colour, &effect.colour, u"", 255, 128, 0, 0, L"255,128,0"},      // no empty colour here
        {&colour, &effect.colour, u"zz0000", 255, 128, 0, 0, L"255,128,0"},  // not a code
        {&unset, &effect.unsetColour, u"", 0, 0, 0, 1, L""},
        {&unset, &effect.unsetColour, u"123456", 0x12, 0x34, 0x56, 0, L"18,52,86"},
    };
    // Selected only after the block is shown, so each commit has to look up the twins at that
    // moment.
    scene->selection.objects = {shown, twin};
    for (const auto& c : cases) {
        click(c.row->hexInput.face);
        ASSERT_TRUE(c.row->hexInput.editing || c.row->hexInput.edit.visible) << "a click opens the entry";
        // Selects the old code so that one Delete empties the entry. Delete has no character and
        // goes through key(), and a case with nothing typed then commits an empty text.
        c.row->hexInput.edit.select(0, static_cast<int32_t>(c.row->hexInput.edit.text.size()), 0);
        key(W::kVkDelete);
        type(c.typed);
        key(W::kVkReturn);
        // Narrowing each unit to a char is enough here, as the typed texts are plain ASCII.
        const std::string what = std::string(c.typed.begin(), c.typed.end());
        EXPECT_EQ((std::vector<int>{c.item->red, c.item->green, c.item->blue, c.item->unset}),
                  (std::vector<int>{c.r, c.g, c.b, c.unset}))
            << what;
        EXPECT_EQ(c.row->valueText.text, c.shown) << what;
        // Takes the twin's item at the index that this item has in the shown effect. The cast
        // holds because both effects are RowsEffects and declare the same items in the same order.
        auto* same = static_cast<Effect::EffectItemColor*>(
            rowsOf(twin).items[static_cast<size_t>(std::find(effect.items.begin(), effect.items.end(), c.item) -
                                                   effect.items.begin())]);
        EXPECT_EQ((std::vector<int>{same->red, same->green, same->blue, same->unset}),
                  (std::vector<int>{c.r, c.g, c.b, c.unset}))
            << "the other selected object: " << what;
    }
    EXPECT_EQ(colour.hexInput.valueText, L"ff8000") << "shown in lower case";
    undoAll();
    EXPECT_EQ((std::vector<int>{effect.colour.red, effect.colour.green, effect.colour.blue}),
              (std::vector<int>{10, 20, 30}));
    // The twin was changed by the same steps, so undoing has to clear its unset flag and bring
    // back its white as well.
    EXPECT_EQ(rowsOf(twin).unsetColour.unset, 0);
    EXPECT_EQ(rowsOf(twin).unsetColour.red, 255);
}

TEST_F(ItemRows, TheSwatchOutlineContrastsWithTheColour) {
    // White needs a darker outline and black a lighter one, with greys that mirror each other:
    // 0.34 + 0.66 = 1.
    const struct {
        uint8_t r, g, b;
        float grey;
    } cases[] = {{255, 255, 255, 0.34f}, {0, 0, 0, 0.66f}, {255, 0, 0, 0.8f}, {0, 0, 255, 0.774f}, {128, 128, 128, 0.2f}};
    for (const auto& c : cases)
        EXPECT_NEAR(Component::EffectItemColorControl::contrastGrey(c.r, c.g, c.b), c.grey, 0.002f)
            << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

TEST_F(ItemRows, ASceneComesFromTheMenuOfTheOtherScenes) {
    auto object = addRowsObject(0);
    Component::EffectSetting& block = show(object);
    RowsEffect& effect = rowsOf(object);
    auto& row = rowOf<Component::EffectItemSceneControl>(block, effect.scene);
    EXPECT_EQ(row.valueText.text, L"未選択");
    // The scenes are added after the row was built, so the menu has to be filled at the click to
    // offer them.
    Edit::Project& project = Edit::EditService::instance()->project();
    project.getOrCreateScene(1)->name = L"前景";
    project.getOrCreateScene(2)->name = L"";
    answerMenus("");
    click(row.nameButton);
    // The object's own scene is not offered. Scene 2 shows up with its empty name, although the
    // row falls back to a default name for it.
    EXPECT_EQ(offered, (std::vector<std::string>{"前景", ""}));
    answerMenus("前景");
    click(row.nameButton);
    EXPECT_EQ(effect.scene.value, 1);
    EXPECT_EQ(row.valueText.text, L"前景");
    EXPECT_EQ(effect.events.size(), 1u);
    // Writes the item directly, without an undo step or an event, so the row has to be refreshed
    // by hand.
    effect.scene.value = 2;
    row.updateValue();
    EXPECT_EQ(row.valueText.text, Edit::Scene::getDefaultName(2)) << "a scene without a name";
    // Puts back the value that the recorded choice left, so that the undo starts from the state it
    // was recorded for.
    effect.scene.value = 1;
    EXPECT_EQ(undoAll(), 1);
    EXPECT_EQ(effect.scene.value, 0);
}

TEST_F(ItemRows, AMaskIsAFigureAFileOrASceneAndItsCheckFollowsTheScene) {
    Edit::EditService::instance()->project().getOrCreateScene(1)->name = L"マスク用";
    auto object = scene->createObject(0, 0, 99);
    object->effects.push_back(std::make_shared<MaskEffect>());
    auto& effect = static_cast<MaskEffect&>(*object->effects.front());
    // Starts from the wrong state on purpose, so that the 0 after show() proves that the mask's
    // row has set it.
    effect.fit.shown = 1;
    Component::EffectSetting& block = show(object);
    EXPECT_EQ(effect.fit.shown, 0) << "no scene: the check has no row";
    EXPECT_EQ(block.findItemControl(&effect.fit), nullptr);
    auto& mask = rowOf<Component::EffectItemMaskSelectControl>(block, effect.mask);
    EXPECT_EQ(mask.valueButton.text, L"円");

    // The empty text between the file entry and the scene in the menu is a separator. The mask row
    // is used again after the check appears and disappears, so the test relies on that row staying
    // alive.
    answerMenus("マスク用");
    click(mask.nameButton);
    EXPECT_EQ(offered, (std::vector<std::string>{"ファイルから選択", "", "マスク用"}));
    EXPECT_EQ(effect.mask.sceneId, 1);
    EXPECT_EQ(effect.fit.shown, 1) << "a scene shows the check";
    EXPECT_EQ(mask.valueButton.text, L"マスク用");

    ScriptedFiles files;
    files.answers = {"/tmp/マスク/mask.png"};
    // This menu entry opens the file dialog, so the menu hook and the scripted answer both have to
    // be in place before the click.
    answerMenus("ファイルから選択");
    click(mask.nameButton);
    EXPECT_EQ(effect.mask.path, L"/tmp/マスク/mask.png");
    // A mask has one source at a time: taking a file sets the scene and the figure index to -1,
    // and taking a figure below empties the path.
    EXPECT_EQ(effect.mask.sceneId, -1);
    EXPECT_EQ(effect.mask.index, -1);
    EXPECT_EQ(effect.fit.shown, 0) << "a file hides it again";
    EXPECT_EQ(mask.valueButton.text, L"mask.png");

    click(mask.valueButton);
    ASSERT_TRUE(Window::ListBox::listShown);
    const RouterStep over = centre(Input::Move, mask.valueButton);
    // With a file chosen the index is -1 and no line is selected; one notch upwards still lands on
    // the first line.
    driver.run({over, {Input::Wheel, over.x, over.y, 120}});
    EXPECT_EQ(effect.mask.index, 0) << "a figure of the list";
    EXPECT_EQ(effect.mask.path, L"");
    Window::ListBox::hide();
    EXPECT_TRUE(effect.events.empty()) << "a mask sends no item event";
    // Scene, file and figure are one step each, and undoing them ends at the figure the mask began
    // with, index 1.
    EXPECT_EQ(undoAll(), 3);
    EXPECT_EQ(effect.mask.index, 1);
    EXPECT_EQ(effect.mask.sceneId, -1);
}

TEST_F(ItemRows, AFigureFromAFileShowsItsNameAndAnEntryOfTheListDropsIt) {
    auto object = scene->createObject(0, 0, 99);
    object->effects.push_back(std::make_shared<MaskEffect>());
    auto& effect = static_cast<MaskEffect&>(*object->effects.front());
    Component::EffectSetting& block = show(object);
    auto& figure = rowOf<Component::EffectItemComboFileControl>(block, effect.figure);
    EXPECT_EQ(figure.valueButton.text, L"円");
    ScriptedFiles files;
    // The only answer, so the second click on the name finds none and counts as a cancel.
    files.answers = {"/tmp/図形/star.svg"};
    click(figure.nameButton);
    // -1 marks that the figure comes from the path and not from the list.
    EXPECT_EQ(effect.figure.index, -1);
    EXPECT_EQ(figure.valueButton.text, L"star.svg");
    click(figure.nameButton);  // cancelled: kept
    EXPECT_EQ(effect.figure.path, L"/tmp/図形/star.svg");
    click(figure.valueButton);
    const RouterStep over = centre(Input::Move, figure.valueButton);
    driver.run({over, {Input::Wheel, over.x, over.y, -120}});
    Window::ListBox::hide();
    EXPECT_EQ(effect.figure.path, L"") << "an entry of the list drops the file";
    // Which line the wheel picks when none was selected is left open here; the test only asks for
    // an entry of the list.
    EXPECT_GE(effect.figure.index, 0);
    // The file and the list entry each tell the effect, as figure.notify is set; the cancelled
    // dialog adds neither an event nor an undo step.
    EXPECT_EQ(effect.events.size(), 2u);
    EXPECT_EQ(undoAll(), 2);
    EXPECT_EQ(effect.figure.index, 1);
}

}  // namespace
