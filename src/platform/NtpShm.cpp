// The NTP shared-memory reference clock: attach the unit's segment and write samples with count and valid.
#include "platform/NtpShm.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <utility>

namespace tempix {

NtpShm::NtpShm(int unit) : unit_(unit) {}

NtpShm::~NtpShm() {
    if (shm_ != nullptr) {
        ::shmdt(const_cast<NtpShmTime*>(shm_));
    }
}

bool NtpShm::Attach() {
    if (shm_ != nullptr) {
        return true;
    }
    const key_t key = NtpShmKeyBase + unit_;
    const int perm = unit_ <= 1 ? 0600 : 0666;
    const int id = ::shmget(key, sizeof(NtpShmTime), IPC_CREAT | perm);
    if (id < 0) {
        error_ = "NTP shared memory unit " + std::to_string(unit_) +
                 ": cannot get the segment: " + std::strerror(errno);
        return false;
    }
    void* at = ::shmat(id, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
        error_ = "NTP shared memory unit " + std::to_string(unit_) +
                 ": cannot attach the segment: " + std::strerror(errno);
        return false;
    }
    shm_ = static_cast<volatile NtpShmTime*>(at);
    return true;
}

void NtpShm::Send(const TimeSample& sample) {
    if (!Attach()) {
        if (!reported_) {
            reported_ = true;
            notice_ = error_;
        }
        return;
    }
    auto split = [](std::int64_t ns, std::int64_t& sec, std::uint32_t& nsec) {
        sec = ns / 1000000000;
        std::int64_t rest = ns % 1000000000;
        if (rest < 0) {
            rest += 1000000000;
            --sec;
        }
        nsec = static_cast<std::uint32_t>(rest);
    };
    std::int64_t clockSec = 0;
    std::int64_t recvSec = 0;
    std::uint32_t clockNs = 0;
    std::uint32_t recvNs = 0;
    split(sample.TrueNs, clockSec, clockNs);
    split(sample.SystemNs, recvSec, recvNs);

    volatile NtpShmTime& t = *shm_;
    t.Valid = 0;
    t.Count = t.Count + 1;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    t.Mode = 1;
    t.ClockTimeStampSec = clockSec;
    t.ClockTimeStampUSec = static_cast<std::int32_t>(clockNs / 1000);
    t.ClockTimeStampNSec = clockNs;
    t.ReceiveTimeStampSec = recvSec;
    t.ReceiveTimeStampUSec = static_cast<std::int32_t>(recvNs / 1000);
    t.ReceiveTimeStampNSec = recvNs;
    t.Leap = 0;
    t.Precision = -10; // about a millisecond
    t.Nsamples = 3;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    t.Count = t.Count + 1;
    t.Valid = 1;
}

std::string NtpShm::TakeNotice() {
    return std::exchange(notice_, std::string());
}

} // namespace tempix
