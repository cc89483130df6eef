// A real chronyd fed by tempixd from the simulator live on a pseudo-terminal; the system clock is left alone
// (chronyd -x). Both run as their units run them: chronyd as Debian's chrony.service starts it, tempixd as
// the unprivileged user of tempixd.service, sending to chronyd's socket once the unit has opened it to its
// group.
#include <gtest/gtest.h>

#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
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

// The feed unit's user, the system user tempix: any user and group but
// root's stand in for it (it need not exist here), with the serial ports'
// group dialout that the unit adds. A second one is any other local user.
constexpr uid_t kUnitUser = 61900;
constexpr gid_t kUnitGroup = 61900;
constexpr uid_t kOtherUser = 61901;

gid_t DialoutGroup() {
    const group* g = ::getgrnam("dialout");
    return g != nullptr ? g->gr_gid : 20;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// The feed unit's own command that opens chronyd's socket to the unit's
// group (its ExecStartPre), for this socket and group instead of
// /run/chrony.tempix.sock and tempix. Empty when the unit has none.
std::string SocketOpeningCommand(const std::string& sock, gid_t group) {
    std::ifstream unit(FEED_UNIT_PATH);
    const std::string prefix = "ExecStartPre=-+/bin/sh -c '";
    for (std::string line; std::getline(unit, line);) {
        if (line.rfind(prefix, 0) == 0 && line.size() > prefix.size() && line.back() == '\'') {
            std::string command = line.substr(prefix.size(), line.size() - prefix.size() - 1);
            ReplaceAll(command, "/run/chrony.tempix.sock", sock);
            ReplaceAll(command, "chgrp tempix ", "chgrp " + std::to_string(group) + " ");
            return command;
        }
    }
    return "";
}

// Sends one datagram to the socket at path as the user (in its group and
// dialout, without capabilities): 0 when it went, else the errno.
int SendAs(uid_t user, gid_t group, const std::string& path) {
    const gid_t groups[] = {DialoutGroup()};
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(1, groups) != 0 || ::setresgid(group, group, group) != 0 ||
            ::setresuid(user, user, user) != 0) {
            ::_exit(255);
        }
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), std::min(path.size(), sizeof addr.sun_path - 1));
        const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
            ::_exit(errno);
        }
        // No magic number: chronyd drops it with a message.
        const char nothing[40] = {};
        ::_exit(::send(fd, nothing, sizeof nothing, 0) == static_cast<ssize_t>(sizeof nothing) ? 0 : errno);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// chronyd as Debian's chrony.service runs it: started as root, it makes its
// reference clock socket and then runs as _chrony (root where that user
// is missing); -x: it never touches the system clock. Its own files lie in
// a folder of its user's that nobody else can reach, as it wants for its
// command socket; the reference clock socket lies in a folder of root's
// that everyone may read, as /run is.
class Chronyd {
  public:
    Chronyd() {
        const passwd* pw = ::getpwnam("_chrony");
        user_ = pw != nullptr ? "_chrony" : "root";
        if (pw != nullptr && ::chown(dir_.Path().c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            problem_ = std::string("cannot give the folder to _chrony: ") + std::strerror(errno);
        }
        ::chmod(run_.Path().c_str(), 0755);
    }

    // Starts chronyd and waits for its socket; false (with Problem()) when
    // it cannot run here.
    bool Start() {
        if (::geteuid() != 0 || !Exists(CHRONYD_PATH) || !Exists(CHRONYC_PATH)) {
            problem_ = "it needs root and " CHRONYD_PATH;
            return false;
        }
        if (!problem_.empty()) {
            return false;
        }
        std::ofstream(dir_ / "chrony.conf") << "refclock SOCK " << Sock() << " refid MSF poll 2\n"
                                            << "bindcmdaddress " << (dir_ / "chronyd.sock") << "\n"
                                            << "cmdport 0\nport 0\n"
                                            << "pidfile " << (dir_ / "chronyd.pid") << "\n"
                                            << "driftfile " << (dir_ / "chronyd.drift") << "\n";
        process_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{CHRONYD_PATH, "-x", "-d", "-u", user_, "-f", dir_ / "chrony.conf"},
            std::vector<std::string>{}, dir_ / "chronyd.out", dir_ / "chronyd.err");
        for (int i = 0; i < 200 && !Exists(Sock()) && process_->Poll() < 0; ++i) {
            Sleep(50);
        }
        if (!Exists(Sock())) {
            problem_ = process_->Err();
            return false;
        }
        return true;
    }
    ~Chronyd() {
        if (process_) {
            process_->Signal(SIGTERM);
            process_->Wait();
        }
    }
    Chronyd(const Chronyd&) = delete;
    Chronyd& operator=(const Chronyd&) = delete;

    const std::string& Problem() const { return problem_; }
    ChildProcess& Process() { return *process_; }
    std::string Sock() const { return run_ / "chrony.tempix.sock"; }
    // chronyd's own folder and the public one.
    const TempDir& Dir() const { return dir_; }
    const TempDir& Run() const { return run_; }

  private:
    TempDir dir_{"tempix-chronyd"};
    TempDir run_{"tempix-chronyd-run"};
    std::string user_;
    std::string problem_;
    std::unique_ptr<ChildProcess> process_;
};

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

// chronyd's socket is root's and not writable for others, so the feed
// unit's user could not send to it; the unit's command opens it to the
// unit's group, and to nobody else.
TEST(ChronydSocket, TheFeedUnitsUserSendsOnceTheUnitOpenedTheSocketToItsGroup) {
    Chronyd chronyd;
    if (!chronyd.Start()) {
        GTEST_SKIP() << "chronyd cannot be started here: " << chronyd.Problem();
    }
    struct stat st {};
    ASSERT_EQ(::stat(chronyd.Sock().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 0022, 0u) << "chronyd's socket is writable for others already";
    EXPECT_EQ(SendAs(kUnitUser, kUnitGroup, chronyd.Sock()), EACCES);

    const std::string command = SocketOpeningCommand(chronyd.Sock(), kUnitGroup);
    ASSERT_FALSE(command.empty()) << "tempixd.service opens no socket to its group";
    ChildProcess opening({"/bin/sh", "-c", command}, {}, chronyd.Dir() / "open.out",
                         chronyd.Dir() / "open.err");
    const tempix::test::ChildResult opened = opening.Wait();
    ASSERT_EQ(opened.Status, 0) << command << "\n" << opened.Err;

    ASSERT_EQ(::stat(chronyd.Sock().c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, kUnitGroup);
    EXPECT_EQ(st.st_mode & 0022, 0020u) << "writable for the group only";
    EXPECT_EQ(SendAs(kUnitUser, kUnitGroup, chronyd.Sock()), 0);
    EXPECT_EQ(SendAs(kOtherUser, kOtherUser, chronyd.Sock()), EACCES);
    EXPECT_LT(chronyd.Process().Poll(), 0) << chronyd.Process().Err();
}

// No socket (chronyd runs without the reference clock): the command does
// nothing, and the unit starts anyway ("-" before it).
TEST(ChronydSocket, TheUnitsOpeningCommandLeavesAMissingSocketAlone) {
    const TempDir dir("tempix-chronyd-none");
    const std::string command = SocketOpeningCommand(dir / "chrony.tempix.sock", kUnitGroup);
    ASSERT_FALSE(command.empty());
    ChildProcess opening({"/bin/sh", "-c", command}, {}, dir / "open.out", dir / "open.err");
    EXPECT_NE(opening.Wait().Status, 0);
    EXPECT_FALSE(Exists(dir / "chrony.tempix.sock"));
}

// One run: chronyd with tempixd's SOCK source, the simulator live with
// the options given (after its start and length), tempixd with the
// options given; chronyd must select MSF with its system time within
// maxOffset seconds, held for a few more polls, before deadline seconds.
void SelectsTempix(const std::vector<std::string>& simOptions, const std::vector<std::string>& driverOptions,
                   double maxOffset, int simSeconds, int deadlineSeconds) {
    Chronyd chronyd;
    if (!chronyd.Start()) {
        GTEST_SKIP() << "chronyd cannot be started here: " << chronyd.Problem();
    }
    const TempDir& dir = chronyd.Dir();
    const std::string sock = chronyd.Sock();
    const std::string command = SocketOpeningCommand(sock, kUnitGroup);
    ASSERT_FALSE(command.empty()) << "tempixd.service opens no socket to its group";
    ChildProcess opening({"/bin/sh", "-c", command}, {}, dir / "open.out", dir / "open.err");
    ASSERT_EQ(opening.Wait().Status, 0) << opening.Err();
    // What the unit gives its user: a state and a runtime folder of its
    // own (the settings file named by TEMPIX_REGISTRY), the program where
    // everyone may run it.
    const std::string state = chronyd.Run() / "state";
    const std::string runtime = chronyd.Run() / "runtime";
    const std::string program = chronyd.Run() / "tempixd";
    std::filesystem::create_directory(state);
    std::filesystem::create_directory(runtime);
    std::filesystem::copy_file(TEMPIXD_PATH, program);
    ASSERT_EQ(::chown(state.c_str(), kUnitUser, kUnitGroup), 0);
    ASSERT_EQ(::chown(runtime.c_str(), kUnitUser, kUnitGroup), 0);
    ASSERT_EQ(::chmod(state.c_str(), 0750), 0);
    ASSERT_EQ(::chmod(runtime.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);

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
    const TempDir simRuntime("tempix-chronyd-sim");
    std::vector<std::string> simArgs = {SIM_PATH, "--start", "now", "--seconds", std::to_string(simSeconds),
                                        "--pty"};
    simArgs.insert(simArgs.end(), simOptions.begin(), simOptions.end());
    ChildProcess sim(simArgs, {"XDG_RUNTIME_DIR=" + simRuntime.Path()}, dir / "sim.out", dir / "sim.err");
    const std::string slave = tempix::test::SimPtyPath(sim);
    ASSERT_FALSE(slave.empty()) << sim.Err();
    // The terminal stands in for a serial port: the group dialout's.
    ASSERT_EQ(::chown(slave.c_str(), 0, DialoutGroup()), 0);
    ASSERT_EQ(::chmod(slave.c_str(), 0660), 0);
    const std::string registry = state + "/registry.reg";
    tempix::test::WriteCom1Registry(registry, slave);
    ASSERT_EQ(::chown(registry.c_str(), kUnitUser, kUnitGroup), 0);
    std::vector<std::string> driverArgs = {SETPRIV_PATH,
                                           "--reuid=" + std::to_string(kUnitUser),
                                           "--regid=" + std::to_string(kUnitGroup),
                                           "--groups=" + std::to_string(DialoutGroup()),
                                           "--inh-caps=-all",
                                           "--bounding-set=-all",
                                           "--no-new-privs",
                                           "--",
                                           program,
                                           "-NoReg",
                                           "-PSet,1,28,",
                                           "--chrony-sock",
                                           sock};
    driverArgs.insert(driverArgs.end(), driverOptions.begin(), driverOptions.end());
    ChildProcess driver(driverArgs, {"XDG_RUNTIME_DIR=" + runtime, "TEMPIX_REGISTRY=" + registry},
                        dir / "tempixd.out", dir / "tempixd.err");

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
        ASSERT_LT(chronyd.Process().Poll(), 0) << chronyd.Process().Err();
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
