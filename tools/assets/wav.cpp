// WAV writing and the small synthesiser the sound effects and music are made with.
#include "wav.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Writes the low byte first, because WAV fields are little-endian.
void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// Returns a polynomial correction that is nonzero only within dt of the wrap: -1 at t = 0 and +1
// as t reaches 1. Subtracting it from a saw that jumps from +1 to -1 brings both sides to 0, which
// rounds off the step.
double blep(double t, double dt)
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

}  // namespace

void write_wav(const std::string& path, const std::vector<float>& samples, int channels)
{
    // Each sample takes two bytes whatever the channel count, since the samples are already
    // interleaved.
    uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + data_bytes);
    for (char c : std::string("RIFF"))
        out.push_back(static_cast<uint8_t>(c));
    // The RIFF size is the file size minus eight: the 36 header bytes that follow plus the data.
    put32(out, 36 + data_bytes);
    for (char c : std::string("WAVEfmt "))
        out.push_back(static_cast<uint8_t>(c));
    put32(out, 16);
    put16(out, 1);   // PCM
    put16(out, static_cast<uint32_t>(channels));
    put32(out, SYNTH_RATE);
    // This is the byte rate; mono at 22050 Hz gives 44100.
    put32(out, static_cast<uint32_t>(SYNTH_RATE * channels * 2));
    put16(out, static_cast<uint32_t>(channels * 2));
    put16(out, 16);
    for (char c : std::string("data"))
        out.push_back(static_cast<uint8_t>(c));
    put32(out, data_bytes);
    for (float s : samples) {
        // Values beyond -1..1 are clamped, so 1.2 becomes 39320 before it is capped at 32767.
        double v = std::lround(static_cast<double>(s) * 32767.0);
        if (v > 32767)
            v = 32767;
        if (v < -32768)
            v = -32768;
        // The low 16 bits of the two's-complement value are written, so -1 is stored as 0xffff.
        put16(out, static_cast<uint32_t>(static_cast<int32_t>(v)) & 0xffff);
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // ok holds only if every byte was written; fclose still runs after a short write, and its
    // result joins ok.
    bool ok = f != nullptr && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (f != nullptr)
        ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "cliffhop-assets: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// A xorshift step; a state of 0 stays 0, so the seed must be nonzero.
double Noise::next()
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
}

double osc_saw(double phase, double dt)
{
    return 2.0 * phase - 1.0 - blep(phase, dt);
}

// t2 moves the falling edge at duty to the wrap point, so the same blep can smooth it; for
// example, duty 0.3 at phase 0.3 gives t2 = 0.
double osc_pulse(double phase, double dt, double duty)
{
    double v = phase < duty ? 1.0 : -1.0;
    double t2 = phase + 1.0 - duty;
    if (t2 >= 1.0)
        t2 -= 1.0;
    // Centred on zero whatever the duty, so narrow pulses carry no DC offset into the mix.
    return v + blep(phase, dt) - blep(t2, dt) - (2.0 * duty - 1.0);
}

double osc_triangle(double phase)
{
    return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
}

void Svf::run(double in, double cutoff_hz, double q)
{
    // The cutoff is capped at 0.45 of the rate (9922.5 Hz), which keeps the tan argument well
    // below pi/2.
    if (cutoff_hz > SYNTH_RATE * 0.45)
        cutoff_hz = SYNTH_RATE * 0.45;
    // Most voices hold their cutoff still: work the coefficients out only when it moves.
    if (cutoff_hz != last_cutoff || q != last_q) {
        double g = std::tan(SYNTH_PI * cutoff_hz / SYNTH_RATE);
        k = 1.0 / q;
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
        last_cutoff = cutoff_hz;
        last_q = q;
    }
    double v3 = in - ic2;
    double v1 = a1 * ic1 + a2 * v3;
    double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0 * v1 - ic1;
    ic2 = 2.0 * v2 - ic2;
    low = v2;
    band = v1;
    high = in - k * v1 - v2;
}

double midi_hz(double note)
{
    // Note 69 is 440 Hz and each 12 steps doubles it, so note 81 gives 880 Hz.
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

double db_gain(double db)
{
    // For example, -6 dB gives a gain of about 0.5.
    return std::pow(10.0, db / 20.0);
}
