// Tests of the log writer: rows of twenty values, text lines never sharing a line with values.
#include "tempix/log/FileWrit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>
#include <vector>

#include "LogTestUtil.h"
#include "platform/EInOutError.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace tempix {
namespace {

// The line state as the settings defaults leave it.
TLogTyp DefaultLine() {
    TLogTyp line;
    line.RowCount = 1;
    line.Prefix = "* ";
    line.Separator = ",";
    line.LineClosed = false;
    return line;
}

// One entry: a text line or a value.
using Entry = std::variant<std::string, int>;

std::vector<Entry> Values(int count, int first = 0) {
    std::vector<Entry> v;
    for (int i = 0; i < count; ++i) {
        v.emplace_back((first + i) % 256);
    }
    return v;
}

std::vector<Entry> operator+(std::vector<Entry> a, const std::vector<Entry>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string Row(int count, int first = 0) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        s += std::to_string((first + i) % 256) + ",";
    }
    return s;
}

void Feed(TextFile& file, TLogTyp& line, const std::vector<Entry>& entries) {
    for (const Entry& e : entries) {
        if (const auto* text = std::get_if<std::string>(&e)) {
            line.TextMode = true;
            line.Text = *text;
        } else {
            line.TextMode = false;
            line.Value = static_cast<std::uint8_t>(std::get<int>(e));
        }
        LogEntry(file, line);
    }
}

TEST(LogEntry, RowRules) {
    struct Case {
        const char* name;
        bool startClosed; // as after the start banner
        std::vector<Entry> entries;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"forty-five values after a text line, then a text line", true,
         std::vector<Entry>{std::string("a")} + Values(45) + std::vector<Entry>{std::string("b")},
         "* a\r\n" + Row(20) + "\r\n" + Row(20, 20) + "\r\n" + Row(5, 40) + "\r\n* b\r\n"},
        {"two text lines in a row", true, {std::string("a"), std::string("b")}, "* a\r\n* b\r\n"},
        {"an empty text", true, {std::string("")}, "* \r\n"},
        {"exactly twenty values, then a text line", true, Values(20) + std::vector<Entry>{std::string("t")},
         Row(20) + "\r\n* t\r\n"},
        {"the twenty-first value starts a new row", true, Values(21), Row(20) + "\r\n" + Row(1, 20)},
        {"sixty values fill three rows", true, Values(60),
         Row(20) + "\r\n" + Row(20, 20) + "\r\n" + Row(20, 40)},
        {"values are plain decimals", true, {0, 7, 10, 99, 100, 255}, "0,7,10,99,100,255,"},
        {"a text line between values", true, Values(3) + std::vector<Entry>{std::string("m")} + Values(2, 3),
         Row(3) + "\r\n* m\r\n" + Row(2, 3)},
        // Without the banner's closed line, the first text line ends a row
        // that is not there: the file begins with an empty line.
        {"first text line of a fresh line state", false, {std::string("a")}, "\r\n* a\r\n"},
        {"first value of a fresh line state", false, {5}, "5,"},
    };
    test::TempDir dir("tempix-log");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("entry.log");
        TextFile file;
        ASSERT_TRUE(TextCreate(file, path));
        TLogTyp line = DefaultLine();
        line.LineClosed = c.startClosed;
        Feed(file, line, c.entries);
        TextClose(file);
        EXPECT_EQ(test::ReadFile(path), c.bytes);
    }
}

TEST(LogEntry, LineStateAfterEachKindOfEntry) {
    test::TempDir dir("tempix-log");
    TextFile file;
    ASSERT_TRUE(TextCreate(file, dir.File("state.log")));
    TLogTyp line = DefaultLine();
    line.LineClosed = true;

    Feed(file, line, Values(3));
    EXPECT_EQ(line.RowCount, 4);
    EXPECT_FALSE(line.LineClosed);
    EXPECT_FALSE(line.TextMode);

    Feed(file, line, {std::string("x")});
    EXPECT_EQ(line.RowCount, 1);
    EXPECT_TRUE(line.LineClosed);
    EXPECT_TRUE(line.TextMode); // left as found

    Feed(file, line, Values(20));
    EXPECT_EQ(line.RowCount, 21);
    Feed(file, line, Values(1));
    EXPECT_EQ(line.RowCount, 2);
    TextClose(file);
}

TEST(LogEntry, AFailedWriteLeavesTheLineStateForTheNextTry) {
    // On a full disk the entry raises; the row state must not move on as if
    // the value or the line end had been written.
    TextFile full;
    ASSERT_TRUE(TextCreate(full, "/dev/full"));

    TLogTyp line = DefaultLine();
    line.RowCount = 21;
    line.Value = 9;
    try {
        LogEntry(full, line);
        ADD_FAILURE() << "no EInOutError";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, ENOSPC);
    }
    EXPECT_EQ(line.RowCount, 21);
    EXPECT_FALSE(line.LineClosed);

    line.TextMode = true;
    line.Text = "t";
    EXPECT_THROW(LogEntry(full, line), EInOutError);
    EXPECT_FALSE(line.LineClosed);
    EXPECT_EQ(line.RowCount, 21);
    TextClose(full);
}

// A log name that leads through another user's link in a world-writable
// folder is refused, and the sentence says which link and whose it is.
TEST(LogCreateProblem, NamesTheLinkThatWasNotFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a link of another user needs root to make";
    }
    test::TempDir dir("tempix-log");
    const std::string shared = dir / "shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    test::WriteFile(dir / "victim", "secret");
    ASSERT_EQ(::symlink((dir / "victim").c_str(), (shared + "/tempix.log").c_str()), 0);
    ASSERT_EQ(::lchown((shared + "/tempix.log").c_str(), 65534, 65534), 0);
    TextFile file;
    EXPECT_FALSE(TextCreate(file, shared + "/tempix.log"));
    EXPECT_EQ(LogCreateProblem(file), "The log file \"" + shared +
                                          "/tempix.log\" is not opened: the symbolic link \"" + shared +
                                          "/tempix.log\" in the world-writable folder \"" + shared +
                                          "\" belongs to user 65534, not to this user, the folder's owner or "
                                          "root, and could point the log at any file. Logging is off.");
    EXPECT_EQ(test::ReadFile(dir / "victim"), "secret");
    // The next try that works leaves nothing of the reason behind.
    ASSERT_TRUE(TextCreate(file, dir / "fine.log"));
    EXPECT_EQ(LogCreateProblem(file), "");
    TextClose(file);
}

} // namespace
} // namespace tempix
