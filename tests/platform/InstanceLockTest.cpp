// Tests of the single-instance lock: a second process cannot take it while it is held.
#include "platform/InstanceLock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempDir.h"

namespace tempix {
namespace {

// Runs Acquire in a fresh child process and returns what it got: 1 held,
// 0 refused, -1 the child did not report.
int AcquireInChild(const std::string& dir, const std::string& name)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        InstanceLock lock(dir, name);
        ::_exit(lock.Acquire() ? 1 : 0);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// A child that takes the lock, reports on a pipe, and holds it until told
// to go (or killed).
class Holder {
public:
    Holder(const std::string& dir, const std::string& name)
    {
        int ready[2];
        int go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            InstanceLock lock(dir, name);
            const char held = lock.Acquire() ? '1' : '0';
            (void)!::write(ready[1], &held, 1);
            char ignored;
            (void)!::read(go[0], &ignored, 1); // returns at EOF when the parent lets go
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(go[0]);
        go_ = go[1];
        pollfd p{ready[0], POLLIN, 0};
        char held = '0';
        if (pid_ > 0 && ::poll(&p, 1, 20'000) == 1 && ::read(ready[0], &held, 1) == 1) {
            held_ = held == '1';
        }
        ::close(ready[0]);
    }
    ~Holder() { Stop(false); }

    bool Held() const { return held_; }

    // Ends the holder, normally or by SIGKILL, and waits until it is gone.
    void Stop(bool kill)
    {
        if (pid_ <= 0) {
            return;
        }
        if (kill) {
            ::kill(pid_, SIGKILL);
        }
        ::close(go_);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int go_ = -1;
    bool held_ = false;
};

TEST(InstanceLock, SecondProcessIsRefusedWhileHeld)
{
    test::TempDir dir("tempix-platform");
    InstanceLock lock(dir.Path(), "Tempix");
    ASSERT_TRUE(lock.Acquire()) << "errno " << lock.LastError();
    EXPECT_EQ(AcquireInChild(dir.Path(), "Tempix"), 0);
    // Another name is another lock.
    EXPECT_EQ(AcquireInChild(dir.Path(), "Other"), 1);
    lock.Release();
    EXPECT_EQ(AcquireInChild(dir.Path(), "Tempix"), 1);
}

TEST(InstanceLock, AcquireTwiceInTheSameObjectKeepsIt)
{
    test::TempDir dir("tempix-platform");
    InstanceLock lock(dir.Path(), "Tempix");
    ASSERT_TRUE(lock.Acquire());
    EXPECT_TRUE(lock.Acquire());
    EXPECT_EQ(AcquireInChild(dir.Path(), "Tempix"), 0);
}

TEST(InstanceLock, DestructorReleases)
{
    test::TempDir dir("tempix-platform");
    {
        InstanceLock lock(dir.Path(), "Tempix");
        ASSERT_TRUE(lock.Acquire());
    }
    EXPECT_EQ(AcquireInChild(dir.Path(), "Tempix"), 1);
}

TEST(InstanceLock, FreeAgainWhenTheHolderEnds)
{
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "holder killed" : "holder exits");
        test::TempDir dir("tempix-platform");
        Holder holder(dir.Path(), "Tempix");
        ASSERT_TRUE(holder.Held());
        InstanceLock lock(dir.Path(), "Tempix");
        EXPECT_FALSE(lock.Acquire());
        EXPECT_EQ(lock.LastError(), 0) << "a held lock is no error";
        holder.Stop(killed);
        EXPECT_TRUE(lock.Acquire());
    }
}

// A program the driver starts (a help viewer) must not inherit the lock
// and keep it after the driver has ended.
TEST(InstanceLock, DescriptorIsClosedOnExec)
{
    test::TempDir dir("tempix-platform");
    InstanceLock lock(dir.Path(), "Tempix");
    ASSERT_TRUE(lock.Acquire());
    int found = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const auto target = std::filesystem::read_symlink(entry.path(), ec);
        if (!ec && target == lock.Path()) {
            const int fd = std::stoi(entry.path().filename().string());
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
            ++found;
        }
    }
    EXPECT_EQ(found, 1);
}

TEST(InstanceLock, AFolderThatCannotHoldTheFileIsAnError)
{
    test::TempDir dir("tempix-platform");
    InstanceLock lock(dir.File("missing"), "Tempix");
    EXPECT_FALSE(lock.Acquire());
    EXPECT_EQ(lock.LastError(), ENOENT);
}

// Where the lock file lies: $XDG_RUNTIME_DIR when set and not empty, else /tmp.
TEST(InstanceLock, LockFileFolder)
{
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old != nullptr ? old : "";
    const struct {
        const char* Runtime; // nullptr: unset
        const char* Path;
    } cases[] = {
        {"/run/user/1000", "/run/user/1000/Tempix.lock"},
        {"", "/tmp/Tempix.lock"},
        {nullptr, "/tmp/Tempix.lock"},
    };
    for (const auto& c : cases) {
        if (c.Runtime != nullptr) {
            ::setenv("XDG_RUNTIME_DIR", c.Runtime, 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        InstanceLock lock("Tempix");
        EXPECT_EQ(lock.Path(), c.Path) << (c.Runtime != nullptr ? c.Runtime : "(unset)");
    }
    if (old != nullptr) {
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_RUNTIME_DIR");
    }
}

} // namespace
} // namespace tempix
