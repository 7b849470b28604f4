#include "effects.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sfxgen {

namespace {

// ---- Shared voices -------------------------------------------------------------------------

// A pitched note: an oscillator under an ADSR, through a lowpass that opens with the envelope.
struct NoteSpec {
    Wave wave = Wave::Saw;
    float hz = 440.0f;
    float hold = 0.1f;
    Adsr env;
    float cutoffHz = 4000.0f;   // lowpass cutoff at full envelope level
    float glide = 1.0f;         // pitch ratio reached at the end of the hold
    float vibratoDepth = 0.0f;  // fraction of the pitch
    float vibratoHz = 5.5f;
    float vibratoDelay = 0.2f;  // seconds for the vibrato to reach full depth
};

Signal note(const NoteSpec& n) {
    Signal out = silence(n.hold + n.env.release);
    Oscillator osc(n.wave);
    Oscillator lfo(Wave::Sine);
    Biquad lowpass;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeOf(i);
        const float level = n.env.at(t, n.hold);
        const float vibrato =
            n.vibratoDepth * std::min(t / n.vibratoDelay, 1.0f) * lfo.next(n.vibratoHz);
        const float hz = expLerp(n.hz, n.hz * n.glide, std::min(t / n.hold, 1.0f));
        lowpass.set(Biquad::Type::Lowpass, n.cutoffHz * lerp(0.3f, 1.0f, level), 0.8f);
        out[i] = level * lowpass.process(osc.next(hz * (1.0f + vibrato)));
    }
    return out;
}

// One sine partial of a bell: frequency ratio to the fundamental, level and decay time constant.
struct Partial {
    float ratio;
    float gain;
    float tau;
};

// A struck bell or chime: decaying sine partials with a 1 ms onset, damped over its last
// 20 ms so that cutting it short does not click.
Signal bell(float hz, float seconds, std::span<const Partial> partials) {
    Signal out = silence(seconds);
    for (const Partial& p : partials) {
        Oscillator osc(Wave::Sine);
        for (std::size_t i = 0; i < out.size(); ++i) {
            const float t = timeOf(i);
            const float ends = std::min({t / 0.001f, (seconds - t) / 0.02f, 1.0f});
            out[i] += p.gain * ends * expDecay(t, p.tau) * osc.next(hz * p.ratio);
        }
    }
    return out;
}

// A sine "drum" whose pitch falls exponentially from `fromHz` to `toHz` with time constant
// `sweepTau`, decaying with `ampTau`: thuds, pops and bounces.
Signal pitchDrop(float fromHz, float toHz, float sweepTau, float ampTau, float seconds) {
    Signal out = silence(seconds);
    Oscillator osc(Wave::Sine);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeOf(i);
        const float hz = toHz + (fromHz - toHz) * expDecay(t, sweepTau);
        out[i] = std::min(t / 0.001f, 1.0f) * expDecay(t, ampTau) * osc.next(hz);
    }
    return out;
}

// ---- Interface -----------------------------------------------------------------------------

// A bright rising two-note blip (C6 then G6) with a square edge: "yes".
Signal buttonPositive() {
    const Adsr env{.attack = 0.003f, .decay = 0.03f, .sustain = 0.6f, .release = 0.05f};
    NoteSpec first{.wave = Wave::Square,
                   .hz = noteHz(84),
                   .hold = 0.045f,
                   .env = env,
                   .cutoffHz = 5000.0f,
                   .glide = 1.03f};
    NoteSpec second = first;
    second.hz = noteHz(91);
    second.hold = 0.07f;
    second.env.release = 0.07f;
    Signal out;
    mixInto(out, note(first), 0.0f, 0.8f);
    mixInto(out, note(second), 0.055f, 1.0f);
    return out;
}

// A lower falling two-note blip (G4 then C4), soft and round: "back".
Signal buttonNegative() {
    const Adsr env{.attack = 0.004f, .decay = 0.04f, .sustain = 0.55f, .release = 0.06f};
    NoteSpec first{.wave = Wave::Triangle,
                   .hz = noteHz(67),
                   .hold = 0.05f,
                   .env = env,
                   .cutoffHz = 1800.0f,
                   .glide = 0.97f};
    NoteSpec second = first;
    second.hz = noteHz(60);
    second.hold = 0.08f;
    second.glide = 0.94f;
    second.env.release = 0.08f;
    NoteSpec buzz = second;  // a little square underneath gives the "nope" its edge
    buzz.wave = Wave::Square;
    buzz.cutoffHz = 900.0f;
    Signal out;
    mixInto(out, note(first), 0.0f, 0.9f);
    mixInto(out, note(second), 0.06f, 1.0f);
    mixInto(out, note(buzz), 0.06f, 0.35f);
    return out;
}

// ---- Progress ------------------------------------------------------------------------------

// A quick rising bell arpeggio (C6 E6 G6 C7) whose last note rings: section complete.
Signal sectionWin() {
    constexpr std::array<Partial, 3> kWarmBell{
        {{1.0f, 1.0f, 0.18f}, {2.0f, 0.35f, 0.08f}, {3.0f, 0.12f, 0.05f}}};
    constexpr std::array<float, 4> kNotes{84, 88, 91, 96};
    Signal out;
    for (std::size_t k = 0; k < kNotes.size(); ++k) {
        const bool last = k + 1 == kNotes.size();
        const float hz = noteHz(kNotes[k]);
        Signal tone = bell(hz, last ? 0.45f : 0.2f, kWarmBell);
        NoteSpec body{.wave = Wave::Triangle,
                      .hz = hz,
                      .hold = last ? 0.2f : 0.05f,
                      .env = {.attack = 0.002f,
                              .decay = 0.05f,
                              .sustain = 0.4f,
                              .release = last ? 0.2f : 0.06f},
                      .cutoffHz = 6000.0f};
        mixInto(tone, note(body), 0.0f, 0.3f);
        mixInto(out, tone, 0.07f * static_cast<float>(k), last ? 1.0f : 0.75f);
    }
    return out;
}

// A brass fanfare: a run up to G5, a short "ta-da" and a held C major chord with vibrato.
Signal win() {
    const Adsr brass{.attack = 0.015f, .decay = 0.06f, .sustain = 0.75f, .release = 0.05f};
    struct Step {
        float at, midi, hold;
    };
    constexpr std::array<Step, 6> kRun{{{0.00f, 67, 0.09f},
                                        {0.12f, 72, 0.09f},
                                        {0.24f, 76, 0.09f},
                                        {0.36f, 79, 0.18f},
                                        {0.60f, 76, 0.07f},
                                        {0.70f, 79, 0.07f}}};
    Signal out;
    for (const Step& s : kRun) {
        NoteSpec n{.wave = Wave::Saw,
                   .hz = noteHz(s.midi),
                   .hold = s.hold,
                   .env = brass,
                   .cutoffHz = 3200.0f};
        mixInto(out, note(n), s.at, 0.55f);
    }
    const Adsr swell{.attack = 0.03f, .decay = 0.15f, .sustain = 0.8f, .release = 0.22f};
    constexpr std::array<float, 4> kChord{72, 76, 79, 84};
    for (float midi : kChord) {
        for (float cents : {-5.0f, 5.0f}) {  // two detuned voices per note for a section sound
            NoteSpec n{.wave = Wave::Saw,
                       .hz = noteHz(midi + cents / 100.0f),
                       .hold = 0.5f,
                       .env = swell,
                       .cutoffHz = 2800.0f,
                       .vibratoDepth = 0.006f,
                       .vibratoHz = 5.5f,
                       .vibratoDelay = 0.25f};
            mixInto(out, note(n), 0.82f, 0.22f);
        }
    }
    NoteSpec bass{
        .wave = Wave::Triangle, .hz = noteHz(48), .hold = 0.5f, .env = swell, .cutoffHz = 800.0f};
    mixInto(out, note(bass), 0.82f, 0.5f);
    return out;
}

// A sad "wah wah wah waaah": four falling muted-trumpet notes, the last bending down and wobbling.
Signal lose() {
    constexpr std::array<float, 4> kNotes{67, 66, 65, 64};
    constexpr float kStep = 0.26f;
    Signal out;
    for (std::size_t k = 0; k < kNotes.size(); ++k) {
        const bool last = k + 1 == kNotes.size();
        const float hold = last ? 0.55f : 0.2f;
        const float length = hold + 0.12f;
        Signal voice = silence(length);
        Oscillator saw(Wave::Saw);
        Oscillator square(Wave::Square);
        Oscillator lfo(Wave::Sine);
        Biquad mute;
        const Adsr env{.attack = 0.02f, .decay = 0.1f, .sustain = 0.8f, .release = 0.12f};
        for (std::size_t i = 0; i < voice.size(); ++i) {
            const float t = timeOf(i);
            const float x = std::min(t / hold, 1.0f);
            // The mute opens and closes once per note: the "wah".
            const float wah = std::sin(kPi * x);
            const float bend = last ? expLerp(1.0f, 0.94f, x) : 1.0f;
            const float wobble = last ? 0.012f * x * lfo.next(5.0f) : 0.0f;
            const float hz = noteHz(kNotes[k]) * bend * (1.0f + wobble);
            mute.set(Biquad::Type::Lowpass, 350.0f + 1700.0f * wah, 2.0f);
            const float raw = 0.6f * saw.next(hz) + 0.4f * square.next(hz);
            voice[i] = env.at(t, hold) * mute.process(raw);
        }
        mixInto(out, voice, kStep * static_cast<float>(k), 1.0f);
    }
    return out;
}

// A tape being rewound: a warbling tone and hiss that speed up and rise together.
Signal sfxRewind() {
    constexpr float kLength = 1.2f;
    Noise noise(0x5EED0006u);
    Signal out = silence(kLength);
    Oscillator saw(Wave::Saw);
    Biquad toneBand, hissBand;
    float scrubPhase = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeOf(i);
        const float x = t / kLength;
        // The reels spin up: the scrub wobble gets faster and the pitch climbs.
        const float scrubHz = expLerp(6.0f, 24.0f, x);
        scrubPhase += scrubHz / kSampleRate;
        const float scrub = std::sin(kTwoPi * scrubPhase);
        const float hz = expLerp(160.0f, 900.0f, x) * (1.0f + 0.3f * scrub);
        toneBand.set(Biquad::Type::Bandpass, hz * 2.5f, 1.5f);
        hissBand.set(Biquad::Type::Bandpass, 2500.0f * (1.0f + 0.25f * scrub), 1.2f);
        const float tone = toneBand.process(saw.next(hz));
        const float hiss = hissBand.process(noise.white());
        // Reversed-tape swell: quiet at first, loudest just before the stop.
        const float swell = lerp(0.3f, 1.0f, x * x) * std::min((kLength - t) / 0.06f, 1.0f);
        out[i] = swell * (0.8f * tone + 0.35f * hiss);
    }
    return out;
}

// ---- Ball and hand -------------------------------------------------------------------------

// A whoosh: band-passed noise whose centre sweeps up and back down as the ball leaves the hand.
Signal throwWhoosh() {
    constexpr float kLength = 0.35f;
    Noise noise(0x5EED0004u);
    Signal out = silence(kLength);
    Biquad body, air;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeOf(i);
        const float x = t / kLength;
        const float sweep = x < 0.4f ? expLerp(500.0f, 2200.0f, x / 0.4f)
                                     : expLerp(2200.0f, 900.0f, (x - 0.4f) / 0.6f);
        body.set(Biquad::Type::Bandpass, sweep, 2.5f);
        air.set(Biquad::Type::Bandpass, sweep * 2.0f, 1.5f);
        const float level = x < 0.35f ? std::sin(0.5f * kPi * x / 0.35f)
                                      : std::pow(1.0f - (x - 0.35f) / 0.65f, 2.0f);
        const float n = noise.white();
        out[i] = level * (body.process(n) + 0.4f * air.process(n));
    }
    return out;
}

// A catch pop: a fast falling "pup" over a tiny click and a soft body thump.
Signal catchBall() {
    constexpr float kLength = 0.12f;
    Noise noise(0x5EED0013u);
    Signal out = pitchDrop(1200.0f, 250.0f, 0.012f, 0.025f, kLength);
    mixInto(out, pitchDrop(220.0f, 160.0f, 0.02f, 0.03f, kLength), 0.0f, 0.6f);
    Signal click = silence(0.006f);
    Biquad band;
    band.set(Biquad::Type::Bandpass, 2500.0f, 1.0f);
    for (std::size_t i = 0; i < click.size(); ++i) {
        const float env = 1.0f - static_cast<float>(i) / static_cast<float>(click.size());
        click[i] = env * band.process(noise.white());
    }
    mixInto(out, click, 0.0f, 1.5f);
    return out;
}

// A rubber ball bounce: a squashy pitch flick up then a round, falling "bwop".
Signal ball() {
    constexpr float kLength = 0.25f;
    Noise noise(0x5EED0010u);
    Signal out = silence(kLength);
    Oscillator osc(Wave::Sine);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeOf(i);
        // 10 ms of squash raises the pitch, then the rebound lets it fall.
        const float hz = t < 0.01f ? expLerp(180.0f, 320.0f, t / 0.01f)
                                   : 110.0f + 210.0f * expDecay(t - 0.01f, 0.035f);
        const float s = osc.next(hz);
        out[i] = std::min(t / 0.002f, 1.0f) * expDecay(t, 0.06f) * (s + 0.25f * s * s * s);
    }
    mixInto(out, malletBurst(noise, 0.004f, 2000.0f), 0.0f, 0.6f);
    return out;
}

// ---- Struck objects ------------------------------------------------------------------------

// A hollow wooden knock: damped wood modes over a low ringing air cavity.
Signal barrel() {
    constexpr std::array<Mode, 6> kModes{{{110.0f, 0.28f, 0.8f},
                                          {236.0f, 0.16f, 0.6f},
                                          {487.0f, 0.12f, 0.45f},
                                          {781.0f, 0.08f, 0.3f},
                                          {1232.0f, 0.05f, 0.2f},
                                          {1851.0f, 0.035f, 0.1f}}};
    Noise noise(0x5EED0007u);
    return strike(malletBurst(noise, 0.004f, 3000.0f), kModes, 0.35f);
}

// A dull stone knock: dense, heavily damped modes and a short gritty tail; no ring.
Signal stone() {
    constexpr std::array<Mode, 6> kModes{{{190.0f, 0.05f, 0.7f},
                                          {417.0f, 0.04f, 0.6f},
                                          {763.0f, 0.035f, 0.4f},
                                          {1241.0f, 0.03f, 0.25f},
                                          {1906.0f, 0.02f, 0.15f},
                                          {2710.0f, 0.015f, 0.1f}}};
    constexpr float kLength = 0.2f;
    Noise noise(0x5EED0015u);
    Signal out = strike(malletBurst(noise, 0.003f, 2500.0f), kModes, kLength);
    Signal grit = silence(kLength);
    Biquad dull;
    dull.set(Biquad::Type::Lowpass, 1500.0f, 0.7f);
    for (std::size_t i = 0; i < grit.size(); ++i) {
        grit[i] = expDecay(timeOf(i), 0.02f) * dull.process(noise.white());
    }
    mixInto(out, grit, 0.0f, 0.5f);
    return out;
}

// A metallic clank that rings: a sharp click into inharmonic, slowly beating bar modes.
Signal metal() {
    // Free-bar ratios 1 : 2.76 : 5.40 : 8.93, with near-twins that beat against them.
    constexpr std::array<Mode, 7> kModes{{{620.0f, 0.55f, 1.0f},
                                          {626.0f, 0.5f, 0.5f},
                                          {1711.0f, 0.4f, 0.7f},
                                          {1722.0f, 0.35f, 0.3f},
                                          {3348.0f, 0.3f, 0.45f},
                                          {5537.0f, 0.2f, 0.25f},
                                          {7210.0f, 0.12f, 0.15f}}};
    constexpr float kLength = 0.6f;
    Noise noise(0x5EED0008u);
    Signal out = strike(malletBurst(noise, 0.0015f, 9000.0f), kModes, kLength);
    Signal clank = silence(0.03f);
    Biquad bright;
    bright.set(Biquad::Type::Highpass, 2000.0f, 0.7f);
    for (std::size_t i = 0; i < clank.size(); ++i) {
        clank[i] = expDecay(timeOf(i), 0.006f) * bright.process(noise.white());
    }
    mixInto(out, clank, 0.0f, 0.6f);
    return out;
}

// A heavy metal crash: two quick impacts into many low inharmonic modes and a noisy wash.
Signal metalCrash() {
    constexpr float kLength = 0.7f;
    constexpr int kModeCount = 16;
    Noise noise(0x5EED0009u);
    std::array<Mode, kModeCount> modes{};
    for (int k = 0; k < kModeCount; ++k) {
        const float x = static_cast<float>(k) / (kModeCount - 1);
        modes[static_cast<std::size_t>(k)] = {
            .freqHz = expLerp(170.0f, 5200.0f, x) * noise.uniform(0.93f, 1.07f),
            .t60 = lerp(0.9f, 0.3f, x) * noise.uniform(0.8f, 1.2f),
            .gain = lerp(1.0f, 0.35f, x) * noise.uniform(0.6f, 1.0f)};
    }
    Signal hits = malletBurst(noise, 0.005f, 6000.0f);
    mixInto(hits, malletBurst(noise, 0.004f, 4000.0f), 0.045f, 0.7f);
    Signal out = strike(hits, modes, kLength);
    Signal wash = silence(kLength);
    Biquad bright;
    bright.set(Biquad::Type::Highpass, 1500.0f, 0.7f);
    for (std::size_t i = 0; i < wash.size(); ++i) {
        const float t = timeOf(i);
        const float secondHit = t >= 0.045f ? 0.6f * expDecay(t - 0.045f, 0.1f) : 0.0f;
        wash[i] = (expDecay(t, 0.12f) + secondHit) * bright.process(noise.white());
    }
    mixInto(out, wash, 0.0f, 0.5f);
    return out;
}

// A sparkling gem chime: two glassy high bell notes with tiny random glints around them.
Signal gem() {
    constexpr std::array<Partial, 4> kGlass{
        {{1.0f, 1.0f, 0.22f}, {2.01f, 0.45f, 0.12f}, {3.03f, 0.25f, 0.07f}, {4.22f, 0.15f, 0.05f}}};
    constexpr float kLength = 0.55f;
    Noise noise(0x5EED0011u);
    Signal out = silence(kLength);
    mixInto(out, bell(noteHz(95), 0.45f, kGlass), 0.0f, 0.7f);    // B6
    mixInto(out, bell(noteHz(100), 0.48f, kGlass), 0.06f, 1.0f);  // E7
    constexpr std::array<Partial, 1> kGlint{{{1.0f, 1.0f, 0.012f}}};
    for (int k = 0; k < 10; ++k) {
        const float at = noise.uniform(0.02f, 0.35f);
        const float hz = noise.uniform(4000.0f, 9000.0f);
        mixInto(out, bell(hz, 0.06f, kGlint), at, noise.uniform(0.1f, 0.25f));
    }
    out.resize(samplesFor(kLength));
    return out;
}

// A soft, cute hit on a small creature: a padded low thud and a quick rising squeak.
Signal glimmetHitted() {
    constexpr float kLength = 0.25f;
    Noise noise(0x5EED0012u);
    Signal out = pitchDrop(160.0f, 70.0f, 0.03f, 0.05f, kLength);
    Signal puff = silence(0.06f);
    Biquad soft;
    soft.set(Biquad::Type::Lowpass, 600.0f, 0.7f);
    for (std::size_t i = 0; i < puff.size(); ++i) {
        puff[i] = expDecay(timeOf(i), 0.01f) * soft.process(noise.white());
    }
    mixInto(out, puff, 0.0f, 1.5f);

    Signal squeak = silence(0.18f);
    Oscillator osc(Wave::Triangle);
    Oscillator trill(Wave::Sine);
    Biquad round;
    const Adsr env{.attack = 0.01f, .decay = 0.03f, .sustain = 0.7f, .release = 0.09f};
    for (std::size_t i = 0; i < squeak.size(); ++i) {
        const float t = timeOf(i);
        // Shoots up to a yelp, then settles a little lower.
        const float hz = t < 0.03f ? expLerp(700.0f, 1300.0f, t / 0.03f)
                                   : 1050.0f + 250.0f * expDecay(t - 0.03f, 0.03f);
        round.set(Biquad::Type::Lowpass, 3000.0f, 0.7f);
        squeak[i] =
            env.at(t, 0.09f) * round.process(osc.next(hz * (1.0f + 0.02f * trill.next(25.0f))));
    }
    mixInto(out, squeak, 0.02f, 0.45f);
    return out;
}

// A soft grass rustle: band-limited noise crinkled by many tiny random grains.
Signal grass() {
    constexpr float kLength = 0.4f;
    Noise noise(0x5EED0016u);
    Signal grains = silence(kLength);
    for (int k = 0; k < 24; ++k) {
        const float at = noise.uniform(0.0f, 0.33f);
        const float width = noise.uniform(0.008f, 0.025f);
        Signal bump = silence(width);
        for (std::size_t i = 0; i < bump.size(); ++i) {
            const float x = static_cast<float>(i) / static_cast<float>(bump.size());
            bump[i] = std::sin(kPi * x);
        }
        mixInto(grains, bump, at, noise.uniform(0.3f, 1.0f));
    }
    grains.resize(samplesFor(kLength));

    Signal out = silence(kLength);
    Biquad low, high;
    high.set(Biquad::Type::Highpass, 1200.0f, 0.7f);
    low.set(Biquad::Type::Lowpass, 6000.0f, 0.7f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeOf(i);
        const float x = t / kLength;
        const float level = x < 0.15f ? x / 0.15f : std::pow(1.0f - (x - 0.15f) / 0.85f, 1.5f);
        out[i] = level * (0.3f + grains[i]) * low.process(high.process(noise.white()));
    }
    return out;
}

constexpr std::array<Effect, 16> kEffects{{
    {"Button_Positive", buttonPositive},
    {"Button_Negative", buttonNegative},
    {"Section_Win", sectionWin},
    {"Throw", throwWhoosh},
    {"Win", win},
    {"SFX_Rewind", sfxRewind},
    {"Barrel", barrel},
    {"Metal", metal},
    {"Metal_Crash", metalCrash},
    {"Ball", ball},
    {"Gem", gem},
    {"GlimmetHitted", glimmetHitted},
    {"CatchBall", catchBall},
    {"Lose", lose},
    {"Stone", stone},
    {"Grass", grass},
}};

}  // namespace

std::span<const Effect> allEffects() {
    return kEffects;
}

Signal renderFinished(const Effect& effect) {
    Signal s = effect.render();
    finish(s);
    return s;
}

}  // namespace sfxgen
