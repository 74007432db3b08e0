#pragma once

#include "ui/menus/MenuBase.h"

namespace Menu {

// The "編集" popup: cursor movement, the object commands (clipboard, split,
// duplicate, length, midpoints, groups, show or hide), the frame at the
// cursor copied as an image, the frame-range selection, focus stepping,
// undo / redo and clearing the caches.
class EditMenu final : public MenuBase {
public:
    using MenuBase::MenuBase;
    void createMenu() override;
};

}  // namespace Menu
