/*
 * Implements the synthesiser: sample buffers, a seeded xorshift source, filters, instruments and
 * whole-buffer effects. Each instrument walks its own local time t from a start sample, shapes an
 * oscillator with envAt and mixes into the shared Signal through addPanned, which drops samples
 * past the buffer end, so the buffer must be sized beforehand with makeSignal. Effects then run in
 * place over whole channels, typically reverb, wrapLoop and normalise, or fadeEnds for one-shots.
 * Randomness comes only from seeded Rng instances, so equal arguments give equal samples.
 */
#include "Synth.h"

#include <algorithm>

namespace synth {

Signal makeSignal(int rate, float seconds)
{
    Signal s;
    s.rate = rate;
    // Rounds up so a fractional final sample still gets a slot; 0.5 s at 22050 Hz gives 11025
    // samples in each channel.
    size_t n = (size_t)std::ceil(seconds * rate);
    s.l.assign(n, 0.0f);
    s.r.assign(n, 0.0f);
    return s;
}

size_t samplesOf(const Signal &s) { return s.l.size(); }

uint32_t Rng::next()
{
    // A zero state would stay zero forever, which the Rng constructor rules out.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// The top 24 bits over 2^24 give a float in [0,1) with no rounding; next() of 0xFFFFFFFF yields
// 16777215/16777216, just under 1.
float Rng::uniform() { return (next() >> 8) / 16777216.0f; }
float Rng::bipolar() { return uniform() * 2.0f - 1.0f; }

// Twelve notes per octave around note 69; note 81 gives 880 Hz and note 57 gives 220 Hz.
float midiHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

float OnePole::lowpass(float x, float cutoffHz, int rate)
{
    // Coefficient from exp(-2π·fc/fs); 2500 Hz at 22050 Hz gives a ≈ 0.51, so z moves about half
    // way to x each sample.
    float a = 1.0f - std::exp(-kTwoPi * cutoffHz / rate);
    z += a * (x - z);
    return z;
}

// Shares z with lowpass, so one OnePole instance should serve as only one of the two filters.
float OnePole::highpass(float x, float cutoffHz, int rate) { return x - lowpass(x, cutoffHz, rate); }

void Svf::run(float x, float cutoffHz, float q, int rate, float *lowOut, float *bandOut, float *highOut)
{
    // The cutoff is capped at 0.22 of the rate (about 4851 Hz at 22050 Hz) to keep f small, and q
    // is floored at 0.5 so damp never exceeds 2.
    float f = 2.0f * std::sin(kPi * std::min(cutoffHz, rate * 0.22f) / rate);
    float damp = 1.0f / std::max(q, 0.5f);
    // low is updated from the previous band before high is formed, and band from the new high;
    // this order defines the filter's response.
    low += f * band;
    float high = x - low - damp * band;
    band += f * high;
    if (lowOut) *lowOut = low;
    if (bandOut) *bandOut = band;
    if (highOut) *highOut = high;
}

float polyBlepSaw(float phase, float inc)
{
    // The naive saw jumps from +1 to -1 at the wrap; within one increment either side a quadratic
    // correction pulls both edges to 0, e.g. phase 0 gives -1 - (-1) = 0.
    float v = 2.0f * phase - 1.0f;
    if (phase < inc) {
        float t = phase / inc;
        v -= t + t - t * t - 1.0f;
    } else if (phase > 1.0f - inc) {
        float t = (phase - 1.0f) / inc;
        v -= t * t + t + t + 1.0f;
    }
    return v;
}

void addPanned(Signal *s, size_t i, float v, float pan)
{
    // Samples beyond the buffer are silently dropped, so notes near the end are cut rather than
    // growing the signal.
    if (i >= s->l.size()) return;
    // Equal-power law: pan -1 gives cos 1 and sin 0 (left only), pan 0 gives about 0.707 on both
    // sides.
    float a = (pan + 1.0f) * 0.25f * kPi;  // 0..pi/2
    s->l[i] += v * std::cos(a);
    s->r[i] += v * std::sin(a);
}

namespace {

// Attack / exponential decay / release envelope shared by the instruments.
struct Env {
    float attack;   // seconds to full level
    float decay;    // time constant of the fall after the attack
    float sustain;  // level the decay falls toward
    float release;  // seconds to silence after the hold
};

// Inside the hold, the level rises linearly over attack, then falls exponentially toward sustain;
// e.g. sustain 0.55 and decay 0.35 give 0.55 + 0.45/e ≈ 0.72 after 0.35 s. After the hold, the
// level reached at the hold is scaled by (1-r)², reaching 0 after release seconds.
float envAt(const Env &e, float t, float hold)
{
    auto held = [&](float u) {
        if (u < e.attack) return u / e.attack;
        float d = u - e.attack;
        return e.sustain + (1.0f - e.sustain) * std::exp(-d / e.decay);
    };
    if (t < hold) return held(t);
    float r = (t - hold) / e.release;
    if (r >= 1.0f) return 0.0f;
    return held(hold) * (1.0f - r) * (1.0f - r);
}

// Negative start times clamp to the first sample.
size_t firstSample(const Signal *s, double start) { return (size_t)std::max(0.0, std::floor(start * s->rate)); }

// The extra sample covers the fraction lost when truncating to whole samples.
size_t lengthOf(const Signal *s, const Note &n, float release) { return (size_t)((n.hold + release) * s->rate) + 1; }

}  // namespace

void electricPiano(Signal *s, const Note &n)
{
    Env env{0.004f, 0.9f, 0.25f, 0.25f};
    size_t i0 = firstSample(s, n.start), len = lengthOf(s, n, env.release);
    float pc = 0.0f, pm = 0.0f, pt = 0.0f;
    for (size_t k = 0; k < len; ++k) {
        float t = (float)k / s->rate;
        // FM with carrier and modulator at the same frequency; the index falls from 1.85 toward
        // 0.25 with a 0.25 s constant, so the attack is brighter than the body.
        float index = 1.6f * std::exp(-t / 0.25f) + 0.25f;
        pm += n.hz / s->rate;
        pc += n.hz / s->rate;
        pt += n.hz * 7.0f / s->rate;
        float mod = std::sin(kTwoPi * pm) * index;
        float tine = std::sin(kTwoPi * pt) * 0.12f * std::exp(-t / 0.04f);
        float v = (std::sin(kTwoPi * pc + mod) + tine) * envAt(env, t, (float)n.hold);
        addPanned(s, i0 + k, v * n.gain, n.pan);
    }
}

void softPad(Signal *s, const Note &n)
{
    Env env{0.7f, 2.0f, 0.8f, 0.9f};
    size_t i0 = firstSample(s, n.start), len = lengthOf(s, n, env.release);
    const float detune[3] = {-0.006f, 0.0f, 0.0065f};
    // Three saws detuned by about ±0.6% start at staggered phases, and their mix passes a low-pass
    // swept between 550 and 1250 Hz at 0.15 Hz.
    float phase[3] = {0.1f, 0.45f, 0.8f};
    Svf filter;
    for (size_t k = 0; k < len; ++k) {
        float t = (float)k / s->rate;
        float x = 0.0f;
        for (int v = 0; v < 3; ++v) {
            float inc = n.hz * (1.0f + detune[v]) / s->rate;
            phase[v] += inc;
            if (phase[v] >= 1.0f) phase[v] -= 1.0f;
            x += polyBlepSaw(phase[v], inc);
        }
        float cutoff = 900.0f + 350.0f * std::sin(kTwoPi * 0.15f * t);
        float low = 0.0f;
        filter.run(x / 3.0f, cutoff, 0.7f, s->rate, &low, nullptr, nullptr);
        addPanned(s, i0 + k, low * envAt(env, t, (float)n.hold) * n.gain, n.pan);
    }
}

void roundBass(Signal *s, const Note &n)
{
    Env env{0.006f, 0.35f, 0.55f, 0.08f};
    size_t i0 = firstSample(s, n.start), len = lengthOf(s, n, env.release);
    float p = 0.0f;
    for (size_t k = 0; k < len; ++k) {
        float t = (float)k / s->rate;
        p += n.hz / s->rate;
        float x = std::sin(kTwoPi * p) + 0.3f * std::sin(2.0f * kTwoPi * p) + 0.08f * std::sin(3.0f * kTwoPi * p);
        // tanh softly saturates the three-harmonic sum, rounding its peaks.
        float v = std::tanh(1.3f * x) * envAt(env, t, (float)n.hold);
        addPanned(s, i0 + k, v * n.gain, n.pan);
    }
}

void ocarinaLead(Signal *s, const Note &n)
{
    Env env{0.045f, 0.6f, 0.75f, 0.14f};
    size_t i0 = firstSample(s, n.start), len = lengthOf(s, n, env.release);
    float p = 0.0f;
    // Seeding from frequency and start gives each note its own breath noise while staying
    // reproducible; 440 Hz at 1.0 s seeds 440000 + 977.
    Rng rng((uint32_t)(n.hz * 1000.0f) + (uint32_t)(n.start * 977.0));
    OnePole breath;
    for (size_t k = 0; k < len; ++k) {
        float t = (float)k / s->rate;
        // Vibrato of ±0.4% at 5.2 Hz fades in from 0.2 s and reaches full depth a third of a
        // second later.
        float vibrato = 1.0f + 0.004f * std::min(1.0f, std::max(0.0f, t - 0.2f) * 3.0f) * std::sin(kTwoPi * 5.2f * t);
        p += n.hz * vibrato / s->rate;
        float x = std::sin(kTwoPi * p) + 0.18f * std::sin(2.0f * kTwoPi * p) + 0.06f * std::sin(3.0f * kTwoPi * p);
        x += 0.05f * breath.lowpass(rng.bipolar(), 2500.0f, s->rate);
        addPanned(s, i0 + k, x * envAt(env, t, (float)n.hold) * n.gain, n.pan);
    }
}

void marimba(Signal *s, const Note &n)
{
    Env env{0.002f, 0.32f, 0.0f, 0.1f};
    // The render length uses a fixed 0.9 s tail, and envAt gets a 10 s hold so the release stage
    // is never reached; with sustain 0 the decay alone ends the note.
    size_t i0 = firstSample(s, n.start), len = lengthOf(s, n, 0.9f);
    float p = 0.0f;
    for (size_t k = 0; k < len; ++k) {
        float t = (float)k / s->rate;
        p += n.hz / s->rate;
        float x = std::sin(kTwoPi * p) + 0.35f * std::sin(4.0f * kTwoPi * p) * std::exp(-t / 0.06f) +
                  0.08f * std::sin(9.9f * kTwoPi * p) * std::exp(-t / 0.015f);
        addPanned(s, i0 + k, x * envAt(env, t, 10.0f) * n.gain, n.pan);
    }
}

void bellTone(Signal *s, const Note &n)
{
    // Inharmonic partials of a small bell, each with its own decay.
    const float ratio[5] = {1.0f, 2.0f, 2.76f, 5.4f, 8.93f};
    const float amp[5] = {1.0f, 0.45f, 0.35f, 0.18f, 0.08f};
    const float decay[5] = {1.4f, 0.9f, 0.6f, 0.25f, 0.12f};
    // No envelope beyond a 2 ms attack; each partial fades on its own time constant, the highest
    // fastest.
    size_t i0 = firstSample(s, n.start), len = (size_t)((n.hold + 1.6) * s->rate);
    for (size_t k = 0; k < len; ++k) {
        float t = (float)k / s->rate;
        float x = 0.0f;
        for (int j = 0; j < 5; ++j) x += amp[j] * std::sin(kTwoPi * n.hz * ratio[j] * t) * std::exp(-t / decay[j]);
        float attack = std::min(1.0f, t / 0.002f);
        addPanned(s, i0 + k, x * attack * n.gain * 0.5f, n.pan);
    }
}

void softKick(Signal *s, double start, float gain)
{
    size_t i0 = firstSample(s, start), len = (size_t)(0.3 * s->rate);
    float p = 0.0f;
    for (size_t k = 0; k < len; ++k) {
        float t = (float)k / s->rate;
        // Pitch falls from 120 Hz toward 45 Hz with a 30 ms constant while the amplitude decays
        // over 110 ms.
        float hz = 45.0f + 75.0f * std::exp(-t / 0.03f);
        p += hz / s->rate;
        float v = std::sin(kTwoPi * p) * std::exp(-t / 0.11f) * std::min(1.0f, t / 0.003f);
        addPanned(s, i0 + k, v * gain, 0.0f);
    }
}

void shaker(Signal *s, double start, float gain, float pan, uint32_t seed)
{
    size_t i0 = firstSample(s, start), len = (size_t)(0.09 * s->rate);
    Rng rng(seed);
    OnePole hp, lp;
    for (size_t k = 0; k < len; ++k) {
        float t = (float)k / s->rate;
        // Noise band-limited between a 4 kHz high-pass and a 9 kHz low-pass, under an 8 ms ramp
        // and a 25 ms decay.
        float x = lp.lowpass(hp.highpass(rng.bipolar(), 4000.0f, s->rate), 9000.0f, s->rate);
        float env = std::min(1.0f, t / 0.008f) * std::exp(-t / 0.025f);
        addPanned(s, i0 + k, x * env * gain, pan);
    }
}

void brushSnare(Signal *s, double start, float gain, uint32_t seed)
{
    size_t i0 = firstSample(s, start), len = (size_t)(0.25 * s->rate);
    Rng rng(seed);
    Svf bp;
    float p = 0.0f;
    for (size_t k = 0; k < len; ++k) {
        float t = (float)k / s->rate;
        float band = 0.0f;
        // Band-pass noise at 1800 Hz plus a short 190 Hz sine body gives the brush its hit.
        bp.run(rng.bipolar(), 1800.0f, 0.9f, s->rate, nullptr, &band, nullptr);
        p += 190.0f / s->rate;
        float body = std::sin(kTwoPi * p) * std::exp(-t / 0.03f) * 0.5f;
        float v = (band * std::exp(-t / 0.07f) + body) * std::min(1.0f, t / 0.002f);
        addPanned(s, i0 + k, v * gain, 0.1f);
    }
}

namespace {

struct Comb {
    std::vector<float> buf;
    size_t pos = 0;
    float store = 0.0f;
    float process(float x, float feedback, float damp)
    {
        // Returns the sample written buf.size() steps ago; store low-passes the feedback, so
        // higher damp darkens the tail.
        float y = buf[pos];
        store = y * (1.0f - damp) + store * damp;
        buf[pos] = x + store * feedback;
        pos = (pos + 1) % buf.size();
        return y;
    }
};

struct Allpass {
    std::vector<float> buf;
    size_t pos = 0;
    float process(float x)
    {
        float b = buf[pos];
        float y = -x + b;
        // Fixed 0.5 feedback; the delay length sets where the phase smearing falls.
        buf[pos] = x + b * 0.5f;
        pos = (pos + 1) % buf.size();
        return y;
    }
};

void reverbChannel(std::vector<float> *ch, int rate, int spread, float room, float damp, float wet)
{
    const int combLen[4] = {1116, 1188, 1277, 1356};
    const int apLen[2] = {556, 441};
    // Delay lengths are given for 44100 Hz and scaled to the signal rate; at 22050 Hz the first
    // comb holds 558 samples. The right channel adds spread 23 before scaling, so its delays
    // differ and the channels decorrelate.
    float scale = rate / 44100.0f;
    Comb combs[4];
    Allpass aps[2];
    for (int i = 0; i < 4; ++i) combs[i].buf.assign((size_t)((combLen[i] + spread) * scale), 0.0f);
    for (int i = 0; i < 2; ++i) aps[i].buf.assign((size_t)((apLen[i] + spread) * scale), 0.0f);
    for (float &x : *ch) {
        float in = x * 0.25f, out = 0.0f;
        for (auto &c : combs) out += c.process(in, room, damp);
        for (auto &a : aps) out = a.process(out);
        // The dry part is reduced by half the wet level; wet 0.32 leaves the dry signal at 0.84.
        x = x * (1.0f - wet * 0.5f) + out * wet;
    }
}

}  // namespace

void reverb(Signal *s, float roomSize, float damping, float wet)
{
    // Each channel runs through fresh, independent delay lines.
    reverbChannel(&s->l, s->rate, 0, roomSize, damping, wet);
    reverbChannel(&s->r, s->rate, 23, roomSize, damping, wet);
}

void wrapLoop(Signal *s, size_t loopSamples)
{
    // Each sample past the loop is added at i modulo the loop, so a tail longer than the loop
    // wraps more than once; with a loop of 100 and 250 samples, sample 230 lands on 30. If
    // loopSamples exceeds the size, nothing folds and resize pads with zeros.
    for (size_t i = loopSamples; i < s->l.size(); ++i) {
        s->l[i % loopSamples] += s->l[i];
        s->r[i % loopSamples] += s->r[i];
    }
    s->l.resize(loopSamples);
    s->r.resize(loopSamples);
}

void normalise(Signal *s, float peak)
{
    float m = 0.0f;
    for (float v : s->l) m = std::max(m, std::fabs(v));
    for (float v : s->r) m = std::max(m, std::fabs(v));
    // A silent signal is left as it is, which also avoids dividing by zero.
    if (m <= 0.0f) return;
    float g = peak / m;
    for (float &v : s->l) v *= g;
    for (float &v : s->r) v *= g;
}

void fadeEnds(Signal *s, float inSeconds, float outSeconds)
{
    size_t n = s->l.size();
    // Fade lengths are clamped to the signal length, and a zero length skips its loop. The ramps
    // are linear, the first and last samples reach gain 0, and overlapping fades multiply.
    size_t fi = std::min(n, (size_t)(inSeconds * s->rate));
    size_t fo = std::min(n, (size_t)(outSeconds * s->rate));
    for (size_t i = 0; i < fi; ++i) {
        float g = (float)i / fi;
        s->l[i] *= g;
        s->r[i] *= g;
    }
    for (size_t i = 0; i < fo; ++i) {
        float g = (float)i / fo;
        s->l[n - 1 - i] *= g;
        s->r[n - 1 - i] *= g;
    }
}

}  // namespace synth
