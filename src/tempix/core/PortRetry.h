// Reopening the receiver's port: after it went away or could not be opened, when to try again.
#pragma once

#include <cstdint>
#include <string>

namespace tempix {

// What the driver says about the receiver's port, once each time it happens.
enum class TPortNotice : std::uint8_t {
    Awaited, // the port asked for could not be opened at start or after a change of settings
    Gone,    // the open port lost its device (an adapter pulled out, a terminal hung up)
    Back,    // an awaited port is open again
};

// The attempts to open a port that the settings ask for but that is not
// open. Ticks in milliseconds of the tick clock. The first attempt comes a
// few seconds after the failure, each later one twice as long after the one
// before, at most a minute apart. A port that opens and goes again before a
// byte came goes on from the wait it had reached, so that a device which
// keeps vanishing is tried (and said) at most once a minute.
struct TPortRetry {
    static constexpr std::uint32_t FirstWaitMs = 3000;
    static constexpr std::uint32_t LongestWaitMs = 60000;

    bool Awaited = false;      // attempts run
    std::uint32_t NextTry = 0; // tick of the next attempt
    std::uint32_t WaitMs = 0;  // from the last failure to NextTry; 0 before any
    bool Heard = false;        // a byte came since the port was last opened
    std::string Reason;        // why the last attempt failed, as the port said it
};

// The port failed at tick now (it could not be opened, or it went away):
// attempts start.
void StartRetry(TPortRetry& retry, std::uint32_t now, std::string reason);
// True when the next attempt is due at tick now.
bool RetryDue(const TPortRetry& retry, std::uint32_t now);
// Milliseconds from now to the next attempt, at least 1.
std::uint32_t RetryWait(const TPortRetry& retry, std::uint32_t now);
// The attempt at now failed as well: the next one waits twice as long.
void RetryFailed(TPortRetry& retry, std::uint32_t now, std::string reason);
// The port is open: no more attempts.
void RetryDone(TPortRetry& retry);
// The port settings changed: a port chosen anew starts with the first wait.
void ForgetRetry(TPortRetry& retry);

} // namespace tempix
