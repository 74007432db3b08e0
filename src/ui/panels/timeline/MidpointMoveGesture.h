#pragma once
#include <cstdint>

#include "ui/panels/timeline/ObjectDragGesture.h"

// Moving a midpoint of the one selected object by dragging it: it stays
// between its neighbours, at least a frame from each.
namespace Component {

class MidpointMoveGesture : public ObjectDragGesture {
public:
    MidpointMoveGesture(EditLayerObjectControl& area, int32_t x, int32_t y);
    void dragTo(int32_t x, int32_t y) override;
    bool stepFrames(int32_t delta) override;
    // Moves the hovered midpoint by up to delta frames; the frames it moved.
    int32_t moveMidpoint(int32_t delta);
};

}  // namespace Component
