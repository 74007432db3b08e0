/*
 * Keeps one process-wide map from file path to key frame list, guarded by a mutex. Lists are
 * shared and constant, so one returned by find stays valid after it is replaced or withdrawn.
 */
#include "media/decode/KeyFrameIndex.h"

#include <mutex>
#include <unordered_map>

namespace Media {
namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<std::wstring, std::shared_ptr<const KeyFrameIndex::Frames>> files;
};

Registry& registry() {
    static Registry* made = new Registry;  // used by readers closed at exit
    return *made;
}

}  // namespace

std::shared_ptr<const KeyFrameIndex::Frames> KeyFrameIndex::publish(const std::wstring& path, Frames frames) {
    auto stored = std::make_shared<const Frames>(std::move(frames));
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.files[path] = stored;
    return stored;
}

void KeyFrameIndex::withdraw(const std::wstring& path, const std::shared_ptr<const Frames>& frames) {
    if (!frames) return;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Compares the pointer, not the content: if a second reader has published an equal list for
    // the same path, the first reader's withdraw leaves it in place.
    if (const auto it = r.files.find(path); it != r.files.end() && it->second == frames) r.files.erase(it);
}

std::shared_ptr<const KeyFrameIndex::Frames> KeyFrameIndex::find(const std::wstring& path) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.files.find(path);
    return it != r.files.end() ? it->second : nullptr;
}

}  // namespace Media
