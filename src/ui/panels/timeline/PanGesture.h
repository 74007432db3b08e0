#pragma once
#include <cstdint>

#include "ui/panels/timeline/TimelineGesture.h"

// Panning with the right button: the rows and frames under the pointer at
// the press stay under it.
namespace Component {

class EditComponent;

class PanGesture : public TimelineGesture {
public:
    explicit PanGesture(EditComponent& panel);
    void dragTo(int32_t x, int32_t y) override;

private:
    EditComponent& panel_;
    // The first visible layer and frame at the press.
    int32_t pressDisplayLayer_, pressDisplayFrame_;
};

}  // namespace Component
