#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "script/ScriptLimits.h"
#include "script/ScriptTestSupport.h"
#include "support/LogCapture.h"

namespace {

namespace fs = std::filesystem;

// A project's own script (the typed text of a script filter, an inline text
// script) on each engine, beside a folder for the files it must not touch.
class ScriptSandboxTest : public testing::TestWithParam<EngineKind> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/velmo-sandbox-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        std::ofstream(folder / "kept.txt") << "kept";
    }
    void TearDown() override {
        Plugin::ScriptLimits::set({});
        fs::remove_all(folder);
    }
    std::string path(const char* name) const { return (folder / name).string(); }
    std::string content(const char* name) const {
        std::ifstream in(folder / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::shared_ptr<Plugin::LuaBase> engine = GetParam().make(nullptr);
    fs::path folder;
    LogCapture log;
};

TEST_P(ScriptSandboxTest, AProjectScriptIsRefusedWhatRunsProgramsWritesFilesOrReachesPastTheEngine) {
    const std::string made = path("made");
    const std::string kept = path("kept.txt");
    struct Case {
        std::string call;
        const char* refusal;
        const char* notInMessage = nullptr;
    };
    const Case cases[] = {
        {"os.execute('touch " + made + "')", "os.execute is not allowed in a project's script"},
        {"os.remove('" + kept + "')", "os.remove is not allowed"},
        {"os.rename('" + kept + "', '" + made + "')", "os.rename is not allowed"},
        {"os.exit(3)", "os.exit is not allowed"},
        {"os.tmpname()", "os.tmpname is not allowed"},
        {"os.setlocale('C')", "os.setlocale is not allowed"},
        {"io.popen('touch " + made + "')", "io.popen is not allowed"},
        {"io.open('" + made + "', 'w')", "io.open for writing is not allowed"},
        {"io.open('" + kept + "', 'a'):write('z')", "io.open for writing is not allowed"},
        {"io.open('" + kept + "', 'r+')", "io.open for writing is not allowed"},
        {"io.output('" + made + "')", "io.output is not allowed"},
        {"io.tmpfile()", "io.tmpfile is not allowed"},
        {"package.loadlib('libc.so.6', 'puts')", "package.loadlib is not allowed"},
        // Only Lua source is looked for: no native module is tried.
        {"package.cpath = '" + folder.string() + "/?.so' require('velmo_native')", "module 'velmo_native' not found",
         ".so"},
        {"require('ffi')", "ffi is not allowed"},
        {"debug.getinfo(1)", "debug is not allowed"},
        {"debug.sethook()", "debug is not allowed"},
        {"loadstring(string.dump(function() end))", "a compiled chunk is not allowed"},
        {"load(string.dump(function() end))", "a compiled chunk is not allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string thrown = runEffectText(*engine, "local a = 1\nlocal b = 2\n" + c.call + "\nreturn", true);
        // The error names the line of the call.
        EXPECT_NE(thrown.find(":3: "), std::string::npos) << thrown;
        EXPECT_NE(thrown.find(c.refusal), std::string::npos) << thrown;
        if (c.notInMessage != nullptr) EXPECT_EQ(thrown.find(c.notInMessage), std::string::npos) << thrown;
        EXPECT_FALSE(fs::exists(made));
        EXPECT_EQ(content("kept.txt"), "kept");
        EXPECT_EQ(engine->depth(), 0);
    }

    // The editor goes on: the next run works, and reading stays.
    EXPECT_EQ(runEffectText(*engine,
                            "local f = io.open('" + kept +
                                "') assert(f:read('*a') == 'kept') f:close()\n"
                                "for line in io.lines('" +
                                kept +
                                "') do assert(line == 'kept') end\n"
                                "assert(loadstring('return 1')() == 1)\n"
                                "assert(io.read() == nil)",
                            true),
              "");
}

TEST_P(ScriptSandboxTest, InstalledScriptsAndTrustedProjectsKeepTheWholeLibrary) {
    const std::string write = "local f = io.open('" + path("written") + "', 'w') f:write('z') f:close()";
    EXPECT_EQ(runEffectText(*engine, write, false), "");
    EXPECT_EQ(content("written"), "z");
    EXPECT_EQ(runEffectText(*engine, "assert(os.remove('" + path("written") + "'))", false), "");
    EXPECT_FALSE(fs::exists(folder / "written"));

    Plugin::ScriptLimits::set({true, 5, 512});
    EXPECT_EQ(runEffectText(*engine, write, true), "");
    EXPECT_EQ(content("written"), "z");
}

TEST_P(ScriptSandboxTest, WhatAProjectScriptLeavesNeverRunsInAnInstalledOne) {
    // Replacing a library function the installed scripts call would run the
    // project's code with their rights.
    EXPECT_EQ(runEffectText(*engine, "string.upper = function() return 'x' end shared = 1", true), "");
    EXPECT_EQ(runEffectText(*engine, "assert(string.upper('a') == 'A') assert(shared == nil)", false), "");
    // The project's scripts still share their globals with each other.
    EXPECT_EQ(runEffectText(*engine, "assert(shared == 1)", true), "");
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptSandboxTest, testing::Values(kLuaEngine, kLuaJitEngine), engineTestName);

}  // namespace
