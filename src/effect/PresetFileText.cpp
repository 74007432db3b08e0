/*
 * Reads and writes small text files in one piece and cuts text into pieces. Both file functions
 * expand the variables in a copy of the path first. Reading turns a standard exception from the
 * file into an empty optional, while writing lets it reach the caller.
 */
#include "effect/PresetFileText.h"

#include <climits>
#include <exception>

#include "core/File.h"
#include "core/FileName.h"

namespace Effect {

std::optional<std::string> readPresetFileText(const std::wstring& path) {
    std::wstring expanded = path;
    System::FileName::expandVariable(expanded);
    // The open's exception would log a missing file as an error.
    if (!System::File::exists(expanded)) return std::nullopt;
    std::string bytes;
    try {
        System::File file;
        file.open(expanded, System::File::kRead);
        const int64_t size = file.getSize();
        // readBlock is given an int32_t count, so a larger size would not survive the cast below.
        if (size > INT32_MAX) return std::nullopt;
        bytes.resize(static_cast<size_t>(size));
        if (size > 0) file.readBlock(bytes.data(), static_cast<int32_t>(size));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return bytes;
}

void writePresetFileText(const std::wstring& path, const std::string& text) {
    std::wstring expanded = path;
    System::FileName::expandVariable(expanded);
    System::File file;
    file.open(expanded, System::File::kWrite);
    file.write(text.data(), static_cast<int32_t>(text.size()));
    file.close();
}

std::vector<std::string_view> splitPresetText(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        // For "a,,b," the separators are at 1, 2 and 4, so the last piece starts at 5, the text's
        // end, where substr still gives an empty view. An empty text therefore gives one empty
        // piece.
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

}  // namespace Effect
