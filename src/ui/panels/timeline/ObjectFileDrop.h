#pragma once
#include <cstdint>

namespace Window {
struct DropFiles;
}

// Files dragged from another program onto the timeline's rows: ".object"
// files and media the effects can read. While they hover, the insertion
// guide marks the frame they would land on; dropped, each becomes an object
// at that frame, the first on the layer under the pointer and the others on
// the layers below it.
namespace Component {

class EditLayerObjectControl;

class ObjectFileDrop {
public:
    explicit ObjectFileDrop(EditLayerObjectControl& area) : area_(area) {}
    // x, y in area pixels. False when the files cannot go on the timeline.
    bool dragOver(int32_t x, int32_t y, Window::DropFiles& files);
    bool drop(int32_t x, int32_t y, Window::DropFiles& files);
    void leave();

private:
    EditLayerObjectControl& area_;
};

}  // namespace Component
