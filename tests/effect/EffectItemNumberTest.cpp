/*
 * Checks a numeric effect item that stores its values as whole steps and can move between several
 * of them over an object's length. The tests go from construction and rounding through the text
 * form to value counts, time-control curves, values at a frame and edits by key. A fixture
 * supplies two items, an object and a render context, and tests that depend on a frame fill in the
 * object's range and midpoints before placing the context on it. Text read from a string is
 * compared both with the item's own output and with a second writer for the project file's line.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <stdexcept>

#include "effect/EffectItemGroup.h"
#include "effect/EffectItemNumber.h"
#include "effect/MovementBase.h"
#include "effect/MovementLookup.h"
#include "effect/RenderContext.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/WrittenValue.h"
#include "support/TestModelQueries.h"

using namespace Effect;

namespace {

// Turns a failed lookup into an exception, so the tests can use the result as a reference without
// a null check.
const MovementBase& movement(const wchar_t* name) {
    const MovementBase* m = findMovement(name);
    if (!m) throw std::runtime_error("no such movement");
    return *m;
}

struct NumberFixture : testing::Test {
    ItemList items;
    // The last argument is the step and values are stored as counts of it: with a step of 0.01,
    // the default 100 becomes 10000 and the limit 5000 becomes 500000.
    EffectItemNumber x{&items, L"X", 0, -2000, 2000, 0.1};
    EffectItemNumber percent{&items, L"拡大率", 100, 0, 5000, 0.01};
    std::shared_ptr<Edit::Object> object = std::make_shared<Edit::Object>(0, 0, 0);
    Render::RenderContext context;

    // Places the context on a frame and binds the object again. Tests change the object's start,
    // end and midpoints before calling this.
    void at(int32_t frame, double precise) {
        context.frame = frame;
        context.preciseFrame = precise;
        context.resetObject(object);
    }
    void at(int32_t frame) { at(frame, frame); }
};

}  // namespace

TEST_F(NumberFixture, ConstructorStoresStepUnits) {
    EXPECT_EQ(percent.defaultValue, 10000);
    EXPECT_EQ(percent.scale, 100);
    EXPECT_EQ(percent.maximum, 500000);
    EXPECT_EQ(percent.values, std::vector<int32_t>{10000});
    // A fresh item has one value and the shared no-move movement, compared by address.
    EXPECT_EQ(percent.movement, &getNoMove());
    EXPECT_EQ(percent.toString(), "100.00");
    EXPECT_EQ(x.toString(), "0.0");
}

TEST_F(NumberFixture, SetValueRoundsHalvesAwayFromZeroAndClamps) {
    ItemList list;
    EffectItemNumber n(&list, L"n", 0, -1000, 5000, 0.01);
    // With a step of 0.01, 0.125 gives 12.5 steps and is stored as 13, and -0.125 as -13. Limits
    // apply in steps, so -3000 stops at -1000, stored as -100000, and 1e300 ends at the maximum
    // instead of overflowing the integer.
    const struct {
        double value;
        int32_t stored;
    } cases[] = {
        {1.005, 100},  // the product lies just below 100.5 in double precision
        {0.125, 13},       {-0.125, -13},    {0.005, 1},      {-0.005, -1},
        {5000.01, 500000}, {-3000, -100000}, {1e300, 500000}, {-1e300, -100000},
    };
    for (const auto& c : cases) {
        n.setValue(c.value, 0);
        EXPECT_EQ(n.values[0], c.stored) << c.value;
    }
    // Out-of-range indexes are ignored.
    n.setValue(7, 1);
    n.setValue(7, -1);
    // The value is still the one left by the last case, -1e300 limited to the minimum.
    EXPECT_EQ(n.values, std::vector<int32_t>{-100000});
    // A minimum above the maximum: the maximum wins above it, the minimum below.
    EffectItemNumber odd(&list, L"odd", 0, 10, 5, 1);
    odd.setValue(20, 0);
    EXPECT_EQ(odd.values[0], 5);
    odd.setValue(-20, 0);
    EXPECT_EQ(odd.values[0], 10);
}

TEST_F(NumberFixture, TextForms) {
    // The text is the values, then the movement name, its flags, and after a bar either settings
    // or time-control numbers. A lone value has no movement part. Values are written with the
    // step's digits, so 12.344 comes back as 12.34, and the play-range movement keeps two of the
    // three values it is given.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"100.00", "100.00"},
        {"-0.05", "-0.05"},
        {"12.344", "12.34"},
        {" 7", "7.00"},
        {"0.00,50.00,100.00,直線移動,1", "0.00,50.00,100.00,直線移動,1"},
        {"1,2,3,4,瞬間移動,0", "1.00,2.00,3.00,4.00,瞬間移動,0"},
        {"0,10,ランダム移動,4|15.5", "0.00,10.00,ランダム移動,4|15.5"},
        {"0,10,ランダム移動,4", "0.00,10.00,ランダム移動,4"},
        {"0,100,直線移動(時間制御),0|0.25,0,0.25,1", "0.00,100.00,直線移動(時間制御),0|0.25,0,0.25,1"},
        {"0,1,2,再生範囲,0", "0.00,1.00,再生範囲,0"},
    };
    ItemList list;
    // One item reads all the cases in turn, so leftovers would show. The random movement is read
    // first with 15.5 and then without a setting, and the second output must have no bar.
    EffectItemNumber item(&list, L"n", 100, -5000, 5000, 0.01);
    for (const Case& c : cases) {
        item.fromString(c.in);
        EXPECT_EQ(item.toString(), c.out) << c.in;
        EXPECT_EQ(WrittenValue::written(item), c.out) << c.in << ": the file's line holds the text form";
    }
}

TEST_F(NumberFixture, TextFormFailuresLeaveTheItemUnchanged) {
    percent.fromString("0.00,50.00,100.00,直線移動,1");
    const std::string before = percent.toString();
    // The faults sit in different places: a missing flags field, no number at all, empty text, an
    // unknown movement, bad flags, a bad second value and a bad setting after the bar. As the last
    // one comes at the very end, nothing may remain stored from a text that is only partly valid.
    const char* bad[] = {"1.0,直線移動",        "abc", "", "1,2,未知の移動,0", "1,2,直線移動,x", "1,z,直線移動,0",
                         "1,2,ランダム移動,0|q"};
    for (const char* text : bad) {
        EXPECT_ANY_THROW(percent.fromString(text)) << text;
        EXPECT_EQ(percent.toString(), before) << text;
    }
    try {
        percent.fromString("1.0,直線移動");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("invalid effect parameter."), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("Effect::EffectItemNumber::fromString"), std::string::npos);
    }
    // An unknown movement has a message of its own, distinct from the general parameter failure.
    try {
        percent.fromString("1,2,未知の移動,0");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("not found movement."), std::string::npos);
    }
}

TEST_F(NumberFixture, ValueTextDigits) {
    ItemList list;
    EffectItemNumber thousandth(&list, L"t", 0, -100, 100, 0.001);
    // The scale fixes the number of decimals and missing places are filled with zeros: 5 steps of
    // 0.001 read 0.005.
    EXPECT_EQ(thousandth.valueText(5), "0.005");
    EXPECT_EQ(thousandth.valueText(-1234), "-1.234");
    EXPECT_EQ(percent.valueText(1234), "12.34");
    EXPECT_EQ(percent.valueText(-150), "-1.50");
    EffectItemNumber whole(&list, L"w", 0, -100, 100, 1);
    EXPECT_EQ(whole.valueText(-7), "-7");
    // INT32_MIN is the edge case because its magnitude, 2147483648, does not fit in an int32_t, so
    // plain 32-bit negation would overflow.
    EXPECT_EQ(percent.valueText(INT32_MIN), "-21474836.48");
    // The file's line holds the same digits, for every scale and value.
    EffectItemNumber fine(&list, L"f", 0, -1, 1, 0.000001);
    // A limit of 1 at this step is 1000000000 steps, still below INT32_MAX.
    EffectItemNumber finest(&list, L"n", 0, -1, 1, 0.000000001);
    for (EffectItemNumber* item : {&thousandth, &percent, &whole, &x, &fine, &finest}) {
        for (const int32_t value : {0,        1,       -1,       5,         -5,          9,         10,       -10,
                                    99,       100,     -101,     1234,      -150,        10000,     99999,    999999,
                                    -1000000, 1000001, 12345678, 123456789, -1000000000, INT32_MAX, INT32_MIN}) {
            // Assigned directly to get round the limits, so both writers meet values that setValue
            // would never store.
            item->values = {value};
            EXPECT_EQ(WrittenValue::written(*item), item->valueText(value)) << item->scale << " " << value;
        }
        item->setMovement(movement(L"直線移動(時間制御)"));
        item->values = {0, -3, INT32_MIN};
        // Very small, very large and negative numbers make the two writers agree on how doubles
        // are formatted, not just on step counts.
        item->timeControl = {0.125, -1e-7, 1e300, 0, -0.5};
        EXPECT_EQ(WrittenValue::written(*item), item->toString());
        item->setMovement(movement(L"ランダム移動"));
        item->settings = {15.000001, -2.5};
        item->timeControl.clear();
        // All bits set shows that both writers treat the flags alike at the top of their range.
        item->flags = 0xFFFFFFFFu;
        EXPECT_EQ(WrittenValue::written(*item), item->toString());
    }
}

TEST_F(NumberFixture, ResizeKeepsTheEndValueLast) {
    percent.setMovement(movement(L"直線移動"));  // count -1 keeps the list
    percent.values = {1, 2, 3, 4};
    // Shrinking keeps the first and last values and drops those between, so {1, 2, 3, 4} becomes
    // {1, 4}. The return value is the count actually reached.
    EXPECT_EQ(percent.resizeValues(2), 2);
    EXPECT_EQ(percent.values, (std::vector<int32_t>{1, 4}));
    // Growing repeats the end value, so the last entry is still the end key.
    EXPECT_EQ(percent.resizeValues(4), 4);
    EXPECT_EQ(percent.values, (std::vector<int32_t>{1, 4, 4, 4}));
    // The requested count gives way to the item's own rule: two values when midpoints are ignored,
    // one without movement.
    percent.flags = EffectItemNumber::kIgnoreMidpoints;
    EXPECT_EQ(percent.resizeValues(7), 2);
    percent.setMovement(getNoMove());
    EXPECT_EQ(percent.resizeValues(5), 1);
}

TEST_F(NumberFixture, MovementFlagsFollowTheMovementDefaults) {
    object->midpoints = {10, 20};
    percent.setMovement(movement(L"補間移動"));
    // Two midpoints plus start and end make four values.
    percent.resizeValues(4);
    percent.updateMovementFlags(*object);
    EXPECT_EQ(percent.flags, EffectItemNumber::kAccelerate | EffectItemNumber::kDecelerate);
    EXPECT_EQ(percent.values.size(), 4u);
    percent.setMovement(movement(L"ランダム移動"));
    // The random movement's default flags ignore midpoints, so the update also cuts the list from
    // four values to two and loads the default setting 15.
    percent.updateMovementFlags(*object);
    EXPECT_EQ(percent.flags, EffectItemNumber::kIgnoreMidpoints);
    EXPECT_EQ(percent.values.size(), 2u);
    EXPECT_EQ(percent.settings, std::vector<double>{15});
    // The stored list has two numbers where this movement's default has one. The getter returns
    // the default and not {1, 2}.
    percent.settings = {1, 2};
    EXPECT_EQ(percent.getMovementSettings(), std::vector<double>{15});
}

TEST_F(NumberFixture, TimeControlCurves) {
    percent.setMovement(movement(L"直線移動(時間制御)"));
    // Fewer than 4 values, or a count not a multiple of 4: unchanged.
    percent.timeControl = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
    // Exact comparison is right here because the progress is handed back untouched. Results that
    // come from a curve are compared with a tolerance.
    EXPECT_DOUBLE_EQ(percent.applyTimeControl(0.3), 0.3);
    // Four values: a straight diagonal curve maps p to itself.
    percent.timeControl = {1.0 / 3, 1.0 / 3, 1.0 / 3, 1.0 / 3};
    for (double p : {0.0, 0.2, 0.5, 0.9, 1.0}) EXPECT_NEAR(percent.applyTimeControl(p), p, 1e-5) << p;
    // An ease-in curve stays below the diagonal and keeps the ends.
    percent.timeControl = {0.5, 0.0, 0.0, 0.0};
    EXPECT_LT(percent.applyTimeControl(0.5), 0.5);
    EXPECT_NEAR(percent.applyTimeControl(1.0), 1.0, 1e-6);
    // Eight values: points (0, 0) and (1, 1) with straight handles are the diagonal.
    percent.timeControl = {0, 0, 0.25, 0.25, 1, 1, 0.25, 0.25};
    // Each group of four holds a point's X and Y followed by its handle. Both handles here lie
    // along the diagonal, so the curve has to stay on it.
    for (double p : {0.1, 0.5, 0.75}) EXPECT_NEAR(percent.applyTimeControl(p), p, 1e-5) << p;
    // Twelve values: a middle point (0.5, 0.8); beyond the last point its Y.
    percent.timeControl = {0, 0, 0.1, 0.1, 0.5, 0.8, 0.1, 0.0, 0.9, 0.9, 0.1, 0.1};
    // The second group starts with 0.5 and 0.8, so progress 0.5 lands exactly on that point. The
    // last point is (0.9, 0.9), which is why 0.95 gives 0.9.
    EXPECT_NEAR(percent.applyTimeControl(0.5), 0.8, 1e-5);
    EXPECT_DOUBLE_EQ(percent.applyTimeControl(0.95), 0.9);
    // A movement without time control ignores the list.
    percent.setMovement(movement(L"直線移動"));
    EXPECT_DOUBLE_EQ(percent.applyTimeControl(0.3), 0.3);
}

TEST_F(NumberFixture, ValueAtAFrame) {
    object->start = 100;
    object->end = 160;
    // Midpoints count from the object's start, so these stand at frames 120 and 140 and split 100
    // to 160 into three sections of 20 frames.
    object->midpoints = {20, 40};
    percent.fromString("0,50,100,10,直線移動,0");
    at(130);
    // Frame 130 is halfway through the second section, between 50 and 100, hence 75. Section time
    // adds the section's index to the progress in it, 1 + 0.5.
    EXPECT_DOUBLE_EQ(percent.getValue(context), 75);
    // The frame argument is absolute like the object's start: 110 is halfway from 0 to 50.
    EXPECT_DOUBLE_EQ(percent.getValueAt(context, 110), 25);
    EXPECT_DOUBLE_EQ(percent.getSectionTime(context, 130), 1.5);
    // With 中間点無視 the whole object is one section.
    percent.fromString("0,60,直線移動,4");
    EXPECT_DOUBLE_EQ(percent.getValue(context), 30);
    // Frame 145 is 45 of 60 frames in.
    EXPECT_DOUBLE_EQ(percent.getSectionTime(context, 145), 0.75);
}

TEST_F(NumberFixture, EditableAtTheCurrentFrame) {
    object->start = 0;
    object->end = 60;
    object->midpoints = {20, 40};
    // Four values match start, two midpoints and end, so each key frame has a value that can be
    // edited.
    percent.fromString("0,1,2,3,直線移動,0");
    struct Case {
        int32_t frame;
        bool fourValues, twoValues, oneValue;
    } cases[] = {
        {0, true, true, true},     // start key
        {20, true, false, true},   // middle key
        {30, false, false, true},  // inside a section
        {60, true, true, true},    // end key
        {59, false, false, true},
    };
    ItemList list;
    EffectItemNumber two(&list, L"two", 0, 0, 10, 1);
    // Flag 4 ignores the midpoints, so this item can be edited only at frames 0 and 60.
    two.fromString("0,1,直線移動,4");
    EffectItemNumber one(&list, L"one", 0, 0, 10, 1);
    for (const Case& c : cases) {
        at(c.frame);
        EXPECT_EQ(percent.isEditableAt(context), c.fourValues) << c.frame;
        EXPECT_EQ(two.isEditableAt(context), c.twoValues) << c.frame;
        EXPECT_EQ(one.isEditableAt(context), c.oneValue) << c.frame;
    }
    // A group takes its largest value count.
    EffectItemGroup group({&two, &one});
    at(20);
    // At frame 20 the single-value item alone would be editable, but the group follows its
    // two-value member, which has no key there.
    EXPECT_FALSE(group.isEditableAt(context));
    EXPECT_EQ(two.group, &group);
}

TEST_F(NumberFixture, AnchorAddressing) {
    object->midpoints = {20, 40};
    percent.fromString("0,1,2,3,直線移動,0");
    // Key 0 is the start, the midpoints follow from 1, and the end is the midpoint count plus one,
    // here 3. A separate constant addresses all the keys at once.
    const EffectItemNumber::AnchorAddress start{object.get(), 0}, middle{object.get(), 2}, end{object.get(), 3},
        all{object.get(), EffectItemNumber::kAllKeys};
    EXPECT_TRUE(percent.setAnchorValue(middle, 7));
    EXPECT_EQ(percent.values, (std::vector<int32_t>{0, 100, 700, 300}));
    // The result tells whether a stored value changed, so setting 7 a second time returns false.
    EXPECT_FALSE(percent.setAnchorValue(middle, 7));
    // Moves are given in displayed units: 300 steps plus 1.5 makes 450.
    EXPECT_TRUE(percent.moveAnchorValue(end, 1.5));
    EXPECT_EQ(percent.values.back(), 450);
    // Each value is limited on its own. The first stays at 0 while the others drop by 100, and the
    // call still reports a change.
    EXPECT_TRUE(percent.moveAnchorValue(all, -1));
    EXPECT_EQ(percent.values, (std::vector<int32_t>{0, 0, 600, 350}));  // clamped at the minimum
    EXPECT_TRUE(percent.setAnchorValue(start, 2));
    EXPECT_EQ(percent.values.front(), 200);
    // Two values with midpoints: middle keys address nothing, later ids the end.
    percent.fromString("0,1,直線移動,4");
    EXPECT_FALSE(percent.setAnchorValue(middle, 9));
    EXPECT_TRUE(percent.setAnchorValue({object.get(), 5}, 9));
    EXPECT_EQ(percent.values, (std::vector<int32_t>{0, 900}));
    // One value: every id is value 0.
    percent.fromString("5");
    EXPECT_TRUE(percent.setAnchorValue(end, 1));
    EXPECT_EQ(percent.values, std::vector<int32_t>{100});
}

TEST_F(NumberFixture, MidpointEditsKeepTheEndValueLast) {
    percent.fromString("0,10,直線移動,0");
    // Without captured values the new entry takes the item's default, 100 or 10000 steps, and goes
    // in after the given section.
    percent.insertSectionValue(0, nullptr);
    EXPECT_EQ(percent.values, (std::vector<int32_t>{0, 10000, 1000}));
    // A captured pair holds a displayed value and a section. With -1 the section argument counts,
    // and 5, being past the end, is pulled back so that the end value stays last.
    EffectItemNumber::CapturedValues captured{{&percent, {2.5, -1}}};
    percent.insertSectionValue(5, &captured);
    EXPECT_EQ(percent.values, (std::vector<int32_t>{0, 10000, 250, 1000}));
    // Here the pair's own section, 0, overrides the argument 2.
    captured[&percent] = {-9, 0};  // not clamped, and placed after section 0
    percent.insertSectionValue(2, &captured);
    EXPECT_EQ(percent.values, (std::vector<int32_t>{0, -900, 10000, 250, 1000}));
    // A restore differs from an insert: a section past the end puts the default behind the old end
    // value, making it the new last one.
    percent.restoreSectionValue(99, nullptr);
    EXPECT_EQ(percent.values.back(), 10000);
    // Fixed-count movements and 中間点無視 items are left alone.
    percent.fromString("0,10,直線移動,4");
    percent.insertSectionValue(0, nullptr);
    EXPECT_EQ(percent.values.size(), 2u);
}

TEST_F(NumberFixture, CopyEqualsAndClone) {
    ItemList list;
    EffectItemNumber other(&list, L"拡大率", 100, 0, 5000, 0.01);
    percent.fromString("0,10,ランダム移動,4|3");
    EXPECT_FALSE(other.equals(percent));
    other.copyFrom(percent);
    EXPECT_TRUE(other.equals(percent));
    EffectItemGroup group({&percent, &x});
    percent.shown = 0;
    const auto snapshot = percent.clone();
    auto* n = snapshot->to<EffectItemNumber>();
    ASSERT_NE(n, nullptr);
    // The snapshot keeps the pointer to the original's group, which must therefore still exist
    // while that pointer is used.
    EXPECT_EQ(n->group, &group);
    EXPECT_EQ(n->shown, 0);
    EXPECT_TRUE(n->equals(percent));
    // NaN never equals itself, so two items with the same NaN setting count as different.
    other.settings = {std::nan("")};
    percent.settings = {std::nan("")};
    EXPECT_FALSE(other.equals(percent));
    // copyValuesTo shapes the other item.
    ItemList more;
    EffectItemNumber target(&more, L"t", 0, 0, 10, 1);
    percent.copyValuesTo(target);
    // Only the count is carried over: the source holds {0, 1000}, while the target gets two
    // entries of its own default, 0.
    EXPECT_EQ(target.values, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(target.movement, percent.movement);
    EXPECT_EQ(target.flags, percent.flags);
}

TEST_F(NumberFixture, EmptyValuesRaise) {
    percent.values.clear();
    try {
        // With the list empty even key 0 has no value, and the call has to raise instead of
        // reading past the end.
        percent.keyValue(0);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("item value index out of range."), std::string::npos);
    }
}

TEST_F(NumberFixture, TextFormsIgnoreTheLocale) {
    struct Restore {
        // Copied into a string because a later setlocale call may overwrite the returned text. The
        // destructor puts the locale back on any way out, including the skip below.
        std::string saved = std::setlocale(LC_ALL, nullptr);
        ~Restore() { std::setlocale(LC_ALL, saved.c_str()); }
    } restore;
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // German uses a decimal comma, so locale-dependent conversion could stop at the point in 12.5
    // or write a comma that clashes with the one between values.
    percent.fromString("0,12.5,ランダム移動,4|15.5");
    EXPECT_EQ(percent.toString(), "0.00,12.50,ランダム移動,4|15.5");
    percent.fromString("3.25");
    EXPECT_EQ(percent.values[0], 325);
}
