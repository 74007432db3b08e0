#pragma once
#include <cstdint>

#include "platform/gpu/FormatTable.h"
#include "platform/gpu/View.h"
#include "platform/gpu/VulkanFwd.h"
#include "platform/os/Result.h"
#include "platform/os/ThreadSafety.h"

namespace Platform::gpu {

class Device;

// Bind flags with the numbers the program uses.
inline constexpr uint32_t kBindShaderResource = 0x8;
inline constexpr uint32_t kBindRenderTarget = 0x20;
inline constexpr uint32_t kBindUnorderedAccess = 0x80;

// The largest edge of a texture.
inline constexpr uint32_t kMaxTextureSize = 16384;

struct TextureDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t format = 10;
    uint32_t sampleCount = 1;
    uint32_t bindFlags = kBindShaderResource;
};

// Initial pixels in the program's layout of the format, rows `rowPitch` bytes apart.
struct InitialData {
    const void* data = nullptr;
    uint32_t rowPitch = 0;
};

// What the device last did with an image: its layout and the stages and
// accesses a following use must wait for. Kept by the immediate context.
struct ImageTrack {
    uint32_t layout = 0;  // VkImageLayout
    uint64_t stages = 0;  // VkPipelineStageFlags2
    uint64_t access = 0;  // VkAccessFlags2
    bool write = false;
};

// One image of a texture the CPU writes in place: linear, in memory the CPU
// maps and the device reads where it lies (see Texture).
struct HostImage {
    VkImage image = nullptr;
    VkDeviceMemory memory = nullptr;
    uint8_t* mapped = nullptr;
    uint32_t rowPitch = 0;
    bool coherent = true;
    VkImageView views[3] = {};
    ImageTrack track;
    uint64_t lastUse = 0;
};

// A two-dimensional texture with one mip level.
//
// A texture whose texels are replaced whole again and again (a movie's frame
// each frame) is written by the CPU where the device reads it, on devices whose
// memory both reach alike, with no copy on the device's queue: from its second
// whole update on it lives in linear images of such memory, in the general
// layout. An update renames it to one of up to three such images that no
// recorded work uses any more, as a discarding map does; when every one is
// still in use the texels go through the upload ring as before. Views keep
// their addresses across renames: the context reads their handles when it
// records a use.
class Texture {
public:
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const TextureDesc& desc() const { return desc_; }
    uint32_t width() const { return desc_.width; }
    uint32_t height() const { return desc_.height; }
    int32_t format() const { return desc_.format; }
    uint32_t sampleCount() const { return desc_.sampleCount; }
    const FormatInfo& formatInfo() const { return *info_; }

    // The view of one role, made on first request. Fails with kInvalidArg when the
    // bind flags do not allow the role (and for sampling a multisampled texture).
    Result view(ViewKind kind, View*& out);

    // Inside the layer.
    VkImage image() const { return image_; }
    ImageTrack& track() { return track_; }
    // The serial of the submission that last recorded a use of the image in place.
    uint64_t& lastUse() { return lastUse_; }
    // Whether the texture lives in host images (then in the general layout).
    bool inHostImages() const { return host_.mapped != nullptr; }
    // Counts a whole update; whether the texture is due to be written in place.
    bool countWholeUpdate() { return ++wholeUpdates_ >= 2 && !hostRefused_; }
    // The image in place's rows for the CPU, once it is a host image.
    uint8_t* hostRows() const { return host_.mapped; }
    uint32_t hostRowPitch() const { return host_.rowPitch; }
    bool hostCoherent() const { return host_.coherent; }
    VkDeviceMemory memory() const { return memory_; }
    // Puts a host image in place for the next write: one whose last use has completed
    // (`completed`), else a new one while there are fewer than three, else none
    // (false). The first one replaces the device image, which is retired. A device
    // that cannot make one leaves the texture as it is for good.
    bool renameForWrite(uint64_t completed);

private:
    friend class Device;
    Texture(Device& device, const TextureDesc& desc, const FormatInfo& info);
    // Exchanges the image in place (with its memory, views, track and last use) with the host image.
    void exchange(HostImage& other);
    // Gives the host image a view for each role the image in place has one for.
    bool viewsLikeInPlace(HostImage& image);
    Result makeView(VkImage image, ViewKind kind, VkImageView& out) const;
    // The memory of one image of the texture, as near as its shape tells.
    uint64_t imageBytes() const;
    static constexpr int kSpareImages = 2;

    Device& device_;
    TextureDesc desc_;
    const FormatInfo* info_;
    VkImage image_ = nullptr;
    VkDeviceMemory memory_ = nullptr;
    uint64_t uploadTicket_ = 0;
    ImageTrack track_;
    uint64_t lastUse_ = 0;
    uint32_t wholeUpdates_ = 0;
    bool hostRefused_ = false;
    HostImage host_;  // the mapping of the image in place, once it is a host image
    HostImage spares_[kSpareImages];
    int spareCount_ = 0;
    Platform::os::Mutex viewMutex_;
    View views_[3] GUARDED_BY(viewMutex_);
};

}  // namespace Platform::gpu
