#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/StopRequest.h"
#include "core/WorkerThread.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "platform/os/ThreadParking.h"
#include "script/LuaInstance.h"
#include "script/LuaModule.h"
#include "script/LuaStateGuard.h"
#include "script/ScriptLimits.h"
#include "script/ScriptTestSupport.h"
#include "support/LogCapture.h"

namespace {

// Runs that would never end, or never stop growing, on each engine.
class ScriptRunLimitsTest : public testing::TestWithParam<EngineKind> {
protected:
    void TearDown() override { Plugin::ScriptLimits::set({}); }
    static void limits(int32_t seconds, int32_t megabytes) { Plugin::ScriptLimits::set({false, seconds, megabytes}); }

    std::shared_ptr<Plugin::LuaBase> engine = GetParam().make(nullptr);
    MovementRun movement;
    LogCapture log;
};

// The clock of the limits past every deadline after the first read (the
// start of a run), for as long as it lives.
class ClockPastTheLimit {
public:
    ClockPastTheLimit() {
        reads_ = 0;
        Plugin::LuaStateGuard::setClock(&now);
    }
    ~ClockPastTheLimit() { Plugin::LuaStateGuard::setClock(nullptr); }
    // The next read starts a run again.
    void restart() { reads_ = 0; }

private:
    static std::chrono::steady_clock::time_point now() {
        return std::chrono::steady_clock::now() + (reads_++ == 0 ? std::chrono::hours(0) : std::chrono::hours(1));
    }
    static inline std::atomic<int> reads_{0};
};

// Makes way for another project: each state made before is closed at its next use.
void openAnotherProject() { Edit::Project().clear(); }

std::string movementError(MovementRun& run, Plugin::ScriptPlugin& engine, const std::string& text) {
    try {
        run.run(engine, text);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

TEST_P(ScriptRunLimitsTest, ARunLongerThanTheLimitIsStoppedWithAnErrorNamingTheScript) {
    limits(1, 0);
    const char* loops[] = {
        "while true do end",
        // The script's own pcall does not keep it going.
        "while true do pcall(function() while true do end end) end",
        "local f = coroutine.wrap(function() while true do pcall(function() while true do end end) end end) f()",
        "local t = {} for i = 1, 1e12 do t[i % 8] = i end",
    };
    for (const char* loop : loops) {
        SCOPED_TRACE(loop);
        for (const bool fromProject : {true, false}) {
            const std::string thrown =
                runEffectText(*engine, std::string("local a = 1\n") + loop, fromProject, L"走る");
            EXPECT_NE(thrown.find("script '走る' ran longer than 1 s and was stopped"), std::string::npos) << thrown;
            EXPECT_EQ(engine->depth(), 0);
        }
    }
    const std::string thrown = movementError(movement, *engine, "while true do end");
    EXPECT_NE(thrown.find("script 'test' ran longer than 1 s"), std::string::npos) << thrown;
    // The error names the line it stopped at.
    EXPECT_NE(runEffectText(*engine, "local a = 1\nwhile true do end", true).find(":2: script 'project'"),
              std::string::npos);

    // The next run has its own time, and the states go on.
    EXPECT_EQ(runEffectText(*engine, "local x = 0 for i = 1, 1000 do x = x + i end", true), "");
    EXPECT_EQ(movement.run(*engine, "return 7"), 7.0);
}

// Every message of a run, stopped or failed, names the script's own file
// and line on either engine: an installed script its file's name and the
// line of the file (a script of a file of several counted from the file's
// first line), a project's text its object and setting as the boxes name
// them, the scene left out where the engines would cut the name. The log
// quotes the script's lines around the error.
TEST_P(ScriptRunLimitsTest, EveryMessageNamesTheScriptsFileAndLine) {
    limits(1, 0);
    Edit::Scene scene(0, 0);
    Render::RenderContext context;
    context.scene = &scene;
    context.object = scene.createObject(1, 10, 40);
    const std::string kStopped = "script 'スクリプト制御' ran longer than 1 s and was stopped";
    struct Case {
        const wchar_t* file;  // none: a project's typed text
        int32_t firstLine;
        const wchar_t* scene;
        const char* script;
        std::string begins;  // what the thrown message begins with
        const char* quoted;  // in the log
    };
    const Case cases[] = {
        {L"wave.anm2", 1, L"S", "local a = 1\nerror('boom')", "wave.anm2:2: boom",
         "\r\n> local a = 1\r\n> error('boom')"},
        {L"@fx.anm2", 5, L"S", "local a = 1\nlocal b = nil + 1", "@fx.anm2:6: attempt to perform arithmetic",
         "\r\n> local a = 1\r\n> local b = nil + 1"},
        {L"@fx.anm2", 5, L"S", "local a = 1\nlocal = 2", "@fx.anm2:6: ", "\r\n> local = 2"},
        {L"wave.anm2", 1, L"S", "local n = 0\nwhile true do n = n + 1 end", "wave.anm2:2: " + kStopped,
         "\r\n> while true do n = n + 1 end"},
        {L"@fx.anm2", 3, L"S", "local n = 0\nlocal m = 1\nwhile true do n = n + m end", "@fx.anm2:5: " + kStopped,
         "\r\n> while true do n = n + m end"},
        // Found as the library allocates, and inside the program's own
        // debug.sethook: the script's line all the same.
        {L"rep.anm2", 1, L"S", "local n = 0\nwhile true do local s = string.rep('x', 1048576) end",
         "rep.anm2:2: " + kStopped, "\r\n> while true do local s = string.rep('x', 1048576) end"},
        {L"hook.anm", 1, L"S", "local n = 0\nwhile true do debug.sethook() end", "hook.anm:2: " + kStopped,
         "\r\n> while true do debug.sethook() end"},
        {nullptr, 1, L"S", "local a = 1\nerror('boom')", "S / レイヤー2 / フレーム10 [スクリプト制御]:2: boom",
         "\r\n> error('boom')"},
        {nullptr, 1, L"Scene", "local a = 1\nerror('boom')", "レイヤー2 / フレーム10 [スクリプト制御]:2: boom",
         "\r\n> error('boom')"},
        {nullptr, 1, L"S", "local n = 0\nwhile true do n = n + 1 end",
         "S / レイヤー2 / フレーム10 [スクリプト制御]:2: " + kStopped, "\r\n> while true do n = n + 1 end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        scene.name = c.scene;
        TextScriptEffect effect(L"スクリプト制御", c.file == nullptr);
        if (c.file != nullptr) effect.commonResource().file = c.file;
        effect.commonResource().firstLine = c.firstLine;
        const size_t before = log.snapshot().size();
        std::string thrown;
        try {
            engine->createEffectInstance(effect, context)->executeEffect(c.script);
        } catch (const std::exception& e) {
            thrown = e.what();
        }
        EXPECT_EQ(thrown.rfind(c.begins, 0), 0u) << thrown;
        bool quoted = false;
        const std::vector<LogCapture::Line> lines = log.snapshot();
        for (size_t i = before; i < lines.size(); ++i)
            quoted = quoted || (lines[i].level == "SCRIPT" && lines[i].message.find(c.quoted) != std::string::npos);
        EXPECT_TRUE(quoted) << "not quoted: " << c.quoted;
    }
    // A movement of a file of several.
    Effect::ScriptMovement moved(L"test", "local a = 1\nreturn nil + 1");
    moved.file = L"@moves.tra2";
    moved.firstLine = 3;
    std::string thrown;
    try {
        (void)engine->executeMovement(moved, movement.item, movement.position, movement.context);
    } catch (const std::exception& e) {
        thrown = e.what();
    }
    EXPECT_EQ(thrown.rfind("@moves.tra2:4: attempt to perform arithmetic", 0), 0u) << thrown;
}

TEST_P(ScriptRunLimitsTest, AStopRequestEndsTheRunningScriptAtOnce) {
    // A time limit far beyond the waits below: only the stop request ends the loop.
    limits(120, 0);
    // The script says when it runs.
    std::promise<void> started;
    std::once_flag once;
    struct RestoreLog {
        ~RestoreLog() { System::Log::setHandler(System::Log::defaultHandler); }
    } restoreLog;
    System::Log::setHandler([&](const System::Log::Type&, const char*, const char* message) {
        if (std::string(message) == "looping") std::call_once(once, [&] { started.set_value(); });
    });
    auto run = std::async(std::launch::async, [&] {
        return runEffectText(*engine, "debug_print('looping') while true do end", true, L"loop");
    });
    ASSERT_EQ(started.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "the script did not start";
    System::StopRequest::raise();
    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the script was not stopped";
    EXPECT_NE(run.get().find("script 'loop' was stopped"), std::string::npos);

    // A raised request stops only what ran then; a hold stops every run while it lasts.
    EXPECT_EQ(runEffectText(*engine, "local x = 0 for i = 1, 100000 do x = x + i end", true), "");
    {
        System::StopRequest::Hold hold;
        EXPECT_NE(runEffectText(*engine, "while true do end", false).find("script 'project' was stopped"),
                  std::string::npos);
    }
    EXPECT_EQ(runEffectText(*engine, "local x = 0 for i = 1, 100000 do x = x + i end", false), "");
}

TEST_P(ScriptRunLimitsTest, AScriptPastTheMemoryCapIsStoppedAndItsStateMadeAgain) {
    limits(0, 16);
    const char* growers[] = {
        "grown = {} while true do grown[#grown + 1] = string.rep('x', 1000) .. #grown end",
        "local s = string.rep('x', 64 * 1024 * 1024)",
        // A script that catches the memory error is stopped all the same.
        "grown = {} while true do pcall(function() while true do grown[#grown + 1] = {} end end) end",
    };
    for (const char* grower : growers) {
        SCOPED_TRACE(grower);
        for (const bool fromProject : {true, false}) {
            const std::string thrown = runEffectText(*engine, grower, fromProject, L"増える");
            EXPECT_NE(thrown.find("script '増える' used more than 16 MB and was stopped"), std::string::npos) << thrown;
            EXPECT_EQ(engine->depth(), 0);
        }
        // What the script kept went with its state.
        EXPECT_EQ(runEffectText(*engine, "assert(grown == nil) assert(collectgarbage('count') < 4096)", false), "");
    }
    EXPECT_NE(movementError(movement, *engine, "local s = string.rep('x', 64 * 1024 * 1024) return 1")
                  .find("used more than 16 MB"),
              std::string::npos);
    EXPECT_EQ(movement.run(*engine, "return 7"), 7.0);
}

TEST_P(ScriptRunLimitsTest, ALibraryCallThatRunsOnIsStoppedWithTheRun) {
    limits(1, 0);
    // Each backtracks or compares for minutes inside one call of the string library.
    const char* calls[] = {
        "string.find(s, '.-.-.-.-.-.-.-b')",
        "s:match('(.-)(.-)(.-)(.-)(.-)(.-)b')",
        "for w in s:gmatch('.-.-.-.-.-.-b') do end",
        "s:gsub('.-.-.-.-.-.-b', 'x')",
        "s:find('a*a*a*a*a*a*b')",
        // Some 5e11 bytes compared: minutes on any machine. The strings are
        // no longer than that needs: made inside the run, under its time,
        // a slow making would see the stop come before the call.
        "string.rep('a', 1500000):find(string.rep('a', 750000) .. 'b', 1, true)",
        // The script's own pcall does not keep it going.
        "while true do pcall(string.find, s, '.-.-.-.-.-.-b') end",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        for (const bool fromProject : {true, false}) {
            const std::string thrown =
                runEffectText(*engine, std::string("local s = string.rep('a', 20000)\n") + call, fromProject, L"探す");
            EXPECT_NE(thrown.find("script '探す' ran longer than 1 s and was stopped"), std::string::npos) << thrown;
            // The error names the script's line that called the library.
            EXPECT_NE(thrown.find(":2: "), std::string::npos) << thrown;
            EXPECT_EQ(engine->depth(), 0);
        }
    }
    // A stop request ends such a call as well.
    limits(0, 0);
    {
        System::StopRequest::Hold hold;
        EXPECT_NE(runEffectText(*engine, "string.rep('a', 20000):find('.-.-.-.-.-.-b')", true)
                      .find("script 'project' was stopped"),
                  std::string::npos);
    }
    EXPECT_EQ(runEffectText(*engine, "assert(('abc'):find('b') == 2)", true), "");
    // Repeating nothing is nothing, at once; a repeat keeps its result.
    EXPECT_EQ(runEffectText(*engine,
                            "assert(string.rep('', 1e15) == '') assert(('ab'):rep(3) == 'ababab')\n"
                            "assert(('a'):rep(0) == '' and ('a'):rep(-1) == '')",
                            true),
              "");
}

// A run that spends its time inside the engine's library (strings repeated,
// joined, changed; the collector) runs fewer instructions than the hook's
// interval, yet is stopped once past its time: what it allocates counts.
// The clock is past the limit from the first look on.
TEST_P(ScriptRunLimitsTest, WorkInsideTheLibraryCountsTowardTheTime) {
    limits(1, 0);
    const char* loops[] = {
        "local t = {} for i = 1, 64 do t[i] = string.rep('x', 1000000) end",
        "local s = 'x' for i = 1, 26 do s = s .. s end",
        "local t = {} for i = 1, 64 do t[i] = ('x'):rep(1000000):upper() end",
        "local t = {} for i = 1, 100 do t[i] = ('y'):rep(100000) end local s = table.concat(t) .. table.concat(t)",
        // The script's own pcall does not keep it going.
        "for i = 1, 64 do pcall(string.rep, 'x', 1000000) end for i = 1, 1e9 do end",
    };
    ClockPastTheLimit clock;
    for (const char* loop : loops) {
        SCOPED_TRACE(loop);
        for (const bool fromProject : {true, false}) {
            clock.restart();
            const std::string thrown = runEffectText(*engine, loop, fromProject, L"重い");
            EXPECT_NE(thrown.find("script '重い' ran longer than 1 s and was stopped"), std::string::npos) << thrown;
            EXPECT_EQ(engine->depth(), 0);
        }
    }
    clock.restart();
    EXPECT_NE(movementError(movement, *engine, "local s = 'x' for i = 1, 26 do s = s .. s end return 1")
                  .find("ran longer than 1 s"),
              std::string::npos);
}

// The engines call a finalizer with every hook off. An installed script's
// proxy finalizer runs as part of the script's run, where the limits reach
// it: after collectgarbage(), at the end of the run, and when the state
// closes (the next use after another project is opened, or the close of the
// engines), for what the script kept. Finalizers still run with their
// object, and the other fields of a proxy's metatable work as ever.
TEST_P(ScriptRunLimitsTest, AFinalizerThatNeverEndsIsStoppedWithItsRun) {
    limits(1, 0);
    const std::string kStopped = "script '後始末' ran longer than 1 s and was stopped";
    const std::string kLoop = "function() while true do end end";
    struct Case {
        std::string script;
        std::string error;  // empty: the run goes through
    };
    const Case cases[] = {
        {"local p = newproxy(true) getmetatable(p).__gc = " + kLoop + " p = nil collectgarbage()", kStopped},
        // Proxies that share a metatable: the first finalized never ends.
        {"local a = newproxy(true) getmetatable(a).__gc = function() n = (n or 0) + 1 while n == 1 do end end "
         "local b = newproxy(a) a = nil b = nil collectgarbage() collectgarbage()",
         kStopped},
        {"local p = newproxy(true) debug.getmetatable(p).__gc = " + kLoop + " p = nil collectgarbage('collect')",
         kStopped},
        {"local p = newproxy(true) getmetatable(p).__gc = function() error('finalizer failed') end p = nil "
         "collectgarbage()",
         "finalizer failed"},
        {"debug.setmetatable(newproxy(), {__gc = " + kLoop + "})",
         "debug.setmetatable on a userdata is not allowed"},
        {"getmetatable(io.stdout).__gc = " + kLoop, "attempt to index"},
        {"local p = newproxy(true) local seen getmetatable(p).__gc = function(o) seen = tostring(o) end\n"
         "local id = tostring(p) p = nil collectgarbage() assert(seen == id, tostring(seen))",
         ""},
        {"local p = newproxy(true) local m = getmetatable(p)\n"
         "m.__index = function(_, k) return k .. '!' end m.__len = function() return 7 end\n"
         "m.__tostring = function() return 'proxy' end local q = newproxy(p)\n"
         "assert(p.x == 'x!' and #p == 7 and tostring(q) == 'proxy' and getmetatable(q) == m)\n"
         "m.__metatable = 'kept' assert(getmetatable(p) == 'kept')",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string thrown = runEffectText(*engine, c.script, false, L"後始末");
        if (c.error.empty())
            EXPECT_EQ(thrown, "");
        else
            EXPECT_NE(thrown.find(c.error), std::string::npos) << thrown;
        EXPECT_EQ(engine->depth(), 0);
        EXPECT_EQ(runEffectText(*engine, "mes('after')", false), "");
    }
    // Kept until the state closes: closed at its next use after another
    // project is opened, and when the engines close.
    const std::string kept = "kept = newproxy(true) getmetatable(kept).__gc = " + kLoop;
    const auto toldStopped = [&] {
        size_t count = 0;
        for (const LogCapture::Line& line : log.snapshot())
            count += line.message.starts_with("closing a script state: script '") &&
                             line.message.find("後始末'") != std::string::npos &&
                             line.message.ends_with("ran longer than 1 s and was stopped")
                         ? 1
                         : 0;
        return count;
    };
    ASSERT_EQ(runEffectText(*engine, kept, false, L"後始末"), "");
    openAnotherProject();
    EXPECT_EQ(runEffectText(*engine, "mes('next project')", false), "");
    EXPECT_EQ(toldStopped(), 1u);
    ASSERT_EQ(runEffectText(*engine, kept, false, L"後始末"), "");
    engine->closeStates([](const std::vector<std::wstring>&) {});
    EXPECT_EQ(toldStopped(), 2u);
    EXPECT_EQ(movement.run(*engine, "return 7"), 7.0);
}

// A finalizer no proxy holds is the script's all the same, and runs where
// the limits reach it: one set in the files' shared metatable (which only
// the registry or an io function's environment gives), one given to ffi.gc
// or in a metatable given to ffi.metatype. The files and the registry work
// as ever otherwise; the files' metatable itself is kept from the scripts.
// Each case on an engine of its own, closed after it.
TEST_P(ScriptRunLimitsTest, AFinalizerSetOutsideAProxyIsStoppedWithItsRun) {
    limits(1, 0);
    const bool compiler = std::string(GetParam().name) == "luaJIT";
    const std::string kStopped = "script '後始末' ran longer than 1 s and was stopped";
    const std::string kLoop = "function() while true do end end";
    const std::string kFiles = "debug.getregistry()['FILE*']";
    const std::string kFfi = "local ffi = require('ffi')\n";
    struct Case {
        std::string script;
        std::string error;  // empty: the run goes through
        bool compilerOnly;
    };
    const Case cases[] = {
        {kFiles + ".__gc = " + kLoop + " local f = io.open('/dev/null') f = nil collectgarbage()", kStopped, false},
        // Collected as the run allocates.
        {kFiles + ".__gc = " + kLoop + " io.open('/dev/null') for i = 1, 1e6 do local t = {} end", kStopped, false},
        {"debug.getfenv(io.lines).__gc = " + kLoop + " local f = io.open('/dev/null') f = nil collectgarbage()",
         compiler ? kStopped : "", false},
        // The file is the finalizer's to use, and is closed after it.
        {"local seen " + kFiles + ".__gc = function(f) seen = f:read('*a') end\n"
         "local f = io.open('/dev/null') f = nil collectgarbage() assert(seen == '', tostring(seen))",
         "", false},
        {"local r = debug.getregistry() local m = r['FILE*']\n"
         "assert(r == debug.getregistry() and r._LOADED.string == string and m.__index == m)\n"
         "assert(m.read == io.stdout.read and m.__gc ~= nil and io.stdout.__index == nil)\n"
         "m.tell = function(f) return 'told' end assert(io.stdout:tell() == 'told')",
         "", false},
        {kFiles + " = {}", "replacing the files' shared metatable is not allowed", false},
        {"io.stdout.__index.__gc = " + kLoop, "attempt to index", false},
        {kFfi + "local function make() ffi.gc(ffi.new('int[1]'), " + kLoop + ") end make() collectgarbage()",
         kStopped, true},
        {kFfi + "local p = ffi.gc(ffi.new('int[1]'), " + kLoop + ") ffi.gc(p, nil) p = nil collectgarbage()", "",
         true},
        {kFfi + "ffi.cdef('struct looping { int n; };')\n"
                "local looping = ffi.metatype('struct looping', {__gc = " + kLoop + ",\n"
                "  __index = {twice = function(s) return s.n * 2 end}})\n"
                "local function make() assert(looping(21):twice() == 42) end make() collectgarbage()",
         kStopped, true},
    };
    for (const Case& c : cases) {
        if (c.compilerOnly && !compiler) continue;
        SCOPED_TRACE(c.script);
        auto own = GetParam().make(nullptr);
        const std::string thrown = runEffectText(*own, c.script, false, L"後始末");
        if (c.error.empty())
            EXPECT_EQ(thrown, "");
        else
            EXPECT_NE(thrown.find(c.error), std::string::npos) << thrown;
        EXPECT_EQ(own->depth(), 0);
        EXPECT_EQ(runEffectText(*own, "mes('after')", false), "");
    }
}

// What no hook reaches (here a finalizer the engine itself calls, of a proxy
// made by the engine's own newproxy, which a script finds only among the
// upvalues of the program's: no script should do that) is given up past
// the limit by the thread's owner, as the render side does. What is given
// up is that run and nothing else: the engine goes on at once, for every
// kind of script, with fresh states. The run may be a script's, or the
// close of a state an earlier project's script left a finalizer in.
TEST_P(ScriptRunLimitsTest, ARunGivenUpLeavesTheEngineToEveryOtherRun) {
    limits(1, 0);
    const std::string kUnreached =
        "local function upvalue(f, name) for i = 1, 64 do local n, v = debug.getupvalue(f, i) "
        "if n == name or n == nil then return v end end end "
        "local p = upvalue(newproxy, 'makeProxy')(true) getmetatable(p).__gc = function() while true do end end ";
    struct Case {
        const char* name;
        std::string before;  // run first, to its end, then another project is opened
        std::string given;   // the run given up
    };
    const Case cases[] = {
        {"in the run", "", kUnreached + "p = nil collectgarbage()"},
        {"closing the state", kUnreached + "kept = p", "mes('next project')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Never destroyed: its thread stays in the run given up.
        auto* thread = new Worker::WorkerThread("ScriptGivenUp");
        std::promise<std::string> before;
        Platform::os::ThreadHandle handle{};
        thread->addTask(0, [&] {
            handle = Platform::os::currentThreadHandle();
            before.set_value(c.before.empty() ? "" : runEffectText(*engine, c.before, false, L"固まる"));
            if (!c.before.empty()) openAnotherProject();
            (void)runEffectText(*engine, c.given, false, L"固まる");
        });
        ASSERT_EQ(before.get_future().get(), "");
        std::wstring overdue;
        const bool ended = thread->waitAll(20, [&] {
            overdue = thread->overdue();
            return overdue.empty();
        });
        ASSERT_FALSE(ended) << "the run ended on its own";
        EXPECT_NE(overdue.find(L"固まる"), std::wstring::npos);
        // A run of another thread waits for the engine meanwhile: the give-up
        // wakes it, and it goes on with the engine's new core.
        auto waiting = std::async(std::launch::async, [&] { return runEffectText(*engine, "mes('waited')", false); });
        thread->giveUp();
        ASSERT_EQ(waiting.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the waiting run never ran";
        EXPECT_EQ(waiting.get(), "");
        // The thread left in the run takes no processor time.
        bool parked = false;
        for (int step = 0; step < 3000 && !parked; ++step) {
            parked = Platform::os::threadParked(handle);
            if (!parked) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(parked) << "the thread given up runs on";
        // Every later run of the engine goes on, in fresh states.
        EXPECT_EQ(runEffectText(*engine, "assert(kept == nil) mes('installed')", false), "");
        EXPECT_EQ(runEffectText(*engine, "mes('typed')", true), "");
        EXPECT_EQ(movement.run(*engine, "return 7"), 7.0);
        EXPECT_EQ(engine->depth(), 0);
        // Another thread's runs as well.
        std::string other = "not run";
        std::thread([&] { other = runEffectText(*engine, "mes('other')", false); }).join();
        EXPECT_EQ(other, "");
    }
}

// An installed script keeps the debug library, but not the power to take
// the limits' hook away: the hook is in place at the start of every run, a
// script's debug.sethook leaves it where it is, and a script's own hook runs
// beside it, where the limits still reach (the engine with the compiler,
// whose hooks nothing stops, refuses a hook function). Each loop would end
// on its own, minutes later on the fastest machine.
TEST_P(ScriptRunLimitsTest, NoScriptTakesTheLimitsHookAway) {
    limits(1, 0);
    const bool compiler = std::string(GetParam().name) == "luaJIT";
    const std::string kStopped = "script 'フック' ran longer than 1 s and was stopped";
    const std::string kRefused = "debug.sethook with a hook function is not allowed with this engine";
    struct Case {
        const char* script;
        bool hookFunction;
    };
    const Case cases[] = {
        {"debug.sethook() for i = 1, 1e11 do end", false},
        {"debug.sethook(nil, '', 0) local n = 0 while n < 1e11 do n = n + 1 end", false},
        {"local f = coroutine.wrap(function() debug.sethook() for i = 1, 1e11 do end end) f()", false},
        // The error stays inside the coroutine; the run ends stopped all the same.
        {"local co = coroutine.create(function() for i = 1, 1e11 do end end) debug.sethook(co) "
         "coroutine.resume(co)",
         false},
        {"debug.sethook(function() end, 'c') for i = 1, 1e11 do end", true},
        {"debug.sethook(function() end, 'l') for i = 1, 1e11 do end", true},
        {"debug.sethook(function() end, 'crl', 1) local function f() end for i = 1, 1e11 do f() end", true},
        {"debug.sethook(function() end, '', 1e9) for i = 1, 1e11 do end", true},
        {"debug.sethook(function() for i = 1, 1e11 do end end, '', 100) for i = 1, 1e11 do end", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string thrown = runEffectText(*engine, c.script, false, L"フック");
        EXPECT_NE(thrown.find(compiler && c.hookFunction ? kRefused : kStopped), std::string::npos) << thrown;
        EXPECT_EQ(engine->depth(), 0);
    }
    // A run after one that took the hook off, or left a hook of its own, is
    // stopped all the same.
    for (const char* earlier : {"debug.sethook()", "pcall(debug.sethook, function() end, '', 1e9)"}) {
        SCOPED_TRACE(earlier);
        ASSERT_EQ(runEffectText(*engine, earlier, false), "");
        const std::string thrown = runEffectText(*engine, "for i = 1, 1e11 do end", false, L"フック");
        EXPECT_NE(thrown.find(kStopped), std::string::npos) << thrown;
    }
    if (compiler) {
        // Its event and profiler callbacks run with every hook off too.
        const char* callbacks[] = {
            "jit.attach(function() for i = 1, 1e11 do end end, 'bc') loadstring('return 1')",
            "require('jit.profile').start('f', function() for i = 1, 1e11 do end end) for i = 1, 1e11 do end",
        };
        for (const bool fromProject : {false, true}) {
            for (const char* callback : callbacks) {
                SCOPED_TRACE(callback);
                const std::string thrown = runEffectText(*engine, callback, fromProject, L"フック");
                EXPECT_NE(thrown.find("is not allowed"), std::string::npos) << thrown;
            }
        }
        return;
    }
    // The script's own hook gets its events and reads back as set.
    EXPECT_EQ(runEffectText(*engine,
                            "local counted, lines = 0, 0\n"
                            "local function hook(event)\n"
                            "  if event == 'count' then counted = counted + 1 else lines = lines + 1 end\n"
                            "end\n"
                            "debug.sethook(hook, '', 100)\n"
                            "for i = 1, 10000 do end\n"
                            "local f, mask, count = debug.gethook()\n"
                            "debug.sethook(hook, 'l')\n"
                            "for i = 1, 10 do end\n"
                            "debug.sethook()\n"
                            "assert(f == hook and mask == '' and count == 100, tostring(mask))\n"
                            "assert(counted > 10 and lines > 0, counted .. ' ' .. lines)\n"
                            "assert(debug.gethook() == nil)",
                            false),
              "");
}

TEST_P(ScriptRunLimitsTest, JitOnLeavesTheCompilerOffInEveryState) {
    if (std::string(GetParam().name) != "luaJIT") {
        EXPECT_EQ(runEffectText(*engine, "assert(jit == nil)", false), "");
        return;
    }
    limits(1, 0);
    // A compiled loop would never call the hook.
    const char* loops[] = {
        "jit.on() local i = 0 while true do i = i + 1 end",
        "require('jit').on() local i = 0 while true do i = i + 1 end",
        "local function f() local i = 0 while true do i = i + 1 end end jit.on(f, true) f()",
    };
    for (const char* loop : loops) {
        SCOPED_TRACE(loop);
        for (const bool fromProject : {true, false}) {
            const std::string thrown = runEffectText(*engine, loop, fromProject, L"速い");
            EXPECT_NE(thrown.find("script '速い' ran longer than 1 s and was stopped"), std::string::npos) << thrown;
        }
    }
    EXPECT_EQ(runEffectText(*engine, "jit.on() assert(jit.status() == false)", false), "");
    size_t told = 0;
    for (const LogCapture::Line& line : log.snapshot())
        told += line.message.find("jit.on() leaves the compiler off") != std::string::npos ? 1 : 0;
    EXPECT_EQ(told, 1u);
}

// The string library's pattern functions as the program puts them in place
// give what the engine's own give: each call runs in a plain state of the
// engine's library and in a run, and the two results are compared.
TEST_P(ScriptRunLimitsTest, PatternFunctionsGiveTheEnginesOwnResults) {
    const char* calls[] = {
        "('hello world'):find('o w')", "('hello'):find('l+')", "('hello'):find('^h')", "('hello'):find('o$')",
        "('a.b'):find('.', 1, true)", "('a.b'):find('%.')", "('abc'):find('b', -1)", "('abc'):find('', 10)",
        "('abc'):find('', 4)", "('abc'):find('c', -10)", "('x=1, y=2'):find('(%w+)=(%w+)')",
        "('THE (quick) fox'):find('%((%a+)%)')", "('f(a(b)c)d'):find('%b()')", "('THE quick'):find('%f[%a]%a+', 2)",
        "('  x'):find('()x')", "('aaa'):find('a-', 2)", "('hello'):find('l*')", "('a+b'):find('+', 1, true)",
        "('key = value'):match('(%w+)%s*=%s*(%w+)')", "('2024-01-02'):match('(%d+)-(%d+)-(%d+)')",
        "('abc'):match('((a)(b))')", "('[[x]]'):match('%[(.-)%]')", "('aXb'):match('%u')", "('tab\\tx'):match('%s()')",
        "('a,b'):match('[^,]+')", "('_x1 y'):match('[%a_][%w_]*')", "('hello'):match('(h)(e)(l)(l)(o)')",
        "('abab'):match('(ab)%1')", "('-12.5e3'):match('^[+-]?%d+%.?%d*[eE]?[+-]?%d*$')", "('\\0a'):match('%z()')",
        "('a]'):match('[]]')", "('a-b'):match('[a-]+')", "('x^'):match('[x^]+')", "('ab'):match('^(a?)(a?)b$')",
        "('Ab1 !'):match('%A+')", "('\\1\\127 x'):match('%c+')", "('Ab1 !'):match('%p')", "('fF9g'):match('%x+')",
        "('AbC'):match('%l')", "('a b'):match('%g+')", "('a b'):match('[%g]+')", "('a b'):match('%S+$')", "('a~b'):match('%W')", "('é'):match('%a')",
        "('abc'):match('.-$')", "('abc'):match('b', 3)", "('abc'):match('^b', 2)",
        "('a x=1 y=22'):match('(%a)=(%d+)$')", "('(a(b)c)'):match('^%b()$')", "('x'):match('()')",
        "(function() local t = {} for w in ('one two  three'):gmatch('%a+') do t[#t+1] = w end return t end)()",
        ("(function() local t = {} for k, v in ('k1=v1;k2=v2'):gmatch('(%w+)=(%w+)') do t[#t+1] = k .. v end "
         "return t end)()"),
        "(function() local t = {} for w in ('abc'):gmatch('') do t[#t+1] = w end return #t end)()",
        "(function() local t = {} for w in ('abc'):gmatch('a*') do t[#t+1] = w end return t end)()",
        "(function() local t = {} for w in ('^a^a'):gmatch('^a') do t[#t+1] = w end return t end)()",
        "(function() local t = {} for p in ('abc'):gmatch('()') do t[#t+1] = p end return t end)()",
        "('hello world'):gsub('o', '0')", "('hello'):gsub('', '-')", "('abc'):gsub('%w', '%0%0')",
        "('abc'):gsub('(%w)', '%1-')", "('hello world'):gsub('(%w+)', '<%1>')",
        "('$name is $age'):gsub('%$(%w+)', {name = 'x', age = 3})", "('abc'):gsub('b', function() return nil end)",
        "('abc'):gsub('%w', function(c) return c:upper() end, 2)", "('abc'):gsub('^a', 'X')", "('aaa'):gsub('^a', 'X')",
        "('a%b'):gsub('%%', '%%%%')", "('x'):gsub('x', '%')", "('abc'):gsub('', '', 0)", "('abc'):gsub('b', 5)",
        "('abc'):gsub('(b)', '%2')", "('abc'):gsub('b', true)", "('abc'):gsub('%w', function() return {} end)",
        "('abc'):gsub('b', false)", "('a b c'):gsub('%s', '', -1)", "('abc'):gsub('.', {a = false, b = 'B'})",
        "(string.rep('ab', 20000):gsub('b', 'cc'))", "(string.rep('ab', 20000):gsub('a', function(x) return x .. x end))",
        "(string.rep('x', 900) .. 'y'):gsub('x', string.rep('z', 300))",
        "('a'):find('%')", "('a'):find('[a')", "('a'):match('(a')", "('a'):match('%1')", "('a'):match('a)')",
        "('a'):find('%f')", "('a'):find('%b')", "('a'):find('%bx')", "('a'):match(string.rep('(', 40))",
        "string.find()", "string.find('a')", "string.gsub('a', 'a')", "string.gmatch('a')",
        "('12'):find(2)", "string.find(12, 2)", "('abc'):find('b', '2')", "string.rep('', 5)", "string.rep('x', 3)",
        "string.rep()", "string.rep('x')", "string.rep('x', 'y')", "string.rep(5, 2)", "string.rep('', -1)",
    };
    // A value as text, the same in both engines.
    const std::string show = R"lua(
local function text(v)
  if type(v) == 'table' then
    local parts = {}
    for i = 1, #v do parts[#parts + 1] = text(v[i]) end
    return '{' .. table.concat(parts, ',') .. '}'
  end
  if type(v) ~= 'string' then return type(v) .. ':' .. tostring(v) end
  -- The length, and the bytes of both ends.
  local function bytes(part) return table.concat({part:byte(1, -1)}, '.') end
  return 's' .. #v .. ':' .. bytes(v:sub(1, 64)) .. ':' .. bytes(v:sub(-64))
end
local function all(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[#parts + 1] = text((select(i, ...))) end
  return table.concat(parts, ' ')
end
)lua";
    Plugin::LuaModule plain;
    plain.loadModule(engine->moduleFile);
    lua_State* state = plain.luaL_newstate();
    ASSERT_NE(state, nullptr);
    plain.luaL_openlibs(state);
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        // Errors are compared by their being raised only: the engines word them apart.
        const std::string code =
            show + "local ok, r = pcall(function() return all(" + call + ") end) return ok and r or 'error'";
        ASSERT_EQ(plain.luaL_loadstring(state, code.c_str()), 0);
        ASSERT_EQ(plain.lua_pcall(state, 0, 1, 0), 0);
        const std::string expected = plain.lua_tolstring(state, -1, nullptr);
        plain.lua_settop(state, 0);
        for (const bool fromProject : {true, false}) {
            EXPECT_EQ(runEffectText(*engine,
                                    code.substr(0, code.rfind("return")) + "r = ok and r or 'error'\n" +
                                        "if r ~= [==[" + expected + "]==] then error('got ' .. r, 0) end",
                                    fromProject),
                      "")
                << "expected " << expected;
        }
    }
    plain.lua_close(state);
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptRunLimitsTest, testing::Values(kLuaEngine, kLuaJitEngine), engineTestName);

}  // namespace
