// The simulated run live on a pseudo-terminal, at the real pace.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/PaceClock.h"
#include "platform/linux/Pty.h"
#include "sim/SimSignal.h"

namespace tempix {

struct TSimLiveStats {
    std::uint64_t Written = 0;
    // Characters the kernel would not take: nobody read the slave for hours
    // and its queue was full. A real port would have overrun too.
    std::uint64_t Dropped = 0;
};

// Sends every character of the run to the pty's master at the moment the
// receiver's UART would deliver it: firstPulseNs (monotonic) plus its AtMs.
// Every deadline is absolute, so the pace does not drift. False with the
// reason in error when a write fails.
// With truth, writes a line per character: "TRUTH <second> <true pulse
// start> <written> <byte>", the times on the real clock in nanoseconds, the
// first pulse beginning at firstPulseRealNs.
bool RunLive(const TSimOptions& options, TPty& pty, PaceClock& clock, std::int64_t firstPulseNs,
             TSimLiveStats& stats, std::string& error, std::FILE* truth = nullptr,
             std::int64_t firstPulseRealNs = 0);

// The first pulse of a live run: the next full second of the real clock.
struct TLiveStart {
    std::int64_t Utc = 0;         // that second, epoch seconds
    std::int64_t MonotonicNs = 0; // the same moment on the monotonic clock
};
TLiveStart NextFullSecond(PaceClock& clock);

} // namespace tempix
