/*
 * Reads and replaces the installed host through one shared HostSlot, so both functions work on the
 * same host.
 */
#include "render/Host.h"

#include "core/HostSlot.h"
#include "edit/ReadSection.h"
#include "edit/Scene.h"

namespace Render {

Host& host() { return System::HostSlot<Host>::get(); }

Host* setHost(Host* host) { return System::HostSlot<Host>::set(host); }

}  // namespace Render
