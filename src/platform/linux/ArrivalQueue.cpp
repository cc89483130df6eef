// Arrival queue: non-blocking reads into a ring, stamped with the real-time clock.
#include "platform/linux/ArrivalQueue.h"

#include <cerrno>
#include <unistd.h>

#include "platform/PaceClock.h"

namespace tempix {

ArrivalQueue::FillResult ArrivalQueue::Fill(int fd, PaceClock& clock) {
    bool took = false;
    while (count_ < Capacity) {
        // One contiguous free stretch of the ring at a time.
        const std::size_t tail = (head_ + count_) % Capacity;
        const std::size_t room = tail >= head_ ? Capacity - tail : head_ - tail;
        const ssize_t got = ::read(fd, bytes_.data() + tail, room);
        if (got > 0) {
            const std::int64_t now = clock.RealtimeNs();
            for (std::size_t i = 0; i < static_cast<std::size_t>(got); ++i) {
                times_[tail + i] = now;
            }
            count_ += static_cast<std::size_t>(got);
            took = true;
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && errno == EAGAIN) {
            break;
        }
        // A terminal reads 0 both when it is empty (VMIN and VTIME 0) and
        // when it hung up; a hung-up one that had bytes gave them first.
        if (got == 0) {
            break;
        }
        return took ? FillResult::Took : FillResult::HungUp;
    }
    return took ? FillResult::Took : FillResult::Nothing;
}

std::uint8_t ArrivalQueue::Pop(std::int64_t& arrivalNs) {
    const std::uint8_t b = bytes_[head_];
    arrivalNs = times_[head_];
    head_ = (head_ + 1) % Capacity;
    --count_;
    return b;
}

} // namespace tempix
