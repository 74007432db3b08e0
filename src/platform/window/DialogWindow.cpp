/*
 * Runs a modal dialog whose controls are described by specs and whose behaviour lives in a
 * handler. Control state is held in the dialog's own records, and GTK widgets are a layer on top
 * that may be absent: when a hook is set, the same methods work on the records alone. Signals from
 * the widgets, and the calls a hook makes, end in send, which passes an id and a code to the
 * handler. The handler calls end, which lets run leave its message loop, remove the widgets and
 * return the code. An exception from the handler is stored on the way and thrown again from run.
 */
#include "platform/window/DialogWindow.h"

#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <utility>

#include "platform/os/ThreadSafety.h"
#include "platform/window/GtkRuntime.h"
#include "platform/window/InputHooks.h"
#include "platform/window/KeyMap.h"
#include "platform/window/MessageBox.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/ModalDialog.h"
#include "platform/window/ModalLoop.h"
#include "platform/window/WindowData.h"

namespace Platform::window {

namespace {
os::Mutex g_hookMutex;
DialogWindow::Hook g_hook GUARDED_BY(g_hookMutex);

// The quoted family for a style sheet: quotes and back slashes dropped.
std::string cssFamily(const std::string& family) {
    // Semicolons and braces go too, so the name cannot end its declaration or its block: a family
    // A"B;C becomes ABC and stays one quoted name.
    std::string out;
    for (char c : family)
        if (c != '"' && c != '\\' && c != ';' && c != '}' && c != '{') out += c;
    return out;
}
}  // namespace

// One control's record, kept whether or not a widget exists. Signal handlers hold its address as
// their data, so it must stay in place and outlive its widget. For an edit field spec.text is the
// current text, not just the first one; for a drop list the text comes from choices and selection.
struct DialogWindow::Control {
    DialogControlSpec spec;
    std::vector<std::string> choices;
    int32_t selection = -1;
    GtkWidget* widget = nullptr;
    GtkWidget* entry = nullptr;  // the typed field of an edit or an edit combo
    gulong changed = 0;          // the field's or the drop list's change handler
    DialogWindow* dialog = nullptr;
    // List views.
    std::vector<DialogListColumn> columns;
    std::vector<DialogListLine> lines;
    int32_t top = 0;
    bool pressed = false;  // a button went down over the lines and is not up yet
};

struct DialogWindow::Gtk {
    GtkWidget* window = nullptr;
    GtkWidget* fixed = nullptr;
    GtkCssProvider* css = nullptr;
    // Destroying the window destroys the widgets inside it, so they need no clean-up of their own.
    ~Gtk() {
        if (window != nullptr) gtk_widget_destroy(window);
        if (css != nullptr) g_object_unref(css);
    }
    // A provider added this way applies to that one widget and not to its children, which is why
    // createControl calls this for the widget, its entry and the parts of a combo. Before the
    // first setFont there is no provider and the call does nothing.
    void style(GtkWidget* widget) const {
        if (css != nullptr)
            gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(css),
                                           GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
};

// The GTK signals of the dialog's widgets.
struct DialogSignals {
    static void fieldChanged(GtkEditable* editable, gpointer data) {
        auto* control = static_cast<DialogWindow::Control*>(data);
        // The record is brought up to date before the command goes out, so a handler that calls
        // text() sees what was just typed.
        control->spec.text = gtk_entry_get_text(GTK_ENTRY(editable));
        control->dialog->send(control->spec.id, kDialogEditUpdate);
    }
    static void dropChanged(GtkComboBox* combo, gpointer data) {
        auto* control = static_cast<DialogWindow::Control*>(data);
        control->selection = gtk_combo_box_get_active(combo);
        control->dialog->send(control->spec.id, kDialogSelectionChange);
    }
    static void activated(GtkEntry*, gpointer data) {
        static_cast<DialogWindow::Control*>(data)->dialog->send(kDialogIdOk, kDialogClicked);
    }
    static void clicked(GtkButton*, gpointer data) {
        auto* control = static_cast<DialogWindow::Control*>(data);
        control->dialog->send(control->spec.id, kDialogClicked);
    }
    static gboolean focusIn(GtkWidget*, GdkEvent*, gpointer data) {
        auto* control = static_cast<DialogWindow::Control*>(data);
        // Stored before the command, so that keyPress and the handler work with the new focus.
        // FALSE lets GTK go on with its own focus handling.
        control->dialog->focused_ = control->spec.id;
        control->dialog->send(control->spec.id, kDialogSetFocus);
        return FALSE;
    }
    static gboolean focusOut(GtkWidget*, GdkEvent*, gpointer data) {
        auto* control = static_cast<DialogWindow::Control*>(data);
        control->dialog->send(control->spec.id, kDialogKillFocus);
        return FALSE;
    }
    static gboolean captureKey(GtkWidget*, GdkEventKey* event, gpointer data) {
        auto* control = static_cast<DialogWindow::Control*>(data);
        DialogWindow::Key key;
        // The lower-case key value is tried first, so that Shift with a letter gives the same
        // virtual key as the letter alone; Shift itself is reported in the flag. The value as it
        // came is the second try, for keys whose lower-case form maps to nothing.
        key.virtualKey = KeyMap::virtualKeyFromKeyval(gdk_keyval_to_lower(event->keyval));
        if (key.virtualKey == 0) key.virtualKey = KeyMap::virtualKeyFromKeyval(event->keyval);
        key.ctrl = (event->state & GDK_CONTROL_MASK) != 0;
        key.shift = (event->state & GDK_SHIFT_MASK) != 0;
        key.alt = (event->state & GDK_MOD1_MASK) != 0;
        control->dialog->pressKey(control->spec.id, key);
        return TRUE;  // nothing is typed, no binding runs
    }
    static gboolean swallow(GtkWidget*, GdkEvent*, gpointer) { return TRUE; }
    // The cue of an empty field, greyed, also while it has the focus.
    static gboolean cueDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
        auto* control = static_cast<DialogWindow::Control*>(data);
        // Once the field has any text the cue is left out, and the entry's own drawing stands.
        if (gtk_entry_get_text_length(GTK_ENTRY(widget)) != 0) return FALSE;
        PangoLayout* layout = gtk_widget_create_pango_layout(widget, control->spec.cue.c_str());
        int x = 0, y = 0;
        gtk_entry_get_layout_offsets(GTK_ENTRY(widget), &x, &y);
        int width = 0, height = 0;
        pango_layout_get_pixel_size(layout, &width, &height);
        GtkAllocation a;
        gtk_widget_get_allocation(widget, &a);
        cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
        cairo_move_to(cr, x + 2, (a.height - height) / 2.0);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
        return FALSE;
    }
    static gboolean swallowRightButton(GtkWidget*, GdkEventButton* event, gpointer) { return event->button == 3; }

    // List views draw themselves: a header, then the lines from the first shown.
    static gboolean listDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
        auto* c = static_cast<DialogWindow::Control*>(data);
        DialogWindow& d = *c->dialog;
        const int32_t line = d.listLineHeight();
        const int width = gtk_widget_get_allocated_width(widget);
        const int height = gtk_widget_get_allocated_height(widget);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        PangoFontDescription* font = pango_font_description_new();
        pango_font_description_set_family(font, d.fontFamily_.empty() ? "Sans" : d.fontFamily_.c_str());
        pango_font_description_set_absolute_size(font, (d.fontHeight_ > 0 ? d.fontHeight_ : 13) * double(PANGO_SCALE));
        pango_layout_set_font_description(layout, font);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        // Draws one line of text in a cell with 4 pixels free on either side: a column 100 wide
        // gives the text 92, starting at x + 4. The floor of 1 keeps narrow columns from passing a
        // negative width, which Pango reads as no limit and so no ellipsis.
        auto text = [&](const std::string& s, int32_t x, int32_t y, int32_t w) {
            pango_layout_set_text(layout, s.c_str(), -1);
            pango_layout_set_width(layout, std::max(1, w - 8) * PANGO_SCALE);
            int tw = 0, th = 0;
            pango_layout_get_pixel_size(layout, &tw, &th);
            cairo_move_to(cr, x + 4, y + (line - th) / 2);
            pango_cairo_show_layout(cr, layout);
        };
        // Header.
        cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
        cairo_rectangle(cr, 0, 0, width, line);
        cairo_fill(cr);
        int32_t x = 0;
        for (const auto& column : c->columns) {
            cairo_set_source_rgb(cr, 0, 0, 0);
            text(column.header, x, 0, column.width);
            cairo_set_source_rgb(cr, 0.7, 0.7, 0.7);
            cairo_rectangle(cr, x + column.width - 0.5, 0, 1, line);
            cairo_fill(cr);
            x += column.width;
        }
        const int32_t selected = c->selection;
        // The first line starts one line height down, below the header. The loop stops at the
        // bottom edge, so a last line that fits in part is still drawn.
        for (int32_t n = c->top, y = line; n < int32_t(c->lines.size()) && y < height; ++n, y += line) {
            const DialogListLine& l = c->lines[size_t(n)];
            if (n == selected) {
                cairo_set_source_rgb(cr, 0.80, 0.88, 1.0);
                // By now x is the sum of the column widths, so the highlight ends with the last
                // column and not at the edge of the list.
                cairo_rectangle(cr, 0, y, x, line);
                cairo_fill(cr);
            }
            int32_t cx = 0;
            for (size_t col = 0; col < c->columns.size(); ++col) {
                int32_t left = cx;
                if (col == 0 && c->spec.checkBoxes) {
                    // The box leaves 4 pixels around it: a line height of 20 gives a box of 12.
                    // The half-pixel offsets put the one-pixel outline on whole pixels.
                    const int32_t box = line - 8;
                    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
                    cairo_rectangle(cr, cx + 4.5, y + 4.5, box - 1, box - 1);
                    cairo_set_line_width(cr, 1);
                    cairo_stroke(cr);
                    if (l.checked) {
                        cairo_move_to(cr, cx + 4 + box * 0.2, y + 4 + box * 0.5);
                        cairo_line_to(cr, cx + 4 + box * 0.45, y + 4 + box * 0.75);
                        cairo_line_to(cr, cx + 4 + box * 0.8, y + 4 + box * 0.25);
                        cairo_set_line_width(cr, 2);
                        cairo_stroke(cr);
                    }
                    // The check box takes a square as wide as the line is high, and the cell's
                    // text starts after it with that much less width. hit uses the same square to
                    // tell a click on the box.
                    left += line;
                }
                cairo_set_source_rgb(cr, 0, 0, 0);
                // A line may have fewer cells than there are columns; the rest stay blank.
                if (col < l.cells.size()) text(l.cells[col], left, y, c->columns[col].width - (left - cx));
                cx += c->columns[col].width;
            }
            // Grid lines.
            cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
            cairo_rectangle(cr, 0, y + line - 1, x, 1);
            cairo_fill(cr);
        }
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        for (int32_t cx = 0; const auto& column : c->columns) {
            cx += column.width;
            cairo_rectangle(cr, cx - 0.5, line, 1, height - line);
            cairo_fill(cr);
        }
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_set_line_width(cr, 1);
        cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
        cairo_stroke(cr);
        pango_font_description_free(font);
        g_object_unref(layout);
        return TRUE;
    }
    static DialogListEvent hit(const DialogWindow::Control& c, int32_t lineHeight, double px, double py) {
        DialogListEvent e;
        const int32_t height = c.spec.height;
        if (py < lineHeight) {
            e.outside = -1;
            if (py >= 0) e.column = columnAt(c, px);
            return e;
        }
        if (py >= height) e.outside = 1;
        const int32_t line = c.top + int32_t((py - lineHeight) / lineHeight);
        if (e.outside == 0 && line >= 0 && line < int32_t(c.lines.size())) {
            e.column = columnAt(c, px);
            if (e.column >= 0) {
                e.line = line;
                // Compares with the line height because that is the width listDraw sets aside for
                // the box.
                e.onCheck = c.spec.checkBoxes && e.column == 0 && px < lineHeight;
            }
        }
        return e;
    }
    // Each column owns its left edge but not its right one: with widths 50 and 30, x = 50 is
    // column 1 and x = 80 is past the end and gives -1.
    static int32_t columnAt(const DialogWindow::Control& c, double px) {
        int32_t x = 0;
        for (size_t i = 0; i < c.columns.size(); ++i) {
            if (px >= x && px < x + c.columns[i].width) return int32_t(i);
            x += c.columns[i].width;
        }
        return -1;
    }
    static gboolean listButton(GtkWidget*, GdkEventButton* event, gpointer data) {
        auto* c = static_cast<DialogWindow::Control*>(data);
        // GTK sends double and triple clicks as extra events beside the ordinary presses. They are
        // dropped here, so a double click reaches the handler as two downs and two ups.
        if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return TRUE;
        const bool down = event->type == GDK_BUTTON_PRESS;
        DialogListEvent e = hit(*c, c->dialog->listLineHeight(), event->x, event->y);
        // A press on the header never starts a drag: a left press over a column becomes
        // HeaderClick, anything else is swallowed. Just presses are caught here, so a button
        // released over the header after a drag still goes on below and is reported as an up.
        if (down && event->y >= 0 && event->y < c->dialog->listLineHeight()) {
            if (event->button == 1 && e.column >= 0) {
                e.kind = DialogListEvent::HeaderClick;
                c->dialog->listMouse(c->spec.id, e);
            }
            return TRUE;
        }
        if (event->button == 1)
            e.kind = down ? DialogListEvent::LeftDown : DialogListEvent::LeftUp;
        else if (event->button == 3)
            e.kind = down ? DialogListEvent::RightDown : DialogListEvent::RightUp;
        else
            return TRUE;
        c->pressed = down;
        c->dialog->listMouse(c->spec.id, e);
        return TRUE;
    }
    static gboolean listMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
        auto* c = static_cast<DialogWindow::Control*>(data);
        DialogListEvent e = hit(*c, c->dialog->listLineHeight(), event->x, event->y);
        // With no button down, moves over the header or beyond the list are not reported. During a
        // drag they are, with outside set, so the handler can follow the pointer past the first or
        // last line.
        if (!c->pressed && e.outside != 0) return TRUE;
        e.kind = DialogListEvent::Move;
        c->dialog->listMouse(c->spec.id, e);
        return TRUE;
    }
    static gboolean listScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
        auto* c = static_cast<DialogWindow::Control*>(data);
        // A wheel step moves three lines. Smooth scrolling uses the sign of delta_y alone, so a
        // small and a large movement both count as one step, and a purely sideways one scrolls by
        // 0.
        if (event->direction == GDK_SCROLL_UP)
            c->dialog->scrollList(c->spec.id, -3);
        else if (event->direction == GDK_SCROLL_DOWN)
            c->dialog->scrollList(c->spec.id, 3);
        else if (event->direction == GDK_SCROLL_SMOOTH)
            c->dialog->scrollList(c->spec.id, event->delta_y > 0 ? 3 : event->delta_y < 0 ? -3 : 0);
        return TRUE;
    }
    // Runs before the entry inserts the text, so stopping the signal keeps the whole insertion
    // out: pasting 12a adds nothing, not 12. A negative length means the text ends with a NUL.
    static void digitsOnly(GtkEditable* editable, const gchar* text, gint length, gint*, gpointer) {
        const size_t n = length < 0 ? std::char_traits<char>::length(text) : static_cast<size_t>(length);
        for (size_t i = 0; i < n; ++i)
            if (text[i] < '0' || text[i] > '9') {
                g_signal_stop_emission_by_name(editable, "insert-text");
                gtk_widget_error_bell(GTK_WIDGET(editable));
                return;
            }
    }
    // Connected on the window, this sees a key before the window hands it to the focused widget.
    // FALSE lets the key go on to that widget, TRUE ends it here.
    static gboolean keyPress(GtkWidget* window, GdkEventKey* event, gpointer data) {
        if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter || event->keyval == GDK_KEY_ISO_Enter)
            return enter(GTK_WINDOW(window), *static_cast<DialogWindow*>(data));
        if (event->keyval != GDK_KEY_Escape) return FALSE;
        auto* dialog = static_cast<DialogWindow*>(data);
        // A key-capturing field takes Escape as a key.
        if (const auto* c = dialog->find(dialog->focused_);
            c != nullptr && c->spec.keyCapture && c->entry != nullptr && gtk_widget_has_focus(c->entry))
            return FALSE;
        dialog->send(kDialogIdCancel, kDialogClicked);
        return TRUE;
    }
    // Enter accepts the dialog wherever the focus is. A field takes it
    // itself (its input method first, then its activation sends the same
    // command); a focused push button is pressed as a click would press it.
    static gboolean enter(GtkWindow* window, DialogWindow& dialog) {
        GtkWidget* focus = gtk_window_get_focus(window);
        for (const auto& c : dialog.controls_) {
            // With nothing focused no control can claim the key, and the dialog is accepted.
            if (focus == nullptr) break;
            if (c->entry == focus) return FALSE;
            if (c->spec.kind == DialogControlKind::Button && c->widget == focus) return FALSE;
        }
        dialog.send(kDialogIdOk, kDialogClicked);
        return TRUE;
    }
    static gboolean deleted(GtkWidget*, GdkEvent*, gpointer data) {
        // Closing from the window frame is treated as Cancel, so the handler decides whether the
        // dialog ends.
        static_cast<DialogWindow*>(data)->send(kDialogIdCancel, kDialogClicked);
        return TRUE;  // the dialog goes when the handler ends it
    }
};

DialogWindow::DialogWindow(WindowHandle owner, std::string caption, DialogHandler& handler)
    : owner_(owner), caption_(std::move(caption)), handler_(handler) {}

DialogWindow::~DialogWindow() {
    // The widgets go before the controls their signals point to.
    gtk_.reset();
}

// Swaps under the lock and returns the hook that was set before, so a caller can put it back
// later. An empty hook turns hooking off. A dialog already in run keeps the copy it took at its
// start.
DialogWindow::Hook DialogWindow::setHook(Hook hook) {
    os::MutexLock lock(g_hookMutex);
    std::swap(g_hook, hook);
    return hook;
}

// Tells whether the dialog has GTK widgets, not whether the window is visible: it is already true
// while initDialog runs, and stays false for a hooked dialog.
bool DialogWindow::shown() const { return gtk_ != nullptr; }

// Opens the dialog and returns the code given to end. With a dialog hook, or a message box hook
// standing in for one, no window is made: initDialog fills the records, the hook acts on them, and
// the dialog is closed if the hook left it open. Otherwise the window is built, initDialog creates
// the controls in it, and messages are pumped until end is called. Without a hook and without a
// display it returns 0 and initDialog is not called.
int DialogWindow::run(WindowHandle owner, const std::string& caption, DialogHandler& handler) {
    Hook hook;
    {
        os::MutexLock lock(g_hookMutex);
        // Copied so that the hook runs without the mutex held; it may then call setHook or open
        // another dialog itself.
        hook = g_hook;
    }
    if (!WindowData::isLive(owner)) owner = nullptr;
    enterModal();
    DialogWindow dialog(owner, caption, handler);
    if (!hook) {
        if (MessageBoxHook boxes = messageBoxHook())
            hook = [boxes](DialogWindow& shown) {
                const int answer =
                    boxes(MessageBoxRequest{shown.owner(), shown.caption(), shown.caption(), kMbOkCancel});
                // Any other answer presses nothing. The dialog is then still open, and the code
                // after the hook sends Cancel.
                if (answer != kIdOk) return;
                // An accepted box presses the first button marked as default, in the order the
                // controls were created. Without such a button the OK command is sent.
                for (const auto& c : shown.controls_)
                    if (c->spec.kind == DialogControlKind::Button && c->spec.defaultButton) {
                        shown.press(c->spec.id);
                        return;
                    }
                shown.press(kDialogIdOk);
            };
    }
    if (hook) {
        try {
            handler.initDialog(dialog);
        } catch (...) {
            dialog.failure_ = std::current_exception();
            dialog.ended_ = true;
        }
        if (!dialog.ended_) hook(dialog);
        // A hook may return without ending the dialog. Cancel gives the handler its usual chance
        // to clean up and choose a code; if it still does not end the dialog, end(0) does. Once
        // ended_ is set, later steps are skipped, so the first result stands.
        if (!dialog.ended_) dialog.send(kDialogIdCancel, kDialogClicked);
        if (!dialog.ended_) dialog.end(0);
        if (dialog.failure_) std::rethrow_exception(dialog.failure_);
        return dialog.endCode_;
    }
    if (!gtk::ensure()) return 0;

    dialog.gtk_ = std::make_unique<Gtk>();
    Gtk& g = *dialog.gtk_;
    g.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(g.window), caption.c_str());
    gtk_window_set_type_hint(GTK_WINDOW(g.window), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_resizable(GTK_WINDOW(g.window), FALSE);
    gtk_window_set_modal(GTK_WINDOW(g.window), TRUE);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(g.window), TRUE);
    if (owner != nullptr && owner->toplevel != nullptr) {
        gtk_window_set_transient_for(GTK_WINDOW(g.window), GTK_WINDOW(owner->toplevel));
        gtk_window_set_destroy_with_parent(GTK_WINDOW(g.window), TRUE);
    }
    g.fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(g.window), g.fixed);
    // The signals keep the address of the local dialog, so the window must be gone before this
    // function returns.
    g_signal_connect(g.window, "key-press-event", G_CALLBACK(DialogSignals::keyPress), &dialog);
    g_signal_connect(g.window, "delete-event", G_CALLBACK(DialogSignals::deleted), &dialog);

    try {
        handler.initDialog(dialog);
    } catch (...) {
        // Ending here skips both the showing and the loop. The exception is thrown again at the
        // bottom, after the window has been removed.
        dialog.failure_ = std::current_exception();
        dialog.ended_ = true;
    }
    if (!dialog.ended_) {
        gtk_widget_show_all(g.window);
        // gtk_widget_show_all also shows controls created as hidden, so they are hidden again
        // before the window is presented.
        for (const auto& c : dialog.controls_)
            if (c->spec.hidden && c->widget != nullptr) gtk_widget_hide(c->widget);
        gtk_window_move(GTK_WINDOW(g.window), dialog.position_.x, dialog.position_.y);
        gtk_window_present(GTK_WINDOW(g.window));
        // focused_ is the first control that is not static text, unless initDialog chose another
        // with focus. An edit combo must focus its inner entry, not the box around it.
        if (const Control* first = dialog.find(dialog.focused_); first != nullptr && first->widget != nullptr)
            gtk_widget_grab_focus(first->entry != nullptr ? first->entry : first->widget);
    }
    const ModalLoop loop;
    while (!dialog.ended_) {
        Message msg;
        const int r = getMessage(msg, nullptr, 0, 0);
        if (r <= 0) {
            // A quit message was meant for the outer loop too. It is posted again with its code so
            // that loop also sees it, while this dialog ends with 0.
            if (r == 0) postQuitMessage(static_cast<int>(msg.wParam));
            dialog.ended_ = true;
            dialog.endCode_ = 0;
            break;
        }
        translateMessage(msg);
        dispatchMessage(msg);
    }
    // Must come before the reset, which frees the Gtk object that g refers to.
    passLateCloseToOwner(g.window);
    dialog.gtk_.reset();
    if (owner != nullptr && owner->toplevel != nullptr) gtk_window_present(GTK_WINDOW(owner->toplevel));
    if (dialog.failure_) std::rethrow_exception(dialog.failure_);
    return dialog.endCode_;
}

// The one way to the handler for commands. Callers are often GTK callbacks, and a C++ exception
// must not unwind through GTK's C frames, so it is caught here and kept for run. After a failure
// nothing more is sent. After a normal end commands still pass, so a handler can get a focus-out
// that comes from hiding the window.
void DialogWindow::send(int32_t id, int32_t code) {
    if (ended_ && failure_) return;
    try {
        handler_.command(*this, id, code);
    } catch (...) {
        // The first exception is the one run reports; one thrown by a nested command does not
        // replace it.
        if (!failure_) failure_ = std::current_exception();
        end(-1);
    }
}

// The first call sets the code and later ones do nothing. The window is merely hidden, because
// this is usually called from inside a signal of one of its widgets; run destroys it once the loop
// is left.
void DialogWindow::end(int32_t code) {
    if (ended_) return;
    // Set before hiding: hiding can emit focus-out, whose handler may call end again, and that
    // call must find the dialog already ended.
    ended_ = true;
    endCode_ = code;
    if (gtk_ != nullptr) {
        gtk_widget_hide(gtk_->window);
        (void)postMessage(nullptr, kWmNull, 0, 0);  // wakes the loop
    }
}

// Keeps the font for measureText and the list drawing, and with widgets also writes it as a style
// sheet. Call it before creating controls: createControl attaches the provider, and until the
// first call there is none to attach. Later calls reload the same provider, so widgets that
// already have it follow. An empty family or a height of 0 leaves that property out.
void DialogWindow::setFont(const std::string& family, int32_t pixelHeight) {
    fontFamily_ = family;
    fontHeight_ = pixelHeight;
    if (gtk_ == nullptr) return;
    std::string sheet = "* { ";
    if (!family.empty()) sheet += "font-family: \"" + cssFamily(family) + "\"; ";
    if (pixelHeight > 0) sheet += "font-size: " + std::to_string(pixelHeight) + "px; ";
    // The controls take the heights the dialog gives them.
    sheet +=
        "} entry, button, combobox button, combobox entry { min-height: 0; padding-top: 0; padding-bottom: 0; }"
        " button { padding-left: 4px; padding-right: 4px; }";
    if (gtk_->css == nullptr) gtk_->css = gtk_css_provider_new();
    (void)gtk_css_provider_load_from_data(gtk_->css, sheet.c_str(), -1, nullptr);
    gtk_->style(gtk_->window);
}

// Gives the logical size in pixels, width in x and height in y. It builds its own Pango context
// from the default font map and uses no widget, so layout code gets a result for a hooked dialog
// too.
Point DialogWindow::measureText(const std::string& text) const {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, fontFamily_.empty() ? "Sans" : fontFamily_.c_str());
    // An absolute size is in Pango units, 1024 to the pixel: a height of 13 becomes 13312. That
    // keeps the result independent of the screen's resolution.
    pango_font_description_set_absolute_size(font, (fontHeight_ > 0 ? fontHeight_ : 13) * double(PANGO_SCALE));
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.c_str(), -1);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    pango_font_description_free(font);
    g_object_unref(layout);
    g_object_unref(context);
    return {width, height};
}

void DialogWindow::setClientSize(int32_t width, int32_t height) {
    clientWidth_ = width;
    clientHeight_ = height;
    if (gtk_ != nullptr) {
        gtk_widget_set_size_request(gtk_->fixed, width, height);
        // GTK requires a window size above zero, hence the floor of 1. The stored client size
        // keeps the values as given.
        gtk_window_resize(GTK_WINDOW(gtk_->window), std::max(width, 1), std::max(height, 1));
    }
}

void DialogWindow::moveTo(Point screen) {
    // Remembered because run moves the window again just after showing it, and because
    // controlScreenRect counts from it when there are no widgets.
    position_ = screen;
    if (gtk_ != nullptr) gtk_window_move(GTK_WINDOW(gtk_->window), screen.x, screen.y);
}

// Adds the record first and then, if the dialog has a window, the widget for it. A hooked dialog
// stops after the record, so anything the handler or hook must be able to read belongs in the spec
// or Control and not just in the widget. Ids should differ: with two equal ids, find returns the
// one created first.
void DialogWindow::createControl(const DialogControlSpec& spec) {
    auto control = std::make_unique<Control>();
    control->spec = spec;
    control->dialog = this;
    // An id of 0 stands for no focus yet, so the first control that is not static text becomes the
    // starting focus.
    if (focused_ == 0 && spec.kind != DialogControlKind::Static) focused_ = spec.id;
    // The vector holds pointers to the records, so this address stays good for the signals when
    // more controls are added.
    Control* c = control.get();
    controls_.push_back(std::move(control));
    if (gtk_ == nullptr) return;

    GtkWidget* widget = nullptr;
    switch (spec.kind) {
    case DialogControlKind::Static: {
        widget = gtk_label_new(spec.text.c_str());
        gtk_label_set_xalign(GTK_LABEL(widget), 0.0f);
        gtk_label_set_yalign(GTK_LABEL(widget), spec.centreVertically ? 0.5f : 0.0f);
        gtk_label_set_ellipsize(GTK_LABEL(widget), PANGO_ELLIPSIZE_END);
        break;
    }
    case DialogControlKind::Edit:
        widget = gtk_entry_new();
        c->entry = widget;
        break;
    case DialogControlKind::EditCombo:
        widget = gtk_combo_box_text_new_with_entry();
        // The combo box is a container here; typing, focus and changes all belong to the entry
        // inside it.
        c->entry = gtk_bin_get_child(GTK_BIN(widget));
        break;
    case DialogControlKind::DropList:
        widget = gtk_combo_box_text_new();
        c->changed = g_signal_connect(widget, "changed", G_CALLBACK(DialogSignals::dropChanged), c);
        break;
    case DialogControlKind::Button:
        widget = gtk_button_new_with_label(spec.text.c_str());
        // A text wider than the button ends in an ellipsis instead of
        // widening the button over its neighbours.
        if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(widget)); label != nullptr && GTK_IS_LABEL(label))
            gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
        g_signal_connect(widget, "clicked", G_CALLBACK(DialogSignals::clicked), c);
        break;
    case DialogControlKind::ListView:
        widget = gtk_drawing_area_new();
        // A drawing area gets no button, motion or scroll events unless they are asked for.
        gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                          GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
        g_signal_connect(widget, "draw", G_CALLBACK(DialogSignals::listDraw), c);
        g_signal_connect(widget, "button-press-event", G_CALLBACK(DialogSignals::listButton), c);
        // Presses and releases share one handler, which tells them apart by the event type.
        g_signal_connect(widget, "button-release-event", G_CALLBACK(DialogSignals::listButton), c);
        g_signal_connect(widget, "motion-notify-event", G_CALLBACK(DialogSignals::listMotion), c);
        g_signal_connect(widget, "scroll-event", G_CALLBACK(DialogSignals::listScroll), c);
        break;
    }
    c->widget = widget;
    gtk_->style(widget);
    if (c->entry != nullptr) {
        gtk_->style(c->entry);
        // Set before the signals are connected, so the starting text sends no edit update and is
        // not checked by digitsOnly.
        gtk_entry_set_text(GTK_ENTRY(c->entry), spec.text.c_str());
        // An entry asks for room for many characters by default; one character lets the size from
        // the spec decide.
        gtk_entry_set_width_chars(GTK_ENTRY(c->entry), 1);
        if (spec.digitsOnly) {
            g_signal_connect(c->entry, "insert-text", G_CALLBACK(DialogSignals::digitsOnly), nullptr);
            gtk_entry_set_input_purpose(GTK_ENTRY(c->entry), GTK_INPUT_PURPOSE_DIGITS);
        }
        if (spec.noInputMethod) g_object_set(c->entry, "im-module", "gtk-im-context-simple", nullptr);
        // For an edit combo this is the entry's signal, not the box's. Picking a row writes its
        // text into the entry and so arrives as an ordinary edit update.
        c->changed = g_signal_connect(c->entry, "changed", G_CALLBACK(DialogSignals::fieldChanged), c);
        g_signal_connect(c->entry, "activate", G_CALLBACK(DialogSignals::activated), c);
        g_signal_connect(c->entry, "focus-in-event", G_CALLBACK(DialogSignals::focusIn), c);
        g_signal_connect(c->entry, "focus-out-event", G_CALLBACK(DialogSignals::focusOut), c);
        if (spec.keyCapture) {
            // These run before the entry's own handling, and by returning TRUE they keep it from
            // seeing the event. The right button is held back as well, since the entry's menu
            // could change the text.
            g_signal_connect(c->entry, "key-press-event", G_CALLBACK(DialogSignals::captureKey), c);
            g_signal_connect(c->entry, "key-release-event", G_CALLBACK(DialogSignals::swallow), nullptr);
            g_signal_connect(c->entry, "button-press-event", G_CALLBACK(DialogSignals::swallowRightButton), nullptr);
        }
        // Connected to run after the entry's own drawing, which would otherwise paint over the
        // cue.
        if (!spec.cue.empty()) g_signal_connect_after(c->entry, "draw", G_CALLBACK(DialogSignals::cueDraw), c);
    } else if (spec.kind != DialogControlKind::Static && spec.kind != DialogControlKind::ListView) {
        g_signal_connect(widget, "focus-in-event", G_CALLBACK(DialogSignals::focusIn), c);
    }
    if (spec.kind == DialogControlKind::DropList || spec.kind == DialogControlKind::EditCombo) {
        // A choice wider than the box ends in an ellipsis instead of widening
        // the box over its neighbours.
        GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(widget));
        for (GList* l = cells; l != nullptr; l = l->next)
            if (GTK_IS_CELL_RENDERER_TEXT(l->data)) g_object_set(l->data, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
        g_list_free(cells);
    }
    if (spec.kind == DialogControlKind::EditCombo) {
        // The drop-down button stays a small square beside the field.
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* l = children; l != nullptr; l = l->next) gtk_->style(GTK_WIDGET(l->data));
        g_list_free(children);
    }
    // The floor of 1 also keeps out negative sizes; GTK reads -1 as the widget's own natural size.
    gtk_widget_set_size_request(widget, std::max(spec.width, 1), std::max(spec.height, 1));
    gtk_fixed_put(GTK_FIXED(gtk_->fixed), widget, spec.x, spec.y);
    if (!spec.hidden) gtk_widget_show(widget);
}

void DialogWindow::moveControl(int32_t id, const Rect& client) {
    Control* c = find(id);
    if (c == nullptr) return;
    // The record is changed even without a widget, and for lists with one too: scrollList, hit and
    // listCellRect take the place and size from the spec. A rectangle from 10 to 110 gives a width
    // of 100.
    c->spec.x = client.left;
    c->spec.y = client.top;
    c->spec.width = client.right - client.left;
    c->spec.height = client.bottom - client.top;
    if (c->widget != nullptr && gtk_ != nullptr) {
        gtk_widget_set_size_request(c->widget, std::max(c->spec.width, 1), std::max(c->spec.height, 1));
        gtk_fixed_move(GTK_FIXED(gtk_->fixed), c->widget, c->spec.x, c->spec.y);
    }
}

void DialogWindow::showControl(int32_t id, bool visible) {
    Control* c = find(id);
    if (c == nullptr) return;
    // Kept in the record because run reads it after showing all widgets; a control hidden during
    // initDialog would otherwise appear.
    c->spec.hidden = !visible;
    if (c->widget == nullptr || gtk_ == nullptr) return;
    gtk_widget_set_visible(c->widget, visible);
    if (!visible) return;
    // A hidden widget kept no new size or place: give them again now it shows.
    gtk_widget_set_size_request(c->widget, std::max(c->spec.width, 1), std::max(c->spec.height, 1));
    gtk_fixed_move(GTK_FIXED(gtk_->fixed), c->widget, c->spec.x, c->spec.y);
    gtk_widget_queue_resize(c->widget);
}

namespace {
void redraw(GtkWidget* widget) {
    if (widget != nullptr) gtk_widget_queue_draw(widget);
}
}  // namespace

void DialogWindow::setListColumns(int32_t id, const std::vector<DialogListColumn>& columns) {
    Control* c = find(id);
    if (c == nullptr) return;
    c->columns = columns;
    redraw(c->widget);
}

void DialogWindow::setListLines(int32_t id, const std::vector<DialogListLine>& lines) {
    Control* c = find(id);
    if (c == nullptr) return;
    c->lines = lines;
    // A selection past the new end is dropped, and no command is sent. Scrolling by 0 then brings
    // the first shown line back into range: with top at 10 and just 4 lines left, it becomes 0.
    if (c->selection >= int32_t(lines.size())) c->selection = -1;
    scrollList(id, 0);
    redraw(c->widget);
}

// Replaces one line and leaves the selection and scroll position alone. An index outside the list
// is ignored; lines cannot be added this way.
void DialogWindow::setListLine(int32_t id, int32_t line, const DialogListLine& value) {
    Control* c = find(id);
    if (c == nullptr || line < 0 || line >= int32_t(c->lines.size())) return;
    c->lines[size_t(line)] = value;
    redraw(c->widget);
}

std::vector<DialogListLine> DialogWindow::listLines(int32_t id) const {
    const Control* c = find(id);
    return c != nullptr ? c->lines : std::vector<DialogListLine>{};
}

std::vector<DialogListColumn> DialogWindow::listColumns(int32_t id) const {
    const Control* c = find(id);
    return c != nullptr ? c->columns : std::vector<DialogListColumn>{};
}

// Selects a line, or none for -1 and for anything out of range. It sends no command and does not
// scroll the line into view.
void DialogWindow::setListSelection(int32_t id, int32_t line) {
    Control* c = find(id);
    if (c == nullptr) return;
    if (line < -1 || line >= int32_t(c->lines.size())) line = -1;
    if (c->selection == line) return;
    c->selection = line;
    redraw(c->widget);
}

void DialogWindow::setListCursor(int32_t id, ListCursor cursor) {
    Control* c = find(id);
    if (c == nullptr || c->widget == nullptr) return;
    GdkWindow* window = gtk_widget_get_window(c->widget);
    // Before the list is realized it has no GDK window, and the request is dropped, not
    // remembered.
    if (window == nullptr) return;
    // Made once and kept for the life of the process.
    static GdkCursor* click = gdk_cursor_new_from_name(gdk_display_get_default(), "pointer");
    static GdkCursor* drag = gdk_cursor_new_from_name(gdk_display_get_default(), "grabbing");
    // A null cursor makes the list show its parent window's cursor again.
    gdk_window_set_cursor(window, cursor == ListCursor::Click ? click : cursor == ListCursor::Drag ? drag : nullptr);
}

int32_t DialogWindow::listSelection(int32_t id) const { return selection(id); }

// The unit for all list geometry: the header, each line and the check box square are this high. It
// is the text height plus 6, so text of 16 gives 22, with 13 assumed if nothing can be measured.
// It is worked out anew on each call and so follows setFont.
int32_t DialogWindow::listLineHeight() const {
    const int32_t measured = measureText("!#@/").y;
    return (measured > 0 ? measured : 13) + 6;
}

void DialogWindow::scrollList(int32_t id, int32_t lines) {
    Control* c = find(id);
    if (c == nullptr) return;
    // The header takes one line height. A list 200 high with lines of 20 shows 200 / 20 - 1 = 9
    // lines; with 30 lines the largest top is 21, so scrolling 3 down from 20 stops at 21. Short
    // lists always stay at 0.
    const int32_t shown = std::max(1, c->spec.height / listLineHeight() - 1);
    const int32_t last = std::max(0, int32_t(c->lines.size()) - shown);
    const int32_t top = std::clamp(c->top + lines, 0, last);
    if (top == c->top) return;
    c->top = top;
    redraw(c->widget);
}

int32_t DialogWindow::listTop(int32_t id) const {
    const Control* c = find(id);
    return c != nullptr ? c->top : 0;
}

// Gives the cell in the dialog's client coordinates, where a field can be laid over it. The result
// is empty for an unknown line or column, and also for a line scrolled away or cut off at the
// bottom.
Rect DialogWindow::listCellRect(int32_t id, int32_t line, int32_t column) const {
    const Control* c = find(id);
    if (c == nullptr || line < 0 || line >= int32_t(c->lines.size()) || column < 0 ||
        column >= int32_t(c->columns.size()))
        return {};
    const int32_t h = listLineHeight();
    const int32_t y = c->spec.y + h * (1 + line - c->top);
    if (line < c->top || y + h > c->spec.y + c->spec.height) return {};
    int32_t x = c->spec.x;
    for (int32_t i = 0; i < column; ++i) x += c->columns[size_t(i)].width;
    int32_t width = c->columns[size_t(column)].width;
    // In the first column the check box square is left out, so the rectangle covers the text part
    // that listDraw fills.
    if (column == 0 && c->spec.checkBoxes) {
        x += h;
        width -= h;
    }
    return {x, y, x + width, y + h};
}

void DialogWindow::listMouse(int32_t id, const DialogListEvent& event) {
    if (find(id) == nullptr) return;
    // The command carries just an id and a code, so the event is stored first for the handler to
    // fetch. The next mouse event overwrites it.
    lastListEvent_ = event;
    send(id, kDialogListMouse);
}

void DialogWindow::pressKey(int32_t id, const Key& key) {
    const Control* c = find(id);
    // Keys are accepted for capturing controls and ignored for others. As with the mouse, the key
    // is stored before the command goes out.
    if (c == nullptr || !c->spec.keyCapture) return;
    lastKey_ = key;
    send(id, kDialogKeyDown);
}

// Searches in order of creation and gives null for an unknown id, which the callers treat as
// nothing to do. Controls are never removed while the dialog exists, so the pointer stays good
// across commands sent to the handler.
DialogWindow::Control* DialogWindow::find(int32_t id) {
    for (auto& c : controls_)
        if (c->spec.id == id) return c.get();
    return nullptr;
}

const DialogWindow::Control* DialogWindow::find(int32_t id) const {
    for (const auto& c : controls_)
        if (c->spec.id == id) return c.get();
    return nullptr;
}

bool DialogWindow::hasControl(int32_t id) const { return find(id) != nullptr; }

std::vector<int32_t> DialogWindow::controlIds() const {
    std::vector<int32_t> ids;
    for (const auto& c : controls_) ids.push_back(c->spec.id);
    return ids;
}

const DialogControlSpec* DialogWindow::control(int32_t id) const {
    const Control* c = find(id);
    return c != nullptr ? &c->spec : nullptr;
}

// With widgets this uses the size and place GTK really gave the control, counted from the window's
// origin on the screen. Without them it adds the spec to the dialog's position: a dialog at 100,
// 50 and a control at 10, 20 of size 80 by 25 give 110, 70 to 190, 95.
Rect DialogWindow::controlScreenRect(int32_t id) const {
    const Control* c = find(id);
    if (c == nullptr) return {};
    Point origin = position_;
    if (gtk_ != nullptr && c->widget != nullptr) {
        GdkWindow* window = gtk_widget_get_window(gtk_->window);
        int x = 0, y = 0, wx = 0, wy = 0;
        if (window != nullptr) gdk_window_get_origin(window, &x, &y);
        if (gtk_widget_translate_coordinates(c->widget, gtk_->window, 0, 0, &wx, &wy)) {
            GtkAllocation a;
            gtk_widget_get_allocation(c->widget, &a);
            return {x + wx, y + wy, x + wx + a.width, y + wy + a.height};
        }
        // Reached when GTK cannot relate the two widgets; the spec's place is then counted from
        // the window's origin.
        origin = {x, y};
    }
    return {origin.x + c->spec.x, origin.y + c->spec.y, origin.x + c->spec.x + c->spec.width,
            origin.y + c->spec.y + c->spec.height};
}

// A drop list answers with its chosen entry, or with nothing when none is chosen. Other kinds
// answer from spec.text, which fieldChanged and setText keep current, so the widget is not asked.
std::string DialogWindow::text(int32_t id) const {
    const Control* c = find(id);
    if (c == nullptr) return {};
    if (c->spec.kind == DialogControlKind::DropList)
        return c->selection >= 0 && c->selection < int32_t(c->choices.size()) ? c->choices[c->selection] : "";
    return c->spec.text;
}

// Sets the text in the record and in the widget if there is one. Edit fields then send an edit
// update, as typing would; labels, buttons and drop lists change without a command.
void DialogWindow::setText(int32_t id, const std::string& text) {
    Control* c = find(id);
    if (c == nullptr) return;
    switch (c->spec.kind) {
    case DialogControlKind::ListView:
        c->spec.text = text;
        return;
    case DialogControlKind::Static:
        c->spec.text = text;
        if (c->widget != nullptr) gtk_label_set_text(GTK_LABEL(c->widget), text.c_str());
        return;
    case DialogControlKind::Button:
        c->spec.text = text;
        if (c->widget != nullptr) gtk_button_set_label(GTK_BUTTON(c->widget), text.c_str());
        return;
    case DialogControlKind::DropList: {
        // A drop list can show just its own choices, so the first equal one is selected, and an
        // unknown text clears the selection.
        const auto at = std::find(c->choices.begin(), c->choices.end(), text);
        setSelection(id, at == c->choices.end() ? -1 : int32_t(at - c->choices.begin()));
        return;
    }
    case DialogControlKind::Edit:
    case DialogControlKind::EditCombo:
        // Written here because the blocked change handler will not copy it from the entry.
        c->spec.text = text;
        if (c->entry != nullptr) {
            // One update for the whole change, as a typed text sends.
            g_signal_handler_block(c->entry, c->changed);
            gtk_entry_set_text(GTK_ENTRY(c->entry), text.c_str());
            g_signal_handler_unblock(c->entry, c->changed);
        }
        send(id, kDialogEditUpdate);
        return;
    }
}

std::vector<std::string> DialogWindow::choices(int32_t id) const {
    const Control* c = find(id);
    return c != nullptr ? c->choices : std::vector<std::string>{};
}

void DialogWindow::clearChoices(int32_t id) {
    Control* c = find(id);
    if (c == nullptr) return;
    c->choices.clear();
    if (c->widget != nullptr && (c->spec.kind == DialogControlKind::DropList ||
                                 c->spec.kind == DialogControlKind::EditCombo)) {
        // Removing the rows changes the active one, which would send a selection change for a
        // choice nobody made. An edit combo's handler sits on its entry and not on the box, so it
        // is not blocked here.
        if (c->spec.kind == DialogControlKind::DropList) g_signal_handler_block(c->widget, c->changed);
        gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(c->widget));
        if (c->spec.kind == DialogControlKind::DropList) g_signal_handler_unblock(c->widget, c->changed);
    }
    if (c->spec.kind == DialogControlKind::DropList) c->selection = -1;
}

void DialogWindow::addChoice(int32_t id, const std::string& text) {
    Control* c = find(id);
    if (c == nullptr) return;
    // The record and the box get the same entries in the same order, so the active row GTK reports
    // is also the index into choices.
    c->choices.push_back(text);
    if (c->widget != nullptr && (c->spec.kind == DialogControlKind::DropList ||
                                 c->spec.kind == DialogControlKind::EditCombo))
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(c->widget), text.c_str());
}

int32_t DialogWindow::selection(int32_t id) const {
    const Control* c = find(id);
    return c != nullptr ? c->selection : -1;
}

// For drop lists only, with an index out of range meaning none. The handler is blocked so that a
// change made by the program sends no command; choose is the call that also sends one.
void DialogWindow::setSelection(int32_t id, int32_t index) {
    Control* c = find(id);
    if (c == nullptr || c->spec.kind != DialogControlKind::DropList) return;
    if (index < -1 || index >= int32_t(c->choices.size())) index = -1;
    c->selection = index;
    if (c->widget != nullptr) {
        g_signal_handler_block(c->widget, c->changed);
        gtk_combo_box_set_active(GTK_COMBO_BOX(c->widget), index);
        g_signal_handler_unblock(c->widget, c->changed);
    }
}

void DialogWindow::focus(int32_t id) {
    Control* c = find(id);
    if (c == nullptr) return;
    if (c->widget != nullptr) {
        // GTK's focus signals send the notices in this case, so none are sent here.
        gtk_widget_grab_focus(c->entry != nullptr ? c->entry : c->widget);
        focused_ = id;
        return;
    }
    // Without widgets the focus moves here, with the notices a window would give.
    const int32_t before = focused_;
    if (before == id) return;
    focused_ = id;
    auto isField = [](const Control& f) {
        return f.spec.kind == DialogControlKind::Edit || f.spec.kind == DialogControlKind::EditCombo;
    };
    if (const Control* old = find(before); old != nullptr && isField(*old)) send(before, kDialogKillFocus);
    // The handler may have moved the focus elsewhere while it handled the notice above. The new
    // field is told it has the focus only if it still does.
    if (isField(*c) && focused_ == id) send(id, kDialogSetFocus);
}

// Acts as if the user had picked an entry. For an edit combo the entry's text goes into the field
// and is reported as an edit update, and a bad index does nothing. For a drop list the selection
// is set silently first and then reported once.
void DialogWindow::choose(int32_t id, int32_t index) {
    Control* c = find(id);
    if (c == nullptr) return;
    if (c->spec.kind == DialogControlKind::EditCombo) {
        if (index >= 0 && index < int32_t(c->choices.size())) setText(id, c->choices[index]);
        return;
    }
    setSelection(id, index);
    send(id, kDialogSelectionChange);
}

void DialogWindow::press(int32_t id) {
    // Other controls take the focus first, so a field being edited is told it lost it before the
    // click is handled. OK and Cancel leave the focus where it is, as Enter and Escape do, and are
    // sent even if no control has that id.
    if (id != kDialogIdOk && id != kDialogIdCancel) focus(id);
    send(id, kDialogClicked);
}

}  // namespace Platform::window
