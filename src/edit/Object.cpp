/*
 * Keeps a clip's frame range, its midpoints and the number values of its effect chain in step
 * while sections are added, removed, split or joined, and moves the clip's data to and from text
 * files. Midpoints are stored relative to start, so moving start alone means rebasing them, while
 * the file form holds absolute frames. With k midpoints there are k + 1 sections, and values are
 * addressed by boundary from 0 (the start) to k + 1 (the end). A midpoint and the values belonging
 * to it therefore have to change in the same method.
 */
#include "edit/Object.h"

#include <algorithm>

#include "core/Exception.h"
#include "core/IniWriter.h"
#include "edit/Group.h"
#include "edit/ProjectConvert.h"
#include "effect/EffectBase.h"
#include "effect/MovementBase.h"

namespace Edit {

using Effect::EffectItemNumber;

Object::Object(int32_t layer, int32_t start, int32_t end) : start(start), end(end), layer(layer) {}

// The group lists its members as plain pointers, so the entry must go before the object's memory
// does. A clipboard copy refers to a group without being listed in it.
Object::~Object() {
    if (group) group->members.erase(this);
}

void Object::setGroup(const std::shared_ptr<Group>& newGroup) {
    if (group == newGroup) return;
    removeFromGroup();
    group = newGroup;
    if (group) group->members.insert(this);
}

void Object::removeFromGroup() {
    if (!group) return;
    // Erased from the members first, because the reset may drop the last reference and destroy the
    // group.
    group->members.erase(this);
    group.reset();
}

int32_t Object::getSectionIndex(int32_t frame) const {
    // Widened before subtracting so that extreme frames cannot overflow. With start 100 and
    // midpoints 10 and 20, frame 109 gives section 0, frame 110 gives 1 and frame 125 gives 2; a
    // frame before start also gives 0.
    const int64_t offset = static_cast<int64_t>(frame) - start;
    return static_cast<int32_t>(
        std::upper_bound(midpoints.begin(), midpoints.end(), offset, [](int64_t f, int32_t m) { return f < m; }) -
        midpoints.begin());
}

// The section must not exceed midpoints.size(), as the index is not checked here.
int32_t Object::sectionFirstFrame(int32_t section) const {
    return section <= 0 ? start : start + midpoints[section - 1];
}

// Distance from a section's first frame to the next boundary. The last section measures to end
// itself, so it counts one less than the frames it holds: with start 0, end 10 and midpoint 4 the
// spans are 4 and 6, though frames 4 to 10 are seven. That keeps a new midpoint off the end frame.
int32_t Object::sectionSpan(int32_t section) const {
    const int32_t k = static_cast<int32_t>(midpoints.size());
    if (k == 0) return end - start;
    if (section == 0) return midpoints[0];
    if (section < k) return midpoints[section] - midpoints[section - 1];
    return (end - start) - midpoints[k - 1];
}

// Searches forward the same way as addSection, so it is true exactly when addSection would insert
// a midpoint for this frame.
bool Object::hasMultiFrameSection(int32_t frame) const {
    for (int32_t i = getSectionIndex(frame); i <= static_cast<int32_t>(midpoints.size()); ++i)
        if (sectionSpan(i) > 1) return true;
    return false;
}

// Stricter than addSection: the frame itself must be strictly inside the range and free, with no
// shift to a nearby place.
bool Object::canCreateSection(int32_t frame) const {
    return start < frame && frame < end && !std::binary_search(midpoints.begin(), midpoints.end(), frame - start);
}

// The pointers refer to items of the current chain, so they are to be used before the chain
// changes.
std::vector<EffectItemNumber*> Object::numberItems() const {
    std::vector<EffectItemNumber*> numbers;
    for (const auto& effect : effects)
        for (Effect::EffectItem* item : effect->items)
            if (auto* number = item->to<EffectItemNumber>()) numbers.push_back(number);
    return numbers;
}

// Puts a midpoint at the frame or at the nearest place that can take one. Sections too short to
// cut are passed over towards the end; if none is left, nothing changes.
void Object::addSection(int32_t frame, const ValueMap* captured) {
    const int32_t k = static_cast<int32_t>(midpoints.size());
    int32_t i = getSectionIndex(frame);
    while (i <= k && sectionSpan(i) <= 1) ++i;
    if (i > k) return;
    const int32_t s = sectionFirstFrame(i);
    // A midpoint may not fall on the section's first frame or on its closing boundary. With start
    // 100, end 110 and no midpoints, frame 100 becomes 101 and frame 110 becomes 109, stored as
    // offset 9.
    int32_t f = frame <= s ? s + 1 : frame;
    f = std::min(f, s + sectionSpan(i) - 1);
    midpoints.insert(midpoints.begin() + i, f - start);
    for (EffectItemNumber* item : numberItems()) item->insertSectionValue(i, captured);
}

// The index counts midpoints from 1, so it also names the value at that boundary; the start and
// end values are not removable this way. An index out of range is ignored.
void Object::removeSection(int32_t index) {
    if (index <= 0 || index > static_cast<int32_t>(midpoints.size())) return;
    std::vector<EffectItemNumber*> keyed;
    for (EffectItemNumber* item : numberItems()) {
        // Only items whose movement has a valueCount of -1 and that heed midpoints lose a value
        // here.
        if (item->movement->valueCount != -1 || (item->flags & EffectItemNumber::kIgnoreMidpoints)) continue;
        // Checked before anything changes, so a failure leaves the object whole.
        if (item->values.empty())
            throw System::messageException("Effect::EffectItemNumber::clampValueIndex",
                                           "item value index out of range.");
        keyed.push_back(item);
    }
    midpoints.erase(midpoints.begin() + (index - 1));
    for (EffectItemNumber* item : keyed) {
        // An item may hold fewer values than there are boundaries, so the index is held to its
        // last value.
        const size_t at = std::min<size_t>(static_cast<size_t>(index), item->values.size() - 1);
        item->values.erase(item->values.begin() + static_cast<std::ptrdiff_t>(at));
    }
}

bool Object::split(int32_t f, const std::shared_ptr<Object>& first, const std::shared_ptr<Object>& second,
                   Scene& scene) {
    // f may equal end, which leaves the second part one frame, but not start, which would leave
    // the first part none.
    if (f <= start || f > end) return false;
    // Both parts begin as full copies with the whole range and all midpoints, and are trimmed
    // below. Group and selection are not carried over, and this object is left as it was.
    for (Object* part : {first.get(), second.get()}) {
        copyEffectsTo(*part);
        part->clipping = clipping;
        part->camera = camera;
        part->layer = layer;
        part->start = start;
        part->end = end;
        part->midpoints = midpoints;
    }
    // The values on both sides of the cut are taken before either part is trimmed. They become the
    // end value of the first part and the start value of the second.
    const ValueMap firstValues = getItemValuesAt(scene, first, f - 1, false);
    const ValueMap secondValues = getItemValuesAt(scene, second, f, false);
    const int32_t k = static_cast<int32_t>(midpoints.size());
    for (EffectItemNumber* item : first->numberItems()) item->restoreSectionValue(k + 1, &firstValues);
    for (EffectItemNumber* item : second->numberItems()) item->restoreSectionValue(0, &secondValues);
    // Runs downwards so that a removal does not shift the indexes still to come. With start 0,
    // midpoints 30 and 70 and f 50, the first part keeps 30 and the second keeps 70, which
    // rebasing turns into 20.
    for (int32_t i = k; i >= 1; --i) {
        const int32_t p = start + midpoints[i - 1];
        if (p >= f - 1) first->removeSection(i);
        if (p <= f) second->removeSection(i);
    }
    first->end = f - 1;
    second->start = f;
    for (int32_t& m : second->midpoints) m += start - f;
    return true;
}

// Extends the previous object over this one's range, with the seam as a midpoint. This object's
// own midpoints are not carried over, only its end values.
bool Object::join(Object& previous) {
    if (layer != previous.layer || static_cast<int64_t>(previous.end) + 1 != start) return false;
    // Both sets of end values are read before previous.end moves and a section is added to it.
    const ValueMap endValues = getSectionKeyValues(*this, static_cast<int32_t>(midpoints.size()) + 1, &previous);
    const ValueMap oldEndValues =
        previous.getSectionKeyValues(previous, static_cast<int32_t>(previous.midpoints.size()) + 1, nullptr);
    previous.end = end;
    previous.addSection(start, &oldEndValues);
    // Counted again after addSection, since the end boundary moves up by one when a midpoint was
    // inserted.
    const int32_t last = static_cast<int32_t>(previous.midpoints.size()) + 1;
    for (EffectItemNumber* item : previous.numberItems()) item->restoreSectionValue(last, &endValues);
    return true;
}

// Reaches the head of the chain only, and only if it is an input. The object must be owned by a
// shared_ptr, or shared_from_this throws.
void Object::sendInputEffectEvent(Effect::ItemEvent& event) {
    if (effects.empty() || effects.front()->role != Effect::EffectBase::kInput) return;
    event.object = shared_from_this();
    event.effect = effects.front();
    event.effect->itemEvent(event);
}

}  // namespace Edit

// ---- project file pieces

namespace Edit {

// Start 10, midpoint offset 5 and end 30 are written as frame=10,15,30.
void Object::saveFrameIniFile(System::IniWriter& out) const {
    out.text("frame=");
    out.number(start);
    for (int32_t m : midpoints) {
        out.put(',');
        out.number(static_cast<int64_t>(start) + m);
    }
    out.put(',');
    out.number(end);
    out.endLine();
}

// Only values that differ from the defaults are written; loadFlagIniFile must assume the same
// defaults for absent keys.
void Object::saveFlagIniFile(System::IniWriter& out) const {
    if (!camera) out.keyInt("camera", 0);
    if (clipping) out.keyInt("clipping", 1);
}

void Object::loadFlagIniFile(const System::IniFile::SectionRef& section) {
    camera = section.findValue("camera").toInt(1) != 0;
    clipping = section.findValue("clipping").toInt(0) != 0;
}

void Object::saveEffectIniFile(System::IniWriter& out, std::string_view sectionName) const {
    // The names and values of the whole chain's items are asked for at once:
    // their loads overlap (a project's writer asked for the items earlier).
    for (const auto& effect : effects)
        for (const Effect::EffectItem* item : effect->items) {
            __builtin_prefetch(item->name.data());
            item->prefetchValue();
        }
    for (size_t k = 0; k < effects.size(); ++k) {
        // Numbered from 0 without gaps, because loading stops at the first number whose section
        // has no keys.
        out.section(sectionName, static_cast<int64_t>(k));
        effects[k]->saveIniSectionParameter(out);
    }
}

void Object::loadEffectIniFile(System::IniFile& ini, const std::string& sectionName) {
    int32_t k = 0;
    for (;; ++k) {
        const System::IniFile::SectionRef section = ini.getSection(sectionName, k);
        if (section.keys().empty()) break;
        const std::wstring name = section.getValue("effect.name").toString();
        loadEffect(name, section, *this);
    }
    if (k == 0) throw System::messageException("Edit::Object::loadEffectIniFile", "no effect defined.");
    // A later input section replaces the head after the rest was checked
    // against the old one; a chain the new head does not fit would be written
    // in a form that cannot be read back.
    for (size_t i = 1; i < effects.size(); ++i)
        if (!fitsMedia(effects.front()->placement, effects[i]->media))
            throw System::messageException("Edit::Object::loadEffectIniFile", "different effect type.");
}

void Object::loadEffectKtoFile(System::IniFile& ini, const std::string& sectionName) {
    constexpr const char* kScope = "Edit::Object::loadEffectKtoFile";
    const System::IniFile::SectionRef objectSection = ini.getSection(sectionName);
    camera = objectSection.findValue("camera").toInt(1) != 0;
    const bool overlay = objectSection.findValue("overlay").toInt(0) != 0;
    int32_t k = 0;
    for (;; ++k) {
        const System::IniFile::SectionRef section = ini.getSection(sectionName, k);
        if (section.keys().empty()) break;
        const std::wstring name = ProjectConvert::convertEffectName(section);
        const Effect::EffectBase& definition = ProjectConvert::findEffectWithOldName(name);
        // Old filter objects are not imported.
        if (k == 0 && !overlay && definition.role == Effect::EffectBase::kFilter &&
            definition.media != Effect::EffectBase::kCamera)
            throw System::messageException(kScope, "filter object not support");
        const size_t position = setEffectByDefine(definition);
        Effect::EffectBase& effect = *effects[position];
        effect.loadKtoSectionParameter(section);
        // Fits the new effect to the object's sections, so the midpoints have to be set before
        // this load.
        setSectionNum(effect, sectionCount());
    }
    if (k == 0) throw System::messageException(kScope, "no effect defined.");
    // A chain whose later effects do not fit its head could not be saved and read back.
    for (size_t i = 1; i < effects.size(); ++i)
        if (!fitsMedia(effects.front()->placement, effects[i]->media))
            throw System::messageException(kScope, "different effect type.");
}

void Object::loadEffectAliasFile(System::IniFile& ini, const Effect::EffectBase* target) {
    int32_t i = 0;
    for (;; ++i) {
        const System::IniFile::SectionRef section = ini.getSection("Effect", i);
        if (section.keys().empty()) break;
        loadEffect(section.getValue("effect.name").toString(), section, *this, target);
    }
    if (i == 0) throw System::messageException("Edit::Object::loadEffectAliasFile", "no effect defined.");
}

}  // namespace Edit
