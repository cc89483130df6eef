// tempix-inf-install: installs what an INF file lists, as the system's installer for setup information files.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "infinstall/InfFile.h"
#include "infinstall/InfInstall.h"
#include "platform/DriveMap.h"
#include "platform/FileRegistry.h"
#include "platform/InstallFiles.h"
#include "platform/SystemFolders.h"

using namespace tempix;

namespace {

constexpr const char* Usage = "usage: tempix-inf-install FILE.inf\n";

// Nothing from the file goes to the terminal as it is: control characters
// are shown as \xNN.
int Fail(const std::string& file, const InfError& error) {
    const std::string where = Printable(file) + (error.Line > 0 ? ":" + std::to_string(error.Line) : "");
    std::fprintf(stderr, "tempix-inf-install: %s: %s\n", where.c_str(), Printable(error.Text).c_str());
    return 1;
}

// The folder the INF file lies in, with its links resolved.
bool InfFolder(const std::string& file, std::string& folder, std::string& error) {
    const std::size_t slash = file.find_last_of('/');
    const std::string given = slash == std::string::npos ? "." : file.substr(0, slash == 0 ? 1 : slash);
    char real[PATH_MAX];
    if (::realpath(given.c_str(), real) == nullptr) {
        error = given + ": " + std::strerror(errno);
        return false;
    }
    folder = real;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("%sInstalls the files that FILE.inf lists into the program-files folder.\n"
                    "  --help     show this help and exit\n"
                    "  --version  show the version and exit\n",
                    Usage);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("tempix-inf-install %s\n", TEMPIX_SETUP_VERSION);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') {
        std::fputs(Usage, stderr);
        return 2;
    }
    const std::string file = argv[1];
    std::string text;
    std::string sourceFolder;
    InfError error;
    std::string why;
    if (!ReadFileUpTo(file, MaxInfBytes, text, why) || !InfFolder(file, sourceFolder, why)) {
        std::fprintf(stderr, "tempix-inf-install: %s\n", Printable(why).c_str());
        return 1;
    }
    InfFile inf;
    if (!ParseInf(text, inf, error)) {
        return Fail(file, error);
    }

    // The folders behind the directory ids come from the same store and the
    // same answers that setup used, so the files land where setup said.
    const std::string storePath = RegistryPath("", RegistryPathEnv::Current());
    FileRegistry store(storePath);
    DriveMap drives;
    for (const std::string& problem : drives.Load(store)) {
        std::fprintf(stderr, "tempix-inf-install: %s: %s\n", storePath.c_str(), problem.c_str());
    }
    SystemRegistry reg(store);
    InfDirIds dirIds;
    std::string programFiles;
    dirIds[ProgramFilesDirId] =
        ReadProgramFilesDir(reg, programFiles) && programFiles.size() >= 3 ? programFiles : "";

    std::vector<InfCopy> plan;
    if (!PlanInf(inf, sourceFolder, dirIds, drives, plan, error)) {
        return Fail(file, error);
    }
    if (!InstallPlan(plan, DesktopDataDir(DataDirEnv::Current()), stdout, error)) {
        return Fail(file, error);
    }
    std::printf("installed %zu files from %s\n", plan.size(), Printable(file).c_str());
    return 0;
}
