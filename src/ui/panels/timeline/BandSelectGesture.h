#pragma once
#include <cstdint>

#include "ui/panels/timeline/TimelineGesture.h"

// Selecting by a rubber band, pressed with Ctrl held on no object: every
// object the band touches joins the selection, and stays in it when the
// band shrinks again.
namespace Component {

class EditLayerObjectControl;

class BandSelectGesture : public TimelineGesture {
public:
    BandSelectGesture(EditLayerObjectControl& area, int32_t x, int32_t y);
    void dragTo(int32_t x, int32_t y) override;

private:
    void selectInBand();

    EditLayerObjectControl& area_;
    int32_t pressX_, pressY_;
};

}  // namespace Component
