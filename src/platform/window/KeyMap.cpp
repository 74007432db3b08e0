/*
 * Translates GDK key values into virtual-key numbers and remembers which keys and buttons are
 * down. Two tables hold that state: noteEvent writes one when a key or button changes,
 * noteRetrieved writes the other when a message is taken from the queue. Code handling a message
 * can thus ask keyState how the keys stood at that message, even if they have been released since,
 * while asyncKeyState tells how they are now. Both writers go through setWithGeneric, which keeps
 * the left, right and generic modifier entries in step.
 */
#include "platform/window/KeyMap.h"

#include <gdk/gdkkeysyms.h>

#include <array>
#include <atomic>

namespace Platform::window {
namespace {

// Both tables are indexed by virtual key and start at zero: nothing down, nothing toggled.
struct States {
    std::array<std::atomic<uint8_t>, 256> queued{};  // bit 7 down, bit 0 toggled
    std::array<std::atomic<uint8_t>, 256> async{};
};
States& states() {
    static States s;
    return s;
}

// Works from the old byte, so a repeated down message leaves the toggle alone. From 0x00 a press
// gives 0x81, auto-repeat keeps 0x81, the release leaves 0x01, the next press gives 0x80 and its
// release 0x00. Numbers beyond the table are ignored.
void setState(std::array<std::atomic<uint8_t>, 256>& table, uint32_t vk, bool down) {
    if (vk >= 256) return;
    const uint8_t old = table[vk].load();
    uint8_t v = static_cast<uint8_t>(down ? 0x80 : 0);
    v |= static_cast<uint8_t>(old & 1);
    if (down && (old & 0x80) == 0) v ^= 1;  // each new press toggles
    table[vk].store(v);
}

// The generic key of a left or right modifier moves with either.
void setWithGeneric(std::array<std::atomic<uint8_t>, 256>& table, uint32_t vk, bool down) {
    // The side must be stored first, because the generic state is computed from both sides as
    // stored. With both Shift keys held, releasing the left one keeps kVkShift down, so the
    // overlap toggles it just once.
    setState(table, vk, down);
    auto generic = [&](uint32_t g, uint32_t l, uint32_t r) {
        setState(table, g, (table[l].load() & 0x80) != 0 || (table[r].load() & 0x80) != 0);
    };
    if (vk == kVkLShift || vk == kVkRShift) generic(kVkShift, kVkLShift, kVkRShift);
    if (vk == kVkLControl || vk == kVkRControl) generic(kVkControl, kVkLControl, kVkRControl);
    if (vk == kVkLMenu || vk == kVkRMenu) generic(kVkMenu, kVkLMenu, kVkRMenu);
}

// The down bit lands in the sign bit, so a held key reads as negative: 0x81 becomes 0x8001, which
// is -32767.
int16_t toShort(uint8_t v) { return static_cast<int16_t>(((v & 0x80) != 0 ? 0x8000 : 0) | (v & 1)); }

}  // namespace

// Several key values share a virtual key, so the result cannot be turned back into one key value.
// The ranges rely on GDK numbering these keys consecutively: GDK_KEY_F5 gives kVkF1 + 4.
uint32_t KeyMap::virtualKeyFromKeyval(uint32_t k) {
    if (k >= GDK_KEY_a && k <= GDK_KEY_z) return 'A' + (k - GDK_KEY_a);
    if (k >= GDK_KEY_A && k <= GDK_KEY_Z) return 'A' + (k - GDK_KEY_A);
    if (k >= GDK_KEY_0 && k <= GDK_KEY_9) return '0' + (k - GDK_KEY_0);
    if (k >= GDK_KEY_KP_0 && k <= GDK_KEY_KP_9) return kVkNumpad0 + (k - GDK_KEY_KP_0);
    if (k >= GDK_KEY_F1 && k <= GDK_KEY_F24) return kVkF1 + (k - GDK_KEY_F1);
    switch (k) {
    case GDK_KEY_BackSpace: return kVkBack;
    case GDK_KEY_Tab:
    // Shift+Tab arrives as this value and must still count as Tab.
    case GDK_KEY_ISO_Left_Tab: return kVkTab;
    case GDK_KEY_Clear:
    case GDK_KEY_KP_Begin: return 0x0C;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: return kVkReturn;
    case GDK_KEY_Shift_L: return kVkLShift;
    case GDK_KEY_Shift_R: return kVkRShift;
    case GDK_KEY_Control_L: return kVkLControl;
    case GDK_KEY_Control_R: return kVkRControl;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Meta_L: return kVkLMenu;
    case GDK_KEY_Alt_R:
    case GDK_KEY_Meta_R:
    // AltGr on many layouts, treated as the right Alt key.
    case GDK_KEY_ISO_Level3_Shift: return kVkRMenu;
    case GDK_KEY_Pause: return kVkPause;
    case GDK_KEY_Caps_Lock: return kVkCapital;
    case GDK_KEY_Kana_Lock:
    case GDK_KEY_Hiragana_Katakana: return 0x15;
    case GDK_KEY_Kanji: return 0x19;
    case GDK_KEY_Escape: return kVkEscape;
    case GDK_KEY_Henkan: return 0x1C;
    case GDK_KEY_Muhenkan: return 0x1D;
    case GDK_KEY_space:
    case GDK_KEY_KP_Space: return kVkSpace;
    case GDK_KEY_Page_Up:
    // With Num Lock off the keypad sends its own navigation values; they merge with the dedicated
    // keys.
    case GDK_KEY_KP_Page_Up: return kVkPrior;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down: return kVkNext;
    case GDK_KEY_End:
    case GDK_KEY_KP_End: return kVkEnd;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home: return kVkHome;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left: return kVkLeft;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up: return kVkUp;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right: return kVkRight;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down: return kVkDown;
    case GDK_KEY_Select: return 0x29;
    case GDK_KEY_Print: return 0x2C;
    case GDK_KEY_Execute: return 0x2B;
    case GDK_KEY_Insert:
    case GDK_KEY_KP_Insert: return kVkInsert;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete: return kVkDelete;
    case GDK_KEY_Help: return 0x2F;
    case GDK_KEY_Super_L: return 0x5B;
    case GDK_KEY_Super_R: return 0x5C;
    case GDK_KEY_Menu: return 0x5D;
    case GDK_KEY_KP_Multiply: return kVkMultiply;
    case GDK_KEY_KP_Add: return kVkAdd;
    case GDK_KEY_KP_Separator: return 0x6C;
    case GDK_KEY_KP_Subtract: return kVkSubtract;
    case GDK_KEY_KP_Decimal: return kVkDecimal;
    case GDK_KEY_KP_Divide: return kVkDivide;
    case GDK_KEY_Num_Lock: return 0x90;
    case GDK_KEY_Scroll_Lock: return 0x91;
    case GDK_KEY_semicolon:
    case GDK_KEY_colon: return 0xBA;
    case GDK_KEY_equal:
    case GDK_KEY_plus: return 0xBB;
    case GDK_KEY_comma:
    case GDK_KEY_less: return kVkOemComma;
    case GDK_KEY_minus:
    case GDK_KEY_underscore: return 0xBD;
    case GDK_KEY_period:
    case GDK_KEY_greater: return kVkOemPeriod;
    case GDK_KEY_slash:
    case GDK_KEY_question: return 0xBF;
    case GDK_KEY_grave:
    case GDK_KEY_asciitilde: return 0xC0;
    case GDK_KEY_bracketleft:
    case GDK_KEY_braceleft: return kVkOemOpenBracket;
    case GDK_KEY_backslash:
    case GDK_KEY_bar: return kVkOemBackslash;
    case GDK_KEY_bracketright:
    case GDK_KEY_braceright: return kVkOemCloseBracket;
    case GDK_KEY_apostrophe:
    case GDK_KEY_quotedbl: return kVkOemQuote;
    // On Japanese layouts the yen sign, @ and ^ are unshifted characters, so each needs a virtual
    // key here although a US keyboard has @ and ^ only as shifted digits.
    case GDK_KEY_yen: return kVkOemBackslash;
    case GDK_KEY_at: return 0xC0;
    case GDK_KEY_asciicircum: return kVkOemQuote;
    default: return 0;
    }
}

int16_t KeyMap::keyState(uint32_t vk) { return vk < 256 ? toShort(states().queued[vk].load()) : 0; }
// Reports the down bit only; the toggle bit kept in the table is masked off.
int16_t KeyMap::asyncKeyState(uint32_t vk) {
    return vk < 256 ? static_cast<int16_t>(toShort(states().async[vk].load()) & 0x8000) : 0;
}

// The caller must name the side of a modifier: kVkShift itself would change the generic entry and
// leave both sides as they were.
void KeyMap::noteEvent(uint32_t vk, bool down) { setWithGeneric(states().async, vk, down); }

void KeyMap::noteRetrieved(const Message& msg) {
    uint32_t vk = 0;
    bool down = false;
    switch (msg.message) {
    case kWmKeyDown:
    case kWmSysKeyDown:
        vk = static_cast<uint32_t>(msg.wParam);
        down = true;
        break;
    case kWmKeyUp:
    case kWmSysKeyUp: vk = static_cast<uint32_t>(msg.wParam); break;
    case kWmLButtonDown:
        vk = kVkLButton;
        down = true;
        break;
    case kWmLButtonUp: vk = kVkLButton; break;
    case kWmRButtonDown:
        vk = kVkRButton;
        down = true;
        break;
    case kWmRButtonUp: vk = kVkRButton; break;
    case kWmMButtonDown:
        vk = kVkMButton;
        down = true;
        break;
    case kWmMButtonUp: vk = kVkMButton; break;
    default: return;
    }
    // Key messages carry the generic modifier; the side comes from the event.
    const uint32_t side = static_cast<uint32_t>((msg.lParam >> 16) & 0x1FF);
    // The side value is bits 16 to 24 of lParam. Shift is told apart by the value 0x36, Control
    // and Alt by bit 24: lParam 0x011D0001 gives 0x11D, so the right key. Mouse messages also pass
    // here, but their button numbers match none of these branches.
    if (vk == kVkShift)
        vk = side == 0x36 ? kVkRShift : kVkLShift;
    else if (vk == kVkControl)
        vk = (side & 0x100) != 0 ? kVkRControl : kVkLControl;
    else if (vk == kVkMenu)
        vk = (side & 0x100) != 0 ? kVkRMenu : kVkLMenu;
    setWithGeneric(states().queued, vk, down);
}

}  // namespace Platform::window
