// Fonts in the user's own font folder join the installed fonts: a packaged
// face linked there, and colour fonts the test writes (layers, SVG drawings).
// A program of its own: the font list is read once per process, so the
// folder is set up before anything asks for it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>
#include <string>
#include <utility>

#include "ColorFont.h"
#include "platform/draw2d/Font.h"

namespace {
namespace D = Platform::draw2d;
namespace fs = std::filesystem;

TEST(UserFonts, FontsOfTheUsersFolderAreInTheCollectionWithTheirColourLayers) {
    const fs::path packaged = "/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc";
    ASSERT_TRUE(fs::exists(packaged)) << "the packaged CJK family is missing";
    char pattern[] = "/tmp/velmo-userfonts-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const fs::path home = pattern;
    fs::create_directories(home / "data" / "fonts");
    fs::create_directories(home / "cache");
    const fs::path own = home / "data" / "fonts" / "MyOwnFont.ttc";
    fs::create_symlink(packaged, own);
    for (const auto& [file, bytes] : {std::pair{"ColorTest.ttf", colorTestFont()}, std::pair{"SvgTest.ttf", svgTestFont()}}) {
        std::ofstream out(home / "data" / "fonts" / file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);

    std::shared_ptr<D::FontCollection> collection;
    ASSERT_EQ(Platform::kOk, D::FontCollection::system(collection));
    bool found = false;
    for (uint32_t i = 0; i < collection->familyCount() && !found; ++i) {
        const auto family = collection->family(i);
        for (uint32_t f = 0; f < family->fontCount(); ++f)
            if (family->font(f)->file() == own.string()) {
                found = true;
                EXPECT_EQ(700, family->font(f)->weight());
            }
    }
    EXPECT_TRUE(found) << "no font from " << own;

    // The colour font: its layers, metrics without an OS/2 table, no vertical metrics.
    uint32_t index = 0;
    ASSERT_TRUE(collection->findFamilyName("ColorTest", index));
    std::unique_ptr<D::FontFace> face;
    ASSERT_EQ(Platform::kOk, collection->family(index)->font(0)->createFontFace(face));
    uint32_t svgIndex = 0;
    ASSERT_TRUE(collection->findFamilyName("SvgTest", svgIndex));
    std::unique_ptr<D::FontFace> svgFace;
    ASSERT_EQ(Platform::kOk, collection->family(svgIndex)->font(0)->createFontFace(svgFace));
    fs::remove_all(home);
    const uint32_t a = 'A';
    uint16_t glyph = 0;
    face->glyphIndices(&a, 1, &glyph);
    EXPECT_EQ(1, glyph);
    std::vector<D::ColorGlyphLayer> layers;
    ASSERT_TRUE(face->colorGlyphLayers(glyph, layers));
    ASSERT_EQ(2u, layers.size());
    EXPECT_EQ(2, layers[0].glyph);
    EXPECT_FALSE(layers[0].useTextColor);
    EXPECT_EQ(1, layers[0].color.r);
    EXPECT_EQ(0, layers[0].color.g);
    EXPECT_EQ(1, layers[0].color.a);
    EXPECT_EQ(3, layers[1].glyph);
    EXPECT_TRUE(layers[1].useTextColor);
    EXPECT_FALSE(face->colorGlyphLayers(2, layers)) << "a layer glyph has no layers of its own";
    EXPECT_TRUE(layers.empty());
    EXPECT_FALSE(face->hasBitmapGlyphs());

    const D::FontMetrics& m = face->metrics();
    EXPECT_EQ(1000, m.designUnitsPerEm);
    EXPECT_EQ(800, m.ascent) << "the horizontal header without an OS/2 table";
    EXPECT_EQ(200, m.descent);
    EXPECT_EQ(0, m.lineGap);
    D::GlyphMetrics g;
    ASSERT_EQ(Platform::kOk, face->designGlyphMetrics(&glyph, 1, &g));
    EXPECT_EQ(600u, g.advanceWidth);
    EXPECT_EQ(100, g.leftSideBearing);
    EXPECT_EQ(100, g.rightSideBearing);
    // No vertical metrics: the line's ascent and descent make the box.
    EXPECT_EQ(1000u, g.advanceHeight);
    EXPECT_EQ(800, g.verticalOriginY);
    EXPECT_EQ(400, g.topSideBearing);
    EXPECT_EQ(200, g.bottomSideBearing);
    EXPECT_FALSE(face->hasVerticalGlyphVariants());
    uint16_t same = 0;
    face->verticalGlyphVariants(&glyph, 1, &same);
    EXPECT_EQ(glyph, same);
    EXPECT_FALSE(face->hasSvgGlyphs());

    // The SVG font: glyph 1's drawing at 100 pixels an em, its box from the ink
    // (the square from x 10 to 50 and up 40 from the baseline), premultiplied BGRA.
    ASSERT_TRUE(svgFace->hasSvgGlyphs());
    D::GlyphBitmap drawing;
    ASSERT_EQ(Platform::kOk, svgFace->svgGlyphBitmap(1, 100, drawing));
    EXPECT_EQ(40u, drawing.width);
    EXPECT_EQ(40u, drawing.height);
    EXPECT_EQ(10, drawing.left);
    EXPECT_EQ(-40, drawing.top);
    EXPECT_EQ(1, drawing.scale);
    ASSERT_EQ(drawing.pixels.size(), 40u * 40u * 4u);
    auto pixel = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = &drawing.pixels[(size_t(y) * drawing.width + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(pixel(30, 30), (std::vector<int>{0, 255, 0, 255})) << "green";
    const std::vector<int> mixed = pixel(5, 5);  // half blue over the green
    EXPECT_NEAR(mixed[0], 128, 1);
    EXPECT_NEAR(mixed[1], 128, 1);
    EXPECT_EQ(mixed[2], 0);
    EXPECT_EQ(mixed[3], 255);
    EXPECT_EQ(D::kNoFont, svgFace->svgGlyphBitmap(2, 100, drawing)) << "a glyph without a drawing";
    // Another size draws anew.
    ASSERT_EQ(Platform::kOk, svgFace->svgGlyphBitmap(1, 50, drawing));
    EXPECT_EQ(20u, drawing.width);
}

}  // namespace
