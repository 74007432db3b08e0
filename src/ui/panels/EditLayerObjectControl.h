#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "edit/ObjectSplitCommands.h"
#include "media/gpu/RenderTarget.h"
#include "ui/controls/WindowControlRenderTarget.h"

namespace Edit {
class Object;
}
namespace Resource {
class TextFormat;
}

// The timeline's object area: one row per visible layer with its
// background, the spans of layer-range control objects, the BPM grid, the
// region past the scene's end, the objects as coloured bars with their names
// and midpoint marks, the hover, drag and focus feedback, the cursor, and the
// temporary overlays of the player cursor and the insertion guide.
//
// The mouse picks one of seven gestures at the press: moving the selection,
// changing an object's start or end, moving a midpoint, seeking, selecting
// by a rubber band and panning. Each is a class of its own under timeline/;
// the area keeps the one under way until the button is released. Escape
// ends it there, putting back what it changed since the press.
namespace Component {

class EditComponent;
class TimelineGesture;

class EditLayerObjectControl : public Window::WindowControlRenderTarget {
public:
    enum Part : int32_t { Body = 0, StartEdge = 1, EndEdge = 2, Midpoint = 3 };
    // The gesture under way, from the press to the release.
    enum Mode : int32_t {
        None = 0,
        Move = 1,
        ChangeStart = 2,
        ChangeEnd = 3,
        MoveMidpoint = 4,
        Seek = 5,
        Band = 6,
        Pan = 7
    };

    // The object under the pointer and the part of it.
    struct Hover {
        std::shared_ptr<Edit::Object> object;
        int32_t part = Body;
        int32_t midpoint = -1;  // 1-based
    };
    EditLayerObjectControl(EditComponent& panel, Window::ControlContainer& container, int32_t x, int32_t y, int32_t w,
                           int32_t h);
    ~EditLayerObjectControl() override;

    void procPaint() override;
    // One row in a draw scope of its own; nothing for a layer out of view.
    void paintRow(int32_t layer);
    // Asks for the whole area, or for one row, with the queued paints.
    void invalidate() override;
    void invalidateRow(int32_t layer);
    // The rows asked for, or the whole area.
    void paintQueued() override;
    void drawPlayerCursor();
    void drawInsertGuide(int32_t frame);
    // Puts the saved strip back, erasing the overlay.
    void restoreOverlay();
    bool hasOverlay() const { return overlaySaved_; }

    void procMouseMove(int32_t x, int32_t y) override;
    void procMouseDrag(int32_t x, int32_t y) override;
    void procDragCancel() override;
    bool procDragKey(int32_t key) override;
    void procKeyRelease() override;
    void procLButtonDown(int32_t x, int32_t y) override;
    void procRButtonDown(int32_t x, int32_t y) override;
    void procMouseLeave() override;
    void procCaptureLost() override;
    void procMouseWheel(int32_t x, int32_t y, int32_t delta) override;
    void procMouseHover() override;
    void procContextMenu(int32_t x, int32_t y) override;
    bool procDragOver(int32_t x, int32_t y, Window::DropFiles& files) override;
    bool procDrop(int32_t x, int32_t y, Window::DropFiles& files) override;
    void procDragLeave() override;

    // The frame a new object takes at x in area pixels: the pointer's frame
    // pulled to a snap target within 8 pixels' worth of frames.
    int32_t insertFrameAt(int32_t x) const;
    // The object nearest to the pointer on the row under it, or none.
    std::shared_ptr<Edit::Object> hitObject(int32_t x, int32_t y) const;
    // The part of the object under x, and the midpoint's index for a midpoint.
    Hover hitPart(const std::shared_ptr<Edit::Object>& object, int32_t x) const;
    // The offset from f to the nearest snap target within |range|: edges and
    // midpoints of unselected objects, the grid and the cursor. range keeps
    // its value when nothing is nearer.
    void snapFrame(int32_t f, int32_t& range) const;
    // The time of the hovered edge or midpoint, and its distance from the
    // object's start, in a tip under it. A timeout of 0 shows it only while
    // the panel is set to show times during moves.
    void showTimeTip(int32_t timeout);

    // Takes over a press that `from` (the router's press target) received,
    // at a point in area coordinates (above the rows for the ruler).
    void forwardLButtonDown(Window::WindowMouse& from, int32_t x, int32_t y);
    void forwardRButtonDown(Window::WindowMouse& from, int32_t x, int32_t y);

    // The layer and frame under the pointer while the pointer last seen is
    // over the object area: where a paste from the menu or a key lands.
    std::optional<Edit::EditCommand::PastePoint> pastePoint() const;

    // The layer under the pointer in the header column, or -1.
    int32_t hoveredHeaderLayer = -1;
    // The rubber band in area pixels.
    Window::MouseRect rubberBand{0, 0, 0, 0};
    // Where the object bar and the label box start in a row.
    static constexpr int32_t kBarTop = 6;
    int32_t labelTop = kBarTop;
    Hover hover;
    std::shared_ptr<Edit::Object> focusObject;
    int32_t dragMode = None;

    EditComponent& panel() const { return panel_; }
    // A handle that goes empty when the area is destroyed, for actions run later.
    std::weak_ptr<EditLayerObjectControl*> weakSelf() const { return self_; }

private:
    // The pointer last seen over the area, in area pixels; none after it left.
    std::optional<std::pair<int32_t, int32_t>> pointer_;
    // Area coordinates of a point the router gives relative to the visible part.
    int32_t areaX(int32_t x) const { return x + visibleRect.x - fullRect.x; }
    int32_t areaY(int32_t y) const { return y + visibleRect.y - fullRect.y; }
    void pressAt(int32_t x, int32_t y);
    void panFrom(int32_t x, int32_t y);
    void beginGesture(int32_t mode, std::unique_ptr<TimelineGesture> gesture);
    void cancelDrag();
    void finishDrag(bool clearOnRelease);
    void endDrag();
    void setHover(Hover next);
    void paintObjectRow(int32_t layer);
    void drawObjectBar(const Edit::Object& object, int32_t left, int32_t right, int32_t firstFrame, bool layerHidden);
    void drawFeedback(const Edit::Object& object, int32_t left, int32_t right, int32_t firstFrame);
    void drawTempoGrid(int32_t first, int32_t last);
    void drawVerticalBand(int32_t frame);
    void saveColumns(int32_t x, int32_t width);
    // Draws now what the area has queued: an overlay saves the pixels under
    // it and goes on top of the rows as they are to be.
    void paintPending();

    EditComponent& panel_;
    Resource::TextFormat* format_ = nullptr;
    Media::WindowTemporaryImage overlay_;
    bool overlaySaved_ = false;
    // What the queued paint draws: the whole area, or these rows.
    bool wholePending_ = false;
    std::vector<int32_t> pendingRows_;
    std::unique_ptr<TimelineGesture> gesture_;
    std::shared_ptr<EditLayerObjectControl*> self_;
};

}  // namespace Component
