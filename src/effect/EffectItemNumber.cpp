/*
 * Stores a number's key values as integers in step units, with a movement that turns them into the
 * value at a frame. Numbers come in through toSteps and are mostly clamped to the limits; on
 * evaluation the item picks a position in the object and hands it, with itself, to the movement.
 * The length of the value list depends on the movement, the flags and the object's midpoints, so
 * those are set before resizeValues runs. Text is produced by toString and, without building a
 * string, by writeValue, and fromString reads it back.
 */
#include "effect/EffectItemNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <limits>

#include "core/Curve.h"
#include "core/Exception.h"
#include "core/IniWriter.h"
#include "core/NumberText.h"
#include "core/StringHelper.h"
#include "core/TextConvert.h"
#include "effect/ItemText.h"
#include "effect/ModelQueries.h"
#include "effect/MovementBase.h"
#include "effect/MovementLookup.h"
#include "effect/MovementPath.h"
#include "effect/RenderContext.h"

namespace Effect {

namespace {

const char kFromStringScope[] = "Effect::EffectItemNumber::fromString";

std::string floatText(double value) { return System::wideToUtf8(System::formatDecimal(value)); }

// The places after the point of a scale: 100 has two.
int32_t decimalsOf(int32_t scale) {
    // Must give the same count as the division loop in valueText, or the two text paths would
    // differ. The common scales are settled by comparison; above them 100000 enters the loop with
    // s = 10 and yields five.
    if (scale < 10) return 0;
    if (scale < 100) return 1;
    if (scale < 1000) return 2;
    if (scale < 10000) return 3;
    int32_t decimals = 4;
    for (int64_t s = scale / 10000; s >= 10; s /= 10) ++decimals;
    return decimals;
}

// valueText's text of a stored value, straight into the writer: the digits
// from the last, the point after `decimals` of them, at least one before it.
void writeStepText(System::IniWriter& out, int32_t value, int32_t decimals) {
    // Zero is cut from a constant: two decimals take 4 characters, "0.00", and no decimals take
    // just "0". Nine decimals use up the whole literal, hence the limit of 10.
    if (value == 0 && decimals < 10) {
        out.text(std::string_view("0.000000000", decimals > 0 ? static_cast<size_t>(decimals) + 2 : 1));
        return;
    }
    // The digits, two at a time from the last, then zeros up to one before
    // the point; they end `kPiece` bytes before the end of the buffer, so that
    // a copy of kPiece bytes from any of them stays inside it.
    constexpr size_t kPiece = 16;  // ten digits, or the zeros of up to nine places and one
    // The texts of 00 to 99 in a row, so the pair for n starts at n * 2.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char digits[kPiece * 3] = {};
    char* const end = digits + kPiece * 2;
    char* p = end;
    // Negated as unsigned, because the lowest int32 has no positive counterpart and negating it as
    // signed would overflow.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // 12345 leaves "45", then "23", and the last "1" is written by the branch below as a single
    // digit, without a leading zero.
    while (magnitude >= 100) {
        p -= 2;
        std::memcpy(p, kPairs + magnitude % 100 * 2, 2);
        magnitude /= 100;
    }
    if (magnitude >= 10) {
        p -= 2;
        std::memcpy(p, kPairs + magnitude * 2, 2);
    } else {
        *--p = static_cast<char>('0' + magnitude);
    }
    while (end - p <= decimals) *--p = '0';
    // The count of digits before the point. For 5 with two decimals the padding made "005", so
    // whole is 1 and the text becomes "0.05".
    const std::ptrdiff_t whole = end - p - decimals;
    // Fixed-size copies: the bytes past each piece fall in the room reserved and are not taken.
    char* at = out.reserve(kPiece * 2 + 2);
    char* o = at;
    *o = '-';
    // The minus is already written; for a value that is not negative the pointer stays put and the
    // first digit overwrites it.
    o += value < 0 ? 1 : 0;
    std::memcpy(o, p, kPiece);
    o += whole;
    if (decimals > 0) {
        *o++ = '.';
        std::memcpy(o, p + whole, kPiece);
        o += decimals;
    }
    // Only the bytes up to o count as output; what the fixed-size copies wrote after them is
    // dropped.
    out.commit(o);
}

std::vector<double> parseFloatList(const std::string& part) {
    std::vector<double> out;
    // An empty part means an empty list, so no empty piece reaches parseDouble.
    if (part.empty()) return out;
    for (const std::string& piece : System::splitComma(part)) out.push_back(ItemText::parseDouble(piece));
    return out;
}

size_t midpointCount(const Edit::Object& object) { return modelQueries().objectMidpoints(object).size(); }

// The frame located in the object taken as one section, as items that ignore
// the midpoints see it.
Render::SectionPosition wholeObject(const Edit::Object& object, double frame) {
    // With no boundaries between start and end, locate sees a single section.
    static const std::vector<int32_t> kNoBoundaries;
    return Render::SectionPosition::locate(modelQueries().objectStart(object), modelQueries().objectEnd(object),
                                           kNoBoundaries, 0, frame);
}

}  // namespace

int32_t EffectItemNumber::roundStep(double x) {
    const double r = std::round(x);
    // Written as a negated >= so that NaN, which fails every ordered comparison, lands here too
    // and becomes 0. Converting a double outside the int32 range would be undefined, hence the
    // saturation on both sides.
    if (!(r >= static_cast<double>(std::numeric_limits<int32_t>::min())))
        return std::isnan(r) ? 0 : std::numeric_limits<int32_t>::min();
    if (r > static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(r);
}

// With a step of 0.01 a maximum of 100 is stored as 10000 and scale becomes 100. setMovement comes
// last because it fills the value list with defaultValue.
EffectItemNumber::EffectItemNumber(ItemList* list, std::wstring name, double def, double min, double max, double step)
    : EffectItem(list, kNumber, std::move(name)),
      defaultValue(roundStep(def / step)),
      minimum(roundStep(min / step)),
      maximum(roundStep(max / step)),
      scale(roundStep(1.0 / step)) {
    setMovement(getNoMove());
}

// Takes the values, limits, movement and its parameters. The group, the menu adjuster, shown and
// placeholder remain this item's own.
void EffectItemNumber::copyFrom(const EffectItem& other) {
    const auto& o = static_cast<const EffectItemNumber&>(other);
    values = o.values;
    defaultValue = o.defaultValue;
    minimum = o.minimum;
    maximum = o.maximum;
    scale = o.scale;
    movement = o.movement;
    timeControl = o.timeControl;
    settings = o.settings;
    flags = o.flags;
}

bool EffectItemNumber::equals(const EffectItem& other) const {
    const auto& o = static_cast<const EffectItemNumber&>(other);
    // Element-wise double comparison: a NaN compares unequal.
    return values == o.values && timeControl == o.timeControl && settings == o.settings &&
           defaultValue == o.defaultValue && minimum == o.minimum && maximum == o.maximum && scale == o.scale &&
           movement == o.movement && flags == o.flags;
}

std::unique_ptr<EffectItem> EffectItemNumber::clone() const { return std::make_unique<EffectItemNumber>(*this); }

int32_t EffectItemNumber::toSteps(double value) const { return roundStep(static_cast<double>(scale) * value); }

int32_t EffectItemNumber::clampValue(int32_t v) const {
    if (v > maximum) return maximum;
    if (v < minimum) return minimum;
    return v;
}

// An empty list has to throw, since std::clamp needs a low bound that is not above the high one,
// and here the high one would be -1.
int32_t EffectItemNumber::clampValueIndex(int32_t i) const {
    if (values.empty())
        throw System::messageException("Effect::EffectItemNumber::clampValueIndex", "item value index out of range.");
    return std::clamp(i, 0, static_cast<int32_t>(values.size()) - 1);
}

double EffectItemNumber::keyValue(int32_t i) const {
    return static_cast<double>(values[clampValueIndex(i)]) / static_cast<double>(scale);
}

// An index outside the list is ignored, unlike in keyValue, which clamps it. fromString relies on
// this when the text has more numbers than the movement keeps.
void EffectItemNumber::setValue(double value, int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(values.size())) return;
    values[index] = clampValue(toSteps(value));
}

// Meant for movements with a fixed value count: a negative count, which stands for a count taken
// from the boundaries, would empty the list. Such movements go through resizeValues instead.
// Shrinking here keeps the first values, not the last.
void EffectItemNumber::setMovement(const MovementBase& m) {
    movement = &m;
    values.resize(static_cast<size_t>(std::max(m.valueCount, 0)), defaultValue);
}

// Fits the list to the movement's own count or, if that is negative, to the boundaries, or to just
// start and end when midpoints are ignored. Returns the new length.
int32_t EffectItemNumber::resizeValues(int32_t boundaryCount) {
    int32_t target = movement->valueCount;
    if (target < 0) target = (flags & kIgnoreMidpoints) ? 2 : boundaryCount;
    target = std::max(target, 0);
    // Going from {1, 2, 3, 4} to two values removes 3, then 2, and leaves {1, 4}. Growing that to
    // four repeats the end value: {1, 4, 4, 4}.
    while (static_cast<int32_t>(values.size()) > target) {
        if (values.size() >= 2)
            values.erase(values.end() - 2);  // the end value stays last
        else
            values.pop_back();
    }
    while (static_cast<int32_t>(values.size()) < target)
        values.push_back(values.empty() ? defaultValue : values.back());
    return static_cast<int32_t>(values.size());
}

void EffectItemNumber::updateMovementFlags(const Edit::Object& object) {
    // Start and end add two boundaries to the midpoints.
    const int32_t boundaries = static_cast<int32_t>(midpointCount(object)) + 2;
    const auto setBit = [&](uint32_t bit, bool on) {
        const uint32_t before = flags;
        flags = on ? (flags | bit) : (flags & ~bit);
        // The list is resized only when a bit really flips, because kIgnoreMidpoints decides the
        // target length in resizeValues.
        if (flags != before) resizeValues(boundaries);
    };
    setBit(kAccelerate, movement->accelerate == 1);
    setBit(kDecelerate, movement->decelerate == 1);
    setBit(kIgnoreMidpoints, movement->ignoreMidpoints > 0);
    // Any time control and settings the item had are replaced by the movement's defaults.
    timeControl = movement->defaultTimeControl;
    settings = movement->defaultSettings;
}

const std::vector<double>& EffectItemNumber::getMovementSettings() {
    // A list of the wrong length, such as an empty one after a text without settings, is replaced
    // as a whole by the defaults, so callers can index it like defaultSettings.
    if (settings.size() != movement->defaultSettings.size()) settings = movement->defaultSettings;
    return settings;
}

Render::SectionPosition EffectItemNumber::getPosition(const Render::RenderContext& context) const {
    // The context's section already fits its frame. Only an item that ignores midpoints needs its
    // own lookup, and that needs an object.
    if (!(flags & kIgnoreMidpoints) || !context.object) return context.section;
    return wholeObject(*context.object, context.preciseFrame);
}

double EffectItemNumber::getValue(Render::RenderContext& context) const {
    return movement->getValue(*this, getPosition(context), context);
}

double EffectItemNumber::getValueAt(Render::RenderContext& context, double frame) const {
    // Without an object the frame cannot be located, so the argument is ignored and the context's
    // own position is used.
    if (!context.object) return getValue(context);
    const Render::SectionPosition p =
        (flags & kIgnoreMidpoints)
            ? wholeObject(*context.object, frame)
            : Render::SectionPosition::locate(*context.object, static_cast<int32_t>(std::floor(frame)), frame);
    return movement->getValue(*this, p, context);
}

double EffectItemNumber::getSectionTime(Render::RenderContext& context, double frame) const {
    if (!context.object) return 0;
    if (flags & kIgnoreMidpoints) return wholeObject(*context.object, frame).progress;
    const Render::SectionPosition p =
        Render::SectionPosition::locate(*context.object, static_cast<int32_t>(std::floor(frame)), frame);
    // The whole part is the section and the fraction the way through it: offset 15 in section 2 of
    // length 30 gives 2.5. Items that ignore midpoints return the progress over the whole object
    // instead.
    return p.index + p.offset / p.length;
}

// Maps progress through the item's curve. Each curve is solved in x for the parameter t that gives
// p, then its y is taken at t. If the movement has no time control, or the list is not made of
// complete groups of four, p comes back unchanged.
double EffectItemNumber::applyTimeControl(double p) const {
    const size_t n = timeControl.size();
    if (!movement->timeControl || n < 4 || n % 4 != 0) return p;
    const auto& c = timeControl;
    if (n == 4) {
        const double x1 = c[0], y1 = c[1], x2 = c[2], y2 = c[3];
        // Four numbers are two handles of a curve from (0, 0) to (1, 1), the second measured back
        // from the end: x2 = 0.25 puts its control point at 0.75.
        const double t = System::cubicBezierEasing(0.0, x1, 1.0 - x2, 1.0, p, 1e-6);
        return easeCurve(t, y1, 1 - y2);
    }
    // Points (X, Y, H, K): position and a handle vector used on both sides.
    const size_t points = n / 4;
    // Past the last point its Y is held.
    if (p > c[(points - 1) * 4]) return c[(points - 1) * 4 + 1];
    // Finds the segment holding p, stopping at the last one so that point i + 1 exists. With X at
    // 0, 0.4 and 1, p = 0.6 moves i to 1.
    size_t i = 0;
    while (i + 2 < points && p > c[(i + 1) * 4]) ++i;
    const double* a = &c[i * 4];
    const double* b = &c[(i + 1) * 4];
    // The handle is added after the segment's first point and subtracted before its second, so one
    // vector shapes both sides of a point.
    const double t = System::cubicBezierEasing(a[0], a[0] + a[2], b[0] - b[2], b[0], p, 1e-6);
    return bezier(a[1], a[1] + a[3], b[1] - b[3], b[1], t);
}

// Tells whether an edit at the current frame has a key to go to. Start and end qualify for every
// item, and a single value can be edited at any frame. A midpoint needs one value per boundary:
// with 3 midpoints that is 5 values, so an item with 2 is refused there.
bool EffectItemNumber::isEditableAt(const Render::RenderContext& context, size_t valueCount) {
    if (!context.object) return true;
    const int32_t midpoints = static_cast<int32_t>(midpointCount(*context.object));
    int32_t key;
    // Tested before the offset, so the end frame counts as the last key even though it lies inside
    // the last section.
    if (context.frame == modelQueries().objectEnd(*context.object))
        key = context.section.count;
    else if (context.section.offset != 0)
        return valueCount < 2;
    else
        key = context.section.index;
    if (key < 0) return valueCount < 2;
    if (key == 0 || key >= midpoints + 1) return true;
    return valueCount <= 1 || valueCount == static_cast<size_t>(midpoints) + 2;
}

bool EffectItemNumber::isEditableAt(const Render::RenderContext& context) const {
    return isEditableAt(context, values.size());
}

// Ids count the boundaries from 0 at the start. With 2 midpoints and 4 values, id 1 gives index 1
// and id 3 gives index 3; with only 2 values, id 1 gives nothing and id 3 gives index 1. A single
// value answers to every id.
std::vector<size_t> EffectItemNumber::addressedValues(const AnchorAddress& address) const {
    std::vector<size_t> out;
    if (values.empty()) return out;
    if (address.id == kAllKeys) {
        for (size_t i = 0; i < values.size(); ++i) out.push_back(i);
        return out;
    }
    if (values.size() > 1 && address.id > 0) {
        // Without an object there are no midpoints to count, so a positive id means the end value.
        const int32_t midpoints = address.object ? static_cast<int32_t>(midpointCount(*address.object)) : 0;
        if (address.id <= midpoints) {
            if (values.size() == static_cast<size_t>(midpoints) + 2) out.push_back(static_cast<size_t>(address.id));
        } else {
            out.push_back(values.size() - 1);
        }
        return out;
    }
    out.push_back(0);
    return out;
}

bool EffectItemNumber::setAnchorValue(const AnchorAddress& address, double value) {
    bool changed = false;
    // Clamped before the comparison, so asking for more than the maximum on a value already there
    // reports no change.
    const int32_t v = clampValue(toSteps(value));
    for (size_t i : addressedValues(address)) {
        changed |= values[i] != v;
        values[i] = v;
    }
    return changed;
}

bool EffectItemNumber::moveAnchorValue(const AnchorAddress& address, double delta) {
    bool changed = false;
    // Rounded to steps once, so all addressed values move by the same amount. The 64-bit type
    // keeps the sum below from overflowing.
    const int64_t d = toSteps(delta);
    for (size_t i : addressedValues(address)) {
        // Brought back into 32 bits before the narrowing cast; the item's own limits apply after
        // it.
        const int64_t sum = std::clamp<int64_t>(values[i] + d, std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max());
        const int32_t v = clampValue(static_cast<int32_t>(sum));
        changed |= values[i] != v;
        values[i] = v;
    }
    return changed;
}

// Does nothing unless the movement keeps one value per boundary, since otherwise a new midpoint
// adds no key. The new value is the captured one, or defaultValue when none was recorded for this
// item.
void EffectItemNumber::insertSectionValue(int32_t midpoint, const CapturedValues* captured) {
    if (movement->valueCount != -1 || (flags & kIgnoreMidpoints)) return;
    int32_t value = defaultValue;
    // Insert so that the end value stays last.
    int32_t at = std::min(midpoint + 1, static_cast<int32_t>(values.size()) - 1);
    if (captured) {
        if (auto it = captured->find(this); it != captured->end()) {
            value = toSteps(it->second.value);
            // A recorded section takes precedence over the midpoint argument, under the same
            // limit.
            if (it->second.section != -1)
                at = std::min(it->second.section + 1, static_cast<int32_t>(values.size()) - 1);
        }
    }
    // An empty list gives -1 above; the value then goes in at 0. Otherwise {10, 20, 30} with
    // midpoint 0 inserts at 1, and with midpoint 5 at 2, still before the 30.
    at = std::max(at, 0);
    values.insert(values.begin() + at, value);
}

// Overwrites one key instead of inserting, with the key clamped into the list. Without a captured
// value for this item the key falls back to defaultValue.
void EffectItemNumber::restoreSectionValue(int32_t key, const CapturedValues* captured) {
    if (movement->valueCount != -1 || (flags & kIgnoreMidpoints) || values.empty()) return;
    const int32_t k = std::clamp(key, 0, static_cast<int32_t>(values.size()) - 1);
    int32_t value = defaultValue;
    if (captured)
        if (auto it = captured->find(this); it != captured->end()) value = toSteps(it->second.value);
    values[k] = value;
}

// Hands over the movement, its parameters and the list's length, but not the numbers: from an item
// with four values, {7, 9} in the other becomes {7, 9, 0, 0}.
void EffectItemNumber::copyValuesTo(EffectItemNumber& other) const {
    other.values.resize(values.size(), 0);
    other.movement = movement;
    other.timeControl = timeControl;
    other.settings = settings;
    other.flags = flags;
}

std::string EffectItemNumber::valueText(int32_t value) const {
    int32_t decimals = 0;
    for (int64_t s = scale; s >= 10; s /= 10) ++decimals;
    // Widened so that the lowest int32 can be negated.
    const int64_t v = value;
    std::string digits = std::to_string(v < 0 ? -v : v);
    if (decimals > 0) {
        // Pads to one digit more than the decimals so that one stands before the point: 7 at scale
        // 1000 becomes "0007", then "0.007".
        if (digits.size() < static_cast<size_t>(decimals) + 1) digits.insert(0, decimals + 1 - digits.size(), '0');
        digits.insert(digits.size() - decimals, 1, '.');
    }
    return v < 0 ? "-" + digits : digits;
}

std::string EffectItemNumber::toString() const {
    // An item without movement is written as a bare number. fromString recognises that form by its
    // single field.
    if (std::wcscmp(movement->name, getNoMove().name) == 0) return valueText(values[clampValueIndex(0)]);
    std::string out;
    for (int32_t v : values) out += valueText(v) + ",";
    out += System::wideToUtf8(movement->name);
    out += "," + std::to_string(flags);
    const auto appendList = [&out](const std::vector<double>& list) {
        out += "|";
        for (size_t i = 0; i < list.size(); ++i) {
            if (i) out += ",";
            out += floatText(list[i]);
        }
    };
    // The order is fixed: settings, then time control. An empty list leaves out its bar too, and
    // fromString tells from the movement which list a part belongs to.
    if (!settings.empty()) appendList(settings);
    if (!timeControl.empty()) appendList(timeControl);
    return out;
}

// Has to produce the same text as toString, piece by piece into the writer.
void EffectItemNumber::writeValue(System::IniWriter& out) const {
    const int32_t decimals = decimalsOf(scale);
    const MovementBase& still = getNoMove();
    // The pointer test settles the common case; the name comparison matches the test in toString.
    if (movement == &still || std::wcscmp(movement->name, still.name) == 0) {
        if (values.empty()) (void)clampValueIndex(0);  // throws
        return writeStepText(out, values.front(), decimals);
    }
    // A name with a line break is kept on one line together with the rest.
    if (std::wcspbrk(movement->name, L"\r\n")) return EffectItem::writeValue(out);
    for (int32_t v : values) {
        writeStepText(out, v, decimals);
        out.put(',');
    }
    out.nameValue(movement->name);
    out.put(',');
    out.number(flags);
    const auto writeList = [&out](const std::vector<double>& list) {
        out.put('|');
        char buffer[400];
        for (size_t i = 0; i < list.size(); ++i) {
            if (i) out.put(',');
            out.text(System::formatDecimal(list[i], buffer));
        }
    };
    if (!settings.empty()) writeList(settings);
    if (!timeControl.empty()) writeList(timeControl);
}

// Everything is read before anything is stored, so a text that fails leaves
// the item as it was.
void EffectItemNumber::fromString(std::string_view text) {
    const std::vector<std::string> parts = System::splitString(std::string(text), '|');
    const std::vector<std::string> fields = System::splitComma(parts[0]);
    if (fields.size() == 1) {
        // Parsed before the movement changes, so a bad number throws with the item still intact.
        const double v = ItemText::parseDouble(fields[0]);
        setMovement(getNoMove());  // one value
        timeControl.clear();
        flags = 0;
        setValue(v, 0);
        return;
    }
    // The last two fields are the movement's name and the flags. "0.00,1.50,name,1" has four
    // fields, so n is 2, the name is field 2 and the flags are field 3.
    const int32_t n = static_cast<int32_t>(fields.size()) - 2;
    if (n <= 0) throw System::messageException(kFromStringScope, "invalid effect parameter.");
    const MovementBase* found = findMovement(System::utf8ToWide(fields[n]));
    if (!found) throw System::messageException(kFromStringScope, "not found movement.");
    const uint32_t newFlags = static_cast<uint32_t>(System::stoi(fields[n + 1]));
    std::vector<double> numbers;
    for (int32_t i = 0; i < n; ++i) numbers.push_back(ItemText::parseDouble(fields[i]));
    std::vector<double> newSettings, newTimeControl;
    // A part is used up by the settings only if the movement has any, so time control sits in part
    // 1 or part 2.
    size_t next = 1;
    if (next < parts.size() && !found->defaultSettings.empty()) newSettings = parseFloatList(parts[next++]);
    if (next < parts.size() && found->timeControl) newTimeControl = parseFloatList(parts[next]);

    movement = found;
    settings = std::move(newSettings);
    timeControl = std::move(newTimeControl);
    flags = newFlags;
    // Runs after movement and flags are stored, because both decide the length; n serves as the
    // boundary count.
    resizeValues(n);
    for (int32_t i = 0; i < n; ++i) setValue(numbers[i], i);
}

// Raw text is already in the form fromString reads; other text is converted to it first. The key
// and effect name play no part.
void EffectItemNumber::fromKtoString(std::string_view value, std::string_view, const wchar_t*, bool raw) {
    if (raw)
        fromString(value);
    else
        fromString(modelQueries().convertTrackValue(value));
}

}  // namespace Effect
