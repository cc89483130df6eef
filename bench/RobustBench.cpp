// Robust decoder benchmark: coverage, wrong labels and first label, real and simulated receptions.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/LondonTime.h"
#include "platform/UtcText.h"
#include "sim/SimOptions.h"
#include "sim/SimSignal.h"
#include "support/LondonMarkers.h"
#include "support/RobustSimRun.h"
#include "tempix/core/TimeSamples.h"
#include "tempix/decode/RobustDecoder.h"

using namespace tempix;

namespace {

// Every fault (--wrong, --lose, --extra) at one rate, and the edge jitter.
struct TNoise {
    double Fault = 0;
    double JitterMs = 0;
};

// Threads to run on: ROBUST_BENCH_JOBS if set (the machine may be shared), else every core.
unsigned Workers() {
    const char* jobs = std::getenv("ROBUST_BENCH_JOBS");
    if (jobs != nullptr && std::atoi(jobs) > 0) {
        return static_cast<unsigned>(std::atoi(jobs));
    }
    return std::thread::hardware_concurrency() > 0 ? std::thread::hardware_concurrency() : 1;
}

// The time samples of a run with arrival times, as the robust sample rule
// hands them out (the clock rule taking every label that follows the one
// before): a sample needs the arrival time of its byte, so from the bytes
// alone there are none.
struct TSampleTally {
    long Samples = 0;
    long Minutes = 0;     // after the first label's minute, to the end of the run
    long WithSamples = 0; // of them, the minutes with at least one sample
    long Off = 0;         // samples more than 5 ms from the true second
    double WorstMs = 0;   // the largest error either way
    double SumMs = 0;     // of the errors, and of their squares: their spread
    double SumSquaresMs = 0;
    long FirstSample = -1; // seconds from the start of the run
};

void Add(TSampleTally& sum, const TSampleTally& t) {
    sum.Samples += t.Samples;
    sum.Minutes += t.Minutes;
    sum.WithSamples += t.WithSamples;
    sum.Off += t.Off;
    sum.WorstMs = std::max(sum.WorstMs, t.WorstMs);
    sum.SumMs += t.SumMs;
    sum.SumSquaresMs += t.SumSquaresMs;
}

// "N samples in M of K minutes after the first label (P %), largest error E ms".
std::string Samples(const TSampleTally& t) {
    const double n = t.Samples > 0 ? static_cast<double>(t.Samples) : 1.0;
    const double mean = t.SumMs / n;
    const double spread = std::sqrt(std::max(0.0, t.SumSquaresMs / n - mean * mean));
    char text[200];
    std::snprintf(text, sizeof text,
                  "%ld samples in %ld of %ld minutes after the first label (%.1f %%), error mean %.1f ms, "
                  "spread %.1f ms, largest %.1f ms, %ld over 5 ms",
                  t.Samples, t.WithSamples, t.Minutes,
                  t.Minutes > 0 ? 100.0 * static_cast<double>(t.WithSamples) / static_cast<double>(t.Minutes)
                                : 0.0,
                  mean, spread, t.WorstMs, t.Off);
    return text;
}

// Called after every byte with the decoder and the byte's true arrival (ns since the epoch).
using TByteWatch = std::function<void(const TRobustDecoder&, std::int64_t)>;

// A run decoded; with arrival times also its samples counted.
test::TRobustSimRun DecodeRun(const TSimOptions& o, bool arrivalTimes, TSampleTally& tally,
                              const TByteWatch& watch = {}) {
    test::TSimRunSetup setup;
    if (!arrivalTimes) {
        if (watch) {
            setup.EachByte = [&](const TRobustDecoder& d, const TRobustLabel&, std::int64_t atNs) {
                watch(d, atNs);
            };
        }
        return test::DecodeSimRun(o, false, setup);
    }
    constexpr std::int64_t kSecondNs = 1000000000;
    TRobustSampleRule rule;
    rule.LeadNs = PulseLeadNs(28, 0.0);
    std::vector<bool> sampled(static_cast<std::size_t>(o.Seconds / 60 + 2), false);
    std::int64_t firstLabel = -1; // the minute of the run it came in
    setup.EachByte = [&](const TRobustDecoder& d, const TRobustLabel& label, std::int64_t atNs) {
        if (watch) {
            watch(d, atNs);
        }
        const std::int64_t at = atNs / kSecondNs - o.StartUtc;
        if (label.Labelled && firstLabel < 0) {
            firstLabel = at / 60;
        }
        const TClockOutcome clock =
            label.Labelled && label.Follows ? TClockOutcome::Set : TClockOutcome::None;
        TimeSample s;
        if (!RobustSampleStep(rule, d, clock, atNs, s)) {
            return;
        }
        ++tally.Samples;
        const double e = static_cast<double>(s.TrueNs - s.SystemNs) / 1e6;
        tally.Off += e > 5 || e < -5 ? 1 : 0;
        tally.WorstMs = std::max(tally.WorstMs, e < 0 ? -e : e);
        tally.SumMs += e;
        tally.SumSquaresMs += e * e;
        const std::int64_t m = s.TrueNs / kSecondNs / 60 - o.StartUtc / 60;
        if (m >= 0 && m < static_cast<std::int64_t>(sampled.size())) {
            sampled[static_cast<std::size_t>(m)] = true;
        }
        tally.FirstSample = tally.FirstSample < 0 ? static_cast<long>(at) : tally.FirstSample;
    };
    const test::TRobustSimRun run = test::DecodeSimRun(o, true, setup);
    if (firstLabel >= 0) {
        for (std::int64_t m = firstLabel + 1; m < o.Seconds / 60; ++m) {
            ++tally.Minutes;
            tally.WithSamples += sampled[static_cast<std::size_t>(m)] ? 1 : 0;
        }
    }
    return run;
}

// A simulated day from start.
test::TRobustSimRun SimulateDay(const char* start, const TNoise& n, std::uint64_t seed, bool arrivalTimes,
                                TSampleTally& tally) {
    TSimOptions o;
    ParseUtcStart(start, o.StartUtc);
    o.Seconds = 24 * 3600;
    o.Wrong = n.Fault;
    o.Lose = n.Fault;
    o.Extra = n.Fault;
    o.JitterMs = n.JitterMs;
    o.Seed = seed;
    return DecodeRun(o, arrivalTimes, tally);
}

// A day to simulate, from the bytes alone and with arrival times.
struct TDay {
    const char* Start = "";
    TNoise Noise;
    std::uint64_t Seed = 1;
    test::TRobustSimRun Bytes;
    test::TRobustSimRun Timed;
    TSampleTally Samples; // of the run with arrival times
};

// The days on every core: each is independent.
void SimulateAll(std::vector<TDay>& days) {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    const unsigned n = Workers();
    for (unsigned w = 0; w < n; ++w) {
        workers.emplace_back([&] {
            for (std::size_t i = next++; i < days.size(); i = next++) {
                TDay& d = days[i];
                TSampleTally none;
                d.Bytes = SimulateDay(d.Start, d.Noise, d.Seed, false, none);
                d.Timed = SimulateDay(d.Start, d.Noise, d.Seed, true, d.Samples);
            }
        });
    }
    for (std::thread& t : workers) {
        t.join();
    }
}

void Add(test::TRobustSimRun& sum, const test::TRobustSimRun& run) {
    sum.Labels += run.Labels;
    sum.Wrong += run.Wrong;
    sum.Settings += run.Settings;
    sum.SettingsOff += run.SettingsOff;
    sum.MaxSettingErrorMs = std::max(sum.MaxSettingErrorMs, run.MaxSettingErrorMs);
}

// "N settings, largest error E ms, K over 500 ms".
std::string Settings(const test::TRobustSimRun& run) {
    char text[96];
    std::snprintf(text, sizeof text, "%ld settings, largest error %.0f ms, %ld over 500 ms", run.Settings,
                  run.MaxSettingErrorMs, run.SettingsOff);
    return text;
}

} // namespace

// --more FAULT JITTER_MS FIRST_SEED LAST_SEED: only days from 2024-10-26
// 00:00 UTC with those seeds, their totals from the bytes alone and with
// arrival times.
int MoreDays(char** argv) {
    std::string error;
    if (!UseLondonZone(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const TNoise noise{std::atof(argv[0]), std::atof(argv[1])};
    const auto first = static_cast<std::uint64_t>(std::atoll(argv[2]));
    const auto last = static_cast<std::uint64_t>(std::atoll(argv[3]));
    std::vector<TDay> days;
    for (std::uint64_t seed = first; seed <= last; ++seed) {
        days.push_back(TDay{"2024-10-26T00:00Z", noise, seed, {}, {}, {}});
    }
    SimulateAll(days);
    test::TRobustSimRun bytes;
    test::TRobustSimRun timed;
    TSampleTally samples;
    for (const TDay& d : days) {
        Add(bytes, d.Bytes);
        Add(timed, d.Timed);
        Add(samples, d.Samples);
    }
    std::printf(
        "sim %.2f/%.0fms seeds %llu-%llu, %zu days of 1440 minutes: bytes alone %ld labelled, %ld wrong, "
        "%s; arrival times %ld labelled, %ld wrong, %s; %s\n",
        noise.Fault, noise.JitterMs, static_cast<unsigned long long>(first),
        static_cast<unsigned long long>(last), days.size(), bytes.Labels, bytes.Wrong,
        Settings(bytes).c_str(), timed.Labels, timed.Wrong, Settings(timed).c_str(),
        Samples(samples).c_str());
    // Each setting over 500 ms (the first few of a day): where to look.
    for (const TDay& d : days) {
        for (const auto& [name, run] :
             {std::pair{"bytes alone", &d.Bytes}, std::pair{"arrival times", &d.Timed}}) {
            for (long k = 0; k < std::min<long>(run->SettingsOff, static_cast<long>(run->Off.size())); ++k) {
                const auto& off = run->Off[static_cast<std::size_t>(k)];
                std::printf("  %s seed %llu: setting %.0f ms off at the byte %zu of the second %s (from %d, "
                            "doubt %.2g)\n",
                            name, static_cast<unsigned long long>(d.Seed), off.ErrorMs, off.Index,
                            FormatUtcText(off.Utc * 1000).c_str(), static_cast<int>(off.From),
                            static_cast<double>(off.Doubt));
            }
        }
    }
    return 0;
}

// Seconds from a run's start (Unix seconds) to its first minute marker.
std::int64_t ToFirstMarker(std::int64_t startUtc) {
    return (60 - startUtc % 60) % 60;
}

// --starts FAULT JITTER_MS COUNT: COUNT starts of 15 minutes at seeded
// moments (any second of the minute, dates over both summer-time changes
// and the century end): how soon after the first marker the first label
// comes, from the bytes alone and with arrival times.
int Starts(char** argv) {
    std::string error;
    if (!UseLondonZone(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const TNoise noise{std::atof(argv[0]), std::atof(argv[1])};
    const auto count = static_cast<std::size_t>(std::atoll(argv[2]));
    const char* dates[] = {"2024-03-31T00:00Z", "2024-10-27T00:00Z", "2024-06-01T00:00Z", "2099-12-31T23:00Z",
                           "2025-01-01T00:00Z"};
    struct TStart {
        std::int64_t StartUtc = 0;
        test::TRobustSimRun Bytes;
        test::TRobustSimRun Timed;
        TSampleTally Samples;
        // The largest lead of a best time over its nearest rival at a marker
        // up to 4 minutes after the first (a label needs Rules.Margin).
        double BytesLead = -1e300;
        double TimedLead = -1e300;
    };
    std::vector<TStart> starts(count);
    TSimRandom random(12345);
    for (std::size_t i = 0; i < count; ++i) {
        std::int64_t t = 0;
        ParseUtcStart(dates[i % std::size(dates)], t);
        starts[i].StartUtc = t - 3600 + static_cast<std::int64_t>(random.Uniform() * 7200);
    }
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    const unsigned n = Workers();
    for (unsigned w = 0; w < n; ++w) {
        workers.emplace_back([&] {
            for (std::size_t i = next++; i < starts.size(); i = next++) {
                TSimOptions o;
                o.StartUtc = starts[i].StartUtc;
                o.Seconds = 15 * 60;
                o.Wrong = o.Lose = o.Extra = noise.Fault;
                o.JitterMs = noise.JitterMs;
                o.Seed = 1000 + i;
                const std::int64_t firstMarker = o.StartUtc + ToFirstMarker(o.StartUtc);
                const auto leadBy4 = [firstMarker](double& lead) {
                    return [&lead, firstMarker](const TRobustDecoder& d, std::int64_t atNs) {
                        if (d.Tried() && atNs / 1000000000 - firstMarker <= 4 * 60 + 10) {
                            lead = std::max(lead, d.TriedMargin());
                        }
                    };
                };
                TSampleTally none;
                starts[i].Bytes = DecodeRun(o, false, none, leadBy4(starts[i].BytesLead));
                starts[i].Timed = DecodeRun(o, true, starts[i].Samples, leadBy4(starts[i].TimedLead));
            }
        });
    }
    for (std::thread& t : workers) {
        t.join();
    }
    // How far the evidence of the first 4 minutes goes: the lead a label needs against the leads reached.
    const auto leads = [&](const char* name, double TStart::*lead) {
        std::vector<double> v;
        for (const TStart& s : starts) {
            v.push_back(s.*lead);
        }
        std::sort(v.begin(), v.end());
        const auto text = [](double x) {
            char t[32];
            std::snprintf(t, sizeof t, "%.1f", x);
            return x < -1e299 ? std::string("none tried") : std::string(t);
        };
        std::printf("  %-26s best lead over the nearest rival by 4 minutes after the first marker: 10th "
                    "percentile %s, median %s, 90th percentile %s nats (a label needs %.0f)\n",
                    name, text(v[v.size() / 10]).c_str(), text(v[v.size() / 2]).c_str(),
                    text(v[v.size() * 9 / 10]).c_str(), TRobustRules{}.Margin);
    };
    // Seconds from the first marker to the label (given three bytes after its marker).
    // first: the seconds from the start to the first label or sample (-1 none); wrong: the labels wrong.
    const auto report = [&](const char* name, auto first, auto wrongOf, const char* wrongWord) {
        std::vector<long> after;
        long wrong = 0;
        for (const TStart& s : starts) {
            const long at = first(s);
            const long firstMarker = static_cast<long>(ToFirstMarker(s.StartUtc));
            after.push_back(at < 0 ? 100000 : at - firstMarker);
            wrong += wrongOf(s);
        }
        std::sort(after.begin(), after.end());
        long within = 0;
        for (long a : after) {
            within += a <= 4 * 60 + 10 ? 1 : 0;
        }
        const long median = after[after.size() / 2];
        const long p90 = after[after.size() * 9 / 10];
        std::printf(
            "  %-26s within 4 minutes of the first marker in %ld of %zu (%.1f %%); "
            "median %s, 90th percentile %s; %ld %s\n",
            name, within, after.size(),
            100.0 * static_cast<double>(within) / static_cast<double>(after.size()),
            median >= 100000
                ? "none"
                : (std::to_string(median / 60) + " min " + std::to_string(median % 60) + " s").c_str(),
            p90 >= 100000 ? "none"
                          : (std::to_string(p90 / 60) + " min " + std::to_string(p90 % 60) + " s").c_str(),
            wrong, wrongWord);
    };
    std::printf("sim %g/%.0fms, %zu starts of 15 minutes:\n", noise.Fault, noise.JitterMs, count);
    report(
        "bytes alone, first label", [](const TStart& s) { return s.Bytes.FirstLabel; },
        [](const TStart& s) { return s.Bytes.Wrong; }, "labels wrong");
    report(
        "arrival times, first label", [](const TStart& s) { return s.Timed.FirstLabel; },
        [](const TStart& s) { return s.Timed.Wrong; }, "labels wrong");
    leads("bytes alone,", &TStart::BytesLead);
    leads("arrival times,", &TStart::TimedLead);
    // The sample rule's samples are at the true second or none.
    report(
        "arrival times, first sample", [](const TStart& s) { return s.Samples.FirstSample; },
        [](const TStart& s) { return s.Samples.Off; }, "samples over 5 ms");
    // Where to look again: the starts that gave a wrong label.
    for (std::size_t i = 0; i < starts.size(); ++i) {
        for (const auto& [run, name] :
             {std::pair{&starts[i].Bytes, "bytes alone"}, std::pair{&starts[i].Timed, "arrival times"}}) {
            if (run->Wrong > 0) {
                std::printf("  wrong label, %s: start %lld seed %zu, first at second %ld, %lld minutes off\n",
                            name, static_cast<long long>(starts[i].StartUtc), 1000 + i, run->FirstWrongAt,
                            static_cast<long long>(run->FirstWrongMinutes));
            }
        }
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--more") {
        return MoreDays(argv + 2);
    }
    if (argc == 5 && std::string(argv[1]) == "--starts") {
        return Starts(argv + 2);
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: robust-bench RECORDING.mfs MARKERS.csv\n"
                             "       robust-bench --more FAULT JITTER_MS FIRST_SEED LAST_SEED\n"
                             "       robust-bench --starts FAULT JITTER_MS COUNT\n");
        return 2;
    }
    const auto values = test::ReadRecordingValues(argv[1]);
    const auto markers = test::ReadMarkers(argv[2]);
    std::printf("%-34s %8s %8s %6s %12s\n", "run", "minutes", "labelled", "wrong", "first (min)");
    // The longest a byte keeps the decoder (a termination signal waits for it).
    double slowestMs = 0;
    std::size_t slowestByte = 0;
    for (std::size_t from = 0; from < values.size(); from += 1800) {
        auto d = std::make_unique<TRobustDecoder>();
        long labels = 0, wrong = 0, first = -1, minutes = 0, sets = 0, setsRight = 0;
        for (const auto& [index, minute] : markers) {
            minutes += index >= from ? 1 : 0;
        }
        for (std::size_t i = from; i < values.size(); ++i) {
            const auto fedAt = std::chrono::steady_clock::now();
            const TRobustLabel& l = d->Feed(values[i], 0);
            const double feedMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - fedAt).count();
            if (feedMs > slowestMs) {
                slowestMs = feedMs;
                slowestByte = i;
            }
            if (d->Setting().Due) {
                // From the bytes alone a setting is due at a marker: right
                // when that byte is the true marker of the minute it sets.
                const auto it = markers.find(i);
                ++sets;
                setsRight += it != markers.end() && it->second == MinuteNoOf(d->Setting().Utc) &&
                                     d->Setting().Utc.Second == 0
                                 ? 1
                                 : 0;
            }
            if (l.Labelled) {
                ++labels;
                const auto it = markers.find(i - l.Back);
                wrong += it == markers.end() || it->second != l.Minute ? 1 : 0;
                first = first < 0 ? static_cast<long>(i - from - l.Back) : first;
            }
        }
        // 432 minute starts in all, 12 of them not as a marker byte.
        if (from == 0) {
            minutes = 432;
        }
        std::printf("London from byte %-17zu %8ld %8ld %6ld %12.1f %6ld settings, %ld at their true marker\n",
                    from, minutes, labels, wrong, static_cast<double>(first) / 60.0, sets, setsRight);
    }
    std::printf("slowest byte of the London runs: %.1f ms (byte %zu)\n", slowestMs, slowestByte);
    std::string error;
    if (!UseLondonZone(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const TNoise noises[] = {{0, 0}, {0.01, 10}, {0.02, 10}, {0.05, 15}, {0.1, 30}};
    const char* starts[] = {"2024-03-30T12:00Z", "2024-10-26T12:00Z", "2024-12-31T12:00Z",
                            "2099-12-31T12:00Z"};
    std::vector<TDay> days;
    for (const TNoise& n : noises) {
        for (const char* start : starts) {
            for (std::uint64_t seed = 1; seed <= 3; ++seed) {
                days.push_back(TDay{start, n, seed, {}, {}, {}});
            }
        }
    }
    // Twenty more days each, to see how rare a wrong label is.
    const std::size_t more = days.size();
    for (const TNoise& n : {noises[2], noises[3], noises[4]}) {
        for (std::uint64_t seed = 11; seed <= 30; ++seed) {
            days.push_back(TDay{"2024-10-26T00:00Z", n, seed, {}, {}, {}});
        }
    }
    SimulateAll(days);
    std::printf("\n%-34s %8s %8s %6s %12s %8s %6s %12s\n", "", "", "bytes", "alone", "", "arrival", "times",
                "");
    std::printf("%-34s %8s %8s %6s %12s %8s %6s %12s\n", "run", "minutes", "labelled", "wrong", "first (min)",
                "labelled", "wrong", "first (min)");
    for (std::size_t i = 0; i < more; ++i) {
        const TDay& d = days[i];
        char name[64];
        std::snprintf(name, sizeof name, "sim %.2f/%.0fms %.10s s%llu", d.Noise.Fault, d.Noise.JitterMs,
                      d.Start, static_cast<unsigned long long>(d.Seed));
        std::printf("%-34s %8d %8ld %6ld %12.1f %8ld %6ld %12.1f\n", name, 1440, d.Bytes.Labels,
                    d.Bytes.Wrong, static_cast<double>(d.Bytes.FirstLabel) / 60.0, d.Timed.Labels,
                    d.Timed.Wrong, static_cast<double>(d.Timed.FirstLabel) / 60.0);
    }
    for (std::size_t i = more; i < days.size(); i += 20) {
        test::TRobustSimRun bytes;
        test::TRobustSimRun timed;
        for (std::size_t k = i; k < i + 20; ++k) {
            Add(bytes, days[k].Bytes);
            Add(timed, days[k].Timed);
        }
        char name[64];
        std::snprintf(name, sizeof name, "sim %.2f/%.0fms 20 days s11-30", days[i].Noise.Fault,
                      days[i].Noise.JitterMs);
        std::printf("%-34s %8d %8ld %6ld %12s %8ld %6ld\n", name, 20 * 1440, bytes.Labels, bytes.Wrong, "",
                    timed.Labels, timed.Wrong);
    }
    // The clock settings of every simulated day, against the true time of their byte.
    test::TRobustSimRun bytes;
    test::TRobustSimRun timed;
    for (const TDay& d : days) {
        Add(bytes, d.Bytes);
        Add(timed, d.Timed);
    }
    std::printf("\nclock settings of all %zu days: bytes alone %s; arrival times %s\n", days.size(),
                Settings(bytes).c_str(), Settings(timed).c_str());
    // The time samples by noise, with arrival times (from the bytes alone none: a sample needs the
    // arrival time of its byte).
    for (const TNoise& n : noises) {
        TSampleTally samples;
        std::size_t count = 0;
        for (const TDay& d : days) {
            if (d.Noise.Fault == n.Fault && d.Noise.JitterMs == n.JitterMs) {
                Add(samples, d.Samples);
                ++count;
            }
        }
        std::printf("time samples, sim %.2f/%.0fms, %zu days with arrival times: %s\n", n.Fault, n.JitterMs,
                    count, Samples(samples).c_str());
    }
    return 0;
}
