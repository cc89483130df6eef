// The options both programs take, and the reading of a program's own options beside them.
#include "host/Options.h"

#include <gtest/gtest.h>

namespace tempix {
namespace {

// A program with one option of its own, --own VALUE, whose value "bad" is wrong.
struct TOwn {
    // Holds accepted values in the order they were read. A refused "bad" never gets here, because
    // the push comes after the checks.
    std::vector<std::string> Values;
    // The returned reader captures this, so the TOwn must stay alive and in place as long as the
    // reader is used. The reader works on the caller's index i and error by reference.
    TOwnOptionReader Reader() {
        return [this](const std::vector<std::string>& args, std::size_t& i, std::string& error) {
            std::string value;
            // NotThis is returned before i or error is touched, so the same argument can still be
            // tried as a shared option.
            if (!IsOption(args[i], "--own")) {
                return TOptionRead::NotThis;
            }
            // A missing value needs no message here: TakeValue writes it, as the case {"--own"}
            // below shows with "option --own needs a value".
            if (!TakeValue(args, i, "--own", value, error)) {
                return TOptionRead::Wrong;
            }
            if (value == "bad") {
                error = "--own does not take bad";
                return TOptionRead::Wrong;
            }
            Values.push_back(value);
            return TOptionRead::Taken;
        };
    }
};

TEST(HostOptions, AProgramsOwnOptionsAreReadBesideTheSharedOnes) {
    TOwn own;
    THostOptions o;
    std::string error;
    // Both spellings are mixed on purpose: the value as the next argument ("--own", "a") and
    // behind an equals sign ("--own=b"). A reader that left i at the wrong place would take "a" or
    // "20" for an argument of its own.
    ASSERT_TRUE(ParseHostOptions(
        {"-NoReg", "--own", "a", "--replay=x.mfs", "--own=b", "--speed", "20", "-PSet,1,28,"}, o,
        own.Reader(), error))
        << error;
    EXPECT_EQ(own.Values, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(o.ReplayFile, "x.mfs");
    EXPECT_EQ(o.Speed, 20.0);
    // Neither an option's value nor the option itself is handed to the scan.
    EXPECT_EQ(o.DriverParams, (std::vector<std::string>{"-NoReg", "-PSet,1,28,"}));
}

TEST(HostOptions, TheFirstWrongOptionIsSaidWhetherOwnOrShared) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Where a row holds two faults, the earlier one must be named: "--own bad" before "--bogus"
    // gives the own option's message, and the reverse order gives the shared one.
    const Case cases[] = {
        {{"--own", "bad", "--bogus"}, "--own does not take bad"},
        {{"--bogus", "--own", "bad"}, "unknown option --bogus"},
        {{"--own"}, "option --own needs a value"},
        {{"--speed", "fast", "--own", "bad"},
         "--speed wants max or a number from 0.001 to 1000000, not \"fast\""},
        {{"--json"}, "unknown option --json"}, // no program's own option here
    };
    // Everything is made anew for each case, so that an error left by the row before cannot pass
    // for this one's.
    for (const Case& c : cases) {
        TOwn own;
        THostOptions o;
        std::string error;
        EXPECT_FALSE(ParseHostOptions(c.args, o, own.Reader(), error)) << c.args[0];
        EXPECT_EQ(error, c.error);
    }
}

TEST(HostOptions, CombinationsThatCannotRunAreSaidInTheirOrder) {
    struct Case {
        std::vector<std::string> args;
        // Handed on to CheckHostOptions. It alters the wording: "--replay a.mfs --precise-set" is
        // refused either way, but with true the message speaks of --chrony-sock and --ntp-shm,
        // with false of --precise-set.
        bool timeService;
        std::string error; // empty: runs
    };
    const Case cases[] = {
        {{"--refuse-set"}, false, "--start-time and --refuse-set need --dry-run"},
        {{"--refuse-set", "--replay", "a.mfs"}, true, "--start-time and --refuse-set need --dry-run"},
        {{"--replay", "a.mfs", "--precise-set"},
         true,
         "--chrony-sock and --ntp-shm need the live port: a replay has no arrival times"},
        {{"--replay", "a.mfs", "--precise-set"},
         false,
         "--precise-set needs the live port: a replay has no arrival times"},
        {{"--replay", "a.mfs", "--dry-run", "--refuse-set"}, false, ""},
        {{"--precise-set"}, true, ""},
    };
    for (const Case& c : cases) {
        THostOptions o;
        TOwn own;
        std::string error;
        // Each option is right by itself, so parsing must succeed; only the check of the
        // combination may refuse.
        ASSERT_TRUE(ParseHostOptions(c.args, o, own.Reader(), error)) << error;
        EXPECT_EQ(CheckHostOptions(o, c.timeService, error), c.error.empty()) << c.args[0];
        // For a combination that runs this also holds the check to leaving error empty.
        EXPECT_EQ(error, c.error);
    }
}

TEST(HostOptions, TimeServiceOptionsAreReadTheSameForBothPrograms) {
    struct Case {
        std::vector<std::string> args;
        TOptionRead read;
        std::string chronySock;
        int ntpShmUnit;
        std::string error;
    };
    // The values sit at the limits: 255 is the highest unit, and 108 characters are one more than
    // a socket path may have. "--ntp-shmx" begins like a known option but must be NotThis, so a
    // matching prefix is not enough.
    const Case cases[] = {
        {{"--chrony-sock", "/run/chrony.tempix.sock"}, TOptionRead::Taken, "/run/chrony.tempix.sock", -1, ""},
        {{"--ntp-shm=255"}, TOptionRead::Taken, "", 255, ""},
        {{"--chrony-sock", std::string(108, 'a')},
         TOptionRead::Wrong,
         "",
         -1,
         "--chrony-sock wants a socket path of 1 to 107 characters, not \"" + std::string(108, 'a') + "\""},
        {{"--ntp-shm", "2.5"},
         TOptionRead::Wrong,
         "",
         -1,
         "--ntp-shm wants a unit number from 0 to 255, not \"2.5\""},
        {{"--ntp-shm"}, TOptionRead::Wrong, "", -1, "option --ntp-shm needs a value"},
        {{"--ntp-shmx", "2"}, TOptionRead::NotThis, "", -1, ""},
    };
    for (const Case& c : cases) {
        std::size_t i = 0;
        std::string chronySock;
        // Starts at -1, outside the units 0 to 255, so a row expecting -1 shows that nothing was
        // written.
        int ntpShmUnit = -1;
        std::string error;
        EXPECT_EQ(ReadTimeServiceOption(c.args, i, chronySock, ntpShmUnit, error), c.read) << c.args[0];
        // A refused value changes nothing.
        EXPECT_EQ(chronySock, c.chronySock) << c.args[0];
        EXPECT_EQ(ntpShmUnit, c.ntpShmUnit) << c.args[0];
        EXPECT_EQ(error, c.error);
        if (c.read == TOptionRead::Taken) {
            // "--chrony-sock" with its path moves i from 0 to 1, while "--ntp-shm=255" leaves it
            // at 0; both are the last index of their row. One step further is then the next
            // option.
            EXPECT_EQ(i, c.args.size() - 1) << "at the value, when it has one";
        }
    }
}

} // namespace
} // namespace tempix
