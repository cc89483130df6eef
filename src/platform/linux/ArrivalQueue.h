// Arrival queue: bytes read from a descriptor, each with the system time it was read at.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tempix {

class PaceClock;

// A fixed ring of bytes and their arrival times (CLOCK_REALTIME,
// nanoseconds since the epoch). Fill reads what the descriptor holds, as
// far as there is room, and stamps every byte of one read with the moment
// that read returned; Pop hands them out in order. Nothing is allocated
// after construction; what does not fit stays in the kernel's queue.
class ArrivalQueue {
  public:
    static constexpr std::size_t Capacity = 1024;

    enum class FillResult : std::uint8_t {
        Took,    // at least one byte was read
        Nothing, // nothing was waiting, or the queue is full
        HungUp,  // end of file or an error: the device is gone or going
    };

    FillResult Fill(int fd, PaceClock& clock);
    std::size_t Size() const { return count_; }
    bool Empty() const { return count_ == 0; }
    // Call only when not Empty().
    std::uint8_t Pop(std::int64_t& arrivalNs);
    void Clear() { head_ = count_ = 0; }

  private:
    std::array<std::uint8_t, Capacity> bytes_{};
    std::array<std::int64_t, Capacity> times_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

} // namespace tempix
