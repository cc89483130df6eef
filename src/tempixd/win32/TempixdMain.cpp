// tempixd.exe: the driver without windows on the Windows console (no time-service outputs there).
#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/Win32Platform.h"
#include "tempixd/DaemonRun.h"

using namespace tempix;

namespace {

// Windows's parts of a run: the time services of Linux refused, and the
// rate the port reports back said.
class TWin32Daemon final : public TDaemonSystem {
  public:
    // The Windows runtime buffers _IOLBF whole, so unbuffered.
    int LiveBuffering() const override { return _IONBF; }

    std::string Refused(const TDaemonOptions& options) override {
        if (options.TimeService()) {
            return "--chrony-sock and --ntp-shm feed Linux time services: not on Windows";
        }
        return {};
    }

    void Started(TDaemonRun& run) override {
        Win32SerialPort& port = run.Host.Port;
        const TPrec1& model = run.Model;
        // A port that takes any rate and reads another back (a pseudo-
        // terminal under Wine reads 28 baud back as 38400) is said once.
        if (model.ComRec.State == TPortState::Open && !IsDryReplay(run.Options) && port.ReportedBaud() != 0 &&
            port.ReportedBaud() != static_cast<std::uint32_t>(model.ComRec.Baud)) {
            std::fprintf(stderr, "tempixd: the port reports %u baud back for %d\n", port.ReportedBaud(),
                         static_cast<int>(model.ComRec.Baud));
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    // The same bytes as on Linux: no CR added before each LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    TWin32Daemon system;
    return RunDaemon(std::vector<std::string>(argv + 1, argv + argc), system);
}
