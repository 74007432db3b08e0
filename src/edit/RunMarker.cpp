#include "edit/RunMarker.h"

#include <charconv>
#include <exception>

#include "core/File.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "platform/os/SystemInfo.h"

namespace Edit {
namespace {

std::wstring markerPath() { return System::FileName::getExpandedPath(RunMarker::kFile); }

}  // namespace

void RunMarker::begin() {
    const std::wstring path = markerPath();
    lastRunCrashed_ = false;
    try {
        if (System::File::exists(path)) {
            System::File file;
            file.open(path, System::File::kRead);
            std::string text(static_cast<size_t>(std::min<int64_t>(file.getSize(), 31)), '\0');
            if (!text.empty()) file.readBlock(text.data(), static_cast<int32_t>(text.size()));
            int32_t id = 0;
            std::from_chars(text.data(), text.data() + text.size(), id);
            // Another copy of the program still running keeps its record.
            lastRunCrashed_ = !Platform::os::isSameProgramRunning(id) || id == Platform::os::currentProcessId();
        }
        System::File::createDirectory(System::FileName::getDirectory(path));
        System::File file;
        file.open(path, System::File::kWrite);
        const std::string id = std::to_string(Platform::os::currentProcessId());
        file.write(id.data(), static_cast<int32_t>(id.size()));
        file.close();
        begun_ = true;
    } catch (const std::exception& e) {
        System::Log::warn("Edit::RunMarker::begin", "%s", e.what());
    }
    if (lastRunCrashed_) System::Log::info("Edit::RunMarker::begin", "the last run did not end cleanly");
}

void RunMarker::end() {
    if (!begun_) return;
    begun_ = false;
    System::File::deleteFile(markerPath());
}

}  // namespace Edit
