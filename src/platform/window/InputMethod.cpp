/*
 * Joins GTK's input method contexts to the layer's message queue. The context's signals update a
 * window's ImeData and post start, composition and end messages. Committed text waits under a
 * serial until its message is dispatched; dispatching then moves it to where compositionResult
 * reads it. Keys pass through filterKey, which tells a key's plain character from text the input
 * method made. create comes first for a window and destroy last; for a window without an entry the
 * other calls do nothing or report failure.
 */
#include "platform/window/InputMethod.h"
#include "platform/window/MessageQueue.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/window/ThreadQueue.h"
#include "platform/window/WindowData.h"

namespace Platform::window {
namespace {

// Held by unique_ptr so that its address stays fixed: the signal handlers keep a raw pointer to it
// while the table grows and rehashes.
struct ImeData {
    WindowHandle window = nullptr;
    // One reference is owned here and released in destroy.
    GtkIMContext* context = nullptr;  // none without a display
    // While false, keys and focus changes bypass the input method; focusIn is still tracked, so
    // that switching it on again can restore the focus.
    bool associated = true;
    bool focusIn = false;
    bool composing = false;
    // While a key is offered: what the input method committed for it.
    bool inFilter = false;
    // UTF-8, joined from all commits made during one filterKey call.
    std::string filterCommit;
    // Committed texts waiting for their composition messages, by serial.
    std::deque<std::pair<uintptr_t, std::u16string>> results;
    // Starts at 1 because messages about the text being composed carry 0.
    uintptr_t nextSerial = 1;
    // The result belonging to the message now being dispatched; the window's next message empties
    // it.
    std::u16string current;
    std::u16string preedit;
    int32_t preeditCursor = 0;  // in UTF-16 units of preedit
    Point caret;
    Rect area;
    std::string fontFamily;
    int32_t fontHeight = 0;
};

std::unordered_map<WindowHandle, std::unique_ptr<ImeData>>& table() {
    static std::unordered_map<WindowHandle, std::unique_ptr<ImeData>> map;
    return map;
}

// Messages of every thread are dispatched through the layer; only windows
// with widgets (made on the UI thread) have an input method.
std::mutex& tableLock() {
    static std::mutex lock;
    return lock;
}

// The lock covers the lookup only. The pointer returned stays good until destroy is called for the
// window, so it must not be kept beyond that.
ImeData* find(WindowHandle w) {
    std::lock_guard lock(tableLock());
    const auto it = table().find(w);
    return it != table().end() ? it->second.get() : nullptr;
}

// Null and invalid UTF-8 both give an empty string; the count leaves out the closing zero.
std::u16string toUtf16(const char* text) {
    std::u16string out;
    if (text == nullptr) return out;
    glong count = 0;
    gunichar2* units = g_utf8_to_utf16(text, -1, nullptr, &count, nullptr);
    if (units != nullptr) out.assign(reinterpret_cast<const char16_t*>(units), size_t(count));
    g_free(units);
    return out;
}

// For a window that is gone or has no queue the message is dropped, while the changes made to d
// stay.
void post(ImeData& d, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!WindowData::isLive(d.window) || d.window->queue == nullptr) return;
    d.window->queue->pushInput(timedMessage(d.window, message, wParam, lParam));
}

// Does nothing while a composition runs, so preedit-start, preedit-changed and a commit may each
// call it and the window still gets one start message.
void startComposition(ImeData& d) {
    if (d.composing) return;
    d.composing = true;
    post(d, kWmImeStartComposition, 0, 0);
}

// The composed text is cleared at once, not when the end message is dispatched.
void endComposition(ImeData& d) {
    if (!d.composing) return;
    d.composing = false;
    d.preedit.clear();
    d.preeditCursor = 0;
    post(d, kWmImeEndComposition, 0, 0);
}

// Text committed outside a composition gets one of its own: start, result with its serial, end.
// Inside a running one only the result is posted, and the end is left to the input method.
void queueResult(ImeData& d, const std::u16string& text) {
    if (text.empty()) return;
    const bool standalone = !d.composing;
    startComposition(d);
    const uintptr_t serial = d.nextSerial++;
    // Stored before the message is posted, as the message carries only the serial.
    d.results.emplace_back(serial, text);
    post(d, kWmImeComposition, serial, kGcsResultStr);
    if (standalone) endComposition(d);
}

// A commit that comes outside filterKey, or during a composition, is queued right away.
void onCommit(GtkIMContext*, const gchar* text, gpointer data) {
    auto& d = *static_cast<ImeData*>(data);
    if (d.inFilter && !d.composing) {
        // Maybe the key's plain character: the key decides once it is filtered.
        d.filterCommit += text != nullptr ? text : "";
        return;
    }
    queueResult(d, toUtf16(text));
}

void onPreeditStart(GtkIMContext*, gpointer data) { startComposition(*static_cast<ImeData*>(data)); }

void onPreeditChanged(GtkIMContext* context, gpointer data) {
    auto& d = *static_cast<ImeData*>(data);
    gchar* text = nullptr;
    gint cursor = 0;
    gtk_im_context_get_preedit_string(context, &text, nullptr, &cursor);
    d.preedit = toUtf16(text);
    // The cursor counts characters; the window counts UTF-16 units.
    const glong characters = text != nullptr ? g_utf8_strlen(text, -1) : 0;
    // Clamped so that the step to the cursor can't run past the text. With "a", an emoji and "b"
    // and the cursor at 2, the part before it is 5 bytes and becomes 3 UTF-16 units, since the
    // emoji takes two.
    const glong before = std::clamp<glong>(cursor, 0, characters);
    const gchar* end = text != nullptr ? g_utf8_offset_to_pointer(text, before) : nullptr;
    d.preeditCursor = end != nullptr ? int32_t(toUtf16(std::string(text, size_t(end - text)).c_str()).size()) : 0;
    g_free(text);
    // Without this an empty text would open a composition with nothing in it. Inside a running one
    // it is still posted, so that the window can remove what it showed.
    if (d.preedit.empty() && !d.composing) return;
    startComposition(d);
    // The message carries no text; compositionText gives the newest state, which may be later than
    // this message.
    post(d, kWmImeComposition, 0, kGcsCompStr);
}

void onPreeditEnd(GtkIMContext*, gpointer data) { endComposition(*static_cast<ImeData*>(data)); }

// FALSE tells the input method that no text around the caret is offered.
gboolean onRetrieveSurrounding(GtkIMContext*, gpointer) { return FALSE; }

void applyCursorLocation(ImeData& d) {
    if (d.context == nullptr) return;
    // The height is the font's without its sign, at least 1: -16 gives 16 and 0 gives 1. The
    // position is relative to the client window set in realized.
    GdkRectangle r{d.caret.x, d.caret.y, 1, std::max(d.fontHeight < 0 ? -d.fontHeight : d.fontHeight, 1)};
    gtk_im_context_set_cursor_location(d.context, &r);
}

}  // namespace

// Popups and windows without a drawing area get no entry. w must not be null.
void InputMethod::create(WindowHandle w) {
    if (w->area == nullptr || w->popup) return;
    setDispatchObserver(&InputMethod::dispatching);
    auto data = std::make_unique<ImeData>();
    data->window = w;
    {
        data->context = gtk_im_multicontext_new();
        // The window shows the text being composed in the field, where the caret is.
        gtk_im_context_set_use_preedit(data->context, TRUE);
        // The raw pointer stays valid when data moves into the table below; destroy disconnects
        // the handlers before it is freed.
        g_signal_connect(data->context, "commit", G_CALLBACK(onCommit), data.get());
        g_signal_connect(data->context, "preedit-start", G_CALLBACK(onPreeditStart), data.get());
        g_signal_connect(data->context, "preedit-changed", G_CALLBACK(onPreeditChanged), data.get());
        g_signal_connect(data->context, "preedit-end", G_CALLBACK(onPreeditEnd), data.get());
        g_signal_connect(data->context, "retrieve-surrounding", G_CALLBACK(onRetrieveSurrounding), data.get());
    }
    std::lock_guard lock(tableLock());
    // One create per destroy: a second entry would free the first while its context still points
    // to it.
    table()[w] = std::move(data);
}

// The entry is taken out under the lock, but GTK is called after its release: the lock is not
// recursive, and a call coming back into find would hang.
void InputMethod::destroy(WindowHandle w) {
    std::unique_ptr<ImeData> gone;
    {
        std::lock_guard lock(tableLock());
        const auto it = table().find(w);
        if (it == table().end()) return;
        gone = std::move(it->second);
        table().erase(it);
    }
    if (gone->context != nullptr) {
        // Must come first, so that the two calls below can't run handlers on data about to go.
        g_signal_handlers_disconnect_by_data(gone->context, gone.get());
        gtk_im_context_set_client_window(gone->context, nullptr);
        g_object_unref(gone->context);
    }
}

void InputMethod::realized(WindowHandle w) {
    ImeData* d = find(w);
    if (d == nullptr || d->context == nullptr || w->area == nullptr) return;
    // The area has a GDK window only once it is realized, so create can't do this.
    gtk_im_context_set_client_window(d->context, gtk_widget_get_window(w->area));
}

void InputMethod::focusChanged(WindowHandle w, bool in) {
    ImeData* d = find(w);
    if (d == nullptr) return;
    // Noted before the early return, because associateInputContext needs it later.
    d->focusIn = in;
    if (d->context == nullptr || !d->associated) return;
    if (in)
        gtk_im_context_focus_in(d->context);
    else
        gtk_im_context_focus_out(d->context);
}

// True means the input method took the key. False leaves it to the caller, with its character when
// one was committed and 0 otherwise.
bool InputMethod::filterKey(WindowHandle w, GdkEventKey* event, char32_t& character) {
    character = 0;
    ImeData* d = find(w);
    if (d == nullptr || d->context == nullptr || !d->associated) return false;
    d->inFilter = true;
    d->filterCommit.clear();
    const bool taken = gtk_im_context_filter_keypress(d->context, event) != FALSE;
    d->inFilter = false;
    const std::string committed = std::exchange(d->filterCommit, std::string());
    if (!taken) return false;
    // One character for a press outside a composition is the key's own character.
    if (event->type == GDK_KEY_PRESS && !d->composing && g_utf8_strlen(committed.c_str(), -1) == 1) {
        character = g_utf8_get_char(committed.c_str());
        return false;
    }
    // Text committed during a composition was already queued by onCommit; committed is then empty
    // and this adds nothing.
    queueResult(*d, toUtf16(committed.c_str()));
    return true;
}

void InputMethod::dispatching(const Message& message) {
    if (message.window == nullptr) return;
    ImeData* d = find(message.window);
    if (d == nullptr) return;
    // Emptied for each message to the window, so a result can be read only while its own message
    // is handled.
    d->current.clear();
    if (message.message != kWmImeComposition || (message.lParam & kGcsResultStr) == 0) return;
    while (!d->results.empty() && d->results.front().first < message.wParam) d->results.pop_front();
    // Serials rise in posting order, so lower ones belong to messages that did not arrive. With 3,
    // 4 and 5 waiting and 5 dispatched, 3 and 4 are dropped and 5 becomes current. An unknown
    // serial leaves current empty.
    if (!d->results.empty() && d->results.front().first == message.wParam) {
        d->current = std::move(d->results.front().second);
        d->results.pop_front();
    }
}

// False means the window is gone or has no input method; asking for the present state succeeds
// without effect.
bool associateInputContext(WindowHandle w, bool on) {
    if (!WindowData::isLive(w)) return false;
    ImeData* d = find(w);
    if (d == nullptr) return false;
    if (d->associated == on) return true;
    d->associated = on;
    if (d->context == nullptr) return true;
    if (on) {
        if (d->focusIn) gtk_im_context_focus_in(d->context);
        applyCursorLocation(*d);
    } else {
        // What was being composed is dropped, as when the context is taken away.
        gtk_im_context_reset(d->context);
        gtk_im_context_focus_out(d->context);
        // Comes last for a context that did not report the end itself on the reset; otherwise it
        // does nothing.
        endComposition(*d);
    }
    return true;
}

bool isInputContextAssociated(WindowHandle w) {
    const ImeData* d = find(w);
    return d != nullptr && d->associated;
}

// A copy, so it can be read more than once while the message is handled.
std::u16string compositionResult(WindowHandle w) {
    const ImeData* d = find(w);
    return d != nullptr ? d->current : std::u16string();
}

std::u16string compositionText(WindowHandle w) {
    const ImeData* d = find(w);
    return d != nullptr ? d->preedit : std::u16string();
}

int32_t compositionCursor(WindowHandle w) {
    const ImeData* d = find(w);
    return d != nullptr ? d->preeditCursor : 0;
}

// Only the caret reaches the input method; the area is kept for getCompositionWindow.
bool setCompositionWindow(WindowHandle w, const Point& caret, const Rect& area) {
    ImeData* d = find(w);
    if (d == nullptr) return false;
    d->caret = caret;
    d->area = area;
    applyCursorLocation(*d);
    return true;
}

// The height sets the size of the cursor rectangle; the family is just kept for
// getCompositionFont.
bool setCompositionFont(WindowHandle w, const std::string& family, int32_t height) {
    ImeData* d = find(w);
    if (d == nullptr) return false;
    d->fontFamily = family;
    d->fontHeight = height;
    applyCursorLocation(*d);
    return true;
}

// On false the caller's values are left untouched.
bool getCompositionWindow(WindowHandle w, Point& caret, Rect& area) {
    const ImeData* d = find(w);
    if (d == nullptr) return false;
    caret = d->caret;
    area = d->area;
    return true;
}

bool getCompositionFont(WindowHandle w, std::string& family, int32_t& height) {
    const ImeData* d = find(w);
    if (d == nullptr) return false;
    family = d->fontFamily;
    height = d->fontHeight;
    return true;
}

// The GtkIMContext itself, lent without a reference of its own and valid until destroy.
void* inputContextOf(WindowHandle w) {
    const ImeData* d = find(w);
    return d != nullptr ? d->context : nullptr;
}

}  // namespace Platform::window
