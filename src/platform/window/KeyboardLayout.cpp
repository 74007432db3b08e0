/*
 * Finds the character a punctuation key gives by searching the current keymap, with a US table to
 * fall back on. The search runs KeyMap's translation backwards: it goes through the hardware keys
 * until one translates to the wanted virtual key. Nothing is cached, so a changed keymap shows in
 * the next call.
 */
#include "platform/window/KeyboardLayout.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <iterator>

#include "platform/window/GtkRuntime.h"
#include "platform/window/KeyMap.h"

namespace Platform::window {

namespace {

const char* usLabel(uint32_t vk) {
    switch (vk) {
    case 0xBA: return ";";
    case 0xBB: return "=";
    case 0xBC: return ",";
    case 0xBD: return "-";
    case 0xBE: return ".";
    case 0xBF: return "/";
    case 0xC0: return "`";
    case 0xDB: return "[";
    case 0xDC: return "\\";
    case 0xDD: return "]";
    case 0xDE: return "'";
    default: return "";
    }
}

// The symbol on the first key whose unshifted meaning is the virtual key.
std::string reported(uint32_t vk) {
    if (!gtk::ensure()) return {};
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    if (keymap == nullptr) return {};
    // X keycodes lie between 8 and 255.
    for (guint keycode = 8; keycode < 256; ++keycode) {
        GdkKeymapKey* keys = nullptr;
        guint* keyvals = nullptr;
        gint count = 0;
        if (!gdk_keymap_get_entries_for_keycode(keymap, keycode, &keys, &keyvals, &count)) continue;
        std::string label;
        for (gint i = 0; i < count && label.empty(); ++i) {
            // Only the first layout's unshifted level counts; otherwise a shifted character could
            // become the label.
            if (keys[i].group != 0 || keys[i].level != 0) continue;
            if (KeyMap::virtualKeyFromKeyval(keyvals[i]) != vk) continue;
            const gunichar c = gdk_keyval_to_unicode(keyvals[i]);
            if (c == 0) continue;
            char text[8] = {};
            const gint length = g_unichar_to_utf8(c, text);
            // g_unichar_to_utf8 writes no terminating zero, so the length has to be passed along.
            label.assign(text, static_cast<size_t>(length));
        }
        // The caller owns both arrays, so they are freed before the return below as well as before
        // the next keycode.
        g_free(keys);
        g_free(keyvals);
        if (!label.empty()) return label;
    }
    return {};
}

}  // namespace

std::string KeyboardLayout::keyLabel(uint32_t vk) {
    if (std::find(std::begin(kPunctuationKeys), std::end(kPunctuationKeys), vk) == std::end(kPunctuationKeys))
        return {};
    // If the first match for 0xC0 is an unshifted @, the label is "@"; with no match it is the
    // backquote.
    std::string label = reported(vk);
    return label.empty() ? std::string(usLabel(vk)) : label;
}

}  // namespace Platform::window
