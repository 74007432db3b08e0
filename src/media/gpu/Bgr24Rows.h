#pragma once
#include <cstdint>

// Rows of a 16-bit float RGBA frame made into the rows of a 24-bit bitmap:
// blue, green, red bytes, alpha dropped. What each channel value becomes is
// fixed by a table of 65536 bytes (read from the packing pass, so that rows
// packed here are the bytes the pass gives). Where the CPU converts half
// floats eight lanes at a time (F16C and AVX2) and that conversion, clamped to
// [0, 1] and scaled to 255 with rounding to nearest, gives the table's byte for
// every one of the 65536 values, the rows are converted eight pixels at a time;
// anywhere else each channel is looked up.
namespace Media {

class Bgr24Rows {
public:
    // The table is kept by the caller and outlives this.
    explicit Bgr24Rows(const uint8_t* table);

    // `width` pixels of four half floats each into `width` * 3 bytes. Up to 4
    // bytes past them may be written over, as far as `spare` allows: the row's
    // padding, or the next row where that is written afterwards.
    void pack(const uint16_t* from, uint8_t* to, uint32_t width, uint32_t spare) const;

    // Whether the rows are converted rather than looked up (for the tests and benches).
    bool converts() const { return converts_; }

private:
    const uint8_t* table_;
    bool converts_ = false;
};

}  // namespace Media
