/*
 * Checks how the input service picks a reader for a media file, keeps files open, remembers
 * failures and builds its file dialog filters. Most tests ask getInputFile for a path and a stream
 * type, 1 for video and 2 for audio, then look at the file they get, the reader's open counter or
 * the captured log. Real media comes from mediaFile, which has ffmpeg make each sample once per
 * program, while ScriptedReader supplies behaviour that real files cannot force. After changing a
 * reader's priority or extensions, a test calls updateExtTypeList before it relies on the new
 * order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "core/ErrorPresenter.h"
#include "core/ServiceHolder.h"
#include "core/TextConvert.h"
#include "media/audio/AudioBlockBuffer.h"
#include "media/image/ImageBuffer.h"
#include "media/image/ImageService.h"
#include "plugin/GeneratedMedia.h"
#include "plugin/InputFile.h"
#include "plugin/InputPlugin.h"
#include "plugin/InputService.h"
#include "support/LogCapture.h"

namespace {

using namespace std::string_literals;

// The service takes wide paths, while the media helpers and the log captures here work with UTF-8.
std::wstring wide(const std::string& s) { return System::utf8ToWide(s); }

// Returns the path of a named sample, or an empty string when ffmpeg failed; a failure is
// remembered too and not retried. The reference stays valid as more samples are added, because a
// std::map does not move its elements.
const std::string& mediaFile(const std::string& name) {
    static std::map<std::string, std::string> files;
    if (auto it = files.find(name); it != files.end()) return it->second;
    // Lengths and sizes matter to the tests: the tones last longer than one second, so a
    // one-second block is full, and silent.mp4 has no audio stream. A name without a recipe makes
    // at() throw.
    static const std::map<std::string, std::string> recipes = {
        {"red.png", "-f lavfi -i color=red:s=16x8 -frames:v 1"},
        {"red.jpg", "-f lavfi -i color=red:s=16x8 -frames:v 1"},
        {"red.bmp", "-f lavfi -i color=red:s=16x8 -frames:v 1"},
        {"red.gif", "-f lavfi -i color=red:s=16x8 -frames:v 1"},
        {"tone.wav", "-f lavfi -i sine=frequency=440:sample_rate=8000:duration=1.5 -ac 1"},
        {"tone.mp3", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1.5"},
        {"silent.mp4", "-f lavfi -i testsrc2=s=64x48:r=30:d=1 -c:v libx264 -pix_fmt yuv420p"},
        {"clip.mp4",
         "-f lavfi -i testsrc2=s=64x48:r=30:d=2 -f lavfi -i sine=sample_rate=48000:duration=2 -c:v libx264 "
         "-pix_fmt yuv420p -c:a aac -shortest"},
        {"clip.avi",
         "-f lavfi -i testsrc2=s=64x48:r=30:d=2 -f lavfi -i sine=sample_rate=48000:duration=2 -c:v rawvideo "
         "-pix_fmt bgr24 -c:a pcm_s16le -ac 2"},
    };
    return files[name] = GeneratedMedia::instance().make(name, recipes.at(name));
}

class InputServiceTest : public testing::Test {
protected:
    // Declared before the input service, so it is built first and destroyed last. Each test gets a
    // new fixture and with it new services, so readers registered by one test do not reach the
    // next.
    System::ServiceHolder<Media::ImageService> images;
    System::ServiceHolder<Plugin::InputService> holder;
    Plugin::InputService& service() { return *holder.get(); }
};

TEST_F(InputServiceTest, BuiltInReadersOpenEveryKindTheyClaim) {
    // type is the stream asked for; flags is what the file holds, 1 for video, 2 for audio and 3
    // for both. clip.mp4 and clip.avi appear once for each type and must report the same flags
    // both times.
    struct Case {
        const char* file;
        int32_t type;
        int32_t flags;
        int32_t width, height;
        const char* reader;
    };
    const Case cases[] = {
        {"red.png", 1, 1, 16, 8, "WIC image file reader"},
        {"red.jpg", 1, 1, 16, 8, "WIC image file reader"},
        {"red.bmp", 1, 1, 16, 8, "WIC image file reader"},
        {"red.gif", 1, 1, 16, 8, "WIC image file reader"},
        {"tone.wav", 2, 2, 0, 0, "Media Foundation file reader"},
        {"tone.mp3", 2, 2, 0, 0, "Media Foundation file reader"},
        {"clip.mp4", 1, 3, 64, 48, "Media Foundation file reader"},
        {"clip.mp4", 2, 3, 64, 48, "Media Foundation file reader"},
        {"clip.avi", 1, 3, 64, 48, "AVI/AVI2 File Reader"},
        {"clip.avi", 2, 3, 64, 48, "AVI/AVI2 File Reader"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " as " + std::to_string(c.type));
        const std::string& path = mediaFile(c.file);
        // Tells a missing or failing ffmpeg apart from a reader that cannot open the file.
        ASSERT_FALSE(path.empty()) << "ffmpeg could not make the file";
        const auto file = service().getInputFile(wide(path), c.type);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->info.flags, c.flags);
        EXPECT_EQ(file->info.width, c.width);
        EXPECT_EQ(file->info.height, c.height);
        ASSERT_NE(file->plugin, nullptr);
        EXPECT_EQ(file->plugin->name, wide(c.reader));
        if (c.type == 1) {
            const auto image = file->readVideo(0);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->width, static_cast<uint32_t>(c.width));
        } else {
            const auto block = file->readAudio(0);
            ASSERT_TRUE(block);
            // Block 0 covers one second, so its sample count equals the rate: 8000 for tone.wav,
            // which lasts 1.5 seconds.
            EXPECT_EQ(block->samples, file->info.sampleRate);
        }
    }
}

TEST_F(InputServiceTest, StillImageIsOneFrameAtOnePerSecondWhateverFrameIsAsked) {
    const auto file = service().getInputFile(wide(mediaFile("red.png")), 1);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->info.frameCount, 1);
    EXPECT_EQ(file->info.rate, 1u);
    EXPECT_EQ(file->info.scale, 1u);
    // The image has one frame, so 7 and -3 lie outside it and still have to give the picture.
    for (int32_t frame : {0, 7, -3}) {
        const auto image = file->readVideo(frame);
        ASSERT_TRUE(image);
        // Leaves a little room below 255 for colour conversion on the way through ffmpeg and the
        // reader.
        EXPECT_GE(image->data()[0], 250);  // red
    }
    EXPECT_EQ(service().openFileCount(), 0u);  // still images are not kept open
}

// A file that cannot be read is an error; a file without the stream asked
// for is an answer, logged only for the curious.
TEST_F(InputServiceTest, FailuresAreLoggedAndGiveNoFile) {
    // The two bad files fail at different points: no reader claims xyz, while mp4 is claimed but
    // this content cannot be opened. That is why they are logged with different texts.
    std::filesystem::path odd = GeneratedMedia::instance().folder() / "notes.xyz";
    std::filesystem::path fake = GeneratedMedia::instance().folder() / "fake.mp4";
    { std::ofstream(odd) << "x"; }
    { std::ofstream(fake) << "not a movie"; }
    // A null logged means that only the missing file is checked and nothing is asked of the log.
    struct Case {
        std::string path;
        int32_t type;
        const char* logged;
        const char* level;
    };
    const Case cases[] = {
        {mediaFile("tone.wav"), 1, "file is no video.", "VERBOSE"},
        {mediaFile("silent.mp4"), 2, "file is no audio.", "VERBOSE"},
        {mediaFile("red.png"), 2, "not supported file.", "ERROR"},
        {odd.string(), 1, "not supported file.", "ERROR"},
        {fake.string(), 1, "can not open file.", "ERROR"},
        {mediaFile("tone.wav"), 3, nullptr, nullptr},
        {"", 1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " as " + std::to_string(c.type));
        // Has to exist before the request, as the request writes the lines that are searched
        // below.
        LogCapture log;
        EXPECT_FALSE(service().getInputFile(wide(c.path), c.type));
        if (c.logged == nullptr) continue;
        const auto found = std::find_if(log.lines.begin(), log.lines.end(), [&](const LogCapture::Line& line) {
            return line.message.find(c.logged) != std::string::npos;
        });
        ASSERT_NE(found, log.lines.end());
        EXPECT_EQ(found->level, c.level);
        // A missing stream must not raise an error anywhere in the log, not only in the line that
        // was found.
        if (std::string(c.level) != "ERROR")
            for (const LogCapture::Line& line : log.lines) EXPECT_NE(line.level, "ERROR") << line.message;
    }
}

// A source asks for its file at every frame: a file that failed is not opened
// again until it changes on disk, and is still reported to a running export.
TEST_F(InputServiceTest, AFileThatFailedIsOpenedAgainOnlyOnceItChangesOnDisk) {
    namespace fs = std::filesystem;
    const fs::path path = GeneratedMedia::instance().folder() / "changing.mp4";
    // The first step needs the path to be absent; the later steps each build on the file the one
    // before has left.
    fs::remove(path);
    // Asks for the video once, checks whether a file came back and returns how many times a reader
    // set out to open one, counted by its log line.
    const auto probe = [&](bool expected) {
        LogCapture log;
        EXPECT_EQ(static_cast<bool>(service().getInputFile(wide(path.string()), 1)), expected);
        return std::count_if(log.lines.begin(), log.lines.end(), [](const LogCapture::Line& line) {
            return line.message.find("open media file [") != std::string::npos;
        });
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        long opens;  // at the first probe after the change; the next ones open nothing
        bool opened;
    };
    const Step steps[] = {
        {"missing", [] {}, 1, false},
        {"appears, not a movie", [&] { std::ofstream(path) << "not a movie"; }, 1, false},
        {"unchanged", [] {}, 0, false},
        {"same size, written later",
         [&] {
             // Same length as the text before, so the size cannot reveal the change. The time is
             // pushed ten seconds ahead because two quick writes may otherwise carry the same
             // timestamp.
             std::ofstream(path) << "not a moviE";
             fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(10));
         },
         1, false},
        {"other size", [&] { std::ofstream(path) << "still not a movie"; }, 1, false},
        {"a movie", [&] { fs::copy_file(mediaFile("clip.mp4"), path, fs::copy_options::overwrite_existing); }, 1,
         true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(probe(step.opened), step.opens);
        // For a failed file this shows that the failure is remembered; for the movie in the last
        // step, that the open file is used again.
        EXPECT_EQ(probe(step.opened), 0) << "asked again";
        // Both probes failed but the path is listed once, and taking the list empties it for the
        // next step. The "unchanged" step shows that a file is reported even when nothing was
        // opened.
        if (!step.opened) EXPECT_EQ(service().takeUnreadable(), std::vector<std::wstring>{wide(path.string())});
    }
}

TEST_F(InputServiceTest, TheTwentyFirstOpenFileClosesTheLeastRecentlyUsed) {
    const std::filesystem::path source = mediaFile("tone.wav");
    std::vector<std::wstring> paths;
    // Copies with different names, since it takes 21 separate paths to go one over the limit.
    for (int i = 0; i < 21; ++i) {
        const auto copy = GeneratedMedia::instance().folder() / ("copy" + std::to_string(i) + ".wav");
        std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
        paths.push_back(wide(copy.string()));
    }
    // The numbers below hold only for a limit of 20, so the test stops here if that changes.
    ASSERT_EQ(service().fileHandleMax(), 20);
    // Opened in order 0 to 20, so opening the last one closes copy 0, the one unused for longest.
    for (const auto& path : paths) ASSERT_TRUE(service().getInputFile(path, 2));
    EXPECT_EQ(service().openFileCount(), 20u);
    const auto opens = [&](const std::wstring& path) {
        LogCapture log;
        EXPECT_TRUE(service().getInputFile(path, 2));
        return std::count_if(log.lines.begin(), log.lines.end(), [](const LogCapture::Line& line) {
            return line.message.find("open media file [") != std::string::npos;
        });
    };
    // The order of these three requests matters, as each changes what is open. Copies 1 to 20 are
    // open at first; asking for 0 closes 1, so asking for 1 then has to open it again, which
    // closes 2.
    EXPECT_EQ(opens(paths[20]), 0);  // still open
    EXPECT_EQ(opens(paths[0]), 1);   // closed as the least recently used, opened again
    EXPECT_EQ(opens(paths[1]), 1);   // the next least recently used made room for it
    service().clearFileCache();
    EXPECT_EQ(service().openFileCount(), 0u);
}

TEST_F(InputServiceTest, CapitalExtensionsAndPercentSignsOpenLikeAnyOtherPath) {
    const auto folder = GeneratedMedia::instance().folder();
    // The capital name must match the extension wav, and the percent signs must not be read as a
    // format or as a variable to expand.
    for (const char* name : {"LOUD.WAV", "100% tone.wav", "%Plugin%.wav"}) {
        SCOPED_TRACE(name);
        std::filesystem::copy_file(mediaFile("tone.wav"), folder / name,
                                   std::filesystem::copy_options::overwrite_existing);
        EXPECT_TRUE(service().getInputFile(wide((folder / name).string()), 2));
    }
}

// A reader made up for the test: claims mp4 (or its own list) and either
// refuses every file or opens it as audio only.
class ScriptedReader : public Plugin::InputPlugin {
public:
    // With refuses set, each open is counted and gives no file; otherwise each open gives a new
    // audio-only file, whatever the path holds.
    ScriptedReader(const wchar_t* readerName, bool refuses) : refuses_(refuses) {
        name = readerName;
        // The filter is a list of description and pattern pairs, each part ended by a NUL. The s
        // suffix keeps the embedded NULs; a plain literal would be cut at the first one.
        filter = L"Mp4File (*.mp4)\0*.mp4\0Mp4File (*.m4v)\0*.m4v\0\0"s;
        // Claims both streams although it delivers only audio, so it is also tried for video
        // requests.
        flags = kVideo | kAudio;
    }
    std::shared_ptr<Plugin::InputFile> open(const std::wstring&) override {
        ++opens;
        // Null means "not mine": the service goes on to the next reader of the extension.
        if (refuses_) return nullptr;
        auto file = std::make_shared<Plugin::InputFile>();
        file->info.flags = Plugin::InputFile::kAudio;
        file->info.sampleRate = 1000;
        return file;
    }
    // Counts attempts, refused ones included, so tests can see whether the service came back to
    // this reader.
    int opens = 0;

private:
    bool refuses_;
};

TEST_F(InputServiceTest, PluginsOfOneExtensionAreTriedInPriorityOrder) {
    // The cast holds because the factory makes a ScriptedReader; it is needed to read the opens
    // counter.
    auto* refusing = static_cast<ScriptedReader*>(
        service().registerPlugin("ScriptedReader", [] { return std::make_shared<ScriptedReader>(L"refusing", true); }));
    ASSERT_NE(refusing, nullptr);
    // A lower number is tried earlier: -1 puts this reader ahead of the built-in one.
    refusing->setPriority(-1);
    service().updateExtTypeList();
    const auto& list = service().videoTable().at(L"mp4");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->name, L"refusing");
    const auto file = service().getInputFile(wide(mediaFile("clip.mp4")), 1);
    ASSERT_TRUE(file);
    // One attempt by the refusing reader, then the file came from the next in the list.
    EXPECT_EQ(refusing->opens, 1);
    EXPECT_EQ(file->plugin->name, L"Media Foundation file reader");
}

TEST_F(InputServiceTest, AFileFirstOpenedForItsAudioStillOpensForItsVideo) {
    // An audio-only reader comes first for mp4: its file has no video.
    auto* audioOnly = service().registerPlugin("ScriptedReader",
                                               [] { return std::make_shared<ScriptedReader>(L"audio only", false); });
    ASSERT_NE(audioOnly, nullptr);
    audioOnly->setPriority(-1);
    service().updateExtTypeList();
    const std::wstring path = wide(mediaFile("clip.mp4"));
    const auto sound = service().getInputFile(path, 2);
    ASSERT_TRUE(sound);
    // The file remembers which reader opened it, and that shows the scripted reader was first for
    // audio too.
    EXPECT_EQ(sound->plugin, audioOnly);
    // The audio-only reader now claims other files: the video request opens the
    // file again through the video readers instead of taking the open audio file.
    audioOnly->setExtList(L"m4v");
    service().updateExtTypeList();
    const auto video = service().getInputFile(path, 1);
    ASSERT_TRUE(video);
    EXPECT_TRUE(video->info.flags & Plugin::InputFile::kVideo);
    // Compares the pointers: the same open file comes back, although its reader no longer claims
    // mp4 and a second file for the same path is now open.
    EXPECT_EQ(service().getInputFile(path, 2), sound);  // the audio file stays open beside it
}

TEST_F(InputServiceTest, ExtTextReplacesTheFiltersExtensions) {
    struct Case {
        std::wstring text;
        std::wstring stored;
        std::vector<std::wstring> extensions;
    };
    // Text equal to the filter's own list is stored as empty, but order counts, so the same two
    // extensions reversed are stored. Each comma starts another entry: "avi,," gives avi and two
    // empty ones.
    const Case cases[] = {
        {L"", L"", {L"mp4", L"m4v"}},
        {L"mp4,m4v", L"", {L"mp4", L"m4v"}},  // the default is not written out
        {L"m4v,mp4", L"m4v,mp4", {L"m4v", L"mp4"}},
        {L"avi,mkv", L"avi,mkv", {L"avi", L"mkv"}},
        {L"avi,,", L"avi,,", {L"avi", L"", L""}},
    };
    // One reader serves all the cases, so each text must fully replace the one before it.
    ScriptedReader reader(L"scripted", true);
    for (const Case& c : cases) {
        reader.setExtList(c.text);
        EXPECT_EQ(reader.extText(), c.stored);
        EXPECT_EQ(reader.getExtList(), c.extensions);
    }
}

// A reader that opens the file without the stream asked for hands it on to
// the next reader of the extension, and a file known to lack the stream is
// not opened again for each request (a movie without sound is asked for its
// sound on every frame).
TEST_F(InputServiceTest, AFileWithoutTheStreamAskedForIsHandedOnAndRemembered) {
    // A real movie without sound, asked for its sound again and again.
    const std::string silent =
        GeneratedMedia::instance().make("silent.mp4", "-f lavfi -i testsrc2=s=64x48:r=30:d=1 -c:v libx264 "
                                                      "-pix_fmt yuv420p");
    ASSERT_FALSE(silent.empty());
    // Stays in place to the end of the test, so the count below covers all the requests for the
    // silent movie, for sound and for video.
    LogCapture log;
    // Ten requests for the missing sound may cost one open; the other nine must be answered from
    // what was learnt.
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(service().getInputFile(wide(silent), 2));
    ASSERT_TRUE(service().getInputFile(wide(silent), 1));
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(service().getInputFile(wide(silent), 1));
    const auto opens = std::count_if(log.lines.begin(), log.lines.end(), [&](const LogCapture::Line& line) {
        // Matches the whole bracketed path, so opens of other files do not count.
        return line.message.find("open media file [" + silent + "]") != std::string::npos;
    });
    EXPECT_EQ(opens, 2) << "once for the sound it lacks, once for its video";

    auto* audioOnly = static_cast<ScriptedReader*>(service().registerPlugin(
        "ScriptedReader", [] { return std::make_shared<ScriptedReader>(L"audio only", false); }));
    ASSERT_NE(audioOnly, nullptr);
    audioOnly->setPriority(-1);
    service().updateExtTypeList();
    const std::wstring movie = wide(mediaFile("clip.mp4"));
    const auto video = service().getInputFile(movie, 1);
    ASSERT_TRUE(video) << "the next reader gives the video";
    EXPECT_EQ(video->plugin->name, L"Media Foundation file reader");
    // The scripted reader was tried first, gave a file without video and was passed over.
    EXPECT_EQ(audioOnly->opens, 1);

    // Only the audio-only reader claims m4v: its file has no video.
    const std::filesystem::path only = GeneratedMedia::instance().folder() / "sound.m4v";
    { std::ofstream(only) << "x"; }
    // The content does not matter, as the scripted reader never looks at it. Five requests may add
    // one open to the one made for the movie, hence 2 below.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(service().getInputFile(wide(only.string()), 1));
    EXPECT_EQ(audioOnly->opens, 2) << "the missing video is learnt once";
    EXPECT_TRUE(service().getInputFile(wide(only.string()), 2)) << "the audio still opens";
    // Taken after the audio request, so the check below does not depend on whether that request
    // opened the file again.
    const int afterAudio = audioOnly->opens;
    service().clearFileCache();
    EXPECT_FALSE(service().getInputFile(wide(only.string()), 1));
    EXPECT_EQ(audioOnly->opens, afterAudio + 1) << "a cleared cache looks again";
}

TEST_F(InputServiceTest, FiltersListEveryExtensionOfTheirTable) {
    struct Case {
        const std::wstring& filter;
        const wchar_t* title;
        std::vector<std::wstring> patterns;
    };
    const Case cases[] = {
        {service().imageFilter(), L"ImageFile", {L"*.png", L"*.jpg", L"*.bmp", L"*.gif"}},
        {service().audioFilter(), L"AudioFile", {L"*.avi", L"*.mp4", L"*.mpg", L"*.wav", L"*.mp3"}},
        {service().videoFilter(),
         L"VideoFile",
         {L"*.png", L"*.jpg", L"*.bmp", L"*.gif", L"*.avi", L"*.mp4", L"*.mpg", L"*.wav", L"*.mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.title));
        const std::wstring& f = c.filter;
        ASSERT_GE(f.size(), 2u);
        EXPECT_EQ(f.back(), L'\0');
        // One NUL ends the description and one ends the patterns, so the filter holds a single
        // pair.
        EXPECT_EQ(std::count(f.begin(), f.end(), L'\0'), 2);
        const std::wstring description = f.substr(0, f.find(L'\0'));
        // The 2 taken off are the two NULs. For "A (*.x)", NUL, "*.x", NUL the size is 12 and the
        // description 7, which leaves 12 - 7 - 2 = 3 characters of patterns.
        const std::wstring patterns = f.substr(description.size() + 1, f.size() - description.size() - 2);
        EXPECT_EQ(description, std::wstring(c.title) + L" (" + patterns + L")");
        size_t count = 0;
        for (const auto& p : c.patterns) {
            EXPECT_NE(patterns.find(p), std::wstring::npos) << System::wideToUtf8(p);
            ++count;
        }
        // Patterns are joined by semicolons, so four of them have three. Together with the search
        // above, this shows that nothing is listed beyond the expected ones.
        EXPECT_EQ(static_cast<size_t>(std::count(patterns.begin(), patterns.end(), L';')) + 1, count);
    }
}

// Holds the last text given to the error presenter while remember is installed.
std::wstring presented;
void remember(const std::wstring& text) { presented = text; }

TEST_F(InputServiceTest, AFailedRegistrationIsShownAndLeavesThePluginOut) {
    // The presenter is shared by the whole program, so the old one is kept and put back before the
    // checks that follow.
    const auto previous = System::setErrorPresenter(remember);
    const size_t before = service().plugins().size();
    // The exception thrown by the factory must not leave registerPlugin: the caller gets null and
    // the user gets the message.
    EXPECT_EQ(service().registerPlugin("BrokenReader",
                                       []() -> std::shared_ptr<Plugin::InputPlugin> {
                                           throw std::runtime_error("library missing");
                                       }),
              nullptr);
    System::setErrorPresenter(previous);
    EXPECT_EQ(service().plugins().size(), before);
    // Made of the name given at registration and the exception's own text, with an empty line
    // between them.
    EXPECT_EQ(presented, L"failed to register input plugin. [BrokenReader]\n\nlibrary missing");
}

}  // namespace
