#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>

#include "core/StopRequest.h"
#include "script/LuaInstance.h"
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

INSTANTIATE_TEST_SUITE_P(Engines, ScriptRunLimitsTest, testing::Values(kLuaEngine, kLuaJitEngine), engineTestName);

}  // namespace
