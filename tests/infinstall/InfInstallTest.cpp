// Tests of installing what an INF file lists: the copies, the desktop entry and icon, and the program's
// failures.
#include "infinstall/InfInstall.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>

#include "setup/Programs.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace tempix {
namespace {

namespace fs = std::filesystem;

// Masks st_mode with 07777, so the set-id and sticky bits count as well as the rwx bits. When stat
// fails the result is 0, which cannot match the modes the tests expect, so a missing file shows up
// as a failed comparison.
unsigned Mode(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_mode & 07777) : 0u;
}

// Every file below folder, relative, sorted.
std::vector<std::string> Tree(const std::string& folder) {
    std::vector<std::string> files;
    // The iterator throws on a folder that does not exist. Returning an empty list lets a test ask
    // whether anything was written without knowing if the folder was ever made.
    if (!fs::exists(folder)) {
        return files;
    }
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        // Folders are left out of the list, so an empty folder left by a failed run does not count
        // as something installed.
        if (e.is_regular_file()) {
            files.push_back(fs::relative(e.path(), folder).string());
        }
    }
    // Directory iteration has no fixed order, and the tests compare whole lists. The order is by
    // byte value, so "HTML/index.htm" comes before "tempix".
    std::sort(files.begin(), files.end());
    return files;
}

std::string Png64() {
    std::string png = "\x89PNG\r\n\x1a\n";
    // The explicit length is needed because the literal holds zero bytes and would otherwise end
    // at the first one. The 16 bytes are the chunk length (13), the name IHDR, the width and the
    // height. Both sizes are 0x40 = 64, which is why the icon is expected under 64x64.
    png += std::string("\0\0\0\x0dIHDR\0\0\0\x40\0\0\0\x40", 16);
    return png + "rest";
}

// A release folder with a program, a help page, a desktop entry and its
// icon, and the machine it installs on: drive C: is c/.
class InfInstall : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir_ / "release/HTML");
        fs::create_directories(dir_ / "c");
        test::WriteFile(dir_ / "release/tempix", "#!/bin/sh\n");
        ::chmod((dir_ / "release/tempix").c_str(), 0755);
        // The mode set next, 0640, differs from the program's 0755, so one fixed mode for all
        // copies would fail the test.
        test::WriteFile(dir_ / "release/HTML/index.htm", "<html></html>");
        ::chmod((dir_ / "release/HTML/index.htm").c_str(), 0640);
        // Exec holds a bare program name here. The installed entry is expected to hold the full
        // path instead, while the copy in the target folder keeps this text.
        test::WriteFile(dir_ / "release/tempix.desktop",
                        "[Desktop Entry]\nType=Application\nName=Tempix\nExec=tempix\nIcon=tempix\n");
        test::WriteFile(dir_ / "release/tempix.png", Png64());
        test::WriteFile(Inf(),
                        "[Version]\nSignature=\"$Windows NT$\"\n"
                        "[DefaultInstall]\nCopyFiles=Files,Help\n"
                        "[DestinationDirs]\nFiles=16422,Tempix\nHelp=16422,Tempix\\HTML\n"
                        "[Files]\ntempix\ntempix.desktop\ntempix.png\n"
                        "[Help]\nindex.htm\n"
                        "[SourceDisksNames]\n1=\"r\",,,\n"
                        "[SourceDisksFiles]\ntempix=1\ntempix.desktop=1\ntempix.png=1\nindex.htm=1,HTML\n");
        // Maps drive C: to the c folder of the temporary directory, so that the install lands
        // there and not on the real machine.
        test::WriteFile(Store(),
                        "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\\Tempix\\Drives]\n\"C:\"=\"" +
                            (dir_ / "c") + "\"\n");
        good_ = test::ReadFile(Inf());
    }
    std::string Inf() const { return dir_ / "release/tempix.inf"; }
    // Writes the INF with the first from of the one SetUp wrote replaced by to.
    void InfWith(const std::string& from, const std::string& to) {
        std::string text = good_;
        // The text searched for must occur in the INF: with no match, find gives npos and replace
        // throws std::out_of_range. Starting from good_ means that the cases of a loop do not add
        // up.
        text.replace(text.find(from), from.size(), to);
        test::WriteFile(Inf(), text);
    }
    std::string Store() const { return dir_ / "registry.reg"; }
    std::string Target() const { return dir_ / "c/opt/Tempix"; }

    // The argument need not be an INF path; some tests pass --help or --version through it. The
    // environment points the registry, the data folders and the home folder into dir_, and
    // AFullDiskLeavesTheOldInstallAsItWas repeats the same settings.
    test::ProgramRun Install(const std::string& inf) {
        return test::RunIn(dir_, dir_.Path(), {INF_INSTALL_PATH, inf}, "",
                           {"TEMPIX_REGISTRY=" + Store(), "XDG_DATA_DIRS=" + (dir_ / "share"),
                            "XDG_DATA_HOME=" + (dir_ / "home/.local/share"), "HOME=" + (dir_ / "home")});
    }
    // Where the desktop entries go for the user running the test.
    std::string Data() const { return ::geteuid() == 0 ? dir_ / "share" : dir_ / "home/.local/share"; }

    // GoogleTest builds a new fixture object for each test, so no test sees the files of another.
    test::TempDir dir_{"tempix-infinstall"};
    std::string good_; // the INF as SetUp wrote it
};

TEST_F(InfInstall, CopiesEverythingWithItsModeAndPlacesTheDesktopEntry) {
    const test::ProgramRun run = Install(Inf());
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(Tree(Target()),
              (std::vector<std::string>{"HTML/index.htm", "tempix", "tempix.desktop", "tempix.png"}));
    EXPECT_EQ(Mode(Target() + "/tempix"), 0755u);
    EXPECT_EQ(Mode(Target() + "/HTML/index.htm"), 0640u);
    // The copy in the install folder stays byte for byte the same; the rewritten Exec line appears
    // just in the entry placed under Data().
    EXPECT_EQ(test::ReadFile(Target() + "/tempix.desktop"), test::ReadFile(dir_ / "release/tempix.desktop"));
    EXPECT_EQ(test::ReadFile(Data() + "/applications/tempix.desktop"),
              "[Desktop Entry]\nType=Application\nName=Tempix\nExec=" + Target() + "/tempix\nIcon=tempix\n");
    EXPECT_EQ(test::ReadFile(Data() + "/icons/hicolor/64x64/apps/tempix.png"), Png64());
    EXPECT_NE(run.Out.find("copied " + (dir_ / "release/tempix") + " to " + Target() + "/tempix\n"),
              std::string::npos)
        << run.Out;
    // The count covers the four files the INF lists, not the desktop entry and icon placed in
    // addition.
    EXPECT_NE(run.Out.find("installed 4 files from " + Inf()), std::string::npos);

    // Installing again replaces every file whole.
    test::WriteFile(dir_ / "release/HTML/index.htm", "<html>new</html>");
    ASSERT_EQ(Install(Inf()).Status, 0);
    EXPECT_EQ(test::ReadFile(Target() + "/HTML/index.htm"), "<html>new</html>");
    EXPECT_EQ(Tree(Target()).size(), 4u);
}

TEST_F(InfInstall, AMissingFileIsNamedWithItsLineAndNothingIsCopied) {
    fs::remove(dir_ / "release/tempix.png");
    const test::ProgramRun run = Install(Inf());
    EXPECT_EQ(run.Status, 1);
    // Two files stand before tempix.png in the list, and they are not left behind either.
    EXPECT_EQ(run.Err, "tempix-inf-install: " + Inf() +
                           ":11: file \"tempix.png\" is missing: " + (dir_ / "release/tempix.png") + "\n");
    EXPECT_TRUE(Tree(dir_ / "c").empty());
    EXPECT_TRUE(Tree(Data()).empty());
}

TEST_F(InfInstall, FailuresOfTheReaderNameFileAndLine) {
    const struct {
        std::string From;
        std::string To;
        std::string Err;
    } cases[] = {
        {"[SourceDisksFiles]", "[Strings]\nx=1\n[SourceDisksFiles]", ":16: unknown section [Strings]"},
        {"Files=16422,Tempix", "Files=16423,Tempix", ":6: unknown directory id 16423"},
        {"Signature=\"$Windows NT$\"", "", ":1: the signature is not \"$Windows NT$\""},
    };
    for (const auto& c : cases) {
        InfWith(c.From, c.To);
        const test::ProgramRun run = Install(Inf());
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Err.find("tempix-inf-install: " + Inf() + c.Err), std::string::npos) << run.Err;
        EXPECT_TRUE(Tree(dir_ / "c").empty());
    }
    const test::ProgramRun missing = Install(dir_ / "none.inf");
    EXPECT_EQ(missing.Status, 1);
    EXPECT_NE(missing.Err.find(dir_ / "none.inf"), std::string::npos);
    // Calling the program without an argument gives status 2, apart from the 1 of a failed
    // install.
    EXPECT_EQ(test::RunIn(dir_, dir_.Path(), {INF_INSTALL_PATH}, "", {}).Status, 2);
}

TEST_F(InfInstall, AFailingCopyInstallsNothing) {
    // The help folder's place is taken by a file: the help page cannot be
    // written, and neither the files before it nor a temporary file stay.
    fs::create_directories(Target());
    test::WriteFile(Target() + "/HTML", "in the way");
    const test::ProgramRun run = Install(Inf());
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find(":13: " + Target() + "/HTML: not a folder"), std::string::npos) << run.Err;
    // The blocking file itself is the one entry left. The program and the desktop files, listed
    // before the help page, must be gone.
    EXPECT_EQ(Tree(Target()), std::vector<std::string>{"HTML"});
    EXPECT_EQ(test::ReadFile(Target() + "/HTML"), "in the way");
    EXPECT_TRUE(Tree(Data()).empty());
}

TEST_F(InfInstall, AFullDiskLeavesTheOldInstallAsItWas) {
    ASSERT_EQ(Install(Inf()).Status, 0);
    const std::vector<std::string> before = Tree(Target());
    // A new release whose last file does not fit: the disk is full for
    // files above 64 blocks of 512 bytes.
    test::WriteFile(dir_ / "release/tempix", "#!/bin/sh\necho new\n");
    // 200,000 bytes exceed the limit of 64 * 512 = 32,768, while the new tempix script fits. The
    // failure thus comes after a file that could be written.
    test::WriteFile(dir_ / "release/HTML/index.htm", std::string(200'000, 'x'));
    // Passing the size limit normally kills the process with SIGXFSZ. The ignored signal stays
    // ignored across exec, so the write fails with "File too large" and the program can clean up.
    // After -c and its script, sh takes the next argument as $0, here the program, and the INF as
    // $1.
    const test::ProgramRun run = test::RunIn(
        dir_, dir_.Path(),
        {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 64; exec \"$0\" \"$@\"", INF_INSTALL_PATH, Inf()}, "",
        {"TEMPIX_REGISTRY=" + Store(), "XDG_DATA_DIRS=" + (dir_ / "share"),
         "XDG_DATA_HOME=" + (dir_ / "home/.local/share"), "HOME=" + (dir_ / "home")});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err,
              "tempix-inf-install: " + Inf() + ":13: " + Target() + "/HTML/index.htm: File too large\n");
    EXPECT_EQ(run.Out, "");
    // The new script fitted on the disk, yet the old one must still be in place: files are not
    // replaced one by one as they are written.
    EXPECT_EQ(test::ReadFile(Target() + "/tempix"), "#!/bin/sh\n");
    EXPECT_EQ(test::ReadFile(Target() + "/HTML/index.htm"), "<html></html>");
    EXPECT_EQ(Tree(Target()), before); // no temporary file either
}

// The ways out of the install folder, on the target side: the program
// refuses the INF, names the line and writes nothing anywhere.
TEST_F(InfInstall, NoTargetLeavesTheInstallFolder) {
    // In a quoted INF string a doubled quote stands for one quote character. The first form is
    // thus x"\..\..\..\outside: from c/opt it enters x", climbs back to c/opt, then to c, then to
    // dir_, and ends at dir_/outside.
    const std::string forms[] = {
        "\"x\"\"\\..\\..\\..\\outside\"",
        "\"x\"\"/../../../outside\"",
        "..\\..\\..\\outside",
        "Tempix\\..\\..\\..\\..\\outside",
        ".\\\\Tempix\\\\..\\\\..\\.\\..\\..\\outside",
        "\"..\"\\..\\..\\outside",
        "\\outside",
    };
    Install("--version"); // the run's own files are there before
    const std::vector<std::string> before = Tree(dir_.Path());
    for (const std::string& form : forms) {
        InfWith("Files=16422,Tempix\n", "Files=16422," + form + "\n");
        const test::ProgramRun run = Install(Inf());
        EXPECT_EQ(run.Status, 1) << form;
        EXPECT_NE(run.Err.find(Inf() + ":6: subfolder "), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("does not stay below its directory"), std::string::npos) << run.Err;
        // Compares the names below the whole temporary directory, so a file written to release,
        // share or home would show too.
        EXPECT_EQ(Tree(dir_.Path()), before) << form;
        EXPECT_FALSE(fs::exists(dir_ / "outside")) << form;
    }
}

// The same on the source side: a file outside the INF's folder is never
// read, whether the way out is written in a subfolder, a disk path or a
// link.
TEST_F(InfInstall, NoSourceOutsideTheInfsFolderIsRead) {
    test::WriteFile(dir_ / "index.htm", "secret");
    ::chmod((dir_ / "index.htm").c_str(), 0600);
    const struct {
        std::string From;
        std::string To;
        std::string Err;
    } cases[] = {
        {"index.htm=1,HTML", "index.htm=1,\"x\"\"\\..\\..\"", ":20: subfolder "},
        {"index.htm=1,HTML", "index.htm=1,HTML\\..\\..", ":20: subfolder "},
        {"index.htm=1,HTML", "index.htm=1,.\\\\HTML//..\\..", ":20: subfolder "},
        {"1=\"r\",,,", "1=\"r\",,,\"x\"\"\\..\\..\"", ":15: disk path "},
        {"1=\"r\",,,", "1=\"r\",,,..", ":15: disk path "},
    };
    for (const auto& c : cases) {
        InfWith(c.From, c.To);
        const test::ProgramRun run = Install(Inf());
        EXPECT_EQ(run.Status, 1) << c.To;
        EXPECT_NE(run.Err.find(Inf() + c.Err), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("does not stay below the INF's folder"), std::string::npos) << run.Err;
        EXPECT_TRUE(Tree(dir_ / "c").empty()) << c.To;
    }
    // A link to the secret is refused; a link inside the folder is read.
    test::WriteFile(Inf(), good_);
    fs::remove(dir_ / "release/HTML/index.htm");
    fs::create_symlink(dir_ / "index.htm", dir_ / "release/HTML/index.htm");
    const test::ProgramRun run = Install(Inf());
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "tempix-inf-install: " + Inf() +
                           ":13: file \"index.htm\" cannot be read (a link that leads out of " +
                           (dir_ / "release") + "): " + (dir_ / "release/HTML/index.htm") + "\n");
    EXPECT_TRUE(Tree(dir_ / "c").empty());
    fs::remove(dir_ / "release/HTML/index.htm");
    // A relative link is resolved from the folder that holds it, release/HTML, so this one leads
    // to release/tempix.desktop and stays inside.
    fs::create_symlink("../tempix.desktop", dir_ / "release/HTML/index.htm");
    const test::ProgramRun inside = Install(Inf());
    ASSERT_EQ(inside.Status, 0) << inside.Err;
    EXPECT_EQ(test::ReadFile(Target() + "/HTML/index.htm"), test::ReadFile(dir_ / "release/tempix.desktop"));
}

TEST_F(InfInstall, NoFileIsWrittenThroughALinkedFolder) {
    // Makes just the parent, as the link created below has to take the place of the Tempix folder
    // itself.
    fs::create_directories(dir_ / "c/opt");
    fs::create_directories(dir_ / "elsewhere");
    fs::create_directory_symlink(dir_ / "elsewhere", Target());
    const test::ProgramRun run = Install(Inf());
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err,
              "tempix-inf-install: " + Inf() + ":9: " + Target() + ": a symbolic link, not a folder\n");
    EXPECT_TRUE(Tree(dir_ / "elsewhere").empty());
    EXPECT_TRUE(Tree(Data()).empty());
}

TEST_F(InfInstall, ControlCharactersNeverReachTheTerminal) {
    InfWith("[Files]\ntempix\n", "[Files]\ntempix\x1b[2J\x07\n");
    const test::ProgramRun run = Install(Inf());
    EXPECT_EQ(run.Status, 1);
    // The doubled backslashes make the expected text a visible \x1b and \x07. Comparing the whole
    // output shows that the raw bytes are not printed beside it.
    EXPECT_EQ(run.Err, "tempix-inf-install: " + Inf() +
                           ":9: file name \"tempix\\x1b[2J\\x07\" holds a control character\n");
    EXPECT_TRUE(Tree(dir_ / "c").empty());
}

TEST_F(InfInstall, AnInfOverOneMebibyteIsRefused) {
    // Exactly 1 MiB is read; one byte more is refused before anything else.
    const std::string text = good_ + std::string(MaxInfBytes - good_.size() - 1, ';') + "\n";
    // The padding is one line of semicolons, which an INF reader takes as a comment. The sizes add
    // up to good_.size() + (MaxInfBytes - good_.size() - 1) + 1 = MaxInfBytes.
    test::WriteFile(Inf(), text);
    EXPECT_EQ(Install(Inf()).Status, 0);
    // Clears what the successful install wrote, or the check for an empty drive at the end would
    // fail.
    fs::remove_all(dir_ / "c");
    fs::create_directories(dir_ / "c");
    test::WriteFile(Inf(), text + "\n");
    const test::ProgramRun run = Install(Inf());
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "tempix-inf-install: " + Inf() + ": larger than 1048576 bytes\n");
    EXPECT_TRUE(Tree(dir_ / "c").empty());
}

TEST_F(InfInstall, HelpAndVersionWriteNothing) {
    // Declaring arg as std::string makes the == below compare text, not pointers.
    for (const std::string arg : {"--help", "--version"}) {
        const test::ProgramRun run = Install(arg);
        EXPECT_EQ(run.Status, 0) << arg;
        EXPECT_NE(
            run.Out.find(arg == "--help" ? "usage: tempix-inf-install FILE.inf" : "tempix-inf-install 1."),
            std::string::npos)
            << run.Out;
        EXPECT_TRUE(Tree(dir_ / "c").empty());
    }
}

} // namespace
} // namespace tempix
