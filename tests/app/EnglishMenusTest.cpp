// The running program with the shipped English language active: no entry of
// the menu bar or of its sub-menus, no context menu of the panels, no dialog,
// question or file dialog the menu bar or a context menu opens, and no text drawn in the object
// settings panel of any effect (its rows' names, values, movement menus and
// option lists) still shows Japanese; and every text drawn in that panel fits
// the control it is drawn in, whole or cut with the ellipsis sign.
//
// Dialogs, questions, file dialogs, menus and option lists are read through
// the window layer's scripted-answer hooks and its lists; the panel's own
// controls draw their texts, which the drawing layer's text watcher reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ProgramMenuFixture.h"
#include "app/Application.h"
#include "core/TextConvert.h"
#include "core/TranslateService.h"
#include "edit/Object.h"
#include "edit/ObjectCreateCommands.h"
#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "platform/draw2d/DrawnText.h"
#include "platform/window/DialogWindow.h"
#include "platform/window/FileDialog.h"
#include "platform/window/ListBox.h"
#include "platform/window/Menu.h"
#include "platform/window/MessageBox.h"
#include "platform/window/MessageQueue.h"
#include "support/RouterDriver.h"
#include "support/ScriptedBoxes.h"
#include "ui/controls/PaintQueue.h"
#include "ui/framework/ListBox.h"
#include "ui/framework/StyleMetrics.h"
#include "ui/framework/WindowMenu.h"
#include "ui/framework/WindowMouseService.h"
#include "ui/framework/WindowService.h"
#include "ui/settings/EffectItemComboFileControl.h"
#include "ui/settings/EffectItemMaskSelectControl.h"
#include "ui/settings/EffectItemNumberControl.h"
#include "ui/settings/EffectItemSelectControl.h"
#include "ui/settings/EffectSetting.h"
#include "ui/settings/SettingComponent.h"

namespace fs = std::filesystem;
namespace W = Platform::window;
namespace D2 = Platform::draw2d;
using TestSupport::Input;

namespace {

// The shipped English file in the test's data folder, chosen in the settings.
void chooseEnglish(const fs::path& root) {
    const fs::path data = root / "xdg" / "velmo2";
    fs::create_directories(data / "Language");
    fs::copy_file(fs::current_path() / "Language" / "English.vln2", data / "Language" / "English.vln2");
    std::ofstream(data / "velmo2.ini", std::ios::binary) << "[Translate]\r\nLanguage=English\r\n";
}

class EnglishMenus : public ProgramMenuFixture {
protected:
    EnglishMenus() : ProgramMenuFixture("english") {}

    // A language file of the test's own with the lines, chosen in the settings.
    void chooseLanguage(const std::string& lines) {
        const fs::path data = root / "xdg" / "velmo2";
        fs::create_directories(data / "Language");
        std::ofstream(data / "Language" / "Long.vln2", std::ios::binary) << lines;
        std::ofstream(data / "velmo2.ini", std::ios::binary) << "[Translate]\r\nLanguage=Long\r\n";
    }
};

bool holdsJapanese(const std::wstring& text) {
    for (const wchar_t c : text)
        if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFF60)) return true;
    return false;
}
bool holdsJapanese(const std::string& text) { return holdsJapanese(System::utf8ToWide(text)); }

// Every entry of the menu and its sub-menus that holds Japanese, by its path.
void collectJapanese(W::MenuHandle menu, const std::string& path, std::vector<std::string>& out) {
    for (int32_t i = 0; i < W::getMenuItemCount(menu); ++i) {
        std::string text;
        W::getMenuStringAt(menu, i, text);
        if (holdsJapanese(text)) out.push_back(path + text);
        if (W::MenuHandle sub = W::getSubMenu(menu, i)) collectJapanese(sub, path + text + " > ", out);
    }
}

// The command items of the menu and its sub-menus: path and id.
void collectCommands(W::MenuHandle menu, const std::string& path, std::vector<std::pair<std::string, uint32_t>>& out) {
    for (int32_t i = 0; i < W::getMenuItemCount(menu); ++i) {
        std::string text;
        W::getMenuStringAt(menu, i, text);
        if (W::MenuHandle sub = W::getSubMenu(menu, i))
            collectCommands(sub, path + text + " > ", out);
        else if (const int32_t id = W::getMenuItemId(menu, i); id > 0)
            out.emplace_back(path + text, static_cast<uint32_t>(id));
    }
}

TEST_F(EnglishMenus, MenuBarShowsNoJapanese) {
    chooseEnglish(root);
    ScriptedBoxes boxes;
    std::string bar;
    std::vector<std::string> left;
    App::Steps steps = App::programSteps();
    steps.run = [&] {
        const W::MenuHandle menu = W::getWindowMenu(Window::WindowService::get()->window);
        bar = shape(menu);
        collectJapanese(menu, "", left);
    };
    EXPECT_EQ(App::run(steps), 0);
    for (const char* entry : {"File[", "Export", "Settings[", "Language settings"})
        EXPECT_NE(bar.find(entry), std::string::npos) << entry << " in " << bar;
    std::string list;
    for (const std::string& entry : left) list += "\n  " + entry;
    EXPECT_TRUE(left.empty()) << "entries still in Japanese:" << list;
}

// The whole control shown in the settings panel, by the wheel over it.
bool reveal(TestSupport::RouterDriver& driver, const Window::WindowControl& control) {
    const Window::MouseRect& area = Component::SettingComponent::get()->clientRect;
    for (int i = 0; i < 80 && control.visibleRect.h < control.fullRect.h; ++i) {
        const int32_t delta = control.fullRect.y > area.y + area.h / 2 ? -120 : 120;
        driver.send({Input::Wheel, area.x + area.w / 2, area.y + area.h / 2, delta});
    }
    return control.visibleRect.h == control.fullRect.h;
}

void click(TestSupport::RouterDriver& driver, const Window::MouseRect& r) {
    const int32_t x = r.x + r.w / 2, y = r.y + r.h / 2;
    driver.run({{Input::Move, x, y}, {Input::Press, x, y}, {Input::Release, x, y}});
}

// A name far wider than the settings panel's name column is drawn cut with
// the ellipsis sign, inside its button: neither cut mid-letter at the
// button's edge nor drawn over the slider beside it.
TEST_F(EnglishMenus, LongNameEndsWithTheEllipsisInsideItsColumn) {
    const std::string longName = "Zoom measured against the size of the picture at its source";
    chooseLanguage("[Effect]\r\n\xe6\x8b\xa1\xe5\xa4\xa7\xe7\x8e\x87=" + longName + "\r\n");  // 拡大率
    ScriptedBoxes boxes;
    std::vector<D2::DrawnText> drawn;
    Window::MouseRect column;
    App::Steps steps = App::programSteps();
    steps.run = [&] {
        ASSERT_TRUE(Edit::EditCommand::createObject(L"図形", 0, 0));
        Window::WindowService::get()->updateLayout();
        Component::SettingComponent& panel = *Component::SettingComponent::get();
        Component::EffectItemNumberControl* zoom = nullptr;
        for (const auto& block : panel.blocks)
            for (const auto& row : block->rows)
                if (auto* number = dynamic_cast<Component::EffectItemNumberControl*>(row.get());
                    number != nullptr && std::wstring(number->getEffectItem()->name) == L"拡大率")
                    zoom = number;
        ASSERT_NE(zoom, nullptr) << "the figure's panel has a zoom row";
        TestSupport::RouterDriver driver;
        ASSERT_TRUE(reveal(driver, zoom->nameButton)) << "the zoom row in view";
        column = zoom->nameButton.fullRect;
        const auto previous = D2::setTextWatcher([&drawn, &longName](const D2::DrawnText& t) {
            if (t.text == longName) drawn.push_back(t);
        });
        panel.procPaint();
        D2::setTextWatcher(previous);
    };
    EXPECT_EQ(App::run(steps), 0);
    ASSERT_EQ(drawn.size(), 1u) << "the long name drawn once";
    EXPECT_TRUE(drawn[0].ellipsized);
    EXPECT_GE(drawn[0].left, float(column.x));
    EXPECT_LE(drawn[0].right, float(column.x + column.w)) << "the name ends inside its column";
    EXPECT_LE(drawn[0].right, drawn[0].clipRight);
}

// What the walk saw: texts in Japanese (by where they showed) and drawn
// texts that run past the control they are drawn in.
struct ShownTexts {
    std::string where;  // the step now running
    std::set<std::string> japanese;
    std::set<std::string> overflowing;
    std::set<std::string> ellipsized;  // panel texts drawn cut, for the width check
    size_t dialogs = 0, boxes = 0, fileDialogs = 0, menus = 0, lists = 0, panels = 0, chosen = 0;
    // The label of the top-level item the next popup chooses (empty: none),
    // and the labels of the last popup's top-level commands.
    std::string choose;
    std::vector<std::string> lastCommands;

    void note(const std::string& text, const std::string& part = "") {
        if (holdsJapanese(text)) japanese.insert(where + (part.empty() ? "" : " / " + part) + ": " + text);
    }
    void noteMenu(W::MenuHandle menu, const std::string& path) {
        for (int32_t i = 0; i < W::getMenuItemCount(menu); ++i) {
            std::string text;
            W::getMenuStringAt(menu, i, text);
            note(text, path + "menu");
            if (W::MenuHandle sub = W::getSubMenu(menu, i)) noteMenu(sub, path + text + " > ");
        }
    }
    void noteDialog(W::DialogWindow& d) {
        note(d.caption(), "caption");
        for (const int32_t id : d.controlIds()) {
            const W::DialogControlSpec* c = d.control(id);
            note(c->text, "control");
            note(c->cue, "cue");
            if (c->kind == W::DialogControlKind::DropList || c->kind == W::DialogControlKind::EditCombo)
                for (const std::string& choice : d.choices(id)) note(choice, "choice");
            if (c->kind == W::DialogControlKind::ListView) {
                for (const W::DialogListColumn& column : d.listColumns(id)) note(column.header, "list header");
                for (const W::DialogListLine& line : d.listLines(id))
                    for (const std::string& cell : line.cells) note(cell, "list cell");
            }
        }
    }
    // A text drawn in the settings panel: its language, and whether it stays
    // inside the control's clip from left to right (a row scrolled partly out
    // of the panel is cut at the top or bottom only).
    void noteDrawn(const D2::DrawnText& t) {
        note(t.text, "drawn");
        if (t.ellipsized) ellipsized.insert(t.text);
        if (t.right > t.clipRight + 1.0f || t.left < t.clipLeft - 1.0f)
            overflowing.insert(where + ": \"" + t.text + "\" drawn " + std::to_string(int(t.left)) + ".." +
                               std::to_string(int(t.right)) + " in " + std::to_string(int(t.clipLeft)) + ".." +
                               std::to_string(int(t.clipRight)));
    }
};

// Every text the settings panel draws for the focus object, scrolled from
// the top to the bottom a half panel at a time.
void drawWholePanel(ShownTexts& seen) {
    Component::SettingComponent& panel = *Component::SettingComponent::get();
    Window::WindowService::get()->updateLayout();
    const int32_t step = std::max((panel.clientRect.h - Window::SettingHeaderHeight) / 2, 20);
    // What the new object queued (the timeline's rows and ruler) is drawn before the watch.
    Window::PaintQueue::flush();
    const auto previous = D2::setTextWatcher([&seen](const D2::DrawnText& t) { seen.noteDrawn(t); });
    for (int32_t position = 0;; position += step) {
        panel.scroll(position);
        // The panel draws with the queued paints, after the waiting input.
        Window::PaintQueue::flush();
        if (position >= panel.contentHeight) break;
    }
    D2::setTextWatcher(previous);
    panel.scroll(0);
    ++seen.panels;
}

// The popups of the focus object's rows: the movement menu of each number
// row's name and the option list of each choice row.
void openRowPopups(ShownTexts& seen) {
    Component::SettingComponent& panel = *Component::SettingComponent::get();
    TestSupport::RouterDriver driver;
    std::vector<std::pair<std::string, Window::WindowControl*>> buttons;
    for (const auto& block : panel.blocks)
        for (const auto& row : block->rows) {
            const std::string name = System::wideToUtf8(row->getEffectItem() ? row->getEffectItem()->name : L"");
            if (auto* number = dynamic_cast<Component::EffectItemNumberControl*>(row.get()))
                buttons.emplace_back(name + " (movement)", &number->nameButton);
            else if (auto* select = dynamic_cast<Component::EffectItemSelectControl*>(row.get()))
                buttons.emplace_back(name + " (list)", &select->valueButton);
            else if (auto* mask = dynamic_cast<Component::EffectItemMaskSelectControl*>(row.get()))
                buttons.emplace_back(name + " (list)", &mask->valueButton);
            else if (auto* combo = dynamic_cast<Component::EffectItemComboFileControl*>(row.get()))
                buttons.emplace_back(name + " (list)", &combo->valueButton);
        }
    const std::string where = seen.where;
    for (const auto& [name, button] : buttons) {
        seen.where = where + " > " + name;
        if (!reveal(driver, *button)) {
            seen.japanese.insert(seen.where + ": never came into view");
            continue;
        }
        click(driver, button->fullRect);
        if (Window::ListBox::listShown) {
            for (const std::string& entry : W::listBoxEntries(Window::ListBox::window)) seen.note(entry, "list");
            ++seen.lists;
            Window::ListBox::hide();
        }
    }
    seen.where = where;
}

// Every dialog, question, file dialog and popup menu opened while it lives
// is read into the walk's record and cancelled.
struct ReadEverything {
    explicit ReadEverything(ShownTexts& seen) {
        boxes_ = W::setMessageBoxHook([&seen](const W::MessageBoxRequest& r) {
            seen.note(r.text, "message");
            seen.note(r.title, "message title");
            ++seen.boxes;
            return W::kIdCancel;
        });
        dialogs_ = W::DialogWindow::setHook([&seen](W::DialogWindow& d) {
            seen.noteDialog(d);
            ++seen.dialogs;
        });
        files_ = W::setFileDialogHook([&seen](const W::FileDialogRequest& r) -> std::optional<std::string> {
            seen.note(r.title, "file dialog");
            for (const auto& filter : r.filters) seen.note(filter.name, "file dialog filter");
            ++seen.fileDialogs;
            return std::nullopt;
        });
        W::setMenuAnswerHook([&seen](W::MenuHandle menu, const W::Point&) -> uint32_t {
            seen.noteMenu(menu, "");
            ++seen.menus;
            seen.lastCommands.clear();
            uint32_t answer = 0;
            for (int32_t i = 0; i < W::getMenuItemCount(menu); ++i) {
                std::string text;
                W::getMenuStringAt(menu, i, text);
                const int32_t id = W::getMenuItemId(menu, i);
                if (W::getSubMenu(menu, i) != nullptr || id <= 0 || text.empty()) continue;
                seen.lastCommands.push_back(text);
                if (answer == 0 && text == seen.choose) answer = static_cast<uint32_t>(id);
            }
            if (answer != 0) ++seen.chosen;
            return answer;
        });
    }
    ~ReadEverything() {
        W::setMenuAnswerHook({});
        W::setFileDialogHook(files_);
        W::DialogWindow::setHook(dialogs_);
        W::setMessageBoxHook(boxes_);
    }
    ReadEverything(const ReadEverything&) = delete;
    ReadEverything& operator=(const ReadEverything&) = delete;

private:
    W::MessageBoxHook boxes_;
    W::DialogWindow::Hook dialogs_;
    W::FileDialogHook files_;
};

std::string lines(const std::set<std::string>& entries) {
    std::string out;
    for (const std::string& entry : entries) out += "\n  " + entry;
    return out;
}

// The panels' context menus and what their commands open, over an object of
// each kind, and every command of the menu bar, English active: nothing shown
// in Japanese but user content.
TEST_F(EnglishMenus, ContextMenusAndMenuBarCommandsShowNoJapanese) {
    chooseEnglish(root);
    ShownTexts seen;
    App::Steps steps = App::programSteps();
    steps.run = [&] {
        ReadEverything reading(seen);
        namespace Cmd = Edit::EditCommand;
        // A shape with a filter (in the settings panel), a text and a filter object.
        int32_t layer = 0;
        for (const wchar_t* name : {L"テキスト", L"ぼかし", L"図形"}) ASSERT_TRUE(Cmd::createObject(name, layer++, 0));
        Window::WindowService::get()->updateLayout();

        Window::WindowService& windows = *Window::WindowService::get();
        Translate::TranslateService& translate = *Translate::TranslateService::get();
        std::set<std::string> skipped;
        for (const wchar_t* text : {L"終了", L"プロジェクトを保存して終了", L"プレビュー再生・停止"})
            skipped.insert(System::wideToUtf8(translate.getMenuText(text)));
        const auto plain = [](const std::string& label) { return label.substr(0, label.find('\t')); };

        // The context menu of everything in the window that has one, and
        // each of its own commands in turn (what a command opens is read and
        // cancelled; the entries of its sub-menus, lists of effects and
        // files, are read only).
        Window::WindowMouseService* router = Window::WindowMouseService::get();
        const auto registered = [router](Window::WindowMouse* mouse) {
            return std::find(router->mice.begin(), router->mice.end(), mouse) != router->mice.end() &&
                   mouse->acceptContextMenu && mouse->visible && mouse->rect != nullptr && mouse->rect->w > 0 &&
                   mouse->rect->h > 0;
        };
        const auto openMenu = [router](Window::WindowMouse* mouse) {
            const int32_t x = mouse->rect->x + mouse->rect->w / 2, y = mouse->rect->y + mouse->rect->h / 2;
            router->dispatch(router->window, W::kWmMouseMove, 0, W::makeLParam(x, y));
            W::Point p{x, y};
            W::clientToScreen(router->window, p);
            router->dispatch(router->window, W::kWmContextMenu, 0, W::makeLParam(p.x, p.y));
        };
        const std::vector<Window::WindowMouse*> mice = router->mice;
        for (Window::WindowMouse* mouse : mice) {
            if (!registered(mouse)) continue;
            seen.where = "context menu";
            seen.lastCommands.clear();
            openMenu(mouse);
            const std::vector<std::string> commands = seen.lastCommands;
            for (const std::string& command : commands) {
                if (skipped.count(plain(command)) || !registered(mouse)) continue;
                seen.where = "context menu command " + command;
                seen.choose = command;
                openMenu(mouse);
                seen.choose.clear();
                if (Window::ListBox::listShown) Window::ListBox::hide();
            }
        }

        // Every command of the menu bar but those that end the program or
        // start the playback: what it opens is read and cancelled.
        std::vector<std::pair<std::string, uint32_t>> commands;
        collectCommands(W::getWindowMenu(windows.window), "", commands);
        for (const auto& [path, id] : commands) {
            const size_t last = path.rfind(" > ");
            const std::string label = path.substr(last == std::string::npos ? 0 : last + 3);
            if (skipped.count(plain(label))) continue;
            seen.where = "menu command " + path;
            (void)W::sendMessage(windows.window, W::kWmCommand, id, 0);
            if (Window::ListBox::listShown) Window::ListBox::hide();
        }
        seen.where = "end";
    };
    EXPECT_EQ(App::run(steps), 0);
    EXPECT_TRUE(seen.japanese.empty()) << seen.japanese.size() << " texts still in Japanese:" << lines(seen.japanese);
    // The walk reached what it claims to.
    EXPECT_GT(seen.menus, 10u);
    EXPECT_GT(seen.dialogs, 10u);
    EXPECT_GT(seen.fileDialogs, 0u);
    EXPECT_GT(seen.chosen, 10u);
    std::cout << "popup menus " << seen.menus << ", context menu commands " << seen.chosen << ", dialogs " << seen.dialogs << ", questions " << seen.boxes
              << ", file dialogs " << seen.fileDialogs << "\n";
}

// Every effect's settings panel, English active, a quarter of the effects
// (by name) per case: the rows' names, values, movement menus and option
// lists hold no Japanese, and every text drawn fits its control. Sources and
// controls are objects of their own, filters filter objects; outputs show in
// their sources' blocks.
class EnglishPanels : public ProgramMenuFixture, public testing::WithParamInterface<int> {
protected:
    EnglishPanels() : ProgramMenuFixture("english-panels") {}
};

TEST_P(EnglishPanels, EveryEffectsPanelShowsNoJapaneseAndFitsItsTexts) {
    chooseEnglish(root);
    constexpr int kParts = 4;
    ShownTexts seen;
    std::vector<std::string> notMade;
    size_t effects = 0;
    App::Steps steps = App::programSteps();
    steps.run = [&] {
        ReadEverything reading(seen);
        std::map<std::wstring, const Effect::EffectDefine*> byName;
        for (const auto& [name, define] : Effect::EffectService::get()->effects())
            if (define->prototype()->role != Effect::EffectBase::kOutput) byName[name] = define.get();
        int32_t index = 0, layer = 0;
        for (const auto& [name, define] : byName) {
            if (index++ % kParts != GetParam()) continue;
            ++effects;
            seen.where = "settings panel of " + System::wideToUtf8(name);
            std::shared_ptr<Edit::Object> object;
            try {
                object = Edit::EditCommand::createObject(name, layer, 0);
            } catch (const std::exception& e) {
                notMade.push_back(System::wideToUtf8(name) + ": " + e.what());
                continue;
            }
            if (!object) {
                notMade.push_back(System::wideToUtf8(name));
                continue;
            }
            ++layer;
            drawWholePanel(seen);
            openRowPopups(seen);
            // Read, the object goes again: each new one then renders alone
            // instead of over every object before it.
            Edit::EditCommand::deleteObject();
        }
    };
    EXPECT_EQ(App::run(steps), 0);
    EXPECT_TRUE(seen.japanese.empty()) << seen.japanese.size() << " texts still in Japanese:" << lines(seen.japanese);
    EXPECT_TRUE(seen.overflowing.empty()) << "texts drawn past their control:" << lines(seen.overflowing);
    EXPECT_TRUE(notMade.empty()) << "effects without a panel:" << lines(std::set<std::string>(notMade.begin(), notMade.end()));
    EXPECT_GT(effects, 10u);
    EXPECT_EQ(seen.panels, effects - notMade.size());
    std::cout << "panels " << seen.panels << ", popup menus " << seen.menus << ", option lists " << seen.lists
              << ", names cut with the ellipsis sign " << seen.ellipsized.size() << "\n";
}

INSTANTIATE_TEST_SUITE_P(Quarters, EnglishPanels, testing::Range(0, 4));

}  // namespace
