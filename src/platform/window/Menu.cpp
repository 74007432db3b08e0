#include "platform/window/Menu.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <gtk/gtk.h>

#include "platform/window/GtkRuntime.h"
#include "platform/window/InputHooks.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/ModalLoop.h"
#include "platform/window/ThreadQueue.h"
#include "platform/window/TopLevel.h"
#include "platform/window/WindowData.h"

namespace Platform::window {

struct MenuItem {
    std::string text;
    uint32_t id = 0;
    bool separator = false;
    bool enabled = true;
    bool checked = false;
    bool radio = false;
    MenuHandle sub = nullptr;
};

struct MenuData {
    bool bar = false;
    std::vector<MenuItem> items;
};

namespace {

constexpr uint32_t kWmInitMenuPopup = 0x0117;

// Menus are made and used on the UI thread; the lock only guards the tables.
std::mutex& tableLock() {
    static std::mutex lock;
    return lock;
}
std::unordered_set<MenuHandle>& liveMenus() {
    static std::unordered_set<MenuHandle> menus;
    return menus;
}
std::unordered_map<WindowHandle, MenuHandle>& windowMenus() {
    static std::unordered_map<WindowHandle, MenuHandle> menus;
    return menus;
}
MenuAnswerHook& answerHook() {
    static MenuAnswerHook hook;
    return hook;
}

bool live(MenuHandle menu) {
    std::lock_guard guard(tableLock());
    return menu && liveMenus().count(menu) != 0;
}

MenuHandle make(bool bar) {
    auto* menu = new MenuData;
    menu->bar = bar;
    std::lock_guard guard(tableLock());
    liveMenus().insert(menu);
    return menu;
}

void destroyTree(MenuHandle menu) {
    for (auto& item : menu->items)
        if (item.sub) destroyTree(item.sub);
    {
        std::lock_guard guard(tableLock());
        liveMenus().erase(menu);
    }
    delete menu;
}

MenuItem* findById(MenuHandle menu, uint32_t id) {
    for (auto& item : menu->items) {
        if (item.sub) {
            if (auto* found = findById(item.sub, id)) return found;
        } else if (!item.separator && item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

MenuItem* itemById(MenuHandle menu, uint32_t id) { return live(menu) ? findById(menu, id) : nullptr; }

MenuItem* itemAt(MenuHandle menu, int32_t position) {
    if (!live(menu) || position < 0 || position >= static_cast<int32_t>(menu->items.size())) return nullptr;
    return &menu->items[static_cast<size_t>(position)];
}

// The on-screen bar of a window: a GtkMenuBar above the drawing area whose
// popups are filled from the menu data each time they open.
struct ScreenBar {
    GtkWidget* bar = nullptr;
};

std::unordered_map<WindowHandle, ScreenBar>& screenBars() {
    static std::unordered_map<WindowHandle, ScreenBar> bars;
    return bars;
}

// "&x" marks a mnemonic; "&&" is a plain "&"; GTK's own "_" is doubled.
std::string mnemonicText(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            out += text[i + 1] == '&' ? "&" : "_";
            if (text[i + 1] == '&') ++i;
        } else if (text[i] == '_') {
            out += "__";
        } else {
            out += text[i];
        }
    }
    return out;
}

struct ItemTarget {
    WindowHandle window;
    uint32_t id;
};

void onItemActivate(GtkMenuItem*, gpointer data) {
    auto* target = static_cast<ItemTarget*>(data);
    if (target->window != nullptr && WindowData::isLive(target->window))
        postMessage(target->window, kWmCommand, target->id & 0xFFFF, 0);
}

void freeTarget(gpointer data, GClosure*) { delete static_cast<ItemTarget*>(data); }

// Home and End select the popup's first and last entry, and Up its last, even
// while none is selected yet: GTK hands the keys of a bar's popup with no
// selection to the bar, which has no use for them.
//
// Escape in a submenu closes it alone, its entry staying selected in the
// menu that opened it: GTK hands the keys of a submenu with no entry selected
// yet (one opened by hovering its entry) to that menu, where Escape closed
// every menu.
gboolean onMenuKey(GtkWidget* widget, GdkEventKey* event, gpointer) {
    if (event->keyval == GDK_KEY_Escape) {
        GtkWidget* entry = gtk_menu_get_attach_widget(GTK_MENU(widget));
        GtkWidget* opener = entry != nullptr ? gtk_widget_get_parent(entry) : nullptr;
        if (opener == nullptr || !GTK_IS_MENU(opener)) return FALSE;  // a popup of the bar, or one alone
        gtk_menu_shell_deselect(GTK_MENU_SHELL(widget));
        gtk_menu_popdown(GTK_MENU(widget));
        return TRUE;
    }
    const bool first = event->keyval == GDK_KEY_Home || event->keyval == GDK_KEY_KP_Home;
    const bool last = event->keyval == GDK_KEY_End || event->keyval == GDK_KEY_KP_End ||
                      event->keyval == GDK_KEY_Up || event->keyval == GDK_KEY_KP_Up;
    if (!first && !last) return FALSE;
    if (gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(widget)) != nullptr) return FALSE;
    g_signal_emit_by_name(widget, "move-scroll", first ? GTK_SCROLL_START : GTK_SCROLL_END);
    return TRUE;
}

GtkWidget* newGtkMenu() {
    GtkWidget* gtkMenu = gtk_menu_new();
    g_signal_connect(gtkMenu, "key-press-event", G_CALLBACK(onMenuKey), nullptr);
    return gtkMenu;
}

void fillGtkMenu(GtkWidget* gtkMenu, MenuHandle menu, WindowHandle window);

GtkWidget* makeItem(const MenuItem& item, WindowHandle window) {
    if (item.separator) return gtk_separator_menu_item_new();
    const size_t tab = item.text.find('\t');
    const std::string label = mnemonicText(item.text.substr(0, tab));
    GtkWidget* widget = nullptr;
    if (item.sub) {
        if (item.checked || item.radio) {
            widget = gtk_check_menu_item_new_with_mnemonic(label.c_str());
            gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(widget), item.radio);
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.checked);
        } else {
            widget = gtk_menu_item_new_with_mnemonic(label.c_str());
        }
        GtkWidget* sub = newGtkMenu();
        fillGtkMenu(sub, item.sub, window);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), sub);
    } else {
        if (item.checked || item.radio) {
            widget = gtk_check_menu_item_new_with_mnemonic(label.c_str());
            gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(widget), item.radio);
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.checked);
        } else {
            widget = gtk_menu_item_new_with_mnemonic(label.c_str());
        }
        if (tab != std::string::npos) {
            // The key name right-aligned after the label.
            GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
            g_object_ref(child);
            gtk_container_remove(GTK_CONTAINER(widget), child);
            GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 24);
            gtk_box_pack_start(GTK_BOX(box), child, TRUE, TRUE, 0);
            g_object_unref(child);
            GtkWidget* key = gtk_label_new(item.text.substr(tab + 1).c_str());
            gtk_widget_set_halign(key, GTK_ALIGN_END);
            gtk_box_pack_end(GTK_BOX(box), key, FALSE, FALSE, 0);
            gtk_container_add(GTK_CONTAINER(widget), box);
        }
        g_signal_connect_data(widget, "activate", G_CALLBACK(onItemActivate), new ItemTarget{window, item.id},
                              freeTarget, GConnectFlags(0));
    }
    gtk_widget_set_sensitive(widget, item.enabled);
    return widget;
}

void fillGtkMenu(GtkWidget* gtkMenu, MenuHandle menu, WindowHandle window) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(gtkMenu));
    for (GList* c = children; c != nullptr; c = c->next) gtk_widget_destroy(GTK_WIDGET(c->data));
    g_list_free(children);
    if (!live(menu)) return;
    for (const auto& item : menu->items) gtk_menu_shell_append(GTK_MENU_SHELL(gtkMenu), makeItem(item, window));
    gtk_widget_show_all(gtkMenu);
}

// While a popup of the bar is being filled, the window's procedure may run a
// loop of its own (reading the clipboard asks its owner and waits for the
// answer), in which the display's events are handled. Input that came in
// meanwhile would act on the popup's items of before (a placeholder on its
// first opening) and be lost with them when the popup is filled. It is held
// instead (noted in the input log as it arrives) and handled in its order as
// soon as the popup shows its new items, before any later event. Input for
// another window of the program (a box the procedure shows) goes on as usual.
class HeldInput {
public:
    explicit HeldInput(GtkWidget* owner) : owner_(owner) {
        if (active_ != nullptr) return;
        active_ = this;
        gdk_event_handler_set(hold, this, nullptr);
    }
    ~HeldInput() {
        if (active_ != this) return;
        active_ = nullptr;
        gdk_event_handler_set(gtk::doEvent, nullptr, nullptr);
        if (events_.empty()) return;
        // Handled before the display's next event: an idle of a higher
        // priority than the event source runs first.
        auto* batch = new std::vector<GdkEvent*>(std::move(events_));
        g_idle_add_full(G_PRIORITY_HIGH, replay, batch, nullptr);
    }
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;

private:
    static bool isInput(const GdkEvent* event) {
        switch (event->type) {
        case GDK_MOTION_NOTIFY:
        case GDK_BUTTON_PRESS:
        case GDK_2BUTTON_PRESS:
        case GDK_3BUTTON_PRESS:
        case GDK_BUTTON_RELEASE:
        case GDK_KEY_PRESS:
        case GDK_KEY_RELEASE:
        case GDK_ENTER_NOTIFY:
        case GDK_LEAVE_NOTIFY:
        case GDK_SCROLL:
        case GDK_TOUCH_BEGIN:
        case GDK_TOUCH_UPDATE:
        case GDK_TOUCH_END:
        case GDK_TOUCH_CANCEL: return true;
        default: return false;
        }
    }

    // The window's own input and that of its popups (the menus) is held.
    bool holds(GdkEvent* event) const {
        if (!isInput(event)) return false;
        GtkWidget* widget = gtk_get_event_widget(event);
        if (widget == nullptr) return false;
        GtkWidget* top = gtk_widget_get_toplevel(widget);
        return top == owner_ ||
               (GTK_IS_WINDOW(top) && gtk_window_get_window_type(GTK_WINDOW(top)) == GTK_WINDOW_POPUP);
    }

    static void hold(GdkEvent* event, gpointer data) {
        auto* self = static_cast<HeldInput*>(data);
        if (!self->holds(event)) {
            gtk::doEvent(event, nullptr);
            return;
        }
        gtk::noteInput(event);
        self->events_.push_back(gdk_event_copy(event));
    }

    static gboolean replay(gpointer data) {
        std::unique_ptr<std::vector<GdkEvent*>> batch(static_cast<std::vector<GdkEvent*>*>(data));
        for (GdkEvent* event : *batch) {
            gtk_main_do_event(event);
            gdk_event_free(event);
        }
        return G_SOURCE_REMOVE;
    }

    static inline HeldInput* active_ = nullptr;
    GtkWidget* owner_;
    std::vector<GdkEvent*> events_;
};

// A top item is about to open its popup: the window refreshes the menu
// data, then the popup shows it.
void onTopSelect(GtkMenuItem* top, gpointer data) {
    auto* window = static_cast<WindowHandle>(data);
    if (!WindowData::isLive(window)) return;
    MenuHandle bar = getWindowMenu(window);
    const int32_t position = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(top), "velmo-position"));
    MenuHandle popup = getSubMenu(bar, position);
    GtkWidget* gtkMenu = gtk_menu_item_get_submenu(top);
    if (!popup || !gtkMenu) return;
    const HeldInput held(window->toplevel);
    sendMessage(window, 0x0117, reinterpret_cast<uintptr_t>(popup), position);
    fillGtkMenu(gtkMenu, popup, window);
    // Opened with the mouse, the popup is on screen already, sized and placed
    // for what it held before: it opens again with its items.
    if (gtk_widget_get_mapped(gtkMenu)) {
        gtk_menu_item_deselect(top);
        gtk_menu_item_select(top);
    }
}

void fillScreenBar(WindowHandle window, GtkWidget* gtkBar, MenuHandle bar) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(gtkBar));
    for (GList* c = children; c != nullptr; c = c->next) gtk_widget_destroy(GTK_WIDGET(c->data));
    g_list_free(children);
    int32_t position = 0;
    for (const auto& item : bar->items) {
        GtkWidget* top = gtk_menu_item_new_with_mnemonic(mnemonicText(item.text).c_str());
        g_object_set_data(G_OBJECT(top), "velmo-position", GINT_TO_POINTER(position));
        if (item.sub) {
            GtkWidget* sub = newGtkMenu();
            // An empty popup would not open at all: a placeholder until the refresh.
            gtk_menu_shell_append(GTK_MENU_SHELL(sub), gtk_separator_menu_item_new());
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), sub);
            g_signal_connect(top, "activate", G_CALLBACK(onTopSelect), window);
        }
        gtk_widget_set_sensitive(top, item.enabled);
        gtk_menu_shell_append(GTK_MENU_SHELL(gtkBar), top);
        ++position;
    }
    gtk_widget_show_all(gtkBar);
    // The new labels are placed at once, in the bar's present size. Left to
    // the window's next layout, they would have no place until then: a
    // click that came while the bar was being built again (read before that
    // layout, as input is) would find no label under it and be lost. The
    // layout that follows gives the bar its size for the new labels.
    GtkAllocation allocation;
    gtk_widget_get_allocation(gtkBar, &allocation);
    if (gtk_widget_get_realized(gtkBar) && allocation.width > 1 && allocation.height > 1) {
        GtkRequisition minimum, natural;
        gtk_widget_get_preferred_size(gtkBar, &minimum, &natural);
        gtk_widget_size_allocate(gtkBar, &allocation);
    }
}

// The bar goes with its window's widgets: forget it then.
void onBarDestroyed(GtkWidget* widget, gpointer data) {
    auto it = screenBars().find(static_cast<WindowHandle>(data));
    if (it != screenBars().end() && it->second.bar == widget) screenBars().erase(it);
}

void detachScreenBar(WindowHandle window) {
    auto it = screenBars().find(window);
    if (it == screenBars().end()) return;
    GtkWidget* bar = it->second.bar;
    screenBars().erase(it);
    gtk_widget_destroy(bar);
}

void attachScreenBar(WindowHandle window, MenuHandle bar) {
    if (!gtk::onUiThread() || !WindowData::isLive(window) || window->toplevel == nullptr) return;
    detachScreenBar(window);
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window->toplevel));
    GtkWidget* box = nullptr;
    if (child == window->area) {
        // The first bar: the area moves into a box below it.
        box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        g_object_ref(window->area);
        gtk_container_remove(GTK_CONTAINER(window->toplevel), window->area);
        gtk_box_pack_end(GTK_BOX(box), window->area, TRUE, TRUE, 0);
        g_object_unref(window->area);
        gtk_container_add(GTK_CONTAINER(window->toplevel), box);
        gtk_widget_show(box);
    } else {
        box = child;
    }
    GtkWidget* gtkBar = gtk_menu_bar_new();
    gtk_box_pack_start(GTK_BOX(box), gtkBar, FALSE, FALSE, 0);
    fillScreenBar(window, gtkBar, bar);
    screenBars()[window].bar = gtkBar;
    g_signal_connect(gtkBar, "destroy", G_CALLBACK(onBarDestroyed), window);
}

}  // namespace

MenuHandle createMenu() { return make(true); }
MenuHandle createPopupMenu() { return make(false); }

bool destroyMenu(MenuHandle menu) {
    if (!live(menu)) return false;
    std::vector<WindowHandle> users;
    {
        std::lock_guard guard(tableLock());
        for (auto it = windowMenus().begin(); it != windowMenus().end();) {
            if (it->second == menu) {
                users.push_back(it->first);
                it = windowMenus().erase(it);
            } else {
                ++it;
            }
        }
    }
    if (gtk::onUiThread())
        for (WindowHandle window : users) detachScreenBar(window);
    destroyTree(menu);
    return true;
}

bool isMenu(MenuHandle menu) { return live(menu); }

bool appendMenuString(MenuHandle menu, uint32_t id, const std::string& text) {
    if (!live(menu)) return false;
    MenuItem item;
    item.text = text;
    item.id = id;
    menu->items.push_back(std::move(item));
    return true;
}

bool appendMenuSeparator(MenuHandle menu) {
    if (!live(menu)) return false;
    MenuItem item;
    item.separator = true;
    menu->items.push_back(std::move(item));
    return true;
}

bool appendSubMenu(MenuHandle menu, MenuHandle sub, const std::string& text) {
    if (!live(menu) || !live(sub) || sub == menu) return false;
    MenuItem item;
    item.text = text;
    item.sub = sub;
    menu->items.push_back(std::move(item));
    return true;
}

bool deleteMenuAt(MenuHandle menu, int32_t position) {
    MenuItem* item = itemAt(menu, position);
    if (!item) return false;
    if (item->sub) destroyTree(item->sub);
    menu->items.erase(menu->items.begin() + position);
    return true;
}

int32_t getMenuItemCount(MenuHandle menu) { return live(menu) ? static_cast<int32_t>(menu->items.size()) : -1; }

MenuHandle getSubMenu(MenuHandle menu, int32_t position) {
    MenuItem* item = itemAt(menu, position);
    return item ? item->sub : nullptr;
}

bool getMenuStringAt(MenuHandle menu, int32_t position, std::string& text) {
    MenuItem* item = itemAt(menu, position);
    if (!item || item->separator) return false;
    text = item->text;
    return true;
}

bool setMenuStringAt(MenuHandle menu, int32_t position, const std::string& text) {
    MenuItem* item = itemAt(menu, position);
    if (!item || item->separator) return false;
    item->text = text;
    return true;
}

int32_t getMenuItemId(MenuHandle menu, int32_t position) {
    MenuItem* item = itemAt(menu, position);
    if (!item) return -1;
    return item->sub || item->separator ? 0 : static_cast<int32_t>(item->id);
}

bool checkMenuItemAt(MenuHandle menu, int32_t position, bool check) {
    MenuItem* item = itemAt(menu, position);
    if (!item || item->separator) return false;
    item->checked = check;
    return true;
}

bool setMenuItemRadioAt(MenuHandle menu, int32_t position, bool radio) {
    MenuItem* item = itemAt(menu, position);
    if (!item || item->separator) return false;
    item->radio = radio;
    return true;
}

bool isMenuItemCheckedAt(MenuHandle menu, int32_t position) {
    MenuItem* item = itemAt(menu, position);
    return item && item->checked;
}

bool enableMenuItemAt(MenuHandle menu, int32_t position, bool enable) {
    MenuItem* item = itemAt(menu, position);
    if (!item || item->separator) return false;
    item->enabled = enable;
    return true;
}

bool isMenuItemEnabledAt(MenuHandle menu, int32_t position) {
    MenuItem* item = itemAt(menu, position);
    return item && item->enabled;
}

bool getMenuString(MenuHandle menu, uint32_t id, std::string& text) {
    MenuItem* item = itemById(menu, id);
    if (!item) return false;
    text = item->text;
    return true;
}

bool setMenuString(MenuHandle menu, uint32_t id, const std::string& text) {
    MenuItem* item = itemById(menu, id);
    if (!item) return false;
    item->text = text;
    return true;
}

bool enableMenuItem(MenuHandle menu, uint32_t id, bool enable) {
    MenuItem* item = itemById(menu, id);
    if (!item) return false;
    item->enabled = enable;
    return true;
}

bool checkMenuItem(MenuHandle menu, uint32_t id, bool check) {
    MenuItem* item = itemById(menu, id);
    if (!item) return false;
    item->checked = check;
    return true;
}

bool setMenuItemRadio(MenuHandle menu, uint32_t id, bool radio) {
    MenuItem* item = itemById(menu, id);
    if (!item) return false;
    item->radio = radio;
    return true;
}

bool isMenuItemEnabled(MenuHandle menu, uint32_t id) {
    MenuItem* item = itemById(menu, id);
    return item && item->enabled;
}

bool isMenuItemChecked(MenuHandle menu, uint32_t id) {
    MenuItem* item = itemById(menu, id);
    return item && item->checked;
}

bool isMenuItemRadio(MenuHandle menu, uint32_t id) {
    MenuItem* item = itemById(menu, id);
    return item && item->radio;
}

bool setWindowMenu(WindowHandle window, MenuHandle menu) {
    if (!window || (menu && !live(menu))) return false;
    {
        std::lock_guard guard(tableLock());
        if (menu)
            windowMenus()[window] = menu;
        else
            windowMenus().erase(window);
    }
    if (gtk::onUiThread()) {
        if (menu)
            attachScreenBar(window, menu);
        else
            detachScreenBar(window);
    }
    return true;
}

bool drawMenuBar(WindowHandle window) {
    MenuHandle bar = getWindowMenu(window);
    if (!bar) return false;
    if (gtk::onUiThread()) {
        auto it = screenBars().find(window);
        if (it != screenBars().end() && WindowData::isLive(window)) fillScreenBar(window, it->second.bar, bar);
    }
    return true;
}

MenuHandle getWindowMenu(WindowHandle window) {
    std::lock_guard guard(tableLock());
    auto it = windowMenus().find(window);
    return it == windowMenus().end() ? nullptr : it->second;
}

uint32_t openWindowMenuPopup(WindowHandle window, int32_t barPosition, uint32_t chosenId) {
    MenuHandle bar = getWindowMenu(window);
    MenuHandle popup = getSubMenu(bar, barPosition);
    if (!popup || !isMenuItemEnabledAt(bar, barPosition)) return 0;
    sendMessage(window, kWmInitMenuPopup, reinterpret_cast<uintptr_t>(popup), barPosition);
    if (chosenId == 0 || !isMenuItemEnabled(popup, chosenId)) return 0;
    postMessage(window, kWmCommand, chosenId & 0xFFFF, 0);
    return chosenId;
}

namespace {

struct Tracking {
    GMainLoop* loop = nullptr;
    uint32_t chosen = 0;
};

void onTrackedDeactivate(GtkMenuShell*, gpointer data) { g_main_loop_quit(static_cast<Tracking*>(data)->loop); }

void onTrackedActivate(GtkMenuItem* item, gpointer data) {
    static_cast<Tracking*>(data)->chosen =
        static_cast<uint32_t>(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), "velmo-id")));
}

// Tags the leaf items of a filled GtkMenu with their ids for the tracking.
void tagItems(GtkWidget* gtkMenu, MenuHandle menu, Tracking& tracking) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(gtkMenu));
    size_t index = 0;
    for (GList* c = children; c != nullptr && index < menu->items.size(); c = c->next, ++index) {
        const MenuItem& item = menu->items[index];
        GtkWidget* widget = GTK_WIDGET(c->data);
        if (item.sub) {
            if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget))) tagItems(sub, item.sub, tracking);
        } else if (!item.separator) {
            g_object_set_data(G_OBJECT(widget), "velmo-id", GUINT_TO_POINTER(item.id));
            g_signal_connect(widget, "activate", G_CALLBACK(onTrackedActivate), &tracking);
        }
    }
    g_list_free(children);
}

// Where the pointer rests in an open popup. Left by one jump for another
// entry, it is taken by GTK for a move towards the open submenu: the entry it
// came from stays selected with its submenu open, and no further move over
// the new entry changes that. A pointer that rests on an entry it is not
// selecting selects it, as one that came there step by step does.
struct PointerRest {
    GtkWidget* item = nullptr;  // weak: the entry under the last move
    GdkWindow* window = nullptr;
    GdkDevice* device = nullptr;
    guint32 time = 0;
    guint source = 0;

    void forget() {
        if (source != 0) g_source_remove(source);
        source = 0;
        if (item != nullptr) g_object_remove_weak_pointer(G_OBJECT(item), reinterpret_cast<gpointer*>(&item));
        item = nullptr;
        if (window != nullptr) g_object_unref(window);
        window = nullptr;
    }

    static gboolean rested(gpointer data) {
        auto* self = static_cast<PointerRest*>(data);
        self->source = 0;
        GtkWidget* item = self->item;
        GtkWidget* shell = item != nullptr ? gtk_widget_get_parent(item) : nullptr;
        if (shell == nullptr || !GTK_IS_MENU_SHELL(shell) || !gtk_widget_is_sensitive(item) ||
            GTK_IS_SEPARATOR_MENU_ITEM(item) || gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(shell)) == item)
            return G_SOURCE_REMOVE;
        // An enter of the entry, as the pointer makes it, but from a point
        // outside every submenu's way, so that GTK takes it.
        GdkEvent* enter = gdk_event_new(GDK_ENTER_NOTIFY);
        enter->crossing.window = GDK_WINDOW(g_object_ref(self->window));
        enter->crossing.send_event = TRUE;
        enter->crossing.time = self->time;
        enter->crossing.x_root = -100000;
        enter->crossing.y_root = -100000;
        enter->crossing.detail = GDK_NOTIFY_NONLINEAR;
        if (self->device != nullptr) gdk_event_set_device(enter, self->device);
        gtk_main_do_event(enter);
        gdk_event_free(enter);
        return G_SOURCE_REMOVE;
    }

    void moved(const GdkEvent* event) {
        forget();
        GtkWidget* widget = gtk_get_event_widget(const_cast<GdkEvent*>(event));
        GdkWindow* under = gdk_event_get_window(event);
        if (widget == nullptr || !GTK_IS_MENU_ITEM(widget) || under == nullptr) return;
        item = widget;
        g_object_add_weak_pointer(G_OBJECT(item), reinterpret_cast<gpointer*>(&item));
        window = GDK_WINDOW(g_object_ref(under));
        device = gdk_event_get_device(event);
        time = gdk_event_get_time(event);
        gint delay = 225;
        g_object_get(gtk_widget_get_settings(widget), "gtk-menu-popup-delay", &delay, nullptr);
        source = g_timeout_add(static_cast<guint>(std::max(delay, 1)), rested, this);
    }
};

struct TrackedOwner {
    WindowHandle owner;
    PointerRest rest;
};

// The events while a popup is tracked. A close request the window manager
// sends to the owner meanwhile goes to the owner's queue (gtk::doEvent), so
// its procedure sees it once the popup has closed.
void whileTracking(GdkEvent* event, gpointer data) {
    auto* tracked = static_cast<TrackedOwner*>(data);
    gtk::doEvent(event, nullptr);
    // A jump onto another entry may come as its enter alone, with no move.
    if (event->type == GDK_MOTION_NOTIFY || (event->type == GDK_ENTER_NOTIFY && event->crossing.send_event == 0))
        tracked->rest.moved(event);
}

// The grab needs an event with a pointer. Input reaches the program through
// its queue, so GTK has no current event by the time a popup opens: it is
// made from the button message being dispatched. Its button and time let GTK
// tell the release of the same click (which leaves the popup open) from a
// release after a press-drag (which picks the entry under the pointer).
// Opened by anything else (a key, a timer), the popup takes the next release.
GdkEvent* queuedTrigger(GdkWindow* area) {
    const Message* input = dispatchedButtonMessage();
    uint32_t button = 0;
    if (input != nullptr) {
        switch (input->message) {
        case kWmLButtonDown: button = 1; break;
        case kWmMButtonDown: button = 2; break;
        case kWmRButtonDown: button = 3; break;
        default: break;
        }
    }
    GdkEvent* trigger = gdk_event_new(GDK_BUTTON_PRESS);
    trigger->button.window = GDK_WINDOW(g_object_ref(area));
    trigger->button.time = button != 0 ? input->eventTime : GDK_CURRENT_TIME;
    trigger->button.button = button != 0 ? button : 3;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(area));
    if (seat != nullptr) gdk_event_set_device(trigger, gdk_seat_get_pointer(seat));
    return trigger;
}

// Shows the popup at the screen point over the owner and runs a nested loop
// until it closes.
uint32_t trackOnScreen(MenuHandle menu, const Point& at, WindowHandle owner) {
    if (!gtk::onUiThread() || !WindowData::isLive(owner) || owner->area == nullptr ||
        !gtk_widget_get_realized(owner->area))
        return 0;
    Tracking tracking;
    GtkWidget* gtkMenu = newGtkMenu();
    // The ids are taken here, not posted to the window.
    fillGtkMenu(gtkMenu, menu, nullptr);
    tagItems(gtkMenu, menu, tracking);
    Point client = at;
    screenToClient(owner, client);
    tracking.loop = g_main_loop_new(nullptr, FALSE);
    g_signal_connect(gtkMenu, "deactivate", G_CALLBACK(onTrackedDeactivate), &tracking);
    gtk_menu_attach_to_widget(GTK_MENU(gtkMenu), owner->area, nullptr);
    GdkWindow* area = gtk_widget_get_window(owner->area);
    GdkEvent* trigger = gtk_get_current_event();
    if (trigger == nullptr) trigger = queuedTrigger(area);
    GdkRectangle rect{client.x, client.y, 1, 1};
    gtk_menu_popup_at_rect(GTK_MENU(gtkMenu), area, &rect, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
    gdk_event_free(trigger);
    if (gtk_widget_get_visible(gtkMenu)) {
        // The popup has the pointer now, and the release of the press that
        // opened it goes to the popup: the window holding the capture loses it.
        // The program's router ends its press and hides its tip.
        enterModal();
        TrackedOwner tracked{owner, {}};
        gdk_event_handler_set(whileTracking, &tracked, nullptr);
        const ModalLoop loop;
        g_main_loop_run(tracking.loop);
        gdk_event_handler_set(gtk::doEvent, nullptr, nullptr);
        tracked.rest.forget();
    }
    g_main_loop_unref(tracking.loop);
    gtk_widget_destroy(gtkMenu);
    return tracking.chosen;
}

}  // namespace

uint32_t trackPopupMenu(MenuHandle menu, const Point& at, WindowHandle owner) {
    if (!live(menu)) return 0;
    MenuAnswerHook hook;
    {
        std::lock_guard guard(tableLock());
        hook = answerHook();
    }
    const uint32_t id = hook ? hook(menu, at) : trackOnScreen(menu, at, owner);
    return id != 0 && isMenuItemEnabled(menu, id) ? id : 0;
}

void setMenuAnswerHook(MenuAnswerHook hook) {
    std::lock_guard guard(tableLock());
    answerHook() = std::move(hook);
}

}  // namespace Platform::window
