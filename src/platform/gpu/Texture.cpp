/*
 * Keeps a texture's image, its lazily made views and the spare host images that let the CPU write
 * texels without waiting for the GPU. view() fills a role's handle on first request;
 * renameForWrite() picks an image whose last use has completed and exchange() swaps it in beneath
 * the same View objects. Replaced images become spares or are retired through the device. The view
 * mutex guards the handles, which view requests and renames both touch.
 */
#include "platform/gpu/Texture.h"

#include <utility>
#include <vulkan/vulkan.h>

#include "platform/gpu/Device.h"

namespace Platform::gpu {

Texture::Texture(Device& device, const TextureDesc& desc, const FormatInfo& info)
    : device_(device), desc_(desc), info_(&info) {
    for (int i = 0; i < 3; ++i) {
        // Each view points back at this object, so a texture must stay at one address.
        views_[i].texture_ = this;
        views_[i].kind_ = static_cast<ViewKind>(i);
    }
}

namespace {

void retireImage(Device& device, VkImage image, VkDeviceMemory memory, const VkImageView* views, uint64_t bytes) {
    Device::Retired r;
    r.image = image;
    r.memory = memory;
    r.bytes = memory != nullptr ? bytes : 0;
    for (int i = 0; i < 3; ++i) r.views[i] = views[i];
    device.retire(r);
}

}  // namespace

Texture::~Texture() {
    VkImageView views[3];
    {
        Platform::os::MutexLock lock(viewMutex_);
        device_.forgetClear(views_, 3);
        for (int i = 0; i < 3; ++i) views[i] = views_[i].handle_;
    }
    device_.waitUpload(uploadTicket_);
    // Retired only after the wait on the upload ticket, as the upload may still be writing to the
    // image.
    retireImage(device_, image_, memory_, views, imageBytes());
    for (int i = 0; i < spareCount_; ++i)
        retireImage(device_, spares_[i].image, spares_[i].memory, spares_[i].views, imageBytes());
}

// A full swap loses nothing: the old image lands in the host image with its own track and last
// use, which a later rename checks before reusing it.
void Texture::exchange(HostImage& other) {
    std::swap(image_, other.image);
    std::swap(memory_, other.memory);
    std::swap(host_.mapped, other.mapped);
    std::swap(host_.rowPitch, other.rowPitch);
    std::swap(host_.coherent, other.coherent);
    std::swap(track_, other.track);
    std::swap(lastUse_, other.lastUse);
    Platform::os::MutexLock lock(viewMutex_);
    for (int i = 0; i < 3; ++i) std::swap(views_[i].handle_, other.views[i]);
}

bool Texture::viewsLikeInPlace(HostImage& image) {
    Platform::os::MutexLock lock(viewMutex_);
    for (int i = 0; i < 3; ++i)
        if (views_[i].handle_ && !image.views[i])
            if (failed(makeView(image.image, static_cast<ViewKind>(i), image.views[i]))) return false;
    return true;
}

bool Texture::renameForWrite(uint64_t completed) {
    if (inHostImages() && lastUse_ <= completed) return true;
    for (int i = 0; i < spareCount_; ++i) {
        // With 7 completed, an image in place last used at 9 and a spare last used at 6, the spare
        // goes in and its slot now holds the image of 9.
        if (spares_[i].lastUse <= completed) {
            if (!viewsLikeInPlace(spares_[i])) return false;
            exchange(spares_[i]);
            return true;
        }
    }
    if (inHostImages() && spareCount_ == kSpareImages) return false;
    HostImage made;
    if (failed(device_.createHostImage(*this, made)) || !viewsLikeInPlace(made)) {
        if (made.image) retireImage(device_, made.image, made.memory, made.views, imageBytes());
        // A failure gives up host images for good only while the device image is still in place;
        // later on it just fails this one rename.
        hostRefused_ = !inHostImages();
        return false;
    }
    // Read before the exchange, which sets the mapping that inHostImages() tests.
    const bool first = !inHostImages();
    exchange(made);
    if (first)  // the device image, its texels replaced
        retireImage(device_, made.image, made.memory, made.views, imageBytes());
    else
        spares_[spareCount_++] = made;
    return true;
}

uint64_t Texture::imageBytes() const {
    // Widened first: 16384 by 16384 at 16 bytes per pixel is 2^32, which would wrap to 0 in 32
    // bits.
    return uint64_t{desc_.width} * desc_.height * info_->gpuBytesPerPixel * desc_.sampleCount;
}

Result Texture::makeView(VkImage image, ViewKind kind, VkImageView& out) const {
    // Limits the view to its own role; otherwise it would inherit every usage of the image,
    // including ones its format may not support.
    VkImageViewUsageCreateInfo usage{VK_STRUCTURE_TYPE_IMAGE_VIEW_USAGE_CREATE_INFO};
    usage.usage = kind == ViewKind::ShaderResource ? VK_IMAGE_USAGE_SAMPLED_BIT
                  : kind == ViewKind::RenderTarget ? VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT
                                                   : VK_IMAGE_USAGE_STORAGE_BIT;
    VkImageViewCreateInfo ci{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    ci.pNext = &usage;
    ci.image = image;
    ci.viewType = VK_IMAGE_VIEW_TYPE_2D;
    ci.format = static_cast<VkFormat>(info_->vkFormat);
    ci.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    // Emulated formats read as the program's format would.
    if (kind == ViewKind::ShaderResource) {
        // Only sampled views are remapped, since Vulkan requires identity swizzles for attachments
        // and storage images.
        if (info_->emulation == Emulation::Alpha8)
            ci.components = {VK_COMPONENT_SWIZZLE_ZERO, VK_COMPONENT_SWIZZLE_ZERO, VK_COMPONENT_SWIZZLE_ZERO,
                             VK_COMPONENT_SWIZZLE_A};
        else if (info_->emulation == Emulation::Bgrx || info_->emulation == Emulation::Yuy2)
            ci.components.a = VK_COMPONENT_SWIZZLE_ONE;
    }
    const VkResult vr = vkCreateImageView(device_.vkDevice(), &ci, nullptr, &out);
    if (vr == VK_SUCCESS) return kOk;
    // view() takes a null handle as not made yet, so a failed attempt is tried again on the next
    // request.
    out = nullptr;
    return resultFromVulkan(vr);
}

Result Texture::view(ViewKind kind, View*& out) {
    out = nullptr;
    const uint32_t need = kind == ViewKind::ShaderResource ? kBindShaderResource
                          : kind == ViewKind::RenderTarget ? kBindRenderTarget
                                                           : kBindUnorderedAccess;
    if (!(desc_.bindFlags & need)) return kInvalidArg;
    Platform::os::MutexLock lock(viewMutex_);
    View& v = views_[static_cast<int>(kind)];
    if (!v.handle_)
        if (const Result r = makeView(image_, kind, v.handle_); failed(r)) return r;
    out = &v;
    return kOk;
}

}  // namespace Platform::gpu
