// A small synthesis toolkit for the game's sound effects: signals, noise, oscillators,
// envelopes, filters and modal resonators. Everything runs at one sample rate and is
// deterministic, so rendering an effect twice gives the same samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sfxgen {

inline constexpr int kSampleRate = 44100;
inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kTwoPi = 2.0f * kPi;

// Mono audio, nominally in [-1, 1].
using Signal = std::vector<float>;

// Number of samples in `seconds` of audio (rounded to the nearest sample).
std::size_t samplesFor(float seconds);
// A silent signal `seconds` long.
Signal silence(float seconds);
// Time in seconds of sample index `i`.
inline float timeOf(std::size_t i) {
    return static_cast<float>(i) / kSampleRate;
}
// Length of a signal in seconds.
inline float durationOf(const Signal& s) {
    return timeOf(s.size());
}

// Frequency in Hz of a MIDI note number (69 is A4 = 440 Hz).
float noteHz(float midiNote);
// Linear gain of a level in decibels.
float dbToGain(float db);
// exp(-t / tau): the usual exponential decay, 1 at t = 0.
float expDecay(float t, float tau);
// Linear interpolation from `a` (x = 0) to `b` (x = 1).
inline float lerp(float a, float b, float x) {
    return a + (b - a) * x;
}
// Exponential interpolation from `a` to `b`: the natural shape for pitch and cutoff sweeps.
float expLerp(float a, float b, float x);

// Adds `src` scaled by `gain` into `dst` starting at `atSeconds`; `dst` grows if needed.
void mixInto(Signal& dst, const Signal& src, float atSeconds, float gain = 1.0f);

// Deterministic pseudo-random numbers (xorshift32): one seed, one stream, on every platform.
class Noise {
  public:
    explicit Noise(std::uint32_t seed);
    // White noise, uniform in [-1, 1).
    float white();
    // Uniform in [lo, hi).
    float uniform(float lo, float hi);

  private:
    std::uint32_t state_;
};

enum class Wave { Sine, Triangle, Square, Saw };

// Phase-accumulating oscillator. The frequency is given every sample, so glides and vibrato
// stay phase-continuous. Square and saw are band-limited (PolyBLEP) to keep high notes clean.
class Oscillator {
  public:
    explicit Oscillator(Wave wave, float startPhase = 0.0f);
    // The next sample at `freqHz`, in [-1, 1].
    float next(float freqHz);

  private:
    Wave wave_;
    float phase_;  // in cycles, [0, 1)
};

// Attack-decay-sustain-release envelope. The note is held for `hold` seconds (attack and decay
// run inside the hold), then released; the level is 0 outside [0, hold + release].
struct Adsr {
    float attack = 0.005f;
    float decay = 0.1f;
    float sustain = 0.7f;
    float release = 0.1f;

    float at(float t, float hold) const;
};

// One-pole filter, the cheap smoothing and tilt tool. The cutoff may change every sample.
class OnePole {
  public:
    float lowpass(float x, float cutoffHz);
    float highpass(float x, float cutoffHz) { return x - lowpass(x, cutoffHz); }

  private:
    float state_ = 0.0f;
};

// Second-order (RBJ) filter. Call `set` before processing; calling it every sample makes a sweep.
class Biquad {
  public:
    enum class Type { Lowpass, Highpass, Bandpass };

    void set(Type type, float freqHz, float q);
    float process(float x);

  private:
    float b0_ = 1.0f, b1_ = 0.0f, b2_ = 0.0f, a1_ = 0.0f, a2_ = 0.0f;
    float x1_ = 0.0f, x2_ = 0.0f, y1_ = 0.0f, y2_ = 0.0f;
};

// Two-pole resonator ringing at `freqHz` and falling 60 dB in `t60` seconds. An impulse of
// height 1 makes it ring with amplitude 1, so a bank of them is a modal model of a struck body.
class Resonator {
  public:
    Resonator(float freqHz, float t60);
    float process(float x);

  private:
    float c1_, c2_, inGain_;
    float y1_ = 0.0f, y2_ = 0.0f;
};

// One vibration mode of a struck object.
struct Mode {
    float freqHz;
    float t60;  // seconds to fall by 60 dB
    float gain;
};

// The response of a bank of resonators to `excitation`, `seconds` long (the excitation is
// zero-padded or cut to fit).
Signal strike(const Signal& excitation, std::span<const Mode> modes, float seconds);

// A short excitation burst: white noise through a lowpass at `brightnessHz`, under a linear
// decay over `seconds`. Softer mallets are shorter and darker.
Signal malletBurst(Noise& noise, float seconds, float brightnessHz);

// Makes a rendered effect ready to write: removes DC, fades both ends to zero (no clicks) and
// scales the peak to `peakDb` dBFS.
void finish(Signal& s, float fadeInSeconds = 0.002f, float fadeOutSeconds = 0.015f,
            float peakDb = -1.0f);

// Largest absolute sample value.
float peakOf(const Signal& s);
// Mean sample value.
float meanOf(const Signal& s);

}  // namespace sfxgen
