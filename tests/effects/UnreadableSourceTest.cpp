// Image and figure sources whose file cannot be shown report it as a movie
// that cannot be read is reported, at every frame asked for, and the
// project's notices tell each file once, whether the render reported it
// before or after the project's scan.
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "edit/MediaNotices.h"
#include "effects/FigureLoad.h"
#include "effects/ImageLoad.h"
#include "effects/MovieLoad.h"
#include "effects/SourceFixture.h"
#include "plugin/InputService.h"

namespace SourceTest {
namespace {

class UnreadableSource : public SourceFixture {
protected:
    void TearDown() override {
        Plugin::InputService::setUnreadableNotifier(previous_);
        SourceFixture::TearDown();
    }
    // Every report goes to the notices; what they tell is kept.
    void listen() {
        previous_ = Plugin::InputService::setUnreadableNotifier(
            [this](const std::wstring& path, const std::wstring& cause, bool crashed) {
                std::lock_guard guard(mutex_);
                if (std::optional<std::wstring> notice = notices.unreadable(path, cause, crashed))
                    told.push_back(*notice);
            });
    }
    std::vector<std::wstring> takeTold() {
        std::lock_guard guard(mutex_);
        return std::exchange(told, {});
    }

    Edit::MediaNotices notices;
    std::vector<std::wstring> told;

private:
    std::mutex mutex_;
    Plugin::InputService::UnreadableNotifier previous_;
};

TEST_F(UnreadableSource, IsReportedAtEveryFrameAndToldOnceWhateverTheOrderOfRenderAndScan) {
    writePng(root_ / "seq001.png", solid(4, 4, 1, 2, 3));
    writeFile(root_ / "seq002.png", "not a picture");
    writeFile(root_ / "notes.png", "not a picture");
    writeFile(root_ / "notes.svg", "not a drawing");
    writeFile(root_ / "notes.mp4", "not a movie");
    struct Case {
        const char* name;
        const wchar_t* source;
        std::filesystem::path file;  // what the object names
        std::filesystem::path shown;  // the file it fails to show from frame 2 on
        bool sequence;
        const wchar_t* what;  // the notice's first line
    };
    const std::vector<Case> cases = {
        {"missing image", Effect::ImageLoad::kName, root_ / "gone.png", root_ / "gone.png", false,
         L"ファイルが見つかりません"},
        {"not a picture", Effect::ImageLoad::kName, root_ / "notes.png", root_ / "notes.png", false,
         L"ファイルを読み込めません"},
        {"sequence member", Effect::ImageLoad::kName, root_ / "seq001.png", root_ / "seq002.png", true,
         L"ファイルを読み込めません"},
        {"not a drawing", Effect::FigureLoad::kName, root_ / "notes.svg", root_ / "notes.svg", false,
         L"ファイルを読み込めません"},
        {"not a movie", Effect::MovieLoad::kName, root_ / "notes.mp4", root_ / "notes.mp4", false,
         L"ファイルを読み込めません"},
    };
    listen();
    for (const Case& c : cases) {
        for (const bool renderFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (renderFirst ? ", render before the scan" : ", scan first"));
            newScene(16, 16);
            auto object = add(c.source, 0, 0, 9);
            if (c.source == std::wstring(Effect::FigureLoad::kName)) {
                object->effects[0]->findItemByName(L"図形の種類")->fromString(c.file.string());
            } else if (c.source == std::wstring(Effect::MovieLoad::kName)) {
                object->effects[0]->findItemByName(L"ファイル")->fromString(c.file.string());
            } else {
                auto& image = dynamic_cast<Effect::ImageLoad&>(*object->effects[0]);
                image.file.path = wide(c.file);
                image.sequence.value = c.sequence;
            }
            (void)notices.scan(Edit::Project());  // the project before
            (void)takeTold();
            (void)Plugin::InputService::get()->takeUnreadable();
            std::vector<std::wstring> atScan;
            if (renderFirst) render(2);
            atScan = notices.scan(*project);
            for (int32_t frame = 2; frame < 5; ++frame) EXPECT_EQ(render(frame).text(8, 8), "0,0,0,0");
            // As an export started now would name it at its end.
            EXPECT_EQ(Plugin::InputService::get()->takeUnreadable(), std::vector<std::wstring>{wide(c.shown)});
            std::vector<std::wstring> all = atScan;
            for (const std::wstring& notice : takeTold()) all.push_back(notice);
            EXPECT_EQ(all.size(), 1u);
            if (all.size() != 1) continue;
            const std::wstring& notice = all[0];
            EXPECT_EQ(notice.rfind(c.what, 0), 0u) << System::wideToUtf8(notice);
            EXPECT_NE(notice.find(wide(c.shown)), std::wstring::npos) << System::wideToUtf8(notice);
            EXPECT_NE(notice.find(std::wstring(L"[") + c.source + L"]"), std::wstring::npos)
                << System::wideToUtf8(notice);
        }
    }
}

// A file no object of the project names (one merely browsed) is never told.
TEST_F(UnreadableSource, AFileTheProjectDoesNotNameIsNotTold) {
    newScene(16, 16);
    writeFile(root_ / "notes.png", "not a picture");
    listen();
    (void)notices.scan(*project);
    Plugin::InputService::get()->reportUnreadable(wide(root_ / "notes.png"));
    EXPECT_TRUE(takeTold().empty());
    EXPECT_TRUE(notices.scan(*project).empty());
}

}  // namespace
}  // namespace SourceTest
