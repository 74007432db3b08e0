#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Edit {

// The record that the program is running: a file per running process in the
// data folder, named after the process's id and holding it, written at start
// and removed by a clean end. It also names the newest backup the run wrote,
// so that the work of each run that did not end cleanly can be offered back,
// whatever the other copies on the same data folder wrote since. Several
// copies of the program on one data folder each keep their own. A record left
// by a process that no longer runs is a run that did not end cleanly (a
// crash, a kill, an emergency exit).
class RunMarker {
public:
    // The records, "running.<id>.pid"; older versions kept one for every copy.
    static constexpr const wchar_t* kFiles = L"%AppData%/running.*.pid";
    static constexpr const wchar_t* kSharedFile = L"%AppData%/running.pid";

    // A run that did not end cleanly, as its record tells it.
    struct CrashedRun {
        std::wstring record;  // its file; empty for one this run's own record replaced
        // False for a record that names no backups (written by an older
        // version): which backups are its own is not known.
        bool namesBackup = false;
        std::wstring backup;  // the newest backup the run wrote; empty when none
    };

    // Reads the records other runs left: those of processes that no longer
    // run are runs that did not end cleanly, kept until their work was
    // offered (forget). Then records this run. Never throws: a record that
    // cannot be written only means the next start cannot tell.
    void begin();
    // Removes this run's record (a clean end).
    void end();
    // Whether begin found the record of a run that did not end cleanly.
    bool lastRunCrashed() const { return !crashed_.empty(); }
    const std::vector<CrashedRun>& crashedRuns() const { return crashed_; }
    // The crashed run's work was offered (or it had none): its record goes,
    // and the next start no longer tells of it.
    void forget(const CrashedRun& run);
    // This run wrote the backup: its record names it from now on. Never
    // throws (it is also called by a dying process).
    void noteBackup(const std::wstring& path) noexcept;
    // Whether the record of another run, one still running or one whose work
    // is still to be offered, names the backup as its newest: a copy on the
    // same data folder that prunes old backups keeps it. An unreadable record
    // keeps nothing.
    bool namedByAnotherRun(const std::wstring& backup) const;

private:
    void write(const std::wstring& backup);

    std::vector<CrashedRun> crashed_;
    std::wstring path_;  // this run's record, while it is kept
    int32_t id_ = 0;
};

}  // namespace Edit
