#pragma once
#include <cstdint>
#include <memory>

#include "effects/ShaderResource.h"

namespace Media {
class ResourceBuffer;
}

namespace Effect {

// The blur along the rays from a centre, like a zoom: the radial blur filter
// is made of it, and the flash filter and the scene change call it on the
// radial blur filter the catalogue registers.
class RadialBlur {
public:
    // The name of the filter that carries the blur.
    static constexpr const wchar_t* kName = L"放射ブラー";

    struct Constant {
        int32_t sampleNum;
        float sampleStep;  // fraction of the distance to the centre between two samples
        float center[2];   // in source pixels
        float offset[2];   // source position of the target's pixel (0, 0)
    };

    // The class-wide resource ("RadialBlur" and a constant buffer): made once
    // for the prototype, shared by every instance.
    std::shared_ptr<ShaderResource> resource;

    virtual ~RadialBlur();

    // The blur of the filter the current catalogue registers under kName;
    // throws when there is no catalogue or the name is no radial blur.
    static const RadialBlur& registered();

    // A new image: each pixel averaged toward the centre (the image centre
    // moved by x, y) over strength percent of the distance. The image is only
    // read. Without keepSize the image grows to hold the zoom (at most 16384
    // on a side, cut on the right and bottom) and the centre pair moves by
    // half the uneven growth, so the image stays in place on screen.
    virtual std::shared_ptr<Media::ResourceBuffer> radialBlur(Media::ResourceBuffer& image, float& centreX,
                                                              float& centreY, float strength, float x, float y,
                                                              bool keepSize) const;
};

}  // namespace Effect
