#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The "Language=" line of the [Translate] section of the settings text.
std::string languageSetting(const std::string& settings) {
    const size_t section = settings.find("[Translate]\r\n");
    if (section == std::string::npos) return "(no section)";
    const size_t key = settings.find("\r\nLanguage=", section);
    if (key == std::string::npos) return "(no key)";
    const size_t start = key + 11;
    return settings.substr(start, settings.find("\r\n", start) - start);
}

// The real program started with a data folder of its own and no display
// (it ends after start-up): the shipped English file reaches the data
// folder's Language folder whenever it is missing there, also beside
// settings kept from an earlier version, never over a file of the user's;
// the language "*" picks it unless the desktop's language is Japanese.
// Each case is a start of the program, an entry of its own.
struct Start {
    const char* name;
    const char* language;        // the desktop's LANG
    const char* settingsBefore;  // a settings file from an earlier start, or null
    const char* userFile;        // the data folder's English.vln2 before the start, or null
    const char* chosen;          // the language kept in the settings
};
void PrintTo(const Start& start, std::ostream* out) { *out << start.name; }

class FirstStart : public testing::TestWithParam<Start> {};

TEST_P(FirstStart, ShippedLanguageFile) {
    const char* binary = std::getenv("VELMO_TEST_BINARY_DIR");
    ASSERT_NE(binary, nullptr);
    const fs::path program = fs::path(binary) / "bin" / "velmo2";
    const fs::path shipped = fs::path(binary) / "bin" / "Language" / "English.vln2";
    ASSERT_TRUE(fs::exists(shipped)) << "the build did not put the language file beside the program";
    const Start& c = GetParam();
    char pattern[] = "/tmp/velmo-first-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    const fs::path data = root / "velmo2";
    const fs::path copy = data / "Language" / "English.vln2";
    if (c.settingsBefore) {
        fs::create_directories(data);
        std::ofstream(data / "velmo2.ini", std::ios::binary) << c.settingsBefore;
    }
    if (c.userFile) {
        fs::create_directories(copy.parent_path());
        std::ofstream(copy, std::ios::binary) << c.userFile;
    }
    // The heap setting given, the program runs at once instead of starting
    // itself once more to set it (a second load of it and its sanitizer).
    const std::string run = "env -u DISPLAY -u LANGUAGE -u LC_ALL -u LC_MESSAGES XDG_DATA_HOME=" + root.string() +
                            " GLIBC_TUNABLES=glibc.malloc.hugetlb=1 LANG=" + c.language + " " + program.string() +
                            " >/dev/null 2>&1";
    EXPECT_EQ(std::system(run.c_str()), 0);
    EXPECT_EQ(readFile(copy), c.userFile ? std::string(c.userFile) : readFile(shipped));
    EXPECT_EQ(languageSetting(readFile(data / "velmo2.ini")), c.chosen);
    fs::remove_all(root);
}

const char* const olderSettings = "[Logger]\r\nFileLogLevel=1\r\n";
const char* const chosenBefore = "[Translate]\r\nLanguage=\r\n";
const char* const usersOwn = "[Menu]\r\n\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab=My file\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstStart,
    testing::Values(Start{"first_start_English_desktop", "C.UTF-8", nullptr, nullptr, "English"},
                    Start{"first_start_German_desktop", "de_DE.UTF-8", nullptr, nullptr, "English"},
                    Start{"first_start_Japanese_desktop", "ja_JP.UTF-8", nullptr, nullptr, ""},
                    Start{"settings_from_an_older_version", "C.UTF-8", olderSettings, nullptr, "English"},
                    Start{"built_in_texts_chosen_before", "C.UTF-8", chosenBefore, nullptr, ""},
                    Start{"the_users_own_English_file", "C.UTF-8", olderSettings, usersOwn, "English"}),
    [](const testing::TestParamInfo<Start>& info) { return std::string(info.param.name); });

}  // namespace
