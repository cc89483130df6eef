// Setup: works out the installation folder, records it for the driver and hands tempix.inf to the installer.
#include "setup/Setup.h"

#include "platform/SystemFolders.h"

namespace tempix {

namespace {

// Two characters, one line feed then one carriage return, as the boxes
// have always had them.
constexpr const char* LfCr = "\n\r";

// The free space must be above this, in bytes.
constexpr std::int64_t NeededSpace = 1'000'000;

} // namespace

std::string SetupTextA() {
    return std::string("Could not open Registry Key \"\\\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\"
                       "CurrentVersion\\ProgramFilesDir\"") +
           LfCr + "Please contact your Sysadmin !";
}

std::string SetupTextB(char drive) {
    return std::string("You need more then 1MB free diskspace on drive ") + drive + " !";
}

std::string SetupTextC() {
    return std::string(
               "Could not create new registry value in \"\\\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Valdorn\" !") +
           LfCr + "The internal helpsystem of this software might not be functional !" + LfCr +
           "Install it anyway ?";
}

// Built at its full length: a target path of any length fits.
std::string SetupTextD(const std::string& targetPath) {
    return "You will now install the Tempix Software to \"" + targetPath + "\" !";
}

std::string SetupTextE(const std::string& targetPath, const std::string& inf) {
    return "The Tempix Software was installed to \"" + targetPath + "\" from \"" + inf + "\" !";
}

std::string SetupTextF(const std::string& targetPath, const std::string& inf, const std::string& reason) {
    std::string reasonLines = reason;
    for (std::size_t at = reasonLines.find('\n'); at != std::string::npos;
         at = reasonLines.find('\n', at + 2)) {
        reasonLines.replace(at, 1, LfCr);
    }
    return "The Tempix Software could not be installed to \"" + targetPath + "\" from \"" + inf + "\" !" +
           LfCr + reasonLines;
}

std::string SetupHelpText() {
    return "usage: setup\n"
           "Installs Tempix into the program-files folder from tempix.inf beside setup,\n"
           "asking in message boxes on a display, else on the terminal.\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n";
}

std::string SetupVersionText(const std::string& version) {
    return "setup " + version + "\n";
}

std::string SetupTargetPath(const std::string& programFiles) {
    return programFiles + (programFiles.size() == 3 ? "Tempix" : "\\Tempix");
}

int RunSetup(TSetupSystem& sys) {
    std::string programFiles;
    // A missing key, a value of another type and one too short to hold a
    // drive and a folder all mean the same: no place to install to.
    if (!ReadProgramFilesDir(sys.Reg, programFiles) || programFiles.size() < 3) {
        sys.Boxes.Ask(SetupTextA(), SetupCaption, MessageIcon::Error, MessageButtons::Ok);
        return SetupFailed;
    }
    const std::string target = SetupTargetPath(programFiles);

    // The drive number is the character's code minus 64, so that only "A"
    // to "Z" name a drive; any other first character gets the answer -1.
    const int drive = static_cast<unsigned char>(target[0]) - 64;
    if (sys.Disks.FreeBytes(drive) <= NeededSpace) {
        sys.Boxes.Ask(SetupTextB(target[0]), SetupCaption, MessageIcon::Error, MessageButtons::Ok);
        return SetupFailed;
    }

    // The store commits a write when its key is closed: a failing commit is
    // a failed write too.
    const bool recorded = sys.Reg.OpenKey(InstallPathKey, true) &&
                          sys.Reg.WriteString(InstallPathValue, target) && sys.Reg.CloseKey();
    sys.Reg.CloseKey();
    if (!recorded && sys.Boxes.Ask(SetupTextC(), SetupCaption, MessageIcon::Error, MessageButtons::YesNo) !=
                         MessageAnswer::Yes) {
        return SetupDone;
    }

    if (sys.Boxes.Ask(SetupTextD(target), SetupCaption, MessageIcon::Information, MessageButtons::OkCancel) !=
        MessageAnswer::Ok) {
        return SetupDone;
    }
    // The user hears how it went, also on a display where no terminal
    // shows what the installer said.
    std::string why;
    if (!sys.Verbs.Execute("install", sys.Inf, why)) {
        sys.Boxes.Ask(SetupTextF(target, sys.Inf, why), SetupCaption, MessageIcon::Error, MessageButtons::Ok);
        return SetupFailed;
    }
    sys.Boxes.Ask(SetupTextE(target, sys.Inf), SetupCaption, MessageIcon::Information, MessageButtons::Ok);
    return SetupDone;
}

} // namespace tempix
