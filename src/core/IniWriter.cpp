#include "core/IniWriter.h"

#include <algorithm>
#include <cstdint>

#include "core/File.h"
#include "core/TextConvert.h"

namespace System {

namespace {

// The bytes to the file, in pieces that its int32_t count can hold.
void writeBytes(File& file, const char* from, const char* to) {
    constexpr size_t kChunk = size_t{1} << 30;
    while (from < to) {
        const size_t count = std::min(kChunk, static_cast<size_t>(to - from));
        file.write(from, static_cast<int32_t>(count));
        from += count;
    }
}

// The rule that keeps a value on its line, which only an LF ends when read,
// at the CR or LF at value[i] (a CR at or past keptUntil, the end of a run of
// CRs already found to be kept): each LF with the CRs just before it, and the
// CRs that end the value, which the reader would drop, become one blank; other
// CRs are kept. True, with i past the break, when a blank stands for it; false
// when the CR at i begins a run that is kept, whose end keptUntil then marks.
template <class Char>
bool lineBreakAt(std::basic_string_view<Char> value, size_t& i, size_t& keptUntil) {
    if (value[i] == Char('\n')) {
        ++i;
        return true;
    }
    size_t j = i;
    while (j < value.size() && value[j] == Char('\r')) ++j;
    if (j == value.size() || value[j] == Char('\n')) {
        i = j == value.size() ? j : j + 1;  // the LF, if any, goes with the CRs
        return true;
    }
    keptUntil = j;
    return false;
}

}  // namespace

IniWriter::IniWriter(File& file, size_t blockSize) : file_(&file) { newBlock(std::max<size_t>(blockSize, 64)); }

IniWriter::IniWriter(size_t blockSize) { newBlock(std::max<size_t>(blockSize, 64)); }

IniWriter::IniWriter(std::unique_ptr<char[]> block, size_t blockSize) {
    if (!block || blockSize < 64) {
        newBlock(std::max<size_t>(blockSize, 64));
        return;
    }
    block_ = std::move(block);
    capacity_ = blockSize;
    at_ = block_.get();
    end_ = at_ + capacity_;
}

IniWriter::~IniWriter() = default;

void IniWriter::newBlock(size_t size) {
    // Not cleared: every byte handed on was written first.
    block_.reset(new char[size]);
    capacity_ = size;
    at_ = block_.get();
    end_ = at_ + capacity_;
}

void IniWriter::flush() {
    if (!file_) return;
    writeBytes(*file_, block_.get(), at_);
    at_ = block_.get();
}

std::string IniWriter::take() {
    std::string all;
    size_t size = static_cast<size_t>(at_ - block_.get());
    for (const Kept& kept : kept_) size += kept.size;
    all.reserve(size);
    for (const Kept& kept : kept_) all.append(kept.bytes.get(), kept.size);
    kept_.clear();
    all.append(block_.get(), at_);
    block_.reset();
    at_ = end_ = nullptr;
    return all;
}

size_t IniWriter::writeTo(File& file) {
    size_t bytes = static_cast<size_t>(at_ - block_.get());
    for (const Kept& kept : kept_) {
        writeBytes(file, kept.bytes.get(), kept.bytes.get() + kept.size);
        bytes += kept.size;
    }
    kept_.clear();
    if (!block_) return bytes;
    writeBytes(file, block_.get(), at_);
    at_ = block_.get();
    return bytes;
}

std::unique_ptr<char[]> IniWriter::takeBlock(size_t& blockSize) {
    blockSize = block_ ? capacity_ : 0;
    kept_.clear();
    at_ = end_ = nullptr;
    capacity_ = 0;
    return std::move(block_);
}

void IniWriter::makeRoom(size_t count) {
    if (!file_) {
        const auto used = static_cast<size_t>(at_ - block_.get());
        if (used > 0) kept_.push_back({std::move(block_), used});
        return newBlock(std::max(count, capacity_));
    }
    flush();
    if (count > capacity_) newBlock(count);
}

void IniWriter::wideValue(std::wstring_view value) {
    const size_t n = value.size();
    size_t i = 0;
    size_t keptUntil = 0;  // the CRs before it stay as they are (their run is not ended by an LF)
    while (i < n) {
        if (end_ - at_ < 4) makeRoom(4);
        char* out = at_;
        char* const stop = end_ - 3;  // below it, a character of up to four bytes fits
        while (i < n && out < stop) {
            // A run of printable ASCII, four at a time as long as they fit.
            for (const size_t last = i + (std::min(n - i, static_cast<size_t>(end_ - out)) & ~size_t{3}); i < last;
                 i += 4, out += 4) {
                const auto a = static_cast<uint32_t>(value[i]), b = static_cast<uint32_t>(value[i + 1]),
                           c = static_cast<uint32_t>(value[i + 2]), d = static_cast<uint32_t>(value[i + 3]);
                if (!((a - 0x0E < 0x72) & (b - 0x0E < 0x72) & (c - 0x0E < 0x72) & (d - 0x0E < 0x72))) break;
                out[0] = static_cast<char>(a);
                out[1] = static_cast<char>(b);
                out[2] = static_cast<char>(c);
                out[3] = static_cast<char>(d);
            }
            if (i == n || out >= stop) break;
            // Then one character of any kind.
            auto c = static_cast<char32_t>(value[i]);
            if (c < 0x80) {
                if ((c == U'\n' || (c == U'\r' && i >= keptUntil)) && lineBreakAt(value, i, keptUntil)) {
                    *out++ = ' ';
                    continue;
                }
                *out++ = static_cast<char>(c);
                ++i;
                continue;
            }
            ++i;
            if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
            if (c < 0x800) {
                *out++ = static_cast<char>(0xC0 | (c >> 6));
            } else {
                if (c < 0x10000) {
                    *out++ = static_cast<char>(0xE0 | (c >> 12));
                } else {
                    *out++ = static_cast<char>(0xF0 | (c >> 18));
                    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                }
                *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            }
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        }
        at_ = out;
    }
}

void IniWriter::bytesValue(std::string_view value) {
    size_t i = 0;
    size_t keptUntil = 0;  // the CRs before it stay as they are (their run is not ended by an LF)
    while (i < value.size()) {
        const size_t lineEnd = std::min(value.find_first_of("\r\n", i), value.size());
        text(value.substr(i, lineEnd - i));
        i = lineEnd;
        if (i == value.size()) break;
        if (value[i] == '\n' || i >= keptUntil) {
            if (lineBreakAt(value, i, keptUntil)) {
                put(' ');
                continue;
            }
        }
        put('\r');
        ++i;
    }
}

void IniWriter::nameValue(const wchar_t* name) {
    if (name == nullptr) return;  // no name: an empty text
    if (!names_) names_ = std::make_unique<Name[]>(kNameSlots);
    Name& slot = names_[(reinterpret_cast<uintptr_t>(name) / alignof(wchar_t)) % kNameSlots];
    if (slot.name == name) return text(slot.text);
    // Converted into room that holds the longest text, so that it stays in one piece.
    const std::wstring_view wide(name);
    char* const from = reserve(wide.size() * 4);
    wideValue(wide);
    slot.name = name;
    slot.text.assign(from, at_);
}

void IniWriter::utf8Value(std::string_view value) {
    const bool plain = std::all_of(value.begin(), value.end(), [](char c) {
        return c != '\r' && c != '\n' && static_cast<unsigned char>(c) < 0x80;
    });
    if (plain)
        text(value);
    else
        wideValue(utf8ToWide(value));
}

}  // namespace System
