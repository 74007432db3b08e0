/*
 * Edits and queries one timeline of layer slots, and keeps its selection and settings. Edits
 * mostly change slot lists and raise flags (needsSort, needsCompaction, rangesDirty); update then
 * brings the lists into order and recomputes length and lastUsedLayer. Lookups by frame and the
 * choice of a spare slot rest on that result, so update belongs between an edit and the next
 * query. A layer of -1 marks an object that is off the timeline, whoever still holds it. The rest
 * moves the scene's settings to and from file sections and builds its menu and tip text.
 */
#include "edit/Scene.h"

#include <algorithm>
#include <limits>

#include "core/IniFile.h"
#include "core/IniWriter.h"
#include "core/Log.h"
#include "core/StringHelper.h"
#include "core/TextConvert.h"
#include "core/TranslateService.h"
#include "edit/FrameRate.h"
#include "edit/Group.h"
#include "edit/Host.h"
#include "edit/Layer.h"
#include "edit/Object.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "edit/PopupMenu.h"
#include "edit/SceneCommands.h"

namespace Edit {

using Effect::EffectBase;

// Selection

bool Scene::Selection::contains(const Object* object) const { return object->selected; }

// Sets the flag and the list entry together, which contains relies on. Nothing here stops a second
// entry, so add checks contains first.
void Scene::Selection::append(const std::shared_ptr<Object>& object) {
    if (object->layerRangeControl) controlSelected = true;
    highestLayer = std::max(highestLayer, object->layer);
    reclicked = nullptr;
    object->selected = true;
    objects.push_back(object);
}

// An object already selected is only noted as reclicked, and that note lasts until the next append
// or clear. Objects on a locked layer are passed over silently.
void Scene::Selection::add(const std::shared_ptr<Object>& object, const Scene& scene) {
    if (contains(object.get())) {
        reclicked = object.get();
        return;
    }
    if (scene.getLayer(object->layer).layer->lock) return;
    append(object);
}

// False only when the object itself is already selected. True does not mean that something was
// added: a locked layer may have kept every member out.
bool Scene::Selection::addGroup(const std::shared_ptr<Object>& object, const Scene& scene) {
    if (contains(object.get())) return false;
    if (!object->group) {
        add(object, scene);
        return true;
    }
    for (const auto& member : scene.getGroupObjects(*object->group)) add(member, scene);
    return true;
}

// The flags live on the objects, so they are reset while the list still names them; otherwise
// contains would go on answering true.
void Scene::Selection::clear() {
    for (const auto& o : objects) o->selected = false;
    objects.clear();
    reclicked = nullptr;
    controlSelected = false;
    highestLayer = 0;
}

void Scene::Selection::dropDetached() {
    const auto detached = [](const auto& o) { return o->layer < 0; };
    if (std::none_of(objects.begin(), objects.end(), detached)) return;
    // Flags and the raw reclicked pointer are dealt with before the erase, which may release the
    // last reference to an object.
    for (const auto& o : objects)
        if (detached(o)) {
            o->selected = false;
            if (reclicked == o.get()) reclicked = nullptr;
        }
    std::erase_if(objects, detached);
    // append only ever raises these two values, so after a removal they are worked out again from
    // the objects that remain.
    controlSelected = std::any_of(objects.begin(), objects.end(), [](const auto& o) { return o->layerRangeControl; });
    highestLayer = 0;
    for (const auto& o : objects) highestLayer = std::max(highestLayer, o->layer);
}

// Scene

Scene::Scene(int32_t id, int32_t order) : name(getDefaultName(id)), id(id), displayOrder(order) {
    layers.push_back(std::make_unique<SceneLayer>(0));
}

Scene::~Scene() = default;

namespace {

// The word in the active language's Name table; the built-in word otherwise.
std::wstring nameWord(const wchar_t* word) {
    return Translate::translated(Translate::TranslateService::Table::Name, word);
}

}  // namespace

// Id 0 gets the root word alone; id 3 gives "Scene3" where the word has no translation.
std::wstring Scene::getDefaultName(int32_t id) {
    if (id == 0) return nameWord(L"Root");
    return nameWord(L"Scene") + std::to_wstring(id);
}

// An index outside the slots, such as the -1 of a detached object, yields SceneLayer::empty(), so
// callers need no range check of their own.
const SceneLayer& Scene::getLayer(int32_t index) const {
    if (index < 0 || index >= layerCount()) return SceneLayer::empty();
    return *layers[static_cast<size_t>(index)];
}

// With two slots, index 4 adds slots 2, 3 and 4. A negative index adds nothing, so callers that go
// on to slot(index) must pass 0 or more. Growing moves only the pointers: references to existing
// slots stay valid.
void Scene::reserveLayer(int32_t index) {
    while (layerCount() <= index) layers.push_back(std::make_unique<SceneLayer>(layerCount()));
}

// Starts from lastUsedLayer, which only update refreshes, and searches downward from the top for a
// layer set apart by its settings. With objects up to layer 3 and a named empty layer 6 the result
// is 6.
int32_t Scene::lastKeptLayer() const {
    int32_t last = std::min(lastUsedLayer, layerCount() - 1);
    for (int32_t i = layerCount() - 1; i > last; --i)
        if (!getLayer(i).layer->isDefault()) return i;
    return last;
}

// With layers 0 to 2 in use, an insert at 1 takes spare slot 3 down to 1, and the old 1 and 2
// become 2 and 3. A position beyond the spare slot is reserved first, so the move stays in range.
std::shared_ptr<Layer> Scene::insertLayer(int32_t position, const std::shared_ptr<Layer>& layer) {
    // The spare slot lies above every layer in use, named, locked or hidden,
    // so that moving it down shifts all of them and drops none.
    const int32_t spare = lastKeptLayer() + 1;
    reserveLayer(std::max(spare, position));
    moveLayer(spare, position);
    SceneLayer& s = slot(position);
    if (layer) {
        // The index of a layer passed in is not set here, and moveLayer only swaps indices, so it
        // must already equal position.
        s.layer = layer;
        return layer;
    }
    return s.resetLayer();
}

std::shared_ptr<Layer> Scene::deleteLayer(int32_t index) {
    if (index < 0 || index >= layerCount()) return nullptr;
    SceneLayer& s = slot(index);
    // The objects may live on in the selection or elsewhere; -1 tells their holders that they are
    // off the timeline, and the next update drops them from the selection.
    for (const auto& o : s.objects) o->layer = -1;
    s.objects.clear();
    s.controlRanges.clear();
    // An emptied slot has nothing left to sort, compact or rebuild.
    s.needsSort = s.needsCompaction = s.rangesDirty = false;
    // Only a slot below the last kept one moves there (named empty layers
    // shift down with the rest); moving an empty slot beyond it down would
    // push the layers below it up.
    const int32_t target = lastKeptLayer();
    // With layers kept up to 5, deleting 2 brings 3 to 5 down to 2 to 4 and carries the emptied
    // slot to 5, where it is reset.
    if (index < target) {
        moveLayer(index, target);
        return slot(target).resetLayer();
    }
    return slot(index).resetLayer();
}

// Works by swapping neighbours, so the slots in between shift by one and keep their order: moving
// 1 to 3 turns A, B, C into B, C, A. Returns false when nothing moves, be it for equal or for
// invalid positions.
bool Scene::moveLayer(int32_t from, int32_t to) {
    if (from == to || from < 0 || to < 0 || from >= layerCount() || to >= layerCount()) return false;
    const int32_t step = from < to ? 1 : -1;
    for (int32_t i = from; i != to; i += step) {
        const int32_t j = i + step;
        // Entries waiting for compaction (moved to another layer) keep their layer.
        for (const auto& o : slot(i).objects)
            if (o->layer == i) o->layer = j;
        for (const auto& o : slot(j).objects)
            if (o->layer == j) o->layer = i;
        std::swap(layers[static_cast<size_t>(i)], layers[static_cast<size_t>(j)]);
        // The layers travelled with their slots and still carry their old numbers; swapping the
        // indices makes each match its place again.
        std::swap(slot(i).layer->index, slot(j).layer->index);
    }
    return true;
}

std::shared_ptr<Object> Scene::createObject(int32_t layer, int32_t start, int32_t end) {
    reserveLayer(layer);
    auto object = std::make_shared<Object>(layer, start, end);
    SceneLayer& s = slot(layer);
    s.objects.push_back(object);
    s.needsSort = true;
    // The object is still without the effects its caller may add before the next update, so the
    // ranges are rebuilt in case it becomes a range control.
    s.rangesDirty = true;
    return object;
}

std::shared_ptr<Object> Scene::createObject(const std::wstring& effectName, int32_t layer, int32_t start, int32_t end) {
    reserveLayer(layer);
    auto object = std::make_shared<Object>(layer, start, end);
    SceneLayer& s = slot(layer);
    s.objects.push_back(object);
    s.needsSort = true;
    // When the effect cannot be added, the object is taken out of the slot and marked detached
    // before the exception goes on. Slots reserved above remain.
    try {
        object->addEffect(effectName);
    } catch (...) {
        auto it = std::find(s.objects.begin(), s.objects.end(), object);
        if (it != s.objects.end()) s.objects.erase(it);
        object->layer = -1;
        throw;
    }
    if (object->layerRangeControl) s.rangesDirty = true;
    return object;
}

// The old slot keeps its entry until update compacts it, so for a while the object stands in two
// lists; its layer field tells which one counts.
void Scene::moveObjectToLayer(const std::shared_ptr<Object>& object, int32_t layer) {
    reserveLayer(layer);
    // A detached object (layer -1) has no old slot to tidy, so it can be put back on the timeline
    // through here.
    if (object->layer >= 0 && object->layer < layerCount()) {
        SceneLayer& from = slot(object->layer);
        from.needsCompaction = true;
        if (object->layerRangeControl) from.rangesDirty = true;
    }
    object->layer = layer;
    SceneLayer& to = slot(layer);
    to.objects.push_back(object);
    to.needsSort = true;
    if (object->layerRangeControl) to.rangesDirty = true;
}

// Frames are inclusive: length 10 from start 100 ends at 109, and a length below 2 leaves one
// frame. Objects with midpoints are left alone. Shrinking needs no look at the neighbours; growing
// stops right beside the nearest one.
void Scene::resizeObjectLength(Object& object, int32_t length, bool keepEnd) {
    if (!object.midpoints.empty()) return;
    const int32_t span = length >= 2 ? length - 1 : 0;
    // The sum is taken in 64 bits, since start plus a huge length can exceed 32.
    if (static_cast<int64_t>(object.start) + span == object.end) return;
    if (span < object.end - object.start) {
        if (keepEnd)
            object.start = object.end - span;
        else
            object.end = object.start + span;
        return;
    }
    const SceneLayer& s = getLayer(object.layer);
    if (keepEnd) {
        int32_t newStart = object.end - span;
        // The entry before this bound is the last object starting earlier. For an object at 50 to
        // 59 grown to length 30 the start would be 30; if that neighbour ends at 40, it becomes
        // 41.
        const size_t at = s.upperBoundByStart(object.start - 1);
        if (at > 0) newStart = std::max(newStart, s.objects[at - 1]->end + 1);
        object.start = newStart;
    } else {
        int32_t newEnd = object.start + span;
        const size_t at = s.lowerBoundByEnd(object.end + 1);
        if (at < s.objects.size()) newEnd = std::min(newEnd, s.objects[at]->start - 1);
        object.end = newEnd;
    }
}

// Unlike resizeObjectLength this keeps the start and scales the midpoints along. An object at 0 to
// 100 stretched to length 201 ends at 200, and a midpoint at 25 moves to 50. The next object in
// the slot limits the new end.
void Scene::stretchObjectLength(Object& object, int32_t length) {
    // In 64 bits and saturated to the frame range: a huge length stretches to the last frame.
    constexpr int64_t kLow = std::numeric_limits<int32_t>::min();
    constexpr int64_t kHigh = std::numeric_limits<int32_t>::max();
    int64_t newEnd = std::clamp<int64_t>(static_cast<int64_t>(object.start) + length - 1, kLow, kHigh);
    const SceneLayer& s = getLayer(object.layer);
    const size_t at = s.lowerBoundByEnd(object.end + 1);
    int64_t limit = kHigh;
    if (at < s.objects.size()) limit = static_cast<int64_t>(s.objects[at]->start) - 1;
    newEnd = std::min(newEnd, limit);
    if (newEnd == object.end) return;
    const int64_t d = static_cast<int64_t>(object.end) - object.start;
    const float x = static_cast<float>(newEnd - object.start) / static_cast<float>(d < 2 ? 1 : d);
    // Midpoints count from the object's start. As p begins at 0, the end computed below lies at
    // least one frame past the start where the next object leaves room, even for length 1.
    int64_t p = 0;
    for (int32_t& m : object.midpoints) {
        // The upper bound is the largest float below 2^31, so the result still fits the 32-bit
        // midpoint.
        const float scaled = std::clamp(static_cast<float>(m) * x, -2147483648.0f, 2147483520.0f);
        // Each midpoint lands at least one frame after the one before, up to the cap. At half
        // length 2, 3, 4 become 1, 2, 3, where plain scaling would put the first two both on 1.
        p = std::min(std::max(p + 1, static_cast<int64_t>(scaled)), kHigh - 1);
        m = static_cast<int32_t>(p);
    }
    // The end stays one frame past the last midpoint, yet never reaches the
    // next object: a midpoint on the last frame then stays where it was.
    object.end =
        static_cast<int32_t>(std::min(std::max(newEnd, object.start + p + 1), std::max(limit, object.start + p)));
}

// A binary search over the range ends: it needs them to rise along with the starts, which holds
// while the objects of a slot do not overlap.
size_t Scene::firstRangeReaching(const SceneLayer& slot, int32_t from) {
    const auto& r = slot.controlRanges;
    return static_cast<size_t>(
        std::partition_point(r.begin(), r.end(), [&](const SceneLayer::ControlRange& c) { return c.end < from; }) -
        r.begin());
}

std::shared_ptr<Object> Scene::findLayerObject(int32_t layer, int32_t frame, int32_t media) const {
    const SceneLayer& s = getLayer(layer);
    if (s.layer->hide) return nullptr;
    const size_t at = s.lowerBoundByEnd(frame);
    if (at >= s.objects.size()) return nullptr;
    const auto& object = s.objects[at];
    // The candidate is the first object that ends at or after the frame; if it starts later, the
    // frame lies in a gap.
    if (object->start > frame || frame > object->end || object->effects.empty()) return nullptr;
    const EffectBase& first = *object->effects.front();
    // A filter object counts as enabled while any of its effects is; for the others the first
    // effect alone decides. A media of 0 accepts every kind.
    const bool enabled = first.role == EffectBase::kFilter ? std::any_of(object->effects.begin(), object->effects.end(),
                                                                         [](const auto& e) { return !e->disabled; })
                                                           : !first.disabled;
    if (!enabled) return nullptr;
    if (media == 0 || EffectManager::fitsMedia(first.media, media)) return object;
    return nullptr;
}

std::vector<std::shared_ptr<Object>> Scene::getGroupObjects(const Group& group) const {
    std::vector<std::shared_ptr<Object>> members;
    for (const Object* member : group.members) {
        if (member->layer == -1) continue;
        // The group holds raw pointers, so the shared pointer is fetched from the slot by the
        // member's start frame. That search needs the slot in order.
        if (auto found = getLayer(member->layer).findNearestObject(member->start, member->start))
            members.push_back(std::move(found));
    }
    return members;
}

bool Scene::anyTargetObject(ObjectPredicate predicate) const {
    if (selection.objects.empty()) return focusObject && focusObject->layer != -1 && predicate(focusObject);
    for (const auto& object : selection.objects)
        if (predicate(object)) return true;
    return false;
}

// The order of the steps matters: compaction removes entries that belong to other slots, the sort
// orders what is left, and the control ranges are then gathered in start order, as their search
// expects.
void Scene::update() {
    selection.dropDetached();
    lastUsedLayer = 0;
    length = 0;
    for (int32_t i = 0; i < layerCount(); ++i) {
        SceneLayer& s = slot(i);
        if (s.needsCompaction) {
            std::erase_if(s.objects, [&](const auto& o) { return o->layer != i; });
            s.needsCompaction = false;
        }
        if (s.needsSort) {
            std::sort(s.objects.begin(), s.objects.end(),
                      [](const auto& a, const auto& b) { return a->start < b->start; });
            s.needsSort = false;
        }
        if (s.rangesDirty) {
            s.controlRanges.clear();
            for (const auto& o : s.objects) {
                if (!o->layerRangeControl || o->effects.empty()) continue;
                // A control object without a range item, or with the value 0, reaches all layers.
                int32_t n = SceneLayer::kAllLayers;
                if (auto* range = o->effects.front()->getLayerRange(); range && range->value != 0) n = range->value;
                s.controlRanges.push_back({o->start, o->end, n});
            }
            s.rangesDirty = false;
        }
        if (!s.objects.empty()) {
            // After the sort the last object starts latest, and without overlaps it also ends
            // latest, so one look per slot is enough.
            length = std::max(length, s.objects.back()->end);
            lastUsedLayer = i;
        }
    }
}

// Marks the objects detached before their slots go, so that update can drop them from the
// selection and anyTargetObject passes over a focusObject that is still held.
void Scene::clear() {
    for (const auto& s : layers)
        for (const auto& o : s->objects) o->layer = -1;
    layers.clear();
    layers.push_back(std::make_unique<SceneLayer>(0));
    update();
}

}  // namespace Edit

// ---- project file pieces

namespace Edit {

// An empty name is left out, and loadIniFile then supplies the default one. Play state, selection,
// focus and undo history are not written.
void Scene::saveIniFile(System::IniWriter& out, int32_t index) const {
    out.section("scene", index);
    out.keyInt("scene", id);
    if (!name.empty()) out.keyText("name", name);
    out.keyInt("video.width", videoWidth);
    out.keyInt("video.height", videoHeight);
    out.keyInt("video.rate", videoRate);
    out.keyInt("video.scale", videoScale);
    out.keyInt("audio.rate", audioRate);
    out.keyInt("cursor.frame", cursorFrame);
    out.keyInt("display.frame", displayFrame);
    out.keyInt("display.layer", displayLayer);
    out.keyInt("display.zoom", displayZoom.value);
    out.keyInt("display.order", displayOrder);
    out.text("display.camera=");
    out.text(camera.toString());
    out.endLine();
}

void Scene::setName(std::wstring text) {
    System::replaceLineBreaks(text);
    name = std::move(text);
}

// A missing section counts as sound and changes nothing. The id must be set beforehand, as the
// default name and display order come from it.
bool Scene::loadIniFile(const System::IniFile& ini, const std::string& sectionName) {
    const auto found = ini.sections().find(sectionName);
    if (found == ini.sections().end()) return true;
    const System::IniFile::SectionRef section(sectionName, &found->second);
    bool sound = true;
    // A value the model cannot work with keeps the default and is reported.
    const auto checked = [&](const char* key, int32_t value, int32_t low, int32_t high, int32_t& field) {
        if (value >= low && value <= high) {
            field = value;
            return;
        }
        // One bad value does not stop the load: video.rate=0 leaves a new scene at 30, the
        // remaining keys are still read, and the result is false.
        sound = false;
        System::Log::warn("Edit::Scene::loadIniFile", "[%s] %s=%d is out of range; %d is kept instead",
                          sectionName.c_str(), key, value, field);
    };
    setName(section.findValue("name").toString({}));
    if (name.empty()) name = getDefaultName(id);
    constexpr int32_t kMaxSize = 16384;
    constexpr int32_t kMax = 0x7fffffff;
    // The four video keys are required and read with getValue; the keys after them have defaults.
    checked("video.width", section.getValue("video.width").toInt(), 1, kMaxSize, videoWidth);
    checked("video.height", section.getValue("video.height").toInt(), 1, kMaxSize, videoHeight);
    checked("video.rate", section.getValue("video.rate").toInt(), 1, kMax, videoRate);
    checked("video.scale", section.getValue("video.scale").toInt(), 1, kMax, videoScale);
    checked("audio.rate", section.findValue("audio.rate").toInt(48000), 1, kMax, audioRate);
    checked("cursor.frame", section.findValue("cursor.frame").toInt(0), 0, kMax, cursorFrame);
    checked("display.frame", section.findValue("display.frame").toInt(0), 0, kMax, displayFrame);
    checked("display.layer", section.findValue("display.layer").toInt(0), 0, kMax, displayLayer);
    // Only the zoom value comes from the file; the normalizer is carried over from the current
    // zoom.
    displayZoom = FrameZoom(section.findValue("display.zoom").toInt(displayZoom.value), displayZoom.normalizer);
    displayOrder = section.findValue("display.order").toInt(id);
    camera.fromString(section.findValue("display.camera").text);
    return sound;
}

bool Scene::loadKtoHeader(const System::IniFile::SectionRef& section, const std::wstring& sceneName) {
    setName(sceneName.empty() ? getDefaultName(id) : sceneName);
    bool sound = true;
    // A value the model cannot work with (a zero rate divides) keeps the default and is reported.
    const auto checked = [&](int32_t value, int32_t low, int32_t high, int32_t& field) {
        if (value < low || value > high)
            sound = false;
        else
            field = value;
    };
    constexpr int32_t kMaxSize = 16384;
    constexpr int32_t kMax = 0x7fffffff;
    // All five values are read before the first is stored, so a required key that throws leaves
    // the format untouched. The name is already set by then.
    const int32_t width = section.getValue("width").toInt();
    const int32_t height = section.getValue("height").toInt();
    const int32_t rate = section.getValue("rate").toInt();
    const int32_t scale = section.getValue("scale").toInt();
    const int32_t audio = section.findValue("audio_rate").toInt(48000);
    checked(width, 1, kMaxSize, videoWidth);
    checked(height, 1, kMaxSize, videoHeight);
    checked(rate, 1, kMax, videoRate);
    checked(scale, 1, kMax, videoScale);
    checked(audio, 1, kMax, audioRate);
    return sound;
}

// Menu and information tip

void Scene::insertSceneMenu(PopupMenu& menu, SceneCommands& commands) const {
    // The callbacks capture the id and the commands rather than the scene, so they do not depend
    // on this scene still existing when an item is chosen.
    const int32_t sceneId = id;
    SceneCommands* target = &commands;
    menu.insertItem(L"シーンを新規作成", true, [target] { target->newScene(); });
    menu.insertItem(L"シーンを削除", sceneId != 0, [target, sceneId] { target->deleteScene(sceneId); });
    menu.insertSeparator();
    menu.insertItem(L"シーン名を変更", true, [target, sceneId] { target->renameScene(sceneId); });
    menu.insertItem(L"シーンの設定", true, [target, sceneId] { target->settingScene(sceneId); });
}

// The frame rate is videoRate / videoScale, so 300 frames at 30000 / 1001 last 300 * 1001 / 30000
// = 10.01 seconds. The product is taken in double, where large lengths cannot overflow an integer.
std::wstring Scene::getInfoText() const {
    // length is the highest end frame of the objects.
    const double seconds =
        videoRate > 0 ? static_cast<double>(length) * videoScale / static_cast<double>(videoRate) : 0.0;
    wchar_t time[16];
    System::formatTimeSeconds(time, seconds);
    std::wstring text = name + L"\nTotalTime: " + time + L"\n";
    text += L"Video: " + std::to_wstring(videoWidth) + L" x " + std::to_wstring(videoHeight) + L" / " +
            System::formatDecimal(getFrameRateValue(videoRate, videoScale)) + L"fps\n";
    text += L"Audio: " + System::formatDecimal(audioRate / 1000.0) + L"khz\n";
    return text;
}

void Scene::showInfoToolTip() const { host().showInfoTip(getInfoText()); }

void Scene::showInfoTip(const std::wstring& text) { host().showInfoTip(text); }

}  // namespace Edit
