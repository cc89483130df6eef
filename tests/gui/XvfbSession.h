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
#include <sstream>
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

// A rectangle on the screen, in the X server's own figures.
struct XRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const XRect&) const = default;
    bool Contains(const XRect& r) const {
        return r.X >= X && r.Y >= Y && r.X + r.Width <= X + Width && r.Y + r.Height <= Y + Height;
    }
};

// One line of `xwininfo -root -tree`: the window, how deep it sits, and its
// place on the screen (from "WxH+x+y  +absX+absY" at the line's end).
struct TreeLine {
    unsigned long Id = 0;
    std::size_t Indent = 0;
    XRect Place;
};

inline bool ParseTreeLine(const std::string& line, TreeLine& out) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos || line.compare(indent, 2, "0x") != 0) {
        return false;
    }
    std::istringstream words(line);
    std::vector<std::string> tokens;
    for (std::string w; words >> w;) {
        tokens.push_back(w);
    }
    if (tokens.size() < 3) {
        return false;
    }
    const std::string& size = tokens[tokens.size() - 2];
    const std::string& absolute = tokens[tokens.size() - 1];
    char* at = nullptr;
    out.Id = std::strtoul(line.c_str() + indent, nullptr, 16);
    out.Indent = indent;
    out.Place.Width = static_cast<int>(std::strtol(size.c_str(), &at, 10));
    if (*at != 'x') {
        return false;
    }
    out.Place.Height = static_cast<int>(std::strtol(at + 1, nullptr, 10));
    if (absolute.empty() || absolute[0] != '+') {
        return false;
    }
    out.Place.X = static_cast<int>(std::strtol(absolute.c_str() + 1, &at, 10));
    if (*at != '+') {
        return false;
    }
    out.Place.Y = static_cast<int>(std::strtol(at + 1, nullptr, 10));
    return true;
}

// What trayer's panel holds of the windows named `name`: each docked icon's
// window with the socket window trayer embeds it in. A removed icon is no
// longer among them.
struct PanelContents {
    bool Found = false;
    XRect Panel;
    struct Icon {
        TreeLine Window;
        TreeLine Socket;
    };
    std::vector<Icon> Icons;
};

inline PanelContents ReadPanel(const std::string& tree, const std::string& name) {
    PanelContents panel;
    std::istringstream lines(tree);
    std::size_t panelIndent = 0;
    TreeLine socket;
    for (std::string line; std::getline(lines, line);) {
        TreeLine entry;
        if (!ParseTreeLine(line, entry)) {
            continue;
        }
        if (!panel.Found) {
            if (line.find("\"panel\"") != std::string::npos) {
                panel.Found = true;
                panel.Panel = entry.Place;
                panelIndent = entry.Indent;
            }
            continue;
        }
        if (entry.Indent <= panelIndent) {
            break;
        }
        if (line.find("\"" + name + "\"") != std::string::npos) {
            panel.Icons.push_back({entry, socket});
        } else {
            socket = entry;
        }
    }
    return panel;
}

// Whether the window and all its ancestors are mapped (`xwininfo -id`).
inline bool Viewable(unsigned long window) {
    return Capture("xwininfo -id " + std::to_string(window) + " 2>/dev/null").find("Map State: IsViewable") !=
           std::string::npos;
}

inline bool OnPath(const std::string& program) {
    return !Capture("command -v " + program + " 2>/dev/null").empty();
}

// Starts Xvfb on a free display (it picks the number and says it) and
// trayer on it, with DBUS_SESSION_BUS_ADDRESS unset so that the tray icon
// takes the XEmbed notification area; with windowManager, openbox first,
// so that focus, raising, minimising and closing go through a window
// manager as on a desktop. All are ended with the session.
class XvfbSession {
  public:
    explicit XvfbSession(bool windowManager = false) {
        std::vector<const char*> tools = {"Xvfb", "trayer", "xdotool", "xwininfo"};
        if (windowManager) {
            tools.insert(tools.end(), {"openbox", "xprop"});
        }
        for (const char* tool : tools) {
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
        if (windowManager) {
            openbox_ = Spawn({"openbox", "--sm-disable"}, -1);
            // Running once it has put its check window on the root window.
            if (!WaitFor([] {
                    return Capture("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") !=
                           std::string::npos;
                })) {
                problem_ = "openbox did not start on " + display_;
                return;
            }
        }
        trayer_ = Spawn({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
                         "200", "--height", "32", "--SetDockType", "true"},
                        -1);
        if (!WaitFor([] { return Tree().find("\"panel\"") != std::string::npos; })) {
            problem_ = "trayer showed no panel on " + display_;
        }
    }
    ~XvfbSession() {
        for (pid_t pid : {trayer_, openbox_, xvfb_}) {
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
    // Polls every 100 ms for up to 10 s.
    template <typename F> static bool WaitFor(F&& ready) {
        for (int i = 0; i < 100; ++i) {
            if (ready()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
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
    pid_t openbox_ = -1;
    pid_t trayer_ = -1;
};

} // namespace tempix::test
