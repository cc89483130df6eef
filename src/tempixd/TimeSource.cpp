// tempixd as a time source: the sample rule on every byte, the outputs and the sample lines.
#include "tempixd/TimeSource.h"

#include <cinttypes>
#include <utility>

#include "platform/ServiceClock.h"
#include "platform/UtcText.h"
#include "platform/linux/LinuxSerialPort.h"

namespace tempix {

namespace {

// "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string MillisecondText(std::int64_t ns) {
    // Rounds down to the millisecond for times before the epoch too. Plain division cuts towards
    // zero, so -1 ns would become 0 ms; here it becomes -1 ms.
    const std::int64_t ms = ns >= 0 ? ns / 1000000 : -((-ns + 999999) / 1000000);
    std::string text = FormatUtcText(ms);
    char frac[8];
    // The remainder of a negative number is negative in C++, so 1000 is added before the second
    // remainder: -1 ms gives .999.
    std::snprintf(frac, sizeof frac, ".%03d", static_cast<int>(((ms % 1000) + 1000) % 1000));
    text.insert(text.size() - 1, frac);
    return text;
}

} // namespace

std::string SampleJson(std::uint64_t n, std::uint8_t second, const TimeSample& sample) {
    char buf[256];
    // The text from MillisecondText is a temporary that lives until this call ends, so its c_str()
    // must not be kept for later. Offset is subtracted as integers first: nanoseconds since 1970
    // have more digits than a double holds, their difference seldom does.
    std::snprintf(buf, sizeof buf,
                  "{\"Sample\":%" PRIu64 ",\"Second\":%u,\"TrueTime\":\"%s\",\"SystemNs\":%" PRId64
                  ",\"TrueNs\":%" PRId64 ",\"Offset\":%.9f}",
                  n, static_cast<unsigned>(second), MillisecondText(sample.TrueNs).c_str(), sample.SystemNs,
                  sample.TrueNs, static_cast<double>(sample.TrueNs - sample.SystemNs) / 1e9);
    return buf;
}

TTimeSource::TTimeSource(TDriverEvents* next, LinuxSerialPort& port, std::vector<SampleOutput*> outputs,
                         double receiverDelayMs, ServiceClock* clock, std::FILE* json,
                         const TRobustDecoder* robust)
    : next_(next), port_(port), outputs_(std::move(outputs)), robust_(robust),
      receiverDelayMs_(receiverDelayMs), clock_(clock), json_(json) {
    SetBaud(28);
}

void TTimeSource::ByteDone(const TDecoderState& state, TClockOutcome clock) {
    if (next_ != nullptr) {
        next_->ByteDone(state, clock);
    }
    if (json_ != nullptr && clock_ != nullptr && clock == TClockOutcome::Set) {
        // Where the driver's own setting would have put the clock: the
        // minute it sets against the system time at that moment.
        const std::int64_t setNs = clock_->LastSetMs() * 1000000;
        std::fprintf(json_,
                     "{\"Setting\":\"%s\",\"SetNs\":%" PRId64 ",\"SetAtNs\":%" PRId64 ",\"SetError\":%.9f}\n",
                     MillisecondText(setNs).c_str(), setNs, clock_->LastSetAtNs(),
                     static_cast<double>(setNs - clock_->LastSetAtNs()) / 1e9);
    }
    TimeSample sample;
    if (!TimeSampleStep(rules_, state, robust_, clock, port_.LastArrivalNs(), sample)) {
        return;
    }
    ++samples_;
    for (SampleOutput* out : outputs_) {
        out->Send(sample);
    }
    if (json_ != nullptr) {
        // The second of the minute the sample's true time names.
        const auto second = static_cast<std::uint8_t>(sample.TrueNs / 1000000000 % 60);
        line_ = SampleJson(samples_, second, sample);
        line_ += '\n';
        std::fputs(line_.c_str(), json_);
    }
}

void TTimeSource::Restarted() {
    if (next_ != nullptr) {
        next_->Restarted();
    }
    // Reception starts afresh: neither rule goes on from a byte before.
    rules_.Strict.Anchored = false;
    rules_.Strict.HaveOffset = false;
    rules_.Robust.Anchored = false;
    rules_.Robust.HaveOffset = false;
}

std::vector<std::string> TTimeSource::TakeNotices() {
    std::vector<std::string> notices;
    for (SampleOutput* out : outputs_) {
        std::string n = out->TakeNotice();
        if (!n.empty()) {
            notices.push_back(std::move(n));
        }
    }
    return notices;
}

} // namespace tempix
