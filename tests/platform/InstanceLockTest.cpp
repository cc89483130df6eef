// Tests of the single-instance lock: a second process cannot take it while it is held.
#include "platform/InstanceLock.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Files.h"
#include "support/TempDir.h"

namespace tempix {
namespace {

// Runs Acquire in a fresh child process and returns what it got: 1 held,
// 0 refused, -1 the child did not report.
int AcquireInChild(const std::string& dir, const std::string& name) {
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
    Holder(const std::string& dir, const std::string& name) {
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
    void Stop(bool kill) {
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

TEST(InstanceLock, SecondProcessIsRefusedWhileHeld) {
    test::TempDir dir("tempix-platform");
    InstanceLock lock(dir.Path(), "Tempix");
    ASSERT_TRUE(lock.Acquire()) << "errno " << lock.LastError();
    EXPECT_EQ(AcquireInChild(dir.Path(), "Tempix"), 0);
    // Another name is another lock.
    EXPECT_EQ(AcquireInChild(dir.Path(), "Other"), 1);
    lock.Release();
    EXPECT_EQ(AcquireInChild(dir.Path(), "Tempix"), 1);
}

TEST(InstanceLock, AcquireTwiceInTheSameObjectKeepsIt) {
    test::TempDir dir("tempix-platform");
    InstanceLock lock(dir.Path(), "Tempix");
    ASSERT_TRUE(lock.Acquire());
    EXPECT_TRUE(lock.Acquire());
    EXPECT_EQ(AcquireInChild(dir.Path(), "Tempix"), 0);
}

TEST(InstanceLock, DestructorReleases) {
    test::TempDir dir("tempix-platform");
    {
        InstanceLock lock(dir.Path(), "Tempix");
        ASSERT_TRUE(lock.Acquire());
    }
    EXPECT_EQ(AcquireInChild(dir.Path(), "Tempix"), 1);
}

TEST(InstanceLock, FreeAgainWhenTheHolderEnds) {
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

// The lock file removed, by hand or by a cleaner of old files, while a
// driver runs: a second driver is still refused, and once the first has
// ended the next one starts on a new file.
TEST(InstanceLock, RemovingTheFileDoesNotLetASecondDriverIn) {
    test::TempDir dir("tempix-platform");
    Holder holder(dir.Path(), "Tempix");
    ASSERT_TRUE(holder.Held());
    const std::string file = dir.File("Tempix.lock");
    ASSERT_EQ(::unlink(file.c_str()), 0);
    EXPECT_EQ(AcquireInChild(dir.Path(), "Tempix"), 0) << "a second driver beside the first";
    InstanceLock second(dir.Path(), "Tempix");
    EXPECT_FALSE(second.Acquire());
    EXPECT_EQ(second.Problem(), "") << "a running driver is no error";
    // Removed again after the refused start, which made a new file.
    ::unlink(file.c_str());
    EXPECT_EQ(AcquireInChild(dir.Path(), "Tempix"), 0);
    holder.Stop(false);
    EXPECT_TRUE(second.Acquire()) << second.Problem();
    EXPECT_TRUE(std::filesystem::exists(file));
}

// Another local user who takes the socket's name first cannot keep the
// driver from starting: only a socket this user's driver listens on counts.
TEST(InstanceLock, ASocketOfTheNameThatAnotherUserMadeDoesNotCount) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a socket of another user needs root to make";
    }
    for (const bool listens : {true, false}) {
        SCOPED_TRACE(listens ? "listening" : "only bound");
        test::TempDir dir("tempix-platform");
        int ready[2];
        int go[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(go), 0);
        const std::string name = InstanceSocketName(dir.File("Tempix.lock"));
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            char ok = '0';
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            name.copy(addr.sun_path + 1, name.size());
            const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::setuid(65534) == 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 &&
                (!listens || ::listen(fd, 1) == 0)) {
                ok = '1';
            }
            (void)!::write(ready[1], &ok, 1);
            char ignored;
            (void)!::read(go[0], &ignored, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(go[0]);
        char ok = '0';
        EXPECT_EQ(::read(ready[0], &ok, 1), 1);
        EXPECT_EQ(ok, '1') << "the other user's socket is there";
        InstanceLock lock(dir.Path(), "Tempix");
        EXPECT_TRUE(lock.Acquire()) << lock.Problem();
        ::close(go[1]);
        ::close(ready[0]);
        ::waitpid(pid, nullptr, 0);
    }
}

// A program the driver starts (a help viewer) must not inherit the lock
// and keep it after the driver has ended.
TEST(InstanceLock, DescriptorIsClosedOnExec) {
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

TEST(InstanceLock, AFolderThatCannotHoldTheFileIsAnError) {
    test::TempDir dir("tempix-platform");
    InstanceLock lock(dir.File("missing"), "Tempix");
    EXPECT_FALSE(lock.Acquire());
    EXPECT_EQ(lock.LastError(), ENOENT);
}

// Where the lock file lies: $XDG_RUNTIME_DIR when set and not empty; else
// /run for root and a folder of the user's own under /tmp for everyone else.
TEST(InstanceLock, LockFilePlace) {
    const struct {
        const char* Runtime; // nullptr: unset
        unsigned Uid;
        const char* Path;
        const char* Folder;
        bool Private;
    } cases[] = {
        {"/run/user/1000", 1000, "/run/user/1000/Tempix.lock", "/run/user/1000", false},
        {"/run/user/0", 0, "/run/user/0/Tempix.lock", "/run/user/0", false},
        {"", 1000, "/tmp/tempix-1000/Tempix.lock", "/tmp/tempix-1000", true},
        {nullptr, 1000, "/tmp/tempix-1000/Tempix.lock", "/tmp/tempix-1000", true},
        {nullptr, 0, "/run/tempix.lock", "/run", false},
        {"", 0, "/run/tempix.lock", "/run", false},
    };
    for (const auto& c : cases) {
        const LockPlace place = DefaultLockPlace("Tempix", c.Runtime, c.Uid);
        const std::string what =
            std::string(c.Runtime != nullptr ? c.Runtime : "(unset)") + " uid " + std::to_string(c.Uid);
        EXPECT_EQ(place.File, c.Path) << what;
        EXPECT_EQ(place.Folder, c.Folder) << what;
        EXPECT_EQ(place.PrivateFolder, c.Private) << what;
    }
    // The process's own environment and user decide the usual place.
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old != nullptr ? old : "";
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(InstanceLock("Tempix").Path(), DefaultLockPlace("Tempix", nullptr, ::geteuid()).File);
    ::setenv("XDG_RUNTIME_DIR", "/run/user/4321", 1);
    EXPECT_EQ(InstanceLock("Tempix").Path(), "/run/user/4321/Tempix.lock");
    if (old != nullptr) {
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_RUNTIME_DIR");
    }
}

// The private folder is made with mode 0700 and then holds the lock.
TEST(InstanceLock, PrivateFolderIsMadeForTheUserAlone) {
    test::TempDir dir("tempix-platform");
    const LockPlace place = DefaultLockPlace("Tempix", nullptr, 1000, dir.Path());
    InstanceLock lock(place);
    ASSERT_TRUE(lock.Acquire()) << lock.Problem();
    EXPECT_EQ(lock.Problem(), "");
    struct stat st {};
    ASSERT_EQ(::lstat(place.Folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700U);
    EXPECT_EQ(st.st_uid, ::geteuid());
    // A second process meets the same lock there; once free, an existing
    // folder of the user's own is taken as it is.
    const pid_t pid = ::fork();
    if (pid == 0) {
        InstanceLock other(place);
        ::_exit(other.Acquire() ? 1 : (other.Problem().empty() ? 0 : 2));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    lock.Release();
    InstanceLock again(place);
    EXPECT_TRUE(again.Acquire()) << again.Problem();
}

// A folder in its place that is not the user's own is refused, and the
// message says which folder and what is wrong with it.
TEST(InstanceLock, FolderThatIsNotTheUsersOwnIsRefused) {
    struct Case {
        const char* What;
        const char* InProblem;
        bool NeedsRoot;
        void (*Make)(const std::string& folder, const std::string& aside);
    };
    const Case cases[] = {
        {"writable by others", "others may write to it (mode 0777)", false,
         [](const std::string& f, const std::string&) {
             ::mkdir(f.c_str(), 0700);
             ::chmod(f.c_str(), 0777);
         }},
        {"group-writable", "mode 0770", false,
         [](const std::string& f, const std::string&) {
             ::mkdir(f.c_str(), 0700);
             ::chmod(f.c_str(), 0770);
         }},
        {"a symbolic link", "symbolic link", false,
         [](const std::string& f, const std::string& aside) {
             ::mkdir(aside.c_str(), 0700);
             (void)!::symlink(aside.c_str(), f.c_str());
         }},
        {"a file", "not a folder", false,
         [](const std::string& f, const std::string&) { test::WriteFile(f, "x"); }},
        {"another user's", "belongs to user 4242", true,
         [](const std::string& f, const std::string&) {
             ::mkdir(f.c_str(), 0700);
             (void)!::chown(f.c_str(), 4242, 4242);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        if (c.NeedsRoot && ::geteuid() != 0) {
            continue; // only root can give a folder away
        }
        test::TempDir dir("tempix-platform");
        const LockPlace place = DefaultLockPlace("Tempix", nullptr, 1000, dir.Path());
        c.Make(place.Folder, dir.File("aside"));
        InstanceLock lock(place);
        EXPECT_FALSE(lock.Acquire());
        EXPECT_NE(lock.LastError(), 0);
        EXPECT_NE(lock.Problem().find(place.Folder), std::string::npos) << lock.Problem();
        EXPECT_NE(lock.Problem().find(c.InProblem), std::string::npos) << lock.Problem();
        EXPECT_NE(lock.Problem().find("XDG_RUNTIME_DIR"), std::string::npos) << lock.Problem();
        EXPECT_FALSE(std::filesystem::exists(dir.File("aside/Tempix.lock")));
    }
}

} // namespace
} // namespace tempix
