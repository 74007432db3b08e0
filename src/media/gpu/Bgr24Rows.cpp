#include "media/gpu/Bgr24Rows.h"

#include <algorithm>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define VELMO_BGR24_SIMD 1
#endif

namespace Media {

namespace {

void lookUp(const uint8_t* table, const uint16_t* from, uint8_t* to, uint32_t width) {
    for (uint32_t x = 0; x < width; ++x, from += 4, to += 3) {
        to[0] = table[from[2]];
        to[1] = table[from[1]];
        to[2] = table[from[0]];
    }
}

#ifdef VELMO_BGR24_SIMD
// AVX2 (whose check includes the system keeping the wide registers) and F16C.
bool cpuConverts() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __builtin_cpu_supports("avx2") && __get_cpuid(1, &a, &b, &c, &d) && (c & bit_F16C) != 0;
}

// Two pixels' channels as bytes in 32-bit elements: converted, clamped (NaN
// to 0: max takes its second operand when the first is NaN), scaled and
// rounded to nearest.
__attribute__((target("avx2,f16c"))) inline __m256i channels(const uint16_t* p) {
    const __m256 f = _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    const __m256 clamped = _mm256_min_ps(_mm256_max_ps(f, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
    return _mm256_cvtps_epi32(_mm256_mul_ps(clamped, _mm256_set1_ps(255.0f)));
}

// Eight pixels: four loads of two pixels each; the bytes packed, the pixels
// put back in order and each lane's four pixels shuffled to blue, green, red.
// Each step of eight writes 28 bytes, of which the last 4 are the next step's.
__attribute__((target("avx2,f16c"))) uint32_t convertSteps(const uint16_t* from, uint8_t* to, uint32_t steps) {
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m256i bgr = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,  //
                                         2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    for (uint32_t s = 0; s < steps; ++s, from += 32, to += 24) {
        const __m256i p01 = channels(from), p23 = channels(from + 8), p45 = channels(from + 16),
                      p67 = channels(from + 24);
        // Lane 0 holds pixels 0, 2, 4, 6 and lane 1 pixels 1, 3, 5, 7, a pixel to a 32-bit element.
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(p01, p23), _mm256_packs_epi32(p45, p67));
        const __m256i rows = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(bytes, order), bgr);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm256_castsi256_si128(rows));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 12), _mm256_extracti128_si256(rows, 1));
    }
    return steps * 8;
}
#endif

}  // namespace

Bgr24Rows::Bgr24Rows(const uint8_t* table) : table_(table) {
#ifdef VELMO_BGR24_SIMD
    if (!cpuConverts()) return;
    // Every value in every channel, converted, against the table.
    constexpr uint32_t kPixels = 65536;
    std::vector<uint16_t> texels(size_t{kPixels} * 4);
    for (uint32_t i = 0; i < kPixels; ++i) {
        texels[size_t{i} * 4] = static_cast<uint16_t>(i);
        texels[size_t{i} * 4 + 1] = static_cast<uint16_t>(i * 40503u);
        texels[size_t{i} * 4 + 2] = static_cast<uint16_t>(i * 7919u);
        texels[size_t{i} * 4 + 3] = 0x3C00;
    }
    std::vector<uint8_t> converted(size_t{kPixels} * 3 + 4), looked(size_t{kPixels} * 3);
    convertSteps(texels.data(), converted.data(), kPixels / 8);
    lookUp(table, texels.data(), looked.data(), kPixels);
    converts_ = std::equal(looked.begin(), looked.end(), converted.begin());
#endif
}

void Bgr24Rows::pack(const uint16_t* from, uint8_t* to, uint32_t width, uint32_t spare) const {
    uint32_t done = 0;
#ifdef VELMO_BGR24_SIMD
    // The last step's 4 bytes past its pixels fall on the pixels after it or on the spare bytes.
    const uint64_t room = uint64_t{width} * 3 + spare;
    if (converts_ && room >= 4) {
        const uint32_t steps = static_cast<uint32_t>(std::min<uint64_t>(width / 8, (room - 4) / 24));
        done = convertSteps(from, to, steps);
    }
#endif
    lookUp(table_, from + size_t{done} * 4, to + size_t{done} * 3, width - done);
}

}  // namespace Media
