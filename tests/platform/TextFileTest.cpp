// Tests of the text files: the log writer's bytes and errors, the replay line reader.
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

#include "platform/EInOutError.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace tempix {
namespace {

using test::ReadFile;
using test::WriteFile;

// Runs op, which must raise EInOutError, and hands back the error.
template <typename Op>
EInOutError Raised(Op op) {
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
        {existing, true}, {fresh, true}, {"", false}, {dir.File("no-such-dir/x.log"), false}, {dir.Path(), false},
        {fifo, false}, // no reader: refused at once instead of blocking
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
    EXPECT_EQ(ReadFile(path), "0123456789");
    TextClose(f);
}

// --- Reading ---------------------------------------------------------------

std::vector<std::string> ReadLines(TextReader& r) {
    std::vector<std::string> lines;
    std::string line;
    while (!r.Eof()) {
        r.ReadLine(line);
        lines.push_back(line);
    }
    return lines;
}

TEST(TextReader, SplitsLinesAtLineFeedAndDropsTheCarriageReturnBeforeIt) {
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"CR LF", "255,254,\r\n* text\r\n", {"255,254,", "* text"}},
        {"LF", "255,\n* text\n", {"255,", "* text"}},
        {"no final line end", "1,\r\n2,", {"1,", "2,"}},
        {"final CR without LF stays", "1,\r", {"1,\r"}},
        {"CR inside a line stays", "1\r2,\r\n", {"1\r2,"}},
        {"empty lines", "\r\n\n\r\n", {"", "", ""}},
        {"empty file", "", {}},
        {"lone LF", "\n", {""}},
    };
    test::TempDir dir("tempix-platform");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("r.log");
        WriteFile(path, c.content);
        TextReader r;
        ASSERT_TRUE(r.Open(path));
        EXPECT_EQ(ReadLines(r), c.lines);
    }
}

TEST(TextReader, LinesAcrossTheReadBlockBoundary) {
    // A CR as the last byte of one 64 KiB block and its LF as the first of
    // the next; then a line longer than a whole block.
    const std::size_t block = 1 << 16;
    const std::string first(block - 1, 'a');
    const std::string longLine(3 * block + 17, 'b');
    test::TempDir dir("tempix-platform");
    const std::string path = dir.File("big.log");
    WriteFile(path, first + "\r\n" + longLine + "\r\n" + "12,\r\n");
    TextReader r;
    ASSERT_TRUE(r.Open(path));
    const std::vector<std::string> lines = ReadLines(r);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], first);
    EXPECT_EQ(lines[1], longLine);
    EXPECT_EQ(lines[2], "12,");
}

TEST(TextReader, ReadingPastTheEndGivesEmptyLines) {
    test::TempDir dir("tempix-platform");
    const std::string path = dir.File("r.log");
    WriteFile(path, "7,\r\n");
    TextReader r;
    ASSERT_TRUE(r.Open(path));
    std::string line = "old";
    r.ReadLine(line);
    EXPECT_EQ(line, "7,");
    EXPECT_TRUE(r.Eof());
    r.ReadLine(line);
    EXPECT_EQ(line, "");
    EXPECT_TRUE(r.Eof());
}

TEST(TextReader, AMissingFileRaisesAtTheFirstReadWithItsErrorCode) {
    test::TempDir dir("tempix-platform");
    const std::string path = dir.File("missing.log");
    TextReader r;
    EXPECT_FALSE(r.Open(path));
    EXPECT_FALSE(r.IsOpen());
    EXPECT_EQ(r.OpenError(), ENOENT);
    EXPECT_EQ(r.Name(), path);

    const EInOutError e = Raised([&] { (void)r.Eof(); });
    EXPECT_EQ(e.ErrorCode, ENOENT);
    EXPECT_EQ(e.FileName, path);
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
    std::string line;
    EXPECT_EQ(Raised([&] { r.ReadLine(line); }).ErrorCode, ENOENT);
}

TEST(TextReader, AFailingReadRaisesWithItsErrorCode) {
    // A folder opens for reading, but reading it fails.
    test::TempDir dir("tempix-platform");
    TextReader r;
    ASSERT_TRUE(r.Open(dir.Path()));
    EXPECT_EQ(Raised([&] { (void)r.Eof(); }).ErrorCode, EISDIR);
}

TEST(TextReader, ReopeningStartsAfresh) {
    test::TempDir dir("tempix-platform");
    WriteFile(dir.File("a.log"), "1,\r\n2,\r\n");
    WriteFile(dir.File("b.log"), "3,\r\n");
    TextReader r;
    ASSERT_TRUE(r.Open(dir.File("a.log")));
    std::string line;
    r.ReadLine(line);
    ASSERT_TRUE(r.Open(dir.File("b.log")));
    EXPECT_EQ(ReadLines(r), std::vector<std::string>{"3,"});
    EXPECT_FALSE(r.Open(dir.File("none.log")));
    EXPECT_EQ(Raised([&] { (void)r.Eof(); }).ErrorCode, ENOENT);
    r.Close();
    EXPECT_EQ(Raised([&] { (void)r.Eof(); }).ErrorCode, EBADF);
}

} // namespace
} // namespace tempix
