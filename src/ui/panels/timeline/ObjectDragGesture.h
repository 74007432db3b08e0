#pragma once
#include <cstdint>
#include <initializer_list>
#include <functional>
#include <memory>

#include "edit/EditGesture.h"

#include "ui/panels/timeline/TimelineGesture.h"

namespace Edit {
class Object;
class SceneLayer;
class UpdateSection;
}

// A gesture that changes the selected objects: moving them, changing an
// edge or moving a midpoint. It is one undo step: its record opens at the
// press with every selected object in it and is committed when the gesture
// ends; every step in between runs in a short edit scope of its own.
// Escape puts the objects back as they were at the press and drops the record.
namespace Component {

class EditComponent;
class EditLayerObjectControl;

class ObjectDragGesture : public TimelineGesture {
public:
    // x, y: the press in area pixels.
    ObjectDragGesture(EditLayerObjectControl& area, int32_t x, int32_t y);
    void cancel() override;
    void end() override;

protected:
    // Pulls delta so that the first of the frames, moved by it, that lands
    // within 8 pixels' worth of frames of a snap target lands on it; nothing
    // while snapping is off.
    void snapDelta(int32_t& delta, std::initializer_list<int32_t> frames) const;
    // One step in a scope of its own: tells the settings panel the sections
    // moved, and re-sorts the layers when `resort`.
    void step(bool resort, const std::function<void()>& change);
    // The first unselected object of the slot overlapping [a, b], or the
    // last one with `last`; none when nothing is in the way.
    static const Edit::Object* obstacle(const Edit::SceneLayer& slot, int64_t a, int64_t b, bool last);

    EditLayerObjectControl& area_;
    EditComponent& panel_;
    int32_t pressLayer_ = 0, pressFrame_ = 0;
    // Where the pointer is taken to be so far, after snapping and giving way.
    int32_t curLayer_ = 0, curFrame_ = 0;
    Edit::EditGesture record_{Edit::Refresh::Sections | Edit::Refresh::TimePanel};
};

}  // namespace Component
