#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "ui/framework/BaseMenu.h"

namespace Edit {
class Object;
}
namespace Window {
class WindowMenuManager;
class WindowMouse;
}  // namespace Window

// The edit commands, each declared once: its text in the menu bar and in
// the context menus, its default key, when it can run, whether it shows a
// check mark and what it does. The menu bar (and with it the shortcut keys)
// and the context menus take their entries from here; where an entry stands
// is up to the menu that adds it. What a command does to the project is the
// edit layer's (src/edit/*Commands.h); the table names it.
namespace Menu {

class CommandTable {
public:
    enum Id : int32_t {
        NextFrame,
        PreviousFrame,
        NextSection,
        PreviousSection,
        FirstFrame,
        LastFrame,
        MoveToTime,
        Cut,
        Copy,
        Paste,
        Delete,
        Split,
        Duplicate,
        ChangeLength,
        CopyImage,
        CopyImageTransparent,
        AdjustLayerRange,
        AddMidpoint,
        DeleteMidpoint,
        Group,
        Ungroup,
        ShowHide,
        SelectAllObjects,
        SelectObjectsFromCursor,
        SelectObjectsToCursor,
        InsertEmptyFrame,
        CreateAlias,
        FrameRangeStart,
        FrameRangeEnd,
        ClearFrameRange,
        FocusAtCursor,
        FocusNext,
        FocusPrevious,
        Undo,
        Redo,
        ClearCaches,
        // The preview's display switches: check entries.
        CameraGrid,
        CameraFreeView,
        VisibleClippingObject,
        Count
    };

    // Where a command is given. The menu bar and the keys give none: the
    // cursor frame, and a paste under the timeline's pointer when it is
    // over the rows. A context menu of the timeline's rows gives the frame
    // (and for a paste the layer) it was opened at, and the object clicked
    // there, on which alone the midpoint entries act.
    struct Place {
        std::optional<int32_t> frame;
        std::optional<int32_t> layer;
        bool onRows = false;
        // With onRows: the clicked object (none on empty rows) and its
        // midpoint under the pointer (1-based; -1 for none).
        std::shared_ptr<Edit::Object> object;
        int32_t midpoint = -1;
        // The control the menu was opened on: a selection made from its
        // menu keeps growing there while Ctrl stays down.
        Window::WindowMouse* control = nullptr;
    };

    struct Command {
        Id id;
        // The untranslated text in the menu bar, under which its key is
        // stored; null for a command only context menus offer.
        const wchar_t* barLabel;
        // The untranslated text in the context menus; null for a command
        // only the menu bar offers.
        const wchar_t* contextLabel;
        // Key code (see Window::Shortcut); 0 for none.
        int32_t key;
        // Whether the command has something to act on, false without a
        // current scene; null for a command that is never greyed.
        bool (*enabled)(const Place& place);
        // Whether its entry is checked (a switch that is on); null for an
        // entry without a check mark.
        bool (*checked)(const Place& place);
        // Runs the command; nothing without the edit service.
        void (*run)(const Place& place);
    };

    static const Command& command(Id id);
    // Runs the command for the place as its entries do: nothing without the
    // edit service.
    static void run(Id id, const Place& place);
    static void run(Id id);

    // Appends the command to a popup of the menu bar: greyed whenever the
    // bar is refreshed and it has nothing to act on, checked then when it
    // is on, and registered as a shortcut under its default key.
    static Window::BaseMenu::Item addToBar(Window::WindowMenuManager& bar, Window::BaseMenu& menu, Id id);
    // Appends the command to a context menu for the place, greyed when it
    // has nothing to act on and checked when it is on as the menu is built.
    static Window::BaseMenu::Item addToMenu(Window::BaseMenu& menu, Id id, const Place& place);
    static Window::BaseMenu::Item addToMenu(Window::BaseMenu& menu, Id id);
};

}  // namespace Menu
