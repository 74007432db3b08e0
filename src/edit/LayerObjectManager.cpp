/*
 * Writes timeline objects as ini sections and builds them again from project, alias, effect and
 * exchange files. Each loader settles the layer and the span first, creates the object on the
 * scene and then fills it from the file; when filling fails, the object is taken out of its slot
 * and group before the exception passes on. The project and exchange loaders refuse a span that
 * overlaps another object, while the two alias loaders shift or shorten it through fitIntoLayer.
 * Group numbers go through a GroupNumberMap that the caller shares between calls, so objects with
 * the same number meet in one group.
 */
#include "edit/LayerObjectManager.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>

#include "core/Exception.h"
#include "core/IniFile.h"
#include "core/IniWriter.h"
#include "core/NumberText.h"
#include "core/StringHelper.h"
#include "edit/Group.h"
#include "edit/GroupNumberMap.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"

namespace Edit {
namespace {

constexpr const char* kScope = "Edit::LayerObjectManager::loadObjectIniFile";

[[noreturn]] void invalidFrames() { throw System::messageException(kScope, "invalid frame number list."); }

int32_t frameValue(const std::string& text) {
    // Leading blanks allowed, trailing text ignored.
    try {
        return System::stoi(text);
    } catch (const std::invalid_argument&) {
        throw System::messageException(kScope, "invalid stoi argument");
    } catch (const std::out_of_range&) {
        // A number too large for an int is reported as a bad frame list, unlike text that is no
        // number.
        invalidFrames();
    }
}

// Takes a new object out of its slot again after a failed read.
void takeOut(Scene& scene, int32_t layer, const std::shared_ptr<Object>& object) {
    auto& objects = scene.layers[static_cast<size_t>(layer)]->objects;
    // The object must still be in this slot, since erasing the end iterator is undefined.
    objects.erase(std::find(objects.begin(), objects.end(), object));
    // Marks the object as being in no layer; the overlap checks below count only objects whose
    // layer matches the slot.
    object->layer = -1;
    object->removeFromGroup();
}

// Moves the span [a, b] to the first free frames of the layer at or after a,
// keeping its length unless a neighbour cuts it short.
void fitIntoLayer(Scene& scene, int32_t layer, int32_t& start, int32_t& end, const char* scope) {
    // Checked before the layer is reserved, so a wild number cannot make the scene grow.
    if (layer < 0 || layer > LayerObjectManager::kMaxLayer)
        throw System::messageException(scope, "invalid layer number.");
    scene.reserveLayer(layer);
    const SceneLayer& slot = scene.getLayer(layer);
    // 64-bit, because a span pushed past neighbours may leave the int range and must still compare
    // correctly in the check after the loop.
    int64_t a = start, b = end;
    // Relies on the slot being in order of starts, as the walk ends at the first gap. A span 0-9
    // with neighbours 0-4 and 8-20 is first pushed to 5-14, then cut at the second neighbour to
    // 5-7.
    for (size_t i = slot.lowerBoundByEnd(start); i < slot.objects.size(); ++i) {
        const Object& other = *slot.objects[i];
        // Passes over entries that belong to another layer or end before the span begins.
        if (other.layer != layer || other.end < a) continue;
        if (a < other.start) {
            if (b >= other.start) b = other.start - 1;
            break;
        }
        // The end moves before the start does, because the shift is measured from the old start;
        // this keeps the length.
        b += other.end - a + 1;
        a = static_cast<int64_t>(other.end) + 1;
    }
    // A span pushed beyond the frame range cannot be placed either.
    if (b < a || a < 0 || b > INT32_MAX) throw System::messageException(scope, "invalid frame number list.");
    // Written back only once the span is known to fit, so the caller's values stay unchanged on
    // failure.
    start = static_cast<int32_t>(a);
    end = static_cast<int32_t>(b);
}

// Widened to 64 bits so that the difference of two frames taken by the caller cannot wrap.
int64_t aliasFrame(const std::string& text) {
    try {
        return System::stoi(text);
    } catch (const std::exception&) {
        throw System::messageException("Edit::LayerObjectManager::loadObjectAliasFile", "invalid frame number list.");
    }
}

}  // namespace

// The saved frames count only relative to the first one. Frames 100,130,160 placed at start 10
// give a length of 60, a span of 10-70 and a section at 10 + (130 - 100) = 40.
std::shared_ptr<Object> LayerObjectManager::loadObjectAliasFile(Scene& scene, System::IniFile& ini, int32_t layer,
                                                                int32_t start, int32_t defaultEnd) {
    constexpr const char* kAliasScope = "Edit::LayerObjectManager::loadObjectAliasFile";
    // An object saved without its frames and with no flag set has an empty
    // section: its effects stand in the sections after it.
    if (!ini.hasSection("Object") || (ini.getSection("Object").keys().empty() && !ini.hasSection("Object.0")))
        throw System::messageException(kAliasScope, "no object section.");
    const System::IniFile::SectionRef section = ini.getSection("Object");
    const std::vector<std::string> frames = System::splitComma(section.findValue("frame").text);
    int64_t first = 0;
    // Holds when the file lists fewer than two frames, as with an object saved without them.
    int32_t end = defaultEnd;
    if (frames.size() >= 2) {
        first = aliasFrame(frames.front());
        // A last frame equal to or before the first still gives a length of 1, so the end lies
        // after the start.
        const int64_t length = std::max<int64_t>(1, aliasFrame(frames.back()) - first);
        if (static_cast<int64_t>(start) + length > INT32_MAX)
            throw System::messageException(kAliasScope, "invalid frame number list.");
        end = static_cast<int32_t>(start + length);
    }
    // May change both start and end; everything below has to use the fitted values.
    fitIntoLayer(scene, layer, start, end, kAliasScope);

    auto object = scene.createObject(layer, start, end);
    try {
        object->loadFlagIniFile(section);
        // The first and last entries are the ends of the span, so only those between them make
        // sections.
        for (size_t i = 1; i + 1 < frames.size(); ++i) {
            const int64_t frame = static_cast<int64_t>(start) + (aliasFrame(frames[i]) - first);
            // Fitting may have cut the span short of a saved section. If 10-70 was cut to 10-35,
            // the section at 40 fails the whole load instead of being dropped.
            if (frame < start || frame > end || !object->canCreateSection(static_cast<int32_t>(frame)))
                throw System::messageException(kAliasScope, "invalid frame number list.");
            object->addSection(static_cast<int32_t>(frame));
        }
        object->loadEffectIniFile(ini, "Object");
    } catch (...) {
        takeOut(scene, layer, object);
        throw;
    }
    return object;
}

// The span comes from the caller alone and no object flags are read, since a saved effect carries
// only effect sections.
std::shared_ptr<Object> LayerObjectManager::loadObjectAliasFileEffect(Scene& scene, System::IniFile& ini, int32_t layer,
                                                                      int32_t start, int32_t defaultEnd) {
    constexpr const char* kEffectScope = "Edit::LayerObjectManager::loadObjectAliasFileEffect";
    int32_t end = defaultEnd;
    fitIntoLayer(scene, layer, start, end, kEffectScope);
    auto object = scene.createObject(layer, start, end);
    try {
        object->loadEffectAliasFile(ini, nullptr);
        // A later input replaces the head after the rest was placed; a chain
        // the head does not fit could not be saved and read back.
        for (size_t i = 1; i < object->effects.size(); ++i)
            if (!EffectManager::fitsMedia(object->effects.front()->placement, object->effects[i]->media))
                throw System::messageException(kEffectScope, "different effect type.");
    } catch (...) {
        takeOut(scene, layer, object);
        throw;
    }
    return object;
}

void LayerObjectManager::saveObjectIniFile(System::IniWriter& out, int32_t sceneId, int32_t number,
                                           const Object& object, GroupNumberMap& groups, const Object* focusObject) {
    // The map counts from 1, which leaves 0 free for an object without a group. Numbers follow the
    // order in which groups are first saved, so one map has to serve all objects of a file.
    saveObjectIniFile(out, sceneId, number, object, object.group ? groups.getNumber(object.group) : 0, focusObject);
}

void LayerObjectManager::saveObjectIniFile(System::IniWriter& out, int32_t sceneId, int32_t number,
                                           const Object& object, int32_t groupNumber, const Object* focusObject) {
    // Room for any 32-bit number, which needs 11 characters at most; the view carries the length,
    // so no terminator is written.
    char digits[16];
    const std::string_view sectionName(digits, static_cast<size_t>(
                                                   std::to_chars(digits, digits + sizeof digits, number).ptr - digits));
    out.section(sectionName);
    out.keyInt("layer", object.layer);
    if (sceneId != 0) out.keyInt("scene", sceneId);
    // Compared by address; with a null focusObject no object gets the key.
    if (&object == focusObject) out.keyInt("focus", 1);
    object.saveFrameIniFile(out);
    object.saveFlagIniFile(out);
    if (groupNumber != 0) out.keyInt("group", groupNumber);
    // Comes last because it opens sections of its own: a key written after it would no longer land
    // in the object's section.
    object.saveEffectIniFile(out, sectionName);
}

void LayerObjectManager::saveObjectAliasFile(System::File& file, const Object& object, bool withFrames) {
    System::IniWriter out(file, 16 << 10);
    out.section("Object");
    // Without the frames, loadObjectAliasFile falls back on the defaultEnd its caller gives.
    if (withFrames) object.saveFrameIniFile(out);
    object.saveFlagIniFile(out);
    object.saveEffectIniFile(out, "Object");
    out.flush();
}

void LayerObjectManager::saveEffectAliasFile(System::File& file, const Effect::EffectBase& effect) {
    System::IniWriter out(file, 16 << 10);
    // There is no Object section, so loadObjectAliasFile refuses such a file;
    // loadObjectAliasFileEffect is its reader.
    out.section("Effect.0");
    effect.saveIniSectionParameter(out);
    out.flush();
}

std::shared_ptr<Object> LayerObjectManager::loadObjectIniFile(Scene& scene, System::IniFile& ini,
                                                              const std::string& sectionName, GroupNumberMap& groups) {
    const System::IniFile::SectionRef section = ini.getSection(sectionName);
    const int32_t layer = section.getValue("layer").toInt();
    if (layer < 0 || layer > kMaxLayer) throw System::messageException(kScope, "invalid layer number.");
    const std::vector<std::string> frames = System::splitComma(section.getValue("frame").text);
    // Two entries are the least, the start and the end; any between them are section borders.
    if (frames.size() < 2) throw System::messageException(kScope, "not enough frame number list.");
    const int32_t start = frameValue(frames.front());
    const int32_t end = frameValue(frames.back());
    if (end < start || start < 0) invalidFrames();
    // Objects of one layer neither overlap nor share a start. A file keeps
    // each layer's objects in order of their starts, so the slot stays sorted
    // while it is read: an object after the last one can meet only that one.
    // Any other is checked against every object of the slot.
    const SceneLayer& slot = scene.getLayer(layer);
    // The short check holds only for a slot with no sort or compaction pending; otherwise its last
    // entry need not be the one with the latest start.
    const bool inOrder = !slot.needsSort && !slot.needsCompaction &&
                         (slot.objects.empty() || slot.objects.back()->start < start);
    if (inOrder) {
        // With 0-9 as the last object, a start of 10 passes and a start of 5 is refused here.
        if (!slot.objects.empty() && slot.objects.back()->end >= start)
            throw System::messageException(kScope, "object overlaps another object.");
    } else {
        for (const auto& other : slot.objects)
            if (other->layer == layer && other->start <= end && start <= other->end)
                throw System::messageException(kScope, "object overlaps another object.");
    }

    auto object = scene.createObject(layer, start, end);
    // An object added after the last start leaves the slot in order. Were the flag left set, the
    // next object would have to be checked against the whole slot.
    if (inOrder) scene.layers[static_cast<size_t>(layer)]->needsSort = false;
    try {
        object->loadFlagIniFile(section);
        for (size_t i = 1; i + 1 < frames.size(); ++i) {
            const int32_t frame = frameValue(frames[i]);
            // Tested against the sections made so far, so each border is added before the next one
            // is tested.
            if (!object->canCreateSection(frame)) invalidFrames();
            object->addSection(frame);
        }
        // A missing key and 0 both mean that no group is read.
        if (const int32_t number = section.findValue("group").toInt(0); number != 0) {
            // Leaves any group it is already in before it joins the one from the file.
            object->removeFromGroup();
            object->setGroup(groups.getGroup(number));
        }
        object->loadEffectIniFile(ini, sectionName);
    } catch (...) {
        // Undoes the creation, so neither the slot nor a group keeps an object that was half read.
        // A group number first met here stays in the map.
        auto& objects = scene.layers[static_cast<size_t>(layer)]->objects;
        objects.erase(std::find(objects.begin(), objects.end(), object));
        object->layer = -1;
        object->removeFromGroup();
        throw;
    }
    return object;
}

std::shared_ptr<Object> LayerObjectManager::loadObjectKtoFile(Scene& scene, System::IniFile& ini,
                                                              const std::string& sectionName, GroupNumberMap& groups) {
    constexpr const char* kKtoScope = "Edit::LayerObjectManager::loadObjectKtoFile";
    const System::IniFile::SectionRef section = ini.getSection(sectionName);
    // The file counts from 1; 64-bit so that the lowest value cannot wrap.
    const int64_t layer = static_cast<int64_t>(section.getValue("layer").toInt()) - 1;
    const int64_t start = static_cast<int64_t>(section.getValue("start").toInt()) - 1;
    const int64_t end = static_cast<int64_t>(section.getValue("end").toInt()) - 1;
    // These checks also come before the values are narrowed to 32 bits below.
    if (end < start || start < 0) throw System::messageException(kKtoScope, "invalid frame number list.");
    if (layer < 0 || layer > kMaxLayer) throw System::messageException(kKtoScope, "invalid layer number.");
    const auto layerIndex = static_cast<int32_t>(layer);
    // Compares with every object of the slot, so the sections may come in any order.
    for (const auto& other : scene.getLayer(layerIndex).objects)
        if (other->layer == layerIndex && other->start <= end && start <= other->end)
            throw System::messageException(kKtoScope, "object overlaps another object.");

    auto object = scene.createObject(layerIndex, static_cast<int32_t>(start), static_cast<int32_t>(end));
    try {
        // This format gives no flags or section borders here; only the group and the effects are
        // filled in.
        if (const int32_t number = section.findValue("group").toInt(0); number != 0) {
            object->removeFromGroup();
            object->setGroup(groups.getGroup(number));
        }
        object->loadEffectKtoFile(ini, sectionName);
    } catch (...) {
        takeOut(scene, layerIndex, object);
        throw;
    }
    return object;
}

}  // namespace Edit
