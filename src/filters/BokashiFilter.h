#pragma once
#include <cstdint>
#include <memory>
#include <mutex>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/BoxBlur.h"
#include "filters/FilterBase.h"

namespace Media {
class ResourceBuffer;
}

namespace Effect {

// Blurs the object's image with the program's one blur (BoxBlur), which the
// other filters, the partial filter, the scene changes and the transition
// masks call on the registered prototype. Its light item blurs in a light
// space, where bright parts weigh exponentially more.
class BokashiFilter : public FilterClass<BokashiFilter>, public BoxBlur {
public:
    static constexpr const wchar_t* kName = BoxBlur::kName;
    using Image = BoxBlur::Image;

    EffectItemNumber range{&items, L"範囲", 5, 0, 1000, 1};
    EffectItemNumber aspect{&items, L"縦横比", 0, -100, 100, 0.01};
    EffectItemNumber light{&items, L"光の強さ", 0, 0, 60, 0.1};
    EffectItemCheck fixedSize{&items, L"サイズ固定"};

    BokashiFilter();
    void createCommonResource() override;
    Image filterVideo(Render::RenderContext& context, Image image) override;

private:
    // The last blur of a stamped image (one that its source keeps unchanged
    // across frames): the same image with the same items gives the kept result
    // again instead of blurring it anew every frame.
    struct Kept {
        std::shared_ptr<Media::ResourceBuffer> source;
        uint64_t stamp = 0;
        int32_t size = 0, mode = 0, strength = 0;
        float ratio = 0;
        Image result;
    };
    std::mutex keptMutex_;
    Kept kept_;
    Image blurVideo(Image image, int32_t size, float ratio, int32_t mode, int32_t strength);
};

}  // namespace Effect
