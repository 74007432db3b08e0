#include "edit/RunMarker.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <vector>

#include "core/File.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/TextConvert.h"
#include "platform/os/SystemInfo.h"

namespace Edit {
namespace {

constexpr const char* kScope = "Edit::RunMarker::begin";

// What a record holds: the process id, and after the line end that
// follows it the path of the newest backup the run wrote (UTF-8, one line).
// A record without that line end names no backups (an older version's).
struct Record {
    int32_t id = 0;
    bool namesBackup = false;
    std::wstring backup;
};

Record readRecord(const std::wstring& path) {
    System::File file;
    file.open(path, System::File::kRead);
    // An id and one path: a record larger than that is none of ours.
    constexpr int64_t kLimit = 64 * 1024;
    std::string text(static_cast<size_t>(std::min<int64_t>(file.getSize(), kLimit)), '\0');
    if (!text.empty()) file.readBlock(text.data(), static_cast<int32_t>(text.size()));
    Record record;
    std::from_chars(text.data(), text.data() + text.size(), record.id);
    const size_t end = text.find('\n');
    if (end != std::string::npos) {
        record.namesBackup = true;
        std::string backup = text.substr(end + 1);
        if (const size_t line = backup.find('\n'); line != std::string::npos) backup.resize(line);
        record.backup = System::utf8ToWide(backup);
    }
    return record;
}

}  // namespace

void RunMarker::begin() {
    crashed_.clear();
    const int32_t own = Platform::os::currentProcessId();
    const std::wstring ownPath =
        System::FileName::getExpandedPath((L"%AppData%/running." + std::to_wstring(own) + L".pid").c_str());
    try {
        std::vector<std::wstring> records;
        for (const System::File::FileEntry& entry : System::findFilesByPattern(System::FileName::getExpandedPath(kFiles)))
            records.push_back(entry.name);
        if (const std::wstring shared = System::FileName::getExpandedPath(kSharedFile); System::File::exists(shared))
            records.push_back(shared);
        for (const std::wstring& path : records) {
            Record record;
            try {
                record = readRecord(path);
            } catch (const std::exception& e) {
                System::Log::warn(kScope, "%s", e.what());
                continue;  // one being written this moment, or unreadable: left alone
            }
            // Another copy of the program still running keeps its record; the
            // record of a process whose id this run now has is an old one.
            if (Platform::os::isSameProgramRunning(record.id) && record.id != own) continue;
            // This run's own record takes the place of one with its id.
            crashed_.push_back({path == ownPath ? std::wstring() : path, record.namesBackup, record.backup});
        }
        System::File::createDirectory(System::FileName::getDirectory(ownPath));
        id_ = own;
        path_ = ownPath;
        write({});
    } catch (const std::exception& e) {
        path_.clear();
        System::Log::warn(kScope, "%s", e.what());
    }
    if (!crashed_.empty()) System::Log::info(kScope, "the last run did not end cleanly");
}

void RunMarker::write(const std::wstring& backup) {
    std::string text = std::to_string(id_) + "\n";
    if (!backup.empty()) text += System::wideToUtf8(backup) + "\n";
    // Written beside and renamed into place: a record is never half there.
    System::File file;
    file.open(path_, System::File::kWrite);
    file.write(text.data(), static_cast<int32_t>(text.size()));
    file.close();
}

void RunMarker::noteBackup(const std::wstring& path) noexcept {
    if (path_.empty()) return;
    try {
        write(path);
    } catch (const std::exception& e) {
        System::Log::warn("Edit::RunMarker::noteBackup", "%s", e.what());
    } catch (...) {
        // The record keeps the backup it named before.
    }
}

bool RunMarker::namedByAnotherRun(const std::wstring& backup) const {
    try {
        for (const System::File::FileEntry& entry :
             System::findFilesByPattern(System::FileName::getExpandedPath(kFiles))) {
            if (entry.name == path_) continue;
            try {
                const Record record = readRecord(entry.name);
                if (record.namesBackup && record.backup == backup) return true;
            } catch (const std::exception&) {
                // One being written this moment or gone: it names nothing here.
            }
        }
    } catch (const std::exception&) {
        // No folder to list: no records.
    }
    return false;
}

void RunMarker::forget(const CrashedRun& run) {
    if (!run.record.empty()) System::File::deleteFile(run.record);
}

void RunMarker::end() {
    if (path_.empty()) return;
    System::File::deleteFile(path_);
    path_.clear();
}

}  // namespace Edit
