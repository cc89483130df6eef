// Where each byte belongs: the robust decoder's model of the second of the minute and its evidence.
#include "tempix/decode/RobustAlign.h"

#include <cmath>

namespace tempix {

namespace {

// A little probability for any state at every byte, so that the model finds
// its way back after anything (a restart of the receiver, a leap second).
constexpr float kLeak = 1e-5F;
// Bytes are settled once this many wait; the newest kKeepLag stay waiting,
// so every settled byte has seen at least that many bytes after it.
constexpr std::size_t kSettleAt = 128;
constexpr std::size_t kKeepLag = 72;
constexpr float kMinPlaced = 1e-3F;
// Settled bytes between two updates of the channel model.
constexpr std::size_t kLearnEvery = 120;

std::size_t Argmax(const std::array<float, TRobustAlign::kStates>& p) {
    std::size_t best = 0;
    float bestP = -1;
    for (std::size_t s = 0; s < 60; ++s) {
        const float v = p[2 * s] + p[2 * s + 1];
        if (v > bestP) {
            bestP = v;
            best = s;
        }
    }
    return best;
}

void NormaliseStates(std::array<float, TRobustAlign::kStates>& p) {
    float sum = 0;
    for (float v : p) {
        sum += v;
    }
    if (!(sum > 0)) {
        p.fill(1.0F / TRobustAlign::kStates);
        return;
    }
    for (float& v : p) {
        v /= sum;
    }
}

float Power(float x, std::int64_t n) {
    // Beyond a few seconds lost the odds change nothing that matters: the
    // step itself is known.
    n = n > 10 ? 10 : n;
    float p = 1.0F;
    for (std::int64_t i = 0; i < n; ++i) {
        p *= x;
    }
    return p;
}

std::size_t SecondAfter(std::size_t s, std::int64_t delta) {
    return static_cast<std::size_t>((static_cast<std::int64_t>(s) + delta % 60 + 60) % 60);
}

float TimedPulseStep(const TStepOdds& odds, std::int64_t delta, bool fromExtra) {
    // After an extra character the pulse may come in the same second of
    // the grid: the extra one came early in it, the pulse a little late.
    if (fromExtra && delta < 1) {
        delta = 1;
    }
    if (delta < 1) {
        return 0.0F; // two pulses in one second of the grid
    }
    return delta == 1 ? odds.Next : Power(odds.Skip, delta - 1);
}

float TimedExtraStep(const TStepOdds& odds, std::int64_t delta) {
    // A step back: the pulse before came early, the extra character just
    // after it still before the grid's phase.
    return odds.Extra * Power(odds.Skip, delta < 0 ? 0 : delta);
}

} // namespace

TTimedSteps TimedSteps(const TStepOdds& odds, const TGridSeconds& before, const TGridSeconds& after) {
    TTimedSteps steps;
    for (std::size_t t = 0; t < 2; ++t) {
        const std::int64_t from = t == 0 ? before.Pulse : before.Extra;
        steps.ToPulse[t] = after.Pulse - from;
        steps.ToExtra[t] = after.Extra - from;
        steps.PulseOdds[t] = TimedPulseStep(odds, steps.ToPulse[t], t == 1);
        steps.ExtraOdds[t] = TimedExtraStep(odds, steps.ToExtra[t]);
    }
    return steps;
}

void BitEvidence(const TMinuteEvidence& minute, const TChannelModel& model, TMinuteBits& bits) {
    std::array<float, kByteClasses> aLlr{};
    std::array<float, kByteClasses> bLlr{};
    const auto& shortP = model.Pulse[static_cast<std::size_t>(TShape::Short)];
    const auto& longP = model.Pulse[static_cast<std::size_t>(TShape::Long)];
    const auto& extraLongP = model.Pulse[static_cast<std::size_t>(TShape::ExtraLong)];
    for (std::size_t c = 0; c < kByteClasses; ++c) {
        aLlr[c] = std::log(longP[c] / shortP[c]);
        bLlr[c] = std::log(extraLongP[c] / longP[c]);
    }
    bits = TMinuteBits{};
    for (std::size_t s = 17; s <= 58; ++s) {
        const auto& llr = s <= 51 ? aLlr : bLlr;
        float sum = 0;
        for (std::size_t c = 0; c < kByteClasses; ++c) {
            sum += minute.Classes[s][c] * llr[c];
        }
        (s <= 51 ? bits.A : bits.B)[s] = s == 52 ? 0.0F : sum;
    }
}

std::int64_t NearestSecond(std::size_t s, std::int64_t ref) {
    const std::int64_t refS = ref - MinuteOfSecond(ref) * 60;
    std::int64_t d = static_cast<std::int64_t>(s) - refS; // -59..59
    if (d >= 30) {
        d -= 60;
    } else if (d < -30) {
        d += 60;
    }
    return ref + d;
}

TRobustAlign::TRobustAlign() {
    Reset();
}

void TRobustAlign::Reset() {
    model_ = DefaultChannel();
    prior_ = model_;
    for (auto& row : pulseCounts_) {
        row.fill(0.0F);
    }
    extraCounts_.fill(0.0F);
    settledCount_ = 0;
    pulseCount_ = 0;
    skipCount_ = 0;
    sinceLearn_ = 0;
    InitSecondPriors(priors_);
    MixEmission(model_, priors_, mixed_);
    MixEmission(model_, priors_, flat_);
    newestAlpha_ = 0;
    pending_ = 0;
    started_ = false;
    forwardSecond_ = 0;
    historyHead_ = 0;
    historyCount_ = 0;
    for (TMinuteEvidence& m : minutes_) {
        m = TMinuteEvidence{};
    }
}

void TRobustAlign::Push(std::uint8_t value, float grid, const TGridSeconds& place) {
    if (pending_ >= kSettleAt) {
        SettleOldest(pending_ - kKeepLag);
    }
    const std::uint8_t c = ByteClassOf(value);
    const std::size_t slot = (newestAlpha_ + 1) % kLag;
    std::array<float, kStates>& next = alpha_[slot];
    if (!started_) {
        // The first byte may be any second, a pulse or not.
        for (std::size_t s = 0; s < 60; ++s) {
            next[2 * s] = mixed_[s][c] * grid;
            next[2 * s + 1] = model_.Extra[c];
        }
    } else if (place.Timed) {
        // The seconds since the byte before are known: each state it was in
        // leads to one pulse state and one extra state.
        const std::array<float, kStates>& prev = alpha_[newestAlpha_];
        const TTimedSteps steps = TimedSteps(model_.Step, lagAt_[newestAlpha_], place);
        std::array<float, kStates> step{};
        for (std::size_t t = 0; t < 2; ++t) {
            for (std::size_t s = 0; s < 60; ++s) {
                const float p = prev[2 * s + t];
                step[2 * SecondAfter(s, steps.ToPulse[t])] += steps.PulseOdds[t] * p;
                step[2 * SecondAfter(s, steps.ToExtra[t]) + 1] += steps.ExtraOdds[t] * p;
            }
        }
        const float leak = kLeak / 60.0F;
        for (std::size_t s = 0; s < 60; ++s) {
            next[2 * s] = ((1.0F - kLeak) * step[2 * s] + leak) * mixed_[s][c] * grid;
            next[2 * s + 1] = ((1.0F - kLeak) * step[2 * s + 1] + leak) * model_.Extra[c];
        }
    } else {
        const std::array<float, kStates>& prev = alpha_[newestAlpha_];
        const TStepOdds& odds = model_.Step;
        std::array<float, 60> at{};
        for (std::size_t s = 0; s < 60; ++s) {
            at[s] = prev[2 * s] + prev[2 * s + 1];
        }
        const float leak = kLeak / 60.0F;
        for (std::size_t s = 0; s < 60; ++s) {
            const float pulse = odds.Next * at[(s + 59) % 60] + odds.Skip * at[(s + 58) % 60];
            next[2 * s] = ((1.0F - kLeak) * pulse + leak) * mixed_[s][c] * grid;
            next[2 * s + 1] = ((1.0F - kLeak) * odds.Extra * at[s] + leak) * model_.Extra[c];
        }
    }
    NormaliseStates(next);
    const std::size_t s = Argmax(next);
    forwardSecond_ = started_ ? NearestSecond(s, forwardSecond_ + 1) : static_cast<std::int64_t>(s);
    started_ = true;
    lagClass_[slot] = c;
    lagGrid_[slot] = grid;
    lagAt_[slot] = place;
    lagSecond_[slot] = forwardSecond_;
    newestAlpha_ = slot;
    ++pending_;
}

void TRobustAlign::Settle() {
    if (pending_ > 0) {
        SettleOldest(pending_);
    }
}

// One step of the backward pass: from the byte after (its slot later and
// its probabilities b) to the byte before it (its slot).
void TRobustAlign::BackStep(const std::array<float, kStates>& b, std::size_t later, std::size_t slot,
                            std::array<float, kStates>& out) const {
    const TStepOdds& odds = model_.Step;
    const std::uint8_t c = lagClass_[later];
    const float grid = lagGrid_[later];
    const TGridSeconds& at = lagAt_[later];
    if (at.Timed) {
        const TTimedSteps steps = TimedSteps(odds, lagAt_[slot], at);
        for (std::size_t t = 0; t < 2; ++t) {
            const float pulseOdds = steps.PulseOdds[t] * grid;
            const float extraOdds = steps.ExtraOdds[t] * model_.Extra[c];
            for (std::size_t s = 0; s < 60; ++s) {
                const std::size_t p = SecondAfter(s, steps.ToPulse[t]);
                out[2 * s + t] = extraOdds * b[2 * SecondAfter(s, steps.ToExtra[t]) + 1] +
                                 pulseOdds * mixed_[p][c] * b[2 * p];
            }
        }
        NormaliseStates(out);
        return;
    }
    for (std::size_t s = 0; s < 60; ++s) {
        const std::size_t s1 = (s + 1) % 60;
        const std::size_t s2 = (s + 2) % 60;
        const float v =
            (odds.Next * mixed_[s1][c] * b[2 * s1] + odds.Skip * mixed_[s2][c] * b[2 * s2]) * grid +
            odds.Extra * model_.Extra[c] * b[2 * s + 1];
        out[2 * s] = v;
        out[2 * s + 1] = v;
    }
    NormaliseStates(out);
}

void TRobustAlign::Smoothed(std::size_t back, std::array<float, kStates>& gamma) const {
    std::array<float, kStates> b{};
    b.fill(1.0F);
    std::size_t slot = newestAlpha_;
    for (std::size_t i = 0; i < back && i + 1 < kLag; ++i) {
        const std::size_t later = slot;
        slot = (slot + kLag - 1) % kLag;
        std::array<float, kStates> out{};
        BackStep(b, later, slot, out);
        b = out;
    }
    for (std::size_t k = 0; k < kStates; ++k) {
        gamma[k] = alpha_[slot][k] * b[k];
    }
    NormaliseStates(gamma);
}

void TRobustAlign::SettleOldest(std::size_t count) {
    // Backward pass from the newest byte over all that wait.
    std::size_t slot = newestAlpha_;
    beta_[slot].fill(1.0F);
    for (std::size_t i = 1; i < pending_; ++i) {
        const std::size_t later = slot;
        slot = (slot + kLag - 1) % kLag;
        BackStep(beta_[later], later, slot, beta_[slot]);
    }
    // slot is now the oldest waiting byte: settle from there, in order.
    for (std::size_t i = 0; i < count; ++i) {
        std::array<float, kStates> gamma{};
        for (std::size_t k = 0; k < kStates; ++k) {
            gamma[k] = alpha_[slot][k] * beta_[slot][k];
        }
        NormaliseStates(gamma);
        Place(slot, gamma);
        slot = (slot + 1) % kLag;
    }
    pending_ -= count;
}

TMinuteEvidence& TRobustAlign::EvidenceFor(std::int64_t minute, bool& ok) {
    TMinuteEvidence& m = minutes_[static_cast<std::size_t>(minute) % kMinutes];
    ok = true;
    if (m.Minute < minute) {
        m = TMinuteEvidence{};
        m.Minute = minute;
    } else if (m.Minute > minute) {
        ok = false; // older than what is kept
    }
    return m;
}

std::size_t TRobustAlign::BytesSince(std::int64_t second) const {
    std::size_t n = 0;
    while (n < historyCount_ && History(n).Second >= second) {
        ++n;
    }
    return n;
}

const TMinuteEvidence* TRobustAlign::Evidence(std::int64_t minute) const {
    if (minute < 0) {
        return nullptr;
    }
    const TMinuteEvidence& m = minutes_[static_cast<std::size_t>(minute) % kMinutes];
    return m.Minute == minute ? &m : nullptr;
}

void TRobustAlign::Place(std::size_t slot, const std::array<float, kStates>& gamma) {
    const std::uint8_t c = lagClass_[slot];
    // Counted on from the byte settled before: the forward pass alone can
    // lose its place in a run of alike pulses (a minute of zeros), the
    // smoothed second does not.
    const std::int64_t ref = historyCount_ > 0 ? History(0).Second + 1 : lagSecond_[slot];
    const std::int64_t second = NearestSecond(Argmax(gamma), ref);
    float extraMass = 0;
    for (std::size_t s = 0; s < 60; ++s) {
        extraMass += gamma[2 * s + 1];
    }
    extraCounts_[c] += extraMass;
    settledCount_ += 1.0F;
    if (historyCount_ > 0 && extraMass < 0.5F) {
        // A pulse two seconds after the one before: one between was lost.
        const std::int64_t step = second - History(0).Second;
        pulseCount_ += 1.0F;
        skipCount_ += step >= 2 && step <= 5 ? static_cast<float>(step - 1) : 0.0F;
    }
    history_[historyHead_] = TPlacedByte{c, lagGrid_[slot], second, lagAt_[slot]};
    historyHead_ = (historyHead_ + 1) % kHistory;
    if (historyCount_ < kHistory) {
        ++historyCount_;
    }
    const auto& pulse = model_.Pulse;
    for (std::size_t s = 0; s < 60; ++s) {
        const float g = gamma[2 * s];
        if (g < kMinPlaced) {
            continue;
        }
        const std::int64_t u = NearestSecond(s, second);
        if (u < 0) {
            continue;
        }
        bool ok = false;
        TMinuteEvidence& m = EvidenceFor(MinuteOfSecond(u), ok);
        if (ok) {
            m.Classes[s][c] += g;
            m.Pulses += g;
        }
        // The constant bits are learnt as they come.
        std::array<float, kPulseShapes> post{};
        float sum = 0;
        for (std::size_t k = 0; k < kPulseShapes; ++k) {
            post[k] = priors_.Shape[s][k] * pulse[k][c];
            sum += post[k];
        }
        if (sum > 0) {
            for (float& v : post) {
                v /= sum;
            }
            LearnSecond(priors_, s, post, g);
            for (std::size_t k = 0; k < kPulseShapes; ++k) {
                pulseCounts_[k][c] += g * post[k];
            }
            MixEmissionRow(model_, priors_, s, mixed_[s]);
        }
    }
    if (++sinceLearn_ >= kLearnEvery) {
        sinceLearn_ = 0;
        Learn();
    }
}

void TRobustAlign::Learn() {
    // The channel as the recent bytes show it, drawn towards the default so
    // that a shape seldom seen keeps its measured form, and no class is ever
    // ruled out. The counts decay: about the last ten minutes count.
    constexpr float kPriorWeight = 40.0F;
    constexpr float kFloor = 0.002F;
    constexpr float kDecay = 0.85F;
    for (std::size_t k = 0; k < kPulseShapes; ++k) {
        float n = 0;
        for (float v : pulseCounts_[k]) {
            n += v;
        }
        for (std::size_t c = 0; c < kByteClasses; ++c) {
            const float p = (pulseCounts_[k][c] + kPriorWeight * prior_.Pulse[k][c]) / (n + kPriorWeight);
            model_.Pulse[k][c] = p < kFloor ? kFloor : p;
            pulseCounts_[k][c] *= kDecay;
        }
    }
    // A byte of no clean pattern is noise, as likely in any second: one rate
    // for every shape but the double pulse, whose own pattern it is. Learnt
    // per shape it would feed itself (noise taken for 1 bits, then more so).
    float noise = 0;
    float all = 0;
    for (std::size_t k = 0; k < kPulseShapes; ++k) {
        if (static_cast<TShape>(k) == TShape::Double) {
            continue;
        }
        for (std::size_t c = 0; c < kByteClasses; ++c) {
            all += model_.Pulse[k][c];
        }
        noise += model_.Pulse[k][kByteClasses - 1];
    }
    noise /= all;
    for (std::size_t k = 0; k < kPulseShapes; ++k) {
        if (static_cast<TShape>(k) == TShape::Double) {
            continue;
        }
        auto& row = model_.Pulse[k];
        const float rest = 1.0F - row[kByteClasses - 1];
        for (std::size_t c = 0; c + 1 < kByteClasses; ++c) {
            row[c] *= (1.0F - noise) / rest;
        }
        row[kByteClasses - 1] = noise;
    }
    float n = 0;
    for (float v : extraCounts_) {
        n += v;
    }
    for (std::size_t c = 0; c < kByteClasses; ++c) {
        const float p = (extraCounts_[c] + kPriorWeight * prior_.Extra[c]) / (n + kPriorWeight);
        model_.Extra[c] = p < kFloor ? kFloor : p;
        extraCounts_[c] *= kDecay;
    }
    // How often an extra character comes.
    float rate = (n + 0.05F * kPriorWeight) / (settledCount_ + kPriorWeight);
    rate = rate < 0.01F ? 0.01F : (rate > 0.25F ? 0.25F : rate);
    float skip = (skipCount_ + 0.02F * kPriorWeight) / (pulseCount_ + kPriorWeight);
    skip = skip < 0.005F ? 0.005F : (skip > 0.15F ? 0.15F : skip);
    model_.Step.Extra = rate;
    model_.Step.Skip = skip;
    model_.Step.Next = 1.0F - rate - skip;
    settledCount_ *= kDecay;
    pulseCount_ *= kDecay;
    skipCount_ *= kDecay;
    MixEmission(model_, priors_, mixed_);
    TSecondPriors flat;
    InitSecondPriors(flat);
    MixEmission(model_, flat, flat_);
}

} // namespace tempix
