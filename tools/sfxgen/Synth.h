// Small synthesiser used to make the game's sounds and music: oscillators,
// envelopes, filters, a handful of instruments that add notes into a
// stereo buffer, and a reverb. Everything is deterministic (fixed seeds).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace synth {

const float kPi = 3.14159265358979f;
const float kTwoPi = 6.28318530717959f;

// A stereo signal; mono sounds use the left channel only.
struct Signal {
    int rate;                 // samples per second
    std::vector<float> l, r;  // channel samples, equal length
};

Signal makeSignal(int rate, float seconds);
size_t samplesOf(const Signal &s);

// Deterministic noise and random numbers (xorshift32).
struct Rng {
    uint32_t state;  // never 0
    explicit Rng(uint32_t seed) : state(seed ? seed : 1u) {}
    uint32_t next();
    float uniform();  // 0..1
    float bipolar();  // -1..1
};

// Frequency of a MIDI note number (69 = A 440 Hz).
float midiHz(float note);

// One-pole low-pass / high-pass state.
struct OnePole {
    float z = 0.0f;
    float lowpass(float x, float cutoffHz, int rate);
    float highpass(float x, float cutoffHz, int rate);
};

// Chamberlin state-variable filter (low, band and high outputs).
struct Svf {
    float low = 0.0f, band = 0.0f;
    void run(float x, float cutoffHz, float q, int rate, float *lowOut, float *bandOut, float *highOut);
};

// Band-limited sawtooth (polyBLEP) running at a given phase increment.
float polyBlepSaw(float phase, float inc);

// Instruments: each adds one note into the signal, starting at `start`
// seconds, held for `hold` seconds (then released), at frequency `hz`,
// with a linear gain and a pan position (-1 left .. 1 right).
struct Note {
    double start;  // seconds
    double hold;   // seconds until release
    float hz;      // fundamental frequency
    float gain;    // linear amplitude
    float pan;     // -1..1
};

void electricPiano(Signal *s, const Note &n);
void softPad(Signal *s, const Note &n);
void roundBass(Signal *s, const Note &n);
void ocarinaLead(Signal *s, const Note &n);
void marimba(Signal *s, const Note &n);
void bellTone(Signal *s, const Note &n);
void softKick(Signal *s, double start, float gain);
void shaker(Signal *s, double start, float gain, float pan, uint32_t seed);
void brushSnare(Signal *s, double start, float gain, uint32_t seed);

// Adds a mono sample at a time with panning (equal-power).
void addPanned(Signal *s, size_t i, float v, float pan);

// Stereo reverb (parallel combs into series all-passes) mixed in at `wet`.
void reverb(Signal *s, float roomSize, float damping, float wet);

// Folds everything after `loopSamples` back onto the start, so the first
// `loopSamples` samples repeat without a seam (tails ring into the start
// exactly as they would when the loop plays on), then truncates.
void wrapLoop(Signal *s, size_t loopSamples);

// Scales so that the largest absolute sample equals `peak`.
void normalise(Signal *s, float peak);

// Short fades at both ends (for one-shot sounds).
void fadeEnds(Signal *s, float inSeconds, float outSeconds);

}  // namespace synth
