#pragma once
// The value an item writes into a project file's line, and the value the
// line held when it was written from toString().
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "core/File.h"
#include "core/IniFile.h"
#include "core/IniWriter.h"
#include "core/TextConvert.h"
#include "effect/EffectItem.h"

namespace WrittenValue {

// In the data folder the test program sets up for its run.
inline std::string scratchPath() {
    const char* folder = std::getenv("XDG_DATA_HOME");
    return std::string(folder ? folder : "/tmp") + "/written-value.txt";
}

inline std::string valueOfLine(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line(std::istreambuf_iterator<char>(in), {});
    // "k=" ... "\r\n"
    return line.size() >= 4 ? line.substr(2, line.size() - 4) : "<no line: " + line + ">";
}

// Through the item's own writer.
inline std::string written(const Effect::EffectItem& item) {
    const std::string path = scratchPath();
    System::File file;
    file.open(System::utf8ToWide(path), System::File::kWrite);
    System::IniWriter out(file, 64);
    out.text("k=");
    item.writeValue(out);
    out.endLine();
    out.flush();
    file.close();
    return valueOfLine(path);
}

// toString(), as it went into the line: ASCII on one line as it is, any
// other text through the key-value writer.
inline std::string fromToString(const Effect::EffectItem& item) {
    const std::string value = item.toString();
    const bool plain = std::all_of(value.begin(), value.end(), [](char c) {
        return c != '\r' && c != '\n' && static_cast<unsigned char>(c) < 0x80;
    });
    if (plain) return value;
    const std::string path = scratchPath();
    System::File file;
    file.open(System::utf8ToWide(path), System::File::kWrite);
    System::IniFile::writeKeyValue(file, "k", System::utf8ToWide(value));
    file.close();
    return valueOfLine(path);
}

}  // namespace WrittenValue
