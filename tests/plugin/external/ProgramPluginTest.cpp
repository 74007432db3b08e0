// The example plug-ins in the running program: dropped into the plug-in
// folder before the start, found by the services as the program starts; a
// project with a movie of the raw format renders the movie's frames, and an
// export through the raw writer gives back the movie's bytes. Once with the
// plug-ins as libraries and once as older plug-ins run by the hosts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "RawMedia.h"
#include "app/Application.h"
#include "core/FileName.h"
#include "core/TextConvert.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectItem.h"
#include "media/gpu/RenderBuffer.h"
#include "media/image/ImageBuffer.h"
#include "media/image/PixelFormat.h"
#include "platform/window/KeyMap.h"
#include "platform/window/Message.h"
#include "platform/window/MessageQueue.h"
#include "plugin/InputPlugin.h"
#include "plugin/InputService.h"
#include "plugin/OutputPlugin.h"
#include "plugin/OutputService.h"
#include "render/RenderService.h"
#include "support/ScriptedBoxes.h"
#include "support/ScriptedFiles.h"
#include "ui/framework/WindowService.h"

namespace fs = std::filesystem;

namespace {

class ProgramPlugins : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/velmo-plugins-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
        unsetenv("VELMO_EXAMPLE_FAULT");
        // The program and its host programs in the build's folder, as installed.
        System::FileName::resetVariableList(System::utf8ToWide((fs::current_path() / "velmo2").string()));
        plugins = System::wideToUtf8(System::FileName::getExpandedPath(L"%Plugin%"));
        fs::create_directories(plugins);
    }
    void TearDown() override {
        System::FileName::resetVariableList();
        fs::remove_all(root);
    }
    static std::wstring wide(const fs::path& path) { return System::utf8ToWide(path.string()); }

    // The plug-in folder holds the example reader INPUT (and writer OUTPUT) alone.
    void installOnly(const char* input, const char* output = nullptr) {
        fs::remove_all(plugins);
        fs::create_directories(plugins);
        fs::copy_file(VELMO_TEST_EXAMPLE_INPUT, plugins / input);
        if (output != nullptr) fs::copy_file(VELMO_TEST_EXAMPLE_OUTPUT, plugins / output);
    }

    // Opens, as the File menu does, a 64 x 48 project whose movie object shows
    // MOVIE on frames 0 to LAST.
    void openMovieProject(const fs::path& movie, int32_t last) {
        const fs::path project = root / "movie.vpj2";
        {
            Edit::Project model;
            auto scene = model.getOrCreateScene(0);
            scene->videoWidth = 64;
            scene->videoHeight = 48;
            auto object = scene->createObject(L"動画ファイル", 0, 0, last);
            ASSERT_TRUE(object);
            object->effects[0]->findItemByName(L"ファイル")->fromString(movie.string());
            scene->update();
            model.saveProjectFile(wide(project));
        }
        ASSERT_TRUE(Edit::EditService::instance()->loadProject(wide(project), false, true));
    }

    static void dispatchUntilTheExportEnds(const Plugin::OutputService& output) {
        namespace W = Platform::window;
        while (output.isRunning()) {
            W::Message message{};
            bool any = false;
            while (W::peekMessage(message, nullptr, 0, 0, W::kPmRemove)) {
                any = true;
                W::translateMessage(message);
                W::dispatchMessage(message);
            }
            if (!any && output.isRunning()) W::waitMessage();
        }
    }

    // Dispatches the window's messages until the condition holds.
    static void dispatchUntil(const std::function<bool()>& condition) {
        namespace W = Platform::window;
        while (!condition()) {
            W::Message message{};
            while (W::peekMessage(message, nullptr, 0, 0, W::kPmRemove)) {
                W::translateMessage(message);
                W::dispatchMessage(message);
            }
            if (!condition()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // The example reader installed alone as a library that holds its read
    // of frame 1 at the gate: the file GATE, made by the test.
    void holdFrameOneAt(const fs::path& gate) {
        installOnly("HangIn.vin2");
        setenv("VELMO_EXAMPLE_FAULT", "gate", 1);
        setenv("VELMO_EXAMPLE_GATE", gate.c_str(), 1);
    }
    // The reader has come to the gate.
    static bool reachedGate(const fs::path& gate) { return fs::exists(gate.string() + ".reached"); }

    fs::path root;
    fs::path plugins;
};

TEST_F(ProgramPlugins, ARawMovieRendersItsFramesAndExportsBackByteForByte) {
    struct Case {
        const char* input;
        const char* output;
    } cases[] = {{"RawIn.vin2", "RawOut.vou2"}, {"RawIn.vin", "RawOut.vou"}};
    // Three 64 x 48 frames and their 0.1 s of sound at the scene's rate.
    const RawMedia movie = RawMedia::make(64, 48, 24, 3, 48000, 4800);
    const fs::path moviePath = root / "movie.vraw";
    movie.write(moviePath);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        installOnly(c.input, c.output);
        const fs::path exported = root / (std::string(c.output) + ".vraw");
        ScriptedBoxes boxes;
        ScriptedFiles files;
        std::vector<std::wstring> readers, writers;
        std::vector<std::shared_ptr<Media::ImageBuffer>> rendered;
        bool succeeded = false;
        App::Steps steps = App::programSteps();
        steps.run = [&] {
            for (const auto& plugin : Plugin::InputService::get()->plugins()) readers.push_back(plugin->name);
            Plugin::OutputService& output = *Plugin::OutputService::get();
            for (const auto& plugin : output.plugins()) writers.push_back(plugin->name);
            openMovieProject(moviePath, 2);
            if (HasFatalFailure()) return;
            Render::RenderVideoWorker& video = Render::RenderService::get()->video();
            for (int32_t frame = 0; frame < 3; ++frame) {
                video.requestRenderingFrame(Render::kRenderExport, frame,
                                            [&](int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList*) {
                                                rendered.push_back(buffer.createImageBuffer(
                                                    Media::PixelFormat::kB8G8R8A8Unorm, false));
                                            });
                video.waitAll();
            }
            ASSERT_EQ(writers.size(), 4u);
            files.answers.push_back(exported.string());
            output.outputFile(3);
            dispatchUntilTheExportEnds(output);
            succeeded = output.lastExportSucceeded();
        };
        EXPECT_EQ(App::run(steps), 0);
        for (const auto& box : boxes.shown) ADD_FAILURE() << box.text;
        ASSERT_EQ(readers.size(), 4u);
        EXPECT_EQ(readers[3], L"Raw Example Reader");
        ASSERT_EQ(writers.size(), 4u);
        EXPECT_EQ(writers[3], L"Raw Example Writer");

        // The golden frames are the movie's own: the object fills the scene.
        ASSERT_EQ(rendered.size(), 3u);
        for (uint32_t f = 0; f < 3; ++f) {
            ASSERT_TRUE(rendered[f]);
            const Media::ImageBuffer& image = *rendered[f];
            int worst = 0;
            for (uint32_t y = 0; y < 48; ++y)
                for (uint32_t x = 0; x < 64; ++x) {
                    const uint8_t* got = image.data() + y * image.pitch + x * 4;
                    for (int ch = 0; ch < 3; ++ch) worst = std::max(worst, std::abs(got[ch] - movie.at(x, y, f)[ch]));
                    worst = std::max(worst, std::abs(got[3] - 255));
                }
            EXPECT_LE(worst, 1) << "frame " << f;
        }

        ASSERT_TRUE(succeeded);
        const RawMedia written = RawMedia::read(exported);
        EXPECT_EQ(std::string(written.header.magic, 4), "VRAW");
        EXPECT_EQ(written.header.width, 64u);
        EXPECT_EQ(written.header.height, 48u);
        EXPECT_EQ(written.header.frameCount, 3u);
        EXPECT_EQ(written.header.sampleRate, 48000u);
        EXPECT_EQ(written.header.samples, 4800u);
        EXPECT_TRUE(written.frames == movie.frames) << "the exported frames differ from the movie's";
        ASSERT_EQ(written.samples.size(), movie.samples.size());
        int worst = 0;
        for (size_t i = 0; i < movie.samples.size(); ++i)
            worst = std::max(worst, std::abs(written.samples[i] - movie.samples[i]));
        EXPECT_LE(worst, 1);
    }
}

// A read that fails during an export, in a host that dies or in a library
// that faults on one frame, is no silent black frame: the export ends as
// incomplete, naming the file and the first frame that failed.
TEST_F(ProgramPlugins, AFailedReadDuringAnExportLeavesItIncomplete) {
    struct Case {
        const char* input;
        const char* fault;
    } cases[] = {{"RawIn.vin", "die"}, {"RawIn.vin2", "segv"}};
    const RawMedia movie = RawMedia::make(64, 48, 24, 4, 48000, 0);
    const fs::path moviePath = root / "movie.vraw";
    movie.write(moviePath);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        installOnly(c.input);
        setenv("VELMO_EXAMPLE_FAULT", c.fault, 1);
        // Written by the built-in AVI writer: the example writer would misbehave as well.
        const fs::path exported = root / (std::string(c.fault) + ".avi");
        ScriptedBoxes boxes;
        ScriptedFiles files;
        bool succeeded = true;
        std::string failure;
        App::Steps steps = App::programSteps();
        steps.run = [&] {
            openMovieProject(moviePath, 3);
            if (HasFatalFailure()) return;
            Plugin::OutputService& output = *Plugin::OutputService::get();
            files.answers.push_back(exported.string());
            output.outputFile(0);
            dispatchUntilTheExportEnds(output);
            succeeded = output.lastExportSucceeded();
            failure = output.lastFailure();
        };
        EXPECT_EQ(App::run(steps), 0);
        unsetenv("VELMO_EXAMPLE_FAULT");
        EXPECT_FALSE(succeeded);
        const std::string named = moviePath.string() + " (from frame 1)";
        EXPECT_NE(failure.find(named), std::string::npos) << failure;
        // The export's end says so (a host that cannot open the file again
        // after it died is also told as an unreadable file).
        ASSERT_FALSE(boxes.shown.empty());
        const std::string& told = boxes.shown.back().text;
        EXPECT_NE(told.find("export file incomplete"), std::string::npos) << told;
        EXPECT_NE(told.find(named), std::string::npos) << told;
    }
}

// A library whose read of frame 1 does not return during an AVI export of
// frames 1 to 3 (held at a gate the test opens only afterwards): once the
// call is stuck, the export's wait for the frame ends by its limit (lowered
// to nothing then) or by the abort answer. Either way the export ends at
// once with the window's input back on; past the limit it ends incomplete,
// naming the plug-in, its library and the movie, while an abort ends it as
// cancelled. Without an end to the wait neither export ever ends.
TEST_F(ProgramPlugins, AReadThatDoesNotReturnEndsTheExportAtItsLimitOrAtTheAbort) {
    struct Case {
        const char* name;
        bool escape;  // Esc pressed in the main window and the question answered OK, else the limit lowered
    } cases[] = {{"past the limit", false}, {"aborted", true}};
    const RawMedia movie = RawMedia::make(64, 48, 24, 4, 48000, 0);
    const fs::path moviePath = root / "movie.vraw";
    movie.write(moviePath);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path gate = root / (std::string(c.name) + ".gate");
        holdFrameOneAt(gate);
        ScriptedBoxes boxes;
        ScriptedFiles files;
        bool succeeded = true, inputOn = false;
        std::string failure;
        App::Steps steps = App::programSteps();
        steps.run = [&] {
            namespace W = Platform::window;
            openMovieProject(moviePath, 3);
            if (HasFatalFailure()) return;
            Edit::Scene& scene = *Edit::EditService::instance()->currentScene();
            scene.selectedStart = 1;
            scene.selectedEnd = 3;
            Plugin::OutputService& output = *Plugin::OutputService::get();
            files.answers.push_back((root / (std::string(c.name) + ".avi")).string());
            output.outputFile(0);
            ASSERT_TRUE(output.isRunning());
            dispatchUntil([&] { return reachedGate(gate); });
            Window::WindowService& windows = *Window::WindowService::get();
            if (c.escape)
                ASSERT_TRUE(W::postMessage(windows.window, W::kWmKeyDown, W::kVkEscape, 0));
            else
                output.setFrameWaitLimit(0);
            dispatchUntilTheExportEnds(output);
            succeeded = output.lastExportSucceeded();
            failure = output.lastFailure();
            inputOn = windows.inputEnabled;
            // The read returns now, so that the program's end finds its render threads free.
            std::ofstream{gate};
        };
        EXPECT_EQ(App::run(steps), 0);
        unsetenv("VELMO_EXAMPLE_FAULT");
        unsetenv("VELMO_EXAMPLE_GATE");
        EXPECT_FALSE(succeeded);
        EXPECT_TRUE(inputOn);
        const std::string call =
            "Raw Example Reader (HangIn.vin2) [" + moviePath.string() + "] table.func_read_video";
        ASSERT_EQ(boxes.shown.size(), 1u);  // the question, or the export's end; no box of the writer's
        const std::string& told = boxes.shown[0].text;
        if (c.escape) {
            EXPECT_EQ(failure, "");
            EXPECT_EQ(told.find("export file"), std::string::npos) << told;
        } else {
            EXPECT_NE(failure.find("frame 1 was not rendered within 0 s"), std::string::npos) << failure;
            EXPECT_NE(failure.find("plug-in did not return: " + call), std::string::npos) << failure;
            EXPECT_NE(told.find("export file incomplete"), std::string::npos) << told;
            EXPECT_NE(told.find(call), std::string::npos) << told;
        }
    }
}

// Esc during an export asks whether to stop it; the question stays up while
// the export goes on to its end (its message loop takes the export's end),
// and the OK given after that changes nothing: the export stays written, and
// the program goes on.
TEST_F(ProgramPlugins, AnAbortAnsweredAfterTheExportEndedChangesNothing) {
    const RawMedia movie = RawMedia::make(64, 48, 24, 4, 48000, 0);
    const fs::path moviePath = root / "movie.vraw";
    movie.write(moviePath);
    const fs::path gate = root / "late.gate";
    holdFrameOneAt(gate);
    ScriptedFiles files;
    std::vector<std::string> asked;
    bool endedWhileAsked = false, succeeded = false;
    App::Steps steps = App::programSteps();
    steps.run = [&] {
        namespace W = Platform::window;
        openMovieProject(moviePath, 3);
        if (HasFatalFailure()) return;
        Plugin::OutputService& output = *Plugin::OutputService::get();
        // The question, as its box does, dispatches the window's messages
        // until the user answers: here once the export has ended.
        const W::MessageBoxHook previous = W::setMessageBoxHook([&](const W::MessageBoxRequest& request) {
            asked.push_back(request.text);
            std::ofstream{gate};
            dispatchUntil([&] { return !output.isRunning(); });
            endedWhileAsked = true;
            return W::kIdOk;
        });
        files.answers.push_back((root / "late.avi").string());
        output.outputFile(0);
        ASSERT_TRUE(output.isRunning());
        dispatchUntil([&] { return reachedGate(gate); });
        ASSERT_TRUE(W::postMessage(Window::WindowService::get()->window, W::kWmKeyDown, W::kVkEscape, 0));
        dispatchUntil([&] { return !asked.empty(); });
        W::setMessageBoxHook(previous);
        succeeded = output.lastExportSucceeded();
        EXPECT_FALSE(output.isRunning());
    };
    EXPECT_EQ(App::run(steps), 0);
    unsetenv("VELMO_EXAMPLE_FAULT");
    unsetenv("VELMO_EXAMPLE_GATE");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(endedWhileAsked);
    EXPECT_TRUE(succeeded);
    std::ifstream written(root / "late.avi", std::ios::binary);
    std::string riff(4, '\0');
    written.read(riff.data(), 4);
    EXPECT_EQ(riff, "RIFF");
}

}  // namespace
