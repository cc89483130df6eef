// Test helper: a simulated reception fed to the robust decoder, every label checked against the true time.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "sim/SimSignal.h"
#include "tempix/decode/RobustDecoder.h"

namespace tempix::test {

struct TRobustSimRun {
    long Minutes = 0; // minute starts sent
    long Labels = 0;
    long Wrong = 0;
    long FirstLabel = -1;         // seconds from the start to the first label
    long Settings = 0;            // clock settings
    long SettingsOff = 0;         // of them more than 500 ms from the true time of their byte
    double MaxSettingErrorMs = 0; // the largest distance, either way
    // The first settings more than 500 ms off: the true UTC second of their
    // byte (Unix seconds), the byte's index in its second, the error and
    // where the setting came from.
    struct TOff {
        std::int64_t Utc = 0;
        std::size_t Index = 0;
        double ErrorMs = 0;
        TRobustSetting::TFrom From = TRobustSetting::TFrom::None;
        float Doubt = 0;
    };
    std::array<TOff, 4> Off{};
    // The first wrong label: seconds from the start to when it was given,
    // and the minute it names less the true minute of its byte (0: the
    // right minute on a byte that is not the minute's first, 1: the next
    // minute's on a byte of the second before its marker).
    long FirstWrongAt = -1;
    std::int64_t FirstWrongMinutes = 0;
};

// How far a setting lies from the true time of the byte it was made at.
inline double SettingErrorMs(const SYSTEMTIME& set, std::int64_t startUtc, double atMs) {
    constexpr std::int64_t epoch2000 = 946684800;
    const double setMs =
        static_cast<double>((MinuteNoOf(set) * 60 + epoch2000) * 1000 + set.Second * 1000 + set.Milliseconds);
    return setMs - (static_cast<double>(startUtc) * 1000.0 + atMs);
}

// A reception of minutes from startUtc (Unix seconds) with every fault
// (--wrong, --lose, --extra) at one rate and the edges jittering.
inline TSimOptions NoisySim(std::int64_t startUtc, std::int64_t minutes, double fault, double jitterMs,
                            std::uint64_t seed) {
    TSimOptions options;
    options.StartUtc = startUtc;
    options.Seconds = minutes * 60;
    options.Wrong = fault;
    options.Lose = fault;
    options.Extra = fault;
    options.JitterMs = jitterMs;
    options.Seed = seed;
    return options;
}

// What the decoder is told and how the receiver's bytes are changed.
struct TSimRunSetup {
    // The decoder's today (epoch seconds, UTC); below 0 the run's start.
    std::int64_t TodayUtc = -1;
    // Every byte exclusive-ored with this: 0xFF for a receiver that inverts.
    std::uint8_t Xor = 0;
    // Called after every byte fed, with the decoder, the label it gave and
    // the moment the byte arrived (ns since the epoch, on the true clock).
    std::function<void(const TRobustDecoder&, const TRobustLabel&, std::int64_t)> EachByte;
};

// A label is right when its byte is the first character of a second 0 (of
// second 1 where it says the marker was lost) and it names the minute that
// begins there. With arrivalTimes every
// character comes with the moment the model's port received it.
inline TRobustSimRun DecodeSimRun(const TSimOptions& options, bool arrivalTimes = false,
                                  const TSimRunSetup& setup = {}) {
    constexpr std::int64_t epoch2000 = 946684800; // 2000-01-01 00:00 UTC in Unix seconds
    TSimSignal signal(options);
    auto decoder = std::make_unique<TRobustDecoder>();
    const std::int64_t today = setup.TodayUtc >= 0 ? setup.TodayUtc : options.StartUtc;
    decoder->SetToday(SystemTimeOf((today - epoch2000) / 60));
    TSimChar chars[kMaxCharsPerSecond];
    TRobustSimRun run;
    // The characters fed last, newest at fed % kKept, with their index in their second.
    constexpr std::size_t kKept = 16;
    std::array<TSimChar, kKept> fed{};
    std::array<std::size_t, kKept> index{};
    std::size_t count = 0;
    for (std::int64_t second = 0; !signal.Done(); ++second) {
        const std::size_t n = signal.NextSecond(chars);
        run.Minutes += (options.StartUtc + second) % 60 == 0 ? 1 : 0;
        for (std::size_t i = 0; i < n; ++i) {
            fed[count % kKept] = chars[i];
            index[count % kKept] = i;
            ++count;
            const auto atNs = options.StartUtc * 1000000000 + static_cast<std::int64_t>(chars[i].AtMs * 1e6);
            const auto value = static_cast<std::uint8_t>(chars[i].Value ^ setup.Xor);
            const TRobustLabel& label =
                arrivalTimes ? decoder->Feed(value, 0, atNs) : decoder->Feed(value, 0);
            if (setup.EachByte) {
                setup.EachByte(*decoder, label, atNs);
            }
            if (decoder->Setting().Due) {
                const double e = SettingErrorMs(decoder->Setting().Utc, options.StartUtc, chars[i].AtMs);
                ++run.Settings;
                if (e > 500 || e < -500) {
                    if (run.SettingsOff < static_cast<long>(run.Off.size())) {
                        run.Off[static_cast<std::size_t>(run.SettingsOff)] = {
                            options.StartUtc + chars[i].Second, i, e, decoder->Setting().From,
                            decoder->Setting().Doubt};
                    }
                    ++run.SettingsOff;
                }
                run.MaxSettingErrorMs = std::max(run.MaxSettingErrorMs, e < 0 ? -e : e);
            }
            if (!label.Labelled) {
                continue;
            }
            ++run.Labels;
            const std::size_t at = (count - 1 - label.Back) % kKept;
            const std::int64_t utc =
                options.StartUtc + fed[at].Second - static_cast<std::int64_t>(label.ByteSecond);
            const std::int64_t trueMinute = (utc - epoch2000) / 60;
            if (label.Back >= kKept || utc % 60 != 0 || index[at] != 0 || label.Minute != trueMinute) {
                if (run.Wrong++ == 0) {
                    run.FirstWrongAt = static_cast<long>(second);
                    run.FirstWrongMinutes = label.Minute - trueMinute;
                }
            }
            if (run.FirstLabel < 0) {
                run.FirstLabel = static_cast<long>(second);
            }
        }
    }
    return run;
}

} // namespace tempix::test
