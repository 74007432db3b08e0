#pragma once
#include <cstdint>
#include <deque>

#include "edit/UndoRecord.h"

namespace Undo {

// A scene's records, newest first. Records 0 .. undone-1 can be redone (the
// most recently undone last); record `undone` is the next to undo.
class UndoHistory {
public:
    std::deque<UndoRecord> records;
    uint32_t undone = 0;
    // The serial of the last record that fell off the back (0: none): the
    // state under the oldest record kept.
    uint64_t floor = 0;
    // Where the history stood when the project last matched its file, and
    // the undo service's count of such moments then (see UndoService).
    uint64_t savedPosition = 0;
    uint64_t savedIn = 0;

    bool canUndo() const { return undone < records.size(); }
    bool canRedo() const { return undone > 0; }
    // Where the history stands: the serial of the newest record in effect,
    // or the floor when every record kept is undone.
    uint64_t position() const { return undone < records.size() ? records[undone].serial : floor; }
};

}  // namespace Undo
