/*
 * Computes short mono sound effects and looping stereo music as float samples from a name, a
 * sample rate and, for effects, a variant. An effect name selects a recipe whose lambda adds
 * voices to a Mix; the buffer then gets an echo if it is long enough, is scaled to the recipe's
 * peak and has its edges faded, in that order. A track name selects a Song, which RenderSong plays
 * bar by bar into two wrapping Mixes and interleaves. Noise is seeded from a hash of the name, so
 * equal arguments give equal samples. Nothing is kept between calls except constant tables and the
 * name lists made from them.
 */
#include "platform/sdl/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

namespace Kestrel::Platform {
namespace {
constexpr double kPi = 3.14159265358979323846;

// Equal temperament with note 69 at 440 Hz: 12 notes up doubles the frequency, so 81 gives 880 Hz.
// Fractional notes work too.
double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Deterministic noise: the same sound always sounds the same.
struct Noise {
    uint32_t state;
    // Mixing the seed first spreads neighbouring seeds apart, so bursts seeded s, s + 1, s + 2 do
    // not start out alike.
    explicit Noise(uint32_t seed) : state(seed * 747796405u + 2891336453u) {}
    float Next() {
        // One xorshift step. The three shifts work as a set, and changing any of them changes each
        // noise-based sound and the melodies as well.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the 32-bit state onto -1 to 1: a state of 2147483648 gives 0.
        return float(state) / 2147483648.f - 1.f;
    }
};

// 32-bit FNV-1a. The result seeds the noise of effects and tracks, so renaming a table entry also
// changes how its random parts come out.
uint32_t Hash(std::string_view s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// Chamberlin state-variable filter; fine up to about a sixth of the sample rate.
struct Svf {
    // Filter memory carried from sample to sample. Each voice needs its own Svf, fed in time
    // order; sharing one between two signals would blend them.
    double low = 0, band = 0;
    double Run(double in, double cutoff, double q, double rate, int mode) {
        // The cutoff is capped to keep the filter stable. At 44100 Hz the cap is about 6785 Hz, so
        // a recipe asking for 9000 Hz gets that instead. The coefficient is worked out per call,
        // which lets callers sweep the cutoff.
        double f = 2 * std::sin(kPi * std::min(cutoff, rate / 6.5) / rate);
        // Higher q means less damping and a sharper peak at the cutoff. The floor of 0.5 limits
        // damp to 2 and avoids a division by zero.
        double damp = 1.0 / std::max(q, 0.5);
        // The order matters: low uses the band value of the previous sample, high uses the new
        // low, and band then takes in the new high.
        low += f * band;
        double high = in - low - damp * band;
        band += f * high;
        switch (mode) {
            case 0: return low;
            case 1: return band;
            default: return high;
        }
    }
};

enum class Wave { Sine, Triangle, Square, Saw };

double Osc(Wave w, double phase) {  // phase in cycles
    // Keeps only the fraction of a cycle, so callers may let phase grow without wrapping it.
    double p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine: return std::sin(2 * kPi * p);
        // Starts at -1 for p = 0, crosses 0 at 0.25 and peaks at 1 for p = 0.5. It does not start
        // from zero, so voices rely on their attack to avoid a click.
        case Wave::Triangle: return 1 - 4 * std::fabs(p - 0.5);
        // The tanh flattens a sine into a square with rounded edges, which holds down the high
        // harmonics; the result stays within 0.8 either way.
        case Wave::Square: return std::tanh(4 * std::sin(2 * kPi * p)) * 0.8;
        case Wave::Saw: {
            // A few harmonics: bright enough, no harsh aliasing.
            double s = 0;
            for (int k = 1; k <= 7; ++k) s += std::sin(2 * kPi * p * k) / k;
            return s * 0.55;
        }
    }
    return 0;
}

// A buffer that sounds are mixed into; `loop` wraps writes around (for music loops).
struct Mix {
    int rate;
    std::vector<float> s;
    bool loop = false;
    // The buffer has at least one sample even for a tiny length, so the wrap in Add never divides
    // by zero.
    Mix(int r, double seconds, bool wrap = false) : rate(r), s(size_t(std::max(1.0, seconds * r)), 0.f), loop(wrap) {}
    // Adds to what is there, so voices overlap freely and the sum may pass 1; Normalize brings it
    // back later. Without loop, samples outside the buffer are dropped, which lets a voice run
    // past the end.
    void Add(long i, double v) {
        if (loop) {
            long n = long(s.size());
            i %= n;
            // The remainder of a negative number is negative in C++: in a loop of 100 samples, -1
            // stays -1 and becomes 99 here.
            if (i < 0) i += n;
        } else if (i < 0 || i >= long(s.size())) {
            return;
        }
        s[size_t(i)] += float(v);
    }
};

struct Env {
    double attack = 0.005;
    double decay = 8;       // exponential decay rate (1/s) after the attack; 0 = hold
    double release = 0.01;  // linear fade at the very end
};

// Multiplies attack, decay and release, each between 0 and 1 for the settings used here. With the
// default Env, 0.13 s into a long note the decay has run for 0.125 s, giving exp(-8 * 0.125),
// about 0.37. The release depends on dur, so dur must be the real length of the note.
double EnvAt(const Env& e, double t, double dur) {
    if (t < 0 || t > dur) return 0;
    double a = e.attack > 0 ? std::min(1.0, t / e.attack) : 1.0;
    double d = t > e.attack ? std::exp(-e.decay * (t - e.attack)) : 1.0;
    double r = e.release > 0 ? std::min(1.0, (dur - t) / e.release) : 1.0;
    return a * d * r;
}

// A pitched voice gliding exponentially from f0 to f1, with optional vibrato.
void Tone(Mix& m, double t0, double dur, double f0, double f1, Wave w, double amp, Env env = {},
          double vibRate = 0, double vibDepth = 0) {
    long start = long(t0 * m.rate), n = long(dur * m.rate);
    // Phase is summed sample by sample rather than computed as f * t, because the frequency
    // changes during the note and f * t would jump with it.
    double phase = 0;
    for (long i = 0; i < n; ++i) {
        double t = double(i) / m.rate;
        // Equal times cover equal musical intervals: a glide from 880 to 420 Hz passes about 608
        // Hz halfway, not 650. Both ends must be above zero, so a steady note passes the same
        // value twice.
        double f = f0 * std::pow(f1 / f0, t / dur);
        // Depth is a fraction of the frequency: 0.02 swings the pitch 2% up and down.
        if (vibDepth > 0) f *= 1 + vibDepth * std::sin(2 * kPi * vibRate * t);
        phase += f / m.rate;
        m.Add(start + i, amp * EnvAt(env, t, dur) * Osc(w, phase));
    }
}

// FM bell: bright at the strike, mellowing as it rings.
void Bell(Mix& m, double t0, double dur, double f, double amp, double ratio = 3.5, double index = 2.2, double decay = 5) {
    long start = long(t0 * m.rate), n = long(dur * m.rate);
    Env env{0.002, decay, 0.02};
    for (long i = 0; i < n; ++i) {
        double t = double(i) / m.rate;
        double e = EnvAt(env, t, dur);
        // The envelope scales the modulation as well as the volume, so the overtones die away
        // faster than the note itself. A whole-number ratio keeps the overtones harmonic; 3.5 or
        // 2.76 sounds more metallic.
        double mod = index * e * std::sin(2 * kPi * f * ratio * t);
        m.Add(start + i, amp * e * std::sin(2 * kPi * f * t + mod));
    }
}

// Mallet: a sine with a quickly fading upper partial (marimba-like).
void Mallet(Mix& m, double t0, double dur, double f, double amp, double pan = 0, Mix* right = nullptr) {
    long start = long(t0 * m.rate), n = long(dur * m.rate);
    Env body{0.003, 6, 0.02}, click{0.001, 40, 0.005};
    for (long i = 0; i < n; ++i) {
        double t = double(i) / m.rate;
        // The upper partial sits two octaves up at 4 * f and decays at 40 per second against 6 for
        // the body, so it is heard only as the strike.
        double v = amp * (EnvAt(body, t, dur) * std::sin(2 * kPi * f * t) +
                          0.35 * EnvAt(click, t, dur) * std::sin(2 * kPi * f * 4 * t));
        if (right) {
            // In the centre each side gets 0.7 of the level; at pan 0.6 the left gets 0.28 and the
            // right 1.12.
            m.Add(start + i, v * (1 - pan) * 0.5 * 1.4);
            right->Add(start + i, v * (1 + pan) * 0.5 * 1.4);
        } else {
            m.Add(start + i, v);
        }
    }
}

// Filtered noise; the cutoff glides from c0 to c1. mode: 0 low, 1 band, 2 high pass.
void NoiseBurst(Mix& m, double t0, double dur, double amp, double c0, double c1, int mode, Env env, uint32_t seed,
                double q = 1.2) {
    long start = long(t0 * m.rate), n = long(dur * m.rate);
    // Generator and filter are new for each burst, so a burst depends only on its arguments.
    // Layers that should sound independent need different seeds, hence the s + k and s + 7 in the
    // recipes.
    Noise nz(seed);
    Svf f;
    for (long i = 0; i < n; ++i) {
        double t = double(i) / m.rate;
        // Geometric glide as in Tone, so both cutoffs must be above zero.
        double c = c0 * std::pow(c1 / c0, t / dur);
        m.Add(start + i, amp * EnvAt(env, t, dur) * f.Run(nz.Next(), c, q, m.rate, mode));
    }
}

// A sung vowel: a buzzing source through two formant filters (cute voice syllables).
void Voice(Mix& m, double t0, double dur, double p0, double p1, double f1a, double f1b, double f2a, double f2b, double amp) {
    long start = long(t0 * m.rate), n = long(dur * m.rate);
    Svf a, b;
    double phase = 0;
    Env env{0.02, 1.5, 0.06};
    for (long i = 0; i < n; ++i) {
        double t = double(i) / m.rate, u = t / dur;
        // Pitch glides by ratio with a fixed 1.2% vibrato at 5.5 Hz. The formants below do not
        // follow the pitch, so a variant sung higher keeps the same vowel.
        double pitch = p0 * std::pow(p1 / p0, u) * (1 + 0.012 * std::sin(2 * kPi * 5.5 * t));
        phase += pitch / m.rate;
        double src = Osc(Wave::Saw, phase);
        double F1 = f1a + (f1b - f1a) * u, F2 = f2a + (f2b - f2a) * u;
        // Both filters run side by side on the same source and each keeps its own state; the
        // second formant is mixed in at 0.6.
        double v = a.Run(src, F1, 6, m.rate, 1) + 0.6 * b.Run(src, F2, 8, m.rate, 1);
        m.Add(start + i, amp * EnvAt(env, t, dur) * v);
    }
}

// Amplitude-modulated buzz (wings).
void Buzz(Mix& m, double t0, double dur, double f, double modRate, double amp) {
    long start = long(t0 * m.rate), n = long(dur * m.rate);
    Env env{0.03, 2, 0.08};
    double phase = 0;
    for (long i = 0; i < n; ++i) {
        double t = double(i) / m.rate;
        phase += f * (1 + 0.05 * std::sin(2 * kPi * 3 * t)) / m.rate;
        // Swings the volume between 0 and 1 modRate times a second, separately from the pitch f,
        // which wavers by 5%.
        double am = 0.5 + 0.5 * std::sin(2 * kPi * modRate * t);
        m.Add(start + i, amp * EnvAt(env, t, dur) * am * Osc(Wave::Triangle, phase));
    }
}

// Notes are MIDI numbers. A spread above zero strums them: with 0.01, four notes start 0, 10, 20
// and 30 ms after t0.
void Chord(Mix& m, double t0, double dur, std::initializer_list<double> notes, double amp, double spread = 0) {
    int k = 0;
    for (double n : notes) Bell(m, t0 + spread * k++, dur, Midi(n), amp, 2.0, 1.2, 3.5);
}

// Notes start step seconds apart and each rings for ring seconds, so they overlap when ring is
// longer than step.
void Arp(Mix& m, double t0, double step, std::initializer_list<double> notes, double amp, double ring = 0.5) {
    int k = 0;
    for (double n : notes) Bell(m, t0 + step * k++, ring, Midi(n), amp, 3.0, 1.6, 6);
}

// Short echo that gives effects a little air.
void Echo(Mix& m, double delay, double feedback, int taps) {
    long d = long(delay * m.rate);
    // Taps read from a copy of the dry sound; reading m.s while writing to it would make echoes of
    // echoes.
    std::vector<float> dry = m.s;
    for (int k = 1; k <= taps; ++k) {
        // Each tap is weaker by the feedback factor: 0.25 gives 0.25 and then 0.0625. The buffer
        // does not grow, so taps past the end are cut.
        double g = std::pow(feedback, k);
        for (size_t i = 0; i < dry.size(); ++i) {
            long j = long(i) + d * k;
            if (j < long(m.s.size())) m.s[size_t(j)] += float(dry[i] * g);
        }
    }
}

void Normalize(std::vector<float>& s, float peak) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    // Leaves silence, or an empty buffer, as it is instead of dividing by almost zero.
    if (p <= 1e-6f) return;
    float g = peak / p;
    for (float& v : s) v *= g;
}

// Ramps the first 2 ms and last 10 ms to zero, 96 and 480 samples at 48000 Hz. The end needs it
// because voices and echoes may be cut there: the last note of YouLose starts at 0.9 s and lasts
// 0.8 s in a buffer of 1.6 s. Short buffers limit the ramps to their own size.
void FadeEdges(std::vector<float>& s, int rate) {
    size_t in = std::min(s.size(), size_t(rate / 500)), out = std::min(s.size(), size_t(rate / 100));
    for (size_t i = 0; i < in; ++i) s[i] *= float(i) / float(in);
    for (size_t i = 0; i < out; ++i) s[s.size() - 1 - i] *= float(i) / float(out);
}

using Recipe = std::function<void(Mix&, double /*pitch*/, int /*variant*/, uint32_t /*seed*/)>;

struct EffectRecipe {
    // Must be at least 1, as the last valid variant is variants - 1. Recipes with 1 always get a
    // pitch of 1.
    int variants;
    // Buffer length, which cuts whatever runs past it. Above 0.3 the effect also gets the echo.
    double seconds;
    float loudness;  // peak level after normalising: balances the effects against each other
    Recipe make;
};

// Built on first use and constant afterwards. The transparent std::less<> lets a string_view be
// looked up without making a std::string.
const std::map<std::string, EffectRecipe, std::less<>>& Recipes() {
    static const std::map<std::string, EffectRecipe, std::less<>> r = {
        // Pieces
        {"ChipCrush", {3, 0.22, 0.55, [](Mix& m, double p, int, uint32_t s) {
             Tone(m, 0, 0.12, 880 * p, 420 * p, Wave::Sine, 0.8, {0.002, 22, 0.02});
             Tone(m, 0.01, 0.1, 1760 * p, 900 * p, Wave::Sine, 0.25, {0.002, 30, 0.02});
             NoiseBurst(m, 0, 0.05, 0.4, 3000, 1500, 1, {0.001, 60, 0.01}, s);
         }}},
        {"ChipCrushVoice", {3, 0.22, 0.35, [](Mix& m, double p, int, uint32_t) {
             Voice(m, 0, 0.18, 420 * p, 560 * p, 650, 800, 1500, 2100, 0.8);
         }}},
        {"ChipSong", {2, 0.9, 0.4, [](Mix& m, double p, int v, uint32_t) {
             // The variant moves the notes twice: variant 1 starts from 76 and also gets a pitch
             // factor of two semitones, so its triad sounds at 78, 82 and 85 against 72, 76 and
             // 79.
             double base = v ? 76 : 72;
             Mallet(m, 0.0, 0.4, Midi(base) * p, 0.6);
             Mallet(m, 0.14, 0.4, Midi(base + 4) * p, 0.55);
             Mallet(m, 0.28, 0.6, Midi(base + 7) * p, 0.6);
         }}},
        {"SwapFailed", {1, 0.32, 0.5, [](Mix& m, double, int, uint32_t) {
             Tone(m, 0, 0.12, 392, 370, Wave::Triangle, 0.8, {0.004, 10, 0.02});
             // Starts 10 ms before the first tone ends, so the two falling notes join without a
             // gap.
             Tone(m, 0.11, 0.18, 294, 262, Wave::Triangle, 0.8, {0.004, 9, 0.03}, 9, 0.02);
         }}},
        {"CreateCrossBomb", {1, 0.5, 0.5, [](Mix& m, double, int, uint32_t s) {
             Tone(m, 0, 0.3, 300, 1500, Wave::Square, 0.3, {0.01, 4, 0.05});
             Arp(m, 0.12, 0.06, {84, 88, 91}, 0.35, 0.3);
             NoiseBurst(m, 0, 0.3, 0.2, 800, 6000, 1, {0.05, 3, 0.05}, s);
         }}},
        {"CreateBomb", {1, 0.5, 0.55, [](Mix& m, double, int, uint32_t) {
             Tone(m, 0, 0.2, 160, 70, Wave::Sine, 0.9, {0.002, 12, 0.03});
             Arp(m, 0.08, 0.07, {79, 86}, 0.4, 0.35);
         }}},
        {"CreateColorBomb", {1, 0.7, 0.5, [](Mix& m, double, int, uint32_t) {
             Arp(m, 0, 0.05, {72, 76, 79, 84, 88, 91}, 0.35, 0.4);
             Tone(m, 0, 0.5, 600, 1200, Wave::Sine, 0.15, {0.05, 3, 0.1}, 7, 0.03);
         }}},
        {"RainbowHeartCreate", {1, 1.0, 0.5, [](Mix& m, double, int, uint32_t s) {
             Arp(m, 0, 0.045, {72, 74, 76, 79, 81, 84, 86, 88, 91, 93}, 0.3, 0.5);
             NoiseBurst(m, 0.1, 0.8, 0.12, 5000, 9000, 2, {0.2, 2, 0.2}, s);
             Chord(m, 0.45, 0.55, {84, 88, 91}, 0.25);
         }}},
        {"LadybirdCreate", {1, 0.5, 0.45, [](Mix& m, double, int, uint32_t) {
             Buzz(m, 0, 0.4, 190, 42, 0.6);
             Tone(m, 0.05, 0.2, 900, 1400, Wave::Sine, 0.3, {0.01, 8, 0.03});
         }}},
        {"LadybirdCrush", {1, 0.75, 0.5, [](Mix& m, double, int, uint32_t s) {
             Buzz(m, 0, 0.5, 220, 55, 0.5);
             NoiseBurst(m, 0, 0.45, 0.25, 600, 2500, 1, {0.15, 3, 0.1}, s);
             Tone(m, 0.5, 0.15, 700, 300, Wave::Sine, 0.8, {0.002, 20, 0.02});
         }}},
        {"CrossBombCrush", {2, 0.6, 0.6, [](Mix& m, double p, int, uint32_t s) {
             Tone(m, 0, 0.35, 1600 * p, 180 * p, Wave::Square, 0.4, {0.002, 6, 0.05});
             NoiseBurst(m, 0, 0.45, 0.5, 4000, 400, 0, {0.002, 6, 0.05}, s);
             Tone(m, 0, 0.25, 110, 50, Wave::Sine, 0.7, {0.002, 10, 0.05});
         }}},
        {"ColorBombCrush", {1, 1.0, 0.6, [](Mix& m, double, int, uint32_t s) {
             // Seven zaps of 80 ms, one every 90 ms, leave a short gap between them; the last ends
             // at 0.62 s, under the long falling tone.
             for (int k = 0; k < 7; ++k)
                 NoiseBurst(m, k * 0.09, 0.08, 0.45, 6000, 2500, 1, {0.001, 30, 0.01}, s + k);
             Tone(m, 0, 0.9, 1200, 200, Wave::Sine, 0.35, {0.01, 2.5, 0.1}, 30, 0.05);
             Tone(m, 0, 0.3, 90, 45, Wave::Sine, 0.6, {0.002, 8, 0.05});
         }}},
        {"RainbowHeartCrush", {1, 1.3, 0.6, [](Mix& m, double, int, uint32_t s) {
             NoiseBurst(m, 0, 1.2, 0.35, 300, 8000, 1, {0.3, 2.2, 0.2}, s, 0.8);
             Arp(m, 0.1, 0.06, {96, 91, 88, 84, 79, 76, 72}, 0.25, 0.5);
             Chord(m, 0.55, 0.7, {60, 64, 67, 72}, 0.3, 0.01);
             Tone(m, 0, 0.4, 80, 40, Wave::Sine, 0.6, {0.002, 6, 0.05});
         }}},
        {"SugarCreate", {1, 0.55, 0.4, [](Mix& m, double, int, uint32_t) {
             Bell(m, 0, 0.45, Midi(93), 0.5, 3.0, 1.5, 6);
             Bell(m, 0.09, 0.45, Midi(98), 0.45, 3.0, 1.5, 6);
         }}},
        {"SugarCrush", {1, 0.7, 0.5, [](Mix& m, double, int, uint32_t) {
             Tone(m, 0, 0.16, 380, 1150, Wave::Sine, 0.8, {0.005, 8, 0.03});
             Bell(m, 0.14, 0.4, Midi(96), 0.4, 3.0, 1.4, 7);
             Bell(m, 0.24, 0.4, Midi(103), 0.35, 3.0, 1.4, 7);
         }}},
        {"StoneCrush", {2, 0.35, 0.6, [](Mix& m, double p, int, uint32_t s) {
             Tone(m, 0, 0.15, 140 * p, 60 * p, Wave::Sine, 0.9, {0.001, 18, 0.02});
             NoiseBurst(m, 0, 0.25, 0.7, 2500 * p, 500, 1, {0.001, 16, 0.03}, s, 0.9);
             NoiseBurst(m, 0.05, 0.08, 0.35, 5000, 3000, 1, {0.001, 40, 0.01}, s + 7);
         }}},
        {"BunnyCrush", {2, 0.4, 0.5, [](Mix& m, double p, int, uint32_t) {
             Tone(m, 0, 0.25, 300 * p, 900 * p, Wave::Sine, 0.8, {0.004, 6, 0.03}, 14, 0.04);
             Voice(m, 0.12, 0.2, 700 * p, 900 * p, 400, 500, 2200, 2600, 0.4);
         }}},
        // Board
        {"BlockCrush", {2, 0.4, 0.6, [](Mix& m, double p, int, uint32_t s) {
             NoiseBurst(m, 0, 0.12, 0.8, 3500 * p, 1200, 1, {0.001, 25, 0.02}, s, 1.5);
             Tone(m, 0, 0.18, 200 * p, 110 * p, Wave::Triangle, 0.6, {0.001, 16, 0.02});
             Bell(m, 0.03, 0.3, 1400 * p, 0.15, 2.7, 1.0, 12);
         }}},
        {"BagCrush", {1, 0.4, 0.55, [](Mix& m, double, int, uint32_t s) {
             // Written out by hand because NoiseBurst has no way to flutter the volume. The 0.3 s
             // here must match the duration given to EnvAt, or the release would fall in the wrong
             // place.
             long start = 0, n = long(0.3 * m.rate);
             Noise nz(s);
             Svf f;
             for (long i = 0; i < n; ++i) {
                 double t = double(i) / m.rate;
                 double flutter = 0.5 + 0.5 * std::sin(2 * kPi * 38 * t);
                 m.Add(start + i, 0.7 * EnvAt({0.01, 7, 0.03}, t, 0.3) * flutter * f.Run(nz.Next(), 1800, 1.0, m.rate, 1));
             }
         }}},
        {"ChocolateCrush", {1, 0.35, 0.6, [](Mix& m, double, int, uint32_t s) {
             NoiseBurst(m, 0, 0.05, 0.8, 7000, 5000, 1, {0.0005, 60, 0.01}, s, 2);
             NoiseBurst(m, 0.03, 0.25, 0.5, 900, 400, 1, {0.002, 12, 0.03}, s + 3, 1.2);
             Tone(m, 0, 0.1, 260, 180, Wave::Sine, 0.4, {0.001, 25, 0.02});
         }}},
        {"CandleCrush", {1, 0.7, 0.5, [](Mix& m, double, int, uint32_t s) {
             NoiseBurst(m, 0, 0.5, 0.6, 500, 4000, 0, {0.02, 4, 0.1}, s, 0.9);
             Bell(m, 0.15, 0.5, Midi(86), 0.3, 2.0, 1.0, 5);
         }}},
        {"KeyBoxCrush", {1, 0.8, 0.55, [](Mix& m, double, int, uint32_t s) {
             NoiseBurst(m, 0, 0.03, 0.8, 6000, 4000, 1, {0.0005, 80, 0.005}, s, 3);
             Tone(m, 0.05, 0.25, 180, 120, Wave::Saw, 0.25, {0.02, 6, 0.05}, 24, 0.08);
             Arp(m, 0.25, 0.07, {84, 91, 96}, 0.35, 0.45);
         }}},
        {"ThornMove", {1, 0.6, 0.5, [](Mix& m, double, int, uint32_t s) {
             NoiseBurst(m, 0, 0.3, 0.4, 400, 3000, 1, {0.1, 3, 0.08}, s);
             Tone(m, 0.28, 0.28, 180, 420, Wave::Sine, 0.7, {0.003, 7, 0.03}, 18, 0.08);
         }}},
        {"WeedCrush", {1, 0.35, 0.55, [](Mix& m, double, int, uint32_t s) {
             NoiseBurst(m, 0, 0.25, 0.6, 1200, 300, 0, {0.005, 10, 0.03}, s);
             Tone(m, 0, 0.2, 420, 160, Wave::Sine, 0.6, {0.003, 12, 0.03}, 20, 0.06);
         }}},
        {"WeedCreate", {1, 0.25, 0.4, [](Mix& m, double, int, uint32_t) {
             Tone(m, 0, 0.18, 220, 520, Wave::Sine, 0.8, {0.01, 10, 0.03});
         }}},
        {"JellyCrush", {2, 0.4, 0.55, [](Mix& m, double p, int, uint32_t s) {
             Tone(m, 0, 0.3, 330 * p, 220 * p, Wave::Sine, 0.8, {0.003, 9, 0.03}, 26, 0.12);
             NoiseBurst(m, 0, 0.1, 0.3, 1500, 600, 1, {0.002, 25, 0.02}, s);
         }}},
        {"GlassCrush", {1, 0.8, 0.55, [](Mix& m, double, int, uint32_t s) {
             NoiseBurst(m, 0, 0.5, 0.6, 9000, 4000, 2, {0.001, 7, 0.05}, s);
             Noise nz(s + 11);
             for (int k = 0; k < 6; ++k) {
                 // Brings the noise value into 0 to 1 first, so each shard rings somewhere from
                 // 2200 to 4800 Hz. The pitches are random but the same on each rendering.
                 double f = 2200 + 2600 * (0.5 + 0.5 * nz.Next());
                 Bell(m, 0.02 + 0.05 * k, 0.4, f, 0.2, 2.4, 0.8, 9);
             }
         }}},
        {"GlassCreate", {1, 0.45, 0.4, [](Mix& m, double, int, uint32_t) {
             Bell(m, 0, 0.4, 1800, 0.6, 2.76, 1.0, 7);
         }}},
        // Boosters and rewards
        {"MagicFinger", {1, 0.9, 0.5, [](Mix& m, double, int, uint32_t s) {
             Arp(m, 0, 0.04, {79, 83, 86, 91, 95, 98, 103}, 0.3, 0.5);
             NoiseBurst(m, 0, 0.6, 0.1, 6000, 10000, 2, {0.1, 3, 0.1}, s);
         }}},
        {"BoosterShaker", {1, 0.8, 0.55, [](Mix& m, double, int, uint32_t s) {
             for (int k = 0; k < 6; ++k)
                 NoiseBurst(m, k * 0.11, 0.09, k % 2 ? 0.5 : 0.8, 7000, 5000, 2, {0.005, 30, 0.02}, s + k);
         }}},
        {"BoosterHand", {1, 0.5, 0.5, [](Mix& m, double, int, uint32_t s) {
             NoiseBurst(m, 0, 0.25, 0.4, 300, 2500, 1, {0.08, 5, 0.05}, s);
             NoiseBurst(m, 0.25, 0.06, 0.9, 2500, 1500, 1, {0.0005, 50, 0.01}, s + 1, 1.5);
         }}},
        {"Buy", {1, 0.6, 0.5, [](Mix& m, double, int, uint32_t) {
             Bell(m, 0, 0.25, Midi(83), 0.5, 2.0, 1.2, 8);
             Bell(m, 0.08, 0.5, Midi(88), 0.55, 2.0, 1.2, 5);
         }}},
        {"Stamp", {1, 0.5, 0.6, [](Mix& m, double, int, uint32_t s) {
             Tone(m, 0, 0.16, 150, 60, Wave::Sine, 0.9, {0.001, 16, 0.02});
             NoiseBurst(m, 0, 0.06, 0.5, 1800, 900, 1, {0.0005, 40, 0.01}, s);
             Bell(m, 0.08, 0.35, Midi(91), 0.25, 3.0, 1.2, 7);
         }}},
        {"DailySpinBonus", {1, 1.2, 0.5, [](Mix& m, double, int, uint32_t) {
             Arp(m, 0, 0.08, {72, 76, 79, 84, 79, 84, 88}, 0.4, 0.4);
             Chord(m, 0.6, 0.6, {72, 76, 79, 84}, 0.3, 0.015);
         }}},
        // Turn and result
        {"TargetIsReached", {1, 1.0, 0.55, [](Mix& m, double, int, uint32_t) {
             Arp(m, 0, 0.1, {67, 72, 76}, 0.45, 0.4);
             Chord(m, 0.32, 0.65, {72, 76, 79, 84}, 0.35, 0.01);
         }}},
        {"YouWin", {1, 1.8, 0.6, [](Mix& m, double, int, uint32_t) {
             Arp(m, 0, 0.12, {60, 64, 67, 72}, 0.45, 0.35);
             Arp(m, 0.5, 0.1, {67, 72}, 0.45, 0.3);
             Chord(m, 0.72, 1.05, {60, 64, 67, 72, 76}, 0.35, 0.012);
             Tone(m, 0.72, 1.0, Midi(48), Midi(48), Wave::Triangle, 0.3, {0.01, 2, 0.1});
         }}},
        {"YouWinVoice", {1, 0.6, 0.4, [](Mix& m, double, int, uint32_t) {
             Voice(m, 0, 0.5, 330, 520, 600, 750, 1100, 1900, 0.8);
         }}},
        {"YouWinFire", {1, 1.6, 0.5, [](Mix& m, double, int, uint32_t s) {
             for (int k = 0; k < 4; ++k) {
                 // Four bursts start at 0.05, 0.37, 0.69 and 1.01 s. Each is a thump and a crack
                 // followed by six short crackles, the last of which ends at 1.32 s.
                 double t = 0.05 + k * 0.32;
                 Tone(m, t, 0.12, 180, 70, Wave::Sine, 0.7, {0.001, 20, 0.02});
                 NoiseBurst(m, t, 0.05, 0.6, 4000, 2000, 1, {0.0005, 60, 0.01}, s + k);
                 for (int j = 0; j < 6; ++j)
                     NoiseBurst(m, t + 0.08 + j * 0.04, 0.03, 0.2, 8000, 6000, 2, {0.0005, 90, 0.005}, s + 31 * k + j);
             }
         }}},
        {"YouLose", {1, 1.6, 0.5, [](Mix& m, double, int, uint32_t) {
             double notes[] = {67, 66, 65, 64};
             for (int k = 0; k < 4; ++k) {
                 // The first three notes step down by semitones; the fourth is held longer, decays
                 // more slowly, sags by 3% (about half a semitone) and has a wider vibrato.
                 double len = k == 3 ? 0.8 : 0.28;
                 Tone(m, k * 0.3, len, Midi(notes[k]), Midi(notes[k]) * (k == 3 ? 0.97 : 1), Wave::Saw, 0.35,
                      {0.02, k == 3 ? 1.5 : 4, 0.06}, 5, k == 3 ? 0.02 : 0.004);
             }
         }}},
        {"YouLoseVoice", {1, 0.7, 0.4, [](Mix& m, double, int, uint32_t) {
             Voice(m, 0, 0.6, 360, 240, 750, 500, 1200, 900, 0.8);
         }}},
        {"TimeWarrning", {1, 0.35, 0.45, [](Mix& m, double, int, uint32_t) {
             Tone(m, 0, 0.07, 1046, 1046, Wave::Square, 0.5, {0.002, 12, 0.01});
             Tone(m, 0.15, 0.07, 784, 784, Wave::Square, 0.5, {0.002, 12, 0.01});
         }}},
        {"Shuffle", {1, 0.8, 0.5, [](Mix& m, double, int, uint32_t s) {
             for (int k = 0; k < 14; ++k)
                 NoiseBurst(m, k * 0.04, 0.025, 0.5, 3500, 2500, 1, {0.0005, 80, 0.005}, s + k, 1.5);
             // The seed offset of 99 keeps this sweep clear of the clicks above, which use s to s
             // + 13.
             NoiseBurst(m, 0, 0.7, 0.25, 400, 3000, 1, {0.2, 2, 0.1}, s + 99);
         }}},
        {"Combo1", {1, 0.7, 0.5, [](Mix& m, double, int, uint32_t) { Arp(m, 0, 0.09, {76, 81}, 0.5, 0.45); }}},
        {"Combo2", {1, 0.8, 0.5, [](Mix& m, double, int, uint32_t) { Arp(m, 0, 0.08, {76, 81, 85}, 0.5, 0.45); }}},
        {"Combo3", {1, 1.0, 0.55, [](Mix& m, double, int, uint32_t) {
             // Each combo level adds one note on top of the same figure, from 76 and 81 up to 93
             // in Combo4, and plays it faster. The chord comes in after the last note has started,
             // here at 0.21 s.
             Arp(m, 0, 0.07, {76, 81, 85, 88}, 0.5, 0.45);
             Chord(m, 0.3, 0.6, {81, 85, 88}, 0.25);
         }}},
        {"Combo4", {1, 1.3, 0.6, [](Mix& m, double, int, uint32_t s) {
             Arp(m, 0, 0.06, {76, 81, 85, 88, 93}, 0.5, 0.45);
             Chord(m, 0.32, 0.9, {69, 76, 81, 85, 88}, 0.3, 0.01);
             NoiseBurst(m, 0.3, 0.8, 0.1, 6000, 10000, 2, {0.1, 3, 0.1}, s);
         }}},
    };
    return r;
}

// ---- music -----------------------------------------------------------------------------------
struct Song {
    double bpm;
    int root;                      // MIDI note of the key's tonic (bass octave)
    // Its size sets the loop length: eight bars of four beats at 100 bpm last 19.2 s.
    std::vector<int> progression;  // scale degrees (0-based) of the chords, one per bar
    bool drums;
    double melodyDensity;          // chance of a melody note per eighth
    // Scales the pad only; the other parts have fixed levels, and the final normalising sets the
    // level of the whole.
    double padLevel;
};

const std::map<std::string, Song, std::less<>>& Songs() {
    static const std::map<std::string, Song, std::less<>> s = {
        {"Title", {88, 41, {0, 4, 5, 3, 0, 4, 3, 4}, false, 0.45, 0.5}},
        {"Map", {100, 36, {0, 5, 3, 4, 0, 5, 1, 4}, true, 0.55, 0.4}},
        {"Field", {112, 43, {5, 3, 0, 4, 5, 3, 1, 4}, true, 0.6, 0.35}},
    };
    return s;
}

// Degrees outside 0 to 6 move by octaves, rounding down for negatives. Degree 8 is octave 1, step
// 1, so root + 14; degree -1 is octave -1, step 6, so root - 1.
int ScaleNote(int root, int degree) {
    static const int major[] = {0, 2, 4, 5, 7, 9, 11};
    int oct = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    int d = degree - oct * 7;
    return root + oct * 12 + major[d];
}

std::vector<float> RenderSong(const Song& song, uint32_t seed, int rate) {
    const double beat = 60.0 / song.bpm;
    const int bars = int(song.progression.size());
    const double length = bars * 4 * beat;
    Mix left(rate, length, true), right(rate, length, true);
    // A single generator drives the melody, and its draws are used in order: one per eighth, plus
    // two more when a note plays. An extra draw anywhere changes the rest of the tune. Drums seed
    // their own noise, so they do not affect it.
    Noise rnd(seed);
    auto chance = [&](double p) { return (rnd.Next() * 0.5 + 0.5) < p; };

    for (int bar = 0; bar < bars; ++bar) {
        double t0 = bar * 4 * beat;
        int deg = song.progression[size_t(bar)];
        // Stacks thirds within the scale, so major or minor follows from the degree. With root 36,
        // degree 0 gives 60, 64, 67 and degree 1 gives 62, 65, 69.
        int chord[3] = {ScaleNote(song.root + 24, deg), ScaleNote(song.root + 24, deg + 2), ScaleNote(song.root + 24, deg + 4)};
        // Warm pad: detuned triangle voices, slow swell across the bar (the tail wraps the loop).
        for (int k = 0; k < 3; ++k) {
            double f = Midi(chord[k]);
            double pan = (k - 1) * 0.5;
            long start = long(t0 * rate), n = long((4 * beat + 0.4) * rate);
            double ph1 = 0, ph2 = 0;
            for (long i = 0; i < n; ++i) {
                double t = double(i) / rate;
                // Rises over 0.35 s and fades over the last 0.6 s. As the note runs 0.4 s past the
                // bar, the fade starts 0.2 s before the bar line and overlaps the next chord's
                // rise.
                double e = std::min(1.0, t / 0.35) * std::min(1.0, std::max(0.0, (4 * beat + 0.4 - t) / 0.6));
                // The two voices are 0.6% apart and drift in and out of phase: at 400 Hz they beat
                // about 2.4 times a second.
                ph1 += f * 1.003 / rate;
                ph2 += f * 0.997 / rate;
                double v = song.padLevel * 0.09 * e * (Osc(Wave::Triangle, ph1) + Osc(Wave::Triangle, ph2));
                left.Add(start + i, v * (1 - pan) * 0.7);
                right.Add(start + i, v * (1 + pan) * 0.7);
            }
        }
        // Bass: root on beats 1 and 3, fifth as a pickup on 4-and.
        int bass = ScaleNote(song.root, deg);
        for (int b : {0, 2}) {
            Mix* ch[2] = {&left, &right};
            for (Mix* c : ch) Tone(*c, t0 + b * beat, beat * 1.6, Midi(bass), Midi(bass), Wave::Triangle, 0.16, {0.01, 1.8, 0.08});
        }
        // The fifth is 7 semitones, not scale steps. That stays in key for all degrees except 6,
        // which no progression uses.
        for (Mix* c : {&left, &right})
            Tone(*c, t0 + 3.5 * beat, beat * 0.45, Midi(bass + 7), Midi(bass + 7), Wave::Triangle, 0.1, {0.01, 4, 0.05});
        // Melody: mallet notes on chord and passing tones, a little denser on strong beats.
        int last = 2;
        for (int e8 = 0; e8 < 8; ++e8) {
            // Off-beat eighths get 0.6 of the density: 0.55 on the beat becomes 0.33 between
            // beats.
            double p = song.melodyDensity * (e8 % 2 == 0 ? 1.0 : 0.6);
            if (!chance(p)) continue;
            // Moves at most two scale steps either way, so the line wanders rather than leaps. It
            // starts again from 2 in each bar.
            int step = int(std::lround(rnd.Next() * 2.2));
            last = std::clamp(last + step, 0, 6);
            // Rounds down to an even offset for this note only: with last at 5 the note uses 4,
            // while the walk goes on from 5.
            int degOff = (e8 % 2 == 0) ? (last / 2) * 2 : last;  // strong beats land on chord tones
            int note = ScaleNote(song.root + 36, deg + degOff);
            double pan = rnd.Next() * 0.6;
            Mallet(left, t0 + e8 * beat / 2, beat * 1.5, Midi(note), 0.16, pan, &right);
        }
        if (song.drums) {
            for (int b = 0; b < 4; ++b) {
                double tb = t0 + b * beat;
                if (b % 2 == 0)
                    for (Mix* c : {&left, &right}) Tone(*c, tb, 0.22, 130, 45, Wave::Sine, 0.28, {0.001, 14, 0.03});
                NoiseBurst(left, tb + beat / 2, 0.05, 0.05, 9000, 7000, 2, {0.001, 60, 0.01}, seed + uint32_t(bar * 16 + b));
                // The right hi-hat comes 4 ms later with its own seed, so the two sides differ and
                // the sound spreads across the stereo field.
                NoiseBurst(right, tb + beat / 2 + 0.004, 0.05, 0.05, 9000, 7000, 2, {0.001, 60, 0.01},
                           seed + uint32_t(bar * 16 + b + 7));
                if (b == 1 || b == 3)
                    NoiseBurst(left, tb, 0.08, 0.06, 2500, 1500, 1, {0.001, 35, 0.02}, seed + uint32_t(bar * 32 + b));
            }
        }
    }
    // A gentle echo inside the loop, so the wrap point is inaudible.
    std::vector<float> l = left.s, r = right.s;
    long d = long(beat * 0.75 * rate), n = long(l.size());
    for (long i = 0; i < n; ++i) {
        // Each side's echo goes to the other side, three quarters of a beat later (0.45 s at 100
        // bpm). The modulo carries echoes from the end of the loop into its start.
        left.s[size_t((i + d) % n)] += 0.22f * r[size_t(i)];
        right.s[size_t((i + d) % n)] += 0.22f * l[size_t(i)];
    }
    std::vector<float> out(size_t(n) * 2);
    for (long i = 0; i < n; ++i) {
        out[size_t(2 * i)] = left.s[size_t(i)];
        out[size_t(2 * i + 1)] = right.s[size_t(i)];
    }
    // Both channels share one gain, which keeps the stereo balance. FadeEdges is not used here, as
    // it would leave a dip at each repeat.
    Normalize(out, 0.6f);
    return out;
}

}  // namespace

const std::vector<SynthEffect>& SynthEffectList() {
    // Built once from the map, so the names come in sorted order rather than in the order of the
    // table.
    static const std::vector<SynthEffect> list = [] {
        std::vector<SynthEffect> out;
        for (const auto& [name, r] : Recipes()) out.push_back({name, r.variants});
        return out;
    }();
    return list;
}

const std::vector<std::string>& SynthTrackList() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out;
        for (const auto& [name, s] : Songs()) out.push_back(name);
        return out;
    }();
    return list;
}

// Matches the whole name, upper and lower case included.
bool IsSynthEffect(std::string_view name) { return Recipes().find(name) != Recipes().end(); }
bool IsSynthTrack(std::string_view name) { return Songs().find(name) != Songs().end(); }

// Returns mono samples, or an empty vector for an unknown name or a rate that is not positive.
std::vector<float> SynthesizeEffect(std::string_view name, int variant, int sampleRate) {
    auto it = Recipes().find(name);
    if (it == Recipes().end() || sampleRate <= 0) return {};
    const EffectRecipe& r = it->second;
    // A variant out of range takes the nearest valid one: 9 becomes 2 for an effect with three
    // variants.
    variant = std::clamp(variant, 0, r.variants - 1);
    // Variants differ by a small musical step so repeats do not sound mechanical.
    static const double steps[] = {0, 2, 4, -2, 5};
    // Semitones to a frequency factor: variant 2 is four semitones up, about 1.26.
    double pitch = std::pow(2.0, steps[variant % 5] / 12.0);
    Mix m(sampleRate, r.seconds);
    r.make(m, pitch, variant, Hash(name) + uint32_t(variant) * 7919u);
    // The echo comes before normalising so the final peak matches the recipe's loudness, and the
    // fade comes last so that it also covers cut-off echoes. Effects of 0.3 s or less stay dry.
    if (r.seconds > 0.3) Echo(m, 0.09, 0.25, 2);
    Normalize(m.s, r.loudness);
    FadeEdges(m.s, sampleRate);
    // A member of a local object is not moved on return by itself, so std::move is what avoids
    // copying the buffer.
    return std::move(m.s);
}

// Returns interleaved left and right samples, two per frame, meant to be played in a loop, or an
// empty vector on the same conditions as SynthesizeEffect.
std::vector<float> SynthesizeTrack(std::string_view name, int sampleRate) {
    auto it = Songs().find(name);
    if (it == Songs().end() || sampleRate <= 0) return {};
    return RenderSong(it->second, Hash(name), sampleRate);
}

}  // namespace Kestrel::Platform
