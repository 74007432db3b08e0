#pragma once
#include <cstdint>
#include <vector>

#include "ui/panels/timeline/ObjectDragGesture.h"

// Moving the selection by dragging one of its objects: by layers and
// frames, giving way to unselected objects, scrolling the view while the
// pointer is outside the area. Shift keeps the move to one axis, the one the
// pointer has gone farther along. The arrow keys move it by a frame.
namespace Component {

class ObjectMoveGesture : public ObjectDragGesture {
public:
    ObjectMoveGesture(EditLayerObjectControl& area, int32_t x, int32_t y);
    void dragTo(int32_t x, int32_t y) override;
    bool stepFrames(int32_t delta) override;
    // Moves the selection by layers and frames, giving way to unselected objects.
    void move(int32_t layerDelta, int32_t frameDelta);

private:
    // Per layer of the selection at the press: its smallest start and largest end.
    struct LayerRange {
        int32_t layer;
        int32_t start;
        int32_t end;
    };
    std::vector<LayerRange> ranges_;
    int32_t lowestLayer_ = 0, highestLayer_ = 0;
    // How far the selection has moved so far; the pointer may have gone farther.
    int32_t movedLayers_ = 0, movedFrames_ = 0;
};

}  // namespace Component
