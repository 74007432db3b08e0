#include <gtest/gtest.h>

#include "script/LuaInstance.h"

namespace {

TEST(ScriptErrorTextTest, QuotesTheLinesAroundTheErrorLine) {
    const std::string chunk = "line1\nline2\r\nline3\rline4\nline5";
    struct Case {
        const char* message;
        const wchar_t* expected;
        const char* name = "";  // the chunk's name as the engines show it
    };
    const Case cases[] = {
        {"[string \"line1...\"]:3: boom", L"boom\r\n> line2\r\n> line3\r\n> line4"},
        {"[string \"line1...\"]:1: boom", L"boom\r\n> line1\r\n> line2\r\n> line3"},
        {"[string \"line1...\"]:2: boom", L"boom\r\n> line1\r\n> line2\r\n> line3"},
        {"[string \"line1...\"]:5: boom", L"boom\r\n> line4\r\n> line5"},
        {"[string \"line1...\"]:9: boom", L"boom"},  // past the end: nothing to quote
        // A chunk name holding brackets of its own.
        {"[string \"a[1]...\"]:4: x y", L"x y\r\n> line3\r\n> line4\r\n> line5"},
        // Plain forms: no chunk name, no line number, no text after it.
        {"plain message", L"plain message"},
        {"[string \"x\"] no colon", L"[string \"x\"] no colon"},
        {"[string \"x\"]:abc: boom", L"[string \"x\"]:abc: boom"},
        {"[string \"x\"]:3:", L"[string \"x\"]:3:"},
        {"[string \"x\"]:99999999999: boom", L"[string \"x\"]:99999999999: boom"},
        {"[unclosed", L"[unclosed"},
        // A chunk named after its file, or its object and setting.
        {"wave.anm2:3: boom", L"boom\r\n> line2\r\n> line3\r\n> line4", "wave.anm2"},
        {"S / レイヤー2 [スクリプト制御]:2: boom", L"boom\r\n> line1\r\n> line2\r\n> line3",
         "S / レイヤー2 [スクリプト制御]"},
        {"a:1: b:4: boom", L"b:4: boom\r\n> line1\r\n> line2\r\n> line3", "a"},
        // A message of another chunk (a module the script required) quotes nothing.
        {"module.lua:3: boom", L"module.lua:3: boom", "wave.anm2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Plugin::LuaInstance::formatScriptError(c.message, chunk, c.name), c.expected) << c.message;
}

}  // namespace
