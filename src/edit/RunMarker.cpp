#include "edit/RunMarker.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <vector>

#include "core/File.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "platform/os/SystemInfo.h"

namespace Edit {
namespace {

constexpr const char* kScope = "Edit::RunMarker::begin";

// The process id a record holds; 0 when it cannot be read.
int32_t recordedId(const std::wstring& path) {
    System::File file;
    file.open(path, System::File::kRead);
    std::string text(static_cast<size_t>(std::min<int64_t>(file.getSize(), 31)), '\0');
    if (!text.empty()) file.readBlock(text.data(), static_cast<int32_t>(text.size()));
    int32_t id = 0;
    std::from_chars(text.data(), text.data() + text.size(), id);
    return id;
}

}  // namespace

void RunMarker::begin() {
    lastRunCrashed_ = false;
    const int32_t own = Platform::os::currentProcessId();
    try {
        std::vector<std::wstring> records;
        for (const System::File::FileEntry& entry : System::findFilesByPattern(System::FileName::getExpandedPath(kFiles)))
            records.push_back(entry.name);
        if (const std::wstring shared = System::FileName::getExpandedPath(kSharedFile); System::File::exists(shared))
            records.push_back(shared);
        for (const std::wstring& record : records) {
            int32_t id = 0;
            try {
                id = recordedId(record);
            } catch (const std::exception& e) {
                System::Log::warn(kScope, "%s", e.what());
                continue;  // one being written this moment, or unreadable: left alone
            }
            // Another copy of the program still running keeps its record; the
            // record of a process whose id this run now has is an old one.
            if (Platform::os::isSameProgramRunning(id) && id != own) continue;
            lastRunCrashed_ = true;
            System::File::deleteFile(record);
        }
        const std::wstring path =
            System::FileName::getExpandedPath((L"%AppData%/running." + std::to_wstring(own) + L".pid").c_str());
        System::File::createDirectory(System::FileName::getDirectory(path));
        System::File file;
        file.open(path, System::File::kWrite);
        const std::string id = std::to_string(own);
        file.write(id.data(), static_cast<int32_t>(id.size()));
        file.close();
        path_ = path;
    } catch (const std::exception& e) {
        System::Log::warn(kScope, "%s", e.what());
    }
    if (lastRunCrashed_) System::Log::info(kScope, "the last run did not end cleanly");
}

void RunMarker::end() {
    if (path_.empty()) return;
    System::File::deleteFile(path_);
    path_.clear();
}

}  // namespace Edit
