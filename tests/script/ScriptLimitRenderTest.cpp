// A project's typed script (スクリプト制御) that the sandbox refuses or a limit
// stops, rendered for export: the frame ends, and the user is told once per
// object and cause, naming the object, the refused call or the limit, and
// the setting that lifts it.
#include <sys/stat.h>

#include <fstream>

#include "ScriptRenderFixture.h"
#include "core/HookScope.h"
#include "core/TextConvert.h"
#include "core/TranslateService.h"
#include "effect/NameTranslation.h"
#include "filters/FilterCatalog.h"
#include "support/ActiveLanguage.h"
#include "support/LogCapture.h"

namespace SourceTest {
namespace {

class ScriptLimitRenderTest : public ScriptRenderFixture {
protected:
    void TearDown() override {
        scripts.get()->setLimits({});
        ScriptRenderFixture::TearDown();
    }

    Effect::EffectService::Catalog& catalogue() override { return filters_; }

    // A project whose layer (from 1) holds a figure run through the typed script.
    bool loadScriptProject(int32_t layer, const std::string& script) {
        const std::filesystem::path file = root_ / "limits.vpj2";
        std::ofstream(file) << "[project]\nfile=\ndisplay.scene=0\n[scene.0]\nscene=0\nname=Root\n"
                            << "video.width=320\nvideo.height=180\nvideo.rate=30\nvideo.scale=1\naudio.rate=48000\n"
                            << "[0]\nlayer=" << layer - 1 << "\nframe=0,29\n[0.0]\neffect.name=図形\n"
                            << "[0.1]\neffect.name=スクリプト制御\nスクリプト=" << script
                            << "\n[0.2]\neffect.name=標準描画\n";
        return loadProject(wide(file));
    }

    // What was logged, for a failure's message.
    std::string logged() const {
        std::string text;
        for (const LogCapture::Line& line : log_.snapshot()) text += line.scope + ": " + line.message + "\n";
        return text;
    }

    Effect::FilterCatalog filters_;
    LogCapture log_;
};

TEST_F(ScriptLimitRenderTest, AStoppedOrRefusedScriptEndsItsFrameAndIsToldOncePerObjectAndCause) {
    const std::string pipe = (root_ / "pipe").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string huge = (root_ / "huge.png").string();
    writeFile(huge, pngDeclaring(12000, 12000));
    scripts.get()->setLimits({false, 1, 64});
    const std::wstring time = L"設定 > スクリプトの設定 > スクリプト実行時間の上限 [秒]";
    const std::wstring memory = L"設定 > スクリプトの設定 > スクリプトのメモリ上限 [MB]";
    const std::wstring trust = L"設定 > スクリプトの設定 > プロジェクト内のスクリプト : 全ての機能を許可する";
    struct Case {
        std::string script;
        const char* error;
        std::wstring setting;
    };
    const Case cases[] = {
        {"local s = string.rep('a', 20000) s:find('.-.-.-.-.-.-b')", "ran longer than 1 s and was stopped", time},
        {"local s = string.rep('a', 20000) s:gsub('(.-)(.-)(.-)(.-)b', '%1')", "ran longer than 1 s", time},
        {"jit.on() local i = 0 while true do i = i + 1 end", "ran longer than 1 s", time},
        {"local s = string.rep('x', 1048576) t = {} while true do t[#t + 1] = s .. #t end", "used more than 64 MB",
         memory},
        {"obj.load('figure', '四角形', 0xffffff, 200000)", "image of 200000 x 200000, larger than the device makes",
         L""},
        {"obj.load('figure', '四角形', 0xffffff, 6000)", "image of 6000 x 6000 (275 MB), more than the", memory},
        {"obj.setoption('drawtarget', 'tempbuffer', 9000, 9000)", "image of 9000 x 9000", memory},
        {"obj.load('plane', 16384, 16384)", "image of 16384 x 16384", memory},
        {"obj.load('image', '" + huge + "')", "image of 12000 x 12000", memory},
        {"obj.setfont('', 200) obj.load('text', string.rep('x', 400))", "larger than the device makes", L""},
        {"io.open('" + pipe + "'):read('*a')", "which is no regular file, is not allowed in a project's script", trust},
        {"os.execute('true')", "os.execute is not allowed in a project's script", trust},
        {"local proxy = newproxy(true)", "newproxy is not allowed in a project's script", trust},
    };
    int32_t layer = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ++layer;  // each case an object of its own
        ASSERT_TRUE(loadScriptProject(layer, c.script));
        posted.clear();
        render(0);
        render(0);  // told once
        ASSERT_EQ(posted.size(), 1u) << logged();
        const std::string told = System::wideToUtf8(posted[0]);
        EXPECT_NE(told.find(c.error), std::string::npos) << told;
        const std::wstring object = L"Root / レイヤー" + std::to_wstring(layer) + L" / フレーム0 [スクリプト制御]";
        EXPECT_NE(posted[0].find(object), std::wstring::npos) << told;
        if (!c.setting.empty()) EXPECT_NE(posted[0].find(c.setting), std::wstring::npos) << told;
        else EXPECT_EQ(posted[0].find(L"設定 >"), std::wstring::npos) << told;
    }
    // In another language the filter is named in it.
    {
        ActiveLanguage language("[Effect]\nスクリプト制御=Script control\n");
        // Effects' display names through the language's Effect table, as the program installs them.
        const System::HookScope names(Effect::setNameTranslator, [](const wchar_t* name) {
            return std::wstring(Translate::translated(Translate::TranslateService::Table::Effect, name));
        });
        ASSERT_TRUE(loadScriptProject(++layer, "os.execute('true')"));
        posted.clear();
        render(0);
        ASSERT_EQ(posted.size(), 1u) << logged();
        const std::wstring object = L"Root / レイヤー" + std::to_wstring(layer) + L" / フレーム0 [Script control]";
        EXPECT_NE(posted[0].find(object), std::wstring::npos) << System::wideToUtf8(posted[0]);
    }
    // A script that merely fails is left to the log.
    ASSERT_TRUE(loadScriptProject(++layer, "error('plain')"));
    posted.clear();
    render(0);
    EXPECT_TRUE(posted.empty());
}

}  // namespace
}  // namespace SourceTest
