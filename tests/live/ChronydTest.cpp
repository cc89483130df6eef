// A real chronyd fed by tempixd from the simulator live on a pseudo-terminal; the system clock is left alone
// (chronyd -x).
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/LiveSim.h"
#include "support/TempDir.h"

namespace {

using tempix::test::ChildProcess;
using tempix::test::TempDir;

void Sleep(int ms) {
    ::poll(nullptr, 0, ms);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Runs chronyc on chronyd's command socket and gives what it printed.
std::string Chronyc(const TempDir& dir, const std::string& command) {
    ChildProcess c({CHRONYC_PATH, "-h", dir / "chronyd.sock", "-n", command}, {}, dir / "chronyc.out",
                   dir / "chronyc.err");
    return c.Wait().Out;
}

// The "System time" line of chronyc tracking in seconds, fast positive;
// NAN when there is none.
double SystemTimeOffset(const std::string& tracking) {
    std::istringstream in(tracking);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("System time", 0) == 0) {
            const std::size_t colon = line.find(':');
            const double value = std::stod(line.substr(colon + 1));
            return line.find("slow") != std::string::npos ? -value : value;
        }
    }
    return NAN;
}

// One run: chronyd -x with tempixd's SOCK source, the simulator live with
// the options given (after its start and length), tempixd with the
// options given; chronyd must select MSF with its system time within
// maxOffset seconds, held for a few more polls, before deadline seconds.
void SelectsTempix(const std::vector<std::string>& simOptions, const std::vector<std::string>& driverOptions,
                   double maxOffset, int simSeconds, int deadlineSeconds) {
    if (::geteuid() != 0 || !Exists(CHRONYD_PATH) || !Exists(CHRONYC_PATH)) {
        GTEST_SKIP() << "chronyd cannot be started here: it needs root and " CHRONYD_PATH;
    }
    // mkdtemp makes the folder 0700: chronyd keeps its command socket only
    // in a folder nobody else can reach.
    const TempDir dir("tempix-chronyd");
    const std::string sock = dir / "tempix.sock";
    std::ofstream(dir / "chrony.conf") << "refclock SOCK " << sock << " refid MSF poll 2\n"
                                       << "bindcmdaddress " << (dir / "chronyd.sock") << "\n"
                                       << "cmdport 0\nport 0\n"
                                       << "pidfile " << (dir / "chronyd.pid") << "\n"
                                       << "driftfile " << (dir / "chronyd.drift") << "\n";
    // -x: chronyd never touches the system clock.
    ChildProcess chronyd({CHRONYD_PATH, "-x", "-d", "-u", "root", "-f", dir / "chrony.conf"}, {},
                         dir / "chronyd.out", dir / "chronyd.err");
    for (int i = 0; i < 200 && !Exists(sock) && chronyd.Poll() < 0; ++i) {
        Sleep(50);
    }
    if (!Exists(sock)) {
        GTEST_SKIP() << "chronyd cannot be started here: " << chronyd.Err();
    }

    // Start ten seconds before a full minute: the driver polls by the first
    // marker, and the minute after it is the first one it can accept, closed
    // about two minutes after the start.
    for (int i = 0; i < 700; ++i) {
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        if (utc.tm_sec == 50) {
            break;
        }
        Sleep(100);
    }
    std::vector<std::string> simArgs = {SIM_PATH, "--start", "now", "--seconds", std::to_string(simSeconds),
                                        "--pty"};
    simArgs.insert(simArgs.end(), simOptions.begin(), simOptions.end());
    ChildProcess sim(simArgs, {"XDG_RUNTIME_DIR=" + dir.Path()}, dir / "sim.out", dir / "sim.err");
    const std::string slave = tempix::test::SimPtyPath(sim);
    ASSERT_FALSE(slave.empty()) << sim.Err();
    tempix::test::WriteCom1Registry(dir / "registry.reg", slave);
    std::vector<std::string> driverArgs = {TEMPIXD_PATH,         "-NoReg",        "-PSet,1,28,", "--registry",
                                           dir / "registry.reg", "--chrony-sock", sock};
    driverArgs.insert(driverArgs.end(), driverOptions.begin(), driverOptions.end());
    ChildProcess driver(driverArgs, {"XDG_RUNTIME_DIR=" + dir.Path()}, dir / "tempixd.out",
                        dir / "tempixd.err");

    // The first samples come about two minutes in; chronyd then needs a few
    // of its 4-second polls to select the source.
    std::string tracking;
    std::string sources;
    double offset = NAN;
    bool selected = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(deadlineSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        Sleep(2000);
        ASSERT_LT(driver.Poll(), 0) << driver.Err();
        ASSERT_LT(chronyd.Poll(), 0) << chronyd.Err();
        tracking = Chronyc(dir, "tracking");
        sources = Chronyc(dir, "sources");
        offset = SystemTimeOffset(tracking);
        selected = sources.find("#* MSF") != std::string::npos;
        if (selected && tracking.find("Reference ID    : 4D534600 (MSF)") != std::string::npos &&
            std::fabs(offset) < maxOffset) {
            // Hold it for a few more polls: the first selection is no fluke.
            Sleep(12000);
            tracking = Chronyc(dir, "tracking");
            sources = Chronyc(dir, "sources");
            offset = SystemTimeOffset(tracking);
            selected = sources.find("#* MSF") != std::string::npos;
            break;
        }
    }
    driver.Signal(SIGTERM);
    EXPECT_EQ(driver.Wait().Status, 0);
    chronyd.Signal(SIGTERM);
    chronyd.Wait();
    EXPECT_TRUE(selected) << sources << "\n" << driver.Err();
    EXPECT_NE(tracking.find("(MSF)"), std::string::npos) << tracking;
    EXPECT_LT(std::fabs(offset), maxOffset) << tracking;
    std::printf("%s\n%s", sources.c_str(), tracking.c_str());
}

TEST(Chronyd, SelectsTempixAsItsMsfSourceWithinFiveMilliseconds) {
    SelectsTempix({"--jitter-ms", "1", "--seed", "7"}, {}, 0.005, 330, 300);
}

// At 5 % of every fault (garbled, lost and extra characters) the strict
// rule seldom gets two perfect minutes in a row; the robust decoder's
// samples feed chronyd all the same, without edge jitter within 5 ms and
// with 15 ms of it within that jitter. The first label comes some three
// to five minutes in.
TEST(Chronyd, SelectsTheRobustDecodersSourceThroughNoise) {
    SelectsTempix({"--wrong", "0.05", "--lose", "0.05", "--extra", "0.05", "--jitter-ms", "0", "--seed", "3"},
                  {"--robust"}, 0.005, 480, 450);
}

TEST(Chronyd, SelectsTheRobustDecodersSourceThroughNoiseAndJitter) {
    SelectsTempix(
        {"--wrong", "0.05", "--lose", "0.05", "--extra", "0.05", "--jitter-ms", "15", "--seed", "4"},
        {"--robust"}, 0.015, 480, 450);
}

} // namespace
