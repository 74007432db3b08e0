#pragma once
#include <string>

namespace Edit {

// The record that the program is running: a file in the data folder holding
// the running process's id, written at start and removed by a clean end. A
// record left by a process that no longer runs is a run that did not end
// cleanly (a crash, a kill, an emergency exit).
class RunMarker {
public:
    static constexpr const wchar_t* kFile = L"%AppData%/running.pid";

    // Reads what the last run left, then records this run. Never throws: a
    // record that cannot be written only means the next start cannot tell.
    void begin();
    // Removes this run's record (a clean end).
    void end();
    // Whether begin found the record of a run that did not end cleanly.
    bool lastRunCrashed() const { return lastRunCrashed_; }

private:
    bool lastRunCrashed_ = false;
    bool begun_ = false;
};

}  // namespace Edit
