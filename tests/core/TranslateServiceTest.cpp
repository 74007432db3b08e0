/*
 * Tests how the Language setting in velmo2.ini is turned into a .vln2 file, and how texts are then
 * translated, with the built-in Japanese as the fallback. The fixture makes the setting service
 * before the translate service, which takes its language from it, and drops them in reverse. A
 * test starts the services and looks texts up; files that the start should find are written
 * beforehand. Restarting builds both services again on what the first run left on disk, which
 * shows what was saved.
 */
#include "core/TranslateService.h"

#include <gtest/gtest.h>

#include "core/NoticePresenter.h"
#include "core/SettingService.h"
#include "support/TestFolders.h"
#include "platform/window/MessageBox.h"
#include "support/LogCapture.h"
#include "ui/dialogs/ShowNotice.h"

namespace {

// The user's UI language for the life of the object.
struct UiLanguage {
    explicit UiLanguage(const char* lang) {
        // These variables take precedence over LANG, so any of them left set in the environment
        // would hide the language under test.
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) unsetenv(name);
        setenv("LANG", lang, 1);
    }
    ~UiLanguage() { unsetenv("LANG"); }
};

class TranslateServiceTest : public TestFolders {
protected:
    void SetUp() override {
        TestFolders::SetUp();
        language_ = appData() / "Language";
    }
    void start(const std::string& languageSetting) {
        // An empty argument writes no settings file at all, which differs from a file with an
        // empty Language: the service then starts from its default.
        if (!languageSetting.empty())
            writeFile(appData() / "velmo2.ini", "[Translate]\nLanguage=" + languageSetting + "\n");
        settings_ = std::make_unique<System::ServiceHolder<Setting::SettingService>>();
        service_ = std::make_unique<System::ServiceHolder<Translate::TranslateService>>();
    }
    void restart() {
        // Both holders must go before new ones are made. Dropping the settings saves velmo2.ini
        // for the next start, and a new holder made while the old one lived would share the old
        // service and load nothing.
        service_.reset();
        settings_.reset();
        settings_ = std::make_unique<System::ServiceHolder<Setting::SettingService>>();
        service_ = std::make_unique<System::ServiceHolder<Translate::TranslateService>>();
    }
    void TearDown() override {
        // Dropped before the base class tears down, because the settings are still saved into the
        // test folders as they go, and in reverse order of creation.
        service_.reset();
        settings_.reset();
        TestFolders::TearDown();
    }
    Translate::TranslateService& service() { return *service_->get(); }
    std::wstring menu(const wchar_t* text) { return service().getMenuText(text); }

    std::filesystem::path language_;
    LogCapture log_;
    std::unique_ptr<System::ServiceHolder<Setting::SettingService>> settings_;
    std::unique_ptr<System::ServiceHolder<Translate::TranslateService>> service_;
};

TEST_F(TranslateServiceTest, StarOnAJapaneseUiMeansBuiltInTextsForGood) {
    UiLanguage ui("ja_JP.UTF-8");
    std::filesystem::create_directories(language_);
    // A file that the star would pick on another UI; here it has to be ignored.
    writeFile(language_ / "A.vln2", "[Menu]\n\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab=File\n");
    start("");  // no settings file: the default "*"
    EXPECT_FALSE(Translate::TranslateService::isActive());
    EXPECT_EQ(service().language(), L"");
    restart();
    EXPECT_EQ(service().language(), L"");
    // The star was resolved once and saved as an empty Language, which stands for the built-in
    // texts.
    EXPECT_NE(readFile(appData() / "velmo2.ini").find("Language=\r\n"), std::string::npos);
}

TEST_F(TranslateServiceTest, StarOnAnotherUiPicksTheFirstListedFile) {
    UiLanguage ui("en_US.UTF-8");
    // B is written before A, so that A being picked does not merely follow the order of creation.
    writeFile(language_ / "B.vln2", "[Menu]\n\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab=Datei\n");
    writeFile(language_ / "A.vln2", "[Menu]\n\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab=File\n"
                                     "[Dialog]\n日本語(標準)=Japanese (built-in)\n");
    start("*");
    EXPECT_TRUE(Translate::TranslateService::isActive());
    EXPECT_EQ(service().language(), L"A");
    EXPECT_EQ(menu(L"ファイル"), L"File");
    // The file has no entry for this text, so the text itself comes back.
    EXPECT_EQ(menu(L"編集"), L"編集");
    // The built-in texts named as their language, in the active one.
    EXPECT_EQ(service().getLanguageList(), (std::vector<std::wstring>{L"Japanese (built-in)", L"A", L"B"}));
    restart();
    EXPECT_EQ(service().language(), L"A");
}

TEST_F(TranslateServiceTest, StarWithoutFilesAndMissingFilesFallBack) {
    UiLanguage ui("en");
    start("*");
    EXPECT_FALSE(Translate::TranslateService::isActive());
    // The list is not empty even without files: it holds the built-in entry, untranslated because
    // no language is active.
    EXPECT_EQ(service().getLanguageList(), std::vector<std::wstring>{L"日本語(標準)"});

    // start() replaces the holders without dropping the old ones first, so they are reset here;
    // otherwise the new holders would join the running services and never read the new setting.
    service_.reset();
    settings_.reset();
    // Drops what the first start logged, so the error found below belongs to the missing file.
    log_.lines.clear();
    start("Missing");
    EXPECT_FALSE(Translate::TranslateService::isActive());
    EXPECT_EQ(service().language(), L"");
    bool logged = false;
    for (const auto& line : log_.lines)
        logged |= line.level == "ERROR" && line.message.find("Missing.vln2") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(TranslateServiceTest, TablesEscapesAndEmptyValues) {
    // The doubled backslash puts a backslash and an n into the file. The loader turns the pair
    // into a line break in the key as well as in the value.
    writeFile(language_ / "en.vln2",
              "[Message]\nline\\none=first\\nsecond\nsame=\n[Effect]\n\xe3\x81\xbc\xe3\x81\x8b\xe3\x81\x97=Blur\n"
              "[Name]\nRoot=Top\n[Other]\nx=y\n");
    start("en");
    ASSERT_TRUE(Translate::TranslateService::isActive());
    using Table = Translate::TranslateService::Table;
    EXPECT_STREQ(service().translate(Table::Message, L"line\none"), L"first\nsecond");
    // An entry with an empty value counts as untranslated and gives the key back.
    EXPECT_STREQ(service().translate(Table::Message, L"same"), L"same");
    EXPECT_STREQ(service().translate(Table::Name, L"Root"), L"Top");
    EXPECT_STREQ(service().translate(Table::Menu, L"Root"), L"Root");  // each kind has its own table
    // A null text comes back as null instead of being looked up.
    EXPECT_EQ(service().translate(Table::Dialog, nullptr), nullptr);

    const std::map<int32_t, std::wstring> items{{0, L"ぼかし"}, {3, L"other"}};
    // Blur comes from the [Effect] section, while the text of item 3 has no entry there and is
    // returned as it is.
    EXPECT_EQ(Translate::translateListItem(items, 0), L"Blur");
    EXPECT_EQ(Translate::translateListItem(items, 3), L"other");
    try {
        // Item 1 is not in the map. That is an error with a fixed message, not a fallback to some
        // text.
        Translate::translateListItem(items, 1);
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid map<K, T> key");
    }
}

TEST_F(TranslateServiceTest, AMalformedFileShowsTheBuiltInTexts) {
    // Malformed lines are skipped with a warning each; the language is still
    // active, its sound entries translate and every other text stays built in.
    writeFile(language_ / "bad.vln2",
              "\x93\xfa\x96\x7b garbage\n[Menu\nno equals\n[Menu]\n\xe7\xb7\xa8\xe9\x9b\x86=Edit\nbroken line\n");
    start("bad");
    EXPECT_TRUE(Translate::TranslateService::isActive());
    EXPECT_EQ(menu(L"編集"), L"Edit");
    EXPECT_EQ(menu(L"ファイル"), L"ファイル");
    std::vector<std::string> warned;
    for (const auto& line : log_.lines)
        if (line.level == "WARN") warned.push_back(line.message);
    ASSERT_EQ(warned.size(), 4u);
    const char* lines[] = {"(line 1)", "(line 2)", "(line 3)", "(line 6)"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NE(warned[i].find("illegal format"), std::string::npos) << warned[i];
        EXPECT_NE(warned[i].find(lines[i]), std::string::npos) << warned[i];
    }
}

TEST_F(TranslateServiceTest, RegisteringAFileInstallsAndAnnouncesIt) {
    start("");
    // Lies outside the Language folder, so registering has to copy it there. The extra dot checks
    // that just the last extension is cut off: a.b.vln2 becomes the language a.b.
    writeFile(
        root_ / "drop" / "a.b.vln2",
        "[Message]\n\xe8\xa8\x80\xe8\xaa\x9e\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\xe3\x82\x92\xe8\xa8\xad"
        "\xe5\xae\x9a\xe3\x81\x97\xe3\x81\xbe\xe3\x81\x97\xe3\x81\x9f=Language file set\n");
    const System::NoticePresenterScope presenter(Dialog::showNotice);  // as the program installs it
    std::vector<Platform::window::MessageBoxRequest> boxes;
    // Keeps the request and answers OK at once, so no window opens and the call does not wait for
    // a user. The previous hook is kept and put back below.
    auto previous = Platform::window::setMessageBoxHook([&](const Platform::window::MessageBoxRequest& r) {
        boxes.push_back(r);
        return Platform::window::kIdOk;
    });
    int rebuilt = 0;
    // The handler is static but refers to a local counter, so it is taken off again right after
    // the call.
    Translate::TranslateService::setRebuildHandler([&] { ++rebuilt; });
    service().registerLanguageFile(wide(root_ / "drop" / "a.b.vln2"));
    Translate::TranslateService::setRebuildHandler(nullptr);
    Platform::window::setMessageBoxHook(previous);

    EXPECT_TRUE(std::filesystem::exists(language_ / "a.b.vln2"));
    EXPECT_EQ(service().language(), L"a.b");
    EXPECT_TRUE(Translate::TranslateService::isActive());
    EXPECT_EQ(rebuilt, 1);
    ASSERT_EQ(boxes.size(), 1u);
    // The text is the new file's own translation of the announcement, so the language has to be
    // active before the box is shown.
    EXPECT_EQ(boxes[0].text, "Language file set");
    EXPECT_EQ(boxes[0].title, "Velmo Kirta2");
    // Masked, because the style can carry other bits besides the icon.
    EXPECT_EQ(boxes[0].style & Platform::window::kMbIconInformation, Platform::window::kMbIconInformation);

    LogCapture quiet;
    EXPECT_THROW(service().registerLanguageFile(wide(root_ / "drop" / "none.vln2")), std::runtime_error);
    EXPECT_EQ(service().language(), L"a.b");  // the previous language stays
}

}  // namespace
