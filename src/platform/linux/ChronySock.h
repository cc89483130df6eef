// chronyd's SOCK reference clock: samples as datagrams to the socket chronyd made.
#pragma once

#include <cstdint>
#include <string>

#include "platform/TimeSample.h"

namespace tempix {

// The datagram chronyd's SOCK driver reads (chrony's sock_sample): the
// sample's system time, the offset true minus system time in seconds, a
// pulse flag, the leap indicator and a magic number, in the machine's own
// layout (chronyd runs on the same machine).
inline constexpr int ChronySockMagic = 0x534f434b;
struct ChronySockSample {
    std::int64_t Seconds = 0;      // struct timeval tv_sec
    std::int64_t Microseconds = 0; // tv_usec
    double Offset = 0;
    std::int32_t Pulse = 0;
    std::int32_t Leap = 0;
    std::int32_t Pad = 0;
    std::int32_t Magic = ChronySockMagic;
};
static_assert(sizeof(ChronySockSample) == 40, "chrony's sock_sample is 40 bytes on 64-bit Linux");

ChronySockSample MakeChronySample(const TimeSample& sample);

// chronyd creates the socket; this end connects when it is there and sends
// one datagram per sample. A socket not there yet, or one that went away
// (chronyd stopped or restarted), is said once in TakeNotice(); every
// later sample tries again, so chronyd can come and go without a restart.
class ChronySock final : public SampleOutput {
  public:
    explicit ChronySock(std::string path);
    ~ChronySock() override;
    ChronySock(const ChronySock&) = delete;
    ChronySock& operator=(const ChronySock&) = delete;

    void Send(const TimeSample& sample) override;
    std::string TakeNotice() override;
    bool Connected() const { return fd_ >= 0; }
    std::uint64_t Sent() const { return sent_; }

    // Connects now if it can; false (with a notice once) if not.
    bool Connect();

  private:
    void Drop();
    void Unreachable(const std::string& what, int err);

    std::string path_;
    int fd_ = -1;
    bool reported_ = false; // the current absence was said
    bool everConnected_ = false;
    std::uint64_t sent_ = 0;
    std::string notice_;
};

} // namespace tempix
