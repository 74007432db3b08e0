#pragma once
#include <cstdint>

#include "ui/panels/timeline/TimelineGesture.h"

// Seeking by pressing on no object (or on the ruler): the cursor follows
// the pointer's frame.
namespace Component {

class EditComponent;

class SeekGesture : public TimelineGesture {
public:
    explicit SeekGesture(EditComponent& panel) : panel_(panel) {}
    void dragTo(int32_t x, int32_t y) override;

private:
    EditComponent& panel_;
};

}  // namespace Component
