// Reopening the receiver's port: the waits between attempts, doubling up to a minute.
#include "tempix/core/PortRetry.h"

#include <utility>

#include "platform/TickClock.h"

namespace tempix {

namespace {

std::uint32_t Longer(std::uint32_t waitMs) {
    if (waitMs == 0) {
        return TPortRetry::FirstWaitMs;
    }
    return waitMs >= TPortRetry::LongestWaitMs / 2 ? TPortRetry::LongestWaitMs : 2 * waitMs;
}

void Schedule(TPortRetry& retry, std::uint32_t now, std::uint32_t waitMs, std::string reason) {
    retry.Awaited = true;
    retry.WaitMs = waitMs;
    retry.NextTry = now + waitMs;
    retry.Reason = std::move(reason);
}

} // namespace

void StartRetry(TPortRetry& retry, std::uint32_t now, std::string reason) {
    // A port that worked starts again at the first wait; one that went
    // before it gave a byte goes on backing off.
    const std::uint32_t waitMs = retry.Heard ? TPortRetry::FirstWaitMs : Longer(retry.WaitMs);
    retry.Heard = false;
    Schedule(retry, now, waitMs, std::move(reason));
}

bool RetryDue(const TPortRetry& retry, std::uint32_t now) {
    return retry.Awaited && TickDiff(now, retry.NextTry) >= 0;
}

std::uint32_t RetryWait(const TPortRetry& retry, std::uint32_t now) {
    const std::int32_t left = TickDiff(retry.NextTry, now);
    return left > 0 ? static_cast<std::uint32_t>(left) : 1U;
}

void RetryFailed(TPortRetry& retry, std::uint32_t now, std::string reason) {
    Schedule(retry, now, Longer(retry.WaitMs), std::move(reason));
}

void RetryDone(TPortRetry& retry) {
    retry.Awaited = false;
    retry.Heard = false;
    retry.Reason.clear();
}

void ForgetRetry(TPortRetry& retry) {
    retry = TPortRetry{};
}

} // namespace tempix
