// Test helper: a simulated reception fed to the robust decoder, every label checked against the true time.
#pragma once

#include <cstdint>
#include <memory>

#include "sim/SimSignal.h"
#include "tempix/decode/RobustDecoder.h"

namespace tempix::test {

struct TRobustSimRun {
    long Minutes = 0; // minute starts sent
    long Labels = 0;
    long Wrong = 0;
    long FirstLabel = -1; // seconds from the start to the first label
};

// A label is right when it sits on the first character of a second 0 and
// names the minute that begins there.
inline TRobustSimRun DecodeSimRun(const TSimOptions& options) {
    constexpr std::int64_t epoch2000 = 946684800; // 2000-01-01 00:00 UTC in Unix seconds
    TSimSignal signal(options);
    auto decoder = std::make_unique<TRobustDecoder>();
    TSimChar chars[kMaxCharsPerSecond];
    TRobustSimRun run;
    for (std::int64_t second = 0; !signal.Done(); ++second) {
        const std::size_t n = signal.NextSecond(chars);
        const std::int64_t utc = options.StartUtc + second;
        const bool minuteStart = utc % 60 == 0;
        run.Minutes += minuteStart ? 1 : 0;
        for (std::size_t i = 0; i < n; ++i) {
            const TRobustLabel& label = decoder->Feed(chars[i].Value, 0);
            if (!label.Labelled) {
                continue;
            }
            ++run.Labels;
            if (!minuteStart || i != 0 || label.Minute != (utc - epoch2000) / 60) {
                ++run.Wrong;
            }
            if (run.FirstLabel < 0) {
                run.FirstLabel = static_cast<long>(second);
            }
        }
    }
    return run;
}

} // namespace tempix::test
