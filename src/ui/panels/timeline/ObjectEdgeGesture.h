#pragma once
#include <cstdint>

#include "ui/panels/timeline/ObjectDragGesture.h"

// Changing the start or the end of the one selected object by dragging its
// edge: the edge stops at the neighbouring objects and at the object's first
// or last midpoint. When it ends, the object's source hears where the edge
// was at the press.
namespace Component {

class ObjectEdgeGesture : public ObjectDragGesture {
public:
    enum Edge : int32_t { Start = 0, End = 1 };
    ObjectEdgeGesture(EditLayerObjectControl& area, Edge edge, int32_t x, int32_t y);
    void dragTo(int32_t x, int32_t y) override;
    bool stepFrames(int32_t delta) override;
    void end() override;
    // Moves the edge by up to delta frames; the frames it moved.
    int32_t moveEdge(int32_t delta);

private:
    int32_t changeStart(int32_t delta);
    int32_t changeEnd(int32_t delta);

    Edge edge_;
    // Start and end of the one selected object at the press.
    int32_t pressStart_ = 0, pressEnd_ = 0;
};

}  // namespace Component
