// The sounds of assets.hpp: 25 of them, each one second of music at
// 120 beats per minute (2 beats, 8 sixteenths per second), in A minor
// pentatonic (A C D E G) over a static A minor 7 harmony. The demo plays a
// one-second loop and now and then adds one of these sounds (its first
// second) into it, so any mixture of them keeps time and key.
//
// Each sound is rendered into a circular one-second buffer: a note that rings
// past the end of the second wraps round to its start, exactly as it would
// in the endless loop, so the last value flows into the first without a
// click. The result is centred (no DC), scaled to its peak level and written
// as a canonical 44-byte-header PCM WAV: mono, 16 bits, SOUND_RATE (the
// audio output's rate) values per second, exactly one second of them.
//
// Only integer seeds feed the noise, and every sine, exponential and power
// comes from pmath.hpp rather than the C library, so the output is the same
// on every run and on every platform.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/assets.hpp"
#include "assets/pmath.hpp"
#include "sound/audio_output.hpp"

namespace {

constexpr int RATE = SOUND_RATE;
constexpr int LOOP = SOUND_RATE;     // one second: the demo's loop
constexpr double STEP = LOOP / 8.0;  // one sixteenth at 120 beats per minute
constexpr double PI = 3.14159265358979323846;
constexpr double TWO_PI = 2.0 * PI;

using Buffer = std::vector<double>;

// Pitch of a MIDI note number in equal temperament, A4 = 440 Hz.
double note_hz(double note)
{
    return 440.0 * pmath_exp2((note - 69.0) / 12.0);
}

// The notes in use, all from A minor pentatonic.
enum Note : int {
    A1 = 33,
    C2 = 36,
    D2 = 38,
    E2 = 40,
    G2 = 43,
    A2 = 45,
    C3 = 48,
    D3 = 50,
    E3 = 52,
    G3 = 55,
    A3 = 57,
    C4 = 60,
    D4 = 62,
    E4 = 64,
    G4 = 67,
    A4 = 69,
    C5 = 72,
    D5 = 74,
    E5 = 76,
    G5 = 79,
    A5 = 81,
    C6 = 84,
    D6 = 86,
    E6 = 88,
};

int step_to_index(double step)
{
    return int(std::lround(step * STEP));
}

// Adds `length` values of `voice(t)` (t in seconds from the voice's start)
// into the loop from `step` on, wrapping round the end of the second. The
// first millisecond fades in and the last five fade out, so no voice starts
// or stops with a jump.
void add_voice(Buffer& out, double step, double seconds, const std::function<double(double)>& voice)
{
    const int start = step_to_index(step);
    const int length = int(seconds * RATE);
    constexpr int fade_in = RATE / 1000;
    constexpr int fade_out = RATE / 200;
    for (int i = 0; i < length; ++i) {
        double v = voice(double(i) / RATE);
        if (i < fade_in) v *= double(i) / fade_in;
        if (length - i <= fade_out) v *= double(length - i - 1) / fade_out;
        out[std::size_t((start + i) % LOOP)] += v;
    }
}

// Circular feedback echo: every value comes back after `delay_steps`
// sixteenths, `feedback` times quieter each turn. Being circular it is the
// steady state of an echo running over the endless loop.
void add_echo(Buffer& out, double delay_steps, double feedback, int repeats)
{
    const Buffer dry = out;
    const int delay = step_to_index(delay_steps);
    double gain = 1.0;
    for (int r = 1; r <= repeats; ++r) {
        gain *= feedback;
        for (int i = 0; i < LOOP; ++i)
            out[std::size_t((i + r * delay) % LOOP)] += gain * dry[std::size_t(i)];
    }
}

// ---- Oscillators ------------------------------------------------------------

// Polynomial band-limited step: the correction around a jump of the naive
// waveform at phase 0, for a phase increment dt.
double poly_blep(double t, double dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

struct Osc {
    double phase = 0.0;  // 0 <= phase < 1

    void advance(double dt)
    {
        phase += dt;
        phase -= std::floor(phase);
    }
    double sine(double hz)
    {
        const double v = pmath_sin(TWO_PI * phase);
        advance(hz / RATE);
        return v;
    }
    double saw(double hz)
    {
        const double dt = hz / RATE;
        const double v = 2.0 * phase - 1.0 - poly_blep(phase, dt);
        advance(dt);
        return v;
    }
    // Pulse of the given duty cycle (0.5 is a square), band-limited at both
    // edges and centred, so a narrow pulse carries no DC.
    double pulse(double hz, double width)
    {
        const double dt = hz / RATE;
        double v = (phase < width ? 1.0 : -1.0) + 1.0 - 2.0 * width;
        v += poly_blep(phase, dt);
        double falling = phase + 1.0 - width;
        falling -= std::floor(falling);
        v -= poly_blep(falling, dt);
        advance(dt);
        return v;
    }
    // Triangle: its harmonics fall off fast enough to need no correction here.
    double triangle(double hz)
    {
        const double v = 1.0 - 4.0 * std::fabs(phase - 0.5);
        advance(hz / RATE);
        return v;
    }
};

// ---- Noise --------------------------------------------------------------------

// 32-bit Galois LFSR (taps 32, 31, 29, 1): each step yields one bit as +1 or -1,
// the classic sound chip noise. Fixed integer seeds make it repeatable.
struct Lfsr {
    uint32_t state;

    explicit Lfsr(uint32_t seed) : state(seed ? seed : 1u) {}
    double next()
    {
        const uint32_t bit = state & 1u;
        state >>= 1;
        if (bit) state ^= 0xD0000001u;
        return bit ? 1.0 : -1.0;
    }
    // A value in [0, 1) from 16 steps, for random phases and the like.
    double uniform()
    {
        uint32_t v = 0;
        for (int i = 0; i < 16; ++i) v = (v << 1) | (next() > 0 ? 1u : 0u);
        return v / 65536.0;
    }
};

// ---- Filter -------------------------------------------------------------------

// State variable filter, trapezoidal (zero-delay feedback) form: stable under
// fast cutoff sweeps and high resonance.
struct Svf {
    double ic1 = 0.0, ic2 = 0.0;
    double low = 0.0, band = 0.0, high = 0.0;
    double tuned_hz = -1.0, g = 0.0;  // the last cutoff and its warped gain

    void run(double x, double hz, double q)
    {
        hz = std::clamp(hz, 10.0, 0.45 * RATE);
        if (hz != tuned_hz) {
            tuned_hz = hz;
            g = pmath_tan(PI * hz / RATE);
        }
        const double k = 1.0 / q;
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double a2 = g * a1;
        const double a3 = g * a2;
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        low = v2;
        band = v1;
        high = x - k * v1 - v2;
    }
};

// ---- Envelopes ----------------------------------------------------------------

double decay(double t, double tau)
{
    return pmath_exp(-t / tau);
}

// 0 to 1 along a raised-cosine curve over `length` seconds.
double smooth_rise(double t, double length)
{
    if (t <= 0.0) return 0.0;
    if (t >= length) return 1.0;
    return 0.5 - 0.5 * pmath_cos(PI * t / length);
}

// Attack, then held until `gate`, then released, all linear-ish and smooth.
double gate_env(double t, double attack, double gate, double release)
{
    if (t < gate) return smooth_rise(t, attack);
    return smooth_rise(t, attack) * (1.0 - smooth_rise(t - gate, release));
}

// ---- Drums --------------------------------------------------------------------

// Kick tuned to A1: a sine that falls from about 230 Hz to 55 Hz, softly
// saturated, with a tiny noise click.
void kick(Buffer& out, double step, double gain, double tau, uint32_t seed)
{
    auto osc = std::make_shared<Osc>();
    auto noise = std::make_shared<Lfsr>(seed);
    auto hp = std::make_shared<Svf>();
    add_voice(out, step, 6.0 * tau + 0.05, [=](double t) {
        const double hz = 55.0 + 175.0 * decay(t, 0.03) + 30.0 * decay(t, 0.12);
        const double body = pmath_tanh(2.2 * osc->sine(hz) * decay(t, tau)) / pmath_tanh(2.2);
        hp->run(noise->next(), 3000.0, 0.7);
        return gain * (body + 0.25 * hp->high * decay(t, 0.004));
    });
}

// Snare: two detuned drum-skin sines and a burst of high-passed noise.
void snare(Buffer& out, double step, double gain, uint32_t seed)
{
    auto skin1 = std::make_shared<Osc>();
    auto skin2 = std::make_shared<Osc>();
    auto noise = std::make_shared<Lfsr>(seed);
    auto f = std::make_shared<Svf>();
    add_voice(out, step, 0.45, [=](double t) {
        const double pitch = 1.0 + 0.3 * decay(t, 0.012);
        const double body = (0.7 * skin1->sine(196.0 * pitch) + 0.35 * skin2->sine(330.0 * pitch)) *
                            decay(t, 0.055);
        f->run(noise->next(), 1900.0, 0.6);
        const double rattle = (0.8 * f->high + 0.4 * f->band) * decay(t, 0.11);
        return gain * (body + rattle);
    });
}

// Hand clap: three quick band-passed noise bursts, then a short room tail.
void clap(Buffer& out, double step, double gain, uint32_t seed)
{
    auto noise = std::make_shared<Lfsr>(seed);
    auto f = std::make_shared<Svf>();
    add_voice(out, step, 0.5, [=](double t) {
        double env = 0.0;
        for (double at : {0.0, 0.010, 0.021}) {
            if (t >= at) env = std::max(env, decay(t - at, 0.0045));
        }
        if (t >= 0.031) env = std::max(env, 0.75 * decay(t - 0.031, 0.095));
        f->run(noise->next(), 1250.0, 1.4);
        return gain * env * (f->band + 0.3 * f->high);
    });
}

// Metallic hat: six square waves at inharmonic pitches (the classic analogue
// cymbal recipe) plus noise, band-passed high. `tau` sets open or closed.
void hat(Buffer& out, double step, double gain, double tau, uint32_t seed)
{
    static constexpr std::array<double, 6> pitches = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    auto oscs = std::make_shared<std::array<Osc, 6>>();
    auto noise = std::make_shared<Lfsr>(seed);
    auto bp = std::make_shared<Svf>();
    auto hp = std::make_shared<Svf>();
    add_voice(out, step, 6.0 * tau + 0.02, [=](double t) {
        double metal = 0.0;
        for (std::size_t i = 0; i < pitches.size(); ++i)
            metal += (*oscs)[i].pulse(pitches[i] * 1.6, 0.5);
        bp->run(metal / 6.0 + 0.5 * noise->next(), 8500.0, 1.1);
        hp->run(bp->band, 6000.0, 0.7);
        return gain * hp->high * decay(t, tau) * (1.0 - 0.4 * decay(t, 0.002));
    });
}

// Shaker: high band-passed noise with a soft attack.
void shaker(Buffer& out, double step, double gain, uint32_t seed)
{
    auto noise = std::make_shared<Lfsr>(seed);
    auto f = std::make_shared<Svf>();
    add_voice(out, step, 0.16, [=](double t) {
        f->run(noise->next(), 5500.0, 2.0);
        return gain * f->band * smooth_rise(t, 0.012) * decay(t, 0.035);
    });
}

// Conga: a sine with a quick downward pitch blip and a slap of noise.
void conga(Buffer& out, double step, double gain, double hz, uint32_t seed)
{
    auto osc = std::make_shared<Osc>();
    auto noise = std::make_shared<Lfsr>(seed);
    auto f = std::make_shared<Svf>();
    add_voice(out, step, 0.4, [=](double t) {
        const double body = osc->sine(hz * (1.0 + 0.35 * decay(t, 0.008))) * decay(t, 0.075);
        f->run(noise->next(), 2500.0, 1.0);
        return gain * (body + 0.3 * f->band * decay(t, 0.006));
    });
}

// Rim shot / wood block: two short resonant partials.
void rim(Buffer& out, double step, double gain)
{
    auto a = std::make_shared<Osc>();
    auto b = std::make_shared<Osc>();
    add_voice(out, step, 0.08, [=](double t) {
        return gain * (0.7 * a->sine(1660.0) + 0.5 * b->sine(880.0)) * decay(t, 0.012);
    });
}

// ---- Melodic voices -------------------------------------------------------------

// One note of a mono line: from `start` sixteenth, lasting `length` sixteenths.
struct Line {
    double start;
    double length;
    int note;
    double accent;  // 0 .. 1
    bool slide;     // glide into this note from the previous one, no retrigger
};

enum class Wave { saw, square, pulse25, sine_bass, supersaw };

struct MonoPatch {
    Wave wave;
    double cutoff;      // filter base, Hz
    double env_amount;  // filter sweep per note, Hz (scaled by accent)
    double env_tau;     // filter sweep decay, seconds
    double q;           // filter resonance
    double attack;      // amplitude attack, seconds
    double release;     // amplitude release, seconds
    double amp_tau;     // amplitude decay while held (0: none)
    double glide;       // pitch glide time constant, seconds
    double vibrato;     // vibrato depth in semitones, after the first 0.12 s of a note
    double drive;       // saturation, 0 for none
};

// Renders a monophonic line over one pass of the loop. Pitch, filter and
// amplitude follow the notes; slides glide without restarting the envelopes.
// Lines end before the second does, so the pass is silent at both ends.
void mono_line(Buffer& out, const std::vector<Line>& line, const MonoPatch& p, double gain,
               uint32_t seed)
{
    Osc osc[3];
    Lfsr rng(seed);
    for (Osc& o : osc) o.phase = rng.uniform();
    Svf f;
    double pitch = line.empty() ? 69.0 : line.front().note;
    for (int i = 0; i < LOOP; ++i) {
        const double step = i / STEP;
        // The note sounding now (or the last one released) and where its envelope began.
        const Line* cur = nullptr;
        double env_start = 0.0;
        for (const Line& n : line) {
            if (n.start <= step) {
                cur = &n;
                if (!n.slide) env_start = n.start;
            }
        }
        if (!cur) continue;
        const double t = (step - env_start) * STEP / RATE;        // since the envelope began
        const double t_note = (step - cur->start) * STEP / RATE;  // since this note began
        const double gate = (cur->start + cur->length - env_start) * STEP / RATE;
        const double amp =
            gate_env(t, p.attack, gate, p.release) * (p.amp_tau > 0 ? decay(t, p.amp_tau) : 1.0);
        const double k = p.glide > 0 ? 1.0 - pmath_exp(-1.0 / (p.glide * RATE)) : 1.0;
        pitch += (cur->note - pitch) * k;
        const double vib =
            p.vibrato * smooth_rise(t_note - 0.12, 0.1) * pmath_sin(TWO_PI * 5.5 * t_note);
        const double hz = note_hz(pitch + vib);
        double v = 0.0;
        switch (p.wave) {
            case Wave::saw:
                v = osc[0].saw(hz);
                break;
            case Wave::square:
                v = osc[0].pulse(hz, 0.5);
                break;
            case Wave::pulse25:
                v = osc[0].pulse(hz, 0.25);
                break;
            case Wave::sine_bass:
                v = osc[0].sine(hz) + 0.35 * osc[1].sine(2.0 * hz) + 0.1 * osc[2].sine(3.0 * hz);
                break;
            case Wave::supersaw:
                v = (osc[0].saw(hz * 0.9955) + osc[1].saw(hz) + osc[2].saw(hz * 1.0045)) / 2.0;
                break;
        }
        const double accent = 0.55 + 0.45 * cur->accent;
        f.run(v, p.cutoff + p.env_amount * accent * decay(t, p.env_tau), p.q);
        double y = f.low;
        if (p.drive > 0) y = pmath_tanh(p.drive * y) / pmath_tanh(p.drive);
        out[std::size_t(i)] += gain * accent * amp * y;
    }
}

// A polyphonic note: detuned saws through an enveloped low-pass filter.
void saw_note(Buffer& out, double step, double seconds, double hz, double gain, double cutoff,
              double sweep, double sweep_tau, double detune_cents, uint32_t seed,
              const std::function<double(double)>& amp)
{
    auto oscs = std::make_shared<std::array<Osc, 3>>();
    Lfsr rng(seed);
    for (Osc& o : *oscs) o.phase = rng.uniform();
    auto f = std::make_shared<Svf>();
    const double d = pmath_exp2(detune_cents / 1200.0);
    add_voice(out, step, seconds, [=](double t) {
        const double v =
            ((*oscs)[0].saw(hz / d) + (*oscs)[1].saw(hz) + (*oscs)[2].saw(hz * d)) / 3.0;
        f->run(v, cutoff + sweep * decay(t, sweep_tau), 0.9);
        return gain * amp(t) * f->low;
    });
}

// Pluck: saw and pulse through a fast-closing resonant low-pass.
void pluck(Buffer& out, double step, double hz, double gain, double bright)
{
    auto a = std::make_shared<Osc>();
    auto b = std::make_shared<Osc>();
    auto f = std::make_shared<Svf>();
    add_voice(out, step, 0.5, [=](double t) {
        const double v = 0.6 * a->saw(hz) + 0.4 * b->pulse(hz * 1.003, 0.3);
        f->run(v, 250.0 + bright * decay(t, 0.045), 2.5);
        return gain * f->low * decay(t, 0.11);
    });
}

// FM bell: a sine carrier modulated at 3.5 times its pitch, the index dying away.
void bell(Buffer& out, double step, double hz, double gain, double tau)
{
    auto car = std::make_shared<Osc>();
    auto mod = std::make_shared<Osc>();
    add_voice(out, step, 6.0 * tau, [=](double t) {
        const double index = 0.4 + 3.5 * decay(t, 0.12);
        const double m = mod->sine(hz * 3.5);
        // Phase modulation of the carrier by the modulator.
        const double v = pmath_sin(TWO_PI * car->phase + index * m);
        car->advance(hz / RATE);
        return gain * v * decay(t, tau);
    });
}

// ---- The 25 sounds ----------------------------------------------------------------

// 0: four-on-the-floor kick, on both beats.
Buffer kick_beats()
{
    Buffer b(LOOP);
    kick(b, 0, 1.0, 0.16, 11);
    kick(b, 4, 1.0, 0.16, 12);
    return b;
}

// 1: syncopated kick in a 3-3-2 pattern.
Buffer kick_tresillo()
{
    Buffer b(LOOP);
    kick(b, 0, 1.0, 0.12, 21);
    kick(b, 3, 0.8, 0.10, 22);
    kick(b, 6, 0.9, 0.10, 23);
    return b;
}

// 2: clap on the backbeat.
Buffer clap_backbeat()
{
    Buffer b(LOOP);
    clap(b, 4, 1.0, 31);
    return b;
}

// 3: snare on the backbeat with ghost notes around it.
Buffer snare_ghosts()
{
    Buffer b(LOOP);
    snare(b, 4, 1.0, 41);
    snare(b, 2.5, 0.18, 42);
    snare(b, 7, 0.3, 43);
    return b;
}

// 4: open hats on the off-beats.
Buffer hats_offbeat()
{
    Buffer b(LOOP);
    hat(b, 2, 1.0, 0.07, 51);
    hat(b, 6, 1.0, 0.07, 52);
    return b;
}

// 5: closed hats on every sixteenth, accented.
Buffer hats_sixteenths()
{
    Buffer b(LOOP);
    constexpr std::array<double, 8> vel = {1.0, 0.35, 0.65, 0.35, 1.0, 0.35, 0.65, 0.5};
    for (int s = 0; s < 8; ++s) hat(b, s, vel[std::size_t(s)], 0.018, uint32_t(60 + s));
    return b;
}

// 6: shaker on sixteenths, pushing the off-beats.
Buffer shaker_sixteenths()
{
    Buffer b(LOOP);
    constexpr std::array<double, 8> vel = {0.5, 0.3, 1.0, 0.35, 0.5, 0.3, 1.0, 0.45};
    for (int s = 0; s < 8; ++s) shaker(b, s, vel[std::size_t(s)], uint32_t(70 + s));
    return b;
}

// 7: congas on E4, A3, D4 with rim clicks.
Buffer congas()
{
    Buffer b(LOOP);
    rim(b, 1, 0.6);
    conga(b, 3, 0.9, note_hz(E4), 81);
    conga(b, 5, 1.0, note_hz(A3), 82);
    conga(b, 6, 0.75, note_hz(D4), 83);
    rim(b, 7, 0.45);
    return b;
}

// 8: a whole beat: kick, snare, hats.
Buffer full_beat()
{
    Buffer b(LOOP);
    kick(b, 0, 1.0, 0.13, 91);
    kick(b, 5, 0.75, 0.10, 92);
    snare(b, 4, 0.85, 93);
    snare(b, 7, 0.22, 94);
    constexpr std::array<double, 8> vel = {0.5, 0.18, 0.35, 0.18, 0.5, 0.18, 0.35, 0.25};
    for (int s = 0; s < 8; ++s) hat(b, s, vel[std::size_t(s)], 0.02, uint32_t(100 + s));
    return b;
}

// 9: disco octave bass, A2 and A3 in sixteenths, G at the turn.
Buffer bass_octaves()
{
    Buffer b(LOOP);
    constexpr std::array<int, 8> notes = {A2, A3, A2, A3, A2, A3, G2, G3};
    const MonoPatch p{Wave::saw, 220.0, 2200.0, 0.05, 2.0, 0.002, 0.012, 0.0, 0.0, 0.0, 1.5};
    std::vector<Line> line;
    for (int s = 0; s < 8; ++s)
        line.push_back({double(s), 0.6, notes[std::size_t(s)], s % 2 ? 0.4 : 1.0, false});
    mono_line(b, line, p, 1.0, 101);
    return b;
}

// 10: acid line: resonant saw with accents and slides.
Buffer bass_acid()
{
    Buffer b(LOOP);
    const std::vector<Line> line = {
        {0, 0.6, A2, 1.0, false}, {1, 0.6, A2, 0.0, false}, {2, 0.6, A3, 1.0, false},
        {3, 0.6, A2, 0.0, false}, {4, 0.9, C3, 0.5, false}, {5, 0.6, A2, 1.0, true},
        {6, 0.6, G2, 0.0, false}, {7, 0.6, D3, 0.7, true},
    };
    const MonoPatch p{Wave::saw, 160.0, 2600.0, 0.09, 7.0, 0.002, 0.01, 0.0, 0.012, 0.0, 2.0};
    mono_line(b, line, p, 1.0, 111);
    return b;
}

// 11: rolling bass on the sixteenths between the kicks.
Buffer bass_rolling()
{
    Buffer b(LOOP);
    const std::vector<Line> line = {
        {1, 0.55, A1, 0.6, false}, {2, 0.55, A1, 0.8, false}, {3, 0.55, A1, 0.6, false},
        {5, 0.55, A1, 0.6, false}, {6, 0.55, A1, 0.8, false}, {7, 0.55, E2, 0.7, false},
    };
    const MonoPatch p{Wave::saw, 180.0, 900.0, 0.04, 1.3, 0.003, 0.015, 0.0, 0.0, 0.0, 1.2};
    mono_line(b, line, p, 1.0, 121);
    return b;
}

// 12: sub bass, held notes that duck at each beat.
Buffer bass_sub()
{
    Buffer b(LOOP);
    const std::vector<Line> line = {
        {0, 3.7, A1, 1.0, false},
        {4, 1.7, A1, 1.0, false},
        {6, 1.75, C2, 1.0, false},
    };
    const MonoPatch p{Wave::sine_bass, 1200.0, 0.0, 0.1, 0.7, 0.05, 0.03, 0.0, 0.0, 0.0, 1.4};
    mono_line(b, line, p, 1.0, 131);
    return b;
}

// 13: house chord stabs, A minor 7, on the off-beats.
Buffer stabs_offbeat()
{
    Buffer b(LOOP);
    for (double s : {2.0, 6.0}) {
        uint32_t seed = 140;
        for (int n : {A3, C4, E4, G4}) {
            saw_note(b, s, 0.4, note_hz(n), 1.0, 500.0, 3800.0, 0.07, 9.0, seed++,
                     [](double t) { return decay(t, 0.13) * (1.0 - smooth_rise(t - 0.2, 0.1)); });
        }
    }
    return b;
}

// 14: chip chord: a 25% pulse stepping through A4 C5 E5 fifty times a second.
Buffer chip_chord()
{
    Buffer b(LOOP);
    struct Hit {
        double step, len;
    };
    for (Hit h : {Hit{0, 2.5}, Hit{3, 2.5}, Hit{6, 1.7}}) {
        auto osc = std::make_shared<Osc>();
        auto f = std::make_shared<Svf>();
        const double gate = h.len * STEP / RATE;
        add_voice(b, h.step, gate + 0.04, [=](double t) {
            constexpr std::array<int, 3> chord = {A4, C5, E5};
            const int k = int(t * 50.0 * 3.0) % 3;
            const double amp = gate_env(t, 0.002, gate, 0.03) * (0.6 + 0.4 * decay(t, 0.08));
            f->run(osc->pulse(note_hz(chord[std::size_t(k)]), 0.25), 5000.0, 0.7);
            return amp * f->low;
        });
    }
    return b;
}

// 15: warm pad, A minor 7 (A3 E4 G4 C5), pumping with the beat.
Buffer pad_pump()
{
    Buffer b(LOOP);
    uint32_t seed = 150;
    for (int n : {A3, E4, G4, C5}) {
        saw_note(b, 0, 1.0, note_hz(n), 1.0, 1300.0, 0.0, 1.0, 11.0, seed++, [](double t) {
            const double x = t - 0.5 * std::floor(2.0 * t);
            return smooth_rise(x, 0.2) * (1.0 - smooth_rise(x - 0.43, 0.065));
        });
    }
    return b;
}

// 16: string pad swelling over the second: E4 A4 C5 E5 in pulse-width-modulated voices.
Buffer pad_strings()
{
    Buffer b(LOOP);
    double lfo_phase = 0.0;
    for (int n : {E4, A4, C5, E5}) {
        auto a = std::make_shared<Osc>();
        auto c = std::make_shared<Osc>();
        auto f = std::make_shared<Svf>();
        const double hz = note_hz(n);
        lfo_phase += 0.23;
        add_voice(b, 0, 1.0, [=](double t) {
            const double vib = 1.0 + 0.003 * pmath_sin(TWO_PI * (5.0 * t + lfo_phase));
            const double width = 0.5 + 0.2 * pmath_sin(TWO_PI * (3.0 * t + lfo_phase));
            const double v = 0.5 * a->pulse(hz * vib, width) + 0.5 * c->saw(hz * 1.004 / vib);
            f->run(v, 2600.0, 0.8);
            return f->low * smooth_rise(t, 0.35) * (1.0 - smooth_rise(t - 0.7, 0.28));
        });
    }
    return b;
}

// 17: plucked arpeggio in sixteenths, A3 up to A4 and back, with an echo.
Buffer arp_pluck()
{
    Buffer b(LOOP);
    constexpr std::array<int, 8> notes = {A3, C4, E4, G4, A4, G4, E4, C4};
    for (int s = 0; s < 8; ++s)
        pluck(b, s, note_hz(notes[std::size_t(s)]), s % 4 == 0 ? 1.0 : 0.75, 4200.0);
    add_echo(b, 3, 0.3, 3);
    return b;
}

// 18: fast arpeggio in thirty-seconds, triangle wave, dotted-eighth echo.
Buffer arp_fast()
{
    Buffer b(LOOP);
    constexpr std::array<int, 16> notes = {A4, E5, C5, A5, G5, E5, D5, C5,
                                           A4, C5, E5, G5, A5, E5, C5, D5};
    for (int s = 0; s < 16; ++s) {
        auto tri = std::make_shared<Osc>();
        auto sq = std::make_shared<Osc>();
        const double hz = note_hz(notes[std::size_t(s)]);
        add_voice(b, s * 0.5, 0.3, [=](double t) {
            return (tri->triangle(hz) + 0.15 * sq->pulse(hz, 0.5)) * decay(t, 0.045);
        });
    }
    add_echo(b, 3, 0.35, 3);
    return b;
}

// 19: FM bells: A5 E5 G5 C6 in a syncopated figure, with an echo.
Buffer bells()
{
    Buffer b(LOOP);
    bell(b, 0, note_hz(A5), 1.0, 0.25);
    bell(b, 3, note_hz(E5), 0.8, 0.22);
    bell(b, 5, note_hz(G5), 0.7, 0.2);
    bell(b, 6, note_hz(C6), 0.6, 0.18);
    add_echo(b, 3, 0.28, 2);
    return b;
}

// 20: pulse lead melody E5 G5 E5 D5 C5 with glide and vibrato.
Buffer lead_pulse()
{
    Buffer b(LOOP);
    const std::vector<Line> line = {
        {0, 1.7, E5, 1.0, false}, {2, 0.85, G5, 0.8, false}, {3, 0.85, E5, 0.8, true},
        {4, 1.7, D5, 0.9, false}, {6, 1.75, C5, 0.9, false},
    };
    const MonoPatch p{Wave::pulse25, 3500.0, 1500.0, 0.1, 0.9, 0.006, 0.03, 0.0, 0.015, 0.25, 0.0};
    mono_line(b, line, p, 1.0, 201);
    return b;
}

// 21: chip lead answering in the second half: a thin pulse trilling an
// octave fifty times a second, A5 G5 E5.
Buffer lead_chip()
{
    Buffer b(LOOP);
    struct Hit {
        double step, len;
        int note;
    };
    for (Hit h : {Hit{4, 1.8, A5}, Hit{6, 0.9, G5}, Hit{7, 0.8, E5}}) {
        auto osc = std::make_shared<Osc>();
        auto f = std::make_shared<Svf>();
        const double gate = h.len * STEP / RATE;
        const double hz = note_hz(h.note);
        add_voice(b, h.step, gate + 0.03, [=](double t) {
            const double octave = int(t * 50.0 * 2.0) % 2 ? 0.5 : 1.0;
            const double vib =
                1.0 + 0.004 * smooth_rise(t - 0.1, 0.05) * pmath_sin(TWO_PI * 6.0 * t);
            f->run(osc->pulse(hz * octave * vib, 0.125), 6000.0, 0.7);
            return gate_env(t, 0.003, gate, 0.02) * f->low;
        });
    }
    return b;
}

// 22: riser: noise through a band-pass sweeping up, with a rising saw, into the downbeat.
Buffer fx_riser()
{
    Buffer b(LOOP);
    auto noise = std::make_shared<Lfsr>(221);
    auto f = std::make_shared<Svf>();
    auto saw = std::make_shared<Osc>();
    auto g = std::make_shared<Svf>();
    add_voice(b, 0, 1.0, [=](double t) {
        f->run(noise->next(), 300.0 * pmath_pow(30.0, t), 3.0);
        g->run(saw->saw(note_hz(A3) * pmath_pow(8.0, t)), 3000.0, 0.8);
        const double amp = t * t * (1.0 - smooth_rise(t - 0.975, 0.02));
        return amp * (f->band + 0.35 * g->low);
    });
    return b;
}

// 23: laser zaps: square waves diving in pitch, echoed.
Buffer fx_zaps()
{
    Buffer b(LOOP);
    for (double s : {3.0, 7.0}) {
        auto osc = std::make_shared<Osc>();
        add_voice(b, s, 0.18, [=](double t) {
            return osc->pulse(90.0 + 2600.0 * decay(t, 0.028), 0.5) * decay(t, 0.05);
        });
    }
    add_echo(b, 2, 0.35, 2);
    return b;
}

// 24: impact: a crash of metal and noise over a falling boom, on the downbeat.
Buffer fx_impact()
{
    Buffer b(LOOP);
    hat(b, 0, 0.9, 0.2, 241);
    auto noise = std::make_shared<Lfsr>(242);
    auto f = std::make_shared<Svf>();
    auto boom = std::make_shared<Osc>();
    add_voice(b, 0, 1.0, [=](double t) {
        f->run(noise->next(), 200.0 + 7000.0 * decay(t, 0.15), 1.2);
        const double sweep = 0.35 * f->band * decay(t, 0.2);
        const double low =
            pmath_tanh(2.0 * boom->sine(45.0 + 70.0 * decay(t, 0.08)) * decay(t, 0.22)) /
            pmath_tanh(2.0);
        return 0.8 * low + sweep;
    });
    return b;
}

struct Sound {
    Buffer (*render)();
    double peak;  // peak level the sound is scaled to
};

// Drums peak at full scale; sustained sounds a little lower, as they carry
// more energy per peak.
constexpr std::array<Sound, SAMPLE_FILE_COUNT> SOUNDS = {{
    {kick_beats, 32000},        {kick_tresillo, 32000}, {clap_backbeat, 31000},
    {snare_ghosts, 31000},      {hats_offbeat, 28000},  {hats_sixteenths, 28000},
    {shaker_sixteenths, 27000}, {congas, 31000},        {full_beat, 32000},
    {bass_octaves, 27000},      {bass_acid, 27000},     {bass_rolling, 29000},
    {bass_sub, 25000},          {stabs_offbeat, 29000}, {chip_chord, 24500},
    {pad_pump, 27000},          {pad_strings, 26000},   {arp_pluck, 29000},
    {arp_fast, 28000},          {bells, 29000},         {lead_pulse, 25000},
    {lead_chip, 24500},         {fx_riser, 28000},      {fx_zaps, 27000},
    {fx_impact, 31000},
}};

// Removes DC with a gentle high-pass (about 15 Hz) run round the loop until
// it settles, so silence stays at 0, then scales to the peak and rounds to
// 16-bit values.
std::vector<int16_t> finish(Buffer b, double peak)
{
    const double r = 1.0 - TWO_PI * 15.0 / RATE;
    double x1 = b.back(), y1 = 0.0;
    Buffer y(b.size());
    for (int pass = 0; pass < 4; ++pass) {
        for (std::size_t i = 0; i < b.size(); ++i) {
            y[i] = b[i] - x1 + r * y1;
            x1 = b[i];
            y1 = y[i];
        }
    }
    b = y;
    double max = 0.0;
    for (double v : b) max = std::max(max, std::fabs(v));
    const double scale = max > 0.0 ? peak / max : 0.0;
    std::vector<int16_t> out(b.size());
    for (std::size_t i = 0; i < b.size(); ++i)
        out[i] = int16_t(std::clamp(std::lround(b[i] * scale), -32767L, 32767L));
    return out;
}

void put_u32(std::vector<uint8_t>& bytes, uint32_t v)
{
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
}

void put_u16(std::vector<uint8_t>& bytes, uint16_t v)
{
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
}

void put_tag(std::vector<uint8_t>& bytes, const char* tag)
{
    bytes.insert(bytes.end(), tag, tag + 4);
}

}  // namespace

// Canonical PCM WAV: RIFF header, a 16-byte "fmt " chunk, then "data".
bool assets_write_wav(const char* path, const int16_t* values, int32_t count)
{
    if (!path || count < 0 || (count > 0 && !values)) return false;
    try {
        const uint32_t data_size = uint32_t(count) * 2;
        std::vector<uint8_t> bytes;
        bytes.reserve(44 + std::size_t(data_size));
        put_tag(bytes, "RIFF");
        put_u32(bytes, 36 + data_size);
        put_tag(bytes, "WAVE");
        put_tag(bytes, "fmt ");
        put_u32(bytes, 16);
        put_u16(bytes, 1);  // PCM
        put_u16(bytes, 1);  // mono
        put_u32(bytes, RATE);
        put_u32(bytes, RATE * 2);  // byte rate
        put_u16(bytes, 2);         // block align
        put_u16(bytes, 16);        // bits per value
        put_tag(bytes, "data");
        put_u32(bytes, data_size);
        for (int32_t i = 0; i < count; ++i) put_u16(bytes, uint16_t(values[i]));

        FILE* f = std::fopen(path, "wb");
        if (!f) return false;
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        return std::fclose(f) == 0 && ok;
    } catch (...) {
        return false;
    }
}

bool assets_write_sounds(const char* folder)
{
    try {
        for (std::size_t i = 0; i < SOUNDS.size(); ++i) {
            const std::string path = std::string(folder) + "/" + asset_file_name(SAMPLE_FILES[i]);
            const std::vector<int16_t> values = finish(SOUNDS[i].render(), SOUNDS[i].peak);
            if (!assets_write_wav(path.c_str(), values.data(), int32_t(values.size()))) {
                std::fprintf(stderr, "sndgen: cannot write %s\n", path.c_str());
                return false;
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}
