// Command line of tempix-sim: parsing and checking every option.
#include "sim/SimOptions.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/UtcText.h"

namespace tempix {

namespace {

// The decoder reads the two-digit year as 2000..2098, and 99 as 1999.
constexpr std::int64_t kFirstUtc = 915148800;  // 1999-01-01T00:00:00Z
constexpr std::int64_t kEndUtc = 4070908800;   // 2099-01-01T00:00:00Z
constexpr std::int64_t kMaxMinutes = 10000000; // about 19 years

bool ParseInt(const std::string& text, std::int64_t& value) {
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    return !text.empty() && r.ec == std::errc() && r.ptr == end;
}

bool ParseDouble(const std::string& text, double& value) {
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+') {
        ++begin;
    }
    const auto r = std::from_chars(begin, end, value);
    return begin != end && r.ec == std::errc() && r.ptr == end && std::isfinite(value);
}

std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

} // namespace

bool ParseUtcStart(const std::string& text, std::int64_t& epochSeconds) {
    std::int64_t ms = 0;
    if (!ParseUtcText(text, ms)) {
        return false;
    }
    epochSeconds = ms / 1000;
    return true;
}

std::string FormatUtc(std::int64_t epochSeconds) {
    return FormatUtcText(epochSeconds * 1000);
}

bool ParseSimCommand(const std::vector<std::string>& args, TSimCommand& command, std::string& error) {
    command = TSimCommand{};
    TSimOptions& o = command.Options;
    bool haveStart = false;
    bool haveDuration = false;
    std::string startText;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--help" || name == "-h") {
            command.Help = true;
            return true;
        }
        if (name == "--version") {
            command.Version = true;
            return true;
        }
        if (name == "--pty") {
            command.Pty = true;
            continue;
        }
        if (name.rfind("--", 0) != 0) {
            error = "unknown argument: " + name;
            return false;
        }
        if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
            error = name + " needs a value";
            return false;
        }
        const std::string& value = args[++i];
        const std::string bad = "bad value for " + name + ": '" + value + "'";
        double d = 0;
        std::int64_t n = 0;
        if (name == "--start") {
            startText = value;
            haveStart = true;
            if (value == "now") {
                command.StartNow = true;
            } else if (!ParseUtcStart(value, o.StartUtc)) {
                error = bad + " (expected YYYY-MM-DDTHH:MM[:SS]Z or now)";
                return false;
            }
        } else if (name == "--minutes" || name == "--seconds") {
            const std::int64_t unit = name == "--minutes" ? 60 : 1;
            if (!ParseInt(value, n) || n < 1 || n > kMaxMinutes * 60 / unit) {
                error = bad + " (expected a whole number from 1 to " +
                        std::to_string(kMaxMinutes * 60 / unit) + ")";
                return false;
            }
            o.Seconds = n * unit;
            haveDuration = true;
        } else if (name == "--out") {
            if (value.empty()) {
                error = bad;
                return false;
            }
            command.OutPath = value;
        } else if (name == "--dut1") {
            if (!ParseDouble(value, d) || std::fabs(d) > 0.8 + 1e-9 ||
                std::fabs(d * 10 - std::round(d * 10)) > 1e-6) {
                error = bad + " (expected seconds in tenths from -0.8 to 0.8)";
                return false;
            }
            o.Dut1Tenths = static_cast<int>(std::lround(d * 10));
        } else if (name == "--bias-ms") {
            if (!ParseDouble(value, d) || std::fabs(d) > 100) {
                error = bad + " (expected milliseconds from -100 to 100)";
                return false;
            }
            o.BiasMs = d;
        } else if (name == "--delay-ms") {
            if (!ParseDouble(value, d) || d < 0 || d > 500) {
                error = bad + " (expected milliseconds from 0 to 500)";
                return false;
            }
            o.DelayMs = d;
        } else if (name == "--truth") {
            if (value.empty()) {
                error = bad;
                return false;
            }
            command.TruthPath = value;
        } else if (name == "--jitter-ms") {
            if (!ParseDouble(value, d) || d < 0 || d > 100) {
                error = bad + " (expected milliseconds from 0 to 100)";
                return false;
            }
            o.JitterMs = d;
        } else if (name == "--seed") {
            if (!ParseInt(value, n) || n < 0) {
                error = bad + " (expected a whole number 0 or more)";
                return false;
            }
            o.Seed = static_cast<std::uint64_t>(n);
        } else if (name == "--lose" || name == "--wrong" || name == "--extra") {
            if (!ParseDouble(value, d) || d < 0 || d > 1) {
                error = bad + " (expected a probability from 0 to 1)";
                return false;
            }
            (name == "--lose" ? o.Lose : name == "--wrong" ? o.Wrong : o.Extra) = d;
        } else {
            error = "unknown option: " + name;
            return false;
        }
    }
    if (!haveStart) {
        error = "--start is missing (YYYY-MM-DDTHH:MM[:SS]Z or now)";
        return false;
    }
    if (!haveDuration) {
        error = "--minutes is missing";
        return false;
    }
    if (!command.TruthPath.empty() && !command.Pty) {
        error = "--truth needs --pty";
        return false;
    }
    if (command.Pty == !command.OutPath.empty()) {
        error = command.Pty ? "--out and --pty exclude each other" : "either --out FILE or --pty is needed";
        return false;
    }
    // The last frame sent describes the minute after the last second.
    if (!command.StartNow && (o.StartUtc < kFirstUtc || o.StartUtc + o.Seconds + 60 > kEndUtc)) {
        error = "--start " + startText + " with this duration leaves 1999-2098, the years the code can carry";
        return false;
    }
    return true;
}

std::string SimUsage() {
    return "Usage: tempix-sim --start TIME (--minutes N | --seconds N) (--out FILE | --pty) [options]\n"
           "A simulated MSF receiver: the characters a 28 baud 8N1 port receives from the\n"
           "60 kHz time signal, one per second pulse, for any start time.\n"
           "\n"
           "  --start TIME      first second sent, YYYY-MM-DDTHH:MM[:SS]Z (UTC), or now\n"
           "  --minutes N       how long to run, in minutes\n"
           "  --seconds N       how long to run, in seconds\n"
           "  --out FILE        write a log file in the driver's format (for --replay)\n"
           "  --pty             send live on a new pseudo-terminal at the real pace; the\n"
           "                    first line on standard output is \"PTY <slave path>\"\n"
           "  --dut1 S          DUT1 in seconds, -0.8 to 0.8 in tenths (default 0)\n"
           "  --bias-ms MS      added to the end of every carrier-off period (default " +
           Number(kDefaultBiasMs) +
           ")\n"
           "  --delay-ms MS     the receiver's delay: both edges of every carrier-off period\n"
           "                    come this much later (default 0)\n"
           "  --jitter-ms MS    standard deviation of every pulse edge (default 0)\n"
           "  --truth FILE      with --pty, a line per character sent: \"TRUTH <second>\n"
           "                    <true pulse start> <written> <byte>\", the times in system\n"
           "                    time (CLOCK_REALTIME), nanoseconds since the epoch\n"
           "  --seed N          seed of the jitter and noise (default 1)\n"
           "  --lose P          probability that a character is lost (default 0)\n"
           "  --wrong P         probability that a character is replaced by a random byte\n"
           "  --extra P         probability that a random character follows a character\n"
           "  --help            this text\n"
           "  --version         the version and the licence\n"
           "\n"
           "With --pty and --start now the pulses are aligned to the real UTC seconds, so\n"
           "the time decoded is the true time. Exit status: 0 done, 1 failure, 2 bad usage.\n";
}

std::vector<std::string> SimLogHeader(const TSimCommand& command) {
    const TSimOptions& o = command.Options;
    std::vector<std::string> lines;
    lines.push_back("Simulated MSF reception made by tempix-sim, not a real recording");
    lines.push_back("Start " + FormatUtc(o.StartUtc) + ", " + std::to_string(o.Seconds) + " seconds");
    lines.push_back("Options: --dut1 " + Number(o.Dut1Tenths / 10.0) + " --bias-ms " + Number(o.BiasMs) +
                    " --delay-ms " + Number(o.DelayMs) + " --jitter-ms " + Number(o.JitterMs) + " --seed " +
                    std::to_string(o.Seed) + " --lose " + Number(o.Lose) + " --wrong " + Number(o.Wrong) +
                    " --extra " + Number(o.Extra));
    lines.push_back("One value per character of a 28 baud 8N1 receiver, one pulse per second");
    return lines;
}

} // namespace tempix
