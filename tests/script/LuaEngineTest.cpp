/*
 * Runs one set of checks against two script engines, lua and luaJIT, through a parameterised
 * fixture. A run takes an instance from the engine, which lends it a Lua state chosen by nesting
 * depth and holds the engine's lock until the instance is destroyed. States go back to a pool with
 * their globals intact, so what one script leaves behind meets the next. Many checks therefore
 * look at depth, pool size, current instance and lock after a run, above all after one that
 * failed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "script/LuaInstance.h"
#include "script/ScriptTestSupport.h"
#include "support/LogCapture.h"

namespace {

using Plugin::LuaBase;
using Plugin::LuaInstance;

class LuaEngineTest : public testing::TestWithParam<EngineKind> {
protected:
    // Each test gets a new fixture and so a new engine, with no globals left from another test.
    // The parameter is already set when members are initialised.
    std::shared_ptr<LuaBase> engine = GetParam().make(nullptr);
    MovementRun run;
};

std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    // Returned when nothing was thrown, so a search for the expected message fails with a readable
    // text.
    return "(no exception)";
}

// A missing or non-numeric result is no error: the run gives 0.
TEST_P(LuaEngineTest, AMovementScriptReturnsItsNumber) {
    struct Case {
        const char* script;
        double expected;
    };
    const Case cases[] = {
        {"return 1.5", 1.5},
        {"return '42'", 42.0},           // a string holding a number
        {"local x = 1", 0.0},            // nothing returned
        {"return 'abc'", 0.0},           // not a number
        {"return 2 ^ 10, 7", 1024.0},    // only the first result counts
        {"return math.floor(7.9)", 7.0}  // the standard libraries are open
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(run.run(*engine, c.script), c.expected) << c.script;
    // Every run used the one state at depth 0.
    EXPECT_EQ(engine->poolSize(), 1u);
    EXPECT_EQ(engine->depth(), 0);
}

TEST_P(LuaEngineTest, GlobalsStayOnTheEngineButNotAcrossEngines) {
    const std::string counter = "counter = (counter or 0) + 1 return counter";
    // The global is nil at first, so the script counts from 0 to 1. The second run gets the same
    // pooled state and reaches 2, and the next script reads 2 * 10 = 20.
    EXPECT_EQ(run.run(*engine, counter), 1.0);
    EXPECT_EQ(run.run(*engine, counter), 2.0);
    EXPECT_EQ(run.run(*engine, "return counter * 10"), 20.0);  // another script sees it too

    // Picks the engine of the other kind, whose state has no counter yet.
    auto other = std::string(GetParam().name) == "lua" ? makeLuaJit(nullptr) : makeLua(nullptr);
    EXPECT_EQ(run.run(*other, counter), 1.0);
}

TEST_P(LuaEngineTest, NestedRunsShareNoStateAndStopAtFourDeep) {
    Effect::ScriptMovement movement(L"nested", "return 0");
    std::vector<std::unique_ptr<Plugin::ScriptPluginInstance>> nested;
    std::vector<lua_State*> states;
    for (int i = 0; i < LuaBase::kMaxDepth; ++i) {
        nested.push_back(run.instance(*engine, movement));
        EXPECT_EQ(Plugin::ScriptPluginInstance::current(), nested.back().get());
        states.push_back(static_cast<LuaInstance&>(*nested.back()).state());
    }
    for (size_t i = 0; i < states.size(); ++i)
        for (size_t j = i + 1; j < states.size(); ++j) EXPECT_NE(states[i], states[j]);

    // The fifth instance must be refused while four are alive. rfind with position 0 gives 0 only
    // if the message starts with this text.
    EXPECT_EQ(messageOf([&] { (void)run.instance(*engine, movement); }).rfind("lua recursive call limit exceeded.", 0),
              0u);
    // The refused attempt must not count: depth stays at the limit and the fourth instance stays
    // current.
    EXPECT_EQ(engine->depth(), LuaBase::kMaxDepth);
    EXPECT_EQ(Plugin::ScriptPluginInstance::current(), nested.back().get());

    // Unwinding restores each outer instance; the states stay pooled and are
    // lent again by depth.
    while (!nested.empty()) {
        // Instances must go innermost first, which this loop guarantees; clearing the vector would
        // not promise that order.
        nested.pop_back();
        EXPECT_EQ(Plugin::ScriptPluginInstance::current(), nested.empty() ? nullptr : nested.back().get());
    }
    EXPECT_EQ(engine->depth(), 0);
    EXPECT_EQ(Plugin::LuaInstance::currentModule(), nullptr);
    EXPECT_EQ(engine->poolSize(), 4u);
    auto again = run.instance(*engine, movement);
    // Depth is 0 again, so the outermost state is lent and no fifth one is made.
    EXPECT_EQ(static_cast<LuaInstance&>(*again).state(), states[0]);
}

TEST_P(LuaEngineTest, TheEngineLockIsHeldForTheWholeRun) {
    Effect::ScriptMovement movement(L"locked", "return 0");
    auto tryLockElsewhere = [&] {
        bool locked = false;
        // The try comes from another thread, because a thread that already owns a lock may be let
        // in again or meet undefined behaviour, depending on the kind of mutex.
        std::thread other([&] {
            locked = engine->engineLock().try_lock();
            if (locked) engine->engineLock().unlock();
        });
        other.join();
        return locked;
    };
    {
        auto instance = run.instance(*engine, movement);
        // No script has been executed yet: the lock belongs to the life of the instance, not to
        // the call that runs the text.
        EXPECT_FALSE(tryLockElsewhere());
    }
    EXPECT_TRUE(tryLockElsewhere());
}

TEST_P(LuaEngineTest, ScriptErrorsAreLoggedWithTheirLinesAndThrown) {
    struct Case {
        const char* script;
        const char* thrownContains;
        const char* logged;  // what the SCRIPT line holds
    };
    // The quote takes one line on either side of the failing one where they exist, so the one-line
    // script quotes only itself. error with level 0 adds no position, which leaves no line to
    // quote.
    const Case cases[] = {
        // A run-time error on line 3 quotes lines 2 to 4.
        {"local a = 1\nlocal b = 2\nlocal c = nil + 1\nlocal d = 4\nreturn 5", ":3: attempt to perform arithmetic",
         " value\r\n> local b = 2\r\n> local c = nil + 1\r\n> local d = 4"},
        // A compile error.
        {"return (", "near", "\r\n> return ("},
        // An error value that is no text.
        {"error({})", "(error object is not a string)", "(error object is not a string)"},
        // A message without a chunk name is logged whole.
        {"error('plain text', 0)", "plain text", "plain text"},
    };
    for (const Case& c : cases) {
        // Captured anew for each case, so the last line belongs to this script.
        LogCapture log;
        const std::string thrown = messageOf([&] { run.run(*engine, c.script); });
        EXPECT_NE(thrown.find(c.thrownContains), std::string::npos) << c.script << " -> " << thrown;
        ASSERT_FALSE(log.lines.empty()) << c.script;
        const auto& line = log.lines.back();
        EXPECT_EQ(line.level, "SCRIPT");
        EXPECT_EQ(line.scope, "test");
        EXPECT_NE(line.message.find(c.logged), std::string::npos) << line.message;
        EXPECT_EQ(engine->depth(), 0);
    }
    // The state is still fine after the errors.
    EXPECT_EQ(run.run(*engine, "return 3"), 3.0);
}

TEST_P(LuaEngineTest, ARunSurvivesAScriptThatReplacedItsTables) {
    // Without a "package" table the paths are not stored, and the run goes on.
    EXPECT_EQ(run.run(*engine, "package = nil return 1"), 1.0);
    // The package table is still missing here, since the state keeps its globals, so this run
    // meets the same condition again.
    EXPECT_EQ(run.run(*engine, "return 2"), 2.0);

    // A replaced "obj" fails the next variable access.
    EXPECT_EQ(run.run(*engine, "obj = 5 return 0"), 0.0);
    Effect::ScriptMovement movement(L"obj", "return 0");
    auto instance = run.instance(*engine, movement);
    auto& lua = static_cast<LuaInstance&>(*instance);
    EXPECT_NE(messageOf([&] { LuaInstance::VariableAccessSection section(lua); }).find("obj table not defined"),
              std::string::npos);
}

TEST_P(LuaEngineTest, MetamethodErrorsInTheProgramsOwnAccessesAreScriptErrors) {
    // Without protection each of these would raise a Lua error outside any
    // protected call, which ends the process.
    struct Case {
        const char* setup;
        std::function<void(LuaInstance&)> probe;
        const char* thrown;
    };
    // Lua calls __newindex and __index only for keys a table lacks, which is why two setups first
    // clear obj or package.path. When the look-up of obj itself raises an error, the report is the
    // missing table and not the metamethod's text.
    const Case cases[] = {
        {"setmetatable(obj, {__newindex = function() error('obj locked') end}) return 0",
         [](LuaInstance& lua) {
             LuaInstance::VariableAccessSection section(lua);
             lua.setFieldNumber("w", 1);
         },
         "obj locked"},
        {"setmetatable(obj, {__newindex = function() error('obj locked') end}) return 0",
         [](LuaInstance& lua) {
             LuaInstance::VariableAccessSection section(lua);
             lua.setFieldBoolean("check0", true);
         },
         "obj locked"},
        {"setmetatable(obj, {__index = function() error('no reads') end}) return 0",
         [](LuaInstance& lua) {
             LuaInstance::VariableAccessSection section(lua);
             (void)lua.getFieldNumber("zoom");
         },
         "no reads"},
        {"obj = nil setmetatable(_G, {__index = function() error('no globals') end}) return 0",
         [](LuaInstance& lua) { LuaInstance::VariableAccessSection section(lua); }, "obj table not defined"},
        {"package.path = nil setmetatable(package, {__newindex = function() error('package locked') end}) return 0",
         [](LuaInstance& lua) { (void)lua.executeMovement("return 1"); }, "package locked"},
    };
    for (const Case& c : cases) {
        // The metatables stay on the state, so a shared engine would carry one case's traps into
        // the next.
        auto fresh = GetParam().make(nullptr);
        EXPECT_EQ(run.run(*fresh, c.setup), 0.0) << c.setup;
        Effect::ScriptMovement movement(L"probe", "return 0");
        LogCapture log;
        {
            auto instance = run.instance(*fresh, movement);
            EXPECT_NE(messageOf([&] { c.probe(static_cast<LuaInstance&>(*instance)); }).find(c.thrown),
                      std::string::npos)
                << c.setup;
            // A failed access must leave the Lua stack empty, as the state goes back to the pool
            // and leftovers would pile up over later runs.
            EXPECT_EQ(fresh->module().lua_gettop(static_cast<LuaInstance&>(*instance).state()), 0) << c.setup;
        }
        EXPECT_EQ(fresh->depth(), 0);
    }
}

// With an empty folder name the paths begin at the slash. The script turns the comparison into 1
// or 0 because a movement returns a number.
TEST_P(LuaEngineTest, ModulesAreFoundBesideTheScript) {
    // The paths name the script's folder; a movement has none, so only the form is checked.
    EXPECT_EQ(run.run(*engine, "return package.path == '/?.lua' and package.cpath == '/?.so' and 1 or 0"), 1.0);
}

TEST_P(LuaEngineTest, AnEffectOperationOnAMovementRunIsRefused) {
    Effect::ScriptMovement movement(L"m", "return 0");
    auto instance = run.instance(*engine, movement);
    EXPECT_NE(messageOf([&] { instance->executeEffect("return"); }).find("not effect script."), std::string::npos);
    EXPECT_NE(messageOf([&] { (void)instance->getRenderVideoTarget(); }).find("not effect script."), std::string::npos);
    // The refusals leave the run itself open: the instance is alive and still counts.
    EXPECT_EQ(engine->depth(), 1);
}

TEST_P(LuaEngineTest, AMissingLibraryFailsEveryRunAndLeavesNothingHeld) {
    // Creating the engine succeeds even with a library that cannot be found; loading is first
    // tried by a run.
    auto missing = GetParam().make(L"libvelmo-no-such-engine.so");
    LogCapture log;
    // The second attempt shows that a failed load leaves nothing behind that changes the next one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string thrown = messageOf([&] { run.run(*missing, "return 1"); });
        EXPECT_EQ(thrown.rfind("LoadLibrary() failed.", 0), 0u) << thrown;
        EXPECT_EQ(missing->depth(), 0);
        EXPECT_FALSE(missing->module().loaded());
    }
    EXPECT_EQ(Plugin::ScriptPluginInstance::current(), nullptr);
    std::thread other([&] {
        EXPECT_TRUE(missing->engineLock().try_lock());
        missing->engineLock().unlock();
    });
    other.join();
    // Destroyed while the log is still captured, so a message about freeing a library that was
    // never loaded would be seen.
    missing.reset();
    for (const auto& line : log.lines) EXPECT_NE(line.message, "free script module");
}

TEST_P(LuaEngineTest, ShutdownClosesTheStatesAndFreesTheLibraryOnlyWhenItWasLoaded) {
    {
        LogCapture log;
        // This engine has run nothing, so no library was loaded and its end is silent.
        engine.reset();
        EXPECT_TRUE(log.lines.empty());
    }
    engine = GetParam().make(nullptr);
    EXPECT_EQ(run.run(*engine, "return 1"), 1.0);
    // Begins after the run, so the single line expected below can only come from the shutdown.
    LogCapture log;
    engine.reset();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, "INFO");
    EXPECT_EQ(log.lines[0].scope, "Plugin::LuaModule::freeModule");
    EXPECT_EQ(log.lines[0].message, "free script module");
}

// Each TEST_P above runs once per engine listed here. GlobalsStayOnTheEngineButNotAcrossEngines
// picks its counterpart by the name "lua", so a third engine would be paired with lua there.
INSTANTIATE_TEST_SUITE_P(Engines, LuaEngineTest, testing::Values(kLuaEngine, kLuaJitEngine), engineTestName);

}  // namespace
