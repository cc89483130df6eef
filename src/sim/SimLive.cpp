// The simulated run live on a pseudo-terminal: absolute deadlines per character.
#include "sim/SimLive.h"

#include <cmath>

namespace tempix {

bool RunLive(const TSimOptions& options, TPty& pty, PaceClock& clock, std::int64_t firstPulseNs,
             TSimLiveStats& stats, std::string& error, std::FILE* truth, std::int64_t firstPulseRealNs) {
    stats = {};
    TSimSignal signal(options);
    TSimChar chars[kMaxCharsPerSecond];
    while (!signal.Done()) {
        const std::size_t n = signal.NextSecond(chars);
        for (std::size_t i = 0; i < n; ++i) {
            const auto offsetNs = static_cast<std::int64_t>(std::llround(chars[i].AtMs * 1e6));
            clock.SleepUntil(firstPulseNs + offsetNs);
            switch (PtyWriteByte(pty, chars[i].Value, error)) {
            case PtyWriteResult::Written:
                ++stats.Written;
                if (truth != nullptr) {
                    std::fprintf(truth, "TRUTH %lld %lld %lld %u\n", static_cast<long long>(chars[i].Second),
                                 static_cast<long long>(firstPulseRealNs + chars[i].Second * 1000000000),
                                 static_cast<long long>(clock.RealtimeNs()),
                                 static_cast<unsigned>(chars[i].Value));
                    std::fflush(truth);
                }
                break;
            case PtyWriteResult::Full:
                ++stats.Dropped;
                break;
            case PtyWriteResult::Failed:
                return false;
            }
        }
    }
    // The run lasts its full duration, which also gives a reader polling
    // every 300 ms the time to fetch the last character before the line closes.
    clock.SleepUntil(firstPulseNs + options.Seconds * 1000000000);
    return true;
}

TLiveStart NextFullSecond(PaceClock& clock) {
    // Read both clocks back to back; the gap between them is far below the
    // millisecond the driver can see.
    const std::int64_t real = clock.RealtimeNs();
    const std::int64_t mono = clock.MonotonicNs();
    TLiveStart start;
    start.Utc = real / 1000000000 + 1;
    start.MonotonicNs = mono + (start.Utc * 1000000000 - real);
    return start;
}

} // namespace tempix
