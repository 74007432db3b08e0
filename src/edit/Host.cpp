#include "edit/Host.h"

#include "core/HostSlot.h"

namespace Edit {

Host& host() { return System::HostSlot<Host>::get(); }

Host* setHost(Host* host) { return System::HostSlot<Host>::set(host); }

}  // namespace Edit
