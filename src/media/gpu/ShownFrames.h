#pragma once
#include <cstdint>
#include <memory>

// Finished frames made ready for a window to show: each drawn on the GPU at
// the size it is shown at (smoothed when shrunk) as 8-bit premultiplied
// B8G8R8A8, the layout of the window's bitmaps, and read back without
// waiting. The render thread that submits a frame goes on to the next one
// while the GPU converts and copies it; whoever shows it waits for its rows.
// The targets and the staging memory are kept for the next frames.
namespace Media {

class FrameReadBack;
class ReadBackPool;
class RenderBuffer;

class ShownFrames {
public:
    ShownFrames();
    ~ShownFrames();
    ShownFrames(const ShownFrames&) = delete;
    ShownFrames& operator=(const ShownFrames&) = delete;

    // The frame at width x height (its own size where either is 0 or where it
    // would not shrink); its rows, width x height B8G8R8A8, come from the
    // read-back. Render thread; throws when the frame has no texture.
    std::shared_ptr<FrameReadBack> submit(RenderBuffer& frame, uint32_t width, uint32_t height);
    // Staging memory made so far: the read-backs in flight at once, not one a frame.
    size_t stagingMade() const;

private:
    std::shared_ptr<ReadBackPool> pool_;
    // Drawn into where the device cannot draw into staging memory.
    std::unique_ptr<RenderBuffer> target_;
};

}  // namespace Media
