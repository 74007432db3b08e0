#include <gtest/gtest.h>

#include <string>

#include "core/TextConvert.h"
#include "effects/SourceFixture.h"
#include "filters/FilterCatalog.h"
#include "media/gpu/Direct3DService.h"
#include "platform/gpu/Device.h"

namespace {

// A source with filters drawn by the video render worker, the filters taken
// from the whole catalogue.
class FilterChainImagesTest : public SourceTest::SourceFixture {
protected:
    Effect::EffectService::Catalog& catalogue() override { return whole_; }

    static uint64_t texturesMade() { return Media::Direct3DService::get()->device->texturesMade(); }

private:
    Effect::FilterCatalog whole_;
};

// The frame after the first draws into the images the first one gave back:
// the filters' passes, the object's drawing and the frame itself make no new
// device image. A chain that keeps its size (the blur with its size fixed)
// and one that grows the image (the border, the shadow) both count.
TEST_F(FilterChainImagesTest, TheSecondFrameOfThreeFiltersMakesNoImage) {
    const std::wstring chains[][3] = {
        {L"グロー", L"ぼかし", L"縁取り"},
        {L"ぼかし", L"ドロップシャドウ", L"エッジ抽出"},
    };
    for (const auto& chain : chains) {
        const std::string names =
            System::wideToUtf8(chain[0] + L", " + chain[1] + L", " + chain[2]);
        newScene(160, 120);
        auto object = add(L"図形", 0);
        for (const std::wstring& name : chain) object->addEffect(name);
        scene->update();

        const SourceTest::Picture first = render(0);
        ASSERT_EQ(first.width, 160u) << names;
        const uint64_t afterFirst = texturesMade();
        const SourceTest::Picture second = render(0);
        EXPECT_EQ(texturesMade(), afterFirst) << names << ": images made for the second frame";
        EXPECT_EQ(second.bgra, first.bgra) << names << ": the reused images draw the same frame";
        render(1);
        EXPECT_EQ(texturesMade(), afterFirst) << names << ": images made for the next frame";
    }
}

}  // namespace
