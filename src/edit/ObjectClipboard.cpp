/*
 * Holds copies of objects apart from the scene, finds a place where the block fits and recreates
 * it there. Copies come in through addObject or loadText; pasteAt then searches to the right and
 * pastes, while canPasteAt tests one place per call so that its caller can step down the layers
 * before calling paste. The search works on range, a cached measure of the copies that has to be
 * dropped whenever they change. The text form passes through a temporary file, since the project
 * file code reads and writes files.
 */
#include "edit/ObjectClipboard.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "core/File.h"
#include "core/IniFile.h"
#include "core/IniWriter.h"
#include "core/Log.h"
#include "core/TextConvert.h"
#include "edit/EditGesture.h"
#include "edit/EditService.h"
#include "edit/Group.h"
#include "edit/GroupNumberMap.h"
#include "edit/LayerObjectManager.h"
#include "edit/Object.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"

namespace Edit {
namespace {

// Names the leading section of the text form; loadText accepts only text that begins with it.
constexpr const char* kHeader = "ObjectClipboard";

// A file of its own for one text exchange: the project file's writers and
// readers work on files.
class ScratchFile {
public:
    ScratchFile() {
        static std::atomic<uint64_t> counter{0};
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        // The counter keeps two files of one process apart even when the clock gives both the same
        // stamp.
        path_ = std::filesystem::temp_directory_path() /
                ("velmo2-objects-" + std::to_string(stamp) + "-" + std::to_string(counter++) + ".txt");
    }
    ~ScratchFile() {
        // The overload with an error code does not throw, which matters in a destructor; a file
        // that was never created is no problem either.
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    // A second owner of the same path would delete the file under the first.
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    std::wstring path() const { return System::utf8ToWide(path_.string()); }
    std::string read() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The stream is a temporary, so the file is closed and complete when the statement ends.
    // Binary mode here and in read keeps line ends as they are.
    void write(const std::string& text) const { std::ofstream(path_, std::ios::binary) << text; }

private:
    std::filesystem::path path_;
};

}  // namespace

ObjectRange ObjectClipboard::getObjectRange(const std::vector<std::shared_ptr<Object>>& objects) {
    ObjectRange range;
    if (objects.empty()) return range;
    // Seeded from the first object, as the zeros of a fresh range would win against larger starts.
    // No objects give a range without layers.
    range.lowestLayer = range.highestLayer = objects.front()->layer;
    range.lowestStart = objects.front()->start;
    range.highestEnd = objects.front()->end;
    for (const auto& o : objects) {
        // One span per layer covers the gaps too: objects at 0 to 9 and 30 to 39 on one layer
        // count as 0 to 39, so nothing fits between them.
        auto [it, added] = range.layers.try_emplace(o->layer, ObjectRange::Span{o->start, o->end});
        if (!added) {
            it->second.start = std::min(it->second.start, o->start);
            it->second.end = std::max(it->second.end, o->end);
        }
        range.lowestLayer = std::min(range.lowestLayer, o->layer);
        range.highestLayer = std::max(range.highestLayer, o->layer);
        range.lowestStart = std::min(range.lowestStart, o->start);
        range.highestEnd = std::max(range.highestEnd, o->end);
    }
    return range;
}

void ObjectClipboard::clear() {
    dropCopies();
    publishedText.clear();
}

void ObjectClipboard::dropCopies() {
    objects.clear();
    range = ObjectRange{};
}

// The copy keeps its group alive through the pointer, so the group's address can still tell copies
// apart by group when they are pasted.
void ObjectClipboard::addObject(const Object& object) {
    auto copy = std::make_shared<Object>(object.layer, object.start, object.end);
    copy->clipping = object.clipping;
    copy->camera = object.camera;
    copy->midpoints = object.midpoints;
    object.copyEffectsTo(*copy);
    // The same group, without joining it: only its identity matters here.
    copy->group = object.group;
    objects.push_back(std::move(copy));
}

namespace {

// The scene object the block would overlap on one layer entry, walking back
// from the last object that starts at or before the entry's end.
const Object* overlapOnLayer(const Scene& scene, int64_t layer, int64_t start, int64_t end) {
    // A layer outside the scene has nothing to overlap; paste decides whether such a layer is
    // allowed.
    if (layer < 0 || layer >= scene.layerCount()) return nullptr;
    const SceneLayer& slot = scene.getLayer(static_cast<int32_t>(layer));
    const int32_t last = static_cast<int32_t>(std::clamp<int64_t>(end, INT32_MIN, INT32_MAX));
    for (size_t i = slot.upperBoundByStart(last); i-- > 0;) {
        const Object& o = *slot.objects[i];
        // Relies on the layer's objects being ordered by start and not overlapping: once one ends
        // before the block, the earlier ones do as well.
        if (o.end < start) break;
        if (o.start <= end) return &o;
    }
    return nullptr;
}

}  // namespace

// The offsets are computed in 64 bits and apply to the whole block, so the copies keep their
// places relative to each other.
void ObjectClipboard::pasteAt(EditService& service, int32_t layer, int32_t frame) {
    range = getObjectRange(objects);
    const int64_t a = static_cast<int64_t>(layer) - range.lowestLayer;
    int64_t b = static_cast<int64_t>(frame) - range.lowestStart;
    const Scene& scene = *service.currentScene();
    for (bool moved = true; moved;) {
        moved = false;
        for (const auto& [l, span] : range.layers) {
            if (const Object* o = overlapOnLayer(scene, a + l, b + span.start, b + span.end)) {
                // Moves the block so that this layer's span starts right behind the obstacle. With
                // a span of 10 to 19 pasted at frame 100, b is 90; an object at 105 to 120 makes
                // it 111, and the span lands on 121 to 130. The search then starts over, because
                // layers already checked may clash at the new place. Since b grows with each move,
                // it cannot go round in circles.
                b = static_cast<int64_t>(o->end) - span.start + 1;
                moved = true;
                break;
            }
        }
    }
    paste(static_cast<int32_t>(a), static_cast<int32_t>(b));
}

bool ObjectClipboard::canPasteAt(const Scene& scene, int32_t frameOffset, int32_t& layerOffset) {
    // Measured only when no range is cached, so repeated tries are cheap. Copies added after that
    // are not seen until the range is cleared, as paste, dropCopies and loadText do.
    if (range.layers.empty()) range = getObjectRange(objects);
    for (const auto& [l, span] : range.layers) {
        if (overlapOnLayer(scene, static_cast<int64_t>(layerOffset) + l, static_cast<int64_t>(frameOffset) + span.start,
                           static_cast<int64_t>(frameOffset) + span.end)) {
            ++layerOffset;
            return false;
        }
    }
    return true;
}

void ObjectClipboard::paste(int32_t layerOffset, int32_t frameOffset) {
    // Every copy lands on a layer of the scene, or nothing is pasted.
    for (const auto& copy : objects) {
        // Checked for all copies before the edit scope opens, so a refusal leaves neither a
        // partial paste nor an undo step.
        const int64_t layer = static_cast<int64_t>(layerOffset) + copy->layer;
        if (layer >= 0 && layer <= LayerObjectManager::kMaxLayer) continue;
        System::Log::error("Edit::ObjectClipboard::paste", "paste layer out of range layer=%lld",
                           static_cast<long long>(layer));
        Project::postError(L"貼り付け先がシーンのレイヤーの範囲外のため貼り付けできません");
        range.layers.clear();
        return;
    }
    const std::unique_ptr<UpdateSection> scope = EditGesture::openOnce(Refresh::Object | Refresh::LayerOrder);
    if (!scope) return;
    Undo::UndoService* undo = Undo::UndoService::get();
    Scene& scene = *scope->scene;
    // One new group for each group of the copies, in the order first met.
    std::unordered_map<const Group*, std::shared_ptr<Group>> groups;
    std::vector<std::shared_ptr<Object>> pasted;
    for (const auto& copy : objects) {
        // Only start and end take the frame offset; midpoints are relative to start and are copied
        // unchanged.
        auto object = scene.createObject(layerOffset + copy->layer, copy->start + frameOffset, copy->end + frameOffset);
        pasted.push_back(object);
        object->clipping = copy->clipping;
        object->camera = copy->camera;
        object->midpoints = copy->midpoints;
        copy->copyEffectsTo(*object);
        // Tested after the effects are copied, as a newly created object has no chain of its own.
        if (object->layerRangeControl) scene.layers[static_cast<size_t>(object->layer)]->rangesDirty = true;
        if (undo) undo->addObjectUndoCreate(object);
        if (copy->group) {
            // Two copies of one group and a third of another give two new groups. The pasted
            // objects do not join the group of their source.
            auto& group = groups[copy->group.get()];
            if (!group) group = std::make_shared<Group>();
            // Recorded before setGroup, while the object is still without a group.
            if (undo) undo->addObjectUndoGroup(object);
            object->setGroup(group);
        }
    }
    // The next canPasteAt measures the copies afresh.
    range.layers.clear();
    // Called once with the whole block, after effects and groups are in place.
    if (EditService* service = EditService::instance()) service->objectsArrived(scene, pasted);
}

std::wstring ObjectClipboard::toText() const {
    ScratchFile scratch;
    {
        // The inner block ends with the file flushed and closed, so that reading it back finds the
        // complete text.
        System::File file;
        file.open(scratch.path(), System::File::kWrite);
        System::IniWriter out(file);
        out.section(kHeader);
        out.keyInt("count", static_cast<int64_t>(objects.size()));
        // One map serves the whole block, so that a group shared by several copies can be
        // recognised across them.
        GroupNumberMap groups;
        for (size_t i = 0; i < objects.size(); ++i)
            LayerObjectManager::saveObjectIniFile(out, 0, static_cast<int32_t>(i), *objects[i], groups, nullptr);
        out.flush();
        file.close();
    }
    return System::utf8ToWide(scratch.read());
}

// Reads count objects from sections numbered 0 to count - 1, matching the order in which toText
// writes them.
bool ObjectClipboard::loadText(const std::wstring& text) {
    const std::wstring header = std::wstring(L"[") + System::utf8ToWide(kHeader) + L"]";
    if (text.compare(0, header.size(), header) != 0) return false;
    try {
        ScratchFile scratch;
        scratch.write(System::wideToUtf8(text));
        System::IniFile ini;
        ini.loadFile(scratch.path());
        const int32_t count = ini.getSection(kHeader).getValue("count").toInt();
        if (count <= 0) return false;
        // Read on a scene of their own, then copied off it.
        Scene scene(0, 0);
        GroupNumberMap groups;
        // Collected in a clipboard of its own, so that an object failing halfway leaves the
        // present copies untouched; they are replaced only once all have been read.
        ObjectClipboard read;
        for (int32_t i = 0; i < count; ++i)
            read.addObject(*LayerObjectManager::loadObjectIniFile(scene, ini, std::to_string(i), groups));
        objects = std::move(read.objects);
        // The old range measured the replaced copies.
        range = ObjectRange{};
        publishedText = text;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace Edit
