#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "GpuFixture.h"

using namespace Platform;
using namespace Platform::gpu;

namespace {

class TextureUpdateTest : public GpuTest {};

// Rows of `pitch` bytes whose used part counts up from seed; the padding is 0xEE.
std::vector<uint8_t> rows(uint32_t rowBytes, uint32_t pitch, uint32_t height, uint8_t seed) {
    std::vector<uint8_t> out(static_cast<size_t>(pitch) * height, 0xEE);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < rowBytes; ++x)
            out[y * pitch + x] = static_cast<uint8_t>(seed + 3 * (y * rowBytes + x));
    return out;
}

std::vector<uint8_t> packed(const std::vector<uint8_t>& padded, uint32_t rowBytes, uint32_t pitch, uint32_t height) {
    std::vector<uint8_t> out;
    for (uint32_t y = 0; y < height; ++y)
        out.insert(out.end(), padded.begin() + y * pitch, padded.begin() + y * pitch + rowBytes);
    return out;
}

TEST_F(TextureUpdateTest, UpdatesReplaceTheTexelsInRecordedOrder) {
    // Formats of their own layout and the emulated mask and YUY2 layouts.
    for (int32_t format : {10, 28, 65, 87, 107}) {
        SCOPED_TRACE(format);
        const uint32_t w = 6, h = 3;
        const uint32_t row = FormatTable::cpuRowBytes(*FormatTable::find(format), w);
        const uint32_t pitch = row + 8;
        const auto first = rows(row, pitch, h, 1), second = rows(row, pitch, h, 100);
        auto texture = makeTexture(w, h, format, kBindShaderResource, first.data(), pitch);
        auto before = makeTexture(w, h, format, kBindShaderResource);
        ASSERT_TRUE(texture && before);
        ASSERT_EQ(kOk, context().copyResource(*before, *texture));  // recorded before the update
        context().updateSubresource(*texture, second.data(), pitch);
        EXPECT_EQ(packed(second, row, pitch, h), readBack(*texture));
        EXPECT_EQ(packed(first, row, pitch, h), readBack(*before));
        // Again, after a read, into the same texture: steady use of one texture.
        context().updateSubresource(*texture, first.data(), pitch);
        EXPECT_EQ(packed(first, row, pitch, h), readBack(*texture));
    }
}

// A texture replaced whole frame after frame is written in place, renamed to an image no pending work
// reads: every copy recorded between the updates keeps the texels of its own frame, whether the frames
// share one submission (more of them than there are images to rename to) or each has its own.
TEST_F(TextureUpdateTest, EachFrameOfATextureUpdatedEveryFrameKeepsItsOwnTexels) {
    const uint32_t w = 5, h = 3;
    for (int32_t format : {10, 28}) {
        for (bool flushEachFrame : {false, true}) {
            SCOPED_TRACE(::testing::Message() << format << (flushEachFrame ? " flushed" : " one submission"));
            const uint32_t row = FormatTable::cpuRowBytes(*FormatTable::find(format), w);
            auto texture = makeTexture(w, h, format, kBindShaderResource | kBindRenderTarget);
            ASSERT_TRUE(texture);
            std::vector<std::vector<uint8_t>> frames;
            std::vector<std::unique_ptr<Texture>> copies;
            for (uint8_t i = 0; i < 7; ++i) {
                frames.push_back(rows(row, row, h, static_cast<uint8_t>(17 * i)));
                struct Frame {
                    const std::vector<uint8_t>* texels;
                    uint32_t row, height;
                } frame{&frames.back(), row, h};
                context().updateSubresource(
                    *texture,
                    [](void* user, uint8_t* to, uint32_t pitch) {
                        const Frame& f = *static_cast<const Frame*>(user);
                        for (uint32_t y = 0; y < f.height; ++y)
                            std::memcpy(to + static_cast<size_t>(y) * pitch, f.texels->data() + y * f.row, f.row);
                    },
                    &frame);
                copies.push_back(makeTexture(w, h, format, kBindShaderResource));
                ASSERT_TRUE(copies.back());
                ASSERT_EQ(kOk, context().copyResource(*copies.back(), *texture));
                if (flushEachFrame) ASSERT_EQ(kOk, context().flush());
            }
            for (size_t i = 0; i < copies.size(); ++i) EXPECT_EQ(frames[i], readBack(*copies[i])) << "frame " << i;
            EXPECT_EQ(frames.back(), readBack(*texture));
        }
    }
}

TEST_F(TextureUpdateTest, RowsTooShortOrMissingLeaveTheTextureAlone) {
    const uint32_t w = 4, h = 2;
    const auto pixels = rows(16, 16, h, 9);
    auto texture = makeTexture(w, h, 87, kBindShaderResource, pixels.data(), 16);
    ASSERT_TRUE(texture);
    const auto other = rows(16, 16, h, 200);
    context().updateSubresource(*texture, other.data(), 12);  // less than a row
    context().updateSubresource(*texture, nullptr, 16);
    EXPECT_EQ(pixels, readBack(*texture));
}

}  // namespace
