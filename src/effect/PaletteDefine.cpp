/*
 * Converts palettes between their text form and lists of entries, and reads and writes them
 * through the preset file helpers. Parsing is lenient, dropping a bad line and keeping the rest,
 * while formatting writes each entry in index order. Colours are fractions in memory and two hex
 * digits per channel in the file; alpha is not stored and comes back as 1.
 */
#include "effect/PaletteDefine.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "core/File.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/TextConvert.h"
#include "effect/PresetFileText.h"

namespace Effect {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

// "rrggbb" with blanks around it.
bool parseColor(std::string_view text, Media::ColorRgba& out) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    // Exactly six digits must remain after trimming, so neither "#ff8000" nor the short form "f80"
    // is accepted.
    if (text.size() != 6) return false;
    float channels[3];
    for (int i = 0; i < 3; ++i) {
        const int high = hexDigit(text[2 * i]);
        const int low = hexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        channels[i] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    // Written only once all digits are known to be good, so a failed parse leaves out untouched.
    // "ff8000" gives 1, 128 / 255 and 0.
    out = {channels[0], channels[1], channels[2], 1.0f};
    return true;
}

// Leading blanks and a sign allowed, reading stops at the first non-digit.
bool parseIndex(const std::string& text, int32_t& out) {
    // std::stoi throws both for text without a number and for one out of range; either way the
    // line is just skipped. "12abc" reads as 12.
    try {
        out = std::stoi(text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

int channelByte(float value) {
    const double scaled = std::round(static_cast<double>(value) * 255.0);
    // The negated test also catches NaN, which fails every comparison, before the cast to int.
    // Clamping to 0..255 keeps each channel at two hex digits.
    if (!(scaled >= 0)) return 0;
    return scaled > 255 ? 255 : static_cast<int>(scaled);
}

}  // namespace

std::vector<PaletteEntry> PaletteDefine::parsePalette(std::string_view bytes) {
    // All slots exist from the start as unnamed opaque black, so an index the text leaves out
    // keeps that value.
    std::vector<PaletteEntry> entries(Palette::kSize);
    for (std::string_view line : splitPresetText(bytes, '\n')) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        if (line.empty() || line.front() == ';') continue;
        const std::vector<std::string_view> halves = splitPresetText(line, '=');
        if (halves.size() != 2) continue;
        int32_t index = 0;
        // The range check must come before the index is used below, since it is read from the
        // file.
        if (!parseIndex(std::string(halves[0]), index) || index < 0 || index >= Palette::kSize) continue;
        const std::vector<std::string_view> pieces = splitPresetText(halves[1], '|');
        PaletteEntry entry;
        if (!parseColor(pieces[0], entry.color)) continue;
        if (pieces.size() >= 2) entry.name = System::utf8ToWide(std::string(pieces[1]));
        // Replaces the whole entry, so when an index is repeated the last valid line wins, name
        // included.
        entries[index] = std::move(entry);
    }
    return entries;
}

std::string PaletteDefine::formatPalette(const std::vector<PaletteEntry>& entries) {
    std::string text;
    for (size_t i = 0; i < entries.size(); ++i) {
        const PaletteEntry& entry = entries[i];
        // Holds only the index and colour, whose length is bounded; the name can be of any length
        // and is appended to the string instead.
        char line[64];
        std::snprintf(line, sizeof line, "%zu=%02x%02x%02x", i, channelByte(entry.color.r), channelByte(entry.color.g),
                      channelByte(entry.color.b));
        text += line;
        if (!entry.name.empty()) text += "|" + System::wideToUtf8(entry.name);
        text += "\r\n";
    }
    return text;
}

std::vector<PaletteEntry> PaletteDefine::readPaletteFile(const std::wstring& path) {
    const std::optional<std::string> text = readPresetFileText(path);
    // An empty list thus means an unreadable file, which PaletteManager::registerPalette relies
    // on, because parsePalette returns all slots even for empty text.
    return text ? parsePalette(*text) : std::vector<PaletteEntry>();
}

void PaletteDefine::savePaletteFile(const std::wstring& path, const std::vector<PaletteEntry>& entries) {
    System::Log::info("Effect::PaletteDefine::savePaletteFile", "save palette file : %s",
                      System::wideToUtf8(path).c_str());
    writePresetFileText(path, formatPalette(entries));
}

}  // namespace Effect
