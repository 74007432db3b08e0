/*
 * Renders a 3 by 2 buffer cleared to red, copies it through the edit service and checks the image
 * that arrives at a command window. The window procedure stores what it is handed in g_received,
 * and the test reads it there as soon as copyFrameImage returns, so the flow relies on the message
 * being handled within that call. The command window and the frame image reader are shared beyond
 * the test, so both earlier values are kept and put back at the end.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <optional>
#include <vector>

#include "core/ClipboardImage.h"
#include "core/EventCommandPost.h"
#include "core/EventCommandType.h"
#include "core/ServiceHolder.h"
#include "edit/EditService.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceService.h"
#include "platform/gpu/Context.h"
#include "platform/window/Message.h"
#include "platform/window/TopLevel.h"
#include "support/TestEditHost.h"

namespace {

namespace W = Platform::window;

// What the command window was handed: the image copied while it was alive.
struct Received {
    System::ClipboardImage image;
    std::vector<uint8_t> firstRow;
};
std::optional<Received> g_received;

intptr_t commandProcedure(W::WindowHandle window, uint32_t message, uintptr_t kind, intptr_t payload) {
    if (message == W::kWmUser && kind == static_cast<uintptr_t>(Event::EventCommandType::SetClipboardImage)) {
        const auto& image = *reinterpret_cast<const System::ClipboardImage*>(payload);
        // The pixels are copied here because they cannot be read after the send. One row at four
        // bytes a pixel is 12 bytes for the width of 3, and the first row needs no pitch.
        Received r{image, std::vector<uint8_t>(image.pixels, image.pixels + image.width * 4)};
        r.image.pixels = nullptr;  // gone once the send returns
        g_received = r;
        return 0;
    }
    return W::defWindowProc(window, message, kind, payload);
}

TEST(FrameCopy, TheRenderedFrameReachesTheCommandWindowInTheAskedFormat) {
    // RTLD_NODELETE keeps the driver mapped until the process ends, even if its handle is closed.
    dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE);
    System::ServiceHolder<Media::Direct3DService> d3d;
    System::ServiceHolder<Resource::ResourceService> resources;
    Media::RenderBuffer buffer(10, d3d.get()->defaultSampleDesc);
    buffer.createTexture2D(3, 2);
    buffer.createRenderTargetView();
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    d3d.get()->context->clearRenderTargetView(buffer.renderTargetView, red);

    W::WindowDesc desc;
    desc.procedure = commandProcedure;
    const W::WindowHandle window = W::createWindow(desc);
    ASSERT_NE(window, nullptr);
    g_received.reset();
    const auto previousReader = TestSupport::EditHost::setFrameImageReader(
        [](Media::RenderBuffer& frame, int32_t format) { return frame.createImageBuffer(format, true); });
    Edit::EditService::copyFrameImage(87, buffer);  // no command window: nothing is sent
    EXPECT_FALSE(g_received);
    const W::WindowHandle previous = Event::commandWindow();
    Event::setCommandWindow(window);
    for (const int32_t format : {87, 88}) {
        // Without the reset, the image from format 87 would satisfy the checks for 88.
        g_received.reset();
        Edit::EditService::copyFrameImage(format, buffer);
        ASSERT_TRUE(g_received) << format;
        EXPECT_EQ(g_received->image.width, 3);
        EXPECT_EQ(g_received->image.height, 2);
        EXPECT_EQ(g_received->image.alpha, format == 87);
        // Three pixels of four bytes are the minimum; rows may be padded beyond that.
        EXPECT_GE(g_received->image.pitch, 12u);
        // Blue, green, red, alpha bytes.
        EXPECT_EQ(g_received->firstRow[0], 0);
        EXPECT_EQ(g_received->firstRow[2], 255);
    }
    Event::setCommandWindow(previous);
    TestSupport::EditHost::setFrameImageReader(previousReader);
    W::destroyWindow(window);
}

}  // namespace
