#include "edit/Host.h"

#include <memory>

#include "core/EventCommandPost.h"
#include "core/HostSlot.h"
#include "core/Log.h"
#include "edit/EditDialogs.h"

namespace Edit {

void Host::postError(const std::wstring& text) {
    if (EditDialogs* shown = dialogs()) {
        shown->postError(text);
        return;
    }
    // Shown later on the UI thread, like every posted error text.
    auto posted = std::make_unique<std::wstring>(text);
    if (Event::postEventCommand(Event::EventCommandType::ShowError, reinterpret_cast<intptr_t>(posted.get()))) {
        posted.release();  // the event service frees it
        return;
    }
    System::Log::error("Edit::Project::loadProjectFile", L"%ls", text.c_str());
}

Host& host() { return System::HostSlot<Host>::get(); }

Host* setHost(Host* host) { return System::HostSlot<Host>::set(host); }

}  // namespace Edit
