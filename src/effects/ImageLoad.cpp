/*
 * Supplies the picture of an image object, either one chosen file or the member of a numbered
 * sequence that fits the current frame. A render asks for the file name first, which scans the
 * folder when an item event has dropped the earlier scan, then takes the decoded image from the
 * cache and uploads it to the GPU. Preloading picks the name the same way but only warms the
 * cache. Files that fail are remembered in one list shared by all image objects, so a broken file
 * costs one decoding attempt and one log line. Sequence state and the last upload each have their
 * own mutex, because several threads may render the same object.
 */
#include "effects/ImageLoad.h"

#include "edit/Scene.h"
#include "plugin/InputPlugin.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <regex>
#include <unordered_set>

#include "core/File.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "edit/Project.h"
#include "edit/UpdateSection.h"
#include "effect/EffectService.h"
#include "effect/ModelQueries.h"
#include "effect/RenderContext.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/image/ImageBuffer.h"
#include "plugin/InputFile.h"
#include "plugin/InputService.h"

namespace Effect {
namespace {

// Prefix (folder included), the last run of digits before the extension, the extension.
const std::wregex& sequencePattern() {
    // The lazy prefix leaves as many digits as possible to the second group: "shot2_007.png"
    // splits into "shot2_", "007" and ".png". The prefix needs at least one character, so a bare
    // "012.png" gives "0" and "12".
    static const std::wregex pattern(L"^(.+?)([0-9]+)(\\.[^.]+)$", std::regex::ECMAScript);
    return pattern;
}

// Files that could not be shown, each logged once. A missing file is looked
// for again every frame (it may appear); a file that does not decode is not
// asked for again until an image object's file or sequence setting changes,
// since every attempt would go through the readers again.
class FailedFiles {
public:
    bool unreadable(const std::wstring& path) {
        const std::lock_guard guard(mutex_);
        return unreadable_.count(path) != 0;
    }
    void missing(const std::wstring& path) { log(path, "file not found."); }
    void notRead(const std::wstring& path) {
        {
            // The lock must end before log() is called, since log() takes the same mutex and
            // std::mutex is not recursive.
            const std::lock_guard guard(mutex_);
            unreadable_.insert(path);
        }
        log(path, "file not read.");
    }
    // Clears both sets, so the file is tried again and a new failure is logged again.
    void remove(const std::wstring& path) {
        const std::lock_guard guard(mutex_);
        unreadable_.erase(path);
        logged_.erase(path);
    }

private:
    void log(const std::wstring& path, const char* why) {
        {
            const std::lock_guard guard(mutex_);
            // The insert doubles as the test: a path already present was logged before, whatever
            // the reason was then. The warning itself is written after the lock is released.
            if (!logged_.insert(path).second) return;
        }
        System::Log::warn("Effect::ImageLoad::inputVideo", L"image not shown [%ls] %s", path.c_str(), why);
    }

    std::mutex mutex_;
    std::unordered_set<std::wstring> logged_;
    std::unordered_set<std::wstring> unreadable_;
};

FailedFiles& failedFiles() {
    static FailedFiles files;
    return files;
}

}  // namespace

ImageLoad::ImageLoad() {
    role = kInput;
    media = kVideo;
    placement = kVideo;
    file.notify = 1;
    sequence.notify = 1;
}

ImageLoad::~ImageLoad() = default;

std::shared_ptr<Media::ResourceBuffer> ImageLoad::inputVideo(Render::RenderContext& context) {
    if (file.path.empty() || !cacheService) return nullptr;
    const std::wstring shown = sequence.value ? getSequenceFileName(context) : file.path;
    FailedFiles& failed = failedFiles();
    std::shared_ptr<Media::ImageBuffer> image;
    if (!failed.unreadable(shown)) {
        // Only a file that exists but yields no image is marked unreadable. A missing one is just
        // logged, so the existence test runs again at the next frame.
        if (!System::File::exists(shown))
            failed.missing(shown);
        else if (image = cacheService->imageCache.getImage(shown); !image)
            failed.notRead(shown);
    }
    if (!image) {
        // Every time it is asked for: the user is told once, and an export
        // that started since names it at its end.
        if (Plugin::InputService* input = Plugin::InputService::get()) input->reportUnreadable(shown);
        return nullptr;
    }
    // Held across the upload, so two threads asking for the same new image do not both upload it.
    const std::lock_guard guard(uploadMutex_);
    // Comparing pointers is enough because uploadedFrom_ keeps the earlier image alive: its
    // address cannot be reused by a different image.
    if (image != uploadedFrom_) {
        uploaded_ = Media::ResourceBuffer::createFromImageBuffer(image);
        // Kept unchanged until the file's image changes: filters may keep what they made of it.
        if (uploaded_) uploaded_->contentStamp = Media::ResourceBuffer::newStamp();
        uploadedFrom_ = std::move(image);
    }
    return uploaded_;
}

// Chooses the file exactly as inputVideo does, so the preloaded image is the one asked for later.
// Failures are passed over silently and left for inputVideo to record.
void ImageLoad::preInputVideo(Render::RenderContext& context) {
    if (file.path.empty() || !cacheService) return;
    const std::wstring shown = sequence.value ? getSequenceFileName(context) : file.path;
    if (!failedFiles().unreadable(shown) && System::File::exists(shown)) cacheService->imageCache.preloadImage(shown);
}

std::wstring ImageLoad::getDisplayName() const {
    if (file.path.empty()) return EffectBase::getDisplayName();
    const size_t slash = file.path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? file.path : file.path.substr(slash + 1);
}

bool ImageLoad::isSupportedFile(const std::wstring& path) const {
    Plugin::InputService* input = Plugin::InputService::get();
    return input && input->getInputFile(path, Plugin::InputFile::kVideo) != nullptr;
}

void ImageLoad::updateItemState() { frameNumber.shown = sequence.value; }

bool ImageLoad::itemEvent(const ItemEvent& event) {
    switch (event.kind) {
    case ItemEvent::kItemChanged:
        // The next lookup scans again, since the chosen name or the sequence setting may have
        // changed.
        sequenceScanned = false;
        failedFiles().remove(file.path);
        // Switching the sequence setting leaves the path alone, so the support check below is
        // skipped.
        if (event.item == &sequence) {
            if (event.scope) {
                event.scope->effectStateChanged = true;
                event.scope->effectsChanged = true;
            }
            return true;
        }
        if (isSupportedFile(file.path)) return true;
        file.path.clear();
        Edit::Project::postError(L"このファイルには対応していません");
        return false;
    case ItemEvent::kFileGiven: {
        sequenceScanned = false;
        std::wstring path = event.path;
        System::FileName::expandVariable(path);
        // Done with the expanded path, which is the one stored and looked up later, and before the
        // move empties the local string.
        failedFiles().remove(path);
        file.path = std::move(path);
        return true;
    }
    case ItemEvent::kFileInformation: return showImageInformation();
    default: return false;
    }
}

std::wstring ImageLoad::imageInformation() const {
    if (file.path.empty()) return {};
    Plugin::InputService* input = Plugin::InputService::get();
    const auto opened = input ? input->getInputFile(file.path, Plugin::InputFile::kVideo) : nullptr;
    if (!opened) return file.path;
    std::wstring text = file.path + L"\nImage: " + std::to_wstring(opened->info.width) + L" x " +
                        std::to_wstring(opened->info.height) + L" \nPlugin: ";
    if (opened->plugin) text += opened->plugin->name;
    return text;
}

bool ImageLoad::showImageInformation() const {
    if (file.path.empty()) return false;
    Edit::Scene::showInfoTip(imageInformation());
    return true;
}

void ImageLoad::scanSequence() {
    // Set before any early return, so a name without digits or a failed scan is not repeated at
    // every frame.
    sequenceScanned = true;
    firstNumber = lastNumber = 0;
    sequenceFiles.clear();
    if (!sequence.value) return;
    const std::wregex& pattern = sequencePattern();
    std::wsmatch chosen;
    if (!std::regex_match(file.path, chosen, pattern)) return;
    try {
        sequencePrefix = chosen[1].str();
        sequenceExtension = chosen[3].str();
        // std::stoi throws when the digits exceed the int range. The catch below then empties the
        // list, and sequenceFileFor falls back to the chosen path.
        firstNumber = lastNumber = std::stoi(chosen[2].str());
        std::wstring listed = sequencePrefix + L"*" + sequenceExtension;
        System::FileName::expandVariable(listed);
        for (const System::File::FileEntry& entry : System::findFilesByPattern(listed)) {
            std::wsmatch m;
            // Only names of this sequence: the same prefix and extension
            // around the digits, so that the name put together later exists.
            if (!std::regex_match(entry.name, m, pattern) || m[1].str() != sequencePrefix ||
                m[3].str() != sequenceExtension)
                continue;
            const int32_t n = std::stoi(m[2].str());
            // The chosen file marks the beginning of the sequence; lower numbers in the folder are
            // left out.
            if (n < firstNumber) continue;
            lastNumber = std::max(lastNumber, n);
            // The digits are kept as text because the number alone loses its zero padding: 7 must
            // become "007" again. If "7" and "007" both exist, the first one listed stays.
            sequenceFiles.emplace(n, m[2].str());
        }
    } catch (const std::exception& e) {
        System::Log::warn("Effect::ImageLoad::scanSequence", "%s", e.what());
        firstNumber = lastNumber = 0;
        sequenceFiles.clear();
    }
}

// Clamps the number to the sequence, then walks down to the nearest file present. With files 3, 4
// and 7 and 3 chosen, 6 shows 4, 20 shows 7 and 0 shows 3. If nothing is found down to
// firstNumber, the chosen path is used.
std::wstring ImageLoad::sequenceFileFor(int64_t a) {
    const std::lock_guard guard(sequenceMutex_);
    if (!sequenceScanned) scanSequence();
    if (sequenceFiles.empty()) return file.path;
    const int64_t from = a > lastNumber ? lastNumber : std::max<int64_t>(a, firstNumber);
    for (int64_t i = from; i >= firstNumber; --i)
        if (const auto found = sequenceFiles.find(static_cast<int32_t>(i)); found != sequenceFiles.end())
            return sequencePrefix + found->second + sequenceExtension;
    return file.path;
}

// An unmoved display number of 0 means "follow the timeline": an object starting at frame 100 asks
// for number 5 at frame 105. This is a number in the file name, not an offset from the first file,
// so a sequence starting at 3 shows file 3 for its first four frames. Any other value is rounded
// to the nearest whole number.
std::wstring ImageLoad::getSequenceFileName(Render::RenderContext& context) {
    int64_t a;
    if (frameNumber.movement == EffectService::noMove() && !frameNumber.values.empty() &&
        frameNumber.values.front() == 0 && context.object)
        a = static_cast<int64_t>(context.frame) - modelQueries().objectStart(*context.object);
    else
        a = std::llround(frameNumber.getValue(context));
    return sequenceFileFor(a);
}

}  // namespace Effect
