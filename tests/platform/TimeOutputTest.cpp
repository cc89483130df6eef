// Tests of the time-service outputs against test receivers: chronyd's SOCK datagram, NTP shared memory,
// sd_notify.
#include <gtest/gtest.h>

#include <poll.h>
#include <stdlib.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ChronySock.h"
#include "platform/NtpShm.h"
#include "platform/SdNotify.h"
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
