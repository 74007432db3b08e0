/*
 * Holds the bitmap of the last frame and places it on an inner canvas, either fitted or at a zoom
 * percentage, with two scroll bars once the zoomed frame outgrows the canvas. New pixels arrive
 * through setImage or setPixels, which first hand the old bitmap to a pool so that its memory can
 * serve a later frame of the same size. imageRect ties the layout together: it asks the stateless
 * layoutFrame for a rectangle, shows or hides the bars from the answer, and asks again. The scroll
 * position lives in the bars themselves. While relayout runs, a flag keeps procMove from starting
 * a second placement.
 */
#include "ui/panels/PreviewControl.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "core/SettingService.h"
#include "media/image/ImageBuffer.h"
#include "platform/draw2d/Bitmap.h"
#include "platform/window/Menu.h"
#include "ui/framework/BaseMenu.h"
#include "ui/framework/StyleMetrics.h"
#include "ui/framework/WindowService.h"

namespace Component {

namespace {

// Laid out this far past the far edge, a scroll bar has no size and takes no input.
constexpr int32_t kOutOfLayout = 1 << 20;

}  // namespace

// The zoom is used through a pointer, so a caller that passes one shares the value with the
// control and must keep it alive as long as the control. Without one the pointer goes to ownZoom_,
// which starts at 0 and so means fit.
PreviewControl::PreviewControl(Window::ControlContainer& container, int32_t x, int32_t y, int32_t w, int32_t h,
                               int32_t* zoom)
    : WindowControlRenderTarget(container, x, y, w, h),
      zoom_(zoom != nullptr ? zoom : &ownZoom_),
      canvas_(*this, 0, 0, -Window::ScrollBarSize, -Window::ScrollBarSize),
      horizontal_(*this, 0, -Window::ScrollBarSize, -Window::ScrollBarSize, Window::ScrollBarSize),
      vertical_(*this, -Window::ScrollBarSize, 0, Window::ScrollBarSize, 0) {
    // Each bar passes the other's current first pixel along, which scrollTo sees as unchanged, so
    // only the dragged axis moves.
    horizontal_.scrollAction = [this](Control::ScrollBarControl&, int32_t first) { scrollTo(first, scrollY()); };
    vertical_.scrollAction = [this](Control::ScrollBarControl&, int32_t first) { scrollTo(scrollX(), first); };
    // barsShown_ starts out true so that this call gets past the early return in hideScrollBars
    // and really applies the hidden layout.
    hideScrollBars();
}

// Defined here because the header only forward-declares Bitmap, and the unique_ptr needs the
// complete type to delete it.
PreviewControl::~PreviewControl() = default;

// The side that limits the frame keeps the full canvas length and the other follows from the
// aspect. For 1920 x 1080 in 800 x 600, across is 864000 and down is 1152000, so the width stays
// 800, the height becomes 864000 / 1920 = 450, and the result is {0, 75, 800, 525}.
PreviewControl::Placement PreviewControl::fitFrame(int32_t frameWidth, int32_t frameHeight, int32_t width,
                                                   int32_t height) {
    if (frameWidth <= 0 || frameHeight <= 0 || width <= 0 || height <= 0) return {};
    // Compare width * frameHeight with height * frameWidth to stay in integers.
    const int64_t across = int64_t(width) * frameHeight, down = int64_t(height) * frameWidth;
    int32_t w = width, h = height;
    if (across > down)
        w = static_cast<int32_t>(down / frameHeight);
    else
        h = static_cast<int32_t>(across / frameWidth);
    // Integer division can reach 0 for very long frames: 4000 x 1 in 100 x 100 gives a height of
    // 100 / 4000 = 0, raised to 1 here.
    w = std::max(w, 1);
    h = std::max(h, 1);
    const int32_t left = (width - w) / 2, top = (height - h) / 2;
    return {left, top, left + w, top + h};
}

// Reads the rectangle the canvas holds without laying out again. Subtracting the control's own
// origin makes the result relative to the control.
PreviewControl::Placement PreviewControl::framePlacement() const {
    const Anchor::AnchorControl::ImageRect& r = canvas_.imageRect();
    return {canvas_.fullRect.x - fullRect.x + static_cast<int32_t>(std::lround(r.left)),
            canvas_.fullRect.y - fullRect.y + static_cast<int32_t>(std::lround(r.top)),
            canvas_.fullRect.x - fullRect.x + static_cast<int32_t>(std::lround(r.right)),
            canvas_.fullRect.y - fullRect.y + static_cast<int32_t>(std::lround(r.bottom))};
}

// A zoom below 1 fits the frame and leaves the content sizes at 0, so fit mode asks for no scroll
// bars. From 1 up the zoom is a percentage of the frame's size.
PreviewControl::Layout PreviewControl::layoutFrame(int32_t bw, int32_t bh, int32_t w, int32_t h, int32_t zoom,
                                                   int32_t scrollX, int32_t scrollY) {
    Layout out;
    if (bw <= 0 || bh <= 0) return out;
    if (zoom < 1) {
        // Unsigned products, as a wide frame on a tall canvas needs no more.
        const uint32_t ubw = static_cast<uint32_t>(bw), ubh = static_cast<uint32_t>(bh);
        const uint32_t uw = static_cast<uint32_t>(std::max(w, 0)), uh = static_cast<uint32_t>(std::max(h, 0));
        // Compares the aspects by cross-multiplying. The products stay within 32 bits while no
        // side exceeds 65535. Equal aspects take the else branch, which then fills the canvas.
        if (ubh * uw < ubw * uh) {
            const float height = static_cast<float>(ubh * uw / ubw);
            const float top = (static_cast<float>(h) - height) / 2;
            out.left = 0;
            out.top = top;
            out.right = static_cast<float>(w);
            out.bottom = top + height;
        } else {
            const float width = static_cast<float>(ubw * uh / ubh);
            const float left = (static_cast<float>(w) - width) / 2;
            out.left = left;
            out.top = 0;
            out.right = left + width;
            out.bottom = static_cast<float>(h);
        }
        return out;
    }
    const float fw = static_cast<float>(bw) * static_cast<float>(zoom) * 0.01f;
    const float fh = static_cast<float>(bh) * static_cast<float>(zoom) * 0.01f;
    // Negative when the frame is larger than the canvas. The division rounds toward zero, so a
    // frame one pixel too wide still gives 0 and counts as fitting; two pixels too wide gives -1.
    int32_t x = (w - static_cast<int32_t>(fw)) / 2;
    int32_t y = (h - static_cast<int32_t>(fh)) / 2;
    // One overflowing axis is enough to request both content sizes, but only that axis follows its
    // scroll position. For 1920 x 1080 at 50% on 800 x 600, x is -80 and y is 30: the content is
    // 960 x 540, x becomes -scrollX and y stays centred at 30.
    if (x < 0 || y < 0) {
        out.contentWidth = static_cast<int32_t>(std::lround(fw));
        out.contentHeight = static_cast<int32_t>(std::lround(fh));
        if (x < 0) x = -scrollX;
        if (y < 0) y = -scrollY;
    }
    out.left = static_cast<float>(x);
    out.top = static_cast<float>(y);
    out.right = static_cast<float>(x) + fw;
    out.bottom = static_cast<float>(y) + fh;
    return out;
}

Anchor::AnchorControl::ImageRect PreviewControl::imageRect() {
    if (!bitmap_) {
        hideScrollBars();
        return {};
    }
    const auto bw = static_cast<int32_t>(frameWidth_), bh = static_cast<int32_t>(frameHeight_);
    const int32_t z = zoom();
    // The bars take room from the canvas: lay out with them as they stand, then again when that changed them.
    Layout at = layoutFrame(bw, bh, canvas_.fullRect.w, canvas_.fullRect.h, z, scrollX(), scrollY());
    if (at.contentWidth > 0 || at.contentHeight > 0)
        showScrollBars(at.contentWidth, at.contentHeight);
    else
        hideScrollBars();
    // The scroll positions are read afresh, as showing the bars may have moved them. Content sizes
    // from this pass are not used: the bars stay as the first pass chose until the next call.
    at = layoutFrame(bw, bh, canvas_.fullRect.w, canvas_.fullRect.h, z, scrollX(), scrollY());
    return {at.left, at.top, at.right, at.bottom};
}

// The flag stops a nested call from laying out again and makes procMove return, since
// showScrollBars and hideScrollBars are still halfway through their own changes.
void PreviewControl::relayout() {
    if (container == nullptr || relayingOut_) return;
    relayingOut_ = true;
    container->updateChildLayout();
    relayingOut_ = false;
}

// Keeps the point at the middle of the view in place when the content or canvas size changes. It
// turns each bar's position into a fraction of its range, then applies that fraction to the new
// range. Bars that were hidden start at 0.5, the frame's centre.
void PreviewControl::showScrollBars(int32_t contentWidth, int32_t contentHeight) {
    if (barsShown_ && contentWidth == contentWidth_ && contentHeight == contentHeight_) return;
    float fx = 0.5f, fy = 0.5f;
    const auto centreOf = [](const Control::ScrollBarControl& bar) {
        const float span = static_cast<float>(bar.maximum - bar.minimum + 1);
        return span > 0 ? ((static_cast<float>(bar.first + bar.last + 1) / 2) - static_cast<float>(bar.minimum)) / span
                        : 0.5f;
    };
    // The fractions must be taken before the ranges below are overwritten.
    if (barsShown_) {
        fx = centreOf(horizontal_);
        fy = centreOf(vertical_);
    } else {
        barsShown_ = true;
        canvas_.layoutW = canvas_.layoutH = -Window::ScrollBarSize;
        horizontal_.layoutX = 0;
        horizontal_.layoutY = -Window::ScrollBarSize;
        horizontal_.layoutW = -Window::ScrollBarSize;
        horizontal_.layoutH = Window::ScrollBarSize;
        vertical_.layoutX = -Window::ScrollBarSize;
        vertical_.layoutY = 0;
        vertical_.layoutW = Window::ScrollBarSize;
        vertical_.layoutH = 0;
        horizontal_.visible = vertical_.visible = true;
        // Needed before the bars are placed, because their page sizes come from the canvas
        // rectangle, which has to reflect the room the bars take.
        relayout();
    }
    contentWidth_ = contentWidth;
    contentHeight_ = contentHeight;
    const auto place = [](Control::ScrollBarControl& bar, int32_t content, int32_t page, float fraction) {
        bar.minimum = std::min(content, 0);
        bar.maximum = std::max(content, 0);
        bar.setPosition(bar.first, bar.last);
        bar.setPosition(0, page);
        const int32_t range = bar.maximum - bar.minimum;
        // A page that covers the range skips this and keeps the position set above. Otherwise,
        // with content 960, page 780 and fraction 0.5, first is 961 * 0.5 - 390 = 90.5, rounded to
        // 91 and within the limits 0 to 180.
        if (page < range) {
            int32_t first = static_cast<int32_t>(std::lround(static_cast<float>(range + 1) * fraction -
                                                             static_cast<float>(page) * 0.5f)) +
                            bar.minimum;
            first = std::clamp(first, bar.minimum, bar.maximum - page);
            bar.setPosition(first, first + page);
        }
        bar.procMove();
    };
    place(horizontal_, contentWidth, canvas_.fullRect.w, fx);
    place(vertical_, contentHeight, canvas_.fullRect.h, fy);
    horizontal_.invalidate();
    vertical_.invalidate();
}

// The bars' old positions are left in place but do not come back: showScrollBars starts from the
// middle after bars were hidden.
void PreviewControl::hideScrollBars() {
    if (!barsShown_) return;
    barsShown_ = false;
    contentWidth_ = contentHeight_ = -1;
    canvas_.layoutW = canvas_.layoutH = 0;
    for (Control::ScrollBarControl* bar : {&horizontal_, &vertical_}) {
        bar->layoutX = bar->layoutY = 0;
        bar->layoutW = bar->layoutH = -kOutOfLayout;
        bar->visible = false;
    }
    relayout();
}

void PreviewControl::scrollTo(int32_t x, int32_t y) {
    const auto move = [this](Control::ScrollBarControl& bar, int32_t value) {
        if (value == bar.first) return;
        const int32_t page = bar.last - bar.first;
        // The outer max lets the minimum win when the page is larger than the range. With a range
        // of 0 to 960 and a page of 780, a request for 500 ends at 180.
        const int32_t first = std::max(bar.minimum, std::min(value, bar.maximum - page));
        bar.setPosition(first, first + page);
        bar.procMove();
        bar.invalidate();
        canvas_.invalidate();
    };
    move(horizontal_, x);
    move(vertical_, y);
}

// Writes through the shared pointer without limiting the value. The bars are not touched here;
// they follow at the next imageRect call.
void PreviewControl::setZoom(int32_t percent) {
    *zoom_ = percent;
    canvas_.invalidate();
}

// The smaller of the two percentages is the one at which both sides fit, rounded down. A 1920 x
// 1080 frame on an 800 x 600 canvas gives min(55, 41) = 41.
int32_t PreviewControl::fittedZoom() const {
    if (!bitmap_ || frameWidth_ == 0 || frameHeight_ == 0) return 100;
    return std::min(canvas_.fullRect.h * 100 / static_cast<int32_t>(frameHeight_),
                    canvas_.fullRect.w * 100 / static_cast<int32_t>(frameWidth_));
}

// Goes through imageRect, so asking for the size can also show or hide the scroll bars.
void PreviewControl::shownSize(uint32_t& width, uint32_t& height) {
    width = height = 0;
    const Anchor::AnchorControl::ImageRect r = imageRect();
    const long w = std::lround(r.right - r.left), h = std::lround(r.bottom - r.top);
    if (w <= 0 || h <= 0) return;
    width = static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h);
}

void PreviewControl::addZoomMenu(Window::BaseMenu& menu) {
    Setting::SettingService* settings = Setting::SettingService::get();
    if (settings == nullptr) return;
    const std::vector<System::IniFile::VALUE> choices = settings->system.config.getValue("PreviewZoom").split(",");
    for (const System::IniFile::VALUE& choice : choices) {
        // A part that is not a whole number counts as none.
        int32_t value = -1;
        const std::string& text = choice.text;
        const size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
        if (first != std::string::npos) {
            const char* begin = text.data() + first;
            const char* end = text.data() + last + 1;
            int32_t parsed = 0;
            const auto [stop, error] = std::from_chars(begin, end, parsed);
            // The whole trimmed part must be used up, so "50%" or "1.5" is rejected, as is a
            // number too large for the type.
            if (error == std::errc() && stop == end) value = parsed;
        }
        if (value < 0) continue;
        const std::wstring label = value == 0 ? L"WindowSize" : std::to_wstring(value) + L"%";
        // The action captures this control, so it must not run after the control is gone.
        const Window::BaseMenu::Item item = menu.insertItem(label, [this, value] { setZoom(value); });
        if (value == zoom()) Platform::window::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
    }
}

// The old bitmap goes into the pool before the new one is requested, so a frame of the same size
// can reuse it at once. The key is the bitmap's own size, which may be smaller than the frame's.
std::unique_ptr<Platform::draw2d::Bitmap> PreviewControl::takeBitmap(uint32_t width, uint32_t height) {
    // Bitmaps hold B8G8R8A8 pixels whatever the image's format.
    const auto key = [](uint32_t w, uint32_t h) { return Platform::os::SizedPool::Key{w, h, 87}; };
    if (bitmap_) {
        // The key is read before the bitmap is handed over: the order in which
        // a call's arguments are made is the compiler's choice.
        const auto shown = key(bitmap_->width(), bitmap_->height());
        shownBitmaps_.give(shown, std::move(bitmap_));
    }
    frameWidth_ = frameHeight_ = 0;
    return shownBitmaps_.take<Platform::draw2d::Bitmap>(key(width, height));
}

// takeBitmap runs before the checks, so an empty image or a missing target still clears the
// previous frame's size.
void PreviewControl::setImage(const Media::ImageBuffer& image) {
    std::unique_ptr<Platform::draw2d::Bitmap> spare = takeBitmap(image.width, image.height);
    if (image.width == 0 || image.height == 0 || target == nullptr) return;
    bitmap_ = image.createRenderTargetBitmap(*target, Platform::draw2d::AlphaMode::Ignore, std::move(spare));
    frameWidth_ = image.width;
    frameHeight_ = image.height;
}

void PreviewControl::setPixels(const uint8_t* data, uint32_t pitch, uint32_t width, uint32_t height,
                               uint32_t frameWidth, uint32_t frameHeight) {
    std::unique_ptr<Platform::draw2d::Bitmap> bitmap = takeBitmap(width, height);
    if (data == nullptr || width == 0 || height == 0 || frameWidth == 0 || frameHeight == 0 || target == nullptr)
        return;
    constexpr int32_t kB8G8R8A8 = 87;
    // Writing into a pooled bitmap is tried first; a new one is created only when there was none
    // or the write failed.
    if (!bitmap ||
        Platform::failed(bitmap->write(width, height, data, pitch, kB8G8R8A8, Platform::draw2d::AlphaMode::Ignore))) {
        if (const auto hr = Platform::draw2d::Bitmap::create(width, height, data, pitch, kB8G8R8A8,
                                                             Platform::draw2d::AlphaMode::Ignore, bitmap);
            Platform::failed(hr))
            return;
    }
    bitmap_ = std::move(bitmap);
    // Layout and zoom work from these sizes, not the bitmap's: 960 x 540 pixels standing for a
    // 3840 x 2160 frame are still laid out 3840 wide at 100%.
    frameWidth_ = frameWidth;
    frameHeight_ = frameHeight;
}

void PreviewControl::procMove() {
    if (!barsShown_ || relayingOut_) return;
    // The bars keep the frame's centre where it was.
    const int32_t w = contentWidth_, h = contentHeight_;
    // Forgetting the stored sizes gets past the early return in showScrollBars, which would
    // otherwise see unchanged content and keep pages made for the old canvas size.
    contentWidth_ = contentHeight_ = -1;
    showScrollBars(w, h);
}

bool PreviewControl::paintsOpaque() const { return canvas_.paintsOpaque(); }

void PreviewControl::procPaint() {
    if (!canPaint() || fullRect.w <= 0 || fullRect.h <= 0) return;
    const DrawScope scope(*this, fullRect.x, fullRect.y, fullRect.x + fullRect.w, fullRect.y + fullRect.h, true);
    canvas_.procPaint();
    if (barsShown_) {
        horizontal_.procPaint();
        vertical_.procPaint();
    }
}

}  // namespace Component
