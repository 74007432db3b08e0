#pragma once
// Line writers shared by the project file's pieces. The pieces of a line go
// straight into the file's gathered block, without a string made per line.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/File.h"

namespace Edit::IniLines {

inline void writeText(System::File& file, std::string_view text) {
    file.write(text.data(), static_cast<int32_t>(text.size()));
}
inline void writeRaw(System::File& file, std::string_view line) {
    writeText(file, line);
    writeText(file, "\r\n");
}
inline void writeSection(System::File& file, std::string_view name) {
    writeText(file, "[");
    writeText(file, name);
    writeText(file, "]\r\n");
}
inline void writeInt(System::File& file, std::string_view key, int64_t value) {
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    writeText(file, key);
    writeText(file, "=");
    writeRaw(file, std::string_view(digits, static_cast<size_t>(end - digits)));
}

}  // namespace Edit::IniLines
