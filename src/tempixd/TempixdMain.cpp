// tempixd: the driver without windows, for servers, scripts and log analysis.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/PortSleep.h"
#include "platform/linux/ChronySock.h"
#include "platform/linux/LinuxSerialPort.h"
#include "platform/linux/NtpShm.h"
#include "platform/linux/SdNotify.h"
#include "tempixd/DaemonRun.h"
#include "tempixd/TimeSource.h"

using namespace tempix;

namespace {

// Linux's parts of a run: the port waited on, the time-service outputs to
// chrony or ntpd, and the service manager's notices.
class TLinuxDaemon final : public TDaemonSystem {
  public:
    // Line buffered: a line at a time.
    int LiveBuffering() const override { return _IOLBF; }

    bool Attach(TDaemonRun& run, std::string& error) override {
        const TDaemonOptions& options = run.Options;
        LinuxSerialPort& port = run.Host.Port;
        // On real time the loop waits on the port too, so every byte is
        // taken and stamped the moment it arrives.
        portSleep_ = std::make_unique<PortSleep>(run.Signals, port);
        if (!options.SpeedMax) {
            run.Loop.SetSleep(portSleep_.get());
        }
        std::vector<SampleOutput*> outputs;
        if (!options.ChronySock.empty()) {
            chrony_ = std::make_unique<ChronySock>(options.ChronySock);
            outputs.push_back(chrony_.get());
        }
        if (options.NtpShmUnit >= 0) {
            shm_ = std::make_unique<NtpShm>(options.NtpShmUnit);
            if (!shm_->Attach()) {
                error = shm_->Error();
                return false;
            }
            outputs.push_back(shm_.get());
        }
        timeSource_ = std::make_unique<TTimeSource>(
            &run.Report, port, outputs, options.ReceiverDelayMs, run.Host.Service(),
            options.Json && options.Verbose ? stdout : nullptr, run.Host.Robust());
        // Time samples go to chrony or ntpd: the outputs above are made for
        // these options alone.
        timeService_ = options.TimeService();
        if (timeService_) {
            run.Model.Events = timeSource_.get();
        }
        return true;
    }

    void Started(TDaemonRun& run) override {
        const LinuxSerialPort& port = run.Host.Port;
        if (run.Model.ComRec.State == TPortState::Open && !port.FifoNotice().empty()) {
            std::fprintf(stderr, "tempixd: %s\n", port.FifoNotice().c_str());
        }
        timeSource_->SetBaud(run.Model.ComRec.Baud);
        if (chrony_) {
            chrony_->Connect();
        }
        SayNotices();
    }

    bool HookEveryPoll() const override { return timeService_; }
    void AfterPoll() override { SayNotices(); }

    void Status(const std::string& text) override { SdNotify("STATUS=" + text); }
    void Ready(const std::string& status) override { SdNotify("READY=1\nSTATUS=" + status); }
    void Stopping() override { SdNotify("STOPPING=1"); }

  private:
    void SayNotices() {
        for (const std::string& notice : timeSource_->TakeNotices()) {
            std::fprintf(stderr, "tempixd: %s\n", notice.c_str());
        }
    }

    std::unique_ptr<PortSleep> portSleep_;
    std::unique_ptr<ChronySock> chrony_;
    std::unique_ptr<NtpShm> shm_;
    std::unique_ptr<TTimeSource> timeSource_;
    bool timeService_ = false;
};

} // namespace

int main(int argc, char** argv) {
    TLinuxDaemon system;
    return RunDaemon(std::vector<std::string>(argv + 1, argv + argc), system);
}
