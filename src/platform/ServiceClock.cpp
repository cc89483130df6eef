// The clock the driver sets while a time service owns the system clock: the real clock plus an offset.
#include "platform/ServiceClock.h"

#include "platform/PaceClock.h"

namespace tempix {

namespace {

std::int64_t RealNs() {
    LinuxPaceClock clock;
    return clock.RealtimeNs();
}

} // namespace

std::int64_t ServiceClock::NowMs() {
    const std::int64_t ns = RealNs() + offsetNs_;
    return ns >= 0 ? ns / 1000000 : -((-ns + 999999) / 1000000);
}

SYSTEMTIME ServiceClock::GetSystemTime() {
    return EpochMsToUtc(NowMs());
}

bool ServiceClock::SetSystemTime(const SYSTEMTIME& utc) {
    if (!IsValidTime(utc)) {
        return false;
    }
    const std::int64_t at = RealNs();
    lastSetMs_ = UtcToEpochMs(utc);
    lastSetAtNs_ = at;
    offsetNs_ = lastSetMs_ * 1000000 - at;
    ++setCount_;
    return true;
}

SYSTEMTIME ServiceClock::GetLocalTime() {
    return EpochMsToLocal(NowMs());
}

std::string ServiceClock::TimeZoneName() {
    return real_.TimeZoneName();
}

} // namespace tempix
