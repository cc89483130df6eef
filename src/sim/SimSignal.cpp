// The simulated receiver: pulse shapes, bias, jitter, the UART and noise.
#include "sim/SimSignal.h"

#include <cmath>

namespace tempix {

TSimRandom::TSimRandom(std::uint64_t seed) : engine_(seed) {}

double TSimRandom::Uniform() {
    return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

double TSimRandom::Gaussian() {
    if (haveSpare_) {
        haveSpare_ = false;
        return spare_;
    }
    // Marsaglia's polar method.
    double u = 0;
    double v = 0;
    double s = 0;
    do {
        u = 2.0 * Uniform() - 1.0;
        v = 2.0 * Uniform() - 1.0;
        s = u * u + v * v;
    } while (s >= 1.0 || s == 0.0);
    const double f = std::sqrt(-2.0 * std::log(s) / s);
    spare_ = v * f;
    haveSpare_ = true;
    return u * f;
}

bool TSimRandom::Chance(double p) {
    return p > 0 && Uniform() < p;
}

std::uint8_t TSimRandom::Byte() {
    return static_cast<std::uint8_t>(engine_() >> 56);
}

TSimSignal::TSimSignal(const TSimOptions& options) : options_(options), random_(options.Seed) {}

std::size_t TSimSignal::ShapeSpans(TPulseShape shape, TLowSpan* out) {
    switch (shape) {
    case TPulseShape::Marker:
        out[0] = {0, 500};
        return 1;
    case TPulseShape::Short:
        out[0] = {0, 100};
        return 1;
    case TPulseShape::Long:
        out[0] = {0, 200};
        return 1;
    case TPulseShape::Double:
        out[0] = {0, 100};
        out[1] = {200, 300};
        return 2;
    case TPulseShape::ExtraLong:
        out[0] = {0, 300};
        return 1;
    }
    return 0;
}

std::size_t TSimSignal::NextSecond(TSimChar* out) {
    const std::int64_t utc = options_.StartUtc + index_;
    const std::int64_t minute = utc >= 0 ? utc / 60 : (utc - 59) / 60;
    if (minute != frameMinute_) {
        // Sent during this minute, the frame describes the next one.
        EncodeFrame(DescribeMinute((minute + 1) * 60), options_.Dut1Tenths, frame_);
        frameMinute_ = minute;
    }
    const auto second = static_cast<unsigned>(utc - minute * 60);
    const double origin = static_cast<double>(index_) * 1000.0;
    ++index_;

    TLowSpan spans[kMaxSpans];
    std::size_t count = ShapeSpans(ShapeOfSecond(frame_, second), spans);
    // Bias and jitter move the edges as the receiver's detector sees them.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        TLowSpan s{origin + spans[i].StartMs + options_.DelayMs,
                   origin + spans[i].EndMs + options_.BiasMs + options_.DelayMs};
        if (options_.JitterMs > 0) {
            s.StartMs += options_.JitterMs * random_.Gaussian();
            s.EndMs += options_.JitterMs * random_.Gaussian();
        }
        if (s.EndMs <= s.StartMs) {
            continue; // shortened away entirely
        }
        if (kept > 0 && s.StartMs <= spans[kept - 1].EndMs) {
            // Edges crossed: the gap of a double pulse closed up.
            if (s.EndMs > spans[kept - 1].EndMs) {
                spans[kept - 1].EndMs = s.EndMs;
            }
            if (s.StartMs < spans[kept - 1].StartMs) {
                spans[kept - 1].StartMs = s.StartMs;
            }
            continue;
        }
        spans[kept++] = s;
    }
    count = kept;

    TUartChar chars[kMaxUartChars];
    const std::size_t received = UartReceive(spans, count, kUartBitMs, chars, kMaxUartChars);
    std::size_t n = 0;
    for (std::size_t i = 0; i < received; ++i) {
        if (random_.Chance(options_.Lose)) {
            continue;
        }
        TSimChar c{chars[i].Value, chars[i].AtMs, index_ - 1};
        if (random_.Chance(options_.Wrong)) {
            c.Value = random_.Byte();
        }
        out[n++] = c;
        if (random_.Chance(options_.Extra)) {
            // A burst of interference somewhere before the next pulse.
            out[n++] = TSimChar{random_.Byte(), c.AtMs + 600.0 * random_.Uniform(), c.Second};
        }
    }
    return n;
}

} // namespace tempix
