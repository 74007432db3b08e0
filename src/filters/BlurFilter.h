#pragma once
#include "effect/EffectClass.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/RadialBlur.h"

namespace Effect {

// Blurs along the rays from a centre, like a zoom, with the program's radial
// blur (RadialBlur), which the flash filter and the scene change call on the
// registered prototype.
class BlurFilter : public EffectClass<BlurFilter>, public RadialBlur {
public:
    static constexpr const wchar_t* kName = RadialBlur::kName;

    EffectItemNumber range{&items, L"範囲", 20, 0, 80, 0.01};
    EffectItemNumber x{&items, L"X", 0, -2000, 2000, 0.1};
    EffectItemNumber y{&items, L"Y", 0, -2000, 2000, 0.1};
    EffectItemCheck fixedSize{&items, L"サイズ固定"};

    BlurFilter();
    void createCommonResource() override;
    std::shared_ptr<Media::ResourceBuffer> filterVideo(Render::RenderContext& context,
                                                       std::shared_ptr<Media::ResourceBuffer> image) override;
};

}  // namespace Effect
