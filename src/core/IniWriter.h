#pragma once
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Writes the lines of the system's own text files ("[section]", "key=value"
// ended by CR LF) into a block of its own and hands the block to the file
// whole. Keys, numbers and values go straight into the block: no string is
// made for a line or a value. Values are written on one line, their line
// breaks as blanks: IniFile writes its documents and lines through it. A writer without a file keeps its text
// in blocks of its own until writeTo hands them on: a piece of a file made
// apart from the rest (on another thread) and written in its place.
namespace System {

class File;

class IniWriter {
public:
    // The block holds blockSize bytes (more when one piece needs more).
    explicit IniWriter(File& file, size_t blockSize = kBlockSize);
    // The text stays in the writer, in blocks of blockSize bytes, until writeTo.
    explicit IniWriter(size_t blockSize = kBlockSize);
    // Nothing is handed to the file here: a writer given up on (a throw
    // midway) leaves the file to be dropped unfinished.
    ~IniWriter();
    IniWriter(const IniWriter&) = delete;
    IniWriter& operator=(const IniWriter&) = delete;

    // Hands what the block holds to the file; call it before closing the file.
    // A writer without a file keeps its text.
    void flush();
    // A writer without a file that starts in a block of blockSize bytes taken
    // from another writer (takeBlock): no memory is asked for while it fits.
    IniWriter(std::unique_ptr<char[]> block, size_t blockSize);
    // A writer without a file: hands all its text, in the order written, to
    // the file, and is left empty: the block it writes in stays for more text
    // (or takeBlock), the others are freed. Returns the bytes handed.
    size_t writeTo(File& file);
    // A writer without a file, its text handed on: the block it writes in and
    // the block's size, for another writer; the writer is left without one
    // and takes no more text. None when it has none.
    std::unique_ptr<char[]> takeBlock(size_t& blockSize);
    // A writer without a file: all its text, in the order written; the
    // writer is left empty, its blocks freed.
    std::string take();

    // The bytes as they are.
    void text(std::string_view bytes) {
        if (bytes.size() > static_cast<size_t>(end_ - at_)) makeRoom(bytes.size());
        std::memcpy(at_, bytes.data(), bytes.size());
        at_ += bytes.size();
    }
    void put(char c) {
        if (at_ == end_) makeRoom(1);
        *at_++ = c;
    }
    void number(int64_t value) {
        if (end_ - at_ < kNumberRoom) makeRoom(kNumberRoom);
        at_ = std::to_chars(at_, at_ + kNumberRoom, value).ptr;
    }
    void endLine() { text("\r\n"); }

    // "[name]", "[name.index]".
    void section(std::string_view name) {
        put('[');
        text(name);
        text("]\r\n");
    }
    void section(std::string_view name, int64_t index) {
        put('[');
        text(name);
        put('.');
        number(index);
        text("]\r\n");
    }
    // "[number]", an object's section.
    void section(int64_t index) {
        put('[');
        number(index);
        text("]\r\n");
    }

    // "key=" and the value, then the line's end.
    void keyInt(std::string_view key, int64_t value) {
        writeKey(key);
        number(value);
        endLine();
    }
    void keyText(std::string_view key, std::wstring_view value) {
        writeKey(key);
        wideValue(value);
        endLine();
    }
    void keyUtf8(std::string_view key, std::string_view value) {
        writeKey(key);
        utf8Value(value);
        endLine();
    }

    // The text in UTF-8, a line break in it written as a blank: each LF with
    // the CRs just before it and the CRs at the end become one blank each,
    // other CRs are kept. A character outside Unicode is written as U+FFFD.
    void wideValue(std::wstring_view value);
    // The bytes as they are (UTF-8 or not), their line breaks written as
    // wideValue writes them.
    void bytesValue(std::string_view value);
    // UTF-8 text as wideValue writes it once converted to wide text: ASCII
    // on one line as it is, anything else through the conversion.
    void utf8Value(std::string_view value);
    // A name as wideValue writes it, from a table that stays as it is while
    // the writer lives (an effect's name, an option's, a movement's): each
    // name is converted once and then found by its address.
    void nameValue(const wchar_t* name);

    // Room for count bytes at the returned place; commit(end) takes what was
    // written there up to end.
    char* reserve(size_t count) {
        if (count > static_cast<size_t>(end_ - at_)) makeRoom(count);
        return at_;
    }
    void commit(char* end) { at_ = end; }

    static constexpr size_t kBlockSize = size_t{256} << 10;

private:
    static constexpr std::ptrdiff_t kNumberRoom = 24;

    void writeKey(std::string_view key) {
        if (key.size() + 1 > static_cast<size_t>(end_ - at_)) makeRoom(key.size() + 1);
        std::memcpy(at_, key.data(), key.size());
        at_ += key.size();
        *at_++ = '=';
    }
    // Hands the block to the file (or keeps it and starts another), and
    // grows it when count bytes would not fit an empty one.
    void makeRoom(size_t count);
    void newBlock(size_t size);

    // The names converted, in a slot chosen by their address.
    struct Name {
        const wchar_t* name = nullptr;
        std::string text;
    };
    static constexpr size_t kNameSlots = 64;

    // A full block kept by a writer without a file.
    struct Kept {
        std::unique_ptr<char[]> bytes;
        size_t size = 0;
    };

    File* file_ = nullptr;
    std::unique_ptr<Name[]> names_;
    std::vector<Kept> kept_;
    std::unique_ptr<char[]> block_;
    size_t capacity_ = 0;
    char* at_ = nullptr;
    char* end_ = nullptr;
};

}  // namespace System
