// Tests of the text files: the log writer's bytes and errors, the replay reader.
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/EInOutError.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace tempix {
namespace {

using test::ReadFile;
using test::WriteFile;

// Runs op, which must raise EInOutError, and hands back the error.
template <typename Op> EInOutError Raised(Op op) {
    try {
        op();
    } catch (const EInOutError& e) {
        return e;
    }
    ADD_FAILURE() << "no EInOutError raised";
    return EInOutError(0, "", "");
}

// --- Writing ---------------------------------------------------------------

TEST(TextFileWrite, CreateEmptiesAnExistingFile) {
    test::TempDir dir("tempix-platform");
    const std::string path = dir.File("old.log");
    WriteFile(path, "earlier content\r\n");
    TextFile f;
    ASSERT_TRUE(TextCreate(f, path));
    EXPECT_EQ(ReadFile(path), "");
    TextClose(f);
    EXPECT_EQ(ReadFile(path), "");
}

TEST(TextFileWrite, CreateFailsWithoutRaising) {
    test::TempDir dir("tempix-platform");
    const std::vector<std::string> names = {"", dir.File("no-such-dir/x.log"), dir.Path()};
    for (const std::string& name : names) {
        SCOPED_TRACE("name: \"" + name + "\"");
        TextFile f;
        EXPECT_FALSE(TextCreate(f, name));
        EXPECT_LT(f.Fd, 0);
    }
}

TEST(TextFileWrite, CanCreateLeavesTheDiskAsItWas) {
    test::TempDir dir("tempix-platform");
    const std::string existing = dir.File("old.log");
    WriteFile(existing, "earlier content\r\n");
    const std::string fresh = dir.File("new.log");
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string name;
        bool ok;
    };
    const Case cases[] = {
        {existing, true},    {fresh, true}, {"", false}, {dir.File("no-such-dir/x.log"), false},
        {dir.Path(), false}, {fifo, false}, // no reader: refused at once instead of blocking
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextCanCreate(c.name), c.ok) << c.name;
    }
    EXPECT_EQ(ReadFile(existing), "earlier content\r\n");
    EXPECT_FALSE(std::filesystem::exists(fresh));
}

TEST(TextFileWrite, LinesEndWithCrLfAndEachWriteIsInTheFileAtOnce) {
    test::TempDir dir("tempix-platform");
    const std::string path = dir.File("t.log");
    TextFile f;
    ASSERT_TRUE(TextCreate(f, path));
    TextWrite(f, "12,");
    EXPECT_EQ(ReadFile(path), "12,");
    TextNewLine(f);
    EXPECT_EQ(ReadFile(path), "12,\r\n");
    TextWriteLn(f, "* text");
    EXPECT_EQ(ReadFile(path), "12,\r\n* text\r\n");
    TextWriteLn(f, "");
    TextWrite(f, "");
    TextClose(f);
    EXPECT_EQ(ReadFile(path), "12,\r\n* text\r\n\r\n");
}

TEST(TextFileWrite, ACopyOfTheRecordDoesNotDisturbTheOriginal) {
    // The settings copies carry the live record's descriptor along; creating
    // a file through a copy must leave the original open and writable.
    test::TempDir dir("tempix-platform");
    TextFile live;
    ASSERT_TRUE(TextCreate(live, dir.File("live.log")));
    TextFile copy = live;
    ASSERT_TRUE(TextCreate(copy, dir.File("test.log")));
    TextClose(copy);
    TextWriteLn(live, "still here");
    TextClose(live);
    EXPECT_EQ(ReadFile(dir.File("live.log")), "still here\r\n");
}

TEST(TextFileWrite, EmptyingTheOpenFileLeavesNoHoleOfZeroBytes) {
    // The test of a file name creates it again, also when it is the log
    // being written; the log must go on at the new end of the file.
    test::TempDir dir("tempix-platform");
    const std::string path = dir.File("live.log");
    TextFile live;
    ASSERT_TRUE(TextCreate(live, path));
    TextWriteLn(live, "* banner");
    TextWrite(live, "252,248,");
    TextFile probe = live;
    ASSERT_TRUE(TextCreate(probe, path));
    TextClose(probe);
    TextWrite(live, "240,");
    TextClose(live);
    EXPECT_EQ(ReadFile(path), "240,");
}

TEST(TextFileWrite, FullDeviceRaisesNoSpaceForEveryKindOfWrite) {
    struct Case {
        const char* what;
        void (*op)(TextFile&);
    };
    const Case cases[] = {
        {"TextWrite", [](TextFile& f) { TextWrite(f, "255,"); }},
        {"TextWriteLn", [](TextFile& f) { TextWriteLn(f, "* x"); }},
        {"TextNewLine", [](TextFile& f) { TextNewLine(f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextFile f;
        ASSERT_TRUE(TextCreate(f, "/dev/full"));
        const EInOutError e = Raised([&] { c.op(f); });
        EXPECT_EQ(e.ErrorCode, ENOSPC);
        EXPECT_EQ(e.FileName, "/dev/full");
        const std::string what = e.what();
        EXPECT_NE(what.find("/dev/full"), std::string::npos) << what;
        EXPECT_NE(what.find(std::generic_category().message(ENOSPC)), std::string::npos) << what;
        TextClose(f);
    }
}

TEST(TextFileWrite, WritesAndCloseOfAFileNeverOpenedRaiseBadDescriptor) {
    TextFile f;
    EXPECT_FALSE(TextCreate(f, ""));
    EXPECT_EQ(Raised([&] { TextWrite(f, "1,"); }).ErrorCode, EBADF);
    EXPECT_EQ(Raised([&] { TextWrite(f, ""); }).ErrorCode, EBADF);
    EXPECT_EQ(Raised([&] { TextNewLine(f); }).ErrorCode, EBADF);
    EXPECT_EQ(Raised([&] { TextClose(f); }).ErrorCode, EBADF);
}

TEST(TextFileWrite, APartialWriteIsContinuedUntilTheSystemRefuses) {
    // A file size limit makes the kernel take only part of a write; the rest
    // must be tried again, and the refusal of that retry must surface.
    test::TempDir dir("tempix-platform");
    const std::string path = dir.File("limited.log");
    TextFile f;
    ASSERT_TRUE(TextCreate(f, path));
    TextWrite(f, "0123");

    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = 10;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const EInOutError e = Raised([&] { TextWriteLn(f, "456789ABCDEF"); });
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(e.ErrorCode, EFBIG);
    // The part that went in is taken back: the file ends with the last
    // whole entry, not with a torn one.
    EXPECT_EQ(ReadFile(path), "0123");
    TextWrite(f, "45,");
    TextClose(f);
    EXPECT_EQ(ReadFile(path), "012345,");
}

TEST(TextFileWrite, CreateFailuresKeepTheirReason) {
    test::TempDir dir("tempix-platform");
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string name;
        int error;
    };
    const Case cases[] = {
        {"", 0}, // no name: no log asked for
        {dir.File("no-such-dir/x.log"), ENOENT},
        {dir.Path(), EISDIR},
        {fifo, ENXIO}, // nobody reads it: fails at once instead of waiting
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextFile f;
        EXPECT_FALSE(TextCreate(f, c.name));
        EXPECT_EQ(f.Error, c.error);
        EXPECT_EQ(f.Name, c.name);
        EXPECT_TRUE(f.Clash.Path.empty());
    }
}

TEST(TextFileWrite, AKeptFileIsNeverEmptiedUnderAnyOfItsNames) {
    test::TempDir dir("tempix-platform");
    const std::string kept = dir.File("recording.mfs");
    WriteFile(kept, "1,2,\r\n");
    ASSERT_EQ(::link(kept.c_str(), dir.File("hard.log").c_str()), 0);
    ASSERT_EQ(::symlink(kept.c_str(), dir.File("soft.log").c_str()), 0);
    const std::vector<TKeptFile> keep = {{"settings file", dir.File("settings.reg")}, {"replay file", kept}};
    for (const std::string& name :
         {kept, dir.File("hard.log"), dir.File("soft.log"),
          dir.File("../" + std::filesystem::path(dir.Path()).filename().string() + "/recording.mfs")}) {
        SCOPED_TRACE(name);
        TextFile f;
        f.Keep = &keep;
        EXPECT_FALSE(TextCreate(f, name));
        EXPECT_LT(f.Fd, 0);
        EXPECT_EQ(f.Clash.Role, "replay file");
        EXPECT_EQ(f.Clash.Path, kept);
        EXPECT_EQ(ReadFile(kept), "1,2,\r\n");
    }
    // A kept file that is not there yet is not made by the refusal.
    TextFile f;
    f.Keep = &keep;
    EXPECT_FALSE(TextCreate(f, dir.File("settings.reg")));
    EXPECT_EQ(f.Clash.Role, "settings file");
    EXPECT_FALSE(std::filesystem::exists(dir.File("settings.reg")));
    // Any other file is created as ever, and the reason of the last try is
    // gone.
    ASSERT_TRUE(TextCreate(f, dir.File("other.log")));
    EXPECT_TRUE(f.Clash.Path.empty());
    EXPECT_EQ(f.Error, 0);
    TextClose(f);
}

// Folders of a test's own with the modes a machine has: a sticky one that
// everybody writes to (as /tmp), one without the sticky bit, an ordinary
// one, and a sticky one that another user owns; the file a link would
// send the log to.
struct LinkFolders {
    explicit LinkFolders(const test::TempDir& dir) : Dir(dir) {
        Folder("public", 01777, 0);
        Folder("open", 0777, 0);
        Folder("plain", 0755, 0);
        Folder("theirs", 01777, Nobody);
    }
    void Folder(const char* name, mode_t mode, uid_t owner) const {
        const std::string path = Dir / name;
        ::mkdir(path.c_str(), 0700);
        ::chmod(path.c_str(), mode);
        (void)!::chown(path.c_str(), owner, owner);
    }
    void Link(const std::string& target, const std::string& at, uid_t owner) const {
        ASSERT_EQ(::symlink(target.c_str(), (Dir / at).c_str()), 0) << at;
        ASSERT_EQ(::lchown((Dir / at).c_str(), owner, owner), 0) << at;
    }
    static constexpr uid_t Nobody = 65534;
    const test::TempDir& Dir;
};

// A link is followed (users point logs into /var/log), unless it lies in a
// world-writable folder and belongs to somebody other than this user, the
// folder's owner and root: another user may have put it there to have the
// log empty one of our files. Refused before anything is opened, with the
// link named, and the file it points to keeps what it holds.
TEST(TextFileWrite, ALinkOfAnotherUserInAWorldWritableFolderIsNotFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a link of another user needs root to make";
    }
    const uid_t nobody = LinkFolders::Nobody;
    const struct {
        const char* What;
        const char* Link;   // made in the test's folder, owned by Owner
        const char* Target; // relative to the test's folder, or absolute
        uid_t Owner;
        const char* Name;              // the log's name, in the test's folder
        const char* Unsafe;            // the link refused, nullptr: followed
        const char* Nobodys = nullptr; // a link of nobody's to the file made first
    } cases[] = {
        {"nobody's link in a sticky world-writable folder", "public/evil", "victim", nobody, "public/evil",
         "public/evil"},
        {"nobody's link in a world-writable folder", "open/evil", "victim", nobody, "open/evil", "open/evil"},
        {"nobody's link to a folder on the way", "public/dir", "plain", nobody, "public/dir/x.log",
         "public/dir"},
        {"reached through .. ", "public/evil", "victim", nobody, "plain/../public/./evil", "public/evil"},
        {"a link of ours to nobody's link", "plain/chain", "public/evil", 0, "plain/chain", "public/evil",
         "public/evil"},
        {"our own link in a sticky world-writable folder", "public/mine", "victim", 0, "public/mine",
         nullptr},
        {"nobody's link in an ordinary folder", "plain/theirs", "victim", nobody, "plain/theirs", nullptr},
        {"the folder owner's link in its sticky folder", "theirs/link", "victim", nobody, "theirs/link",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        test::TempDir dir("tempix-platform");
        const LinkFolders folders(dir);
        WriteFile(dir / "victim", "secret\n");
        if (c.Nobodys != nullptr) {
            folders.Link(dir / "victim", c.Nobodys, nobody);
        }
        const std::string target = c.Target[0] == '/' ? c.Target : dir / c.Target;
        folders.Link(target, c.Link, c.Owner);
        const std::string name = dir / c.Name;
        TextFile f;
        if (c.Unsafe != nullptr) {
            EXPECT_FALSE(TextCanCreate(name));
            EXPECT_FALSE(TextCreate(f, name));
            EXPECT_EQ(f.Error, EACCES);
            EXPECT_EQ(f.Unsafe.Link, dir / c.Unsafe);
            EXPECT_EQ(f.Unsafe.Folder, std::filesystem::path(dir / c.Unsafe).parent_path().string());
            EXPECT_EQ(f.Unsafe.Owner, nobody);
            EXPECT_EQ(ReadFile(dir / "victim"), "secret\n");
            EXPECT_FALSE(std::filesystem::exists(dir / "plain/x.log"));
        } else {
            EXPECT_TRUE(TextCanCreate(name));
            ASSERT_TRUE(TextCreate(f, name)) << std::strerror(f.Error);
            EXPECT_TRUE(f.Unsafe.Link.empty());
            TextWrite(f, "1,");
            TextClose(f);
            EXPECT_EQ(ReadFile(dir / "victim"), "1,");
        }
    }
}

TEST(TextFileWrite, AFileRemovedWhileOpenFailsTheNextWrite) {
    // The folder goes (the file with it), or the file alone; writing on
    // would only feed a file that nobody can read any more.
    for (const bool wholeFolder : {true, false}) {
        SCOPED_TRACE(wholeFolder ? "folder removed" : "file removed");
        test::TempDir dir("tempix-platform");
        const std::string sub = dir.File("logs");
        ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
        const std::string path = sub + "/run.log";
        TextFile f;
        ASSERT_TRUE(TextCreate(f, path));
        TextWrite(f, "1,");
        if (wholeFolder) {
            std::filesystem::remove_all(sub);
        } else {
            ASSERT_EQ(::unlink(path.c_str()), 0);
        }
        const EInOutError e = Raised([&] { TextWrite(f, "2,"); });
        EXPECT_EQ(e.ErrorCode, ENOENT);
        EXPECT_EQ(e.FileName, path);
        EXPECT_NE(std::string(e.what()).find("removed"), std::string::npos) << e.what();
        TextClose(f);
    }
}

// --- Reading ---------------------------------------------------------------

// Everything the reader hands out, block by block, until the end.
std::string ReadAll(TextReader& r) {
    std::string all;
    while (r.More() == ReadState::Data) {
        EXPECT_LE(r.Available(), TextReader::BufferSize);
        all.append(r.Data(), r.Available());
        r.Take(r.Available());
    }
    return all;
}

TEST(TextReader, HandsOutEveryByteInOrderAcrossBlocks) {
    const std::size_t block = TextReader::BufferSize;
    const std::vector<std::string> contents = {"",
                                               "\n",
                                               "255,254,\r\n* text\r\n",
                                               "1\r2,\r",
                                               std::string(block - 1, 'a') + "\r\n" + "12,",
                                               std::string(3 * block + 17, 'b')};
    test::TempDir dir("tempix-platform");
    for (const std::string& content : contents) {
        SCOPED_TRACE(content.size());
        const std::string path = dir.File("r.log");
        WriteFile(path, content);
        TextReader r;
        ASSERT_TRUE(r.Open(path));
        EXPECT_EQ(ReadAll(r), content);
        EXPECT_EQ(r.More(), ReadState::End);
        EXPECT_EQ(r.More(), ReadState::End);
    }
}

TEST(TextReader, TakingPartOfABlockLeavesTheRest) {
    test::TempDir dir("tempix-platform");
    const std::string path = dir.File("r.log");
    WriteFile(path, "7,\r\n8,");
    TextReader r;
    ASSERT_TRUE(r.Open(path));
    ASSERT_EQ(r.More(), ReadState::Data);
    r.Take(4);
    EXPECT_EQ(ReadAll(r), "8,");
}

TEST(TextReader, AMissingFileRaisesAtTheFirstReadWithItsErrorCode) {
    test::TempDir dir("tempix-platform");
    const std::string path = dir.File("missing.log");
    TextReader r;
    EXPECT_FALSE(r.Open(path));
    EXPECT_FALSE(r.IsOpen());
    EXPECT_EQ(r.OpenError(), ENOENT);
    EXPECT_EQ(r.Name(), path);

    const EInOutError e = Raised([&] { (void)r.More(); });
    EXPECT_EQ(e.ErrorCode, ENOENT);
    EXPECT_EQ(e.FileName, path);
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
    EXPECT_EQ(Raised([&] { (void)r.More(); }).ErrorCode, ENOENT);
}

TEST(TextReader, AFailingReadRaisesWithItsErrorCode) {
    // A folder opens for reading, but reading it fails.
    test::TempDir dir("tempix-platform");
    TextReader r;
    ASSERT_TRUE(r.Open(dir.Path()));
    EXPECT_EQ(Raised([&] { (void)r.More(); }).ErrorCode, EISDIR);
}

TEST(TextReader, ReopeningStartsAfresh) {
    test::TempDir dir("tempix-platform");
    WriteFile(dir.File("a.log"), "1,\r\n2,\r\n");
    WriteFile(dir.File("b.log"), "3,\r\n");
    TextReader r;
    ASSERT_TRUE(r.Open(dir.File("a.log")));
    ASSERT_EQ(r.More(), ReadState::Data);
    r.Take(1);
    ASSERT_TRUE(r.Open(dir.File("b.log")));
    EXPECT_EQ(ReadAll(r), "3,\r\n");
    EXPECT_FALSE(r.Open(dir.File("none.log")));
    EXPECT_EQ(Raised([&] { (void)r.More(); }).ErrorCode, ENOENT);
    r.Close();
    EXPECT_EQ(Raised([&] { (void)r.More(); }).ErrorCode, EBADF);
}

// Blocks the termination signals for one test, as the driver does, and
// takes back any that the test left waiting.
class BlockedTermination {
  public:
    BlockedTermination() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGTERM);
        sigaddset(&set_, SIGHUP);
        sigaddset(&set_, SIGINT);
        pthread_sigmask(SIG_BLOCK, &set_, &old_);
    }
    ~BlockedTermination() {
        const timespec zero{};
        while (sigtimedwait(&set_, nullptr, &zero) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }

  private:
    sigset_t set_;
    sigset_t old_;
};

TEST(TextReader, AFifoOpensAtOnceAndItsWriterIsWaitedFor) {
    test::TempDir dir("tempix-platform");
    const std::string path = dir.File("fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    TextReader r;
    ASSERT_TRUE(r.Open(path)); // no writer yet: a blocking open would hang here
    std::thread writer([&] {
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "5,\r\n", 4), 4);
        ::close(fd);
    });
    EXPECT_EQ(ReadAll(r), "5,\r\n");
    EXPECT_EQ(r.More(), ReadState::End);
    writer.join();
}

TEST(TextReader, ATerminationSignalEndsTheWaitForAWriter) {
    BlockedTermination blocked;
    test::TempDir dir("tempix-platform");
    const std::string path = dir.File("fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    TextReader r;
    ASSERT_TRUE(r.Open(path));
    // The signal comes while the reader waits; the wait ends on it alone.
    std::thread sender([] {
        ::usleep(50000);
        ::kill(::getpid(), SIGTERM);
    });
    EXPECT_EQ(r.More(), ReadState::Interrupted);
    sender.join();
    EXPECT_EQ(r.More(), ReadState::Interrupted); // still waiting to be taken
}

TEST(TextReader, AWaitingSignalStopsAnEndlessSource) {
    BlockedTermination blocked;
    TextReader r;
    ASSERT_TRUE(r.Open("/dev/zero"));
    ASSERT_EQ(r.More(), ReadState::Data);
    r.Take(r.Available());
    ::kill(::getpid(), SIGHUP);
    EXPECT_EQ(r.More(), ReadState::Interrupted);
}

} // namespace
} // namespace tempix
