#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/panels/timeline/TimelineGesture.h"

// Selecting by a rubber band, pressed with Ctrl held on no object: every
// object the band touches joins the selection, and stays in it when the
// band shrinks again. Escape leaves the selection as it was at the press.
namespace Edit {
class Object;
}

namespace Component {

class EditLayerObjectControl;

class BandSelectGesture : public TimelineGesture {
public:
    BandSelectGesture(EditLayerObjectControl& area, int32_t x, int32_t y);
    void dragTo(int32_t x, int32_t y) override;
    void cancel() override;

private:
    void selectInBand();

    EditLayerObjectControl& area_;
    int32_t pressX_, pressY_;
    std::vector<std::shared_ptr<Edit::Object>> pressSelection_;
};

}  // namespace Component
