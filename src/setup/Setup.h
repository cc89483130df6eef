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

// What setup reaches the system through. Reg answers the system's own keys
// (the program-files folder) as well as the store's.
struct TSetupSystem {
    Registry& Reg;
    DiskSpace& Disks;
    MessageDialog& Boxes;
    ShellVerbs& Verbs;
};

// The texts of the boxes. A: the program-files folder cannot be read; B:
// too little room on the drive; C: the install path could not be recorded;
// D: the confirmation before the installer starts.
std::string SetupTextA();
std::string SetupTextB(char drive);
std::string SetupTextC();
std::string SetupTextD(const std::string& targetPath);

// The installation folder below a program-files folder of at least three
// characters: "Tempix" straight after a drive root such as "D:\", after a
// "\" otherwise.
std::string SetupTargetPath(const std::string& programFiles);

// One run of setup, start to end. Always 0, the program's exit code.
int RunSetup(TSetupSystem& sys);

} // namespace tempix
