#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ConfigInt.h"
#include "core/ConfigParameterBinding.h"
#include "core/ConfigParameterGroup.h"
#include "core/EventInstance.h"
#include "edit/EditService.h"
#include "effect/AnchorList.h"
#include "media/gpu/ShownFrames.h"
#include "platform/os/ThreadSafety.h"
#include "ui/controls/ControlContainer.h"
#include "ui/framework/WindowClientRenderTarget.h"
#include "ui/panels/PlayerNavigateControl.h"
#include "ui/panels/PreviewControl.h"

namespace Media {
class RenderBuffer;
}
namespace Render {
class RenderService;
}

// The docked panel that shows the current scene's frame at the cursor. It
// asks the video render worker for that frame whenever something that can
// change the picture happens; the worker's thread copies the finished frame
// and its anchors into the hand-over slots and posts a render result, on
// which the UI thread builds the bitmap and repaints. While the scene plays
// it shows the player's frames instead.
namespace Media {
class FrameReadBack;
}

namespace Component {

class PreviewEditComponent : public Window::WindowClientRenderTarget,
                             public Edit::EditInstance,
                             public Event::EventInstance {
public:
    PreviewEditComponent();
    ~PreviewEditComponent() override;
    PreviewEditComponent(const PreviewEditComponent&) = delete;
    PreviewEditComponent& operator=(const PreviewEditComponent&) = delete;

    static PreviewEditComponent* get() { return System::ServiceSlot<PreviewEditComponent>::instance; }

    // The anchor buttons' pictures, which the anchor passes hand on from the
    // render thread: the clipping-object view's (shown or not) and the
    // camera's (0 editable, 1 not editable, 2 free view); null without one.
    const void* clippingIcon(bool visible) const { return clipIcons_[visible ? 1 : 0]; }
    const void* cameraIcon(int32_t kind) const {
        return kind >= 0 && kind < 3 ? cameraIcons_[static_cast<size_t>(kind)] : nullptr;
    }

    void procPaint() override;
    void procMove() override;
    void procMouseWheel(int32_t x, int32_t y, int32_t delta) override;
    void procContextMenu(int32_t x, int32_t y) override;
    bool procDragOver(int32_t x, int32_t y, Window::DropFiles& files) override;
    bool procDrop(int32_t x, int32_t y, Window::DropFiles& files) override;

    // Asks for the camera grid's step and range and redraws with them.
    void editCameraGrid();
    // The layer a drop starts on: the first from the top row shown that has
    // no object at the cursor frame.
    static int32_t dropLayer(const Edit::Scene& scene);
    // What a dropped file's name offers: empty when it cannot be used.
    static std::wstring dropToolTip(const std::wstring& path);

    // Asks for the frame, unless the scene plays or the panel is hidden.
    void refresh(int32_t frame);
    // refresh at the scene's cursor.
    void refresh();

    // Render thread: the finished preview frame and its anchors.
    void handOver(int32_t frame, Media::RenderBuffer& buffer, Anchor::AnchorList* anchors);
    // UI thread: a render result of the given task type.
    void onRenderResult(int32_t type, int32_t value);

    PreviewControl& canvas() { return *canvas_; }
    const PreviewControl& canvas() const { return *canvas_; }
    PlayerNavigateControl& playbackBar() { return *bar_; }
    // The zoom of "DisplayZoom": percent, 0 fitting the frame to the area.
    int32_t displayZoom = 0;

private:
    void takePreviewFrame(int32_t frame);
    // The drawn objects at the frame of the current scene, layer by layer, into
    // `objects` (its memory kept), which it returns.
    const std::vector<const Edit::Object*>& objectsAt(int32_t frame, std::vector<const Edit::Object*>& objects) const;
    void takePlayerFrame();
    // Tells the player the size the canvas shows frames at now.
    void tellShownSize();
    void repaintCanvas();
    // The anchor buttons' pictures, made with the panel.
    void makeAnchorPictures();

    Render::RenderService* renderService_;
    System::Config::ParameterGroup settings_{"Window.preview"};
    System::Config::Int displayZoomParameter_{settings_, "DisplayZoom", &displayZoom, 0};
    System::Config::ParameterBinding settingsBinding_;
    // Keeps the listeners, which outlive the panel, from reaching it once it is gone.
    std::shared_ptr<PreviewEditComponent*> self_;
    int32_t playerControlHeight_ = 0;
    // The clipping-object view's button (hidden, shown) and the camera's
    // (editable, not editable, free view); none when they could not be made.
    std::array<const void*, 2> clipIcons_{};
    std::array<const void*, 3> cameraIcons_{};

    // The preview frames' read-backs, made on the render thread; the newest
    // waits for the UI thread under the frame mutex.
    // The frame asked for last.
    int32_t wantedFrame_ = -1;
    // Kept for the comparisons with it, so that a frame allocates nothing.
    std::vector<const Edit::Object*> objectsAtFrame_;
    std::vector<const Edit::Object*> objectsAtWanted_;
    Media::ShownFrames previewFrames_;
    Platform::os::Mutex frameMutex_;
    std::shared_ptr<Media::FrameReadBack> pendingFrame_ GUARDED_BY(frameMutex_);
    uint32_t pendingWidth_ GUARDED_BY(frameMutex_) = 0;
    uint32_t pendingHeight_ GUARDED_BY(frameMutex_) = 0;
    Platform::os::Mutex anchorMutex_;
    Anchor::AnchorList pendingAnchors_ GUARDED_BY(anchorMutex_);
    bool anchorsPending_ GUARDED_BY(anchorMutex_) = false;

    Window::ControlContainer container_;
    std::unique_ptr<PreviewControl> canvas_;
    std::unique_ptr<PlayerNavigateControl> bar_;
};

}  // namespace Component
