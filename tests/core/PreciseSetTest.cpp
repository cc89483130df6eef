// The precise clock setting: the clock set from the setting byte's arrival time, against the true time.
#include "tempix/core/PreciseSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/MainDriver.h"
#include "decode/MsfFrame.h"
#include "tempix/core/TimeSamples.h"

namespace tempix {
namespace {

using test::Driver;

// Every setting: the time the clock was set to, and the true time at the
// moment it was set, both ms since the epoch.
struct SettingLog final : TDriverEvents {
    SettingLog(SimulatedSystemClock& clock, const std::int64_t& trueNowNs)
        : Clock(clock), TrueNowNs(trueNowNs) {}
    void ByteDone(const TDecoderState& /*state*/, TClockOutcome clock) override {
        if (clock == TClockOutcome::Set) {
            SetMs.push_back(UtcToEpochMs(Clock.LastSet()));
            TrueMs.push_back((TrueNowNs + 500000) / 1000000);
        }
    }
    SimulatedSystemClock& Clock;
    const std::int64_t& TrueNowNs;
    std::vector<std::int64_t> SetMs;
    std::vector<std::int64_t> TrueMs;
};

struct Case {
    const char* Name;
    bool Robust;
    bool Precise;
    double DelayMs;    // the receiver's own delay, told to the driver
    bool ArrivalClock; // the port can say what time it is on its arrival clock
};

// A clean signal from 2024-06-01 10:00:00 UTC on a port that stamps each
// byte 9.5 bit times and the receiver's delay after its pulse began, on a
// system clock 2.5004 s behind the true time; each byte is taken 123.4 ms
// after it came. The precise setting puts the clock on the true time of the
// moment it is made, whatever the system clock said; the default rule on
// the received second plus 150 ms; without an arrival clock the precise
// setting falls back to the default.
TEST(PreciseSet, TheClockIsSetToTheTrueTimeOfTheMomentOfSetting) {
    const std::vector<Case> cases = {
        {"strict, precise", false, true, 0.0, true},
        {"strict, precise, receiver delay", false, true, 12.5, true},
        {"robust, precise", true, true, 0.0, true},
        {"robust, precise, receiver delay", true, true, 7.25, true},
        {"strict, default rule", false, false, 0.0, true},
        {"robust, default rule", true, false, 0.0, true},
        {"strict, precise, no arrival clock", false, true, 0.0, false},
    };
    constexpr std::int64_t StartNs = 1717236000LL * 1000000000; // 2024-06-01 10:00 UTC
    constexpr std::int64_t BehindNs = 2500400000;
    constexpr std::int64_t TakenAfterNs = 123400000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Driver d({"-NoReg", "-PSet,1,28,"});
        TRobustDecoder robust;
        if (c.Robust) {
            d.model.Robust = &robust;
        }
        d.model.PreciseSet = {c.Precise, c.DelayMs};
        std::int64_t trueNowNs = 0;
        SettingLog log(d.clock, trueNowNs);
        d.model.Events = &log;
        d.model.FormCreate();
        d.ticks.Advance(3000);
        const std::int64_t leadNs = PulseLeadNs(28, c.DelayMs);
        std::vector<std::int64_t> secondMs; // the true second of every setting's byte
        for (std::int64_t i = 0; i < 7 * 60 + 10; ++i) {
            const unsigned minute = static_cast<unsigned>(i / 60 + 1);
            const std::uint8_t byte = test::FrameBytes(test::Frame(2024, 6, 1, 6, 11, minute, true))[i % 60];
            const std::int64_t pulseNs = StartNs + i * 1000000000;
            const std::int64_t arrivalNs = pulseNs - BehindNs + leadNs;
            d.port.ArriveAt(byte, arrivalNs);
            if (c.ArrivalClock) {
                d.port.Now = arrivalNs + TakenAfterNs;
            }
            trueNowNs = pulseNs + leadNs + TakenAfterNs;
            const std::size_t before = log.SetMs.size();
            d.PollAfter(1000);
            if (log.SetMs.size() > before) {
                secondMs.push_back(pulseNs / 1000000);
            }
        }
        ASSERT_GE(log.SetMs.size(), 2U);
        for (std::size_t k = 0; k < log.SetMs.size(); ++k) {
            if (c.Precise && c.ArrivalClock) {
                EXPECT_EQ(log.SetMs[k], log.TrueMs[k]) << "setting " << k;
            } else {
                EXPECT_EQ(log.SetMs[k], secondMs[k] + 150) << "setting " << k;
            }
        }
    }
}

} // namespace
} // namespace tempix
