#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "edit/UndoItem.h"

namespace Undo {

// What one operation changed: its undo items in the order they were pushed.
class UndoRecord {
public:
    std::vector<std::unique_ptr<UndoItem>> items;
    // Given by the undo service when the record is made, never twice: names
    // the state the record leads to.
    uint64_t serial = 0;
};

}  // namespace Undo
