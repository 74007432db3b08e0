/*
 * Builds two small TrueType fonts in memory, one with palette colour layers and one with an SVG
 * drawing. Each public function writes its own colour tables and hands them to squareFont, which
 * adds the tables both fonts share, sorts them by tag, then writes the directory followed by the
 * data. Offsets and lengths are worked out by hand from field sizes, so a field added or removed
 * means changing the numbers written beside it.
 */
#include "ColorFont.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Appends values to b with the high byte first, as TrueType stores them: u16(500) adds 0x01, 0xF4.
struct Writer {
    std::vector<uint8_t> b;
    void u8(uint32_t v) { b.push_back(uint8_t(v)); }
    void u16(uint32_t v) {
        u8(v >> 8);
        u8(v);
    }
    void u32(uint32_t v) {
        u16(v >> 16);
        u16(v & 0xFFFF);
    }
    // Reads exactly four characters, so a shorter name carries its own space, as "SVG " does.
    void tag(const char* t) {
        for (int i = 0; i < 4; ++i) u8(uint8_t(t[i]));
    }
    void pad() {
        while (b.size() % 4) u8(0);
    }
};

std::vector<uint8_t> square() {
    // One contour (100, 0) (500, 0) (500, 400) (100, 400), on-curve points, 16-bit deltas.
    Writer w;
    w.u16(1);
    w.u16(100), w.u16(0), w.u16(500), w.u16(400);
    w.u16(3);  // last point of the contour
    w.u16(0);  // no instructions
    for (int i = 0; i < 4; ++i) w.u8(0x01);
    // Each value is the step from the point before, starting at (0, 0): x runs 100, 500, 500, 100
    // and y runs 0, 0, 400, 400.
    for (int dx : {100, 400, 0, -400}) w.u16(uint16_t(int16_t(dx)));
    for (int dy : {0, 0, 400, 0}) w.u16(uint16_t(int16_t(dy)));
    // The 34 bytes written so far become 36, so the next glyph starts on a multiple of four.
    w.pad();
    return w.b;
}

using Tables = std::vector<std::pair<const char*, std::vector<uint8_t>>>;

// The font of the square glyphs with the colour tables given, named `family`.
std::vector<uint8_t> squareFont(const std::u16string& family, Tables tables);

}  // namespace

std::vector<uint8_t> colorTestFont() {
    Tables tables;
    Writer t;
    // COLR version 0: glyph 1 is glyph 2 in palette colour 0, then glyph 3 in the text's colour.
    t.u16(0), t.u16(1), t.u32(14), t.u32(20), t.u16(2);
    // The header's 14 bytes and this record's six give the offsets 14 and 20 written above. The
    // record starts at layer 0 and takes two layers.
    t.u16(1), t.u16(0), t.u16(2);
    t.u16(2), t.u16(0);
    t.u16(3), t.u16(0xFFFF);
    tables.push_back({"COLR", t.b});
    // CPAL version 0: one palette of one colour, opaque red (B, G, R, A).
    t = {};
    t.u16(0), t.u16(1), t.u16(1), t.u16(1), t.u32(14), t.u16(0);
    t.u8(0), t.u8(0), t.u8(255), t.u8(255);
    tables.push_back({"CPAL", t.b});
    return squareFont(u"ColorTest", std::move(tables));
}

std::vector<uint8_t> svgTestFont() {
    // SVG version 0: one document, for glyph 1 alone; y runs down from the baseline.
    const std::string document =
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><g id=\"glyph1\">"
        "<rect x=\"100\" y=\"-400\" width=\"400\" height=\"400\" fill=\"#00ff00\"/>"
        "<rect x=\"100\" y=\"-400\" width=\"200\" height=\"200\" fill=\"#0000ff\" fill-opacity=\"0.5\"/>"
        "</g></svg>";
    Writer t;
    t.u16(0), t.u32(10), t.u32(0);
    // The document's offset counts from the start of this list, not of the table: two bytes for
    // the count, 12 for its one entry.
    t.u16(1), t.u16(1), t.u16(1), t.u32(2 + 12), t.u32(uint32_t(document.size()));
    for (char c : document) t.u8(uint8_t(c));
    return squareFont(u"SvgTest", {{"SVG ", t.b}});
}

namespace {

std::vector<uint8_t> squareFont(const std::u16string& family, Tables tables) {
    Writer t;
    // cmap: Windows Unicode, format 4, 'A' -> glyph 1.
    t = {};
    t.u16(0), t.u16(1), t.u16(3), t.u16(1), t.u32(12);
    t.u16(4), t.u16(32), t.u16(0), t.u16(4), t.u16(4), t.u16(1), t.u16(0);
    t.u16(0x41), t.u16(0xFFFF), t.u16(0), t.u16(0x41), t.u16(0xFFFF);
    // The delta is added modulo 65536: 0x41 - 64 is glyph 1, and the closing segment's 0xFFFF + 1
    // is glyph 0.
    t.u16(uint16_t(int16_t(1 - 0x41))), t.u16(1), t.u16(0), t.u16(0);
    tables.push_back({"cmap", t.b});
    t = {};
    for (int i = 0; i < 4; ++i) {
        const auto g = square();
        t.b.insert(t.b.end(), g.begin(), g.end());
    }
    const uint32_t glyphSize = uint32_t(square().size());
    tables.push_back({"glyf", t.b});
    t = {};
    t.u32(0x00010000), t.u32(0x00010000), t.u32(0), t.u32(0x5F0F3CF5), t.u16(0x000B), t.u16(1000);
    t.u32(0), t.u32(0), t.u32(0), t.u32(0);
    // The 1 before the last field selects 32-bit offsets in loca, which is why loca is written
    // with u32.
    t.u16(0), t.u16(0), t.u16(500), t.u16(400), t.u16(0), t.u16(8), t.u16(2), t.u16(1), t.u16(0);
    tables.push_back({"head", t.b});
    t = {};
    t.u32(0x00010000), t.u16(800), t.u16(uint16_t(int16_t(-200))), t.u16(0), t.u16(600), t.u16(0), t.u16(0);
    t.u16(500), t.u16(1), t.u16(0), t.u16(0), t.u16(0), t.u16(0), t.u16(0), t.u16(0), t.u16(0), t.u16(4);
    tables.push_back({"hhea", t.b});
    t = {};
    for (int i = 0; i < 4; ++i) t.u16(600), t.u16(100);
    tables.push_back({"hmtx", t.b});
    t = {};
    // Four glyphs need five offsets, the last one marking the end: 0, 36, 72, 108, 144.
    for (uint32_t i = 0; i <= 4; ++i) t.u32(i * glyphSize);
    tables.push_back({"loca", t.b});
    t = {};
    t.u32(0x00010000), t.u16(4), t.u16(4), t.u16(1);
    for (int i = 0; i < 11; ++i) t.u16(i == 2 ? 2 : 0);  // maxZones 2, the rest 0
    tables.push_back({"maxp", t.b});
    // name: family (1) and style (2), Windows Unicode English, UTF-16BE.
    const std::u16string style = u"Regular";
    t = {};
    t.u16(0), t.u16(2), t.u16(6 + 2 * 12);
    t.u16(3), t.u16(1), t.u16(0x409), t.u16(1), t.u16(uint16_t(family.size() * 2)), t.u16(0);
    t.u16(3), t.u16(1), t.u16(0x409), t.u16(2), t.u16(uint16_t(style.size() * 2)), t.u16(uint16_t(family.size() * 2));
    for (char16_t c : family) t.u16(c);
    for (char16_t c : style) t.u16(c);
    tables.push_back({"name", t.b});

    // Tables in tag order, as the directory lists them.
    std::sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) { return std::strcmp(a.first, b.first) < 0; });
    Writer font;
    const uint16_t count = uint16_t(tables.size());
    // The search values 128 and 3 hold for 8 to 15 tables: the largest power of two within the
    // count is 8, times 16 bytes, and its logarithm is 3. Eight tables are added above, so a
    // caller may pass at most seven.
    font.u32(0x00010000), font.u16(count), font.u16(128), font.u16(3), font.u16(count * 16 - 128);
    uint32_t offset = 12 + 16 * count;
    for (auto& [tag, data] : tables) {
        font.tag(tag), font.u32(0), font.u32(offset), font.u32(uint32_t(data.size()));
        // Advances by the padded size, which has to agree with the pad() after each table below.
        offset += uint32_t((data.size() + 3) / 4 * 4);
    }
    for (auto& [tag, data] : tables) {
        font.b.insert(font.b.end(), data.begin(), data.end());
        font.pad();
    }
    return font.b;
}

}  // namespace
