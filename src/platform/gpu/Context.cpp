/*
 * Turns immediate-style set, clear, copy, draw and dispatch calls into Vulkan commands recorded in
 * a rotating set of slots. The setters only store state; a draw or dispatch looks up its pipeline,
 * moves the bound textures into their layouts through use(), pushes descriptors and records.
 * commands() opens a submission and flush() closes it, and a rising serial names it for the waits,
 * the buffer slices and the upload ring. A render-target clear is held back until a draw, another
 * use of the texture or a flush calls for it. Copies, dispatches and image barriers need an open
 * rendering ended first.
 */
#include "platform/gpu/Context.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vulkan/vulkan.h>

#include "platform/gpu/Device.h"
#include "platform/gpu/PipelineCache.h"

namespace Platform::gpu {
namespace {

// A submission is sent on its own once it holds this many operations or this
// much upload data, so memory stays bounded when nothing syncs for a while.
constexpr uint32_t kAutoFlushCommands = 4096;
// 64u << 20 is 67,108,864 bytes, that is 64 MiB.
constexpr uint64_t kAutoFlushBytes = 64u << 20;

// What a role means for a barrier. `write` decides whether two uses in a row may share one layout
// without a barrier between them.
struct RoleUse {
    VkImageLayout layout;
    VkPipelineStageFlags2 stages;
    VkAccessFlags2 access;
    bool write;
};

// Maps a role to its layout, stages and accesses; use() replaces the layout by the general one for
// host images.
RoleUse roleUse(Context::Role role) {
    switch (role) {
    case Context::Role::CopySource:
        return {VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT,
                VK_ACCESS_2_TRANSFER_READ_BIT, false};
    case Context::Role::CopyDestination:
        return {VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT,
                VK_ACCESS_2_TRANSFER_WRITE_BIT, true};
    case Context::Role::ShaderRead:
        // Vertex shaders may read textures too.
        return {VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                VK_PIPELINE_STAGE_2_VERTEX_SHADER_BIT | VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT |
                    VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT,
                VK_ACCESS_2_SHADER_SAMPLED_READ_BIT | VK_ACCESS_2_SHADER_STORAGE_READ_BIT, false};
    case Context::Role::RenderTarget:
        // Blending and loading the old contents read the attachment, so the read access stands
        // beside the write.
        return {VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT,
                VK_ACCESS_2_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT, true};
    case Context::Role::UnorderedAccess:
        // Storage images are accessed in the general layout, which pushDescriptors names outright
        // for these views.
        return {VK_IMAGE_LAYOUT_GENERAL,
                VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT | VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT,
                VK_ACCESS_2_SHADER_STORAGE_READ_BIT | VK_ACCESS_2_SHADER_STORAGE_WRITE_BIT, true};
    case Context::Role::HostRead:
        // A linear image the CPU reads where it lies: in the layout its row pitch describes.
        return {VK_IMAGE_LAYOUT_GENERAL, VK_PIPELINE_STAGE_2_HOST_BIT, VK_ACCESS_2_HOST_READ_BIT, false};
    }
    // Reached only by a value that no case handles: undefined layout, no stages, no access.
    return {};
}

// Copies address mip level 0 and one array layer, starting at layer 0.
VkImageSubresourceLayers colorLayers() { return {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1}; }

// The layout the texture is in after the context's last use of it.
VkImageLayout layoutOf(Texture& texture) { return static_cast<VkImageLayout>(texture.track().layout); }

// Records one copy of the region between the textures' colour layers.
void copyImage(Context& context, Texture& destination, Texture& source, VkImageCopy region) {
    VkCommandBuffer cmd = context.commands();
    // Vulkan forbids copy commands inside a rendering.
    context.endRendering();
    context.use(source, Context::Role::CopySource);
    context.use(destination, Context::Role::CopyDestination);
    // The caller fills in offsets and extent only; the layers are set here.
    region.srcSubresource = colorLayers();
    region.dstSubresource = colorLayers();
    // The layouts are read after use(), which may have changed them; a host image is in the
    // general layout and not in a transfer one.
    vkCmdCopyImage(cmd, source.image(), layoutOf(source), destination.image(), layoutOf(destination), 1, &region);
    // Comes last, because it may flush and so end the command buffer that was just written.
    context.countCommand();
}

// Texels that a bit-for-bit copy carries over unchanged in meaning: the same
// device format, or two of the 16-bit four-channel formats (one layout, as the
// program's platform copies them).
bool sameLayout(const FormatInfo& a, const FormatInfo& b) {
    // Two different formats of 8 bytes per texel pass and are copied raw; two different formats of
    // 4 bytes fail, and copyResource then tries a blit.
    return a.vkFormat == b.vkFormat || (a.gpuBytesPerPixel == 8 && b.gpuBytesPerPixel == 8);
}

// Whether the device converts between the two formats by a blit.
bool blittable(const Device& device, const FormatInfo& source, const FormatInfo& destination) {
    VkFormatProperties from, to;
    vkGetPhysicalDeviceFormatProperties(device.vkPhysicalDevice(), static_cast<VkFormat>(source.vkFormat), &from);
    vkGetPhysicalDeviceFormatProperties(device.vkPhysicalDevice(), static_cast<VkFormat>(destination.vkFormat), &to);
    // One format must allow being blitted from and the other being blitted to; if either is
    // missing, copyResource answers kInvalidArg.
    return (from.optimalTilingFeatures & VK_FORMAT_FEATURE_BLIT_SRC_BIT) &&
           (to.optimalTilingFeatures & VK_FORMAT_FEATURE_BLIT_DST_BIT);
}

// A texel-for-texel conversion of two single-sample textures of one size.
void blitImage(Context& context, Texture& destination, Texture& source) {
    VkCommandBuffer cmd = context.commands();
    context.endRendering();
    context.use(source, Context::Role::CopySource);
    context.use(destination, Context::Role::CopyDestination);
    VkImageBlit region{};
    region.srcSubresource = colorLayers();
    region.dstSubresource = colorLayers();
    // Offset 0 stays at the origin and offset 1 is the far corner. With equal boxes nothing is
    // scaled, so nearest filtering takes each texel as it is and only the format changes.
    region.srcOffsets[1] = {static_cast<int32_t>(source.width()), static_cast<int32_t>(source.height()), 1};
    region.dstOffsets[1] = region.srcOffsets[1];
    vkCmdBlitImage(cmd, source.image(), layoutOf(source), destination.image(), layoutOf(destination), 1, &region,
                   VK_FILTER_NEAREST);
    context.countCommand();
}

}  // namespace

Context::Context(Device& device) : device_(device) {}

Context::~Context() {
    VkDevice d = device_.vkDevice();
    // Fences, pools, ring memory and the sampler may still be in use by submitted work, so nothing
    // is destroyed before the device is idle.
    vkDeviceWaitIdle(d);
    // An open recording is ended but not submitted; its work is dropped.
    if (recording_) vkEndCommandBuffer(slots_[current_].commands);
    for (Slot& s : slots_) {
        if (s.fence) vkDestroyFence(d, s.fence, nullptr);
        // Destroying the pool frees the command buffer allocated from it.
        if (s.pool) vkDestroyCommandPool(d, s.pool, nullptr);
    }
    ring_.reset();
    defaultSampler_.reset();
}

// Gives each slot its own pool, command buffer and fence, then makes the ring and the default
// sampler. A failure returns at once; the destructor tests each handle before it destroys it.
Result Context::init() {
    VkDevice d = device_.vkDevice();
    for (Slot& s : slots_) {
        VkCommandPoolCreateInfo pci{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
        // The command buffers are short-lived and are reset through their whole pool in
        // commands(), so the flag for resetting single buffers is not needed.
        pci.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
        pci.queueFamilyIndex = device_.queueFamily();
        VkResult vr = vkCreateCommandPool(d, &pci, nullptr, &s.pool);
        if (vr != VK_SUCCESS) return resultFromVulkan(vr);
        VkCommandBufferAllocateInfo cai{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
        cai.commandPool = s.pool;
        cai.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        cai.commandBufferCount = 1;
        vr = vkAllocateCommandBuffers(d, &cai, &s.commands);
        if (vr != VK_SUCCESS) return resultFromVulkan(vr);
        // The fence starts unsignalled. That blocks nobody, as a slot's fence is waited for only
        // after flush() has marked the slot submitted.
        VkFenceCreateInfo fci{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
        vr = vkCreateFence(d, &fci, nullptr, &s.fence);
        if (vr != VK_SUCCESS) return resultFromVulkan(vr);
    }
    ring_ = std::make_unique<UploadRing>(device_);
    // What a shader samples with when its slot is empty: linear, clamped.
    SamplerDesc sampler;
    return device_.createSamplerState(sampler, defaultSampler_);
}

// Raises the completed serial and never lowers it, since news of completion can come out of order:
// if polling has reached 7 and the fence of submission 5 is looked at later, completed_ stays 7.
// The value is published before collectRetired, so the collection already finds the new one.
void Context::markCompleted(uint64_t serial) {
    if (serial > completed_) completed_ = serial;
    device_.completedSerial().store(completed_);
    device_.collectRetired();
}

// Returns the open command buffer, or opens the current slot for a new submission. Opening may
// block until the GPU has finished the slot's previous submission, which limits how far recording
// can run ahead.
VkCommandBuffer Context::commands() {
    Slot& s = slots_[current_];
    if (recording_) return s.commands;
    VkDevice d = device_.vkDevice();
    // The slot's commands and ring memory may still be read by its previous submission, so they
    // are reused only after its fence has signalled.
    if (s.submitted) {
        VkResult vr = vkWaitForFences(d, 1, &s.fence, VK_TRUE, UINT64_MAX);
        // The failure is kept in error_, where the next flush or wait returns it.
        if (vr != VK_SUCCESS) error_ = resultFromVulkan(vr);
        vkResetFences(d, 1, &s.fence);
        s.submitted = false;
        // s.serial is still that of the previous submission here; the new one is stored further
        // down.
        markCompleted(s.serial);
        ring_->release(current_);
    }
    // Resetting the pool puts its command buffer back into the initial state, ready to begin
    // again.
    vkResetCommandPool(d, s.pool, 0);
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(s.commands, &begin);
    s.serial = serial_;
    recording_ = true;
    device_.recording().store(true);
    commandCount_ = 0;
    return s.commands;
}

// Called after a recorded operation. The 4096th one, or 64 MiB taken from the slot's ring memory,
// sends the submission. A command buffer fetched earlier may be ended when this returns, and
// serial_ may have moved on.
void Context::countCommand() {
    if (++commandCount_ >= kAutoFlushCommands || ring_->bytesUsed(current_) >= kAutoFlushBytes) {
        (void)flush();  // a failed submit stays in error_ for the next explicit flush
    }
}

// Does nothing when no rendering is open, so callers need not check first.
void Context::endRendering() {
    if (renderingOpen_) {
        vkCmdEndRendering(slots_[current_].commands);
        renderingOpen_ = false;
        renderingView_ = nullptr;
    }
}

// Prepares a texture for its next use: compares the role with the tracked last use, records a
// barrier if the two need one, and tracks the new use. For example, a texture drawn into and then
// sampled gets one barrier from colour output to the shader stages; sampling it again gets none.
void Context::use(Texture& texture, Role role) {
    // A clear still waiting for this texture has to be recorded before the use, or the use would
    // see the old contents.
    if (View* pending = pendingClear_.load(std::memory_order_relaxed); pending && &pending->texture() == &texture)
        makePendingClear();
    RoleUse u = roleUse(role);
    // A host image stays where the CPU writes it.
    if (texture.inHostImages()) u.layout = VK_IMAGE_LAYOUT_GENERAL;
    texture.lastUse() = serial_;
    ImageTrack& t = texture.track();
    if (t.layout == static_cast<uint32_t>(u.layout) && !t.write && !u.write) {
        // Reads after reads in one layout need no barrier; later writers wait for all of them.
        t.stages |= u.stages;
        t.access |= u.access;
        return;
    }
    VkCommandBuffer cmd = commands();
    // An image barrier cannot be recorded inside the rendering. Whoever wants to draw therefore
    // calls use() before the rendering is begun.
    endRendering();
    VkImageMemoryBarrier2 b{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
    b.srcStageMask = t.stages ? t.stages : VK_PIPELINE_STAGE_2_NONE;
    // Only writes have to be made available. After mere reads it is enough to wait for their
    // stages before the layout changes or a write begins.
    b.srcAccessMask = t.write ? t.access : VK_ACCESS_2_NONE;
    b.dstStageMask = u.stages;
    b.dstAccessMask = u.access;
    b.oldLayout = static_cast<VkImageLayout>(t.layout);
    b.newLayout = u.layout;
    // No ownership passes between queue families.
    b.srcQueueFamilyIndex = b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    b.image = texture.image();
    b.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    VkDependencyInfo dep{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
    dep.imageMemoryBarrierCount = 1;
    dep.pImageMemoryBarriers = &b;
    vkCmdPipelineBarrier2(cmd, &dep);
    // The track now describes this use alone, as the barrier has already waited for the earlier
    // ones.
    t.layout = static_cast<uint32_t>(u.layout);
    t.stages = u.stages;
    t.access = u.access;
    t.write = u.write;
}

// Clears the whole texture behind a view at once, with a transfer command. A null view, null
// values or a view of another kind leave everything as it was.
static void clearView(Context& c, View* view, ViewKind kind, const float values[4]) {
    if (!view || view->kind() != kind || !values) return;
    Texture& t = view->texture();
    VkCommandBuffer cmd = c.commands();
    c.endRendering();
    // vkCmdClearColorImage is a transfer write and takes the transfer-destination or the general
    // layout, the two that this role can give.
    c.use(t, Context::Role::CopyDestination);
    VkClearColorValue value;
    std::memcpy(value.float32, values, sizeof(value.float32));
    VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdClearColorImage(cmd, t.image(), layoutOf(t), &value, 1, &range);
    c.countCommand();
}

// Only remembers the view and the colour. If the next use is a draw into this view, beginRendering
// clears through the load operation and saves a separate pass over the texels; otherwise use() or
// flush() records a real clear.
void Context::clearRenderTargetView(View* renderTarget, const float color[4]) {
    if (!renderTarget || renderTarget->kind() != ViewKind::RenderTarget || !color) return;
    // There is room for one waiting clear, so an earlier one is recorded now.
    makePendingClear();
    // flush() returns early when nothing is being recorded; an open submission makes sure that it
    // reaches the waiting clear.
    commands();
    // Rendering into the view begins anew, with the clear.
    endRendering();
    // The colour is stored before the pointer, because a non-null pointer announces that the
    // colour is valid.
    std::memcpy(pendingColor_, color, sizeof pendingColor_);
    pendingClear_.store(renderTarget);
}

void Context::makePendingClear() {
    // The pointer is emptied before the clear is recorded: clearView calls use(), which would
    // otherwise find the same clear still waiting and come back here without end.
    View* view = pendingClear_.exchange(nullptr);
    if (view) clearView(*this, view, ViewKind::RenderTarget, pendingColor_);
}

// Drops the waiting clear if its view is in the given array, so that no later step follows the
// pointer to it. The compare-exchange empties the pointer only if it still holds the view just
// loaded, and so leaves a newer clear alone.
void Context::forgetClear(const View* views, size_t count) {
    View* pending = pendingClear_.load();
    for (size_t i = 0; pending && i < count; ++i)
        if (pending == &views[i]) pendingClear_.compare_exchange_strong(pending, nullptr);
}

// Recorded at once, unlike the clear of a render target; the next use moves the texture out of the
// transfer layout again.
void Context::clearUnorderedAccessViewFloat(View* unorderedAccess, const float values[4]) {
    clearView(*this, unorderedAccess, ViewKind::UnorderedAccess, values);
}

// Makes a single-sample texture of the source's size in `format` and fills it through
// copyResource, which resolves or converts as needed. The two call each other, but the new texture
// has one sample, so the chain ends after a step or two.
Result Context::convertedCopy(Texture& source, int32_t format, std::unique_ptr<Texture>& out) {
    // Freed by the device once the recorded work that uses it has run.
    const TextureDesc desc{source.width(), source.height(), format, 1, kBindShaderResource};
    Result r = device_.createTexture(desc, nullptr, out);
    if (failed(r)) return r;
    return copyResource(*out, source);
}

// Copies a whole texture by the simplest way that fits: a raw copy for matching texels, a resolve
// for a multisampled source, a blit for a change of format. Both textures must be distinct and of
// equal size; whatever fits no way gives kInvalidArg.
Result Context::copyResource(Texture& destination, Texture& source) {
    // A trace can supply a failure for the copy, which is returned before anything is recorded.
    if (trace_)
        if (const Result r = trace_->copyResult(); failed(r)) return r;
    if (&destination == &source || destination.width() != source.width() || destination.height() != source.height())
        return kInvalidArg;
    const FormatInfo& from = source.formatInfo();
    const FormatInfo& to = destination.formatInfo();
    VkImageCopy whole{};
    whole.extent = {source.width(), source.height(), 1};
    // Neither a resolve nor a blit can write a multisampled image, so only the raw copy is left,
    // and that needs equal sample counts.
    if (destination.sampleCount() != 1) {
        if (destination.sampleCount() != source.sampleCount() || !sameLayout(from, to)) return kInvalidArg;
        copyImage(*this, destination, source, whole);
        return kOk;
    }
    if (source.sampleCount() != 1) {
        // A resolve keeps the format, so it can finish the copy alone only if both device formats
        // are equal.
        if (from.vkFormat == to.vkFormat) {
            resolveSubresource(destination, source);
            return kOk;
        }
        std::unique_ptr<Texture> resolved;
        // Resolves in the source's own format first and converts afterwards. With 4 samples and
        // differing formats, the inner call sees equal formats and resolves; the call below then
        // has a single-sample source and copies it raw or blits it.
        Result r = convertedCopy(source, from.format, resolved);
        if (failed(r)) return r;
        return copyResource(destination, *resolved);
    }
    if (sameLayout(from, to)) {
        copyImage(*this, destination, source, whole);
        return kOk;
    }
    if (!blittable(device_, from, to)) return kInvalidArg;
    blitImage(*this, destination, source);
    return kOk;
}

// Reads a texture back into CPU memory. Copying an image to a buffer neither resolves nor
// converts, so a multisampled source or one with other texels goes through a converted texture
// first.
Result Context::copyResource(StagingTexture& destination, Texture& source) {
    if (trace_)
        if (const Result r = trace_->copyResult(); failed(r)) return r;
    std::unique_ptr<Texture> converted;
    Texture* from = &source;
    if (source.sampleCount() != 1 || !sameLayout(source.formatInfo(), destination.formatInfo())) {
        Result r = convertedCopy(source, destination.formatInfo().format, converted);
        if (failed(r)) return r;
        from = converted.get();
    }
    return readBack(destination, *from);
}

// Records the copy into the staging buffer without waiting. The texels are there once the
// submission has run, which map() waits for.
Result Context::readBack(StagingTexture& destination, Texture& source) {
    VkCommandBuffer cmd = commands();
    endRendering();
    use(source, Role::CopySource);
    if (destination.writeSerial() == serial_) {
        // A second read-back into the same memory in this submission lands after the first.
        VkMemoryBarrier2 mb{VK_STRUCTURE_TYPE_MEMORY_BARRIER_2};
        mb.srcStageMask = mb.dstStageMask = VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT;
        mb.srcAccessMask = mb.dstAccessMask = VK_ACCESS_2_TRANSFER_WRITE_BIT;
        VkDependencyInfo dep{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
        dep.memoryBarrierCount = 1;
        dep.pMemoryBarriers = &mb;
        vkCmdPipelineBarrier2(cmd, &dep);
    }
    VkBufferImageCopy region{};
    // The row length is counted in texels and not in bytes: a pitch of 1024 bytes at 4 bytes per
    // texel gives 256.
    region.bufferRowLength = destination.gpuRowPitch() / source.formatInfo().gpuBytesPerPixel;
    region.imageSubresource = colorLayers();
    // If the sizes differ, only the top-left part common to both is copied.
    region.imageExtent = {std::min(source.width(), destination.width()),
                          std::min(source.height(), destination.height()), 1};
    vkCmdCopyImageToBuffer(cmd, source.image(), layoutOf(source), destination.buffer(), 1, &region);
    // The serial tells map() and submitReadBack() which submission fills the buffer, and the flag
    // makes flush() add the barrier towards the host. Both are set before countCommand, which may
    // flush at once.
    destination.writeSerial() = serial_;
    hostReadPending_ = true;
    countCommand();
    return kOk;
}

// Copies a box of the source to (x, y), cut to fit both textures. Formats may differ as long as
// their texels have the same size, since the bits are copied raw. A call that does not fit, or
// leaves nothing to copy, is dropped without an error.
void Context::copySubresourceRegion(Texture& destination, uint32_t x, uint32_t y, Texture& source, const Box* box) {
    if (&destination == &source || destination.sampleCount() != 1 || source.sampleCount() != 1 ||
        destination.formatInfo().gpuBytesPerPixel != source.formatInfo().gpuBytesPerPixel)
        return;
    Box b;
    if (box) {
        b = *box;
        // The textures are one slice deep, so a box has to contain slice 0 and must not be empty
        // in depth.
        if (b.front >= b.back || b.front > 0) return;
    } else {
        b.right = source.width();
        b.bottom = source.height();
    }
    const uint32_t right = std::min(b.right, source.width());
    const uint32_t bottom = std::min(b.bottom, source.height());
    if (b.left >= right || b.top >= bottom) return;
    if (x >= destination.width() || y >= destination.height()) return;
    // The checks above keep these subtractions from wrapping below zero. Example: with both
    // textures 100 wide, a box from 80 to 120 and x = 90, right becomes 100, the box has 20 texels
    // left, the destination has room for 10, and w is 10.
    const uint32_t w = std::min(right - b.left, destination.width() - x);
    const uint32_t h = std::min(bottom - b.top, destination.height() - y);
    VkImageCopy region{};
    region.srcOffset = {static_cast<int32_t>(b.left), static_cast<int32_t>(b.top), 0};
    region.dstOffset = {static_cast<int32_t>(x), static_cast<int32_t>(y), 0};
    region.extent = {w, h, 1};
    copyImage(*this, destination, source, region);
}

// Averages or picks the samples as Vulkan defines for the format. It needs a multisampled source,
// a single-sample destination and equal device formats, and ignores other calls; copyResource
// checks these conditions before it relies on this.
void Context::resolveSubresource(Texture& destination, Texture& source) {
    if (source.sampleCount() <= 1 || destination.sampleCount() != 1 ||
        source.formatInfo().vkFormat != destination.formatInfo().vkFormat)
        return;
    VkCommandBuffer cmd = commands();
    endRendering();
    use(source, Role::CopySource);
    use(destination, Role::CopyDestination);
    VkImageResolve region{};
    region.srcSubresource = colorLayers();
    region.dstSubresource = colorLayers();
    region.extent = {std::min(source.width(), destination.width()), std::min(source.height(), destination.height()), 1};
    vkCmdResolveImage(cmd, source.image(), layoutOf(source), destination.image(), layoutOf(destination), 1, &region);
    countCommand();
}

// Replaces the whole contents, so `data` must hold buffer.size() bytes. Nothing is recorded: draws
// already recorded keep the slice they were given in the ring.
void Context::updateSubresource(Buffer& buffer, const void* data) {
    if (!data) return;
    std::memcpy(buffer.mutableContents(), data, buffer.size());
    // Serial 0 marks the slice as stale, and the next bufferSlice makes a new copy.
    buffer.slice().serial = 0;
}

void Context::updateSubresource(Texture& texture, const void* data, uint32_t rowPitch) {
    const FormatInfo& info = texture.formatInfo();
    // The pitch may exceed a row's bytes but not fall short of them, or the rows would overlap and
    // the last one would be read past its end.
    if (!data || texture.sampleCount() != 1 || rowPitch < FormatTable::minCpuRowBytes(info, texture.width())) return;
    // The row writer gets its inputs through a user pointer. This struct may live on the stack
    // because uploadRows calls the writer before it returns.
    struct Rows {
        const FormatInfo& info;
        const uint8_t* data;
        uint32_t pitch, width, height;
    } rows{info, static_cast<const uint8_t*>(data), rowPitch, texture.width(), texture.height()};
    uploadRows(
        texture,
        [](void* user, uint8_t* to, uint32_t toPitch) {
            const Rows& r = *static_cast<const Rows*>(user);
            // Offsets are computed in size_t, as the product can pass 32 bits: row 10,000 at a
            // pitch of 500,000 bytes begins at 5,000,000,000.
            for (uint32_t y = 0; y < r.height; ++y)
                FormatTable::expandRow(r.info, r.data + static_cast<size_t>(y) * r.pitch,
                                       to + static_cast<size_t>(y) * toPitch, r.width, r.pitch);
        },
        &rows);
}

// The caller writes the device's texels itself. Formats with an emulation are refused, because no
// expandRow converts the rows on this path.
void Context::updateSubresource(Texture& texture, RowWriter write, void* user) {
    if (!write || texture.sampleCount() != 1 || texture.formatInfo().emulation != Emulation::None) return;
    uploadRows(texture, write, user);
}

// Asks the timeline semaphore how far the GPU has come, without waiting. A failed query leaves
// completed_ unchanged.
void Context::pollCompleted() {
    uint64_t reached = 0;
    if (vkGetSemaphoreCounterValue(device_.vkDevice(), device_.submissionTimeline(), &reached) == VK_SUCCESS &&
        reached > completed_)
        markCompleted(reached);
}

// Tries to write the texels straight into the texture's host memory, which saves the ring memory
// and the recorded copy. False means that nothing was written and uploadRows has to go through the
// ring.
bool Context::writeInPlace(Texture& texture, RowWriter write, void* user) {
    if (!texture.countWholeUpdate()) return false;
    // Polled first, so that renameForWrite is given the newest completed serial.
    pollCompleted();
    if (!texture.renameForWrite(completed_)) return false;
    {
        // Every texel is replaced: a clear still waiting for the texture is void.
        View* pending = pendingClear_.load();
        if (pending && &pending->texture() == &texture) pendingClear_.compare_exchange_strong(pending, nullptr);
    }
    write(user, texture.hostRows(), texture.hostRowPitch());
    // Writes to memory that is not host-coherent reach the device only after an explicit flush.
    if (!texture.hostCoherent()) {
        VkMappedMemoryRange range{VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE};
        range.memory = texture.memory();
        range.size = VK_WHOLE_SIZE;
        vkFlushMappedMemoryRanges(device_.vkDevice(), 1, &range);
    }
    // The submission that reads the texels makes the CPU's writes visible to it; the work that
    // used the image before has completed.
    ImageTrack& t = texture.track();
    // With no stages tracked, the next barrier has no earlier work to wait for, and a read in the
    // same layout needs no barrier at all. The tracked layout is left alone.
    t.stages = 0;
    t.access = 0;
    t.write = false;
    return true;
}

// Replaces all texels of a texture, in place if possible, else through ring memory and a recorded
// copy that takes its turn among the commands.
void Context::uploadRows(Texture& texture, RowWriter write, void* user) {
    if (writeInPlace(texture, write, user)) return;
    const FormatInfo& info = texture.formatInfo();
    const uint32_t w = texture.width(), h = texture.height();
    const uint64_t rowBytes = static_cast<uint64_t>(w) * info.gpuBytesPerPixel;
    // commands() has to come before the ring allocation: opening a slot releases the slot's ring
    // memory, and with it anything allocated there earlier.
    VkCommandBuffer cmd = commands();
    UploadRing::Allocation a;
    if (failed(ring_->allocate(current_, rowBytes * h, a))) return;
    write(user, a.data, static_cast<uint32_t>(rowBytes));
    endRendering();
    use(texture, Role::CopyDestination);
    // bufferRowLength stays 0, which tells Vulkan that the rows are tightly packed; the writer was
    // given rowBytes as its pitch for that reason.
    VkBufferImageCopy region{};
    region.bufferOffset = a.offset;
    region.imageSubresource = colorLayers();
    region.imageExtent = {w, h, 1};
    vkCmdCopyBufferToImage(cmd, a.buffer, texture.image(), layoutOf(texture), 1, &region);
    countCommand();
}

// Finds the ring copy of a buffer's contents for the open submission and makes one if needed. Ten
// draws with an unchanged buffer share one copy; after an update the next draw gets a new slice,
// and the earlier draws keep theirs.
Result Context::bufferSlice(Buffer& buffer, VkBuffer& out, uint64_t& offset) {
    // Opens the slot first, as opening releases its ring memory. For the same reason a slice is
    // valid only for the submission whose serial it carries.
    commands();
    Buffer::Slice& s = buffer.slice();
    if (s.serial != serial_) {
        UploadRing::Allocation a;
        Result r = ring_->allocate(current_, buffer.size(), a);
        if (failed(r)) return r;
        std::memcpy(a.data, buffer.contents(), buffer.size());
        s.buffer = a.buffer;
        s.offset = a.offset;
        s.serial = serial_;
    }
    out = s.buffer;
    offset = s.offset;
    return kOk;
}

// A shader of another stage counts as none, and draw() then records nothing. The trace is given
// the argument as it came, before this check.
void Context::setVertexShader(Shader* shader, InputLayout* layout) {
    if (trace_) trace_->call("setVertexShader", 0, shader);
    vertexShader_ = shader && shader->stage() == ShaderStage::Vertex ? shader : nullptr;
    inputLayout_ = layout;
}

void Context::setPixelShader(Shader* shader) {
    if (trace_) trace_->call("setPixelShader", 0, shader);
    pixelShader_ = shader && shader->stage() == ShaderStage::Pixel ? shader : nullptr;
}

void Context::setComputeShader(Shader* shader) {
    if (trace_) trace_->call("setComputeShader", 0, shader);
    computeShader_ = shader && shader->stage() == ShaderStage::Compute ? shader : nullptr;
}

// A slot out of range or a buffer of the wrong kind leaves the old binding in place, whereas the
// shader setters unbind on a mismatch.
void Context::setConstantBuffer(ShaderStage stage, uint32_t slot, Buffer* buffer) {
    if (trace_) trace_->call("setConstantBuffer", slot, buffer);
    if (slot < kConstantBufferSlots && (!buffer || buffer->kind() == BufferKind::Constant))
        stageState(stage).constantBuffers[slot] = buffer;
}

// Whether the pipeline also writes the view's texture is not checked here but at each draw or
// dispatch, by writtenBy, because the target and the other views may still change.
void Context::setShaderResource(ShaderStage stage, uint32_t slot, View* view) {
    if (trace_) trace_->call("setShaderResource", slot, view);
    if (slot < kShaderResourceSlots && (!view || view->kind() == ViewKind::ShaderResource))
        stageState(stage).resources[slot] = view;
}

// Null is allowed and makes the shader sample with the default sampler.
void Context::setSampler(ShaderStage stage, uint32_t slot, SamplerState* sampler) {
    if (trace_) trace_->call("setSampler", slot, sampler);
    if (slot < kSamplerSlots) stageState(stage).samplers[slot] = sampler;
}

// The formats of these views go into the pipeline key: the pixel stage's for draws, the compute
// stage's for dispatches.
void Context::setUnorderedAccessView(ShaderStage stage, uint32_t slot, View* view) {
    if (trace_) trace_->call("setUnorderedAccessView", slot, view);
    if (slot < kUnorderedAccessSlots && (!view || view->kind() == ViewKind::UnorderedAccess))
        stageState(stage).unorderedAccess[slot] = view;
}

void Context::setRenderTarget(View* renderTarget) {
    if (trace_) trace_->call("setRenderTarget", 0, renderTarget);
    if (renderTarget && renderTarget->kind() != ViewKind::RenderTarget) renderTarget = nullptr;
    // The rendering stays open: the program unbinds its target after each draw, and the next draw
    // into the same view goes on in the same rendering. A draw into another view, or any other use
    // of the texture, ends it.
    renderTarget_ = renderTarget;
}

void Context::setViewport(const Viewport& viewport) {
    if (trace_) trace_->call("setViewport", 0, nullptr);
    viewport_ = viewport;
}

// The description is copied, so the state object is not consulted again. Null gives the defaults,
// with blending off and all channels written, and a null factor gives 1 in all four channels.
void Context::setBlendState(const BlendState* state, const float factor[4]) {
    if (trace_) trace_->call("setBlendState", factor ? 1 : 0, state);
    blend_ = state ? state->desc() : BlendDesc();
    dualSource_ = state && state->usesSecondSource();
    for (int i = 0; i < 4; ++i) blendFactor_[i] = factor ? factor[i] : 1.0f;
}

void Context::setRasterizerState(const RasterizerState* state) {
    if (trace_) trace_->call("setRasterizerState", 0, state);
    rasterizer_ = state ? state->desc() : RasterizerDesc();
}

// Stride and offset are handed over when the buffer is bound in drawRange, so changing them does
// not change the pipeline key.
void Context::setVertexBuffer(Buffer* buffer, uint32_t stride, uint32_t offset) {
    if (trace_) trace_->call("setVertexBuffer", stride, buffer);
    vertexBuffer_ = buffer && buffer->kind() == BufferKind::Vertex ? buffer : nullptr;
    vertexStride_ = stride;
    vertexOffset_ = offset;
}

void Context::setTopology(Topology topology) {
    if (trace_) trace_->call("setTopology", static_cast<uint32_t>(topology), nullptr);
    topology_ = topology;
}

// A texture the pipeline writes (the target or an unordered-access view) is not
// also read through a shader-resource view: as on the program's platform, that
// view reads as unbound.
bool Context::writtenBy(const Pipeline& pipeline, const Texture* texture, const Texture* target) {
    // Textures are compared and not views, since two different views of one texture conflict just
    // the same. Only the bindings the pipeline declares count, so a writable view it does not use
    // blocks nothing.
    if (texture == target) return true;
    for (const PipelineBinding& b : pipeline.bindings) {
        if (b.kind != ResourceKind::UnorderedAccess || b.slot >= kUnorderedAccessSlots) continue;
        const View* v = stageState(b.stage).unorderedAccess[b.slot];
        if (v && &v->texture() == texture) return true;
    }
    return false;
}

// Brings the textures of the pipeline's bindings into their layouts. It runs before
// beginRendering, because a barrier would end the rendering. The tests that skip a view must match
// those in pushDescriptors; otherwise a descriptor would name a texture that was never moved into
// the right layout.
void Context::transitionBindings(const Pipeline& pipeline, Texture* target) {
    for (const PipelineBinding& b : pipeline.bindings) {
        StageState& st = stageState(b.stage);
        if (b.kind == ResourceKind::Texture && b.slot < kShaderResourceSlots) {
            View* v = st.resources[b.slot];
            if (v && !writtenBy(pipeline, &v->texture(), target)) use(v->texture(), Role::ShaderRead);
        } else if (b.kind == ResourceKind::UnorderedAccess && b.slot < kUnorderedAccessSlots) {
            View* v = st.unorderedAccess[b.slot];
            if (v && &v->texture() != target) use(v->texture(), Role::UnorderedAccess);
        }
    }
}

// Writes the pipeline's bindings directly into the command buffer, so no descriptor sets have to
// be allocated or kept alive. False means that a constant buffer got no ring memory, and the
// caller then leaves out its draw or dispatch.
bool Context::pushDescriptors(const Pipeline& pipeline, uint32_t bindPoint, Texture* target) {
    // The writes point into the two arrays beside them, which therefore stay in place on the stack
    // until the push at the end.
    constexpr size_t kMax = 64;
    VkWriteDescriptorSet writes[kMax];
    VkDescriptorImageInfo images[kMax];
    VkDescriptorBufferInfo buffers[kMax];
    uint32_t n = 0;
    for (const PipelineBinding& b : pipeline.bindings) {
        if (n == kMax) break;
        StageState& st = stageState(b.stage);
        VkWriteDescriptorSet& w = writes[n];
        w = {VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
        w.dstBinding = b.binding;
        w.descriptorCount = 1;
        // A handle left at zero is a null descriptor. This is how an empty slot, or a texture that
        // the pipeline writes itself, reads as unbound.
        images[n] = {};
        buffers[n] = {};
        switch (b.kind) {
        case ResourceKind::ConstantBuffer: {
            w.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
            Buffer* buf = b.slot < kConstantBufferSlots ? st.constantBuffers[b.slot] : nullptr;
            // Vulkan wants the whole-size range with a null buffer; a bound buffer puts its own
            // size here, so the shader does not see the ring memory behind it.
            buffers[n].range = VK_WHOLE_SIZE;
            if (buf) {
                uint64_t offset = 0;
                if (failed(bufferSlice(*buf, buffers[n].buffer, offset))) return false;
                buffers[n].offset = offset;
                buffers[n].range = buf->size();
            }
            w.pBufferInfo = &buffers[n];
            break;
        }
        case ResourceKind::Texture: {
            w.descriptorType = VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
            View* v = b.slot < kShaderResourceSlots ? st.resources[b.slot] : nullptr;
            if (v && !writtenBy(pipeline, &v->texture(), target)) {
                images[n].imageView = v->handle();
                // transitionBindings has already moved the texture, so the tracked layout is the
                // one it has when the shader runs.
                images[n].imageLayout = layoutOf(v->texture());
            }
            w.pImageInfo = &images[n];
            break;
        }
        case ResourceKind::Sampler: {
            w.descriptorType = VK_DESCRIPTOR_TYPE_SAMPLER;
            SamplerState* s = b.slot < kSamplerSlots ? st.samplers[b.slot] : nullptr;
            // A sampler descriptor cannot be null, so an empty slot gets the default sampler.
            images[n].sampler = s ? s->handle() : defaultSampler_->handle();
            w.pImageInfo = &images[n];
            break;
        }
        case ResourceKind::UnorderedAccess: {
            w.descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
            View* v = b.slot < kUnorderedAccessSlots ? st.unorderedAccess[b.slot] : nullptr;
            if (v && &v->texture() != target) {
                images[n].imageView = v->handle();
                images[n].imageLayout = VK_IMAGE_LAYOUT_GENERAL;
            }
            w.pImageInfo = &images[n];
            break;
        }
        }
        ++n;
    }
    // A push with zero writes is not allowed, so a pipeline without bindings skips it.
    if (n) {
        auto push = reinterpret_cast<PFN_vkCmdPushDescriptorSetKHR>(device_.pushDescriptorFunction());
        push(commands(), static_cast<VkPipelineBindPoint>(bindPoint), pipeline.layout, 0, n, writes);
    }
    return true;
}

// Goes on in the open rendering if it already draws into this view, and else begins a new one.
// Successive draws into one target thus avoid storing and loading it again.
void Context::beginRendering(View* target) {
    // No clear can be waiting for this view here, as clearRenderTargetView ends the rendering
    // before it stores one.
    if (renderingOpen_ && renderingView_ == target->handle()) return;
    VkCommandBuffer cmd = commands();
    endRendering();
    Texture& t = target->texture();
    // A clear of this very view is the rendering's first step.
    View* expected = target;
    // Claimed before use(), which would otherwise record it as a separate clear. A clear of
    // another view does not match and stays where it is.
    const bool clear = pendingClear_.compare_exchange_strong(expected, nullptr);
    use(t, Role::RenderTarget);
    VkRenderingAttachmentInfo att{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    att.imageView = target->handle();
    att.imageLayout = layoutOf(t);
    // Without a clear the old contents are loaded, since the draw may cover only part of the
    // target.
    att.loadOp = clear ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
    if (clear) std::memcpy(att.clearValue.color.float32, pendingColor_, sizeof pendingColor_);
    att.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    VkRenderingInfo ri{VK_STRUCTURE_TYPE_RENDERING_INFO};
    ri.renderArea = {{0, 0}, {t.width(), t.height()}};
    ri.layerCount = 1;
    ri.colorAttachmentCount = 1;
    ri.pColorAttachments = &att;
    vkCmdBeginRendering(cmd, &ri);
    renderingOpen_ = true;
    renderingView_ = target->handle();
}

// Checks that the state can draw at all and leaves the recording to drawRange. A missing shader or
// target, no vertices or a viewport without area drops the call; a negative viewport height
// passes.
void Context::draw(uint32_t vertexCount, uint32_t startVertex) {
    if (trace_) trace_->call("draw", vertexCount, nullptr);
    if (!vertexShader_ || !pixelShader_ || !renderTarget_ || vertexCount == 0 || viewport_.width <= 0 ||
        viewport_.height == 0)
        return;
    // A layout has to fetch its vertices from a buffer. Without a layout the vertex shader makes
    // them itself, and no buffer is needed.
    if (inputLayout_ && !vertexBuffer_) return;
    // Rasterizer-ordered views: the compiler cannot ask the device for ordered
    // fragments, so unless the driver runs them in order anyway each quad is a
    // draw of its own with a barrier after it.
    if (pixelShader_->reflection().orderedViews && device_.ordersByDraws()) {
        // A strip of 6 vertices is drawn as 0 to 3 and 2 to 5, sharing the edge between the quads;
        // a list of 9 as 0 to 5 and then the triangle 6 to 8. The barrier between two draws comes
        // from drawRange: use() finds that the view was last written and records one.
        const bool strip = topology_ == Topology::TriangleStrip;
        const uint32_t step = strip ? 2 : 6, size = strip ? 4 : 6;
        // Every triangle is drawn, also the lone one a list may end with.
        for (uint32_t first = 0; first + 3 <= vertexCount; first += step)
            drawRange(std::min(size, vertexCount - first), startVertex + first);
        return;
    }
    drawRange(vertexCount, startVertex);
}

// Records one draw with the current state. The order matters: the pipeline is needed to know which
// textures to move, these moves may end a rendering, and only then can the rendering be begun and
// the draw recorded in it.
void Context::drawRange(uint32_t vertexCount, uint32_t startVertex) {
    Texture& target = renderTarget_->texture();
    PipelineKey key;
    key.shader0 = vertexShader_->id();
    key.shader1 = pixelShader_->id();
    key.layout = inputLayout_ ? inputLayout_->id() : 0;
    key.blend = blend_;
    key.rasterizer = rasterizer_;
    bool secondOutput = false;
    for (const InterfaceVariable& o : pixelShader_->reflection().stageOutputs) secondOutput |= o.location == 1;
    // The blend state alone sets dualSource_; the key asks for it only if the pixel shader really
    // has an output at location 1.
    key.dualSource = dualSource_ && secondOutput;
    key.targetFormat = target.formatInfo().vkFormat;
    key.samples = target.sampleCount();
    key.topology = static_cast<uint32_t>(topology_);
    const StageState& ps = stageState(ShaderStage::Pixel);
    for (uint32_t i = 0; i < kUnorderedAccessSlots; ++i)
        key.uavFormats[i] = ps.unorderedAccess[i] ? ps.unorderedAccess[i]->texture().formatInfo().vkFormat : 0;
    const Pipeline* pipeline = nullptr;
    Result r = device_.pipelineCache().graphics(key, *vertexShader_, *pixelShader_, inputLayout_, pipeline);
    if (failed(r)) {
        // The draw is left out and the reason kept in drawError_, apart from error_, so the
        // submission itself goes on.
        drawError_ = r;
        return;
    }
    VkCommandBuffer cmd = commands();
    transitionBindings(*pipeline, &target);
    beginRendering(renderTarget_);
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline->pipeline);
    // The program's viewport has y down; a negative height gives its orientation.
    VkViewport vp{viewport_.x,        viewport_.y + viewport_.height,
                  viewport_.width,    -viewport_.height,
                  viewport_.minDepth, viewport_.maxDepth};
    // A viewport with y 0 and height 600 becomes y 600 and height -600, which puts clip-space y =
    // 1 at row 0 and y = -1 at row 600.
    vkCmdSetViewport(cmd, 0, 1, &vp);
    // The scissor spans the whole target.
    VkRect2D scissor{{0, 0}, {target.width(), target.height()}};
    vkCmdSetScissor(cmd, 0, 1, &scissor);
    vkCmdSetBlendConstants(cmd, blendFactor_);
    if (!pushDescriptors(*pipeline, VK_PIPELINE_BIND_POINT_GRAPHICS, &target)) return;
    if (inputLayout_) {
        VkBuffer buffer = VK_NULL_HANDLE;
        uint64_t offset = 0;
        if (failed(bufferSlice(*vertexBuffer_, buffer, offset))) return;
        // The program's offset counts from the start of its buffer, so the slice's place in the
        // ring is added to it.
        const VkDeviceSize at = offset + vertexOffset_;
        const VkDeviceSize stride = vertexStride_;
        vkCmdBindVertexBuffers2(cmd, 0, 1, &buffer, &at, nullptr, &stride);
    }
    vkCmdDraw(cmd, vertexCount, 1, startVertex, 0);
    countCommand();
}

// Records one compute dispatch with the compute stage's bindings. Its key needs only the shader
// and the formats of the writable views.
void Context::dispatch(uint32_t x, uint32_t y, uint32_t z) {
    // As Direct3D does, a count past the per-dimension limit drops the call.
    if (!computeShader_ || x == 0 || y == 0 || z == 0) return;
    if (x > kMaxDispatchGroups || y > kMaxDispatchGroups || z > kMaxDispatchGroups) return;
    PipelineKey key;
    key.shader0 = computeShader_->id();
    const StageState& cs = stageState(ShaderStage::Compute);
    for (uint32_t i = 0; i < kUnorderedAccessSlots; ++i)
        key.uavFormats[i] = cs.unorderedAccess[i] ? cs.unorderedAccess[i]->texture().formatInfo().vkFormat : 0;
    const Pipeline* pipeline = nullptr;
    Result r = device_.pipelineCache().compute(key, *computeShader_, pipeline);
    if (failed(r)) {
        drawError_ = r;
        return;
    }
    VkCommandBuffer cmd = commands();
    // A dispatch is not allowed inside a rendering, and transitionBindings ends one only if it has
    // to record a barrier.
    endRendering();
    // No target is passed, as a compute pipeline has none that could clash with a view.
    transitionBindings(*pipeline, nullptr);
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_COMPUTE, pipeline->pipeline);
    if (!pushDescriptors(*pipeline, VK_PIPELINE_BIND_POINT_COMPUTE, nullptr)) return;
    vkCmdDispatch(cmd, x, y, z);
    countCommand();
}

// Ends the open submission, sends it and moves on to the next slot and serial. With nothing
// recorded it only reports error_, which is not reset here, so an earlier failure is returned
// again.
Result Context::flush() {
    if (!recording_) return error_;
    // The clear may fill a submission of its own and flush it.
    makePendingClear();
    if (!recording_) return error_;
    Slot& s = slots_[current_];
    endRendering();
    // Waiting for a fence does not by itself make the GPU's writes visible to the CPU; this
    // barrier does. One at the end serves all the read-backs of the submission.
    if (hostReadPending_) {
        VkMemoryBarrier2 mb{VK_STRUCTURE_TYPE_MEMORY_BARRIER_2};
        mb.srcStageMask = VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT;
        mb.srcAccessMask = VK_ACCESS_2_TRANSFER_WRITE_BIT;
        mb.dstStageMask = VK_PIPELINE_STAGE_2_HOST_BIT;
        mb.dstAccessMask = VK_ACCESS_2_HOST_READ_BIT;
        VkDependencyInfo dep{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
        dep.memoryBarrierCount = 1;
        dep.pMemoryBarriers = &mb;
        vkCmdPipelineBarrier2(s.commands, &dep);
        hostReadPending_ = false;
    }
    VkResult vr = vkEndCommandBuffer(s.commands);
    if (vr == VK_SUCCESS) {
        vr = static_cast<VkResult>(submit(s.commands, s.fence, s.serial));
    }
    if (vr != VK_SUCCESS) {
        // Nothing ran, yet whoever holds the serial's ticket on another thread
        // is released: the serial is signalled by an empty submission.
        (void)submit(nullptr, nullptr, s.serial);
    }
    // The serial moves on even after a failure, because a timeline semaphore accepts only rising
    // values and a serial must not name two submissions.
    recording_ = false;
    ++serial_;
    device_.recordingSerial().store(serial_);
    device_.recording().store(false);
    if (vr != VK_SUCCESS) {
        // The recorded work is lost; the slot is reused as if it had run.
        error_ = resultFromVulkan(vr);
        // `submitted` stays false on this path, so nobody waits for a fence that was never handed
        // to the queue.
        markCompleted(s.serial);
        ring_->release(current_);
    } else {
        s.submitted = true;
        ++submissions_;
    }
    // The slots are taken in turn, so the next one is the one used longest ago and the likeliest
    // to be finished.
    current_ = (current_ + 1) % kSubmissionSlots;
    return error_;
}

// Queues a command buffer and has the timeline semaphore reach `serial` when it is done. With null
// commands and a null fence it only signals the serial, which flush() uses after a failure.
int32_t Context::submit(VkCommandBuffer commands, VkFence fence, uint64_t serial) {
    VkSemaphore timeline = device_.submissionTimeline();
    VkTimelineSemaphoreSubmitInfo values{VK_STRUCTURE_TYPE_TIMELINE_SEMAPHORE_SUBMIT_INFO};
    values.signalSemaphoreValueCount = 1;
    values.pSignalSemaphoreValues = &serial;
    VkSubmitInfo si{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    si.pNext = &values;
    si.commandBufferCount = commands ? 1 : 0;
    si.pCommandBuffers = commands ? &commands : nullptr;
    si.signalSemaphoreCount = 1;
    si.pSignalSemaphores = &timeline;
    // Vulkan requires that only one thread at a time uses a queue, and others may submit to this
    // one.
    Platform::os::MutexLock lock(device_.queueMutex());
    return vkQueueSubmit(device_.queue(), 1, &si, fence);
}

// Blocks until the GPU has finished everything up to `serial`. Returns error_, so an earlier
// failure is reported even if there is nothing to wait for.
Result Context::waitSerial(uint64_t serial) {
    if (serial <= completed_) return error_;
    // Work that is still being recorded would never finish by itself, so it is submitted first.
    if (recording_ && serial >= serial_) {
        Result r = flush();
        if (failed(r)) return r;
    }
    VkDevice d = device_.vkDevice();
    for (Slot& s : slots_) {
        // With 5, 6 and 7 under way, waiting for 6 waits for the fences of 5 and 6 and lets 7 run.
        // The slots stay marked submitted; commands() resets their fences and releases their ring
        // memory when it takes them again.
        if (s.submitted && s.serial <= serial) {
            VkResult vr = vkWaitForFences(d, 1, &s.fence, VK_TRUE, UINT64_MAX);
            if (vr != VK_SUCCESS) {
                error_ = resultFromVulkan(vr);
                return error_;
            }
        }
    }
    markCompleted(serial);
    return error_;
}

Result Context::finish() {
    Result r = flush();
    if (failed(r)) return r;
    // flush() has moved serial_ on to the next submission, so the last one sent is serial_ - 1.
    return waitSerial(serial_ - 1);
}

// Gives the CPU the staging contents after waiting for the submission that fills them, which is
// flushed if it is still open. A write serial of 0 means there is nothing to wait for.
Result Context::map(StagingTexture& staging, MappedTexture& out) {
    out = {};
    if (staging.writeSerial_ != 0) {
        Result r = waitSerial(staging.writeSerial_);
        if (failed(r)) return r;
    }
    staging.read(out);
    return kOk;
}

// Sends the work that fills the staging texture but does not wait; the ticket is the serial to
// wait for. It stays 0 on failure, also when nothing was ever written.
Result Context::submitReadBack(StagingTexture& staging, uint64_t& ticket) {
    ticket = 0;
    if (staging.target_) {
        // Drawn into where the CPU reads it: what was recorded so far is what it holds.
        use(*staging.target_, Role::HostRead);
        staging.writeSerial_ = serial_;
    }
    if (staging.writeSerial_ == 0) return kInvalidArg;
    // If the work belongs to an earlier submission, it has already been sent, and the open one can
    // go on.
    if (recording_ && staging.writeSerial_ >= serial_) {
        Result r = flush();
        if (failed(r)) return r;
    }
    ticket = staging.writeSerial_;
    return error_;
}

// Makes a host image readable by the CPU and sends the work recorded so far, returning the serial
// after which it may be read.
Result Context::submitHostRead(Texture& texture, uint64_t& ticket) {
    ticket = 0;
    if (!texture.inHostImages()) return kInvalidArg;
    // Opens a submission even if use() needs no barrier; without one flush() would send nothing,
    // and the ticket's serial would not be signalled.
    commands();
    use(texture, Role::HostRead);
    // Saved before the flush, which raises serial_.
    const uint64_t serial = serial_;
    if (const Result r = flush(); failed(r)) return r;
    ticket = serial;
    return error_;
}

// map() leaves nothing in the context that would have to be undone.
void Context::unmap(StagingTexture&) {}

}  // namespace Platform::gpu
