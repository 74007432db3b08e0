#pragma once
#include <string>

namespace Edit {

// The record that the program is running: a file per running process in the
// data folder, named after the process's id and holding it, written at start
// and removed by a clean end. Several copies of the program on one data folder
// each keep their own. A record left by a process that no longer runs is a run
// that did not end cleanly (a crash, a kill, an emergency exit).
class RunMarker {
public:
    // The records, "running.<id>.pid"; older versions kept one for every copy.
    static constexpr const wchar_t* kFiles = L"%AppData%/running.*.pid";
    static constexpr const wchar_t* kSharedFile = L"%AppData%/running.pid";

    // Reads the records other runs left: those of processes that no longer
    // run are runs that did not end cleanly, told once (their records go).
    // Then records this run. Never throws: a record that cannot be written
    // only means the next start cannot tell.
    void begin();
    // Removes this run's record (a clean end).
    void end();
    // Whether begin found the record of a run that did not end cleanly.
    bool lastRunCrashed() const { return lastRunCrashed_; }

private:
    bool lastRunCrashed_ = false;
    std::wstring path_;  // this run's record, while it is kept
};

}  // namespace Edit
