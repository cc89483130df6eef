// Tests of the time-service outputs against test receivers: chronyd's SOCK datagram, NTP shared memory,
// sd_notify.
#include <gtest/gtest.h>

#include <poll.h>
#include <stdlib.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/ChronySock.h"
#include "platform/linux/NtpShm.h"
#include "platform/linux/SdNotify.h"
#include "support/Datagram.h"
#include "support/TempDir.h"

namespace tempix {
namespace {

using Receiver = test::DatagramReceiver;

template <typename T> void Put(std::vector<unsigned char>& out, std::size_t at, T value) {
    std::memcpy(out.data() + at, &value, sizeof value);
}

// chrony's sock_sample, laid out by hand: tv_sec and tv_usec (8 bytes
// each), the offset as a double, then pulse, leap, padding and the magic.
std::vector<unsigned char> SockBytes(std::int64_t sec, std::int64_t usec, double offset) {
    std::vector<unsigned char> b(40, 0);
    Put(b, 0, sec);
    Put(b, 8, usec);
    Put(b, 16, offset);
    Put<std::int32_t>(b, 24, 0);
    Put<std::int32_t>(b, 28, 0);
    Put<std::int32_t>(b, 32, 0);
    Put<std::int32_t>(b, 36, 0x534f434b);
    return b;
}

TEST(ChronySock, DatagramIsChronysSockSampleByteForByte) {
    const test::TempDir dir("tempix-sock");
    const std::string path = dir / "tempix.sock";
    const Receiver chronyd(path);
    ChronySock out(path);
    const struct {
        TimeSample Sample;
        std::vector<unsigned char> Want;
    } cases[] = {
        // Pulse start 12:00:00.339285714 system time, true 12:00:00.000.
        {{1718000000339285714, 1718000000000000000}, SockBytes(1718000000, 339285, -0.339285)},
        // The system clock 2.5 ms behind: a positive offset.
        {{1718000059997500000, 1718000060000000000}, SockBytes(1718000059, 997500, 0.0025)},
    };
    for (const auto& c : cases) {
        out.Send(c.Sample);
        EXPECT_EQ(chronyd.Next(), c.Want);
    }
    EXPECT_EQ(out.Sent(), 2U);
    EXPECT_EQ(out.TakeNotice(), "");
}

// chronyd not there yet, there, gone, restarted: said once each time it
// is missed, and samples flow again without a restart of the sender.
TEST(ChronySock, ConnectsWhenThereAndReconnectsAfterChronydWentAway) {
    const test::TempDir dir("tempix-sock");
    const std::string path = dir / "tempix.sock";
    ChronySock out(path);
    const TimeSample sample{1718000000339285714, 1718000000000000000};

    EXPECT_FALSE(out.Connect());
    EXPECT_NE(out.TakeNotice().find("is not there"), std::string::npos);
    out.Send(sample);
    EXPECT_EQ(out.TakeNotice(), "") << "said once";
    {
        const Receiver chronyd(path);
        out.Send(sample);
        EXPECT_EQ(chronyd.Next().size(), 40U);
        EXPECT_NE(out.TakeNotice().find("is there"), std::string::npos);
    }
    ::unlink(path.c_str());
    out.Send(sample);
    EXPECT_NE(out.TakeNotice().find("went away"), std::string::npos);
    out.Send(sample);
    EXPECT_EQ(out.TakeNotice(), "");
    {
        const Receiver chronyd(path);
        out.Send(sample);
        EXPECT_EQ(chronyd.Next().size(), 40U);
        EXPECT_NE(out.TakeNotice().find("is there"), std::string::npos);
    }
    // A chronyd that restarted between two samples: the new socket gets
    // the very next sample, and nothing needs saying.
    ::unlink(path.c_str());
    {
        const Receiver chronyd(path);
        out.Send(sample);
        EXPECT_EQ(chronyd.Next().size(), 40U);
        EXPECT_EQ(out.TakeNotice(), "");
    }
    EXPECT_EQ(out.Sent(), 3U);
}

template <typename T> T At(const volatile unsigned char* base, std::size_t offset) {
    T v{};
    std::memcpy(&v, const_cast<const unsigned char*>(base) + offset, sizeof v);
    return v;
}

// The segment read the way ntpd's SHM driver and chronyd do, at the
// offsets of struct shmTime on 64-bit Linux.
TEST(NtpShm, SegmentLayoutAndTheCountValidProtocol) {
    const int unit = 201;
    const key_t key = 0x4e545030 + unit;
    if (const int old = ::shmget(key, 0, 0); old >= 0)
        ::shmctl(old, IPC_RMID, nullptr);
    {
        NtpShm out(unit);
        ASSERT_TRUE(out.Attach()) << out.Error();
        const int id = ::shmget(key, 96, 0);
        ASSERT_GE(id, 0);
        shmid_ds info{};
        ASSERT_EQ(::shmctl(id, IPC_STAT, &info), 0);
        EXPECT_EQ(info.shm_perm.mode & 0777, 0666U) << "units above 1 are open to all";
        EXPECT_GE(info.shm_segsz, 96U);
        auto* seg = static_cast<volatile unsigned char*>(::shmat(id, nullptr, SHM_RDONLY));
        ASSERT_NE(seg, reinterpret_cast<void*>(-1));

        out.Send({1718000000339285714, 1718000000000000000});
        EXPECT_EQ(At<std::int32_t>(seg, 0), 1) << "mode";
        EXPECT_EQ(At<std::int32_t>(seg, 4), 2) << "count: raised before and after";
        EXPECT_EQ(At<std::int64_t>(seg, 8), 1718000000) << "clockTimeStampSec";
        EXPECT_EQ(At<std::int32_t>(seg, 16), 0) << "clockTimeStampUSec";
        EXPECT_EQ(At<std::int64_t>(seg, 24), 1718000000) << "receiveTimeStampSec";
        EXPECT_EQ(At<std::int32_t>(seg, 32), 339285) << "receiveTimeStampUSec";
        EXPECT_EQ(At<std::int32_t>(seg, 36), 0) << "leap";
        EXPECT_EQ(At<std::int32_t>(seg, 40), -10) << "precision";
        EXPECT_EQ(At<std::int32_t>(seg, 44), 3) << "nsamples";
        EXPECT_EQ(At<std::int32_t>(seg, 48), 1) << "valid";
        EXPECT_EQ(At<std::uint32_t>(seg, 52), 0U) << "clockTimeStampNSec";
        EXPECT_EQ(At<std::uint32_t>(seg, 56), 339285714U) << "receiveTimeStampNSec";

        // A reader takes the sample and clears valid; the next sample sets
        // it again with the count moved on by two.
        auto* rw = static_cast<volatile std::int32_t*>(::shmat(id, nullptr, 0));
        ASSERT_NE(rw, reinterpret_cast<void*>(-1));
        rw[12] = 0;
        out.Send({1718000001338000000, 1718000001000000000});
        EXPECT_EQ(At<std::int32_t>(seg, 4), 4);
        EXPECT_EQ(At<std::int32_t>(seg, 48), 1);
        EXPECT_EQ(At<std::int64_t>(seg, 8), 1718000001);
        EXPECT_EQ(At<std::uint32_t>(seg, 56), 338000000U);
        ::shmdt(const_cast<std::int32_t*>(rw));
        ::shmdt(const_cast<unsigned char*>(seg));
        ::shmctl(id, IPC_RMID, nullptr);
    }
}

// Who made a segment before tempixd came, and with which mode.
struct ShmMaker {
    uid_t Creator; // the process that made it runs as this user
    uid_t Owner;   // it then gives the segment to this user (IPC_SET)
    unsigned Mode;
};

// Makes the segment as the creator would, in a child that drops to that
// user; true when it is there.
bool MakeSegment(key_t key, const ShmMaker& maker) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (maker.Creator != ::geteuid() && ::setuid(maker.Creator) != 0)
            ::_exit(2);
        const int id = ::shmget(key, 96, IPC_CREAT | IPC_EXCL | static_cast<int>(maker.Mode));
        if (id < 0)
            ::_exit(3);
        shmid_ds info{};
        if (::shmctl(id, IPC_STAT, &info) != 0)
            ::_exit(4);
        info.shm_perm.uid = maker.Owner;
        ::_exit(::shmctl(id, IPC_SET, &info) == 0 ? 0 : 5);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void RemoveSegment(key_t key) {
    if (const int id = ::shmget(key, 0, 0); id >= 0)
        ::shmctl(id, IPC_RMID, nullptr);
}

// Units 0 and 1 are what the time server trusts: a segment somebody else
// made first, or one that others may write, is refused with the reason;
// units from 2 on are open to all by convention.
TEST(NtpShm, SegmentOfAnotherUserOrWiderModeIsRefusedForUnitsZeroAndOne) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a segment as another user needs root";
    const uid_t me = ::geteuid();
    const uid_t nobody = 65534;
    // Keys of this test process alone, away from a time server's.
    const key_t base = static_cast<key_t>(0x54500000 + ((::getpid() & 0xFFFF) << 4));
    const struct {
        const char* What;
        int Unit;
        bool Before; // a segment is there before tempixd
        ShmMaker Maker;
        const char* Refused; // in the error; nullptr: taken
    } cases[] = {
        {"unit 0 made by tempixd", 0, false, {}, nullptr},
        {"unit 0 made by the same user, 0600", 0, true, {me, me, 0600}, nullptr},
        {"unit 0 made by nobody", 0, true, {nobody, nobody, 0600}, "belongs to user 65534"},
        {"unit 0 made by nobody and given to root", 0, true, {nobody, me, 0600}, "made by user 65534"},
        {"unit 1 made by root and given to nobody", 1, true, {me, nobody, 0600}, "belongs to user 65534"},
        {"unit 0 with mode 0666", 0, true, {me, me, 0666}, "mode 0666, wider than 0600"},
        {"unit 1 with mode 0640", 1, true, {me, me, 0640}, "mode 0640, wider than 0600"},
        {"unit 2 made by nobody, 0666", 2, true, {nobody, nobody, 0666}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const key_t key = base + c.Unit;
        RemoveSegment(key);
        if (c.Before) {
            ASSERT_TRUE(MakeSegment(key, c.Maker));
        }
        {
            NtpShm out(c.Unit, base);
            if (c.Refused == nullptr) {
                EXPECT_TRUE(out.Attach()) << out.Error();
            } else {
                EXPECT_FALSE(out.Attach());
                EXPECT_NE(out.Error().find("unit " + std::to_string(c.Unit) + ": refused"), std::string::npos)
                    << out.Error();
                EXPECT_NE(out.Error().find(c.Refused), std::string::npos) << out.Error();
            }
            const int id = ::shmget(key, 0, 0);
            ASSERT_GE(id, 0);
            shmid_ds info{};
            ASSERT_EQ(::shmctl(id, IPC_STAT, &info), 0);
            if (!c.Before) {
                EXPECT_EQ(info.shm_perm.mode & 0777, 0600U) << "made for the time server alone";
                EXPECT_EQ(info.shm_perm.uid, me);
            }
        }
        RemoveSegment(key);
    }
}

TEST(SdNotify, StateGoesToTheSocketTheVariableNames) {
    const test::TempDir dir("tempix-notify");
    const std::string saved = std::getenv("NOTIFY_SOCKET") != nullptr ? std::getenv("NOTIFY_SOCKET") : "";
    for (const std::string& name : {dir / "notify", "@tempix-notify-test-" + std::to_string(::getpid())}) {
        const Receiver manager(name);
        ::setenv("NOTIFY_SOCKET", name.c_str(), 1);
        EXPECT_TRUE(SdNotify("READY=1")) << name;
        const std::vector<unsigned char> got = manager.Next();
        EXPECT_EQ(std::string(got.begin(), got.end()), "READY=1") << name;
    }
    ::unsetenv("NOTIFY_SOCKET");
    EXPECT_FALSE(SdNotify("READY=1")) << "not started by a service manager";
    if (!saved.empty())
        ::setenv("NOTIFY_SOCKET", saved.c_str(), 1);
}

} // namespace
} // namespace tempix
