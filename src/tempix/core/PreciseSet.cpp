// The precise clock setting: the true time at the moment of setting, from the arrival of the byte it is made
// at.
#include "tempix/core/PreciseSet.h"

#include "platform/SerialPort.h"
#include "platform/SystemClock.h"
#include "tempix/core/TimeSamples.h"

namespace tempix {

std::int64_t PreciseNowMs(std::int64_t secondMs, std::int64_t arrivalNs, std::int64_t nowNs,
                          std::int64_t leadNs) {
    const std::int64_t sincePulseNs = nowNs - (arrivalNs - leadNs);
    // Rounded to the nearest millisecond, halves up.
    const std::int64_t sinceMs =
        sincePulseNs >= 0 ? (sincePulseNs + 500000) / 1000000 : -((-sincePulseNs + 499999) / 1000000);
    return secondMs + sinceMs;
}

SYSTEMTIME PreciseTime(const TPreciseSet& precise, const SYSTEMTIME& received, const SerialPort& port,
                       std::int32_t baud) {
    if (!precise.On) {
        return received;
    }
    const std::optional<std::int64_t> arrival = port.LastArrival();
    const std::optional<std::int64_t> now = port.ArrivalClockNow();
    if (!arrival || !now) {
        return received;
    }
    SYSTEMTIME second = received;
    second.Milliseconds = 0;
    return EpochMsToUtc(
        PreciseNowMs(UtcToEpochMs(second), *arrival, *now, PulseLeadNs(baud, precise.ReceiverDelayMs)));
}

} // namespace tempix
