#pragma once
#include <cstdint>
#include <memory>

#include "platform/os/SizedPool.h"
#include "ui/controls/ScrollBarControl.h"
#include "ui/controls/WindowControlRenderTarget.h"
#include "ui/panels/preview/PreviewVideoControl.h"

namespace Media {
class ImageBuffer;
}
namespace Platform::draw2d {
class Bitmap;
}
namespace Window {
class BaseMenu;
}

// The preview area: the last frame fitted to the canvas or shown at a zoom
// percentage, with scroll bars while the zoomed frame is larger than the
// canvas, and the anchors shown with it.
namespace Component {

class PreviewControl : public Window::WindowControlRenderTarget {
public:
    // zoom: the percentage the area shows (0 or less: fit), kept by its owner.
    PreviewControl(Window::ControlContainer& container, int32_t x, int32_t y, int32_t w, int32_t h,
                   int32_t* zoom = nullptr);
    ~PreviewControl() override;

    void procPaint() override;
    // As its canvas: the colour around the frame may be see-through.
    bool paintsOpaque() const override;
    void procMove() override;

    // Builds the shown bitmap from the image on the window's target; the
    // caller holds the image's mutex.
    void setImage(const Media::ImageBuffer& image);
    // The same from rows of 8-bit premultiplied B8G8R8A8 pixels, width x
    // height, that show a frame of frameWidth x frameHeight shrunk to them.
    void setPixels(const uint8_t* data, uint32_t pitch, uint32_t width, uint32_t height, uint32_t frameWidth,
                   uint32_t frameHeight);
    bool hasFrame() const { return bitmap_ != nullptr; }
    const Platform::draw2d::Bitmap* bitmap() const { return bitmap_.get(); }
    // The size of the frame the bitmap shows (the bitmap's own unless shrunk).
    uint32_t frameWidth() const { return frameWidth_; }
    uint32_t frameHeight() const { return frameHeight_; }
    // The frame's size on the canvas now in whole pixels, as the frames to
    // come are best made; 0 x 0 without a frame.
    void shownSize(uint32_t& width, uint32_t& height);

    // Where the frame lands inside the control, relative to it: the largest
    // rectangle of the frame's aspect that fits, centred. Empty without a frame.
    struct Placement {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    };
    static Placement fitFrame(int32_t frameWidth, int32_t frameHeight, int32_t width, int32_t height);
    // The frame's rectangle on the canvas as drawn now, in whole pixels.
    Placement framePlacement() const;

    // Where a frame of bw x bh goes on a canvas of w x h at the zoom, with the
    // scroll positions of an axis that does not fit; contentWidth/Height are
    // the scroll ranges wanted (0: no scroll bars).
    struct Layout {
        float left = 0, top = 0, right = 0, bottom = 0;
        int32_t contentWidth = 0, contentHeight = 0;
    };
    static Layout layoutFrame(int32_t bw, int32_t bh, int32_t w, int32_t h, int32_t zoom, int32_t scrollX,
                              int32_t scrollY);
    // The image rectangle for the canvas now; shows or hides the scroll bars.
    Anchor::AnchorControl::ImageRect imageRect();

    int32_t zoom() const { return zoom_ != nullptr ? *zoom_ : 0; }
    // Stores the zoom and repaints.
    void setZoom(int32_t percent);
    // The zoom fit mode shows now, in percent (100 without a frame).
    int32_t fittedZoom() const;
    // The percentage shown, fit mode included.
    int32_t shownZoom() const { return zoom() > 0 ? zoom() : fittedZoom(); }
    // Adds the zoom choices of "PreviewZoom" to the menu.
    void addZoomMenu(Window::BaseMenu& menu);
    // Moves the scrolled frame: the new first pixel of each scroll bar.
    void scrollTo(int32_t x, int32_t y);
    int32_t scrollX() const { return horizontal_.first; }
    int32_t scrollY() const { return vertical_.first; }
    bool scrollBarsShown() const { return barsShown_; }
    Control::ScrollBarControl& horizontalBar() { return horizontal_; }
    Control::ScrollBarControl& verticalBar() { return vertical_; }

    PreviewVideoControl& canvas() { return canvas_; }
    // The anchors of the frame being shown.
    Anchor::AnchorList& anchors() { return canvas_.shown; }

private:
    void showScrollBars(int32_t contentWidth, int32_t contentHeight);
    void hideScrollBars();
    void relayout();

    // Gives the shown bitmap back to the pool and takes one for width x height.
    std::unique_ptr<Platform::draw2d::Bitmap> takeBitmap(uint32_t width, uint32_t height);

    std::unique_ptr<Platform::draw2d::Bitmap> bitmap_;
    uint32_t frameWidth_ = 0, frameHeight_ = 0;
    // The bitmaps of frames no longer shown, written over by the next frames of their size.
    Platform::os::SizedPool shownBitmaps_{2ull * 3840 * 2160};
    bool barsShown_ = true;
    bool relayingOut_ = false;
    int32_t* zoom_;
    int32_t ownZoom_ = 0;
    int32_t contentWidth_ = -1, contentHeight_ = -1;
    PreviewVideoControl canvas_;
    Control::ScrollBarControl horizontal_;
    Control::ScrollBarControl vertical_;
};

}  // namespace Component
