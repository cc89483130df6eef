// Service manager notification: state lines to $NOTIFY_SOCKET (READY=1, STOPPING=1).
#pragma once

#include <string>

namespace tempix {

// Sends state (one or more "NAME=value" lines) as one datagram to the
// socket named in $NOTIFY_SOCKET, a path or "@" for the abstract namespace.
// Without the variable it does nothing and answers false, as when not
// started by a service manager.
bool SdNotify(const std::string& state);

} // namespace tempix
