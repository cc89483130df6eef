// Tests of the replay reader: choosing the file, reading values, end and bad format.
#include "tempix/input/FileRead.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Dialogs.h"
#include "platform/EInOutError.h"
#include "platform/TickClock.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace tempix {
namespace {

namespace fs = std::filesystem;

// An open dialog with a scripted answer, independent of the platform's own.
class ScriptedDialog final : public OpenDialog {
  public:
    ScriptedDialog(bool confirm, std::string path) : confirm_(confirm), path_(std::move(path)) {}
    bool Execute(std::string& fileName) override {
        ++calls;
        if (confirm_) {
            fileName = path_;
        }
        return confirm_;
    }
    int calls = 0;

  private:
    bool confirm_;
    std::string path_;
};

// Opens path as the replay file through the dialog, as start-up does.
void Open(TReplaySource& source, TOptRec& settings, const std::string& path) {
    ScriptedDialog dialog(true, path);
    ManualTickClock ticks(1000);
    ASSERT_TRUE(source.OpenReplayFile(settings, dialog, ticks));
}

// ---------------------------------------------------------------------------
// Choosing the file

TEST(OpenReplayFile, ConfirmSetsTheReplayRecord) {
    test::TempDir dir("tempix-replay");
    const std::string path = dir.File("a.log");
    test::WriteFile(path, "1,\r\n");
    TOptRec settings;
    settings.Replay.EndOfFile = true; // left over; a new choice starts clean
    settings.Replay.BadFormat = true;
    ScriptedDialog dialog(true, path);
    ManualTickClock ticks(0xFFFFF000u); // the due time wraps past 2^32
    TReplaySource source;

    EXPECT_TRUE(source.OpenReplayFile(settings, dialog, ticks));
    EXPECT_EQ(dialog.calls, 1);
    EXPECT_TRUE(settings.Replay.Active);
    EXPECT_EQ(settings.Replay.FileName, path);
    EXPECT_EQ(settings.Replay.NextTick, 0xFFFFF000u + 3000u);
    EXPECT_EQ(settings.Replay.NextTick, 3000u - 0x1000u);
    EXPECT_FALSE(settings.Replay.EndOfFile);
    EXPECT_FALSE(settings.Replay.BadFormat);
    EXPECT_EQ(source.NextReplayByte(settings.Replay), 1);
}

TEST(OpenReplayFile, CancelReportsFalseAndLeavesTheRecord) {
    TOptRec settings;
    settings.Replay.Active = true; // as the command line set it
    settings.Replay.NextTick = 77;
    ScriptedDialog dialog(false, "");
    ManualTickClock ticks(5000);
    TReplaySource source;

    EXPECT_FALSE(source.OpenReplayFile(settings, dialog, ticks));
    EXPECT_EQ(dialog.calls, 1);
    EXPECT_TRUE(settings.Replay.Active);
    EXPECT_EQ(settings.Replay.NextTick, 77u);
    EXPECT_TRUE(settings.Replay.FileName.empty());
}

// A file that cannot be read is not reported by the choice but by the first
// read, as the input/output error carrying the system's reason.
TEST(OpenReplayFile, MissingFileRaisesAtTheFirstRead) {
    test::TempDir dir("tempix-replay");
    const std::string path = dir.File("missing.log");
    TOptRec settings;
    TReplaySource source;
    Open(source, settings, path);
    EXPECT_TRUE(settings.Replay.Active);

    try {
        source.NextReplayByte(settings.Replay);
        FAIL() << "no error raised for a missing replay file";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, ENOENT);
        EXPECT_EQ(e.FileName, path);
    }
    EXPECT_FALSE(settings.Replay.EndOfFile);
    EXPECT_FALSE(settings.Replay.BadFormat);
}

TEST(OpenReplayFile, UnreadableFileRaisesAtTheFirstRead) {
    test::TempDir dir("tempix-replay");
    const std::string path = dir.File("");
    TOptRec settings;
    TReplaySource source;
    Open(source, settings, path); // a directory opens but cannot be read as text

    try {
        source.NextReplayByte(settings.Replay);
        FAIL() << "no error raised for a directory as replay file";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, EISDIR);
    }
}

// ---------------------------------------------------------------------------
// Reading values: one table of small files and what successive polls get

struct Read {
    std::uint8_t Byte;
    std::uint8_t EndOfFile; // flags after this read
    std::uint8_t BadFormat;
};

struct ReplayCase {
    const char* Name;
    const char* Content;
    std::vector<Read> Reads;
};

constexpr std::uint8_t Ok = 0;
constexpr std::uint8_t Set = 1;

std::ostream& operator<<(std::ostream& os, const ReplayCase& c) {
    return os << c.Name;
}

class ReplayTable : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(ReplayTable, DeliversTheseBytes) {
    const ReplayCase& c = GetParam();
    test::TempDir dir("tempix-replay");
    const std::string path = dir.File("case.log");
    test::WriteFile(path, c.Content);
    TOptRec settings;
    TReplaySource source;
    Open(source, settings, path);

    for (std::size_t i = 0; i < c.Reads.size(); ++i) {
        SCOPED_TRACE("read " + std::to_string(i + 1));
        const std::uint8_t got = source.NextReplayByte(settings.Replay);
        EXPECT_EQ(int{got}, int{c.Reads[i].Byte});
        EXPECT_EQ(int{settings.Replay.EndOfFile}, int{c.Reads[i].EndOfFile});
        EXPECT_EQ(int{settings.Replay.BadFormat}, int{c.Reads[i].BadFormat});
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lines, ReplayTable, ::testing::Values(
    ReplayCase{"RowOfValuesInOrder", "255,255,254,252,\r\n",
        {{255, Ok, Ok}, {255, Ok, Ok}, {254, Ok, Ok}, {252, Ok, Ok}, {255, Set, Ok}}},
    ReplayCase{"ValuesAcrossLines", "1,2,\r\n3,\r\n",
        {{1, Ok, Ok}, {2, Ok, Ok}, {3, Ok, Ok}, {255, Set, Ok}}},
    ReplayCase{"LineFeedOnlyLineEnds", "1,2,\n3,\n",
        {{1, Ok, Ok}, {2, Ok, Ok}, {3, Ok, Ok}, {255, Set, Ok}}},
    ReplayCase{"NoLineEndAtTheEnd", "4,5,",
        {{4, Ok, Ok}, {5, Ok, Ok}, {255, Set, Ok}}},
    ReplayCase{"LogTextLinesSkipped",
        "* Start 04/08/15 10:00\r\n* Port COM1\r\n10,20,\r\n* Minute report\r\n* more\r\n30,\r\n",
        {{10, Ok, Ok}, {20, Ok, Ok}, {30, Ok, Ok}, {255, Set, Ok}}},
    ReplayCase{"LoneCommentMarkThenData", "*\r\n10,20,\r\n",
        {{10, Ok, Ok}, {20, Ok, Ok}, {255, Set, Ok}}},
    ReplayCase{"CommentMarkEndsTheScanOfAValueLine", "5,6,*7,\r\n8,\r\n",
        {{5, Ok, Ok}, {6, Ok, Ok}, {8, Ok, Ok}, {255, Set, Ok}}},
    // Reading stops after a line that queued a value, even when that line
    // ended on a comment mark: the bad line after it is met a second later.
    ReplayCase{"ValueLineWithCommentMarkStopsReading", "1,*\r\nx\r\n",
        {{1, Ok, Ok}, {255, Ok, Set}}},
    ReplayCase{"LeadingZeros", "007,0,00,\r\n",
        {{7, Ok, Ok}, {0, Ok, Ok}, {0, Ok, Ok}, {255, Set, Ok}}},
    ReplayCase{"EmptyFieldsAreZero", ",,5,\r\n1,,2,\r\n",
        {{0, Ok, Ok}, {0, Ok, Ok}, {5, Ok, Ok}, {1, Ok, Ok}, {0, Ok, Ok}, {2, Ok, Ok}}},
    ReplayCase{"DigitsAfterTheLastSeparatorDropped", "12,34\r\n5,\r\n",
        {{12, Ok, Ok}, {5, Ok, Ok}, {255, Set, Ok}}},
    // A line without a complete value delivers the end-of-file byte for
    // that one second, without a flag; the next line is read next time.
    ReplayCase{"EmptyLineGivesOneNoValue", "1,\r\n\r\n2,\r\n",
        {{1, Ok, Ok}, {255, Ok, Ok}, {2, Ok, Ok}, {255, Set, Ok}}},
    ReplayCase{"DigitsWithoutSeparatorGiveOneNoValue", "12\r\n3,\r\n",
        {{255, Ok, Ok}, {3, Ok, Ok}, {255, Set, Ok}}},
    // The end test comes before the first line only: after a closing
    // comment line one empty line is read past the end, then the end is met.
    ReplayCase{"CommentLineLast", "1,\r\n* closed\r\n",
        {{1, Ok, Ok}, {255, Ok, Ok}, {255, Set, Ok}, {255, Set, Ok}}},
    ReplayCase{"EmptyFile", "",
        {{255, Set, Ok}, {255, Set, Ok}}},
    ReplayCase{"EndOfFileIsForever", "9,\r\n",
        {{9, Ok, Ok}, {255, Set, Ok}, {255, Set, Ok}, {255, Set, Ok}, {255, Set, Ok}}},
    ReplayCase{"FourDigitsBad", "1,\r\n1234,\r\n2,\r\n",
        {{1, Ok, Ok}, {255, Ok, Set}, {255, Ok, Set}, {255, Set, Set}}},
    ReplayCase{"FourDigitsBadEvenWhenSmall", "0255,\r\n",
        {{255, Ok, Set}}},
    ReplayCase{"AboveByteBad", "256,\r\n",
        {{255, Ok, Set}, {255, Set, Set}}},
    ReplayCase{"ThreeDigitsAboveByteBad", "999,\r\n",
        {{255, Ok, Set}}},
    // A run of digits long enough to wrap an 8-bit digit count stays bad.
    ReplayCase{"VeryLongNumberBad", "1111111111111111111111111111111111111111111111111111111111111111"
                                   "1111111111111111111111111111111111111111111111111111111111111111"
                                   "1111111111111111111111111111111111111111111111111111111111111111"
                                   "1111111111111111111111111111111111111111111111111111111111111111"
                                   "1,\r\n",
        {{255, Ok, Set}}},
    // 12 is queued before the blank is met, but is never delivered.
    ReplayCase{"BlankInsideALine", "12, 34,\r\n",
        {{255, Ok, Set}, {255, Set, Set}}},
    ReplayCase{"QueuedValuesLostAfterBadCharacter", "1,2,x\r\n",
        {{255, Ok, Set}, {255, Ok, Set}, {255, Set, Set}}},
    ReplayCase{"SignIsBad", "-1,\r\n",
        {{255, Ok, Set}}},
    // Only the CR right before the LF belongs to the line end.
    ReplayCase{"CrInsideALineIsBad", "1\r2,\r\n",
        {{255, Ok, Set}}},
    ReplayCase{"TwoCrsBeforeTheLfAreBad", "5,\r\r\n",
        {{255, Ok, Set}}},
    ReplayCase{"FinalCrWithoutLfIsBad", "1,\r",
        {{255, Ok, Set}, {255, Set, Set}}},
    ReplayCase{"CrOfACommentLineDoesNotMatter", "* a\rb\r\n4,\r\n",
        {{4, Ok, Ok}, {255, Set, Ok}}},
    // After BadFormat the lines are still read one per empty queue, unscanned,
    // so the end of the file is still met.
    ReplayCase{"LinesConsumedAfterBadFormat", "1,\r\nx\r\n2,3,\r\n4,\r\n",
        {{1, Ok, Ok}, {255, Ok, Set}, {255, Ok, Set}, {255, Ok, Set}, {255, Set, Set}}},
    ReplayCase{"CommentLinesAfterBadFormatReadOneAtATime", "x\r\n* a\r\n* b\r\n",
        {{255, Ok, Set}, {255, Ok, Set}, {255, Ok, Set}, {255, Set, Set}}}
), [](const ::testing::TestParamInfo<ReplayCase>& p) { return std::string(p.param.Name); });
// clang-format on

// ---------------------------------------------------------------------------
// Lines as long as blocks, and longer than the queue

TEST(ReplayLongLines, ValuesAcrossTheReadBlockAndTheQueueSize) {
    // 32767 values of one line, its CR the last byte of the first 64 KiB
    // block and its LF the first of the next; then one more line.
    const std::size_t block = TextReader::BufferSize;
    std::string content;
    for (std::size_t i = 0; i < (block - 2) / 2; ++i) {
        content += "1,";
    }
    content += "0"; // digits without their separator: dropped
    ASSERT_EQ(content.size(), block - 1);
    content += "\r\n2,\r\n";
    test::TempDir dir("tempix-replay");
    test::WriteFile(dir.File("long.log"), content);
    TOptRec settings;
    TReplaySource source;
    Open(source, settings, dir.File("long.log"));

    std::size_t ones = 0;
    std::uint8_t byte = source.NextReplayByte(settings.Replay);
    while (byte == 1 && ones < block) {
        ++ones;
        byte = source.NextReplayByte(settings.Replay);
    }
    EXPECT_EQ(ones, (block - 2) / 2);
    EXPECT_EQ(byte, 2);
    EXPECT_FALSE(settings.Replay.BadFormat);
    EXPECT_EQ(source.NextReplayByte(settings.Replay), 255);
    EXPECT_TRUE(settings.Replay.EndOfFile);
}

// Three-digit values (read whole where a value and its separator are all in
// the block) mixed with one-digit ones, in lines of 3000 values: a value is
// cut by the end of a block, lines are longer than the queue, and every
// value still comes once, in order.
TEST(ReplayLongLines, ThreeDigitValuesAcrossBlocksAndTheQueue) {
    const std::uint8_t pattern[] = {252, 7, 240, 0, 128, 99};
    std::string content;
    std::vector<std::uint8_t> want;
    for (int line = 0; line < 60; ++line) {
        for (int i = 0; i < 3000; ++i) {
            const std::uint8_t v = pattern[want.size() % std::size(pattern)];
            content += std::to_string(v) + ",";
            want.push_back(v);
        }
        content += "\r\n";
    }
    ASSERT_GT(content.size(), 8 * TextReader::BufferSize);
    test::TempDir dir("tempix-replay");
    test::WriteFile(dir.File("three.log"), content);
    TOptRec settings;
    TReplaySource source;
    Open(source, settings, dir.File("three.log"));

    std::size_t same = 0;
    while (same < want.size() && source.NextReplayByte(settings.Replay) == want[same]) {
        ++same;
    }
    EXPECT_EQ(same, want.size());
    EXPECT_FALSE(settings.Replay.BadFormat);
    EXPECT_EQ(source.NextReplayByte(settings.Replay), 255);
    EXPECT_TRUE(settings.Replay.EndOfFile);
}

// Runs body in a child process and hands back how much its peak resident
// set grew there, in KiB; -1 when the child failed.
template <typename Body> long PeakGrowthKiB(Body body) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        const bool ok = body();
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        const long growth = ok ? after.ru_maxrss - before.ru_maxrss : -1;
        (void)!::write(fds[1], &growth, sizeof growth);
        ::_exit(0);
    }
    ::close(fds[1]);
    long growth = -1;
    if (::read(fds[0], &growth, sizeof growth) != static_cast<ssize_t>(sizeof growth)) {
        growth = -1;
    }
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    return growth;
}

// Writes text to fd in pieces of at most 1 MiB, count times.
void WriteRepeated(int fd, const std::string& text, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0) {
                return;
            }
            done += static_cast<std::size_t>(n);
        }
    }
}

// A text line of 256 MiB and a value line of two million values, through a
// pipe: the reader's memory does not grow with them.
TEST(ReplayLongLines, MemoryStaysFlatForHugeLinesFromAPipe) {
    constexpr std::size_t Values = 2000000;
    const long growthKiB = PeakGrowthKiB([] {
        int fds[2];
        if (::pipe(fds) != 0) {
            return false;
        }
        std::thread writer([fd = fds[1]] {
            WriteRepeated(fd, "* ", 1);
            WriteRepeated(fd, std::string(1 << 20, 'x'), 256);
            WriteRepeated(fd, "\r\n", 1);
            std::string row;
            for (int i = 0; i < 1000; ++i) {
                row += "7,";
            }
            WriteRepeated(fd, row, Values / 1000);
            WriteRepeated(fd, "\r\n9,\r\n", 1);
            ::close(fd);
        });
        TOptRec settings;
        TReplaySource source;
        ScriptedDialog dialog(true, "/proc/self/fd/" + std::to_string(fds[0]));
        ManualTickClock ticks(1000);
        bool ok = source.OpenReplayFile(settings, dialog, ticks);
        for (std::size_t i = 0; ok && i < Values; ++i) {
            ok = source.NextReplayByte(settings.Replay) == 7;
        }
        ok = ok && source.NextReplayByte(settings.Replay) == 9;
        ok = ok && source.NextReplayByte(settings.Replay) == 255 && settings.Replay.EndOfFile &&
             !settings.Replay.BadFormat;
        writer.join();
        ::close(fds[0]);
        return ok;
    });
    ASSERT_GE(growthKiB, 0) << "the child read wrong values";
    EXPECT_LT(growthKiB, 16 * 1024);
}

// A termination signal while the reader waits for the rest of a line ends
// the read; the line goes on where it stopped at the next read.
TEST(ReplayLongLines, AnInterruptedLineGoesOnWhereItStopped) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigset_t old;
    pthread_sigmask(SIG_BLOCK, &set, &old);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], "1,2", 3), 3);
    TOptRec settings;
    TReplaySource source;
    Open(source, settings, "/proc/self/fd/" + std::to_string(fds[0]));
    std::thread sender([] {
        ::usleep(50000);
        ::kill(::getpid(), SIGTERM);
    });
    // The wait for the rest of the line gave way; what was queued is given,
    // as a value of the file.
    EXPECT_EQ(source.NextReplayByte(settings.Replay), 1);
    EXPECT_FALSE(source.Interrupted());
    sender.join();
    EXPECT_FALSE(settings.Replay.EndOfFile);
    EXPECT_FALSE(settings.Replay.BadFormat);
    // Still giving way: the byte is no value of the file, and says so.
    EXPECT_EQ(source.NextReplayByte(settings.Replay), 255);
    EXPECT_TRUE(source.Interrupted());
    const timespec zero{};
    EXPECT_EQ(sigtimedwait(&set, nullptr, &zero), SIGTERM);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ASSERT_EQ(::write(fds[1], "4,\r\n", 4), 4);
    ::close(fds[1]);
    EXPECT_EQ(source.NextReplayByte(settings.Replay), 24);
    EXPECT_FALSE(source.Interrupted());
    EXPECT_EQ(source.NextReplayByte(settings.Replay), 255);
    EXPECT_FALSE(source.Interrupted()); // the end of the file, which is no signal
    EXPECT_TRUE(settings.Replay.EndOfFile);
    ::close(fds[0]);
}

// ---------------------------------------------------------------------------
// Lines that are no log format

TEST(ReplayBadLines, TheFirstIsKeptAndAllAreCounted) {
    test::TempDir dir("tempix-replay");
    const std::string longBad = "x" + std::string(500, 'y');
    test::WriteFile(dir.File("bad.log"),
                    "1,\r\n* ok\r\nab,\r\n2,\r\n3 4,\r\n" + longBad + "\r\n* x y\r\n5,\r\n");
    TOptRec settings;
    TReplaySource source;
    Open(source, settings, dir.File("bad.log"));
    EXPECT_EQ(source.NextReplayByte(settings.Replay), 1);
    EXPECT_EQ(source.BadLines(), 0u);
    for (int i = 0; i < 20 && !settings.Replay.EndOfFile; ++i) {
        EXPECT_EQ(source.NextReplayByte(settings.Replay), 255);
    }
    EXPECT_TRUE(settings.Replay.EndOfFile);
    EXPECT_EQ(source.BadLines(), 3u);
    EXPECT_EQ(source.FirstBadLine(), 3u);
    EXPECT_EQ(source.FirstBadText(), "ab,\r\n");

    // Only the start of a long first bad line is kept.
    test::WriteFile(dir.File("long.log"), longBad + "\r\n");
    Open(source, settings, dir.File("long.log"));
    EXPECT_EQ(source.NextReplayByte(settings.Replay), 255);
    EXPECT_EQ(source.FirstBadLine(), 1u);
    EXPECT_EQ(source.FirstBadText(), longBad.substr(0, TReplaySource::BadLineKept));
}

// ---------------------------------------------------------------------------
// Whole logs

// A log as the driver writes it: text lines with "* ", twenty values a row,
// a short row ended by the next text line.
TEST(ReplayLog, DriverLogDeliversEveryValueOnceInOrder) {
    std::string content = "* Tempix v1.0.1 started\r\n* \r\n* Port: COM1\r\n";
    std::vector<std::uint8_t> written;
    for (int i = 0; i < 45; ++i) {
        const auto value = static_cast<std::uint8_t>((i * 37 + 3) % 256);
        written.push_back(value);
        content += std::to_string(value) + ",";
        if (written.size() % 20 == 0) {
            content += "\r\n";
        }
    }
    content += "\r\n* Minute 10:01 quality 43\r\n";
    for (int i = 0; i < 3; ++i) {
        written.push_back(static_cast<std::uint8_t>(250 + i));
        content += std::to_string(250 + i) + ",";
    }
    content += "\r\n* Program closed\r\n";

    test::TempDir dir("tempix-replay");
    TOptRec settings;
    TReplaySource source;
    test::WriteFile(dir.File("driver.log"), content);
    Open(source, settings, dir.File("driver.log"));

    std::vector<std::uint8_t> read;
    for (std::size_t i = 0; i < written.size(); ++i) {
        read.push_back(source.NextReplayByte(settings.Replay));
    }
    EXPECT_EQ(read, written);
    EXPECT_FALSE(settings.Replay.EndOfFile);
    EXPECT_FALSE(settings.Replay.BadFormat);
    EXPECT_TRUE(source.QueueEmpty());
}

// Seven hours of real reception: every value comes back, the file ends
// cleanly. Count, sum and a running hash were taken from the file itself.
TEST(ReplayLog, LondonRecordingReplaysFully) {
    const std::string path = TEMPIX_SOURCE_DIR "/tests/data/msf-2015-08-04-london.mfs";
    ASSERT_TRUE(fs::exists(path)) << "recording not found: " << path;
    TOptRec settings;
    TReplaySource source;
    Open(source, settings, path);

    std::vector<std::uint8_t> head;
    std::size_t count = 0;
    std::uint64_t sum = 0;
    std::uint32_t hash = 0;
    std::uint8_t last = 0;
    // Bounded: a reader that never meets the end fails instead of hanging.
    for (std::size_t i = 0; i < 100000; ++i) {
        const std::uint8_t byte = source.NextReplayByte(settings.Replay);
        if (settings.Replay.EndOfFile || settings.Replay.BadFormat) {
            EXPECT_EQ(byte, 255);
            break;
        }
        ++count;
        sum += byte;
        hash = hash * 31u + byte;
        last = byte;
        if (head.size() < 4) {
            head.push_back(byte);
        }
    }
    EXPECT_TRUE(settings.Replay.EndOfFile);
    EXPECT_FALSE(settings.Replay.BadFormat);
    EXPECT_EQ(count, 26616u);
    EXPECT_EQ(sum, 5948908u);
    EXPECT_EQ(hash, 2069406664u);
    EXPECT_EQ(head, (std::vector<std::uint8_t>{224, 128, 252, 0}));
    EXPECT_EQ(last, 252);
    EXPECT_EQ(source.NextReplayByte(settings.Replay), 255);
}

} // namespace
} // namespace tempix
