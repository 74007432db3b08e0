#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Edit {

class Object;
class Project;
class Scene;

// Tells the user once per file of an opened project about the files its
// objects read (movies, sounds, images and their numbered sequences, figure
// files) that are missing or cannot be read, and once per family about the
// fonts its objects name that are not installed (drawn in the default one).
// What the opening finds missing is told at once; a file that exists but
// fails to open, or fails later, is told when it is first read. Any thread may ask for a notice, before the
// project's scan as well as after it.
class MediaNotices {
public:
    // The sources whose files are told about.
    static bool isMediaSource(const wchar_t* effectName);

    // Forgets what was told and learns which objects of the project name
    // which files; returns the notices of the font families not installed,
    // of the files that do not exist and of those of the project reported
    // unreadable before the scan.
    std::vector<std::wstring> scan(const Project& project);
    // The notice of an unreadable file the scanned project names (or a file
    // of a numbered sequence it names), once: empty for another file or one
    // told already. A report that comes before the scan is kept for it. A
    // plug-in call given up in the file, or one that crashed in it (cause,
    // else empty; crashed tells which), is named in it.
    std::optional<std::wstring> unreadable(const std::wstring& path, const std::wstring& cause = {},
                                           bool crashed = false);
    // The notices of the font families that objects arriving in the scene
    // after the scan (an alias, a paste) name and that are not installed
    // here: each family once for the project, with what the scan told.
    std::vector<std::wstring> arrived(const Scene& scene, const std::vector<std::shared_ptr<Object>>& objects);

private:
    // Under mutex_: the key of objects_ the path belongs to, or nullptr.
    const std::wstring* owner(const std::wstring& path) const;
    std::wstring notice(const wchar_t* what, const std::wstring& path, const std::wstring& named) const;
    // A plug-in call named in a notice: given up in the file, or crashed in it.
    struct Cause {
        std::wstring call;
        bool crashed = false;
    };
    std::wstring unreadableNotice(const std::wstring& path, const std::wstring& named, const Cause& cause) const;
    static std::wstring notice(const wchar_t* what, const std::wstring& name, const std::vector<std::wstring>& objects);

    mutable std::mutex mutex_;
    std::map<std::wstring, std::vector<std::wstring>> objects_;  // path -> the objects naming it
    std::map<std::wstring, std::wstring> sequences_;             // a sequence's name pattern -> its chosen path
    std::set<std::wstring> told_;
    std::map<std::wstring, Cause> early_;  // reported before the scan of the project that names them, with the cause
    std::set<std::wstring> fontsTold_;  // families not installed told for the project
};

}  // namespace Edit
