// The running program with the shipped English language active: no entry of
// the menu bar or of its sub-menus still shows Japanese.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramMenuFixture.h"
#include "app/Application.h"
#include "core/TextConvert.h"
#include "platform/window/Menu.h"
#include "support/ScriptedBoxes.h"
#include "ui/framework/WindowService.h"

namespace fs = std::filesystem;
namespace W = Platform::window;

namespace {

class EnglishMenus : public ProgramMenuFixture {
protected:
    EnglishMenus() : ProgramMenuFixture("english") {}
};

bool holdsJapanese(const std::wstring& text) {
    for (const wchar_t c : text)
        if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFF60)) return true;
    return false;
}

// Every entry of the menu and its sub-menus that holds Japanese, by its path.
void collectJapanese(W::MenuHandle menu, const std::string& path, std::vector<std::string>& out) {
    for (int32_t i = 0; i < W::getMenuItemCount(menu); ++i) {
        std::string text;
        W::getMenuStringAt(menu, i, text);
        if (holdsJapanese(System::utf8ToWide(text))) out.push_back(path + text);
        if (W::MenuHandle sub = W::getSubMenu(menu, i)) collectJapanese(sub, path + text + " > ", out);
    }
}

TEST_F(EnglishMenus, MenuBarShowsNoJapanese) {
    const fs::path data = root / "xdg" / "velmo2";
    fs::create_directories(data / "Language");
    fs::copy_file(fs::current_path() / "Language" / "English.vln2", data / "Language" / "English.vln2");
    std::ofstream(data / "velmo2.ini", std::ios::binary) << "[Translate]\r\nLanguage=English\r\n";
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

}  // namespace
