// The simulator live on a pseudo-terminal, tempixd reading it as COM1.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::optional<std::string> Field(const std::string& json, const std::string& key) {
    const std::string pattern = "\"" + key + "\":";
    const std::size_t at = json.find(pattern);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t begin = at + pattern.size();
    if (json[begin] == '"') {
        return json.substr(begin + 1, json.find('"', begin + 1) - begin - 1);
    }
    std::size_t end = begin;
    while (end < json.size() && json[end] != ',' && json[end] != '}') {
        ++end;
    }
    return json.substr(begin, end - begin);
}

// A child process with its standard output and error in files.
struct Child {
    pid_t Pid = -1;
    std::string OutPath;
    std::string ErrPath;

    Child(const std::vector<std::string>& argv, const std::string& dir, const std::string& name) {
        OutPath = dir + "/" + name + ".out";
        ErrPath = dir + "/" + name + ".err";
        std::vector<char*> cargv;
        for (const std::string& a : argv) {
            cargv.push_back(const_cast<char*>(a.c_str()));
        }
        cargv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::string(*e).rfind("XDG_RUNTIME_DIR=", 0) != 0) {
                env.emplace_back(*e);
            }
        }
        env.push_back("XDG_RUNTIME_DIR=" + dir);
        std::vector<char*> cenv;
        for (const std::string& e : env) {
            cenv.push_back(const_cast<char*>(e.c_str()));
        }
        cenv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, OutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, ErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&Pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data()) != 0) {
            Pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
    }
    // Exit status, or -1 while it still runs.
    int Poll() {
        int status = 0;
        if (Pid > 0 && waitpid(Pid, &status, WNOHANG) == Pid) {
            Pid = -1;
            Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return Pid > 0 ? -1 : Status;
    }
    int Status = -1;
};

std::time_t ParseIsoUtc(const std::string& text) {
    std::tm tm{};
    strptime(text.c_str(), "%Y-%m-%dT%H:%M", &tm);
    return timegm(&tm);
}

// Runs the simulator live for four minutes from now and tempixd on its
// terminal through the real serial backend, COM1 being mapped to the
// terminal in a settings file of the test's own.
TEST(LivePort, ClockIsSetFromTheSignalOnARealDeviceNode) {
    char tmpl[] = "/tmp/tempix-live-XXXXXX";
    const std::string dir = mkdtemp(tmpl);

    Child sim({SIM_PATH, "--start", "now", "--minutes", "4", "--pty", "--jitter-ms", "3", "--seed", "11"}, dir,
              "sim");
    std::string slave;
    for (int i = 0; i < 500 && slave.empty(); ++i) {
        const std::string out = ReadFile(sim.OutPath);
        if (out.rfind("PTY ", 0) == 0 && out.find('\n') != std::string::npos) {
            slave = out.substr(4, out.find('\n') - 4);
        } else {
            ::poll(nullptr, 0, 20);
        }
    }
    ASSERT_FALSE(slave.empty()) << ReadFile(sim.ErrPath);

    const std::string registry = dir + "/registry.reg";
    std::ofstream(registry) << "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\\Tempix\\Ports]\r\n\"COM1\"=\""
                            << slave << "\"\r\n";

    Child driver({TEMPIXD_PATH, "-NoReg", "-PSet,1,28,", "--dry-run", "--json", "--verbose", "--registry", registry},
                 dir, "tempixd");

    // Each JSON line is stamped with the real time at which it was read.
    struct Seen {
        std::string Line;
        std::time_t At;
    };
    std::vector<Seen> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(6);
    while (sim.Poll() < 0 && std::chrono::steady_clock::now() < deadline) {
        const std::vector<std::string> lines = Lines(ReadFile(driver.OutPath));
        for (std::size_t i = seen.size(); i < lines.size(); ++i) {
            seen.push_back({lines[i], std::time(nullptr)});
        }
        ::poll(nullptr, 0, 100);
        ASSERT_LT(driver.Poll(), 0) << ReadFile(driver.ErrPath);
    }
    ASSERT_EQ(sim.Status, 0) << ReadFile(sim.ErrPath);
    // The simulator has closed its terminal: like a receiver pulled out,
    // which the driver says once and survives.
    const std::string gone = "COM1 (" + slave + "): the device is gone";
    for (int i = 0; i < 500 && ReadFile(driver.ErrPath).find(gone) == std::string::npos; ++i) {
        ::poll(nullptr, 0, 20);
    }
    ::poll(nullptr, 0, 1000);
    ASSERT_LT(driver.Poll(), 0) << ReadFile(driver.ErrPath);
    kill(driver.Pid, SIGTERM);
    while (driver.Poll() < 0) {
        ::poll(nullptr, 0, 20);
    }
    EXPECT_EQ(driver.Status, 0);
    const std::vector<std::string> lines = Lines(ReadFile(driver.OutPath));
    for (std::size_t i = seen.size(); i < lines.size(); ++i) {
        seen.push_back({lines[i], std::time(nullptr)});
    }
    ASSERT_GE(seen.size(), 3U) << ReadFile(driver.ErrPath);

    // Every minute after the first (begun before the driver listened) is
    // perfect: no byte dropped, no marker missed.
    int firstSet = 0;
    for (std::size_t i = 1; i < seen.size(); ++i) {
        const std::string& line = seen[i].Line;
        EXPECT_EQ(Field(line, "FullMinute"), "true") << line;
        EXPECT_EQ(Field(line, "TimingOk"), "true") << line;
        EXPECT_EQ(Field(line, "Quality"), "43") << line;
        if (Field(line, "Clock")) {
            EXPECT_EQ(Field(line, "Clock"), "set") << line;
            // The true time: the minute that began at this marker, seen
            // within a few seconds of its start.
            const std::time_t utc = ParseIsoUtc(*Field(line, "UtcTime"));
            EXPECT_GE(seen[i].At, utc) << line;
            EXPECT_LE(seen[i].At, utc + 5) << line;
            if (firstSet == 0) {
                firstSet = static_cast<int>(i) + 1;
            }
        }
    }
    // The first perfect minute is closed by marker 2, the second by marker 3.
    EXPECT_EQ(firstSet, 3);

    // The signal timing level is at its maximum once the clock is set.
    const std::vector<std::string> status = Lines(ReadFile(driver.ErrPath));
    int levels = 0;
    for (const std::string& s : status) {
        const std::size_t at = s.find("signal timing level ");
        const std::size_t marker = s.find("marker ");
        if (at != std::string::npos && marker != std::string::npos && std::stoi(s.substr(marker + 7)) >= 3) {
            EXPECT_EQ(s.substr(at + 20), "30") << s;
            ++levels;
        }
    }
    EXPECT_GE(levels, 1);
    int goneLines = 0;
    for (const std::string& s : status) {
        goneLines += s.find(gone) != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(goneLines, 1) << ReadFile(driver.ErrPath);
    fs::remove_all(dir);
}

} // namespace
