#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Edit {

class Project;

// Tells the user once per file of an opened project about the movie and
// sound files its objects name that are missing or cannot be read. What the
// opening finds missing is told at once; a file that exists but fails to open
// is told when it is first read. Any thread may ask for a notice.
class MediaNotices {
public:
    // The sources whose files are told about.
    static bool isMediaSource(const wchar_t* effectName);

    // Forgets what was told and learns which objects of the project name
    // which media files; returns the notices of the files that do not exist.
    std::vector<std::wstring> scan(const Project& project);
    // The notice of an unreadable file the scanned project names, once:
    // empty for another file or one told already.
    std::optional<std::wstring> unreadable(const std::wstring& path);

private:
    std::wstring notice(const wchar_t* what, const std::wstring& path) const;

    mutable std::mutex mutex_;
    std::map<std::wstring, std::vector<std::wstring>> objects_;  // path -> the objects naming it
    std::set<std::wstring> told_;
};

}  // namespace Edit
