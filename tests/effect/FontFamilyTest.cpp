// A font family the project names that is not installed here is drawn in the
// default family but kept: written back as read, by the item, its snapshots
// and copies, until another family is chosen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effect/EffectItemFontSelect.h"
#include "effect/EffectItemSelect.h"
#include "effect/WrittenValue.h"
#include "support/TestModelQueries.h"

using namespace Effect;

namespace {

// The test program's fonts: Alpha Sans, Beta Serif, Noto Sans CJK JP (the
// default, index 2) and Zeta Mono.
TEST(FontFamily, AFamilyNotInstalledIsWrittenAsReadUntilAnotherIsChosen) {
    struct Case {
        const char* label;
        std::vector<std::string> read;  // the names read one after the other
        const char* exchange;           // then an exchange file's value, if any
        int32_t index;                  // the family drawn
        const char* written;            // what the project file gets
    };
    const Case cases[] = {
        {"installed family", {"Beta Serif"}, nullptr, 1, "Beta Serif"},
        {"family not installed", {"Gone Gothic"}, nullptr, 2, "Gone Gothic"},
        {"not installed, in Japanese", {"無いフォント"}, nullptr, 2, "無いフォント"},
        {"an installed one read after it", {"Gone Gothic", "Zeta Mono"}, nullptr, 3, "Zeta Mono"},
        {"the default family read after it", {"Gone Gothic", "Noto Sans CJK JP"}, nullptr, 2, "Noto Sans CJK JP"},
        {"another missing one read after it", {"Gone Gothic", "Gone Mincho"}, nullptr, 2, "Gone Mincho"},
        {"an empty name keeps what was read", {"Gone Gothic", ""}, nullptr, 2, "Gone Gothic"},
        {"an exchange file's index chooses", {"Gone Gothic"}, "0", 0, "Alpha Sans"},
        {"an exchange file's missing name", {}, "Gone Gothic", 2, "Gone Gothic"},
        // A name holding a NUL ends there, kept as it is written.
        {"a name holding a NUL", {std::string("Gone\0Gothic", 11)}, nullptr, 2, "Gone"},
        {"an installed name before a NUL", {std::string("Zeta Mono\0x", 11)}, nullptr, 3, "Zeta Mono"},
        {"a name that starts with a NUL", {"Gone Gothic", std::string("\0x", 2)}, nullptr, 2, "Gone Gothic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ItemList items;
        EffectItemFontSelect font(&items, L"フォント");
        for (const std::string& name : c.read) font.fromString(name);
        if (c.exchange) font.fromKtoString(c.exchange, "font", L"テキスト", false);
        EXPECT_EQ(font.index, c.index);
        EXPECT_EQ(WrittenValue::written(font), c.written);
        EXPECT_EQ(font.toString(), c.written);
        // Undo records and snapshots are clones; copies of objects copy the items.
        const std::unique_ptr<EffectItem> snapshot = font.clone();
        EXPECT_TRUE(snapshot->equals(font));
        EXPECT_EQ(WrittenValue::written(*snapshot), c.written);
        EffectItemFontSelect copy(&items, L"フォント");
        copy.copyFrom(*snapshot);
        EXPECT_TRUE(copy.equals(font));
        EXPECT_EQ(copy.index, c.index);
        EXPECT_EQ(WrittenValue::written(copy), c.written);
        // Read back, the file gives the same item.
        EffectItemFontSelect reread(&items, L"フォント");
        reread.fromString(c.written);
        EXPECT_TRUE(reread.equals(font));
    }
}

// The kept name is part of the value: an edit from it to the default family
// drawn meanwhile is a change (recorded for undo), and undoing it brings the
// name back.
TEST(FontFamily, ChoosingTheFamilyDrawnInsteadIsAChange) {
    ItemList items;
    EffectItemFontSelect font(&items, L"フォント");
    font.fromString("Gone Gothic");
    const std::unique_ptr<EffectItem> before = font.clone();
    font.fromString("Noto Sans CJK JP");
    EXPECT_FALSE(font.equals(*before));
    font.copyFrom(*before);
    EXPECT_EQ(WrittenValue::written(font), "Gone Gothic");
}

// Other option lists keep ignoring a name they lack.
TEST(FontFamily, OtherListsIgnoreANameTheyLack) {
    auto modes = EffectItemSelect::SharedList::create();
    modes->add(0, L"通常");
    modes->add(1, L"加算");
    ItemList items;
    EffectItemSelect select(&items, L"合成", 1, modes);
    select.fromString("無いモード");
    EXPECT_EQ(select.index, 1);
    EXPECT_EQ(select.toString(), "加算");
    EXPECT_TRUE(select.unlisted.empty());
}

}  // namespace
