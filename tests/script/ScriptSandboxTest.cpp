/*
 * Runs short Lua snippets on each engine, as a project's script or as an installed one, and checks
 * what each kind may touch. Snippets go through runEffectText: its bool is true for a project's
 * script and false for an installed one, and it returns the error text, empty when the run
 * succeeded. The fixture supplies an engine and a temporary folder, so effects on disk are checked
 * from C++ and not just from the message. Globals stay for later runs of the same kind on the same
 * engine, so the order of runs inside a test matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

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
        // mkdtemp overwrites the X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/velmo-sandbox-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // The unnamed stream closes at the end of the statement, so the text is on disk before a
        // test body reads it.
        std::ofstream(folder / "kept.txt") << "kept";
    }
    void TearDown() override {
        // The limits are set through a static call and outlive the fixture. Without this reset the
        // {true, 5, 512} of one test would still hold in the next.
        Plugin::ScriptLimits::set({});
        fs::remove_all(folder);
    }
    std::string path(const char* name) const { return (folder / name).string(); }
    // A file that can't be opened also gives an empty string, so comparing with a text such as
    // "kept" proves both that the file exists and that it is unchanged.
    std::string content(const char* name) const {
        std::ifstream in(folder / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Made with the fixture object, before SetUp runs. As the first member it is destroyed last,
    // after the log.
    std::shared_ptr<Plugin::LuaBase> engine = GetParam().make(nullptr);
    fs::path folder;
    LogCapture log;
};

// All cases run one after another on the same engine, so a refused call must also leave that
// engine fit for the next case.
TEST_P(ScriptSandboxTest, AProjectScriptIsRefusedWhatRunsProgramsWritesFilesOrReachesPastTheEngine) {
    const std::string made = path("made");
    const std::string kept = path("kept.txt");
    struct Case {
        std::string call;
        const char* refusal;
        // Text the error must not contain; null skips that check. The require case uses it to show
        // that no .so path was among those searched.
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
        // A proxy could carry a finalizer, which runs past every limit.
        {"newproxy(true)", "newproxy is not allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string thrown = runEffectText(*engine, "local a = 1\nlocal b = 2\n" + c.call + "\nreturn", true);
        // The error names the line of the call.
        EXPECT_NE(thrown.find(":3: "), std::string::npos) << thrown;
        EXPECT_NE(thrown.find(c.refusal), std::string::npos) << thrown;
        if (c.notInMessage != nullptr) EXPECT_EQ(thrown.find(c.notInMessage), std::string::npos) << thrown;
        // Checked after each case and not once at the end, so that the trace names the call that
        // touched the disk.
        EXPECT_FALSE(fs::exists(made));
        EXPECT_EQ(content("kept.txt"), "kept");
        // The script ended in an error, yet the depth must be back at 0, as after a normal return.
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
    // Removing the file here also makes the check after the next write meaningful: the "z" found
    // then can't be left over from the first run.
    EXPECT_EQ(runEffectText(*engine, "assert(os.remove('" + path("written") + "'))", false), "");
    EXPECT_FALSE(fs::exists(folder / "written"));

    // With these limits the same text may write even though it runs as a project's script (true).
    Plugin::ScriptLimits::set({true, 5, 512});
    EXPECT_EQ(runEffectText(*engine, write, true), "");
    EXPECT_EQ(content("written"), "z");
}

TEST_P(ScriptSandboxTest, WhatAProjectScriptLeavesNeverRunsInAnInstalledOne) {
    // Replacing a library function the installed scripts call would run the
    // project's code with their rights.
    EXPECT_EQ(runEffectText(*engine, "string.upper = function() return 'x' end shared = 1", true), "");
    // The installed run comes between two project runs: it must see the real string.upper ('A',
    // not 'x') and no shared, while the project run after it still finds shared == 1.
    EXPECT_EQ(runEffectText(*engine, "assert(string.upper('a') == 'A') assert(shared == nil)", false), "");
    // The project's scripts still share their globals with each other.
    EXPECT_EQ(runEffectText(*engine, "assert(shared == 1)", true), "");
}

TEST_P(ScriptSandboxTest, AProjectScriptReadsRegularFilesOnly) {
    // A pipe nobody writes: opening it waits for a writer, reading it for ever.
    ASSERT_EQ(mkfifo(path("pipe.lua").c_str(), 0600), 0);
    fs::create_directory(folder / "folder.lua");
    // The kernel's message log waits for the next message; its files are refused as a whole.
    const std::string targets[] = {path("pipe.lua"), path("folder.lua"), "/dev/zero", "/proc/self/status"};
    for (const std::string& target : targets) {
        // The name without its extension: for pipe.lua it is "pipe", which the "?.lua" pattern in
        // package.path turns back into the target.
        const std::string module = fs::path(target).stem().string();
        const std::string calls[] = {
            "io.open('" + target + "'):read('*a')",
            "io.open('" + target + "', 'rb')",
            "for line in io.lines('" + target + "') do end",
            "io.input('" + target + "') io.read('*a')",
            "dofile('" + target + "')",
            "loadfile('" + target + "')",
            "package.path = '" + fs::path(target).parent_path().string() + "/?.lua' require('" + module + "')",
        };
        for (const std::string& call : calls) {
            SCOPED_TRACE(call);
            // The pattern appends .lua, so for /dev/zero require would look for /dev/zero.lua,
            // which is not the target. Two of the four targets skip it, leaving 26 of the 28
            // calls.
            if (call.find("require") != std::string::npos && !target.ends_with(".lua")) continue;
            const std::string thrown = runEffectText(*engine, "local a = 1\n" + call + "\nreturn", true);
            EXPECT_NE(thrown.find(":2: "), std::string::npos) << thrown;
            EXPECT_NE(thrown.find("reading " + target + ", which is no regular file, is not allowed"),
                      std::string::npos)
                << thrown;
        }
    }
    // Regular files read as before, a missing one gives the usual answer.
    std::ofstream(folder / "module.lua") << "return 'loaded'";
    EXPECT_EQ(runEffectText(*engine,
                            "package.path = '" + folder.string() + "/?.lua' assert(require('module') == 'loaded')\n" +
                                "assert(dofile('" + path("module.lua") + "') == 'loaded')\n" +
                                "local f, message = io.open('" + path("missing") + "')\n" +
                                "assert(f == nil and message:find('No such file'))\n" +
                                "io.input('" + path("kept.txt") + "') assert(io.read('*a') == 'kept')",
                            true),
              "");
}

TEST_P(ScriptSandboxTest, AProjectScriptSetsNoFinalizer) {
    const struct {
        std::string call;
        const char* error;
    } calls[] = {
        {"newproxy(true)", ":2: newproxy is not allowed in a project's script"},
        {"getmetatable(io.stdout).__gc = function() end", ":2: attempt to"},
        {"getmetatable(io.open('" + path("kept.txt") + "')).__gc = function() end", ":2: attempt to"},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.call);
        const std::string thrown = runEffectText(*engine, "local a = 1\n" + c.call, true);
        EXPECT_NE(thrown.find(c.error), std::string::npos) << thrown;
    }
    // Neither engine runs a table's finalizer.
    EXPECT_EQ(runEffectText(*engine,
                            "setmetatable({}, {__gc = function() ran = true end}) collectgarbage() collectgarbage()\n"
                            "assert(not ran)",
                            true),
              "");
    // Files still read, and still close when collected.
    EXPECT_EQ(runEffectText(*engine,
                            "for i = 1, 3 do local f = io.open('" + path("kept.txt") +
                                "') assert(f:read('*a') == 'kept') end collectgarbage()",
                            true),
              "");
    // An installed script keeps newproxy.
    EXPECT_EQ(runEffectText(*engine, "assert(newproxy)", false), "");
}

TEST_P(ScriptSandboxTest, AnEngineThatGoesRunsNoFinalizerAProjectScriptTriedToLeave) {
    {
        // An engine of its own, held by this pointer alone, so that it is destroyed inside the
        // test body and not with the fixture.
        std::shared_ptr<Plugin::LuaBase> closing = GetParam().make(nullptr);
        // The error at newproxy ends the chunk before the handler is attached. Had it been
        // attached, closing the state would enter the endless loop and the test would hang, not
        // fail.
        const std::string thrown = runEffectText(
            *closing, "kept = newproxy(true) getmetatable(kept).__gc = function() while true do end end", true);
        EXPECT_NE(thrown.find("newproxy is not allowed in a project's script"), std::string::npos) << thrown;
    }  // closes the project's state
    // Getting here is the result being tested: the destructor returned.
    SUCCEED();
}

TEST_P(ScriptSandboxTest, ClosingTheStatesRunsTheirFinalizersAndTellsTheScriptsThatRanInEach) {
    // Installed scripts share one state, a project's scripts another.
    const std::string finalizer = "kept = newproxy(true) getmetatable(kept).__gc = function() "
                                  "local f = io.open('" + path("finalized") + "', 'w') f:write('z') f:close() end";
    EXPECT_EQ(runEffectText(*engine, finalizer, false, L"first"), "");
    EXPECT_EQ(runEffectText(*engine, "a = 1", false, L"second"), "");
    EXPECT_EQ(runEffectText(*engine, "a = 2", false, L"first"), "");
    EXPECT_EQ(runEffectText(*engine, "a = 3", true, L"typed"), "");
    // Four runs, but just two states: one for the three installed runs, one for the project's.
    ASSERT_EQ(engine->poolSize(), 2u);

    std::vector<std::vector<std::wstring>> told;
    // The callback gets one list of script names for each state, then an empty list once the last
    // state is closed. Checking the finalizer's file inside it shows that the file was written
    // before that final call, not merely before closeStates returned.
    engine->closeStates([&](const std::vector<std::wstring>& scripts) {
        told.push_back(scripts);
        if (scripts.empty()) EXPECT_EQ(content("finalized"), "z");  // after the last close
    });
    // "first" ran twice but is listed once, in the order of first runs; the installed state comes
    // before the project's.
    const std::vector<std::vector<std::wstring>> expected = {{L"first", L"second"}, {L"typed"}, {}};
    EXPECT_EQ(told, expected);
    EXPECT_EQ(engine->poolSize(), 0u);
    // The next run makes a new state, which knows only its own scripts.
    EXPECT_EQ(runEffectText(*engine, "assert(kept == nil)", false, L"third"), "");
    // The callback appends, so the lists of the first close must go. Only an installed script ran
    // since, hence one list and the empty one.
    told.clear();
    engine->closeStates([&](const std::vector<std::wstring>& scripts) { told.push_back(scripts); });
    EXPECT_EQ(told, (std::vector<std::vector<std::wstring>>{{L"third"}, {}}));
}

// Runs each test above once per engine, with engineTestName supplying the suffix that tells the
// two apart.
INSTANTIATE_TEST_SUITE_P(Engines, ScriptSandboxTest, testing::Values(kLuaEngine, kLuaJitEngine), engineTestName);

}  // namespace
