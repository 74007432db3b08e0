/*
 * Checks how script text becomes named sections, first from strings and then from files written to
 * a temporary folder. Both tests flatten the result through one helper, so a single string
 * comparison covers each section's name, file, first line, text and order. The file test ends with
 * a missing file, which must give no sections and a logged warning.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/TextConvert.h"
#include "script/ScriptFileParser.h"
#include "support/LogCapture.h"

namespace {

using Effect::ScriptFileParser;

// Each section as <name file:first line>text|, the file left out when it has none.
std::string describe(const std::vector<ScriptFileParser::ScriptSection>& sections) {
    std::string out;
    for (const auto& s : sections)
        out += "<" + System::wideToUtf8(s.name) + (s.file.empty() ? " " : " " + System::wideToUtf8(s.file)) + ":" +
               std::to_string(s.firstLine) + ">" + s.text + "|";
    return out;
}

TEST(ScriptFileParserTest, SplitsMultiScriptTexts) {
    struct Case {
        const char* text;
        const wchar_t* fileName;
        const char* scripts;
    };
    const Case cases[] = {
        {"@A\na1\n@B\r\nb1\r\nb2", L"", "<A :2>a1\n|<B :4>b1\r\nb2|"},
        {"lost\n@ A \nx\n", L"@Set", "<A@Set :3>x\n|"},
        {"@\nnameless\n@B\rb", L"", "<B :4>b|"},
        {"@A", L"", "<A :2>|"},
        {"no header at all", L"", ""},
        {"", L"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(ScriptFileParser::splitScripts(c.text, c.fileName)), c.scripts);
}

TEST(ScriptFileParserTest, ReadsFilesByTheirKind) {
    const auto folder = std::filesystem::temp_directory_path() / ("velmo-script-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto write = [&](const char* name, const std::string& text) {
        // Binary mode keeps the line ends as given, and the temporary stream closes with this
        // statement, so the file is complete before it is loaded.
        std::ofstream(folder / name, std::ios::binary) << text;
        return System::utf8ToWide((folder / name).string());
    };
    // Without a leading @ in the file name, the header line stays in the text.
    EXPECT_EQ(describe(ScriptFileParser::loadScriptFile(write("Blur.anm2", "@A\nx\n"), false, false)),
              "<Blur Blur.anm2:1>@A\nx\n|");
    EXPECT_EQ(describe(ScriptFileParser::loadScriptFile(write("@Set.anm2", "@A\na\n@B\nb\n"), false, false)),
              "<A@Set @Set.anm2:2>a\n|<B@Set @Set.anm2:4>b\n|");
    EXPECT_EQ(describe(ScriptFileParser::loadScriptFile(write("script.anm2", "@A\na\n"), false, true)),
              "<A script.anm2:2>a\n|");
    // An older file in the system code page arrives as UTF-8.
    EXPECT_EQ(describe(ScriptFileParser::loadScriptFile(write("Old.anm", "-- \x93\xfa\x96\x7b\n"), true, false)),
              "<Old Old.anm:1>-- 日本\n|");

    LogCapture log;
    EXPECT_TRUE(
        ScriptFileParser::loadScriptFile(System::utf8ToWide((folder / "none.anm2").string()), false, false).empty());
    // Stops here on an empty log, since back() needs an element.
    ASSERT_EQ(log.lines.size() >= 1, true);
    EXPECT_EQ(log.lines.back().level, "WARN");
    EXPECT_EQ(log.lines.back().scope, "Effect::ScriptFileParser::loadScriptFile");
    EXPECT_EQ(log.lines.back().message.rfind("script file load faild.\n", 0), 0u);
    std::filesystem::remove_all(folder);
}

}  // namespace
