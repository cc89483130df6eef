// An X server of its own with trayer as the notification area, for the tray tests.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace tempix::test {

// The output of a command run through /bin/sh (test tools only).
inline std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        std::size_t n = 0;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
            out.append(buffer.data(), n);
        }
        ::pclose(pipe);
    }
    return out;
}

inline bool OnPath(const std::string& program) {
    return !Capture("command -v " + program + " 2>/dev/null").empty();
}

// Starts Xvfb on a free display (it picks the number and says it) and
// trayer on it, with DBUS_SESSION_BUS_ADDRESS unset so that the tray icon
// takes the XEmbed notification area. Both are ended with the session.
class XvfbSession {
  public:
    XvfbSession() {
        for (const char* tool : {"Xvfb", "trayer", "xdotool", "xwininfo"}) {
            if (!OnPath(tool)) {
                problem_ += std::string(problem_.empty() ? "" : ", ") + tool;
            }
        }
        if (!problem_.empty()) {
            problem_ = "not installed: " + problem_ + " (tools/install-deps.sh installs them)";
            return;
        }
        int fds[2];
        if (::pipe(fds) != 0) {
            problem_ = "no pipe for Xvfb";
            return;
        }
        xvfb_ = Spawn(
            {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
            fds[1]);
        ::close(fds[1]);
        display_ = ":" + ReadLine(fds[0], 15000);
        ::close(fds[0]);
        if (display_ == ":") {
            problem_ = "Xvfb did not start";
            return;
        }
        ::setenv("DISPLAY", display_.c_str(), 1);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        trayer_ = Spawn({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
                         "200", "--height", "32", "--SetDockType", "true"},
                        -1);
        for (int i = 0; i < 100; ++i) {
            if (Tree().find("\"panel\"") != std::string::npos) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        problem_ = "trayer showed no panel on " + display_;
    }
    ~XvfbSession() {
        for (pid_t pid : {trayer_, xvfb_}) {
            if (pid > 0) {
                ::kill(pid, SIGTERM);
                ::waitpid(pid, nullptr, 0);
            }
        }
    }
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    // Empty when the session runs; otherwise why it does not.
    const std::string& Problem() const { return problem_; }
    const std::string& Display() const { return display_; }
    static std::string Tree() { return Capture("xwininfo -root -tree 2>/dev/null"); }

  private:
    // The child ends with this process, even when a test run is killed.
    static pid_t Spawn(const std::vector<std::string>& argv, int keepFd) {
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent) {
                ::_exit(127);
            }
            const int null = ::open("/dev/null", O_RDWR);
            for (int fd : {0, 1, 2}) {
                if (fd != keepFd) {
                    ::dup2(null, fd);
                }
            }
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        return pid;
    }
    static std::string ReadLine(int fd, int timeoutMs) {
        std::string line;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                continue;
            }
            char c = 0;
            if (::read(fd, &c, 1) != 1 || c == '\n') {
                break;
            }
            line += c;
        }
        return line;
    }

    std::string problem_;
    std::string display_;
    pid_t xvfb_ = -1;
    pid_t trayer_ = -1;
};

} // namespace tempix::test
