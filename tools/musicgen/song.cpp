#include "song.h"

#include <algorithm>
#include <cmath>

namespace musicgen {

using namespace sfxgen;

namespace {

constexpr float kBpm = 112.0f;
constexpr float kBeat = 60.0f / kBpm;
constexpr int kBars = 8;
constexpr float kLoop = kBars * 4 * kBeat;

// A music-box bell: a sine with a little of its octave and twelfth, quickly fading.
Signal bell(float midi, float seconds, float gain) {
    Signal s = silence(seconds + 0.6f);
    const float f = noteHz(midi);
    Oscillator a(Wave::Sine), b(Wave::Sine), c(Wave::Sine);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = timeOf(i);
        const float env = std::min(1.0f, t / 0.004f) * expDecay(t, 0.32f);
        s[i] = gain * env *
               (a.next(f) + 0.3f * b.next(2 * f) * expDecay(t, 0.1f) +
                0.12f * c.next(3 * f) * expDecay(t, 0.05f));
    }
    return s;
}

// A soft plucked bass: a triangle under a short envelope, a touch of lowpassed square.
Signal bass(float midi, float seconds, float gain) {
    Signal s = silence(seconds + 0.2f);
    const float f = noteHz(midi);
    Oscillator tri(Wave::Triangle), sq(Wave::Square);
    OnePole lp;
    const Adsr env{0.006f, 0.18f, 0.55f, 0.12f};
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = timeOf(i);
        s[i] = gain * env.at(t, seconds) * (tri.next(f) + 0.25f * lp.lowpass(sq.next(f), 700.0f));
    }
    return s;
}

// A marimba-like mallet note from two resonator modes.
Signal mallet(Noise& noise, float midi, float gain) {
    const float f = noteHz(midi);
    const Mode modes[] = {{f, 0.5f, 1.0f}, {f * 3.93f, 0.12f, 0.25f}};
    Signal s = strike(malletBurst(noise, 0.004f, 3000.0f), modes, 0.7f);
    for (float& x : s) x *= gain;
    return s;
}

// A soft kick: a sine falling in pitch.
Signal kick(float gain) {
    Signal s = silence(0.25f);
    Oscillator o(Wave::Sine);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = timeOf(i);
        s[i] =
            gain * expDecay(t, 0.07f) * o.next(expLerp(130.0f, 48.0f, std::min(1.0f, t / 0.12f)));
    }
    return s;
}

// A shaker: a short burst of highpassed noise.
Signal shaker(Noise& noise, float gain) {
    Signal s = silence(0.08f);
    Biquad hp;
    hp.set(Biquad::Type::Highpass, 6000.0f, 0.7f);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = timeOf(i);
        s[i] = gain * std::min(1.0f, t / 0.006f) * expDecay(t, 0.02f) * hp.process(noise.white());
    }
    return s;
}

// I vi IV V twice, in C: root notes of the bass and the three notes of each chord.
struct Chord {
    float root;
    float notes[3];
};
constexpr Chord kChords[4] = {
    {36, {60, 64, 67}}, {33, {57, 60, 64}}, {41, {57, 60, 65}}, {43, {59, 62, 67}}};

// The tune, in eighth notes per bar (0: rest), over the chords above.
constexpr float kTune[kBars][8] = {{72, 0, 76, 0, 79, 0, 76, 74}, {72, 0, 69, 0, 72, 0, 0, 0},
                                   {77, 0, 76, 0, 74, 0, 72, 0},  {74, 0, 71, 0, 67, 0, 0, 0},
                                   {72, 0, 76, 0, 79, 0, 81, 79}, {76, 0, 72, 0, 69, 0, 72, 0},
                                   {74, 0, 77, 0, 76, 0, 74, 72}, {71, 0, 74, 0, 72, 0, 0, 0}};

Signal meadowLoop() {
    Noise noise(0x51ee7u);
    Signal mix = silence(kLoop + 1.0f);
    const float eighth = kBeat / 2;
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = kChords[bar % 4];
        const float t0 = float(bar) * 4 * kBeat;
        // Bass on beats one and three: root, then the fifth.
        mixInto(mix, bass(chord.root, kBeat * 1.6f, 0.3f), t0);
        mixInto(mix, bass(chord.root + 7, kBeat * 1.6f, 0.24f), t0 + 2 * kBeat);
        // The chord rolled on the mallets, up on the off-beats.
        for (int e = 0; e < 8; ++e) {
            const float note = chord.notes[(e / 2 + (e % 2)) % 3];
            if (e % 2) mixInto(mix, mallet(noise, note, 0.13f), t0 + float(e) * eighth);
            if (kTune[bar][e] > 0)
                mixInto(mix, bell(kTune[bar][e], eighth, 0.2f), t0 + float(e) * eighth);
            mixInto(mix, shaker(noise, e % 2 ? 0.05f : 0.03f), t0 + float(e) * eighth);
        }
        for (int beat = 0; beat < 4; beat += 2) mixInto(mix, kick(0.32f), t0 + float(beat) * kBeat);
    }
    wrapLoop(mix, kLoop);
    // Gentle, as music under the effects should be; no fades, the loop is seamless.
    const float peak = peakOf(mix);
    if (peak > 0)
        for (float& x : mix) x *= dbToGain(-6.0f) / peak;
    return mix;
}

}  // namespace

void wrapLoop(Signal& s, float loopSeconds) {
    const std::size_t n = samplesFor(loopSeconds);
    for (std::size_t i = n; i < s.size(); ++i) s[(i - n) % n] += s[i];
    s.resize(n, 0.0f);
}

const std::vector<Song>& allSongs() {
    static const std::vector<Song> songs = {{"Music_Meadow", meadowLoop}};
    return songs;
}

}  // namespace musicgen
