// Setup: works out the installation folder, records it for the driver and hands tempix.inf to the installer.
#pragma once

#include <string>

#include "platform/DiskSpace.h"
#include "platform/MessageDialog.h"
#include "platform/Registry.h"
#include "platform/ShellVerbs.h"

namespace tempix {

inline constexpr const char* SetupCaption = "Tempix Setup";
inline constexpr const char* InstallPathKey = "\\SOFTWARE\\Valdorn";
inline constexpr const char* InstallPathValue = "TEMPIX_InstPath";
inline constexpr const char* SetupInfFile = "tempix.inf";

// Setup's exit codes: installed, or the user said No or Cancel; or the
// installation failed (also when setup found no place or no room for it).
inline constexpr int SetupDone = 0;
inline constexpr int SetupFailed = 1;

// What setup reaches the system through. Reg answers the system's own keys
// (the program-files folder) as well as the store's. Inf is the
// installation file handed to the installer: tempix.inf in setup's own
// folder, never one in whatever folder setup was started from.
struct TSetupSystem {
    Registry& Reg;
    DiskSpace& Disks;
    MessageDialog& Boxes;
    ShellVerbs& Verbs;
    std::string Inf = SetupInfFile;
};

// The texts of the boxes. A: the program-files folder cannot be read; B:
// too little room on the drive; C: the install path could not be recorded;
// D: the confirmation before the installer starts.
std::string SetupTextA();
std::string SetupTextB(char drive);
std::string SetupTextC();
std::string SetupTextD(const std::string& targetPath);
// After the installer: E when it installed from inf, F when it failed, with
// its reason.
std::string SetupTextE(const std::string& targetPath, const std::string& inf);
std::string SetupTextF(const std::string& targetPath, const std::string& inf, const std::string& reason);

// The installation folder below a program-files folder of at least three
// characters: "Tempix" straight after a drive root such as "D:\", after a
// "\" otherwise.
std::string SetupTargetPath(const std::string& programFiles);

// One run of setup, start to end; the program's exit code, SetupDone or
// SetupFailed.
int RunSetup(TSetupSystem& sys);

// setup's answers to "--help" and "--version"; the program writes nothing
// else for them.
std::string SetupHelpText();
std::string SetupVersionText(const std::string& version);

} // namespace tempix
