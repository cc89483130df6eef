// Whole runs of setup without a display: answered on standard input, against a store file and a drive
// map in a temporary folder, handing the release's tempix.inf to the installer.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "platform/DriveMap.h"
#include "platform/FileRegistry.h"
#include "platform/Shell.h"
#include "setup/Programs.h"
#include "setup/Setup.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "tempix/settings/Reg.h"

namespace tempix {
namespace {

namespace fs = std::filesystem;

// A temporary machine: drive C: is the folder c/, the store is registry.reg,
// the desktop's data folders are share/ (root) and home/.local/share.
class SetupProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        // The store written next maps drive C: onto this folder, so it has to exist before setup
        // measures free space or copies into it.
        fs::create_directories(dir_ / "c");
        // The store starts with the drive map and nothing else. No ProgramFilesDir is stored, so
        // setup takes the system's own folder, C:\opt, and the tests that leave the store alone
        // expect C:\opt\Tempix.
        test::WriteFile(Store(),
                        "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\\Tempix\\Drives]\n\"C:\"=\"" +
                            (dir_ / "c") + "\"\n");
    }
    std::string Store() const { return dir_ / "registry.reg"; }
    // A store holding ProgramFilesDir as written in the file (escaped), and
    // more keys after it.
    void StoreProgramFiles(const std::string& written, const std::string& more = "") {
        test::WriteFile(Store(),
                        "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n"
                        "\"ProgramFilesDir\"=\"" +
                            written + "\"\n\n" + more);
    }
    // The Linux side of C:\opt\Tempix. It is where setup installs only while C: is mapped to c/
    // and no other ProgramFilesDir is stored.
    std::string Installed() const { return dir_ / "c/opt/Tempix"; }

    // The release copied into release/, as it would come on a medium.
    std::string CopyRelease(const std::string& from) {
        const std::string to = dir_ / "release";
        // Tests delete files from this copy, which leaves the built release as it is for the
        // others. The target must not hold the files yet: without an overwrite option a second
        // copy in the same test would throw.
        fs::copy(from, to, fs::copy_options::recursive);
        return to;
    }
    // The first line of setup's output.
    static std::string Says(const std::string& release) {
        return "setup: the installation file is " + release + "/tempix.inf\n";
    }
    // Starts setup by its full path, in the release folder unless another is given. Each line of
    // answers serves one box. A box that finds the input at its end gets no answer, which a
    // closing box bears: "ok\n" is enough for the question and the report after it.
    test::ProgramRun Setup(const std::string& release, const std::string& answers,
                           const std::vector<std::string>& args = {}, const std::string& folder = {}) {
        std::vector<std::string> argv = {release + "/setup"};
        argv.insert(argv.end(), args.begin(), args.end());
        // Names without "=" are removed, so the boxes come to the terminal even when the tests run
        // on a desktop. The other entries point the store and the data folders into the temporary
        // folder, away from those of the user running the tests.
        return test::RunIn(dir_, folder.empty() ? release : folder, argv, answers,
                           {"TEMPIX_REGISTRY=" + Store(), "DISPLAY", "WAYLAND_DISPLAY",
                            "XDG_DATA_DIRS=" + (dir_ / "share"),
                            "XDG_DATA_HOME=" + (dir_ / "home/.local/share"), "HOME=" + (dir_ / "home")});
    }
    std::string InstPath() {
        FileRegistry reg(Store());
        // Stays as it is when the key cannot be opened. No install path looks like this, so a test
        // can tell that setup left the key uncreated.
        std::string value = "(no key)";
        if (reg.OpenKey(InstallPathKey, false)) {
            reg.ReadString(InstallPathValue, value);
            reg.CloseKey();
        }
        return value;
    }
    // The help path the driver's start-up finds through the store.
    std::string DriverHelpFile() {
        FileRegistry reg(Store());
        DriveMap drives;
        EXPECT_TRUE(drives.Load(reg).empty());
        LinuxShell files;
        // The recorded path has a drive letter, so the lookup goes through the drive map to reach
        // the file under c/.
        DriveMapShell shell(files, drives);
        TOptRec rec;
        TColorSet colors;
        // The relative path is what goes in, and it comes back unchanged when no installed page is
        // found. With C:\opt\Tempix recorded and the page installed, LoadSettings turns it into
        // C:\opt\Tempix\HTML\index.htm.
        std::string help = "HTML\\index.htm";
        bool readOk = false;
        bool checkOk = false;
        LoadSettings(reg, shell, rec, colors, help, readOk, checkOk);
        return help;
    }

    static unsigned Mode(const std::string& path) {
        // The mask drops the file type and keeps the permissions with the setuid, setgid and
        // sticky bits. A file that cannot be examined gives 0, which differs from the 0755
        // expected of a program.
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_mode & 07777) : 0u;
    }

    test::TempDir dir_{"tempix-setup"};
};

TEST_F(SetupProgram, InstallsTheReleaseWhereTheDriverLooks) {
    const std::string release = CopyRelease(TEMPIX_RELEASE_DIR);
    const test::ProgramRun run = Setup(release, "ok\n");
    EXPECT_EQ(run.Status, 0) << run.Err;
    // A backward search from position 0 can match only there, so this asks whether the output
    // starts with the line.
    EXPECT_EQ(run.Out.rfind("setup: the installation file is " + release + "/tempix.inf\n", 0), 0u)
        << run.Out;
    // Caption, text and buttons are sought as one string, which also proves that they follow each
    // other with nothing between.
    EXPECT_NE(run.Out.find("Tempix Setup [information]\n" + SetupTextD("C:\\opt\\Tempix") + "\n[OK/Cancel] "),
              std::string::npos)
        << run.Out;
    // After the installer, the word how it went.
    EXPECT_NE(run.Out.find("Tempix Setup [information]\n" +
                           SetupTextE("C:\\opt\\Tempix", release + "/tempix.inf") + "\n[OK] "),
              std::string::npos)
        << run.Out;
    EXPECT_EQ(InstPath(), "C:\\opt\\Tempix");

    // Everything of the release but setup's own parts is in the target
    // folder, byte for byte, with its mode.
    const std::vector<std::string> own = {"setup", "tempix-inf-install", "libtempix-setup-qt.so",
                                          "tempix.inf"};
    // Counts the files compared. Without it a release holding only setup's own parts would pass
    // the loop with no comparison made.
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(release)) {
        // The path is relative to the release, so the names in own match at the top level only; a
        // file called setup in a subfolder would still be compared.
        const std::string rel = fs::relative(entry.path(), release).string();
        if (!entry.is_regular_file() || std::find(own.begin(), own.end(), rel) != own.end()) {
            continue;
        }
        ++files;
        const std::string target = Installed() + "/" + rel;
        EXPECT_EQ(test::ReadFile(target), test::ReadFile(entry.path().string())) << rel;
        EXPECT_EQ(Mode(target), Mode(entry.path().string())) << rel;
    }
    EXPECT_GE(files, 2); // at least tempixd and tempix-sim
    // The loop only compares the two modes with each other and would accept a release whose
    // tempixd had lost its execute bit. The fixed value catches that.
    EXPECT_EQ(Mode(Installed() + "/tempixd"), 0755u);
    EXPECT_NE(run.Out.find("copied " + release + "/tempixd to " + Installed() + "/tempixd"),
              std::string::npos)
        << run.Out;

    // The driver finds the help page through the value setup wrote, when
    // the release has one.
    const bool hasHelp = fs::exists(release + "/HTML/index.htm");
    EXPECT_EQ(DriverHelpFile(), hasHelp ? "C:\\opt\\Tempix\\HTML\\index.htm" : "HTML\\index.htm");
}

// The release is put together by hand with the tests' own INF and help page, so the way from setup
// to the driver is checked even when the built release has no help.
TEST_F(SetupProgram, TheDriverFindsItsHelpPageThroughTheRecordedPath) {
    const std::string release = dir_ / "release";
    fs::create_directories(release + "/HTML");
    for (const char* part : {SETUP_PATH, INF_INSTALL_PATH}) {
        // Only the file name of each build path is kept, so that setup and the installer lie side
        // by side, where setup looks for them.
        fs::copy_file(part, release + "/" + fs::path(part).filename().string());
    }
    fs::copy_file(TEMPIX_RELEASE_DIR "/tempixd", release + "/tempixd");
    fs::copy_file(TEMPIX_SOURCE_DIR "/tests/setup/data/tempix.inf", release + "/tempix.inf");
    fs::copy_file(TEMPIX_SOURCE_DIR "/tests/setup/data/HTML/index.htm", release + "/HTML/index.htm");

    // Nothing is recorded yet, so the default comes back. This shows that the full path at the end
    // is the work of setup.
    EXPECT_EQ(DriverHelpFile(), "HTML\\index.htm"); // before setup
    const test::ProgramRun run = Setup(release, "OK\n");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(test::ReadFile(Installed() + "/HTML/index.htm"),
              test::ReadFile(TEMPIX_SOURCE_DIR "/tests/setup/data/HTML/index.htm"));
    EXPECT_EQ(DriverHelpFile(), "C:\\opt\\Tempix\\HTML\\index.htm");
}

TEST_F(SetupProgram, CancelOrNoAnswerRecordsButInstallsNothing) {
    const std::string release = CopyRelease(TEMPIX_RELEASE_DIR);
    // A plain refusal, the end of the input and a short "n" all count as Cancel. The rounds can
    // share one release and one store because none of them installs anything.
    for (const std::string answers : {"cancel\n", "", "n\n"}) {
        const test::ProgramRun run = Setup(release, answers);
        EXPECT_EQ(run.Status, 0);
        EXPECT_NE(run.Out.find(SetupTextD("C:\\opt\\Tempix")), std::string::npos);
        // Setup records the path before it asks, so the value is there although the question was
        // refused.
        EXPECT_EQ(InstPath(), "C:\\opt\\Tempix");
        EXPECT_FALSE(fs::exists(Installed())) << answers;
    }
}

TEST_F(SetupProgram, AnUnreadableProgramFilesFolderShowsMessageA) {
    const std::string release = CopyRelease(TEMPIX_RELEASE_DIR);
    // Two characters are too short for a folder; the shortest one accepted in these tests is a
    // drive root such as D:\, with three.
    StoreProgramFiles("C:");
    const test::ProgramRun run = Setup(release, "ok\n");
    EXPECT_EQ(run.Status, 1);
    // The whole output is compared, so no second box can follow. The "ok" after the prompt is
    // written by setup itself, as input from a file is not echoed.
    EXPECT_EQ(run.Out, Says(release) + "Tempix Setup [error]\n" + SetupTextA() + "\n[OK] ok\n");
    EXPECT_EQ(InstPath(), "(no key)");
    EXPECT_FALSE(fs::exists(dir_ / "c/opt"));
}

TEST_F(SetupProgram, AStoredProgramFilesFolderWins) {
    const std::string release = CopyRelease(TEMPIX_RELEASE_DIR);
    fs::create_directories(dir_ / "d");
    // D: has to be mapped here because the store is replaced. The value reads as D:\, and the
    // target becomes D:\Tempix without a doubled backslash.
    StoreProgramFiles("D:\\\\", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\\Tempix\\Drives]\n\"D:\"=\"" +
                                    (dir_ / "d") + "\"\n");
    const test::ProgramRun run = Setup(release, "yes\n");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(InstPath(), "D:\\Tempix");
    EXPECT_TRUE(fs::exists(dir_ / "d/Tempix/tempixd"));
}

TEST_F(SetupProgram, AnUnmappedDriveHasNoFreeSpace) {
    const std::string release = CopyRelease(TEMPIX_RELEASE_DIR);
    // The new store maps no drive, so Q: has no free space to report. Setup stops at message B,
    // before it creates the key for the install path.
    StoreProgramFiles("Q:\\\\Apps");
    const test::ProgramRun run = Setup(release, "ok\n");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, Says(release) + "Tempix Setup [error]\n" + SetupTextB('Q') + "\n[OK] ok\n");
    EXPECT_EQ(InstPath(), "(no key)");
}

TEST_F(SetupProgram, StartedFromAnotherFolderItUsesTheInfBesideItself) {
    const std::string release = CopyRelease(TEMPIX_RELEASE_DIR);
    // Another user's INF in the folder setup is started from.
    const std::string other = dir_ / "other";
    fs::create_directories(other);
    test::WriteFile(other + "/evil", "evil");
    // This INF is complete and its file lies beside it, so using it would leave a trace: evil
    // would be copied, which the last check rules out.
    test::WriteFile(other + "/tempix.inf", "[Version]\nSignature=\"$Windows NT$\"\n[DefaultInstall]\n"
                                           "CopyFiles=Evil\n[DestinationDirs]\nEvil=16422,Tempix\n"
                                           "[Evil]\nevil\n[SourceDisksNames]\n1=\"e\",,,\n"
                                           "[SourceDisksFiles]\nevil=1\n");
    const test::ProgramRun run = Setup(release, "ok\n", {}, other);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out.rfind(Says(release), 0), 0u) << run.Out;
    EXPECT_TRUE(fs::exists(Installed() + "/tempixd"));
    EXPECT_FALSE(fs::exists(Installed() + "/evil"));
}

TEST_F(SetupProgram, AStoredInstallerRunsOnlyWithoutOneBesideAndWhenNoOneElseCanChangeIt) {
    const std::string release = CopyRelease(TEMPIX_RELEASE_DIR);
    // A registered installer that anyone may rewrite.
    const std::string planted = dir_ / "planted";
    // The script creates the file ran as soon as it starts, so the absence of that file proves
    // that the script was not run.
    test::WriteFile(planted, "#!/bin/sh\ntouch \"" + (dir_ / "ran") + "\"\n");
    ::chmod(planted.c_str(), 0777);
    const std::string store = test::ReadFile(Store());
    // The old text is written back in front, since the drive map in it is still needed: without it
    // C: would have no space and setup would end before it reached the installer.
    test::WriteFile(Store(),
                    store +
                        "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\inffile\\shell\\install\\command]\n"
                        "@=\"" +
                        planted + "\"\n");

    // The installer beside setup is taken first.
    test::ProgramRun run = Setup(release, "ok\n");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_TRUE(fs::exists(Installed() + "/tempixd"));
    EXPECT_FALSE(fs::exists(dir_ / "ran"));

    // Without it the stored one is refused, and setup says the install failed.
    fs::remove_all(dir_ / "c/opt");
    fs::remove(release + "/tempix-inf-install");
    run = Setup(release, "ok\n");
    EXPECT_EQ(run.Status, 1);
    EXPECT_FALSE(fs::exists(dir_ / "ran"));
    EXPECT_FALSE(fs::exists(Installed()));
    // The message gives the ground for the refusal: mode 0777 lets every user write to the
    // registered program.
    EXPECT_NE(run.Out.find("Tempix Setup [error]\n" +
                           SetupTextF("C:\\opt\\Tempix", release + "/tempix.inf",
                                      "the installer \"" + planted + "\" in the store is not taken: " +
                                          planted + " may be changed by other users") +
                           "\n[OK] "),
              std::string::npos)
        << run.Out;
}

TEST_F(SetupProgram, AFailedInstallIsSaidAndEndsWithOne) {
    const std::string release = CopyRelease(TEMPIX_RELEASE_DIR);
    // The INF still lists tempixd, so the installer meets a file that is not there and fails.
    fs::remove(release + "/tempixd");
    const test::ProgramRun run = Setup(release, "ok\n");
    EXPECT_EQ(run.Status, 1);
    // The missing file is named on the error stream, while the box on standard output gives the
    // installer's exit status. Not even the target folder is left behind.
    EXPECT_NE(run.Err.find("tempixd\" is missing"), std::string::npos) << run.Err;
    EXPECT_NE(run.Out.find(
                  "Tempix Setup [error]\nThe Tempix Software could not be installed to \"C:\\opt\\Tempix\""),
              std::string::npos)
        << run.Out;
    EXPECT_NE(run.Out.find("tempix-inf-install ended with exit status 1:"), std::string::npos) << run.Out;
    EXPECT_FALSE(fs::exists(Installed()));
}

TEST_F(SetupProgram, HelpAndVersionAreAnsweredWithoutWritingAnything) {
    const std::string release = CopyRelease(TEMPIX_RELEASE_DIR);
    const std::string store = test::ReadFile(Store());
    for (const std::string arg : {"--help", "--version"}) {
        const test::ProgramRun run = Setup(release, "ok\n", {arg});
        EXPECT_EQ(run.Status, 0);
        // Equality, not a search: the line naming the installation file must not appear either, so
        // these arguments are answered before setup starts its work.
        EXPECT_EQ(run.Out, arg == "--help" ? SetupHelpText() : SetupVersionText(TEMPIX_VERSION_TEXT)) << arg;
        EXPECT_EQ(test::ReadFile(Store()), store) << arg;
        EXPECT_FALSE(fs::exists(dir_ / "c/opt")) << arg;
    }
    // Any other argument is ignored, as setup always did.
    const test::ProgramRun run = Setup(release, "cancel\n", {"--other", "x"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_NE(run.Out.find(SetupTextD("C:\\opt\\Tempix")), std::string::npos) << run.Out;
}

} // namespace
} // namespace tempix
