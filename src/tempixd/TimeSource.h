// tempixd as a time source: samples of the known second pulses to chronyd or the NTP shared memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/TimeSample.h"
#include "tempix/core/Main.h"
#include "tempix/core/TimeSamples.h"

namespace tempix {

class LinuxSerialPort;
class ServiceClock;

// Watches every byte after the report (next) has shown it, hands a sample
// of each pulse with a known true time to every output, and with json
// writes a line per sample (and per setting of the service clock) to out.
// With the robust decoder (robust not null) the pulses' true times come
// from its labels, else from the minutes the strict rule accepted.
class TTimeSource final : public TDriverEvents {
  public:
    // receiverDelayMs is taken off every pulse start beside the UART's own
    // 9.5 bit times, which follow the rate SetBaud gives.
    TTimeSource(TDriverEvents* next, LinuxSerialPort& port, std::vector<SampleOutput*> outputs,
                double receiverDelayMs, ServiceClock* clock, std::FILE* json,
                const TRobustDecoder* robust = nullptr);
    void SetBaud(std::int32_t baud) { rules_.SetLead(PulseLeadNs(baud, receiverDelayMs_)); }
    void ByteDone(const TDecoderState& state, TClockOutcome clock) override;
    // No pulse has a known true time until a minute is accepted again.
    void Restarted() override;
    // The outputs' notices, to be said once each; empty when none.
    std::vector<std::string> TakeNotices();
    std::uint64_t Samples() const { return samples_; }

  private:
    TDriverEvents* next_;
    LinuxSerialPort& port_;
    std::vector<SampleOutput*> outputs_;
    TSampleRules rules_;
    const TRobustDecoder* robust_;
    double receiverDelayMs_;
    ServiceClock* clock_;
    std::FILE* json_;
    std::uint64_t samples_ = 0;
    std::string line_;
};

// A sample as tempixd --json --verbose writes it, without the line end.
std::string SampleJson(std::uint64_t n, std::uint8_t second, const TimeSample& sample);

} // namespace tempix
