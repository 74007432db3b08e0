#pragma once
#include <cstdint>
#include <string>

namespace Platform::window {

// The keyboard the X server reports: what the punctuation keys are called.
class KeyboardLayout {
public:
    // The unshifted symbol (UTF-8) of the key that gives the virtual key on
    // the current keyboard, for the punctuation keys (0xBA to 0xC0, 0xDB to
    // 0xDE); without a display, or when no key gives it, the symbol of that
    // key on a US keyboard. Empty for the other virtual keys.
    static std::string keyLabel(uint32_t vk);
    // The virtual keys keyLabel names.
    static constexpr uint32_t kPunctuationKeys[] = {0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xDB, 0xDC, 0xDD, 0xDE};
};

}  // namespace Platform::window
