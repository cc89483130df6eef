// The precise clock setting: the true time at the moment of setting, from the arrival of the byte it is made
// at.
#pragma once

#include <cstdint>

#include "platform/SystemTime.h"

namespace tempix {

class SerialPort;

// Off, the clock is set to the received minute plus the fixed 150 ms at
// the poll that finds the byte. On, it is set to what the byte's own
// arrival time says: its pulse began on the true second the byte names, so
// the true time now is that second plus the time since the pulse began
// (the byte's arrival less the character's 9.5 bit times at the port's
// rate and the receiver's delay), taken when the clock is set.
struct TPreciseSet {
    bool On = false;
    double ReceiverDelayMs = 0;
};

// The true time now, in ms since the epoch: secondMs is the true UTC of the
// second whose pulse the byte ends (ms since the epoch), arrivalNs and
// nowNs are on the clock the port stamps its bytes with, leadNs the time
// from the pulse start to the byte's arrival. Rounded to the millisecond.
std::int64_t PreciseNowMs(std::int64_t secondMs, std::int64_t arrivalNs, std::int64_t nowNs,
                          std::int64_t leadNs);

// The time to set now for a byte whose second is received (its
// milliseconds are ignored), read last from port at baud; received itself
// when the option is off or the port does not know when its byte came (a
// replay) or what time it is now.
SYSTEMTIME PreciseTime(const TPreciseSet& precise, const SYSTEMTIME& received, const SerialPort& port,
                       std::int32_t baud);

} // namespace tempix
