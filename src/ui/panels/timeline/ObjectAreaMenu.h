#pragma once
#include <cstdint>

// The context menu of the timeline's rows. On no selection: adding objects
// and filters at the pointer, paste, inserting an empty frame and, with Ctrl
// held, the ways of selecting many objects. With a selection: the clipboard,
// split, length, layer range, midpoints, alias and group entries, with the
// clicked object joining the selection first. The panel's options follow.
// The insertion guide marks the pointer's frame while the menu is open.
namespace Component {

class EditLayerObjectControl;

class ObjectAreaMenu {
public:
    explicit ObjectAreaMenu(EditLayerObjectControl& area) : area_(area) {}
    // x, y in area pixels.
    void show(int32_t x, int32_t y);

private:
    EditLayerObjectControl& area_;
};

}  // namespace Component
