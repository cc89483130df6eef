// Defaults of the settings, and putting them into force and out of it.
#pragma once

#include "tempix/settings/Typen.h"

namespace tempix {

class SerialPort;
class SystemClock;

void SetDefaults(TOptRec& rec);
// live becomes a copy of source; the log is opened when asked for and the
// port when State is 1 (State 4 when that fails).
void StartSettings(TOptRec& live, const TOptRec& source, SerialPort& port, SystemClock& clock);
// Closes the log if active and the port if State is 1.
void StopSettings(TOptRec& live, SerialPort& port);

} // namespace tempix
