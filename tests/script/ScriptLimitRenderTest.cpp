// A project's typed script (スクリプト制御) that the sandbox refuses or a limit
// stops, rendered for export: the frame ends, and the user is told once per
// object and cause, naming the object, the refused call or the limit, and
// the setting that lifts it.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>

#include "ScriptRenderFixture.h"
#include "core/HookScope.h"
#include "core/TextConvert.h"
#include "core/TranslateService.h"
#include "effect/NameTranslation.h"
#include "effects/FigureLoad.h"
#include "filters/FilterCatalog.h"
#include "render/RenderVideoWorker.h"
#include "script/LuaStateGuard.h"
#include "script/ScriptFilter.h"
#include "support/ActiveLanguage.h"
#include "support/LogCapture.h"

namespace SourceTest {
namespace {

// The limits' clock standing still for as long as it lives: a case of the
// memory cap is not stopped for its time instead, as copies of a megabyte
// each may take past a second on a busy machine.
class StillClock {
public:
    StillClock() { Plugin::LuaStateGuard::setClock(&at); }
    ~StillClock() { Plugin::LuaStateGuard::setClock(nullptr); }
    StillClock(const StillClock&) = delete;
    StillClock& operator=(const StillClock&) = delete;

private:
    static std::chrono::steady_clock::time_point at() {
        static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        return start;
    }
};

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
    // What is drawn in its place: without a stopped script from now on, as a
    // failed run for a refused one.
    const std::wstring leftOut = L"このスクリプトを除いて描画します。";
    const std::wstring failing = L"スクリプトが失敗した時と同じく描画します";
    const std::wstring overTime = L"実行時間の上限を超えました";
    const std::wstring overCap = L"メモリの上限を超える画像を求めました";
    const std::wstring overDevice = L"画像サイズの上限を超える画像を求めました";
    const std::wstring refused = L"許可されていない機能を呼びました : ";
    struct Case {
        std::string script;
        std::wstring cause;  // in the UI's language, then the call a refusal names
        std::wstring setting;
        std::wstring instead;
    };
    const Case cases[] = {
        {"local s = string.rep('a', 20000) s:find('.-.-.-.-.-.-b')", overTime, time, leftOut},
        {"local s = string.rep('a', 20000) s:gsub('(.-)(.-)(.-)(.-)b', '%1')", overTime, time, leftOut},
        {"jit.on() local i = 0 while true do i = i + 1 end", overTime, time, leftOut},
        {"local s = string.rep('x', 1048576) t = {} while true do t[#t + 1] = s .. #t end",
         L"メモリの上限を超えました", memory, leftOut},
        {"obj.load('figure', '四角形', 0xffffff, 200000)", overDevice, L"", failing},
        {"obj.load('figure', '四角形', 0xffffff, 6000)", overCap, memory, leftOut},
        {"obj.setoption('drawtarget', 'tempbuffer', 9000, 9000)", overCap, memory, leftOut},
        {"obj.load('plane', 16384, 16384)", overCap, memory, leftOut},
        {"obj.load('image', '" + huge + "')", overCap, memory, leftOut},
        {"obj.setfont('', 200) obj.load('text', string.rep('x', 400))", overDevice, L"", failing},
        {"io.open('" + pipe + "'):read('*a')", refused + L"reading " + System::utf8ToWide(pipe), trust, failing},
        {"os.execute('true')", refused + L"os.execute", trust, failing},
        {"local proxy = newproxy(true)", refused + L"newproxy", trust, failing},
    };
    int32_t layer = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ++layer;  // each case an object of its own
        ASSERT_TRUE(loadScriptProject(layer, c.script));
        posted.clear();
        std::optional<StillClock> still;
        if (c.cause == L"メモリの上限を超えました") still.emplace();
        render(0);
        render(0);  // told once
        still.reset();
        ASSERT_EQ(posted.size(), 1u) << logged();
        const std::string told = System::wideToUtf8(posted[0]);
        EXPECT_EQ(posted[0].find(L"スクリプトを止めました\n\n" + c.cause), 0u) << told;
        const std::wstring object = L"Root / レイヤー" + std::to_wstring(layer) + L" / フレーム0 [スクリプト制御]";
        EXPECT_NE(posted[0].find(object), std::wstring::npos) << told;
        if (!c.setting.empty()) EXPECT_NE(posted[0].find(c.setting), std::wstring::npos) << told;
        else EXPECT_EQ(posted[0].find(L"設定 >"), std::wstring::npos) << told;
        EXPECT_NE(posted[0].find(c.instead), std::wstring::npos) << told;
        // A refusal names the script's line.
        if (c.instead == failing && c.setting == trust)
            EXPECT_NE(posted[0].find(L"スクリプトの行 : 1\n"), std::wstring::npos) << told;
    }
    // In English every word of the box is English, the filter named in it.
    {
        ActiveLanguage language(readFile(data("../../../data/Language/English.vln2")));
        // Effects' display names through the language's Effect table, as the program installs them.
        const System::HookScope names(Effect::setNameTranslator, [](const wchar_t* name) {
            return std::wstring(Translate::translated(Translate::TranslateService::Table::Effect, name));
        });
        // Each with the log's line that names the script, or none.
        const std::pair<const char*, const char*> english[] = {
            {"while true do end", "script 'Script control' ran longer than 1 s and was stopped"},
            {"os.execute('true')", nullptr},
            {"obj.load('figure', '四角形', 0xffffff, 6000)", "script 'Script control' asked for an image of 6000 x 6000"},
            {"obj.load('figure', '四角形', 0xffffff, 200000)",
             "script 'Script control' asked for an image of 200000 x 200000, larger than"},
        };
        for (const auto& [script, logLine] : english) {
            SCOPED_TRACE(script);
            const size_t before = log_.snapshot().size();
            ASSERT_TRUE(loadScriptProject(++layer, script));
            posted.clear();
            render(0);
            ASSERT_EQ(posted.size(), 1u) << logged();
            const std::wstring object = L"Root / Layer" + std::to_wstring(layer) + L" / Frame0 [Script control]";
            EXPECT_NE(posted[0].find(object), std::wstring::npos) << System::wideToUtf8(posted[0]);
            const auto japanese = [](wchar_t c) { return (c >= 0x3040 && c <= 0x30ff) || (c >= 0x4e00 && c <= 0x9fff); };
            EXPECT_TRUE(std::none_of(posted[0].begin(), posted[0].end(), japanese))
                << System::wideToUtf8(posted[0]);
            // So does the log's line of the stop or the refused image.
            if (logLine == nullptr) continue;
            std::string since;
            const std::vector<LogCapture::Line> lines = log_.snapshot();
            for (size_t i = before; i < lines.size(); ++i) since += lines[i].message + "\n";
            EXPECT_NE(since.find(logLine), std::string::npos) << since;
        }
    }
    // A script that merely fails is left to the log.
    ASSERT_TRUE(loadScriptProject(++layer, "error('plain')"));
    posted.clear();
    render(0);
    EXPECT_TRUE(posted.empty());
}

// An installed script (a filter script file) told as a project's is: the
// engine's refusal of a hook function, and a stop, each with the script's
// file and its line there, on either engine (a script of a file of several
// counted from the file's first line).
TEST_F(ScriptLimitRenderTest, AnInstalledScriptsRefusalOrStopIsToldWithItsFileAndLine) {
    scripts.get()->setLimits({false, 1, 64});
    struct Case {
        const char* engine;
        const char* script;
        std::wstring cause;
        const wchar_t* instead;
        const wchar_t* file;
        int32_t firstLine;
        const wchar_t* line;  // as the box tells it
    };
    const wchar_t* failing = L"スクリプトが失敗した時と同じく";
    const wchar_t* leftOut = L"このスクリプトを除いて描画します。";
    const std::wstring refused = L"このエンジンでは使えない機能を呼びました : debug.sethook with a hook function";
    const std::wstring overTime = L"実行時間の上限を超えました";
    const char* hook = "local n = 0\nlocal m = 1\ndebug.sethook(function() n = n + 1 end, 'l')";
    const char* loop = "local n = 0\nlocal m = 1\nwhile true do n = n + m end";
    const Case cases[] = {
        {"luaJIT", hook, refused, failing, L"installed.anm2", 1, L"installed.anm2:3"},
        {"lua", loop, overTime, leftOut, L"installed.anm", 1, L"installed.anm:3"},
        {"luaJIT", loop, overTime, leftOut, L"installed.anm2", 1, L"installed.anm2:3"},
        {"lua", loop, overTime, leftOut, L"@several.anm", 4, L"@several.anm:6"},
        {"luaJIT", loop, overTime, leftOut, L"@several.anm2", 4, L"@several.anm2:6"},
    };
    int32_t layer = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.engine) + ": " + c.script);
        newScene(64, 64);
        auto object = add(Effect::FigureLoad::kName, layer++, 0, 29);
        auto effect = scriptEffect<Effect::ScriptFilter>(L"installed", c.script, c.engine);
        effect->commonResource().file = c.file;
        effect->commonResource().firstLine = c.firstLine;
        object->effects.push_back(effect);
        scene->update();
        posted.clear();
        render(0);
        ASSERT_EQ(posted.size(), 1u) << logged();
        const std::string told = System::wideToUtf8(posted[0]);
        EXPECT_EQ(posted[0].find(L"スクリプトを止めました\n\n" + c.cause + L"\nスクリプトの行 : " + c.line + L"\n"), 0u)
            << told;
        EXPECT_NE(posted[0].find(L"レイヤー" + std::to_wstring(layer) + L" / フレーム0 [installed]"), std::wstring::npos)
            << told;
        EXPECT_NE(posted[0].find(c.instead), std::wstring::npos) << told;
    }
}

// A finalizer one installed script left that never ends is that script's:
// the run of another script that collects its object goes on, and the
// finalizer runs, and is stopped, in a run of its own script, which is told
// and left out; the other script draws on every frame. The finalizer may be
// a proxy's, one set in the files' shared metatable through the registry, or
// one given to ffi.gc or ffi.metatype; the object may be kept until the
// script's next run lets it go, or let go of and collected at once.
TEST_F(ScriptLimitRenderTest, AFinalizerThatNeverEndsIsBlamedOnTheScriptThatSetIt) {
    scripts.get()->setLimits({false, 1, 64});
    const std::string loop = "function() while true do end end";
    const std::string files = "debug.getregistry()['FILE*'].__gc = " + loop + "\n";
    const std::string ffi = "local ffi = require('ffi')\n";
    struct Case {
        const char* engine;
        std::string keeper;
    };
    const Case cases[] = {
        {"lua", "kept = newproxy(true)\ngetmetatable(kept).__gc = " + loop},
        {"luaJIT", "kept = newproxy(true)\ngetmetatable(kept).__gc = " + loop},
        {"lua", files + "kept = io.open('/dev/null')"},
        {"luaJIT", files + "kept = io.open('/dev/null')"},
        {"lua", files + "local f = io.open('/dev/null') f = nil collectgarbage()"},
        {"luaJIT", files + "local f = io.open('/dev/null') f = nil collectgarbage()"},
        {"luaJIT", ffi + "kept = ffi.gc(ffi.new('int[1]'), " + loop + ")"},
        {"luaJIT", ffi + "local p = ffi.gc(ffi.new('int[1]'), " + loop + ") p = nil collectgarbage()"},
        {"luaJIT", ffi + "if not looping then\nffi.cdef('struct looping { int n; };')\n"
                         "looping = ffi.metatype('struct looping', {__gc = " + loop + "})\nend\n"
                         "kept = ffi.new(looping)"},
    };
    int32_t number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.engine) + ": " + c.keeper);
        // Each case's scripts named apart: the user is told once per object and cause.
        const std::wstring keeperName = L"keeper" + std::to_wstring(++number);
        const std::wstring collectorName = L"collector" + std::to_wstring(number);
        newScene(64, 64);
        auto keeper = add(Effect::FigureLoad::kName, 0, 0, 29);
        keeper->effects.push_back(scriptEffect<Effect::ScriptFilter>(keeperName.c_str(), c.keeper, c.engine));
        auto collector = add(Effect::FigureLoad::kName, 1, 0, 29);
        collector->effects.push_back(scriptEffect<Effect::ScriptFilter>(
            collectorName.c_str(),
            "collectgarbage()\nobj.load('text', 'innocent ' .. obj.frame)\ndebug_print('collector ' .. obj.frame)",
            c.engine));
        scene->update();
        posted.clear();
        (void)Render::RenderVideoWorker::takeGivenUp();
        const size_t before = log_.snapshot().size();
        for (int32_t frame = 0; frame < 4; ++frame) render(frame);
        std::string printed;
        const std::vector<LogCapture::Line> lines = log_.snapshot();
        for (size_t i = before; i < lines.size(); ++i)
            if (lines[i].message.rfind("collector ", 0) == 0) printed += lines[i].message + ";";
        EXPECT_EQ(printed, "collector 0;collector 1;collector 2;collector 3;") << logged();
        EXPECT_TRUE(Render::RenderVideoWorker::takeGivenUp().empty()) << logged();
        ASSERT_EQ(posted.size(), 1u) << logged();
        const std::string told = System::wideToUtf8(posted[0]);
        EXPECT_EQ(posted[0].find(L"スクリプトを止めました\n\n実行時間の上限を超えました"), 0u) << told;
        EXPECT_NE(posted[0].find(L"レイヤー1 / フレーム0 [" + keeperName + L"]"), std::wstring::npos) << told;
        EXPECT_EQ(posted[0].find(collectorName), std::wstring::npos) << told;
    }
}

// A finalizer no hook reaches (a read that blocks), left by an installed
// script in a state kept for the next project: the close of that state at
// the next project's first run is given up past the deadline, and told in a
// box as a run's is, naming the script; the next project is drawn.
TEST_F(ScriptLimitRenderTest, AStatesCloseGivenUpIsToldNamingTheScriptsThatRanInIt) {
    scripts.get()->setLimits({false, 1, 64});
    const std::string pipe = (root_ / "never-written").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const char* engine : kEngines) {
        SCOPED_TRACE(engine);
        const std::wstring leaverName = L"leaver-" + System::utf8ToWide(engine);
        newScene(64, 64);
        add(Effect::FigureLoad::kName, 0, 0, 29)
            ->effects.push_back(scriptEffect<Effect::ScriptFilter>(
                leaverName.c_str(),
                "kept = newproxy(true) getmetatable(kept).__gc = function() io.open('" + pipe + "'):read('*a') end",
                engine));
        scene->update();
        posted.clear();
        render(0);
        ASSERT_TRUE(posted.empty()) << logged();
        project->clear();  // the next project
        newScene(64, 64);
        add(Effect::FigureLoad::kName, 0, 0, 29)
            ->effects.push_back(scriptEffect<Effect::ScriptFilter>(L"next", "debug_print('next drawn')", engine));
        scene->update();
        const size_t before = log_.snapshot().size();
        render(0);
        ASSERT_EQ(posted.size(), 1u) << logged();
        const std::string told = System::wideToUtf8(posted[0]);
        EXPECT_EQ(posted[0].find(L"スクリプトを打ち切りました\n\n"), 0u) << told;
        EXPECT_NE(posted[0].find(L"[" + leaverName + L"]"), std::wstring::npos) << told;
        EXPECT_NE(posted[0].find(L"スクリプト実行時間の上限 [秒]"), std::wstring::npos) << told;
        bool drawn = false;
        const std::vector<LogCapture::Line> lines = log_.snapshot();
        for (size_t i = before; i < lines.size(); ++i) drawn = drawn || lines[i].message == "next drawn";
        EXPECT_TRUE(drawn) << logged();
    }
}

// A run that no hook reaches (a finalizer the engine calls with every hook
// off, a read that blocks) is given up past its deadline however many
// objects follow it in the frame: the frame is drawn, the user told once,
// and the next frame is drawn at once without the script. The per-object
// queue holds fewer tasks than the objects that follow.
TEST_F(ScriptLimitRenderTest, ARunNoHookReachesIsGivenUpHoweverManyObjectsFollowIt) {
    scripts.get()->setLimits({false, 1, 64});
    const std::string pipe = (root_ / "blocking").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string read = "io.open('" + pipe + "'):read('*a')";
    // A finalizer runs where the limits reach it, but a read there blocks all the same.
    const std::string finalizer = "local p = newproxy(true) getmetatable(p).__gc = function() " + read +
                                  " end p = nil collectgarbage()";
    struct Case {
        const char* engine;
        const std::string& script;
        int32_t following;  // plain figures on the layers above
    };
    const Case cases[] = {
        {"lua", read, 10},       {"luaJIT", read, 10},      {"lua", read, 30},     {"luaJIT", read, 30},
        {"lua", finalizer, 10},  {"luaJIT", finalizer, 30},
    };
    int32_t number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.engine) + ", " + std::to_string(c.following) + " objects: " + c.script);
        // Each case's script named apart: the user is told once per object and cause.
        const std::wstring name = L"stuck" + std::to_wstring(++number);
        newScene(64, 64);
        auto stuck = add(Effect::FigureLoad::kName, 0, 0, 29);
        stuck->effects.push_back(scriptEffect<Effect::ScriptFilter>(name.c_str(), c.script, c.engine));
        for (int32_t layer = 1; layer <= c.following; ++layer) add(Effect::FigureLoad::kName, layer, 0, 29);
        scene->update();
        posted.clear();
        (void)Render::RenderVideoWorker::takeGivenUp();
        const Picture first = render(0);
        EXPECT_EQ(first.width, 64u);
        const std::vector<std::wstring> givenUp = Render::RenderVideoWorker::takeGivenUp();
        ASSERT_EQ(givenUp.size(), 1u) << logged();
        EXPECT_NE(givenUp[0].find(L"[" + name + L"]"), std::wstring::npos) << System::wideToUtf8(givenUp[0]);
        ASSERT_EQ(posted.size(), 1u) << logged();
        EXPECT_EQ(posted[0].find(L"スクリプトを打ち切りました"), 0u) << System::wideToUtf8(posted[0]);
        // The figures are drawn, and the next frame without the script.
        EXPECT_EQ(render(1).bgra, first.bgra);
        EXPECT_TRUE(Render::RenderVideoWorker::takeGivenUp().empty());
        EXPECT_EQ(posted.size(), 1u);
    }
}

}  // namespace
}  // namespace SourceTest
