// tempix-inf-install: installs what an INF file lists, as the system's installer for setup information files.
#include <cstdio>
#include <string>

#include "infinstall/InfFile.h"
#include "infinstall/InfInstall.h"
#include "platform/DriveMap.h"
#include "platform/FileRegistry.h"
#include "platform/InstallFiles.h"
#include "platform/SystemFolders.h"

using namespace tempix;

namespace {

int Fail(const std::string& file, const InfError& error) {
    if (error.Line > 0) {
        std::fprintf(stderr, "tempix-inf-install: %s:%d: %s\n", file.c_str(), error.Line, error.Text.c_str());
    } else {
        std::fprintf(stderr, "tempix-inf-install: %s: %s\n", file.c_str(), error.Text.c_str());
    }
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') {
        std::fputs("usage: tempix-inf-install FILE.inf\n", stderr);
        return 2;
    }
    const std::string file = argv[1];
    std::string text;
    unsigned mode = 0;
    std::string why;
    if (!ReadWholeFile(file, text, mode, why)) {
        std::fprintf(stderr, "tempix-inf-install: %s\n", why.c_str());
        return 1;
    }
    InfFile inf;
    InfError error;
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

    const std::size_t slash = file.find_last_of('/');
    const std::string sourceFolder =
        slash == std::string::npos ? "." : file.substr(0, slash == 0 ? 1 : slash);
    std::vector<InfCopy> plan;
    if (!PlanInf(inf, sourceFolder, dirIds, drives, plan, error)) {
        return Fail(file, error);
    }
    if (!InstallPlan(plan, DesktopDataDir(DataDirEnv::Current()), stdout, error)) {
        return Fail(file, error);
    }
    std::printf("installed %zu files from %s\n", plan.size(), file.c_str());
    return 0;
}
