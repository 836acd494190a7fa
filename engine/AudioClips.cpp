// The game's sounds, made in code: a few oscillators, envelopes and filtered
// noise. Every clip is rendered once, on first use, and cached.
//
// The noise here comes from a small generator of its own, seeded per clip, so
// rendering a sound never draws from the game's random generator (a seeded
// game must roll the same dice whether or not a sound was made first).

// Rendering is pure arithmetic and runs once per clip; it is built
// optimised even in debug builds (by g++, which has the pragma), so a debug
// game and the tests start fast.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O2")
#endif

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

#include "engine/Audio.h"

namespace engine {
namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

// Sine from a table with linear interpolation (error below 1e-6): the music
// loop alone needs millions of them.
#define HOT [[gnu::always_inline]] inline

HOT double fsin(double x) {
    constexpr int kSize = 4096;
    static const double* table = [] {
        static double t[kSize + 1];
        for (int i = 0; i <= kSize; ++i) t[i] = std::sin(kTwoPi * i / kSize);
        return t;
    }();
    double f = x * (kSize / kTwoPi);
    int64_t i = int64_t(f);
    if (f < double(i)) --i;  // floor, also for negative phases
    double fr = f - double(i);
    size_t k = size_t(i & (kSize - 1));
    return table[k] + (table[k + 1] - table[k]) * fr;
}

double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Float working buffer of a clip being rendered. It grows when a sound rings
// past the planned length; the quiet end of such a tail is trimmed later.
struct Buf {
    std::vector<float> s;
    size_t planned;
    explicit Buf(double seconds) : s(size_t(std::lround(seconds * kRate)), 0.f), planned(s.size()) {}
    size_t n() const { return s.size(); }
    HOT void add(size_t i, double v) {
        if (i >= s.size()) s.resize(std::max(i + 1, s.size() + s.size() / 2), 0.f);
        s[i] += float(v);
    }
};

// xorshift32: cheap, deterministic, per clip.
struct Noise {
    uint32_t x;
    explicit Noise(uint32_t seed) : x(seed ? seed : 0x9E3779B9u) {}
    uint32_t bits() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }
    double white() { return (bits() / 4294967295.0) * 2.0 - 1.0; }   // [-1, 1]
    double uniform(double a, double b) { return a + (b - a) * (bits() / 4294967295.0); }
};

// Attack (linear) then exponential decay with time constant `decay`.
HOT double adEnv(double t, double attack, double decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Attack, hold at 1, then a linear release ending at `dur`.
HOT double arEnv(double t, double attack, double dur, double release) {
    if (t < 0 || t >= dur) return 0;
    double a = t < attack ? t / attack : 1.0;
    double r = t > dur - release ? (dur - t) / release : 1.0;
    return a * r;
}

// Chamberlin state-variable filter; the cut-off may move every sample.
struct Svf {
    double low = 0, band = 0;
    // Returns {low, band, high}.
    struct Out { double low, band, high; };
    HOT Out run(double in, double fc, double q) {
        double f = 2.0 * fsin(kPi * std::min(fc, kRate / 6.5) / kRate);
        double damp = 1.0 / std::max(q, 0.5);
        double high = in - low - damp * band;
        band += f * high;
        low += f * band;
        return {low, band, high};
    }
};

// A fixed-frequency sine by rotation: s = sin, c = cos of the phase.
struct Phasor {
    double s = 0, c = 1, ds, dc;
    explicit Phasor(double hz) : ds(std::sin(kTwoPi * hz / kRate)), dc(std::cos(kTwoPi * hz / kRate)) {}
    HOT void step() {
        double ns = s * dc + c * ds;
        c = c * dc - s * ds;
        s = ns;
    }
};

struct Partial {
    double ratio;
    double amp;
    double decayMul = 1;  // partial's decay = note decay * decayMul
};

// A struck or plucked note made of sine partials, optionally gliding in
// pitch from f0 to f1 (exponential) over `glide` seconds.
void strike(Buf& b, double start, double f0, double amp, double attack, double decay,
            const std::vector<Partial>& partials, double f1 = 0, double glide = 0,
            double maxDur = 0) {
    double dur = maxDur > 0 ? maxDur : attack + decay * 6;
    size_t i0 = size_t(std::lround(start * kRate));
    size_t len = size_t(dur * kRate);
    std::vector<double> ph(partials.size(), 0.0), env(partials.size(), 1.0), fall(partials.size());
    for (size_t p = 0; p < partials.size(); ++p) fall[p] = std::exp(-1.0 / (kRate * decay * partials[p].decayMul));
    double glideMul = (f1 > 0 && glide > 0) ? std::pow(f1 / f0, 1.0 / (glide * kRate)) : 1.0;
    size_t glideEnd = size_t(glide * kRate);
    double f = f0;
    for (size_t k = 0; k < len; ++k) {
        double t = double(k) / kRate;
        if (k < glideEnd) f *= glideMul;
        double a = t < attack ? t / attack : 1.0;
        double v = 0;
        for (size_t p = 0; p < partials.size(); ++p) {
            ph[p] += kTwoPi * f * partials[p].ratio / kRate;
            v += partials[p].amp * fsin(ph[p]) * env[p];
            if (t >= attack) env[p] *= fall[p];
        }
        // a short fade where the note is cut keeps the cut silent
        if (t > dur - 0.005) v *= (dur - t) / 0.005;
        b.add(i0 + k, amp * a * v);
    }
}

// Two-operator FM voice (carrier ratio 1): index falls from i0 to i1 with
// time constant `indexDecay`; amplitude follows an attack-hold-release shape
// times an optional decay. Optional vibrato.
void fmNote(Buf& b, double start, double dur, double f, double amp, double modRatio,
            double i0, double i1, double indexDecay, double attack, double release,
            double decay = 0, double vibHz = 0, double vibDepth = 0) {
    size_t s0 = size_t(std::lround(start * kRate));
    size_t len = size_t(dur * kRate);
    double pc = 0, pm = 0, pv = 0;
    double idx = 1.0, idxFall = std::exp(-1.0 / (kRate * indexDecay));
    double dec = 1.0, decFall = decay > 0 ? std::exp(-1.0 / (kRate * decay)) : 1.0;
    for (size_t k = 0; k < len; ++k) {
        double t = double(k) / kRate;
        double fc = f;
        if (vibHz > 0) {
            pv += kTwoPi * vibHz / kRate;
            fc *= 1.0 + vibDepth * fsin(pv) * std::min(t / 0.25, 1.0);
        }
        pm += kTwoPi * fc * modRatio / kRate;
        pc += kTwoPi * fc / kRate;
        double index = i1 + (i0 - i1) * idx;
        idx *= idxFall;
        double env = arEnv(t, attack, dur, release) * dec;
        dec *= decFall;
        b.add(s0 + k, amp * env * fsin(pc + index * fsin(pm)));
    }
}

// Filtered noise burst: band-pass around fc (moving from fc to fc1 over the
// burst when fc1 > 0).
void noiseBurst(Buf& b, Noise& rng, double start, double dur, double amp, double attack,
                double decay, double fc, double q, double fc1 = 0, int mode = 1) {
    size_t s0 = size_t(std::lround(start * kRate));
    size_t len = size_t(dur * kRate);
    Svf f;
    for (size_t k = 0; k < len; ++k) {
        double t = double(k) / kRate;
        double cut = fc1 > 0 ? fc * std::pow(fc1 / fc, t / dur) : fc;
        auto o = f.run(rng.white(), cut, q);
        double v = mode == 0 ? o.low : mode == 1 ? o.band : o.high;
        double env = adEnv(t, attack, decay);
        if (t > dur - 0.004) env *= (dur - t) / 0.004;
        b.add(s0 + k, amp * env * v);
    }
}

// A wooden knock: two damped sines and a tick of noise.
void knock(Buf& b, Noise& rng, double start, double f, double amp, double decay) {
    strike(b, start, f, amp, 0.0008, decay, {{1, 1}, {2.43, 0.45, 0.6}, {3.9, 0.2, 0.35}});
    noiseBurst(b, rng, start, 0.012, amp * 1.6, 0.0003, 0.003, f * 2.5, 1.2);
}

// A bright bell: inharmonic partials that die away at different rates.
void bell(Buf& b, double start, double f, double amp, double decay) {
    strike(b, start, f, amp, 0.002, decay,
           {{1, 1}, {2.0, 0.35, 0.6}, {3.01, 0.18, 0.4}, {4.18, 0.1, 0.25}});
}

// Odd-harmonic (square-ish, softened) tone with an attack-hold-release shape.
void buzz(Buf& b, double start, double dur, double f, double amp, double attack, double release,
          int harmonics = 9) {
    size_t s0 = size_t(std::lround(start * kRate));
    size_t len = size_t(dur * kRate);
    double ph = 0;
    for (size_t k = 0; k < len; ++k) {
        double t = double(k) / kRate;
        ph += kTwoPi * f / kRate;
        double v = 0;
        for (int h = 1; h <= harmonics; h += 2) v += fsin(ph * h) / (h * 1.3);
        b.add(s0 + k, amp * arEnv(t, attack, dur, release) * v);
    }
}

// Short fades at both ends, then scale so the loudest sample sits at `peak`
// of full scale.
ClipPtr finish(const std::string& name, Buf& b, double peak, bool fadeEdges = true) {
    auto loudest = [&b] {
        float m = 0;
        for (float v : b.s) {
            float a = std::fabs(v);
            if (a > m) m = a;
        }
        return m;
    };
    float mx = loudest();
    if (fadeEdges) {
        // drop what lies past the planned length once it is below -50 dB
        size_t end = b.n();
        while (end > b.planned && std::fabs(b.s[end - 1]) < mx * 3e-3f) --end;
        b.s.resize(end);
        // half a millisecond in keeps attacks sharp; two out end softly
        size_t in = std::min<size_t>(size_t(0.0005 * kRate), b.n() / 4);
        size_t out = std::min<size_t>(size_t(0.002 * kRate), b.n() / 4);
        for (size_t i = 0; i < in; ++i) b.s[i] *= float(double(i) / in);
        for (size_t i = 0; i < out; ++i) b.s[b.n() - 1 - i] *= float(double(i) / out);
        mx = loudest();
    }
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->sampleRate = kRate;
    c->samples.resize(b.n());
    double g = mx > 0 ? peak * 32767.0 / mx : 0;
    for (size_t i = 0; i < b.n(); ++i) {
        double v = b.s[i] * g;
        v = v < -32767 ? -32767 : v > 32767 ? 32767 : v;
        c->samples[i] = int16_t(v < 0 ? v - 0.5 : v + 0.5);
    }
    return c;
}

// ---------------------------------------------------------------- effects

// Dice tumbling over the board: knocks coming closer together as the die
// loses speed, a faint roll under them, a last firm clack.
ClipPtr diceRoll() {
    Buf b(0.8);
    Noise rng(0xD1CE);
    const double hits[] = {0.0, 0.055, 0.12, 0.17, 0.245, 0.295, 0.36, 0.42, 0.47, 0.535, 0.58};
    for (size_t i = 0; i < std::size(hits); ++i) {
        double amp = (i == std::size(hits) - 1 ? 1.0 : rng.uniform(0.45, 0.9));
        double f = rng.uniform(950, 1650);
        knock(b, rng, hits[i] + rng.uniform(0, 0.012), f, amp * 0.6, rng.uniform(0.012, 0.022));
        noiseBurst(b, rng, hits[i], 0.02, amp * 0.9, 0.0005, 0.005, rng.uniform(2500, 4200), 2.5);
    }
    noiseBurst(b, rng, 0.0, 0.62, 0.12, 0.05, 0.35, 700, 0.8, 0, 0);
    return finish("dice_roll", b, 0.8);
}

// A pawn hopping one square: a short, slightly rising wooden "tok".
ClipPtr step() {
    Buf b(0.14);
    Noise rng(0x57E9);
    strike(b, 0, 520, 0.9, 0.0015, 0.03, {{1, 1}, {2.7, 0.3, 0.5}}, 660, 0.03);
    noiseBurst(b, rng, 0, 0.01, 0.5, 0.0003, 0.002, 3000, 1.5);
    return finish("step", b, 0.7);
}

// A pawn knocked back to its yard: a thump and a falling "bwoop".
ClipPtr capture() {
    Buf b(0.6);
    Noise rng(0xCA97);
    size_t len = size_t(0.5 * kRate);
    double pc = 0, pm = 0;
    for (size_t k = 0; k < len; ++k) {
        double t = double(k) / kRate;
        double f = 720 * std::pow(150.0 / 720.0, t / 0.45);
        pm += kTwoPi * f / kRate;
        pc += kTwoPi * f / kRate;
        double index = 0.4 + 2.2 * std::exp(-t / 0.12);
        b.add(k, 0.6 * adEnv(t, 0.004, 0.22) * fsin(pc + index * fsin(pm)));
    }
    strike(b, 0, 110, 0.8, 0.001, 0.07, {{1, 1}, {1.5, 0.3}});
    noiseBurst(b, rng, 0, 0.08, 1.0, 0.0005, 0.02, 500, 0.9, 0, 0);
    return finish("capture", b, 0.85);
}

// A pawn reaching home: a rising bell arpeggio that rings out.
ClipPtr home() {
    Buf b(1.0);
    const double notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) bell(b, 0.09 * i, midiHz(notes[i]), i == 3 ? 0.9 : 0.6, i == 3 ? 0.35 : 0.2);
    bell(b, 0.36, midiHz(88), 0.25, 0.25);
    return finish("home", b, 0.8);
}

// Coins landing: two bright metallic pings.
ClipPtr coins() {
    Buf b(0.45);
    auto ping = [&](double at, double f, double amp) {
        strike(b, at, f, amp, 0.0008, 0.09, {{1, 1}, {2.76, 0.5, 0.6}, {5.4, 0.25, 0.35}, {8.93, 0.1, 0.2}});
    };
    ping(0, 1975, 0.8);
    ping(0.075, 2637, 0.7);
    ping(0.13, 2349, 0.35);
    return finish("coins", b, 0.75);
}

// The local player's turn: a friendly two-note rising chime.
ClipPtr turn() {
    Buf b(0.6);
    const std::vector<Partial> soft{{1, 1}, {2, 0.25, 0.7}, {3, 0.08, 0.5}};
    strike(b, 0, midiHz(79), 0.7, 0.004, 0.16, soft);
    strike(b, 0.12, midiHz(84), 0.8, 0.004, 0.2, soft);
    return finish("turn", b, 0.7);
}

// The turn clock running out: tick-tock for the last quarter of a turn
// (2.5 s of a 10 s turn), growing a little louder.
ClipPtr tick() {
    Buf b(2.55);
    Noise rng(0x71C4);
    for (int i = 0; i < 10; ++i) {
        double at = 0.25 * i;
        double amp = 0.55 + 0.045 * i;
        double f = i % 2 == 0 ? 1800 : 1350;
        strike(b, at, f, amp, 0.0005, 0.012, {{1, 1}, {1.52, 0.4, 0.7}});
        noiseBurst(b, rng, at, 0.008, amp * 0.6, 0.0002, 0.0015, 4500, 1.5);
    }
    return finish("tick", b, 0.7);
}

// A banner sliding in: rising swish ending on a light ding.
ClipPtr bannerIn() {
    Buf b(0.65);
    Noise rng(0xBA11);
    noiseBurst(b, rng, 0, 0.42, 0.5, 0.3, 0.05, 400, 2.0, 3200);
    size_t len = size_t(0.4 * kRate);
    double ph = 0;
    for (size_t k = 0; k < len; ++k) {
        double t = double(k) / kRate;
        ph += kTwoPi * (300 * std::pow(3.0, t / 0.4)) / kRate;
        b.add(k, 0.2 * (t / 0.4) * arEnv(t, 0.01, 0.4, 0.03) * fsin(ph));
    }
    bell(b, 0.38, midiHz(88), 0.35, 0.12);
    return finish("banner_in", b, 0.75);
}

// A banner leaving: the swish falling away, ending on a soft low thud.
ClipPtr bannerOut() {
    Buf b(0.55);
    Noise rng(0xBA22);
    noiseBurst(b, rng, 0, 0.45, 0.5, 0.02, 0.2, 3200, 2.0, 350);
    size_t len = size_t(0.35 * kRate);
    double ph = 0;
    for (size_t k = 0; k < len; ++k) {
        double t = double(k) / kRate;
        ph += kTwoPi * (900 * std::pow(1.0 / 3.0, t / 0.35)) / kRate;
        b.add(k, 0.2 * arEnv(t, 0.01, 0.35, 0.1) * fsin(ph));
    }
    strike(b, 0.33, 140, 0.35, 0.003, 0.05, {{1, 1}, {2, 0.2}});
    return finish("banner_out", b, 0.7);
}

// A button press: very short and dry.
ClipPtr click() {
    Buf b(0.06);
    Noise rng(0xC11C);
    strike(b, 0, 1250, 0.7, 0.0005, 0.009, {{1, 1}}, 900, 0.01);
    strike(b, 0, 320, 0.4, 0.0008, 0.012, {{1, 1}});
    noiseBurst(b, rng, 0, 0.006, 0.3, 0.0002, 0.0012, 6000, 1.2, 0, 2);
    return finish("click", b, 0.55);
}

// A popup opening: a round upward "bloop".
ClipPtr popup() {
    Buf b(0.26);
    strike(b, 0, 340, 0.9, 0.006, 0.07, {{1, 1}, {2, 0.15, 0.6}}, 980, 0.12);
    return finish("popup", b, 0.65);
}

// Winning: a short brass fanfare on C major, the last note held with a
// little vibrato over the chord.
ClipPtr win() {
    Buf b(2.1);
    struct N { double at, dur, note; };
    const N line[] = {{0, 0.16, 67}, {0.15, 0.16, 72}, {0.3, 0.16, 76},
                      {0.45, 0.3, 79}, {0.75, 0.16, 76}, {0.9, 1.1, 79}};
    for (auto& n : line) {
        bool last = n.at > 0.8;
        fmNote(b, n.at, n.dur, midiHz(n.note), 0.45, 1.0, 3.0, 1.2, 0.08, 0.02,
               last ? 0.35 : 0.04, 0, last ? 5.5 : 0, last ? 0.006 : 0);
    }
    for (double note : {60.0, 64.0, 72.0})
        fmNote(b, 0.9, 1.1, midiHz(note), 0.18, 1.0, 1.5, 0.6, 0.2, 0.05, 0.4);
    for (int i = 0; i < 4; ++i) bell(b, 0.95 + 0.07 * i, midiHz(96 + (i % 2) * 4), 0.1, 0.15);
    return finish("win", b, 0.85);
}

// Losing: four sagging muted-brass notes, the last one wobbling down.
ClipPtr lose() {
    Buf b(1.75);
    const double notes[] = {67, 66, 65, 64};
    for (int i = 0; i < 4; ++i) {
        bool last = i == 3;
        double dur = last ? 0.75 : 0.28;
        fmNote(b, 0.3 * i, dur, midiHz(notes[i]), 0.5, 1.0, 0.6, 2.4, last ? 0.4 : 0.15,
               0.03, last ? 0.3 : 0.05, 0, last ? 5 : 0, last ? 0.012 : 0);
    }
    return finish("lose", b, 0.6);
}

// An opponent joining: two quick rising blips.
ClipPtr join() {
    Buf b(0.4);
    const std::vector<Partial> tri{{1, 1}, {3, 1.0 / 9, 0.6}, {5, 1.0 / 25, 0.4}};
    strike(b, 0, midiHz(76), 0.7, 0.003, 0.06, tri);
    strike(b, 0.1, midiHz(81), 0.8, 0.003, 0.09, tri);
    return finish("join", b, 0.7);
}

// A toast appearing: a soft pop and a single marimba note.
ClipPtr toast() {
    Buf b(0.4);
    strike(b, 0, 200, 0.4, 0.002, 0.02, {{1, 1}}, 600, 0.03);
    strike(b, 0.02, midiHz(84), 0.7, 0.002, 0.08, {{1, 1}, {3.93, 0.25, 0.25}, {9.2, 0.05, 0.1}});
    return finish("toast", b, 0.6);
}

// A chest opening: a wooden creak, the lid popping, then sparkles.
ClipPtr chestOpen() {
    Buf b(1.2);
    Noise rng(0xC4E5);
    size_t len = size_t(0.34 * kRate);
    double ph = 0;
    Svf f;
    for (size_t k = 0; k < len; ++k) {
        double t = double(k) / kRate;
        double fr = 85 + 35 * fsin(kTwoPi * 3.0 * t) + rng.uniform(-8, 8);
        ph += kTwoPi * fr / kRate;
        double saw = 2.0 * (ph / kTwoPi - std::floor(ph / kTwoPi)) - 1.0;
        auto o = f.run(saw, 900, 3.0);
        b.add(k, 0.5 * arEnv(t, 0.04, 0.34, 0.05) * o.band);
    }
    noiseBurst(b, rng, 0.34, 0.06, 0.8, 0.0005, 0.012, 1200, 0.9);
    strike(b, 0.34, 160, 0.4, 0.001, 0.04, {{1, 1}});
    const double spark[] = {84, 88, 91, 96};
    for (int i = 0; i < 4; ++i) bell(b, 0.4 + 0.06 * i, midiHz(spark[i]), 0.35, 0.18);
    return finish("chest_open", b, 0.8);
}

// A card turned over: a paper swish and a snap.
ClipPtr card() {
    Buf b(0.2);
    Noise rng(0xCA4D);
    noiseBurst(b, rng, 0, 0.09, 0.5, 0.06, 0.02, 1800, 1.5, 3200);
    noiseBurst(b, rng, 0.085, 0.03, 1.0, 0.0003, 0.006, 2500, 0.8, 0, 2);
    strike(b, 0.085, 900, 0.25, 0.0005, 0.01, {{1, 1}});
    return finish("card", b, 0.65);
}

// Reaching a new level: a fast climbing arpeggio and a shimmering chord.
ClipPtr levelUp() {
    Buf b(1.4);
    const double notes[] = {72, 76, 79, 84, 88, 91};
    for (int i = 0; i < 6; ++i) buzz(b, 0.07 * i, 0.12, midiHz(notes[i]), 0.28, 0.004, 0.06, 5);
    size_t s0 = size_t(0.42 * kRate), len = size_t(0.9 * kRate);
    double p1 = 0, p2 = 0;
    for (size_t k = 0; k < len; ++k) {
        double t = double(k) / kRate;
        p1 += kTwoPi * midiHz(84) / kRate;
        p2 += kTwoPi * midiHz(91) / kRate;
        double trem = 0.75 + 0.25 * fsin(kTwoPi * 7 * t);
        b.add(s0 + k, 0.3 * trem * adEnv(t, 0.01, 0.3) * (fsin(p1) + 0.7 * fsin(p2)));
    }
    return finish("level_up", b, 0.8);
}

// The fortune wheel's peg passing the pointer: a tiny plastic click.
ClipPtr spin() {
    Buf b(0.045);
    Noise rng(0x5914);
    noiseBurst(b, rng, 0, 0.01, 0.8, 0.0002, 0.0015, 5200, 1.0, 0, 2);
    strike(b, 0, 3200, 0.5, 0.0003, 0.005, {{1, 1}, {1.7, 0.4}});
    return finish("spin", b, 0.55);
}

// Something flying past: band of noise sweeping up and back down.
ClipPtr whoosh() {
    Buf b(0.45);
    Noise rng(0x4805);
    size_t len = b.n();
    Svf f;
    for (size_t k = 0; k < len; ++k) {
        double t = double(k) / kRate;
        double x = t / 0.45;
        double fc = 500 + 2300 * fsin(kPi * x);
        auto o = f.run(rng.white(), fc, 1.6);
        double env = std::pow(fsin(kPi * x), 2.0);
        b.add(k, env * o.band);
    }
    return finish("whoosh", b, 0.7);
}

// A pawn landing on a safe square: a calm, shimmering fifth.
ClipPtr safe() {
    Buf b(0.75);
    Noise rng(0x5AFE);
    size_t len = b.n();
    double p1 = 0, p2 = 0;
    for (size_t k = 0; k < len; ++k) {
        double t = double(k) / kRate;
        p1 += kTwoPi * midiHz(76) / kRate;
        p2 += kTwoPi * midiHz(83) / kRate;
        double trem = 0.8 + 0.2 * fsin(kTwoPi * 8 * t);
        b.add(k, 0.45 * trem * adEnv(t, 0.03, 0.22) * (fsin(p1) + 0.6 * fsin(p2)));
    }
    noiseBurst(b, rng, 0, 0.4, 0.08, 0.03, 0.12, 6000, 0.8, 0, 2);
    return finish("safe", b, 0.6);
}

// Two pawns stacking into a joint: a double clack and a small ding.
ClipPtr joint() {
    Buf b(0.32);
    Noise rng(0x101F);
    knock(b, rng, 0, 720, 0.6, 0.028);
    knock(b, rng, 0.07, 930, 0.7, 0.03);
    strike(b, 0.1, midiHz(91), 0.2, 0.002, 0.06, {{1, 1}});
    return finish("joint", b, 0.75);
}

// Not allowed: two low buzzes.
ClipPtr error() {
    Buf b(0.4);
    buzz(b, 0, 0.13, 196, 0.5, 0.005, 0.025);
    buzz(b, 0.17, 0.17, 185, 0.5, 0.005, 0.04);
    return finish("error", b, 0.42);
}

// Gems collected: a glassy, quick three-note sparkle.
ClipPtr gem() {
    Buf b(0.55);
    const double notes[] = {100, 103, 107};
    for (int i = 0; i < 3; ++i)
        strike(b, 0.05 * i, midiHz(notes[i]), 0.6, 0.001, 0.12, {{1, 1}, {2.0, 0.15, 0.5}});
    strike(b, 0.15, midiHz(112), 0.25, 0.002, 0.1, {{1, 1}});
    return finish("gem", b, 0.65);
}

// Another seat's turn: one soft, low, rounded note.
ClipPtr oppTurn() {
    Buf b(0.4);
    strike(b, 0, midiHz(62), 0.8, 0.008, 0.11, {{1, 1}, {2, 0.2, 0.6}});
    return finish("opp_turn", b, 0.5);
}

// A chat message: a bubbly upward blip and a small ping.
ClipPtr message() {
    Buf b(0.22);
    strike(b, 0, 600, 0.7, 0.002, 0.03, {{1, 1}}, 1250, 0.045);
    strike(b, 0.06, 1560, 0.4, 0.001, 0.04, {{1, 1}, {2, 0.1}});
    return finish("message", b, 0.6);
}

// Looking for opponents: a soft sonar ping with an echo, 1.2 s, looping
// without a seam.
ClipPtr search() {
    constexpr double len = 1.2;
    Buf b(len + 1.5);
    const size_t loopLen = size_t(std::lround(len * kRate));
    strike(b, 0, 1320, 0.7, 0.003, 0.14, {{1, 1}, {2.01, 0.12, 0.5}}, 1240, 0.3);
    strike(b, 0.3, 1320, 0.25, 0.003, 0.12, {{1, 1}}, 1240, 0.3);
    strike(b, 0.6, 1320, 0.08, 0.003, 0.1, {{1, 1}}, 1240, 0.3);
    for (size_t i = loopLen; i < b.n(); ++i) b.s[i % loopLen] += b.s[i];
    b.s.resize(loopLen);
    return finish("search", b, 0.5, false);
}

// ------------------------------------------------------------------ music

// The background loop: 8 bars at 100 beats a minute over C–Am–F–G, a soft
// pad, a plucked bass and a bell melody on the pentatonic scale, a faint
// shaker on the off-beats. Everything that rings past the end of the loop
// is folded back onto its start, so the loop joins without a seam.
ClipPtr music() {
    constexpr double beat = 0.6;
    constexpr int bars = 8;
    const size_t loopLen = size_t(std::lround(bars * 4 * beat * kRate));
    Buf b(bars * 4 * beat + 2.0);  // room for tails
    Noise rng(0x3051C);

    struct Chord { double root; double notes[3]; };
    const Chord chords[4] = {
        {48, {60, 64, 67}},  // C
        {45, {57, 60, 64}},  // Am
        {41, {53, 57, 60}},  // F
        {43, {55, 59, 62}},  // G
    };

    // Each chord's pad and bass is rendered once and laid down at every bar
    // that uses it. Pad: two slightly detuned sines and a soft octave per
    // chord tone, swelling in; bass on beats 1 and 3 (root, then the fifth).
    for (int ci = 0; ci < 4; ++ci) {
        const Chord& c = chords[ci];
        const double dur = 4 * beat + 0.5;
        Buf part(dur);
        const size_t len = size_t(dur * kRate);
        for (double note : c.notes) {
            double f = midiHz(note);
            Phasor a(f * 1.0015), bb(f * 0.9985);
            for (size_t k = 0; k < len; ++k) {
                double t = double(k) / kRate;
                double env = arEnv(t, 0.35, dur, 0.6);
                // sin(2x) = 2 sin x cos x: the octave comes free
                part.s[k] += float(0.05 * env * (a.s + bb.s + 0.5 * a.s * a.c));
                a.step();
                bb.step();
            }
        }
        strike(part, 0, midiHz(c.root), 0.28, 0.006, 0.35, {{1, 1}, {2, 0.35, 0.6}, {3, 0.1, 0.4}}, 0, 0, 1.7);
        strike(part, 2 * beat, midiHz(c.root + 7), 0.22, 0.006, 0.3, {{1, 1}, {2, 0.35, 0.6}}, 0, 0, 1.2);
        for (int bar = ci; bar < bars; bar += 4) {
            size_t s0 = size_t(std::lround(bar * 4 * beat * kRate));
            for (size_t k = 0; k < part.n(); ++k) b.add(s0 + k, part.s[k]);
        }
    }
    // shaker on the off-beats
    for (int bar = 0; bar < bars; ++bar)
        for (int e = 0; e < 4; ++e)
            noiseBurst(b, rng, (bar * 4 + e + 0.5) * beat, 0.06, 0.05, 0.004, 0.018, 7000, 1.0, 0, 2);

    struct M { double beat, note, len; };
    const M melody[] = {
        {0, 76, 1},    {1, 79, 1},    {2, 81, 0.5},  {2.5, 79, 0.5}, {3, 76, 1},
        {4, 72, 1},    {5, 76, 0.5},  {5.5, 74, 0.5}, {6, 72, 1.5},
        {8, 69, 1},    {9, 72, 1},    {10, 74, 0.5}, {10.5, 72, 0.5}, {11, 69, 1},
        {12, 67, 1},   {13, 69, 0.5}, {13.5, 72, 0.5}, {14, 74, 2},
        {16, 76, 1},   {17, 79, 1},   {18, 84, 1},   {19, 81, 0.5}, {19.5, 79, 0.5},
        {20, 81, 1},   {21, 79, 0.5}, {21.5, 76, 0.5}, {22, 74, 1},  {23, 72, 1},
        {24, 74, 1},   {25, 76, 1},   {26, 79, 0.5}, {26.5, 76, 0.5}, {27, 74, 1},
        {28, 74, 1},   {29, 76, 0.5}, {29.5, 74, 0.5}, {30, 72, 2},
    };
    for (auto& m : melody) {
        double dur = m.len * beat + 0.25;
        fmNote(b, m.beat * beat, dur, midiHz(m.note), 0.16, 2.0, 1.3, 0.2, 0.12, 0.005, 0.2, 0.45);
    }

    // fold the tails over the start of the loop
    for (size_t i = loopLen; i < b.n(); ++i) b.s[i - loopLen] += b.s[i];
    b.s.resize(loopLen);
    return finish("music", b, 0.45, false);
}

using Maker = ClipPtr (*)();
// The one list of names: the cache and clipNames() both read it.
const std::map<std::string, Maker>& makers() {
    static const std::map<std::string, Maker> m = {
        {"dice_roll", diceRoll}, {"step", step},         {"capture", capture},
        {"home", home},          {"coins", coins},       {"turn", turn},
        {"tick", tick},          {"banner_in", bannerIn}, {"banner_out", bannerOut},
        {"music", music},        {"click", click},       {"popup", popup},
        {"win", win},            {"lose", lose},         {"join", join},
        {"toast", toast},        {"chest_open", chestOpen}, {"card", card},
        {"level_up", levelUp},   {"spin", spin},         {"whoosh", whoosh},
        {"safe", safe},          {"joint", joint},       {"error", error},
        {"gem", gem},            {"opp_turn", oppTurn},  {"message", message},
        {"search", search},
    };
    return m;
}

// How many samples each recipe gives, so that a clip's length is known
// without synthesising it. A test synthesises every clip against this list:
// a changed recipe has its count changed here too.
size_t samplesOf(const std::string& name) {
    static const std::map<std::string, size_t> counts = {
        {"banner_in", 45196},
        {"banner_out", 25968},
        {"capture", 26460},
        {"card", 8820},
        {"chest_open", 67842},
        {"click", 2646},
        {"coins", 26257},
        {"dice_roll", 35280},
        {"error", 17640},
        {"gem", 33779},
        {"home", 91984},
        {"join", 27300},
        {"joint", 14556},
        {"level_up", 61740},
        {"lose", 77175},
        {"message", 11981},
        {"music", 846720},
        {"opp_turn", 28271},
        {"popup", 18081},
        {"safe", 33075},
        {"search", 52920},
        {"spin", 1985},
        {"step", 7413},
        {"tick", 112455},
        {"toast", 20677},
        {"turn", 53132},
        {"whoosh", 19845},
        {"win", 92610},
    };
    auto it = counts.find(name);
    return it == counts.end() ? 0 : it->second;
}

}  // namespace

size_t knownClipSamples(const std::string& name) { return samplesOf(name); }

const std::vector<std::string>& clipNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (auto& [n, m] : makers()) v.push_back(n);
        return v;
    }();
    return names;
}

namespace {
std::mutex& clipLock() {
    static std::mutex mu;
    return mu;
}
std::map<std::string, ClipPtr>& clipCache() {
    static std::map<std::string, ClipPtr> cache;
    return cache;
}
}  // namespace

size_t clipBytes() {
    std::lock_guard<std::mutex> lock(clipLock());
    size_t n = 0;
    for (auto& [name, c] : clipCache()) n += c ? c->samples.capacity() * sizeof(int16_t) : 0;
    return n;
}

ClipPtr clip(const std::string& name) {
    auto& mu = clipLock();
    auto& cache = clipCache();
    auto& m = makers();
    auto it = m.find(name);
    if (it == m.end()) return nullptr;
    std::lock_guard<std::mutex> lock(mu);
    auto& slot = cache[name];
    if (!slot) {
        slot = std::make_shared<AudioClip>();
        slot->name = name;
        slot->make = it->second;
        slot->knownSamples = samplesOf(name);
    }
    return slot;
}

void AudioClip::ensure() const {
    static std::mutex mu;
    std::lock_guard<std::mutex> lock(mu);
    if (!make) return;
    ClipPtr made = make();
    auto& self = const_cast<AudioClip&>(*this);
    self.make = nullptr;
    if (!made) {
        self.knownSamples = 0;
        return;
    }
    if (self.sampleRate != made->sampleRate) self.sampleRate = made->sampleRate;
    self.samples = std::move(made->samples);
    if (self.knownSamples != self.samples.size()) self.knownSamples = 0;  // the list is out of date: measure
}

}  // namespace engine
#undef HOT
