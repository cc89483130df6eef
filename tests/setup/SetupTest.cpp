// Tests of setup's run: the target path, the disk check, the registry value, the boxes and the installer
// start.
#include "setup/Setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "platform/SystemFolders.h"

namespace tempix {
namespace {

// Writes through the registry's own calls, as any store takes them.
void Put(Registry& store, const std::string& key, const std::string& name, const std::string& text) {
    // ASSERT_TRUE returns from the function it stands in, which is why these helpers return void.
    // A failure ends the helper and marks the test as failed, but the test itself goes on.
    ASSERT_TRUE(store.OpenKey(key, true));
    ASSERT_TRUE(store.WriteString(name, text));
    store.CloseKey();
}
// Stores a value that exists but is no text, for the case where setup has to reject the type, and
// for a neighbour that must survive a run.
void PutNumber(Registry& store, const std::string& key, const std::string& name, std::int32_t number) {
    ASSERT_TRUE(store.OpenKey(key, true));
    ASSERT_TRUE(store.WriteInteger(name, number));
    store.CloseKey();
}
bool HasKey(Registry& store, const std::string& key) {
    // Opened with false, so that looking for the key does not create it.
    const bool open = store.OpenKey(key, false);
    store.CloseKey();
    return open;
}

// One setup run on an in-memory store, with fixed free space and scripted
// answers.
struct SetupRun {
    // Reg is built on Store and members are initialised in the order they are declared, so Store
    // has to stay first.
    MemoryRegistry Store;
    // Answers from the store and adds the system's own values where the store has none, such as
    // C:\opt for ProgramFilesDir.
    SystemRegistry Reg{Store};
    FixedDiskSpace Disks;
    ScriptedMessageDialog Boxes;
    RecordingShellVerbs Verbs;

    // The answers are used in the order the boxes come up. The default says OK to the question and
    // to the report that follows it.
    explicit SetupRun(std::vector<bool> answers = {true, true}) : Boxes(std::move(answers)) {
        // Drives are numbered by letter, A as 1 to Z as 26. Each gets far more than the one
        // million bytes setup asks for, so space matters only in tests that change it.
        for (int drive = 1; drive <= 26; ++drive) {
            Disks.Free[drive] = 50'000'000;
        }
    }
    void ProgramFiles(const std::string& folder) { Put(Store, CurrentVersionKey, ProgramFilesValue, folder); }
    // Off: the store alone, as on a system that answers nothing itself.
    bool SystemAnswers = true;

    int Run() {
        // The two registries have different types, and the cast gives both sides of the choice the
        // common type Registry. No INF is named here, so these runs use the default, tempix.inf.
        TSetupSystem sys{SystemAnswers ? static_cast<Registry&>(Reg) : Store, Disks, Boxes, Verbs};
        return RunSetup(sys);
    }
    // The recorded install path, a text; none when nothing was written.
    std::optional<std::string> InstPath() {
        // An optional keeps a value that was not written apart from one written as an empty text.
        std::optional<std::string> path;
        if (Store.OpenKey(InstallPathKey, false)) {
            // The name is looked up in the list with exact case before it is read, so a value
            // stored under another spelling counts as none here.
            const auto names = Store.GetValueNames();
            std::string text;
            if (std::find(names.begin(), names.end(), InstallPathValue) != names.end() &&
                Store.ReadString(InstallPathValue, text)) {
                path = text;
            }
            Store.CloseKey();
        }
        return path;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& b : Boxes.Boxes) {
            texts.push_back(b.Text);
        }
        return texts;
    }
};

// Other tests build the expected text with the same functions and would not notice changed
// wording. Here the literals fix it, with the spelling "more then" and the line break as "\n\r",
// in that order.
TEST(SetupTexts, ByteForByte) {
    EXPECT_EQ(SetupTextA(),
              "Could not open Registry Key "
              "\"\\\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ProgramFilesDir\""
              "\n\rPlease contact your Sysadmin !");
    EXPECT_EQ(SetupTextB('C'), "You need more then 1MB free diskspace on drive C !");
    EXPECT_EQ(SetupTextC(),
              "Could not create new registry value in \"\\\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\" !"
              "\n\rThe internal helpsystem of this software might not be functional !"
              "\n\rInstall it anyway ?");
    EXPECT_EQ(SetupTextD("C:\\opt\\Tempix"),
              "You will now install the Tempix Software to \"C:\\opt\\Tempix\" !");
}

struct PathCase {
    const char* Name;
    std::string ProgramFiles;
    std::string Target;
    // The code of the drive letter minus 64, so 'C', 67, gives 3.
    int Drive;
};

class SetupPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(SetupPaths, RecordsTargetChecksDriveAndInstalls) {
    const PathCase& c = GetParam();
    SetupRun run;
    run.ProgramFiles(c.ProgramFiles);
    EXPECT_EQ(run.Run(), SetupDone);
    // The list must hold exactly one entry: setup asks for free space once, and for the drive of
    // the target.
    EXPECT_EQ(run.Disks.Asked, std::vector<int>{c.Drive});
    // An assertion that ends the test, because the next line reads the optional, which is
    // undefined when it is empty. The size checks below guard the indexing in the same way.
    ASSERT_TRUE(run.InstPath());
    EXPECT_EQ(*run.InstPath(), c.Target);
    ASSERT_EQ(run.Boxes.Boxes.size(), 2u);
    const auto& d = run.Boxes.Boxes[0];
    EXPECT_EQ(d.Text, SetupTextD(c.Target));
    EXPECT_EQ(d.Caption, "Tempix Setup");
    EXPECT_EQ(d.Icon, MessageIcon::Information);
    EXPECT_EQ(d.Buttons, MessageButtons::OkCancel);
    // One start of the installer, between the two boxes: the question comes before it, and the
    // report names the INF that was handed over.
    ASSERT_EQ(run.Verbs.Calls.size(), 1u);
    EXPECT_EQ(run.Verbs.Calls[0].Verb, "install");
    EXPECT_EQ(run.Verbs.Calls[0].File, "tempix.inf");
    const auto& e = run.Boxes.Boxes[1];
    EXPECT_EQ(e.Text, SetupTextE(c.Target, "tempix.inf"));
    EXPECT_EQ(e.Caption, "Tempix Setup");
    EXPECT_EQ(e.Icon, MessageIcon::Information);
    EXPECT_EQ(e.Buttons, MessageButtons::Ok);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SetupPaths,
    ::testing::Values(PathCase{"ProgramFiles", "C:\\Program Files", "C:\\Program Files\\Tempix", 3},
                      PathCase{"DriveRoot", "D:\\", "D:\\Tempix", 4},
                      PathCase{"ThisSystemsOwn", "C:\\opt", "C:\\opt\\Tempix", 3},
                      PathCase{"DriveA", "A:\\Apps", "A:\\Apps\\Tempix", 1},
                      PathCase{"DriveZ", "Z:\\Apps", "Z:\\Apps\\Tempix", 26},
                      // A trailing "\" on a longer folder is kept as it is.
                      PathCase{"TrailingBackslash", "E:\\Apps\\", "E:\\Apps\\\\Tempix", 5}),
    [](const auto& p) { return std::string(p.param.Name); });

// The store is empty at the start, so the folder can only come from SystemRegistry.
TEST(Setup, WithoutAStoredValueTheSystemsOwnFolderIsUsed) {
    SetupRun run;
    run.Run();
    ASSERT_TRUE(run.InstPath());
    EXPECT_EQ(*run.InstPath(), "C:\\opt\\Tempix");
    // The system's answer is no value of the store.
    EXPECT_FALSE(HasKey(run.Store, CurrentVersionKey));
}

// Each of these shows message A and nothing else happens.
struct UnreadableCase {
    const char* Name;
    // Prepares a fresh SetupRun just before it runs, so the cases cannot affect each other.
    std::function<void(SetupRun&)> Arrange;
};

class SetupUnreadable : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(SetupUnreadable, ShowsMessageAAndWritesNothing) {
    SetupRun run;
    GetParam().Arrange(run);
    EXPECT_EQ(run.Run(), SetupFailed);
    ASSERT_EQ(run.Boxes.Boxes.size(), 1u);
    EXPECT_EQ(run.Boxes.Boxes[0].Text, SetupTextA());
    EXPECT_EQ(run.Boxes.Boxes[0].Caption, "Tempix Setup");
    EXPECT_EQ(run.Boxes.Boxes[0].Icon, MessageIcon::Error);
    EXPECT_EQ(run.Boxes.Boxes[0].Buttons, MessageButtons::Ok);
    EXPECT_FALSE(run.InstPath());
    // InstPath is also none for a key without the value. This rules out an empty key left behind
    // as well.
    EXPECT_FALSE(HasKey(run.Store, InstallPathKey));
    EXPECT_TRUE(run.Disks.Asked.empty());
    EXPECT_TRUE(run.Verbs.Calls.empty());
}

// A value that is stored but unusable, "C:", an empty text or a number, is not replaced by the
// system's answer, so those cases leave SystemAnswers on. The cases with nothing readable in the
// store turn it off, as C:\opt would otherwise stand in and the run would succeed.
INSTANTIATE_TEST_SUITE_P(
    Values, SetupUnreadable,
    ::testing::Values(UnreadableCase{"TwoCharacters", [](SetupRun& r) { r.ProgramFiles("C:"); }},
                      UnreadableCase{"Empty", [](SetupRun& r) { r.ProgramFiles(""); }},
                      UnreadableCase{"MissingKey", [](SetupRun& r) { r.SystemAnswers = false; }},
                      UnreadableCase{"KeyRefused",
                                     [](SetupRun& r) {
                                         r.SystemAnswers = false;
                                         r.ProgramFiles("C:\\Program Files");
                                         // The refusal comes after the value is stored, since
                                         // ProgramFiles has to open the same key to write it.
                                         r.Store.RefuseOpen.push_back(CurrentVersionKey);
                                     }},
                      UnreadableCase{"MissingValue",
                                     [](SetupRun& r) {
                                         r.SystemAnswers = false;
                                         // Creates the key and closes it again without a value,
                                         // which differs from MissingKey, where the key itself is
                                         // absent.
                                         ASSERT_TRUE(r.Store.OpenKey(CurrentVersionKey, true));
                                         r.Store.CloseKey();
                                     }},
                      UnreadableCase{
                          "NoText",
                          [](SetupRun& r) { PutNumber(r.Store, CurrentVersionKey, ProgramFilesValue, 3); }}),
    [](const auto& p) { return std::string(p.param.Name); });

// The system fills in for a single missing value, not just for a missing key: the key exists here,
// with a value of a similar name.
TEST(Setup, AStoredKeyWithoutTheValueGetsTheSystemsAnswer) {
    SetupRun run;
    Put(run.Store, CurrentVersionKey, "ProgramFilesPath", "x");
    run.Run();
    ASSERT_TRUE(run.InstPath());
    EXPECT_EQ(*run.InstPath(), "C:\\opt\\Tempix");
}

struct SpaceCase {
    const char* Name;
    std::string ProgramFiles;
    std::int64_t Free; // on every drive that has an answer
    bool Passes;
    // The first character of the folder, passed on as it is, even when it is no drive letter.
    char Named; // the character message B names
};

class SetupSpace : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(SetupSpace, NeedsMoreThanOneMillionBytes) {
    const SpaceCase& c = GetParam();
    SetupRun run;
    // Bound by reference, so the assignment changes the map itself. Only drives 1 to 26 have
    // entries, so numbers outside that range keep having no answer.
    for (auto& [drive, free] : run.Disks.Free) {
        free = c.Free;
    }
    run.ProgramFiles(c.ProgramFiles);
    EXPECT_EQ(run.Run(), c.Passes ? SetupDone : SetupFailed);
    ASSERT_EQ(run.Boxes.Boxes.size(), c.Passes ? 2u : 1u);
    if (c.Passes) {
        EXPECT_EQ(run.Boxes.Boxes[0].Text, SetupTextD(SetupTargetPath(c.ProgramFiles)));
        EXPECT_TRUE(run.InstPath());
        EXPECT_EQ(run.Verbs.Calls.size(), 1u);
        // What follows describes a refused run: one error box, no recorded path and no start of
        // the installer.
        return;
    }
    EXPECT_EQ(run.Boxes.Boxes[0].Text,
              std::string("You need more then 1MB free diskspace on drive ") + c.Named + " !");
    EXPECT_EQ(run.Boxes.Boxes[0].Icon, MessageIcon::Error);
    EXPECT_EQ(run.Boxes.Boxes[0].Buttons, MessageButtons::Ok);
    EXPECT_FALSE(run.InstPath());
    EXPECT_TRUE(run.Verbs.Calls.empty());
}

// The limit is a decimal million and must be exceeded: 1,000,000 fails and 1,000,001 passes. The
// cases with 50,000,000 fail by drive number alone: '@' gives 0 and '[' gives 27, just outside 1
// to 26, while 'c' gives 35 and a backslash 28.
INSTANTIATE_TEST_SUITE_P(
    Drives, SetupSpace,
    ::testing::Values(SpaceCase{"ExactlyOneMillion", "C:\\Program Files", 1'000'000, false, 'C'},
                      SpaceCase{"OneMore", "C:\\Program Files", 1'000'001, true, 'C'},
                      SpaceCase{"Nothing", "C:\\Program Files", 0, false, 'C'},
                      SpaceCase{"Unknown", "C:\\Program Files", -1, false, 'C'},
                      SpaceCase{"LowerCaseLetter", "c:\\Program Files", 50'000'000, false, 'c'},
                      SpaceCase{"NetworkPath", "\\\\server\\apps", 50'000'000, false, '\\'},
                      SpaceCase{"AtSign", "@:\\apps", 50'000'000, false, '@'},
                      SpaceCase{"Bracket", "[:\\apps", 50'000'000, false, '['}),
    [](const auto& p) { return std::string(p.param.Name); });

TEST(Setup, InvalidDriveNumbersAreAskedAndAnswerMinusOne) {
    // The drive number is the character code minus 64 whatever it is; the
    // layer answers -1 for every number outside 1..26.
    SetupRun run;
    run.ProgramFiles("c:\\x");
    run.Run();
    // 99 minus 64 is 35. The letter is not turned into upper case and the number is not held back,
    // so the disk layer is the one to reject it.
    EXPECT_EQ(run.Disks.Asked, std::vector<int>{'c' - 64});
    SetupRun network;
    network.ProgramFiles("\\\\server\\apps");
    network.Run();
    EXPECT_EQ(network.Disks.Asked, std::vector<int>{'\\' - 64});
}

struct AnswerCase {
    const char* Name;
    std::vector<bool> Answers; // to C (when asked), then D
    bool WriteFails;
    // Counts the questions C and D alone; the report after an install is not included.
    std::size_t Boxes;
    bool Installs;
};

class SetupAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(SetupAnswers, OnlyYesAndOkGoOn) {
    const AnswerCase& c = GetParam();
    SetupRun run(c.Answers);
    if (c.WriteFails) {
        // The key can still be opened and only writing this value fails. The other way to message
        // C, a key that cannot be created, has its own test below.
        run.Store.RefuseWrite.push_back(InstallPathValue);
    }
    run.ProgramFiles("C:\\Program Files");
    // Installed, or No or Cancel: both are no failure.
    EXPECT_EQ(run.Run(), SetupDone);
    std::vector<std::string> texts;
    if (c.WriteFails) {
        texts.push_back(SetupTextC());
    }
    // D is expected only if more questions come than C has used up. NoToC has one box and C is it,
    // so D is left out; CancelToD also has one box but no C, so it is D.
    if (c.Boxes > texts.size()) {
        texts.push_back(SetupTextD("C:\\Program Files\\Tempix"));
    }
    if (c.Installs) {
        texts.push_back(SetupTextE("C:\\Program Files\\Tempix", "tempix.inf"));
    }
    EXPECT_EQ(run.Texts(), texts);
    if (c.WriteFails) {
        EXPECT_EQ(run.Boxes.Boxes[0].Icon, MessageIcon::Error);
        EXPECT_EQ(run.Boxes.Boxes[0].Buttons, MessageButtons::YesNo);
        // Holds for YesToCThenOkToD too: the install goes on although no path was recorded.
        EXPECT_FALSE(run.InstPath());
    }
    EXPECT_EQ(run.Verbs.Calls.size(), c.Installs ? 1u : 0u);
}

// No case scripts an answer for the report after an install. OkToD has a single answer for two
// boxes and still ends with SetupDone, so the result does not hang on that box.
INSTANTIATE_TEST_SUITE_P(Questions, SetupAnswers,
                         ::testing::Values(AnswerCase{"OkToD", {true}, false, 1, true},
                                           AnswerCase{"CancelToD", {false}, false, 1, false},
                                           AnswerCase{"NoToC", {false}, true, 1, false},
                                           AnswerCase{"YesToCThenOkToD", {true, true}, true, 2, true},
                                           AnswerCase{"YesToCThenCancelToD", {true, false}, true, 2, false}),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST(Setup, AKeyThatCannotBeCreatedAsksC) {
    SetupRun run({false});
    // Refuses opening the key, where the cases above refuse writing the value. Setup asks C for
    // both, and No ends the run before D.
    run.Store.RefuseOpen.push_back(InstallPathKey);
    run.ProgramFiles("C:\\Program Files");
    run.Run();
    EXPECT_EQ(run.Texts(), std::vector<std::string>{SetupTextC()});
    EXPECT_TRUE(run.Verbs.Calls.empty());
}

TEST(Setup, LongTargetPathIsShownWhole) {
    SetupRun run;
    // A target path of 400 characters: text D is far longer than 256 bytes.
    const std::string folder = "C:\\" + std::string(390, 'x');
    run.ProgramFiles(folder);
    run.Run();
    const std::string target = folder + "\\Tempix";
    ASSERT_EQ(target.size(), 400u);
    ASSERT_EQ(run.Boxes.Boxes.size(), 2u);
    EXPECT_EQ(run.Boxes.Boxes[0].Text, "You will now install the Tempix Software to \"" + target + "\" !");
    EXPECT_GT(run.Boxes.Boxes[0].Text.size(), 256u);
    ASSERT_TRUE(run.InstPath());
    EXPECT_EQ(*run.InstPath(), target);
}

TEST(Setup, AFailedInstallIsSaidAndEndsWithOne) {
    SetupRun run;
    run.Verbs.Succeeds = false;
    // The reason has a line break of its own, so the test can see how it is carried into the box:
    // "\n" becomes "\n\r" there, like the other breaks of the message.
    run.Verbs.Failure =
        "tempix-inf-install ended with exit status 1:\nx.inf:6: subfolder \"..\" does not stay";
    run.ProgramFiles("C:\\Program Files");
    // Built here instead of through Run, because this run names its INF. The full path must reach
    // both the installer and the message unchanged.
    TSetupSystem sys{run.Reg, run.Disks, run.Boxes, run.Verbs, "/media/release/tempix.inf"};
    EXPECT_EQ(RunSetup(sys), SetupFailed);
    ASSERT_EQ(run.Verbs.Calls.size(), 1u);
    EXPECT_EQ(run.Verbs.Calls[0].File, "/media/release/tempix.inf");
    ASSERT_EQ(run.Boxes.Boxes.size(), 2u);
    const auto& f = run.Boxes.Boxes[1];
    EXPECT_EQ(f.Text, "The Tempix Software could not be installed to \"C:\\Program Files\\Tempix\" from "
                      "\"/media/release/tempix.inf\" !\n\rtempix-inf-install ended with exit status 1:\n\r"
                      "x.inf:6: subfolder \"..\" does not stay");
    EXPECT_EQ(f.Caption, "Tempix Setup");
    EXPECT_EQ(f.Icon, MessageIcon::Error);
    EXPECT_EQ(f.Buttons, MessageButtons::Ok);
    EXPECT_EQ(SetupTextE("C:\\opt\\Tempix", "/r/tempix.inf"),
              "The Tempix Software was installed to \"C:\\opt\\Tempix\" from \"/r/tempix.inf\" !");
}

TEST(Setup, KeepsOtherValuesOfTheKey) {
    SetupRun run;
    PutNumber(run.Store, InstallPathKey, "Other", 7);
    // The same name as setup's value but in lower case, so the run has to find it without regard
    // to case.
    Put(run.Store, InstallPathKey, "tempix_instpath", "old");
    run.Run();
    ASSERT_TRUE(run.Store.OpenKey(InstallPathKey, false));
    // Still two names, with the old spelling kept: setup replaced the content of the existing
    // value and did not add a second one beside it.
    EXPECT_EQ(run.Store.GetValueNames(), (std::vector<std::string>{"Other", "tempix_instpath"}));
    std::int32_t other = 0;
    // The neighbour is read as a number again, so both its type and its content outlived the run.
    EXPECT_TRUE(run.Store.ReadInteger("Other", other));
    EXPECT_EQ(other, 7);
    std::string path;
    EXPECT_TRUE(run.Store.ReadString("TEMPIX_InstPath", path));
    EXPECT_EQ(path, "C:\\opt\\Tempix");
}

} // namespace
} // namespace tempix
