// The nine sound effects, synthesised: engine hum, level chime, two explosions, game-over jingle, four beeps.
#include <cmath>
#include <vector>

#include "assets.h"
#include "wav.h"

namespace {

using Samples = std::vector<float>;

Samples silence(double seconds)
{
    return Samples(static_cast<size_t>(seconds * SYNTH_RATE), 0.0f);
}

// Effects sit well above the music (which is mastered much lower), so they cut through at equal volumes.
void normalise(Samples& s, double peak_db)
{
    double peak = 0;
    for (float v : s)
        peak = std::fmax(peak, std::fabs(static_cast<double>(v)));
    if (peak <= 0)
        return;
    double k = db_gain(peak_db) / peak;
    for (float& v : s)
        v = static_cast<float>(v * k);
}

// Short fades at both ends so no effect starts or stops with a click.
void fade_ends(Samples& s, double in_s, double out_s)
{
    size_t in = static_cast<size_t>(in_s * SYNTH_RATE);
    size_t out = static_cast<size_t>(out_s * SYNTH_RATE);
    for (size_t i = 0; i < in && i < s.size(); i++)
        s[i] = static_cast<float>(s[i] * static_cast<double>(i) / in);
    for (size_t i = 0; i < out && i < s.size(); i++)
        s[s.size() - 1 - i] = static_cast<float>(s[s.size() - 1 - i] * static_cast<double>(i) / out);
}

// A low, throbbing hum one second long whose partials are whole hertz, so it loops without a seam.
Samples engine_hum()
{
    Samples s = silence(1.0);
    Noise noise{0x2545f491u};
    Svf rumble;
    for (size_t i = 0; i < s.size(); i++) {
        double t = static_cast<double>(i) / SYNTH_RATE;
        double p55 = std::fmod(55.0 * t, 1.0);
        double p110 = std::fmod(110.0 * t, 1.0);
        double throb = 0.75 + 0.25 * std::sin(2 * SYNTH_PI * 18.0 * t);
        rumble.run(noise.next(), 220.0, 0.9);
        double v = 0.55 * osc_saw(p55, 55.0 / SYNTH_RATE) + 0.25 * osc_pulse(p110, 110.0 / SYNTH_RATE, 0.3) +
                   0.8 * rumble.low + 0.2 * std::sin(2 * SYNTH_PI * 27.0 * t);
        s[i] = static_cast<float>(v * throb);
    }
    Svf tone;
    for (float& v : s) {
        tone.run(v, 900.0, 0.7);
        v = static_cast<float>(tone.low);
    }
    normalise(s, -4.0);
    return s;
}

// Struck glass: inharmonic partials that ring and shimmer, two strikes a fifth apart.
void glass_strike(Samples& s, double at, double f, double amp)
{
    static const double ratio[] = {1.0, 2.32, 4.25, 6.63};
    static const double level[] = {1.0, 0.45, 0.22, 0.1};
    static const double decay[] = {2.2, 3.5, 6.0, 9.0};
    size_t start = static_cast<size_t>(at * SYNTH_RATE);
    for (size_t i = start; i < s.size(); i++) {
        double t = static_cast<double>(i - start) / SYNTH_RATE;
        double attack = std::fmin(1.0, t / 0.002);
        double v = 0;
        for (int k = 0; k < 4; k++) {
            double fk = f * ratio[k];
            if (fk + 2.5 > SYNTH_RATE * 0.45)
                continue;
            // A slightly detuned twin of each partial gives the slow beating of real glass.
            v += level[k] * std::exp(-decay[k] * t) *
                 (std::sin(2 * SYNTH_PI * fk * t) + 0.6 * std::sin(2 * SYNTH_PI * (fk + 2.5) * t));
        }
        s[i] += static_cast<float>(amp * attack * v);
    }
}

Samples crystal_chime()
{
    Samples s = silence(1.8);
    glass_strike(s, 0.0, 1318.5, 0.8);   // E6
    glass_strike(s, 0.11, 1975.5, 0.7);  // B6
    fade_ends(s, 0.0, 0.2);
    normalise(s, -1.0);
    return s;
}

// Noise through a closing low-pass, over a falling thump.
Samples explosion(double seconds, double bright_hz, double close_rate, uint32_t seed, double crackle)
{
    Samples s = silence(seconds);
    Noise noise{seed};
    Svf body;
    double thump_phase = 0;
    double brown = 0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = static_cast<double>(i) / SYNTH_RATE;
        double n = noise.next();
        brown = 0.985 * brown + 0.12 * n;
        double cutoff = 120.0 + bright_hz * std::exp(-close_rate * t);
        body.run(0.6 * n + 0.8 * brown, cutoff, 0.8);
        double env = std::fmin(1.0, t / 0.004) * std::exp(-3.2 * t / seconds * 2.0);
        double f = 32.0 + 90.0 * std::exp(-t * 14.0);
        thump_phase += f / SYNTH_RATE;
        double thump = std::sin(2 * SYNTH_PI * thump_phase) * std::exp(-t * 7.0);
        double crack = 0;
        if (crackle > 0 && noise.next() > 1.0 - crackle * std::exp(-t * 2.5))
            crack = noise.next() * 0.9;
        s[i] = static_cast<float>(env * (1.4 * body.low + 0.2 * body.band) + 0.9 * thump + crack * env);
    }
    // Driven into a soft clip: a blast should be dense and loud, not one peak and a quiet tail.
    normalise(s, 0.0);
    for (float& v : s)
        v = static_cast<float>(std::tanh(3.0 * v));
    fade_ends(s, 0.0, 0.15);
    normalise(s, -1.0);
    return s;
}

// One note of the jingle: a soft square over its own octave.
void jingle_note(Samples& s, double at, double len, double note, double amp, bool vibrato)
{
    size_t start = static_cast<size_t>(at * SYNTH_RATE);
    size_t n = static_cast<size_t>((len + 0.25) * SYNTH_RATE);
    double f = midi_hz(note);
    double phase = 0, sub = 0;
    Svf tone;
    for (size_t i = 0; i < n && start + i < s.size(); i++) {
        double t = static_cast<double>(i) / SYNTH_RATE;
        double vib = vibrato && t > 0.25 ? 1.0 + 0.006 * std::sin(2 * SYNTH_PI * 5.5 * t) : 1.0;
        double dt = f * vib / SYNTH_RATE;
        phase = std::fmod(phase + dt, 1.0);
        sub = std::fmod(sub + dt * 0.5, 1.0);
        double held = 0.75 + 0.25 * std::exp(-std::fmin(t, len) * 8);
        double env = std::fmin(1.0, t / 0.006) * held * (t < len ? 1.0 : std::exp(-(t - len) * 18));
        tone.run(osc_pulse(phase, dt, 0.5) + 0.7 * osc_triangle(sub), 2600.0, 0.7);
        s[start + i] += static_cast<float>(amp * env * tone.low);
    }
}

Samples game_over_jingle()
{
    Samples s = silence(2.6);
    // A slow chromatic fall that lands on a low, wavering minor chord.
    const double notes[] = {67, 66, 65, 64};
    for (int i = 0; i < 4; i++)
        jingle_note(s, i * 0.24, 0.2, notes[i], 0.5, false);
    jingle_note(s, 0.98, 1.3, 60, 0.45, true);
    jingle_note(s, 0.98, 1.3, 63, 0.3, true);
    jingle_note(s, 0.98, 1.3, 48, 0.35, false);
    fade_ends(s, 0.0, 0.3);
    normalise(s, -1.5);
    return s;
}

// Menu beeps: short square-ish blips, one or two tones each.
Samples beep(std::initializer_list<double> notes, double tone_len, double duty)
{
    Samples s = silence(tone_len * static_cast<double>(notes.size()) + 0.03);
    size_t at = 0;
    for (double note : notes) {
        double f = midi_hz(note);
        double dt = f / SYNTH_RATE;
        double phase = 0;
        Svf tone;
        size_t n = static_cast<size_t>(tone_len * SYNTH_RATE);
        for (size_t i = 0; i < n + 600 && at + i < s.size(); i++) {
            double t = static_cast<double>(i) / SYNTH_RATE;
            double env = std::fmin(1.0, t / 0.002) * std::exp(-t * 9.0);
            if (i >= n)
                env *= std::exp(-static_cast<double>(i - n) / 60.0);
            phase = std::fmod(phase + dt, 1.0);
            tone.run(osc_pulse(phase, dt, duty), 5000.0, 0.7);
            s[at + i] += static_cast<float>(env * (0.7 * tone.low + 0.5 * std::sin(2 * SYNTH_PI * phase)));
        }
        at += n;
    }
    fade_ends(s, 0.0, 0.01);
    normalise(s, -3.0);
    return s;
}

}  // namespace

void make_sounds(const std::string& dir)
{
    const std::string d = dir + "/sounds/";
    write_wav(d + "engines.wav", engine_hum(), 1);
    write_wav(d + "CrystalGlassA.wav", crystal_chime(), 1);
    write_wav(d + "expl1.wav", explosion(1.1, 3800.0, 5.0, 0x9e3779b9u, 0.0), 1);
    write_wav(d + "expl2.wav", explosion(1.8, 2600.0, 2.5, 0x7f4a7c15u, 0.02), 1);
    write_wav(d + "gameover.wav", game_over_jingle(), 1);
    write_wav(d + "beep0.wav", beep({84}, 0.06, 0.5), 1);
    write_wav(d + "beep1.wav", beep({88}, 0.04, 0.25), 1);
    write_wav(d + "beep2.wav", beep({81}, 0.08, 0.5), 1);
    write_wav(d + "beep3.wav", beep({81, 88}, 0.055, 0.25), 1);
}
