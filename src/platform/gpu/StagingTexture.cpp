/*
 * Gives the CPU the rows the GPU wrote, through memory that stays mapped, repacking them where the
 * program's layout differs. read() does no waiting, so the GPU's copy must be complete before it
 * runs. Destruction hands the buffer and memory to the device to retire.
 */
#include "platform/gpu/StagingTexture.h"

#include <vulkan/vulkan.h>

#include "platform/gpu/Device.h"
#include "platform/gpu/Texture.h"

namespace Platform::gpu {

StagingTexture::StagingTexture(Device& device, uint32_t width, uint32_t height, const FormatInfo& info)
    : device_(device), width_(width), height_(height), info_(&info) {}

StagingTexture::~StagingTexture() {
    target_.reset();  // its image is retired before the memory it is bound to
    Device::Retired r;
    r.buffer = buffer_;
    r.memory = memory_;  // unmapped when freed
    device_.retire(r);
}

View* StagingTexture::renderTarget() const {
    View* view = nullptr;
    if (target_) (void)target_->view(ViewKind::RenderTarget, view);
    return view;
}

void StagingTexture::read(MappedTexture& out) {
    // Without coherent memory the CPU could see stale bytes until the range is invalidated.
    if (!coherent_) {
        VkMappedMemoryRange range{VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE};
        range.memory = memory_;
        range.size = VK_WHOLE_SIZE;
        vkInvalidateMappedMemoryRanges(device_.vkDevice(), 1, &range);
    }
    // One buffer holds the converted rows, so each read overwrites those of the mapping before.
    if (converted_) {
        for (uint32_t y = 0; y < height_; ++y)
            FormatTable::packRow(*info_, mapped_ + static_cast<size_t>(y) * gpuPitch_,
                                 converted_.get() + static_cast<size_t>(y) * cpuPitch_, width_);
        out.data = converted_.get();
    } else {
        out.data = mapped_;
    }
    out.rowPitch = cpuPitch_;
    out.depthPitch = cpuPitch_ * height_;
}

}  // namespace Platform::gpu
