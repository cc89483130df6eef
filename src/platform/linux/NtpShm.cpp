// The NTP shared-memory reference clock: attach the unit's segment and write samples with count and valid.
#include "platform/linux/NtpShm.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <utility>

namespace tempix {

NtpShm::NtpShm(int unit, key_t keyBase) : unit_(unit), keyBase_(keyBase) {}

NtpShm::~NtpShm() {
    if (shm_ != nullptr) {
        ::shmdt(const_cast<NtpShmTime*>(shm_));
    }
}

namespace {

std::string Octal(unsigned mode) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04o", mode & 0777U);
    return buf;
}

std::string KeyText(key_t key) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", static_cast<unsigned>(key));
    return buf;
}

} // namespace

// Units 0 and 1 feed a time server that trusts them: a segment that
// somebody else made (or could still change through being its creator, who
// keeps that right after giving the segment away) or that others may
// write would let them set the time. Units from 2 on are open to all by
// convention, so whoever made one is taken.
std::string NtpShm::Refusal(const shmid_ds& info) const {
    if (unit_ > 1) {
        return {};
    }
    const uid_t me = ::geteuid();
    if (info.shm_perm.uid != me || info.shm_perm.cuid != me) {
        return "the segment belongs to user " + std::to_string(info.shm_perm.uid) + " (made by user " +
               std::to_string(info.shm_perm.cuid) + "), not to user " + std::to_string(me) +
               " that tempixd runs as";
    }
    const unsigned mode = info.shm_perm.mode & 0777U;
    if ((mode & ~static_cast<unsigned>(Mode())) != 0) {
        return "the segment has mode " + Octal(mode) + ", wider than " + Octal(Mode()) +
               ", so others could write false time into it";
    }
    return {};
}

int NtpShm::Mode() const {
    return unit_ <= 1 ? 0600 : 0666;
}

bool NtpShm::Attach() {
    if (shm_ != nullptr) {
        return true;
    }
    const std::string what = "NTP shared memory unit " + std::to_string(unit_) + ": ";
    const key_t key = keyBase_ + unit_;
    // A segment made here is this user's with the unit's mode; one that is
    // already there is checked before anything is written into it.
    int id = ::shmget(key, sizeof(NtpShmTime), IPC_CREAT | IPC_EXCL | Mode());
    if (id < 0 && errno == EEXIST) {
        id = ::shmget(key, sizeof(NtpShmTime), 0);
        shmid_ds info{};
        if (id >= 0 && ::shmctl(id, IPC_STAT, &info) != 0) {
            id = -1;
        }
        if (id >= 0) {
            const std::string refusal = Refusal(info);
            if (!refusal.empty()) {
                error_ = what + "refused: " + refusal + "; remove it (ipcrm -M " + KeyText(key) +
                         ") and let the time server or tempixd make it again";
                return false;
            }
        }
    }
    if (id < 0) {
        error_ = what + "cannot get the segment: " + std::strerror(errno);
        return false;
    }
    void* at = ::shmat(id, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
        error_ = what + "cannot attach the segment: " + std::strerror(errno);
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
