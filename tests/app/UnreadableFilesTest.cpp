// Files of a project that cannot be read are told, never a silent gap: a
// project opened from the File menu of the running program with such a file
// under the cursor shows one box naming the file and its object, and an
// export of it ends incomplete naming the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ProgramDataFixture.h"
#include "RawMedia.h"
#include "app/Application.h"
#include "core/FileName.h"
#include "core/TextConvert.h"
#include "edit/EditDialogs.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectItem.h"
#include "platform/window/Menu.h"
#include "platform/window/MessageQueue.h"
#include "plugin/OutputService.h"
#include "support/FfmpegFiles.h"
#include "support/PumpMessages.h"
#include "support/ScriptedBoxes.h"
#include "support/ScriptedFiles.h"
#include "ui/framework/WindowMenu.h"
#include "ui/framework/WindowService.h"

namespace fs = std::filesystem;

namespace {

namespace W = Platform::window;

// The command id of the entry with the text in the menu or its submenus.
int32_t menuCommand(W::MenuHandle menu, const std::string& text) {
    for (int32_t i = 0; i < W::getMenuItemCount(menu); ++i) {
        if (const W::MenuHandle sub = W::getSubMenu(menu, i))
            if (const int32_t id = menuCommand(sub, text)) return id;
        std::string shown;
        (void)W::getMenuStringAt(menu, i, shown);
        if (shown.substr(0, shown.find('\t')) == text) return W::getMenuItemId(menu, i);
    }
    return 0;
}

// Chooses the File menu's entry as the window's menu bar does.
void chooseFromFileMenu(const std::string& text) {
    Window::WindowService* window = Window::WindowService::get();
    const int32_t command = menuCommand(window->windowMenu[Window::WindowMenu::File].menu->menu, text);
    ASSERT_NE(command, 0) << text;
    (void)W::sendMessage(window->window, W::kWmCommand, static_cast<uintptr_t>(command), 0);
}

class UnreadableFiles : public ProgramDataFixture, public testing::WithParamInterface<size_t> {
protected:
    UnreadableFiles() : ProgramDataFixture("unreadable") {}
    void TearDown() override {
        unsetenv("VELMO_EXAMPLE_FAULT");
        ProgramDataFixture::TearDown();
    }

    fs::path write(const char* name, const std::string& bytes) const {
        std::ofstream(root / name, std::ios::binary) << bytes;
        return root / name;
    }
    // A copy of the file cut to the share of its bytes.
    fs::path cutCopy(const std::string& from, const char* name, double keep) const {
        const fs::path to = root / name;
        fs::copy_file(from, to);
        fs::resize_file(to, static_cast<uintmax_t>(static_cast<double>(fs::file_size(from)) * keep));
        return to;
    }
};

// Each case: a project of one object over frames 0 to 59 whose file cannot
// be read at the cursor frame, opened through the File menu; the preview's
// render of the cursor frame reads it. Told once, in a box naming the file
// (for a sequence, the member that failed) and the object; then an AVI export
// of the scene ends incomplete and names the file. A reader that crashed
// opening the file (a fault in the library, its host killed) is named with
// the call in both. Each case is a run of the program, an entry of its own.
const char* const kCaseNames[] = {"text_named_mp4",
                                  "mp4_without_its_index",
                                  "mp4_cut_off_before_the_cursor_frame",
                                  "missing_image",
                                  "text_named_png",
                                  "unreadable_picture_of_a_sequence",
                                  "text_named_svg",
                                  "reader_library_faulting_in_its_open",
                                  "reader_host_killed_in_its_open",
                                  "reader_host_killed_reading_the_cursor_frame"};

TEST_P(UnreadableFiles, AreToldOnceWhenTheProjectOpensAndEndTheExportIncomplete) {
    FfmpegFiles& ffmpeg = FfmpegFiles::instance();
    const std::string movie = ffmpeg.make("unreadable-index-last.mp4",
                                          "-f lavfi -i testsrc=s=64x36:r=30:d=2 -c:v libx264 -pix_fmt yuv420p");
    const std::string front = ffmpeg.make("unreadable-index-first.mp4",
                                          "-f lavfi -i testsrc=s=64x36:r=30:d=2 -c:v libx264 -pix_fmt yuv420p "
                                          "-movflags +faststart");
    const std::string picture = ffmpeg.make("unreadable-picture.png", "-f lavfi -i testsrc=s=64x36 -frames:v 1");
    ASSERT_FALSE(movie.empty() || front.empty() || picture.empty()) << "ffmpeg could not make the files";
    fs::copy_file(picture, root / "seq001.png");
    write("seq002.png", "not a picture");
    const fs::path raw = root / "movie.vraw";
    RawMedia::make(64, 36, 24, 60, 48000, 0).write(raw);

    struct Case {
        const char* name;
        const wchar_t* source;
        fs::path file;  // what the object names
        int32_t cursor;
        fs::path told;     // the file the box and the export name
        const char* what;  // the box's first line
        bool sequence = false;
        const char* plugin = nullptr;  // the example reader, installed under this name
        const char* fault = nullptr;   // its misbehaviour
        const char* crashedIn = nullptr;  // the reader's call the box and the export name as crashed in the file
    };
    const std::vector<Case> cases = {
        {"text named .mp4", L"動画ファイル", write("notes.mp4", "not a movie\n"), 0, {}, "ファイルを読み込めません"},
        {"mp4 without its index", L"動画ファイル", cutCopy(movie, "noindex.mp4", 0.5), 0, {},
         "ファイルを読み込めません"},
        {"mp4 cut off before the cursor frame", L"動画ファイル", cutCopy(front, "cut.mp4", 0.5), 55, {},
         "ファイルを読み込めません"},
        {"missing image", L"画像ファイル", root / "gone.png", 0, {}, "ファイルが見つかりません"},
        {"text named .png", L"画像ファイル", write("notes.png", "not a picture\n"), 0, {},
         "ファイルを読み込めません"},
        {"unreadable picture of a sequence", L"画像ファイル", root / "seq001.png", 2, root / "seq002.png",
         "ファイルを読み込めません", true},
        {"text named .svg", L"図形", write("notes.svg", "not a drawing\n"), 0, {}, "ファイルを読み込めません"},
        {"reader library faulting in its open", L"動画ファイル", raw, 0, {}, "ファイルを読み込めません", false,
         "RawIn.vin2", "segv-open", "table.func_open"},
        {"reader host killed in its open", L"動画ファイル", raw, 0, {}, "ファイルを読み込めません", false, "RawIn.vin",
         "die-open", "open"},
        {"reader host killed reading the cursor frame", L"動画ファイル", raw, 1, {}, "ファイルを読み込めません", false,
         "RawIn.vin", "die"},
    };
    ASSERT_EQ(cases.size(), std::size(kCaseNames));
    const fs::path plugins = System::wideToUtf8(System::FileName::getExpandedPath(L"%Plugin%"));
    {
        const size_t i = GetParam();
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const fs::path told = c.told.empty() ? c.file : c.told;
        fs::remove_all(plugins);
        fs::create_directories(plugins);
        if (c.plugin) fs::copy_file(VELMO_TEST_EXAMPLE_INPUT, plugins / c.plugin);
        if (c.fault)
            setenv("VELMO_EXAMPLE_FAULT", c.fault, 1);  // a host inherits it
        else
            unsetenv("VELMO_EXAMPLE_FAULT");
        const fs::path project = root / ("case" + std::to_string(i) + ".vpj2");
        const fs::path exported = root / ("case" + std::to_string(i) + ".avi");
        ScriptedBoxes boxes;
        ScriptedFiles files;
        files.answers = {project.string(), exported.string()};
        const auto naming = [&](const fs::path& path) {
            std::vector<std::string> texts;
            for (const auto& box : boxes.shown)
                if (box.text.find(path.string()) != std::string::npos) texts.push_back(box.text);
            return texts;
        };
        std::vector<std::string> atOpen;
        bool exportSucceeded = true;
        std::string exportFailure;
        App::Steps steps = App::programSteps();
        steps.run = [&] {
            {
                Edit::Project model;
                auto scene = model.getOrCreateScene(0);
                scene->name = L"Root";
                scene->videoWidth = 64;
                scene->videoHeight = 36;
                auto object = scene->createObject(c.source, 0, 0, 59);
                ASSERT_TRUE(object);
                Effect::EffectBase& effect = *object->effects[0];
                effect.findItemByName(c.source == std::wstring(L"図形") ? L"図形の種類" : L"ファイル")
                    ->fromString(c.file.string());
                if (c.sequence) effect.findItemByName(L"連番ファイル")->fromString("1");
                scene->cursorFrame = c.cursor;
                scene->update();
                model.saveProjectFile(System::utf8ToWide(project.string()));
            }
            chooseFromFileMenu("プロジェクトを開く");
            TestSupport::pumpUntil([&] { return !naming(told).empty(); }, "a box naming " + told.string());
            // Whatever the renders of the opening posted shows before this.
            Edit::EditService::dialogs().postError(L"after the opening");
            TestSupport::pumpUntil(
                [&] { return !boxes.shown.empty() && boxes.shown.back().text == "after the opening"; }, "the marker");
            atOpen = naming(told);

            Plugin::OutputService& output = *Plugin::OutputService::get();
            chooseFromFileMenu("AVIファイル出力");
            TestSupport::pumpUntil([&] { return !output.isRunning(); }, "the end of the export");
            exportSucceeded = output.lastExportSucceeded();
            exportFailure = output.lastFailure();
        };
        EXPECT_EQ(App::run(steps), 0);
        EXPECT_FALSE(exportSucceeded);
        EXPECT_NE(exportFailure.find(told.string()), std::string::npos) << exportFailure;
        EXPECT_TRUE(fs::exists(exported));
        ASSERT_EQ(atOpen.size(), 1u);
        EXPECT_NE(atOpen[0].find(c.what), std::string::npos) << atOpen[0];
        EXPECT_NE(atOpen[0].find(std::string("Root / レイヤー1 / フレーム0 [") + System::wideToUtf8(c.source) + "]"),
                  std::string::npos)
            << atOpen[0];
        if (c.crashedIn) {
            // The reader is named, with its file and the call it crashed in.
            const std::string call =
                std::string("Raw Example Reader (") + c.plugin + ") [" + c.file.string() + "] " + c.crashedIn;
            EXPECT_NE(atOpen[0].find("異常終了したプラグイン :\n" + call), std::string::npos) << atOpen[0];
            EXPECT_NE(exportFailure.find(told.string() + " (plug-in crashed: " + call + ")"), std::string::npos)
                << exportFailure;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableFiles, testing::Range<size_t>(0, std::size(kCaseNames)),
                         [](const testing::TestParamInfo<size_t>& info) { return std::string(kCaseNames[info.param]); });

}  // namespace
