/*
 * Checks the functions that build a std::runtime_error for each kind of failure. Each builder
 * writes one ERROR line to the log and returns an exception whose text has a headline, an optional
 * [Note] block and a [Place] block; System::userText then reduces that text to what a person
 * should read. The remaining tests cover turning error numbers into HRESULTs and cutting long
 * texts to 1023 bytes without splitting a UTF-8 character.
 */
#include "core/Exception.h"
#include "core/UserText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/LogCapture.h"

namespace {

// build is a function rather than a finished exception because the builder logs as it runs, and
// that has to happen while the LogCapture of its own case is alive.
struct BuilderCase {
    const char* name;
    std::function<std::runtime_error()> build;
    const char* logged;
    const char* text;
    const char* told;  // what a person is told of it
};

TEST(Exception, BuildersLogOneLineAndCarryMultiLineText) {
    // The address has 8 significant digits but is expected padded to 16, as 0x000000001234ABCD.
    // The log line writes "Address:" with a colon and the exception text writes "Address" without
    // one.
    System::StructuredExceptionInfo crash;
    crash.address = reinterpret_cast<void*>(0x1234abcdULL);
    crash.code = 0xC0000005u;
    crash.module = "plugin.vin2";

    // What a person is told depends on the builder. An HRESULT failure leaves only the system's
    // description, while the message, format and structured builders keep both headline and note.
    // The [Note] heading and the whole [Place] block go in every case.
    const BuilderCase cases[] = {
        {"hresult",
         [] { return System::hresultException("CreateTexture2D", "Media::A::b", static_cast<int32_t>(0x80070057u)); },
         "CreateTexture2D() failed in Media::A::b() [The parameter is incorrect.] (HRESULT: 0x80070057)",
         "CreateTexture2D() failed.\n\n[Note]\nHRESULT: 0x80070057\nThe parameter is "
         "incorrect.\n\n[Place]\nMedia::A::b()",
         "The parameter is incorrect."},
        {"hresult zero", [] { return System::hresultException("Call", "S", 0); },
         "Call() failed in S() [The operation completed successfully.] (HRESULT: 0x00000000)",
         "Call() failed.\n\n[Note]\nHRESULT: 0x00000000\nThe operation completed successfully.\n\n[Place]\nS()",
         "The operation completed successfully."},
        {"hresult unknown", [] { return System::hresultException("Call", "S", static_cast<int32_t>(0x8899AABBu)); },
         "Call() failed in S() [unknown error] (HRESULT: 0x8899AABB)",
         "Call() failed.\n\n[Note]\nHRESULT: 0x8899AABB\nunknown error\n\n[Place]\nS()", "unknown error"},
        {"win32", [] { return System::win32ErrorException("System::File::read", 2); },
         "No such file or directory in System::File::read()",
         "No such file or directory\n\n[Place]\nSystem::File::read()", "No such file or directory"},
        {"message with note", [] { return System::messageException("Edit::X::y", "bad value", "layer 3"); },
         "bad value in Edit::X::y() [layer 3]", "bad value\n\n[Note]\nlayer 3\n\n[Place]\nEdit::X::y()",
         "bad value\nlayer 3"},
        {"message without note", [] { return System::messageException("Edit::X::y", "bad value"); },
         "bad value in Edit::X::y()", "bad value\n\n[Place]\nEdit::X::y()", "bad value"},
        {"format",
         [] { return System::formatException("Plugin::P::open", "cannot open", L"%ls (%d)", L"\u52d5\u753b.avi", 7); },
         "cannot open in Plugin::P::open() [\xe5\x8b\x95\xe7\x94\xbb.avi (7)]",
         "cannot open\n\n[Note]\n\xe5\x8b\x95\xe7\x94\xbb.avi (7)\n\n[Place]\nPlugin::P::open()",
         "cannot open\n\xe5\x8b\x95\xe7\x94\xbb.avi (7)"},
        {"structured", [crash] { return System::structuredException("table.func_open", "Plugin::F::open", crash); },
         "table.func_open() structured exception in Plugin::F::open() [Code: 0xC0000005 Address: 0x000000001234ABCD "
         "Module: plugin.vin2]",
         "table.func_open() structured exception\n\n[Note]\nCode: 0xC0000005\nAddress 0x000000001234ABCD\nModule: "
         "plugin.vin2\n\n[Place]\nPlugin::F::open()",
         "table.func_open() structured exception\nCode: 0xC0000005\nAddress 0x000000001234ABCD\nModule: plugin.vin2"},
        {"not implement", [] { return System::notImplementException("Dialog::DialogItem::create"); },
         "not implement. in Dialog::DialogItem::create()", "not implement.\n\n[Place]\nDialog::DialogItem::create()",
         "not implement."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const std::runtime_error e = c.build();
        EXPECT_STREQ(e.what(), c.text);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].level, "ERROR");
        EXPECT_EQ(log.lines[0].scope, "Exception");
        EXPECT_EQ(log.lines[0].message, c.logged);
        // The call, its code and the place stay in the log.
        EXPECT_EQ(System::userText(e.what()), c.told);
    }
    // Text without the builders' block layout comes back unchanged.
    EXPECT_EQ(System::userText("a text of no builder"), "a text of no builder");
}

TEST(Exception, LastErrorBecomesHresult) {
    const std::pair<int, const char*> cases[] = {{5, "HRESULT: 0x80070005"}, {0, "HRESULT: 0x00000000"}};
    for (const auto& [code, expected] : cases) {
        LogCapture log;
        // errno is set directly before the builder, after the log capture exists, because any
        // library call in between could overwrite it.
        errno = code;
        const auto e = System::lastErrorException("CreateSemaphore", "Sync::Semaphore::setMax");
        EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        EXPECT_NE(log.lines.at(0).message.find(expected), std::string::npos);
    }
}

TEST(Exception, HresultFromWin32) {
    // Zero and negative codes pass through unchanged. A positive code keeps its low 16 bits under
    // 0x80070000: 30 is 0x1E and gives 0x8007001E, and 0x12345 loses its leading 1 and gives
    // 0x80072345.
    const std::pair<int32_t, uint32_t> cases[] = {
        {0, 0}, {-5, static_cast<uint32_t>(-5)}, {5, 0x80070005u}, {30, 0x8007001Eu}, {0x12345, 0x80072345u}};
    for (const auto& [code, hr] : cases) EXPECT_EQ(static_cast<uint32_t>(System::hresultFromWin32(code)), hr) << code;
}

TEST(Exception, LongTextsAreCutAt1023Bytes) {
    LogCapture log;
    // The message alone is longer than the limit, so neither the note nor the place is left in the
    // text. The log line is cut to the same length.
    const std::string message(3000, 'm');
    const auto e = System::messageException("Scope", message.c_str(), "note");
    EXPECT_EQ(std::string(e.what()).size(), 1023u);
    EXPECT_EQ(std::string(e.what()), message.substr(0, 1023));
    EXPECT_EQ(log.lines.at(0).message.size(), 1023u);

    // A cut never splits a character: here 1023 bytes end inside the 341st "\xe3\x81\x82".
    const std::string padded = "a" + [] {
        std::string s;
        for (int i = 0; i < 1000; ++i) s += "\xe3\x81\x82";
        return s;
    }();
    // One byte for "a" and 340 characters of 3 bytes make 1021. The next character would need
    // bytes 1022 to 1024, one too many, so the text ends at 1021.
    const auto g = System::messageException("Scope", padded.c_str());
    EXPECT_EQ(std::string(g.what()), padded.substr(0, 1021));
    EXPECT_EQ(log.lines.at(1).message, padded.substr(0, 1021));
    // The text before the note takes 10 bytes and 337 characters take 1011, together 1021. One
    // more character would reach 1024.
    const auto h = System::formatException("Scope", "m", L"%ls", std::wstring(1000, L'\u3042').c_str());
    EXPECT_EQ(std::string(h.what()).size(), 1021u) << "\"m\\n\\n[Note]\\n\" and 337 whole characters";

    // With one-byte characters the cut can fall exactly on the limit: the same 10 bytes are
    // followed by 1013 of the 2000 letters.
    const std::wstring note(2000, L'n');
    const auto f = System::formatException("Scope", "m", L"%ls", note.c_str());
    EXPECT_EQ(std::string(f.what()).size(), 1023u);
}

}  // namespace
