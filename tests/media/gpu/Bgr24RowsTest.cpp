#include "media/gpu/Bgr24Rows.h"

#include <gtest/gtest.h>

#include <cmath>
#if defined(__x86_64__)
#include <cpuid.h>
#endif
#include <vector>

namespace {

// Half float bits to float, by hand, so the test does not lean on the code under test.
float halfToFloat(uint16_t h) {
    const int exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF;
    const float sign = (h & 0x8000) ? -1.0f : 1.0f;
    if (exponent == 0) return sign * std::ldexp(static_cast<float>(mantissa), -24);
    if (exponent == 31) return mantissa ? NAN : sign * INFINITY;
    return sign * std::ldexp(static_cast<float>(mantissa | 0x400), exponent - 25);
}

// The bytes a unorm target gives: clamped, NaN to 0, scaled and rounded to nearest.
std::vector<uint8_t> unormTable() {
    std::vector<uint8_t> table(65536);
    for (uint32_t i = 0; i < 65536; ++i) {
        float f = halfToFloat(static_cast<uint16_t>(i));
        f = f > 0 ? (f < 1 ? f : 1) : 0;
        table[i] = static_cast<uint8_t>(std::nearbyint(f * 255.0f));
    }
    return table;
}

// Pixels of every kind of channel value, spread over the channels by odd steps.
std::vector<uint16_t> pixels(uint32_t width) {
    std::vector<uint16_t> texels(size_t{width} * 4);
    for (uint32_t i = 0; i < width; ++i) {
        texels[size_t{i} * 4] = static_cast<uint16_t>(i * 40503u + 17);
        texels[size_t{i} * 4 + 1] = static_cast<uint16_t>(i * 7919u + 0x3800);
        texels[size_t{i} * 4 + 2] = static_cast<uint16_t>(i * 257u + 0x3BFF);
        texels[size_t{i} * 4 + 3] = static_cast<uint16_t>(i);
    }
    return texels;
}

// Every width around the eight-pixel steps, with no bytes to spare up to the
// 4 the last step may write past its pixels: the row's bytes are the table's
// and nothing past the spare bytes is touched. Rows converted where the CPU
// converts as the table does, and a table that differs in a single value is
// looked up instead, so its rows hold that value too.
TEST(Bgr24RowsTest, RowsHoldTheTableBytesAndStayWithinTheirSpareBytes) {
    const std::vector<uint8_t> table = unormTable();
    std::vector<uint8_t> odd = table;
    odd[0x3800] ^= 1;  // 0.5
    const Media::Bgr24Rows converting(table.data()), lookingUp(odd.data());
    EXPECT_FALSE(lookingUp.converts());
#if defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__builtin_cpu_supports("avx2") && __get_cpuid(1, &a, &b, &c, &d) && (c & bit_F16C) != 0)
        EXPECT_TRUE(converting.converts());
#endif

    for (const Media::Bgr24Rows* rows : {&converting, &lookingUp}) {
        const uint8_t* used = rows == &converting ? table.data() : odd.data();
        for (uint32_t width : {0u, 1u, 7u, 8u, 9u, 10u, 15u, 16u, 17u, 18u, 24u, 257u, 1920u}) {
            const std::vector<uint16_t> from = pixels(width);
            for (uint32_t spare : {0u, 1u, 3u, 4u, 8u}) {
                SCOPED_TRACE(::testing::Message()
                             << "width " << width << " spare " << spare << " converts " << rows->converts());
                constexpr uint8_t kGuard = 0xA5;
                std::vector<uint8_t> to(size_t{width} * 3 + spare + 16, kGuard);
                rows->pack(from.data(), to.data(), width, spare);
                size_t differ = 0;
                for (uint32_t x = 0; x < width; ++x)
                    for (uint32_t c = 0; c < 3; ++c)
                        differ += to[size_t{x} * 3 + c] != used[from[size_t{x} * 4 + 2 - c]];
                EXPECT_EQ(0u, differ);
                for (size_t i = size_t{width} * 3 + spare; i < to.size(); ++i) ASSERT_EQ(kGuard, to[i]) << "byte " << i;
            }
        }
    }
}

}  // namespace
