// The NTP shared-memory reference clock: the segment ntpd's SHM driver and chrony's refclock SHM read.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <sys/types.h>

#include "platform/TimeSample.h"

struct shmid_ds;

namespace tempix {

// The segment's layout (struct shmTime of ntpd's SHM driver), in the
// machine's own layout: key 0x4e545030 plus the unit number.
struct NtpShmTime {
    std::int32_t Mode = 1; // 1: the count/valid protocol
    std::int32_t Count = 0;
    std::int64_t ClockTimeStampSec = 0; // the true time
    std::int32_t ClockTimeStampUSec = 0;
    std::int64_t ReceiveTimeStampSec = 0; // the system time of the same moment
    std::int32_t ReceiveTimeStampUSec = 0;
    std::int32_t Leap = 0;
    std::int32_t Precision = 0; // log2 of seconds
    std::int32_t Nsamples = 0;
    std::int32_t Valid = 0;
    std::uint32_t ClockTimeStampNSec = 0;
    std::uint32_t ReceiveTimeStampNSec = 0;
    std::int32_t Dummy[8] = {};
};
static_assert(sizeof(NtpShmTime) == 96, "ntpd's shmTime is 96 bytes on 64-bit Linux");
static_assert(sizeof(std::time_t) == 8, "the segment's time stamps are 64-bit time_t");

inline constexpr std::int32_t NtpShmKeyBase = 0x4e545030;

// Writes every sample into the segment of one unit with the protocol of
// mode 1: valid cleared and count raised before the fields change, count
// raised and valid set after, so a reader that sees the count move or
// valid clear reads again. Units 0 and 1 are made with mode 0600, as ntpd
// and chronyd expect, and one that is already there is taken only when it
// is this user's own (owner and creator) and no wider than 0600; higher
// units are open to all (0666) by convention and taken whoever made them.
class NtpShm final : public SampleOutput {
  public:
    // keyBase: the key of unit 0; tests give their own so that they never
    // meet a time server's segments.
    explicit NtpShm(int unit, key_t keyBase = NtpShmKeyBase);
    ~NtpShm() override;
    NtpShm(const NtpShm&) = delete;
    NtpShm& operator=(const NtpShm&) = delete;

    // Attaches the segment (creating it if needed); false with the reason in
    // Error().
    bool Attach();
    void Send(const TimeSample& sample) override;
    std::string TakeNotice() override;
    const std::string& Error() const { return error_; }

  private:
    int Mode() const;
    // Why a segment that was already there is not taken; empty when it is.
    std::string Refusal(const shmid_ds& info) const;

    int unit_;
    key_t keyBase_;
    volatile NtpShmTime* shm_ = nullptr;
    std::string error_;
    std::string notice_;
    bool reported_ = false;
};

} // namespace tempix
