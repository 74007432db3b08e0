#pragma once
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/ConfigInt.h"
#include "core/ConfigParameterBinding.h"
#include "core/ConfigParameterGroup.h"
#include "core/ServiceHolder.h"

// The registry of input plug-ins and the one door through which media files
// open: per-extension lists of the plug-ins that read video, audio and still
// images in priority order, the file-dialog filters built from them, and a
// least-recently-used cache of open files bounded by "FileHandleMax".
namespace Plugin {

class InputPlugin;
class InputFile;

class InputService {
public:
    using PluginList = std::vector<std::shared_ptr<InputPlugin>>;
    using ExtTable = std::unordered_map<std::wstring, PluginList>;
    using PluginFactory = std::function<std::shared_ptr<InputPlugin>()>;

    InputService();
    ~InputService();
    InputService(const InputService&) = delete;
    InputService& operator=(const InputService&) = delete;

    static InputService* get() { return System::ServiceSlot<InputService>::instance; }

    // Creates one plug-in and appends it with the next default priority. Every
    // kind comes in here: the built-in readers, and the readers of plug-in
    // files, whose factories load their library or start their host. A
    // failure is shown and the plug-in left out; label names what was being
    // registered: the plug-in's file, or the class of a built-in reader.
    InputPlugin* registerPlugin(const std::string& label, const PluginFactory& create);
    template <class T>
    InputPlugin* registerPlugin() {
        return registerPlugin(className(typeid(T)), [] { return std::make_shared<T>(); });
    }
    // "class Plugin::AviFileReader": a class as a registration failure names it.
    static std::string className(const std::type_info& type);

    // Sorts the plug-ins by priority and rebuilds the tables and filters.
    void updateExtTypeList();

    // type 1 video, 2 audio. Empty on any failure; the reason is in the log.
    std::shared_ptr<InputFile> getInputFile(const std::wstring& path, int32_t type);
    std::shared_ptr<InputFile> getVideoOrAudioFile(const std::wstring& path);
    // Throws "not supported file.", "can not open file.", "file is no video." or "file is no audio.".
    std::shared_ptr<InputFile> openFile(const std::wstring& path, int32_t type);

    void clearFileCache();

    // A file whose media could not be read (missing, not media, no index, or
    // cut off before a frame it lists; a still image or figure file the
    // sources could not show): logged once per path at WARN, and
    // kept for the end of the running export, which reports it.
    void reportUnreadable(const std::wstring& path);
    // Told of each report of a file that could not be read, at all or from
    // some frame on, from the reporting thread, with why when a plug-in's
    // call into it was given up or crashed (the call, else empty; crashed
    // tells which); the program installs the notice to the user. Returns the
    // one installed before.
    using UnreadableNotifier = std::function<void(const std::wstring& path, const std::wstring& cause, bool crashed)>;
    static UnreadableNotifier setUnreadableNotifier(UnreadableNotifier notifier);
    // A read that failed in a file that opened (a host that died, a plug-in
    // that faulted or refused the frame): joins the same list, with the
    // first frame (or, for sound, the first second) that failed.
    void reportReadFailure(const std::wstring& path, int32_t frame, bool sound);
    // A call of an in-process plug-in into the file (named by call) never
    // returned and was given up: the file is unreadable, its open files are
    // let go and it is not opened again until forgetGivenUp.
    void reportGivenUp(const std::wstring& path, const std::wstring& call);
    // A plug-in's call into the file (named by call) crashed while it opened
    // the file (a fault in an in-process plug-in, or a host that ended): the
    // file is unreadable, and the plug-in is named wherever that is told.
    void reportCrash(const std::wstring& path, const std::wstring& call);
    // A project is opened: files given up may be tried again.
    void forgetGivenUp();
    bool isGivenUp(const std::wstring& path) const;
    // What was reported since the last call, sorted by path, one text each:
    // the path alone for a file that could not be read at all, else with
    // " (plug-in did not return: <call>)", " (plug-in crashed: <call>)",
    // " (from frame N)" or " (sound from second N)"; the list starts empty
    // again.
    std::vector<std::wstring> takeUnreadable();
    // Applies "FileHandleMax" (5 to 200 from the cache dialog) and evicts down to it.
    void setFileHandleMax(int32_t count);
    int32_t fileHandleMax() const { return fileHandleMax_; }
    size_t openFileCount() const;

    // What a failed file was on disk: it is opened again once this changes.
    struct FileStamp {
        bool exists = false;
        uint64_t size = 0;
        int64_t writeTime = 0;
        bool operator==(const FileStamp&) const = default;
    };

    const PluginList& plugins() const { return plugins_; }
    const ExtTable& videoTable() const { return video_; }
    const ExtTable& audioTable() const { return audio_; }
    const ExtTable& imageTable() const { return image_; }
    // "VideoFile (*.mp4;...)", NUL, the patterns, NUL (the last NUL is part of the text).
    const std::wstring& videoFilter() const { return videoFilter_; }
    const std::wstring& audioFilter() const { return audioFilter_; }
    const std::wstring& imageFilter() const { return imageFilter_; }

private:
    struct FileKey {
        std::wstring path;
        int32_t type = 0;
        bool operator==(const FileKey& other) const { return type == other.type && path == other.path; }
    };
    struct FileKeyHash {
        size_t operator()(const FileKey& key) const;
    };
    struct FileEntry {
        uint64_t count = 1;
        std::shared_ptr<InputFile> file;
        FileKey key;
    };

    // The plug-in folder's "*.vin2" libraries, then its older "*.vin" plug-ins.
    void registerPluginFolder();
    std::shared_ptr<InputFile> findOrOpenFile(const std::wstring& path, int32_t type);
    void putFile(const FileKey& key, std::shared_ptr<InputFile> file);
    void trimFileCache();  // under fileMutex_
    void forgetCrashes();  // with failed_, whose failures they name

    System::Config::ParameterGroup group_{"Input"};
    int32_t fileHandleMax_ = 20;
    System::Config::Int fileHandleMaxParameter_{group_, "FileHandleMax", &fileHandleMax_, 20};
    System::Config::ParameterBinding binding_;
    int32_t counter_ = 0;
    PluginList plugins_;
    ExtTable video_, audio_, image_;
    std::wstring videoFilter_, audioFilter_, imageFilter_;

    mutable std::mutex fileMutex_;  // held across a whole open and while the tables are rebuilt
    std::list<FileEntry> files_;
    std::unordered_map<FileKey, std::list<FileEntry>::iterator, FileKeyHash> fileMap_;
    // Files that opened but lack the stream asked for (a movie without sound
    // asked for its audio every frame): known once, not opened again until
    // the cache is cleared.
    std::unordered_set<FileKey, FileKeyHash> lacking_;
    // Files that failed to open, with what they were on disk then.
    std::unordered_map<FileKey, FileStamp, FileKeyHash> failed_;
    mutable std::mutex unreadableMutex_;
    std::unordered_set<std::wstring> unreadableLogged_;
    struct Unreadable {
        bool whole = false;
        int32_t frame = -1;   // first video frame that failed; -1 none
        int32_t second = -1;  // first second of sound that failed; -1 none
        std::wstring call;    // the plug-in call given up in it or that crashed in it, if one was
        bool crashed = false;  // the call crashed (else it was given up)
    };
    std::map<std::wstring, Unreadable> unreadable_;
    std::unordered_set<std::wstring> givenUp_;  // under unreadableMutex_
    // The call a file's open crashed in, while that failure stands (until the
    // failures are forgotten): told again with each report of the file.
    std::unordered_map<std::wstring, std::wstring> crashes_;  // under unreadableMutex_
    uint64_t fileLimit_ = 20;
    uint64_t fileTotal_ = 0;
};

}  // namespace Plugin
