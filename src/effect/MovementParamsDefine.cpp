/*
 * Converts time-control presets between number lists and "name=values" text. Reading splits a file
 * into pairs of strings and leaves the numbers unparsed until a define is constructed, so a bad
 * number surfaces there and not while the file is read. Writing produces a single "params" line
 * that parseParams can read back.
 */
#include "effect/MovementParamsDefine.h"

#include <climits>
#include <cstdio>
#include <stdexcept>

#include "core/File.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/TextConvert.h"
#include "effect/PresetFileText.h"

namespace Effect {

MovementParamsDefine::MovementParamsDefine(std::wstring name, std::string_view valuesText, int32_t order)
    : MenuDefineBase("Params", name, order, L"", true), values(parseValues(valuesText)), name(std::move(name)) {}

std::vector<double> MovementParamsDefine::parseValues(std::string_view text) {
    std::vector<double> values;
    // Handled apart because an empty piece would make std::stod throw.
    if (text.empty()) return values;
    // Leading blanks are allowed and reading stops where the number ends.
    for (std::string_view piece : splitPresetText(text, ',')) values.push_back(std::stod(std::string(piece)));
    return values;
}

std::string MovementParamsDefine::formatParams(const std::vector<double>& values) {
    std::string text = "params=";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) text += ",";
        // Large enough for any double: "%f" writes at most 309 digits before the point, plus sign,
        // point and six decimals.
        char number[512];
        std::snprintf(number, sizeof number, "%f", values[i]);
        std::string piece = number;
        // Trims only when there is a point, so zeros of a whole number are kept: "0.500000"
        // becomes "0.5" and "100.000000" becomes "100". Values are rounded to six decimals, so
        // 0.0000001 is saved as "0".
        if (piece.find('.') != std::string::npos) {
            while (!piece.empty() && piece.back() == '0') piece.pop_back();
            if (!piece.empty() && piece.back() == '.') piece.pop_back();
        }
        text += piece;
    }
    return text + "\r\n";
}

std::vector<std::pair<std::string, std::string>> MovementParamsDefine::parseParams(std::string_view bytes) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (std::string_view line : splitPresetText(bytes, '\n')) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        // Blank lines and lines starting with ";" are skipped as comments.
        if (line.empty() || line.front() == ';') continue;
        // Exactly one "=" is expected; a line that splits into any other number of parts is
        // dropped silently.
        const std::vector<std::string_view> halves = splitPresetText(line, '=');
        if (halves.size() != 2) continue;
        entries.emplace_back(std::string(halves[0]), std::string(halves[1]));
    }
    return entries;
}

std::vector<std::pair<std::string, std::string>> MovementParamsDefine::readParamsFile(const std::wstring& path) {
    // A file that can't be read counts as an empty text and so yields no entries.
    return parseParams(readPresetFileText(path).value_or(std::string()));
}

void MovementParamsDefine::saveMovementParamsFile(const std::wstring& path, const std::vector<double>& values) {
    System::Log::info("Effect::MovementParamsDefine::saveMovementParamsFile", "save movement params file : %s",
                      System::wideToUtf8(path).c_str());
    writePresetFileText(path, formatParams(values));
}

}  // namespace Effect
