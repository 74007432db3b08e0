#include "core/IniWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "core/File.h"
#include "core/IniFile.h"
#include "core/TextConvert.h"
#include "support/TestFolders.h"

namespace {

class IniWriterTest : public TestFolders {
protected:
    // The bytes the steps write into a file through one writer of the block size.
    std::string written(const std::function<void(System::IniWriter&)>& steps,
                        size_t blockSize = System::IniWriter::kBlockSize) {
        System::File file;
        file.open(wide(root_ / "w.ini"), System::File::kWrite);
        System::IniWriter out(file, blockSize);
        steps(out);
        out.flush();
        file.close();
        return readFile(root_ / "w.ini");
    }
    // The line IniFile::writeKeyValue writes.
    std::string keyValueLine(const std::string& key, const std::wstring& value) {
        System::File file;
        file.open(wide(root_ / "k.ini"), System::File::kWrite);
        System::IniFile::writeKeyValue(file, key, value);
        file.close();
        return readFile(root_ / "k.ini");
    }
};

// Values go on one line in UTF-8, their line breaks as blanks, from wide
// text, from UTF-8 text (valid or not) and from bytes, whether a value fits
// the writer's block or runs over its end; IniFile::writeKeyValue writes the
// same line.
TEST_F(IniWriterTest, ValuesAreWrittenOnOneLine) {
    const std::string faces = System::wideToUtf8(std::wstring(3000, L'字'));
    const struct {
        const char* name;
        std::wstring value;
        std::string written;
    } cases[] = {
        {"empty", L"", ""},
        {"ASCII", L"plain value 123", "plain value 123"},
        {"LF", L"a\nb", "a b"},
        {"CR inside", L"a\rb", "a\rb"},
        {"CR CR inside", L"a\r\rb", "a\r\rb"},
        {"CR LF", L"a\r\nb", "a b"},
        {"CR CR LF", L"a\r\r\nb", "a b"},
        {"LF CR", L"a\n\rb", "a \rb"},
        {"leading CR", L"\rab", "\rab"},
        {"trailing CRs", L"ab\r\r", "ab "},
        {"only breaks", L"\r\n\r\n\n\r", "    "},
        {"kept CRs then a dropped run", L"\r\rx\r\r\n", "\r\rx "},
        {"two and three bytes", L"é動画", "\xc3\xa9\xe5\x8b\x95\xe7\x94\xbb"},
        {"four bytes", L"\U0001F600 and \U0010FFFF", "\xf0\x9f\x98\x80 and \xf4\x8f\xbf\xbf"},
        {"lone surrogate", std::wstring(L"a") + static_cast<wchar_t>(0xD800) + L"b", "a\xef\xbf\xbd" "b"},
        {"beyond Unicode", std::wstring(L"a") + static_cast<wchar_t>(0x110000) + L"b", "a\xef\xbf\xbd" "b"},
        {"negative", std::wstring(L"a") + static_cast<wchar_t>(-1) + L"b", "a\xef\xbf\xbd" "b"},
        {"long", std::wstring(3000, L'字') + L"\r\n" + std::wstring(500, L'\r') + L"x",
         faces + " " + std::string(500, '\r') + "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string want = "k=" + c.written + "\r\n";
        EXPECT_EQ(keyValueLine("k", c.value), want);
        for (const size_t block : {size_t{64}, size_t{100}, System::IniWriter::kBlockSize}) {
            SCOPED_TRACE(block);
            EXPECT_EQ(written([&](System::IniWriter& out) { out.keyText("k", c.value); }, block), want);
            const std::string utf8 = System::wideToUtf8(c.value);
            EXPECT_EQ(written([&](System::IniWriter& out) { out.keyUtf8("k", utf8); }, block), want);
            EXPECT_EQ(written(
                          [&](System::IniWriter& out) {
                              out.text("k=");
                              out.bytesValue(utf8);
                              out.endLine();
                          },
                          block),
                      want);
        }
    }
    // Names from a table, written again and again from the writer's copy.
    static const wchar_t* const kNames[] = {L"通常", L"a\r\nb", L"", L"x\r", L"通常", L"加算 mode"};
    std::string want;
    for (int round = 0; round < 3; ++round)
        for (const wchar_t* name : kNames) want += keyValueLine("k", name);
    for (const size_t block : {size_t{64}, System::IniWriter::kBlockSize}) {
        EXPECT_EQ(written(
                      [&](System::IniWriter& out) {
                          for (int round = 0; round < 3; ++round)
                              for (const wchar_t* name : kNames) {
                                  out.text("k=");
                                  out.nameValue(name);
                                  out.endLine();
                              }
                      },
                      block),
                  want);
    }
    // UTF-8 that is not valid: written as its wide reading is, or as the
    // bytes are, only the line broken no more.
    for (const std::string bytes : {"\xff", "a\xc3", "\xe5\x8b", "\xed\xa0\x80", "x\xf4\x90\x80\x80\n"}) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(written([&](System::IniWriter& out) { out.keyUtf8("k", bytes); }),
                  keyValueLine("k", System::utf8ToWide(bytes)));
        std::string kept = bytes;
        if (kept.back() == '\n') kept.back() = ' ';
        EXPECT_EQ(written([&](System::IniWriter& out) { out.bytesValue(bytes); }), kept);
    }
}

// Sections, numbers and raw pieces, written through a block smaller than
// many of the lines, come out whole and in order.
TEST_F(IniWriterTest, LinesCrossingTheBlockComeOutWholeAndInOrder) {
    const auto steps = [](System::IniWriter& out) {
        out.section("project");
        out.section("scene", 12);
        out.section(int64_t{-7});
        out.section("3", 0);
        out.keyInt("min", std::numeric_limits<int64_t>::min());
        out.keyInt("max", std::numeric_limits<int64_t>::max());
        for (int i = 0; i < 200; ++i) {
            out.text(std::string(static_cast<size_t>(i), 'k'));
            out.put('=');
            out.number(i * 1000003);
            out.endLine();
        }
        char* at = out.reserve(300);
        for (int i = 0; i < 300; ++i) *at++ = static_cast<char>('a' + i % 26);
        out.commit(at);
        out.endLine();
    };
    std::string want =
        "[project]\r\n[scene.12]\r\n[-7]\r\n[3.0]\r\nmin=-9223372036854775808\r\nmax=9223372036854775807\r\n";
    for (int i = 0; i < 200; ++i)
        want += std::string(static_cast<size_t>(i), 'k') + "=" + std::to_string(i * 1000003) + "\r\n";
    for (int i = 0; i < 300; ++i) want += static_cast<char>('a' + i % 26);
    want += "\r\n";
    EXPECT_EQ(written(steps, 64), want);
    EXPECT_EQ(written(steps), want);
    // A writer without a file keeps the same bytes, over many of its blocks,
    // until they are handed on behind what the file already has; it takes
    // text again afterwards. The block it last wrote in, taken from it, is
    // written from its start by another writer.
    for (const size_t block : {size_t{64}, System::IniWriter::kBlockSize}) {
        SCOPED_TRACE(block);
        System::File file;
        file.open(wide(root_ / "m.ini"), System::File::kWrite);
        System::IniWriter head(file);
        head.text("head\r\n");
        head.flush();
        System::IniWriter apart(block);
        steps(apart);
        apart.writeTo(file);
        steps(apart);
        apart.writeTo(file);
        apart.writeTo(file);  // nothing more
        size_t size = 0;
        std::unique_ptr<char[]> taken = apart.takeBlock(size);
        ASSERT_TRUE(taken);
        EXPECT_GE(size, block);
        System::IniWriter again(std::move(taken), size);
        steps(again);
        again.writeTo(file);
        file.close();
        EXPECT_EQ(readFile(root_ / "m.ini"), "head\r\n" + want + want + want);
    }
}

// A writer dropped without flush hands nothing over: the file a write
// replaces stays as it was when the writer is given up on.
TEST_F(IniWriterTest, AWriterGivenUpOnLeavesTheOldFile) {
    writeFile(root_ / "w.ini", "old\r\n");
    try {
        System::File file;
        file.open(wide(root_ / "w.ini"), System::File::kWrite);
        System::IniWriter out(file);
        out.keyInt("new", 1);
        throw std::runtime_error("midway");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(readFile(root_ / "w.ini"), "old\r\n");
}

}  // namespace
