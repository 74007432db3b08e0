// The text panel in a main window: it binds the text of the focused text
// object only, writes each change of its editor as one undo step, steps back
// through the item's own changes with the undo keys, and inserts the text
// drawing's tags from its menus; all driven through the input router.
#include "ui/settings/EffectTextSettingComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SettingFixture.h"
#include "core/HookScope.h"
#include "core/ServiceHolder.h"
#include "core/TextConvert.h"
#include "edit/UndoService.h"
#include "effect/EffectService.h"
#include "effect/Palette.h"
#include "effect/PaletteManager.h"
#include "effects/TextInput.h"
#include "platform/window/KeyMap.h"
#include "platform/window/Menu.h"
#include "ui/framework/BaseMenu.h"
#include "ui/framework/ShortcutList.h"
#include "support/TestEditHost.h"

namespace {

namespace W = Platform::window;
using Component::EffectTextSettingComponent;
using Component::EffectTextSettingControl;
using TestSupport::Input;
using TestSupport::RouterStep;

// Sets up a text object, a decoy object and the panel, and turns keys, characters and clicks into
// router messages. SetUp leaves the panel hidden and nothing focused, so a test calls focus and
// open before it types.
class TextPanel : public SettingWindow {
protected:
    void SetUp() override {
        SettingWindow::SetUp();
        if (IsSkipped()) return;
        shortcuts.emplace();
        // The undo and redo keys get entries with an empty action where the list has none. Such an
        // entry changes nothing, so a text that steps back was stepped by the panel itself.
        if (Window::ShortcutList::get()->find(0x405A) == nullptr)
            Window::ShortcutList::get()->add(L"元に戻す", 0x405A, [] {});
        if (Window::ShortcutList::get()->find(0x605A) == nullptr)
            Window::ShortcutList::get()->add(L"やり直す", 0x605A, [] {});
        textObject = scene->createObject(0, 0, 99);
        textObject->effects.push_back(std::make_shared<Effect::TextInput>());
        // Written straight into the item without an undo record, so the history does not begin
        // with this text.
        textOf(textObject).text.text = L"abc";
        // An effect named like the text source but not it.
        otherObject = addObject(1, 0, 99, Effect::TextInput::kName);
        scene->update();
        holder.emplace();
        panel = EffectTextSettingComponent::get();
        // The palettes, with the preset colours the colour fields offer.
        effects.emplace();
        Effect::PaletteManager& palettes = *Effect::PaletteManager::get();
        const std::shared_ptr<Effect::Palette> palette = palettes.findPalette(L"default");
        // The two presets below are written into this palette, so nothing after this line can work
        // without it.
        ASSERT_NE(palette, nullptr);
        const struct {
            std::wstring name;
            Media::ColorRgba color;
        } presets[] = {{L"青", {0, 128 / 255.0f, 1, 1}}, {L"赤", {1, 0, 0, 1}}};
        // Blue is given as 128 / 255 in its green part so that it comes back as the hex text
        // 0080ff, which the colour field test expects after choosing it.
        for (int32_t i = 0; i < 2; ++i) {
            palette->colors[size_t(62 + i)].color = presets[i].color;
            palettes.setPresetColorName(&presets[i].name, *palette, 62 + i);
        }
    }
    void TearDown() override {
        // The hook may hold this fixture, so it goes first. The modifier keys are released because
        // their state lives outside the fixture and would reach the next test if a check returned
        // early.
        W::setMenuAnswerHook({});
        hold(W::kVkControl, false);
        hold(W::kVkShift, false);
        holder.reset();
        effects.reset();
        shortcuts.reset();
        // TearDown also runs after a skipped SetUp: resetting an empty optional does nothing, and
        // the edit service may then be null.
        if (Edit::EditService* edit = Edit::EditService::instance()) edit->clearProject();
        SettingWindow::TearDown();
    }

    static Effect::TextInput& textOf(const std::shared_ptr<Edit::Object>& o) {
        // Unchecked cast: valid for textObject only, since otherObject carries the same effect
        // name but another type.
        return static_cast<Effect::TextInput&>(*o->effects.front());
    }
    void focus(const std::shared_ptr<Edit::Object>& o) {
        // The section closes when the function returns, and the tests read the panel straight
        // after that, so the focus change has to arrive with the closing of the section.
        const auto scope = Edit::EditService::instance()->openSection();
        scope->scene->focusObject = o;
        scope->focusChanged = true;
    }
    // Shows the panel the way the Display menu does.
    void open() {
        service->makeRoomForClient(*panel);
        panel->show(true);
        service->updateLayout();
        // Clicks are computed from laid out rectangles, so an empty client area would send them
        // nowhere useful.
        ASSERT_GT(panel->clientRect.h, 0);
    }
    EffectTextSettingControl& editor() { return panel->editor(); }
    void clickEditor() {
        // Clicks 10 pixels in from the left and bottom edges. Where the caret lands depends on the
        // text, so callers place it with keys afterwards.
        const Window::MouseRect& r = editor().fullRect;
        driver.run({{Input::Move, r.x + 10, r.y + r.h - 10}, {Input::Press, r.x + 10, r.y + r.h - 10},
                    {Input::Release, r.x + 10, r.y + r.h - 10}});
    }
    static Window::WindowMouseService& router() { return *Window::WindowMouseService::get(); }
    static void type(const std::u16string& units) {
        // One character message for each UTF-16 unit. Control characters go the same way: 1 stands
        // for Ctrl+A and the backspace character deletes.
        for (char16_t u : units) router().dispatch(router().window, W::kWmChar, u, 0);
    }
    static void hold(uint32_t vk, bool down) {
        // Key state is noted in two ways, from a retrieved message and from a key event, and both
        // are told the same so that they cannot disagree about a modifier.
        W::Message m;
        m.message = down ? W::kWmKeyDown : W::kWmKeyUp;
        m.wParam = vk;
        W::KeyMap::noteRetrieved(m);
        W::KeyMap::noteEvent(vk, down);
    }
    static bool key(uint32_t vk, bool ctrl = false, bool shift = false) {
        // Modifiers are held only around the one key-down message and released again before
        // returning. The result says whether the router took the key, which is not the same as
        // whether anything changed.
        hold(W::kVkControl, ctrl);
        hold(W::kVkShift, shift);
        const bool taken = router().dispatch(router().window, W::kWmKeyDown, vk, 0);
        hold(W::kVkShift, false);
        hold(W::kVkControl, false);
        return taken;
    }
    // Types the text into the bound editor from an empty one, the caret
    // then moved back by `back` characters, `select` of them selected.
    void enter(const std::u16string& value, int32_t back = 0, int32_t select = 0) {
        // With "ab word", 4 and 4, the caret goes from 7 back to 3, and four Shift+Right steps
        // then select "word". The deletion and the typing are real edits, so they add undo steps
        // of their own.
        clickEditor();
        type(u"\x01");  // Ctrl+A: all selected
        key(W::kVkDelete);
        type(value);
        for (int32_t i = 0; i < back; ++i) key(W::kVkLeft);
        for (int32_t i = 0; i < select; ++i) key(W::kVkRight, false, true);
    }
    // Answers the next popup with the entry whose label starts with the
    // prefix (none when empty) and keeps what it offered.
    void answerMenus(const std::string& prefix) {
        // The prefix is captured by value because the hook outlives this call. It stays installed
        // until replaced, and the offered list is refilled only when a popup opens.
        W::setMenuAnswerHook([this, prefix](W::MenuHandle menu, const W::Point&) {
            offered.clear();
            uint32_t chosen = 0;
            for (int32_t i = 0; i < W::getMenuItemCount(menu); ++i) {
                std::string label;
                W::getMenuStringAt(menu, i, label);
                offered.push_back(label);
                // Searching backwards from position 0 can match only at the start of the label.
                // The first match wins, and 0 means that nothing was chosen.
                if (!prefix.empty() && chosen == 0 && label.rfind(prefix, 0) == 0)
                    chosen = static_cast<uint32_t>(W::getMenuItemId(menu, i));
            }
            return chosen;
        });
    }
    std::wstring itemText() { return textOf(textObject).text.text; }

    std::optional<System::ServiceHolder<Window::ShortcutList>> shortcuts;
    std::optional<System::ServiceHolder<EffectTextSettingComponent>> holder;
    EffectTextSettingComponent* panel = nullptr;
    std::optional<System::ServiceHolder<Effect::EffectService>> effects;
    std::shared_ptr<Edit::Object> textObject, otherObject;
    std::vector<std::string> offered;
};

// Goes through hidden, shown and hidden again, and checks that the binding, the enabled state and
// the title brush change together.
TEST_F(TextPanel, BindsTheTextOfAFocusedTextObjectOnlyWhileShown) {
    EXPECT_EQ(panel->sectionName(), "Window.setting.text");
    EXPECT_FALSE(panel->shown()) << "hidden at first";
    focus(textObject);
    EXPECT_FALSE(editor().bound()) << "a hidden panel does not follow the focus";

    open();
    ASSERT_TRUE(editor().bound()) << "showing binds the focused text";
    EXPECT_EQ(editor().text, L"abc");
    EXPECT_EQ(editor().caret, 0);
    EXPECT_TRUE(editor().enabled);
    EXPECT_EQ(panel->header().title.textBrush, Window::StyleBrushList::Text);

    // The decoy comes between two visits to the text object, so the second visit proves that an
    // unbound editor can bind again. The decoy itself fails any check that goes by the effect's
    // name alone.
    const struct {
        const char* name;
        std::shared_ptr<Edit::Object> object;
        bool bound;
        std::wstring text;
    } steps[] = {
        {"an effect named like the text source", otherObject, false, L""},
        {"the text object again", textObject, true, L"abc"},
        {"no focus", nullptr, false, L""},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        focus(s.object);
        EXPECT_EQ(editor().bound(), s.bound);
        EXPECT_EQ(editor().enabled, s.bound);
        EXPECT_EQ(editor().text, s.text);
        EXPECT_EQ(panel->header().title.textBrush,
                  s.bound ? Window::StyleBrushList::Text : Window::StyleBrushList::TextDisable);
    }

    // The close button hides the panel and lets the text go.
    focus(textObject);
    const Window::MouseRect& close = panel->header().closeButton.fullRect;
    driver.run({{Input::Move, close.x + close.w / 2, close.y + close.h / 2},
                {Input::Press, close.x + close.w / 2, close.y + close.h / 2},
                {Input::Release, close.x + close.w / 2, close.y + close.h / 2}});
    EXPECT_FALSE(panel->shown());
    EXPECT_FALSE(editor().bound());
}

TEST_F(TextPanel, TheOptionShowsTheHiddenPanelForATextObjectOnly) {
    // Chosen from the panel's context menu while it is shown.
    open();
    // Looks only inside submenus, since the option is an entry of one. If the label is not found
    // the answer is 0, and the check of the option further down stops the test.
    W::setMenuAnswerHook([](W::MenuHandle menu, const W::Point&) -> uint32_t {
        for (int32_t i = 0; i < W::getMenuItemCount(menu); ++i) {
            const W::MenuHandle sub = W::getSubMenu(menu, i);
            if (sub == nullptr) continue;
            for (int32_t k = 0; k < W::getMenuItemCount(sub); ++k) {
                std::string label;
                W::getMenuStringAt(sub, k, label);
                if (label == "テキストオブジェクトのフォーカス時にウィンドウを表示")
                    return static_cast<uint32_t>(W::getMenuItemId(sub, k));
            }
        }
        return 0;
    });
    // A point 20 pixels from the left and 3 above the bottom of the panel. The context menu
    // message carries screen coordinates, hence the conversion from client coordinates.
    W::Point p{panel->clientRect.x + 20, panel->clientRect.y + panel->clientRect.h - 3};
    W::clientToScreen(service->window, p);
    router().dispatch(router().window, W::kWmContextMenu, 0, W::makeLParam(p.x, p.y));
    W::setMenuAnswerHook({});
    ASSERT_EQ(panel->showWindowFocusTextObject, 1);
    // Hidden again, so that the focus changes below have to show the panel by themselves.
    panel->show(false);
    service->updateLayout();

    focus(otherObject);
    EXPECT_FALSE(panel->shown()) << "not for another object";
    focus(textObject);
    EXPECT_TRUE(panel->shown()) << "shown for a text object";
    EXPECT_TRUE(editor().bound());
    EXPECT_EQ(editor().text, L"abc");
    EXPECT_GT(panel->clientRect.h, 0);
}

TEST_F(TextPanel, EachChangeIsOneUndoStepAndTheUndoKeysStepThroughTheTextOnly) {
    focus(textObject);
    open();
    Undo::UndoService& undo = *Undo::UndoService::get();
    clickEditor();
    // Ctrl+End puts the caret behind "abc" wherever the click left it, so the typing appends.
    key(W::kVkEnd, true);
    // Three characters make three undo steps, and the backspace below makes a fourth.
    type(u"日本語");
    EXPECT_EQ(itemText(), L"abc日本語");
    type(u"\b");  // Backspace
    EXPECT_EQ(itemText(), L"abc日本");

    // The undo key in the editor: back one change at a time; the editor follows.
    EXPECT_TRUE(key('Z', true));
    // The first undo takes back the backspace. The second takes back the typing of the last
    // character, which gives the same text as after the backspace but from one step earlier in the
    // history.
    EXPECT_EQ(itemText(), L"abc日本語");
    EXPECT_EQ(editor().text, L"abc日本語");
    EXPECT_TRUE(key('Z', true));
    EXPECT_EQ(itemText(), L"abc日本");
    EXPECT_TRUE(key('Z', true, true)) << "redo";
    EXPECT_EQ(itemText(), L"abc日本語");
    EXPECT_EQ(editor().text, L"abc日本語");

    // Another change on top: the undo key is taken and changes nothing.
    {
        const auto scope = Edit::EditService::instance()->openSection();
        // The record is opened and the effect noted before the value is changed, so that the undo
        // has the old value to return to.
        undo.openRecord(*scope);
        undo.addEffectUndoUpdate(otherObject->effects.front());
        static_cast<ItemsEffect&>(*otherObject->effects.front()).number.values[0] = 5;
    }
    // The newest step now belongs to another effect. The key still reports true, so it goes no
    // further, but neither the text nor the number may move.
    EXPECT_TRUE(key('Z', true));
    EXPECT_EQ(itemText(), L"abc日本語");
    EXPECT_EQ(static_cast<ItemsEffect&>(*otherObject->effects.front()).number.values[0], 5);

    // The full undo reaches the text too, and the editor shows it.
    ASSERT_TRUE(undo.undo());
    // The first full undo takes back the number, the second the typing of the last character that
    // the redo had restored.
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(itemText(), L"abc日本");
    EXPECT_EQ(editor().text, L"abc日本");
}

TEST_F(TextPanel, TheTagMenuWrapsTheSelectionOrInsertsAtTheCaretAndSelectsTheParameter) {
    focus(textObject);
    open();
    // In the first row the selected word is enclosed by the opening and closing tags, and only the
    // 40 is left selected, ready to be overtyped. In the second row the caret stands between b and
    // c with no selection, so a single tag goes in there and its 2 is selected.
    const struct {
        const char* label;
        std::u16string typed;
        int32_t back, select;
        std::wstring text, selected;
    } cases[] = {
        {"サイズ変更(&S)", u"ab word", 4, 4, L"ab <s40>word<s>", L"40"},
        {"表示ウェイト(&W)", u"abcd", 2, 0, L"ab<w2>cd", L"2"},
        {"色変更(&C)", u"xy", 2, 2, L"<#ffffff>xy<#>", L"ffffff"},
        {"座標指定(&P)", u"", 0, 0, L"<p+0,+0>", L"+0,+0"},
        {"表示クリア(&E)", u"ab", 1, 1, L"a<c2>b", L"2"},  // no closing tag
        {"フォント変更(&F)", u"z", 0, 0, L"z<@メイリオ>", L"メイリオ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        enter(c.typed, c.back, c.select);
        answerMenus(c.label);
        // The popup is answered by the hook while the key is dispatched, so the text and the
        // offered labels can be read right after.
        EXPECT_TRUE(key(W::kVkSpace, true));
        EXPECT_EQ(offered.size(), 7u);
        EXPECT_EQ(editor().text, c.text);
        EXPECT_EQ(editor().selectedText(), c.selected);
        EXPECT_EQ(itemText(), c.text) << "committed";
    }
    ASSERT_GE(offered.size(), 1u);
    // Behind a tab the entry shows the tag that it inserts. The list is the one left by the last
    // case above.
    EXPECT_EQ(offered[0], "色変更(&C)\t<#ffffff>");

    // Inserting a tag is one step of its own.
    enter(u"q");
    answerMenus("表示ウェイト");
    key(W::kVkSpace, true);
    EXPECT_EQ(itemText(), L"q<w2>");
    // One undo removes the whole tag and leaves the typed q, so the insertion did not merge with
    // the typing.
    EXPECT_TRUE(key('Z', true));
    EXPECT_EQ(itemText(), L"q");
}

// The caret's place inside a tag decides which menu opens: colours for the first two colour
// fields, fonts for a font field, and the tag menu everywhere else.
TEST_F(TextPanel, CtrlSpaceInATagsColourOrFontFieldSelectsTheFieldAndOffersItsMenu) {
    focus(textObject);
    open();
    enum Menu { Tags, Colours, Fonts };
    // The back count fixes the caret. The text with two colours has 16 characters, so 12 back is
    // position 4 inside the first colour, 3 back is 13 inside the second, and 8 back is 8,
    // directly before the comma, which still counts as the first.
    const struct {
        const char* name;
        std::u16string typed;
        int32_t back;
        Menu menu;
        std::wstring selected;
        std::wstring afterChoice;  // the text once the first colour is chosen
    } cases[] = {
        {"the first of two colours", u"<#ff0000,00ff00>", 12, Colours, L"ff0000", L"<#0080ff,00ff00>"},
        {"the second of two colours", u"<#ff0000,00ff00>", 3, Colours, L"00ff00", L"<#ff0000,0080ff>"},
        {"the end of the first colour", u"<#ff0000,00ff00>", 8, Colours, L"ff0000", L"<#0080ff,00ff00>"},
        {"a third colour", u"<#ff0000,00ff00,0000ff>", 2, Tags, L"", L""},
        {"an empty colour tag", u"<#>", 1, Colours, L"", L"<#>"},
        {"the caret before the tag", u"a<#ff0000>", 9, Tags, L"", L""},
        {"the caret after the tag", u"<#ff0000>", 0, Tags, L"", L""},
        {"a font tag", u"<@Serif>b", 3, Fonts, L"Serif", L""},
        {"the font of a size tag", u"<s40,Serif>", 2, Fonts, L"Serif", L""},
        {"the size of a size tag", u"<s40,Serif>", 8, Tags, L"", L""},
        {"a tag over two lines", u"<#ff\r00>", 2, Tags, L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        enter(c.typed, c.back);
        const std::wstring before = editor().text;
        // Only the colour cases choose something. With an empty prefix the popup closes without a
        // choice, which leaves the selected field to be checked.
        answerMenus(c.menu == Colours ? "青" : "");
        EXPECT_TRUE(key(W::kVkSpace, true));
        // The two kinds of menu are told apart by their first entry; the tag menu begins with the
        // colour change tag.
        const bool tagMenu = !offered.empty() && offered[0].rfind("色変更(&C)", 0) == 0;
        EXPECT_EQ(tagMenu, c.menu == Tags);
        if (c.menu == Colours) {
            // For the empty colour tag the expected text is unchanged, although blue is asked for
            // there too.
            EXPECT_EQ(editor().text, c.afterChoice);
            EXPECT_EQ(itemText(), c.afterChoice);
            if (!c.selected.empty()) EXPECT_EQ(editor().selectedText(), L"0080ff") << "the inserted colour";
        } else {
            EXPECT_EQ(editor().text, before) << "nothing chosen";
            // Opening the menu has already selected the whole field, and that selection stays when
            // nothing is chosen.
            EXPECT_EQ(editor().selectedText(), c.selected);
        }
    }
}

TEST_F(TextPanel, TheEditorLetsGoOfAnObjectThatLeftItsLayer) {
    focus(textObject);
    open();
    ASSERT_TRUE(editor().bound());
    {
        const auto scope = Edit::EditService::instance()->openSection();
        // The object stays focused and keeps its text; only its layer turns negative. The flag set
        // next announces a changed text setting, not a changed focus, so the panel has to look at
        // the layer itself.
        textObject->layer = -1;
        scope->textSettingChanged = true;
    }
    EXPECT_FALSE(editor().bound());
    EXPECT_EQ(editor().text, L"");
    EXPECT_EQ(panel->header().title.textBrush, Window::StyleBrushList::TextDisable);
    EXPECT_FALSE(key(W::kVkSpace, true)) << "no menu without a text";
    // The layer is put back before TearDown clears the project.
    textObject->layer = 0;
}

}  // namespace
