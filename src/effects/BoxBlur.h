#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "media/gpu/ComputeShader.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/PixelShader.h"
#include "media/gpu/ShaderResource.h"
#include "media/gpu/ShaderStateResource.h"

namespace Media {
class ResourceBuffer;
}

namespace Effect {

// The one blur of the whole program: the blur filter is made of it, other
// filters, the partial filter, the scene changes and the transition masks
// call it on the blur filter the catalogue registers. A separable box blur
// applied twice per axis (a trapezoid kernel reaching exactly the size),
// drawn with pixel shaders for small radii and with running-sum compute
// shaders, whose cost does not grow with the radius, for large ones.
class BoxBlur : public Media::Direct3DInstance {
public:
    // The name of the filter that carries the blur.
    static constexpr const wchar_t* kName = L"ぼかし";
    using Image = std::shared_ptr<Media::ResourceBuffer>;

    // The box kinds, in shader order; each has a horizontal and a vertical shader.
    enum Kind : int32_t {
        kTrailing = 0,  // into a target grown by 2r: S[p - 2r] .. S[p]; outside reads 0
        kCentred = 1,   // S[p - r] .. S[p + r]; outside reads 0
        kClamped = 2,   // S[p - r] .. S[p + r], each tap clamped to the source
    };
    // Threads per group of the compute shaders (the shaders' LANES).
    static constexpr uint32_t kComputeLanes = 64;
    // Combined radius V + H from which the compute shaders run.
    static constexpr int32_t kComputeFrom = 200;

    // The class-wide resource: made once for the prototype, shared by every instance.
    struct CommonResource : Resource::ShaderStateResource, Resource::ShaderResource {
        struct Constant {
            int32_t width;   // of the pass's target
            int32_t height;  // of the pass's target
            int32_t range;   // box radius r: 2r + 1 taps
            float divive;    // 1 / (2r + 1)
        };
        CommonResource();
        ~CommonResource();
        // Horizontal then vertical of each kind.
        std::array<Media::PixelShader, 6> pixelShaders;
        std::array<Media::ComputeShader, 6> computeShaders;
        Media::ConstantBufferCommon constantBuffer;
        Constant constant{};  // the buffer's contents, written before every pass
    };

    std::shared_ptr<CommonResource> common;

    virtual ~BoxBlur();

    // The blur of the filter the current catalogue registers under kName;
    // throws when there is no catalogue or the name is no blur.
    static const BoxBlur& registered();

    // Blurs by size pixels. aspect in -1 .. 1 shortens the vertical radius when
    // positive, the horizontal one when negative. mode 0 grows the image by the
    // radius on each side, 1 keeps the size with everything outside the image
    // transparent, 2 keeps the size repeating the edge pixels outward; any
    // other mode is 0. Size 0 (or less) returns the image itself.
    virtual Image blurImage(Image image, int32_t size, float aspect, int32_t mode) const;
    // Two trailing boxes of the radius, vertical then horizontal, growing the
    // image by the radius on each side.
    Image expandBlur(Image image, int32_t radius) const;
    // One box pass into a new target of the size; radius 0 returns the image.
    // A target clamped to the largest image size: the pixel shaders keep the
    // box where it would be in the full size (cutting the far side), the
    // compute shaders centre the content in the target.
    Image drawBoxPass(Image image, Media::PixelShader& shader, uint32_t targetWidth, uint32_t targetHeight,
                      int32_t radius) const;
    Image dispatchBoxPass(Image image, Media::ComputeShader& shader, uint32_t targetWidth, uint32_t targetHeight,
                          int32_t radius, uint32_t groupsAcross, uint32_t groupsDown) const;

protected:
    // An image of the size from the Direct3D service's pool.
    Image newImage(uint32_t width, uint32_t height) const;

private:
    // One pass of the kind along the axis, with the implementation chosen.
    Image boxPass(Image image, Kind kind, bool vertical, int32_t radius, bool compute) const;
    void uploadConstant(uint32_t width, uint32_t height, int32_t radius) const;
};

}  // namespace Effect
