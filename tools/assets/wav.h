// WAV writing and the small synthesiser the sound effects and music are made with.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int SYNTH_RATE = 22050;
constexpr double SYNTH_PI = 3.14159265358979323846;

// Interleaved frames of `channels` floats in -1..1, written as 16-bit PCM at SYNTH_RATE.
// Exits the tool on failure: a half-written data folder must not look finished.
void write_wav(const std::string& path, const std::vector<float>& samples, int channels);

// Deterministic white noise in -1..1.
struct Noise {
    uint32_t state;
    double next();
};

// Band-limited oscillators: phase in 0..1, dt = frequency / rate.
double osc_saw(double phase, double dt);
double osc_pulse(double phase, double dt, double duty);
double osc_triangle(double phase);

// Two-pole state-variable filter (stable at any cutoff below Nyquist).
struct Svf {
    double ic1 = 0, ic2 = 0;
    double low = 0, band = 0, high = 0;
    double last_cutoff = -1, last_q = -1, a1 = 0, a2 = 0, a3 = 0, k = 0;
    void run(double in, double cutoff_hz, double q);
};

double midi_hz(double note);
double db_gain(double db);
