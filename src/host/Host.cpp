// What a front end runs the driver on: settings file, device and folder maps, port, shell, clock.
#include "host/Host.h"

#include "tempix/core/Main.h"

#include <vector>

namespace tempix {

namespace {

#ifndef _WIN32
PortMap LoadedPorts(PortMap map, Registry& store, const std::string& path,
                    const std::function<void(const std::string&)>& warn) {
    for (const std::string& problem : map.Load(store)) {
        warn(path + ": " + problem);
    }
    return map;
}
#endif

} // namespace

TDriverHost::TDriverHost(const THostOptions& options, bool feedsTimeService, TickClock& ticks,
                         const std::function<void(const std::string&)>& warn)
#ifdef _WIN32
    : StorePath(RegistryPath(options.RegistryFile, RegistryPathEnv::Current())), TextStore(StorePath),
      Store(StorePath.empty() ? static_cast<Registry&>(SystemStore) : TextStore),
      dryReplay_(IsDryReplay(options)), serviceFed_(feedsTimeService) {
    if (!TextStore.LastError().empty()) {
        warn(TextStore.LastError());
    }
#else
    : StorePath(RegistryPath(options.RegistryFile, RegistryPathEnv::Current())), Store(StorePath),
      // The port and drive maps are how this machine's devices and folders
      // are found, so they are read also with -NoReg, which skips only the
      // settings.
      Port(LoadedPorts(PortMap{}, Store, StorePath, warn)), Files(RealShell, Drives),
      dryReplay_(IsDryReplay(options)), serviceFed_(feedsTimeService) {
    for (const std::string& problem : Drives.Load(Store)) {
        warn(StorePath + ": " + problem);
    }
    if (!Store.LastError().empty()) {
        warn(Store.LastError());
    }
#endif
    if (options.DryRun) {
        const std::int64_t start =
            options.HaveStartTime ? options.StartTimeMs : UtcToEpochMs(realClock_.GetSystemTime());
        simClock_ = std::make_unique<SimulatedSystemClock>(ticks, start);
        simClock_->SetRefuse(options.RefuseSet);
    }
    if (options.Robust) {
        robust_ = std::make_unique<TRobustDecoder>();
    }
}

void PrepareDriver(TPrec1& model, const THostOptions& options, const TDriverHost& host) {
    model.ReplayChosen = options.HaveReplay;
    model.Robust = host.Robust();
    model.PreciseSet = {options.PreciseSet, options.ReceiverDelayMs};
    if (!host.StorePath.empty()) {
        model.KeptFiles.push_back({"settings file", host.StorePath});
    }
    if (options.HaveReplay) {
        model.KeptFiles.push_back({"replay file", options.ReplayFile});
    }
}

} // namespace tempix
