/*
 * Builds sounds in sample buffers: oscillators and seeded noise make raw signal, envelopes and
 * filters shape it, and mixInto layers the results. Sources and filters carry state from sample to
 * sample, so separate voices need separate objects, called once per output sample in time order.
 * Struck sounds go from malletBurst into strike, which rings a bank of resonators. finish belongs
 * last, on the full mix, because its fades and peak level depend on the whole signal.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace sfxgen {

std::size_t samplesFor(float seconds) {
    return static_cast<std::size_t>(std::lround(std::max(seconds, 0.0f) * kSampleRate));
}

Signal silence(float seconds) {
    return Signal(samplesFor(seconds), 0.0f);
}

float noteHz(float midiNote) {
    return 440.0f * std::pow(2.0f, (midiNote - 69.0f) / 12.0f);
}

float dbToGain(float db) {
    return std::pow(10.0f, db / 20.0f);
}

float expDecay(float t, float tau) {
    return std::exp(-t / tau);
}

// Moves by equal ratios, not equal steps: halfway from 100 to 400 is 200. Both ends must be
// nonzero and of the same sign.
float expLerp(float a, float b, float x) {
    return a * std::pow(b / a, x);
}

void mixInto(Signal& dst, const Signal& src, float atSeconds, float gain) {
    const std::size_t start = samplesFor(atSeconds);
    // Grows the target when the source runs past its end but never shortens it, so a caller that
    // wants a fixed length resizes afterwards.
    if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0f);
    for (std::size_t i = 0; i < src.size(); ++i) dst[start + i] += gain * src[i];
}

// Zero is a fixed point of the xor-shift steps and would repeat forever, so it is replaced.
Noise::Noise(std::uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}

float Noise::white() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The top 24 bits give an exact float in [0, 1).
    const float unit = static_cast<float>(state_ >> 8) / 16777216.0f;
    return unit * 2.0f - 1.0f;
}

float Noise::uniform(float lo, float hi) {
    return lerp(lo, hi, (white() + 1.0f) * 0.5f);
}

namespace {

// Correction that removes the aliasing step of a naive discontinuity at phase 0
// (`t` is the phase in cycles, `dt` the phase increment per sample).
float polyBlep(float t, float dt) {
    // Just after the wrap this rises from -1 at t = 0 to 0 at t = dt; the branch below climbs from
    // 0 towards 1 just before it. With dt = 0 neither branch divides.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

}  // namespace

Oscillator::Oscillator(Wave wave, float startPhase) : wave_(wave), phase_(startPhase) {}

float Oscillator::next(float freqHz) {
    // The cap at half a cycle per sample lets a single subtraction wrap the phase below.
    const float dt = std::clamp(freqHz / kSampleRate, 0.0f, 0.5f);
    float out = 0.0f;
    switch (wave_) {
        case Wave::Sine:
            out = std::sin(kTwoPi * phase_);
            break;
        case Wave::Triangle: {
            // Starts at 0 rising, like the sine, so a note begins without a step.
            const float shifted = std::fmod(phase_ + 0.25f, 1.0f);
            out = 1.0f - 4.0f * std::abs(shifted - 0.5f);
            break;
        }
        case Wave::Square:
            // A square has two edges, so it needs two corrections: one for the rise at phase 0 and
            // one, with opposite sign, for the fall at 0.5.
            out = (phase_ < 0.5f ? 1.0f : -1.0f) + polyBlep(phase_, dt) -
                  polyBlep(std::fmod(phase_ + 0.5f, 1.0f), dt);
            break;
        case Wave::Saw:
            out = 2.0f * phase_ - 1.0f - polyBlep(phase_, dt);
            break;
    }
    phase_ += dt;
    if (phase_ >= 1.0f) phase_ -= 1.0f;
    return out;
}

// The release starts from the level reached at `hold`, not from sustain, so a note cut during its
// attack does not jump: attack 0.1 and hold 0.05 fade from 0.5.
float Adsr::at(float t, float hold) const {
    const auto held = [this](float u) {
        if (u < attack) return u / attack;
        const float d = decay > 0.0f ? (u - attack) / decay : 1.0f;
        if (d >= 1.0f) return sustain;
        return sustain + (1.0f - sustain) * (1.0f - d) * (1.0f - d);
    };
    if (t < 0.0f) return 0.0f;
    if (t < hold) return held(t);
    const float r = release > 0.0f ? (t - hold) / release : 1.0f;
    if (r >= 1.0f) return 0.0f;
    return held(hold) * (1.0f - r) * (1.0f - r);
}

float OnePole::lowpass(float x, float cutoffHz) {
    const float a = 1.0f - std::exp(-kTwoPi * std::max(cutoffHz, 1.0f) / kSampleRate);
    state_ += a * (x - state_);
    return state_;
}

// Changes the coefficients only and keeps the sample history, so a cutoff can be swept on every
// sample without restarting the filter.
void Biquad::set(Type type, float freqHz, float q) {
    const float f = std::clamp(freqHz, 10.0f, 0.45f * kSampleRate);
    const float w0 = kTwoPi * f / kSampleRate;
    const float cosW = std::cos(w0);
    const float alpha = std::sin(w0) / (2.0f * std::max(q, 0.05f));
    const float a0 = 1.0f + alpha;
    switch (type) {
        case Type::Lowpass:
            b0_ = (1.0f - cosW) * 0.5f;
            b1_ = 1.0f - cosW;
            b2_ = b0_;
            break;
        case Type::Highpass:
            b0_ = (1.0f + cosW) * 0.5f;
            b1_ = -(1.0f + cosW);
            b2_ = b0_;
            break;
        case Type::Bandpass:  // unit gain at the centre
            b0_ = alpha;
            b1_ = 0.0f;
            b2_ = -alpha;
            break;
    }
    b0_ /= a0;
    b1_ /= a0;
    b2_ /= a0;
    a1_ = -2.0f * cosW / a0;
    a2_ = (1.0f - alpha) / a0;
}

float Biquad::process(float x) {
    const float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

Resonator::Resonator(float freqHz, float t60) {
    // The pole radius is chosen so that after t60 * kSampleRate samples r^n is 0.001, a 60 dB
    // fall.
    const float r = std::pow(0.001f, 1.0f / (std::max(t60, 0.001f) * kSampleRate));
    const float w = kTwoPi * std::clamp(freqHz, 10.0f, 0.45f * kSampleRate) / kSampleRate;
    c1_ = 2.0f * r * std::cos(w);
    c2_ = -r * r;
    // The impulse response of the bare poles is r^n sin((n+1)w) / sin(w).
    inGain_ = std::sin(w);
}

float Resonator::process(float x) {
    const float y = inGain_ * x + c1_ * y1_ + c2_ * y2_;
    y2_ = y1_;
    y1_ = y;
    return y;
}

Signal strike(const Signal& excitation, std::span<const Mode> modes, float seconds) {
    Signal out = silence(seconds);
    for (const Mode& mode : modes) {
        Resonator res(mode.freqHz, mode.t60);
        for (std::size_t i = 0; i < out.size(); ++i) {
            // Past the end of the excitation the input is zero and the mode rings on alone until
            // `seconds` is filled.
            const float x = i < excitation.size() ? excitation[i] : 0.0f;
            out[i] += mode.gain * res.process(x);
        }
    }
    return out;
}

// Draws one value per sample from the caller's generator, so adding or reordering bursts changes
// the noise taken from it later.
Signal malletBurst(Noise& noise, float seconds, float brightnessHz) {
    Signal out = silence(seconds);
    OnePole first, second;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float env = 1.0f - static_cast<float>(i) / static_cast<float>(out.size());
        out[i] = env * second.lowpass(first.lowpass(noise.white(), brightnessHz), brightnessHz);
    }
    return out;
}

void finish(Signal& s, float fadeInSeconds, float fadeOutSeconds, float peakDb) {
    if (s.empty()) return;
    OnePole dcTracker;
    for (float& x : s) x = dcTracker.highpass(x, 20.0f);

    // Raised-cosine fades; the same window carries the last bit of DC away, so the ends stay 0.
    const float fadeIn = static_cast<float>(std::max<std::size_t>(samplesFor(fadeInSeconds), 1));
    // At least one sample, so a zero fade time does not divide by zero.
    const float fadeOut = static_cast<float>(std::max<std::size_t>(samplesFor(fadeOutSeconds), 1));
    const float n = static_cast<float>(s.size());
    Signal window(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float fromStart = static_cast<float>(i) / fadeIn;
        const float toEnd = (n - 1.0f - static_cast<float>(i)) / fadeOut;
        const float x = std::clamp(std::min(fromStart, toEnd), 0.0f, 1.0f);
        window[i] = 0.5f - 0.5f * std::cos(kPi * x);
        s[i] *= window[i];
    }
    double sum = 0.0, windowSum = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        sum += s[i];
        windowSum += window[i];
    }
    if (windowSum > 0.0) {
        // Subtracting a scaled window brings the sum to zero while the ends, where the window is
        // 0, stay put; a plain constant would shift them.
        const float offset = static_cast<float>(sum / windowSum);
        for (std::size_t i = 0; i < s.size(); ++i) s[i] -= offset * window[i];
    }

    // Scaling comes last because the steps above change the peak. Silence is left as it is.
    const float peak = peakOf(s);
    if (peak > 0.0f) {
        const float gain = dbToGain(peakDb) / peak;
        for (float& x : s) x *= gain;
    }
}

float peakOf(const Signal& s) {
    float peak = 0.0f;
    for (float x : s) peak = std::max(peak, std::abs(x));
    return peak;
}

float meanOf(const Signal& s) {
    if (s.empty()) return 0.0f;
    double sum = 0.0;
    for (float x : s) sum += x;
    return static_cast<float>(sum / static_cast<double>(s.size()));
}

}  // namespace sfxgen
