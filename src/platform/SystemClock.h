// System clock: read and set in UTC, local time and the zone's standard name.
#pragma once

#include <cstdint>
#include <string>

#include "platform/SystemTime.h"

namespace tempix {

class TickClock;

class SystemClock {
  public:
    virtual ~SystemClock() = default;
    // The current time in UTC.
    virtual SYSTEMTIME GetSystemTime() = 0;
    // Sets the clock to a UTC time; false when the system refused it.
    virtual bool SetSystemTime(const SYSTEMTIME& utc) = 0;
    // The current local time of the process's time zone.
    virtual SYSTEMTIME GetLocalTime() = 0;
    // The standard-time name of the local zone (also in summer), at most
    // 32 characters.
    virtual std::string TimeZoneName() = 0;
};

// The real clock: clock_gettime/clock_settime(CLOCK_REALTIME). Setting
// needs CAP_SYS_TIME; without it the system refuses and the result is false.
class LinuxSystemClock final : public SystemClock {
  public:
    SYSTEMTIME GetSystemTime() override;
    bool SetSystemTime(const SYSTEMTIME& utc) override;
    SYSTEMTIME GetLocalTime() override;
    std::string TimeZoneName() override;
};

// A clock that runs on a tick clock from a chosen start, so that it follows
// virtual time. Setting moves it and always succeeds unless refusing is on.
// Local time and the zone name come from the process's tz database rules.
class SimulatedSystemClock final : public SystemClock {
  public:
    // utcStartMs: milliseconds since 1970-01-01 00:00 UTC at the tick count
    // the tick clock shows now.
    SimulatedSystemClock(TickClock& ticks, std::int64_t utcStartMs);

    SYSTEMTIME GetSystemTime() override;
    bool SetSystemTime(const SYSTEMTIME& utc) override;
    SYSTEMTIME GetLocalTime() override;
    std::string TimeZoneName() override;

    void SetRefuse(bool refuse) { refuse_ = refuse; }
    // Milliseconds since the epoch, UTC, now.
    std::int64_t NowMs();
    // How many times SetSystemTime was asked, and the last time it took.
    int SetCount() const { return setCount_; }
    const SYSTEMTIME& LastSet() const { return lastSet_; }

  private:
    TickClock& ticks_;
    std::int64_t baseMs_;
    std::uint32_t baseTick_;
    bool refuse_ = false;
    int setCount_ = 0;
    SYSTEMTIME lastSet_{};
};

// A calendar time that exists: month 1..12, a day of that month, hours,
// minutes, seconds and milliseconds in range. Setting the clock refuses
// any other rather than wrap it into another day.
bool IsValidTime(const SYSTEMTIME& t);
// Conversions between SYSTEMTIME (UTC) and milliseconds since the epoch.
std::int64_t UtcToEpochMs(const SYSTEMTIME& utc);
SYSTEMTIME EpochMsToUtc(std::int64_t ms);
// Local time of the process's zone for a UTC instant (localtime_r; on
// Windows the system's zone).
SYSTEMTIME EpochMsToLocal(std::int64_t ms);
// The standard-time name of the process's zone, at most 32 characters.
std::string LocalZoneName();

} // namespace tempix
