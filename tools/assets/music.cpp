// Three looping music tracks, composed here, synthesised to WAV and encoded to Ogg Vorbis with oggenc.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "assets.h"
#include "wav.h"

namespace {

using Wave = std::vector<double>;

// One loop of stereo music. Everything is written modulo the loop length, so the tails of the last
// bar ring on into the first and the loop has no seam.
struct Mix {
    // Loop length in samples. `at` and `add` take every position modulo it, so they rely on the
    // constructor having made it nonzero.
    size_t len = 0;
    double sps = 0;      // samples per sixteenth note
    double swing = 0;    // delay of the off-beat sixteenths, in sixteenths
    // `l` and `r` are the stereo buses. `echo` is a mono send bus that `add` fills and `add_echo`
    // later turns into a stereo delay on top of `l` and `r`.
    Wave l, r, echo;

    Mix(double bpm, int bars, double swing_amount)
    {
        // A beat lasts 60/bpm seconds and a sixteenth is a quarter of that. At 120 bpm, for
        // example, `sps` comes out as SYNTH_RATE / 8.
        sps = SYNTH_RATE * 60.0 / bpm / 4.0;
        // The loop length is rounded once for the whole loop, so every step position computed
        // later falls inside it.
        len = static_cast<size_t>(std::lround(bars * 16 * sps));
        swing = swing_amount;
        l.assign(len, 0);
        r.assign(len, 0);
        echo.assign(len, 0);
    }
    size_t at(double step) const
    {
        // Only exact odd whole steps are swung, which are the off-beat sixteenths. With a swing of
        // 0.18, step 5 plays at 5.18 and step 4 stays at 4. Fractional steps are never shifted.
        long whole = static_cast<long>(std::floor(step));
        double s = step + ((whole % 2) != 0 && step == whole ? swing : 0);
        // The modulo wraps positions past the end back to the start, so step bars*16 lands on
        // sample 0.
        return static_cast<size_t>(std::lround(s * sps)) % len;
    }
    // Converts a length in sixteenths to seconds, which the instruments use as note durations.
    double seconds(double steps) const { return steps * sps / SYNTH_RATE; }
    void add(double step, const Wave& w, double gain, double pan, double send)
    {
        size_t p = at(step);
        // Equal-power pan. Pan 0 sends everything left and 1 sends everything right. At 0.5 both
        // sides get cos(π/4) ≈ 0.707 of the gain.
        double gl = std::cos(pan * SYNTH_PI / 2) * gain;
        double gr = std::sin(pan * SYNTH_PI / 2) * gain;
        for (size_t i = 0; i < w.size(); i++) {
            // Samples that run past the loop end wrap onto its start, so a note's tail overlaps
            // the opening bars instead of being cut.
            size_t k = (p + i) % len;
            l[k] += w[i] * gl;
            r[k] += w[i] * gr;
            // The echo send is mono: it is scaled by gain and send but ignores pan.
            echo[k] += w[i] * gain * send;
        }
    }
};

double envelope(double t, double dur, double attack, double decay, double sustain, double release)
{
    double e;
    // `tt` is held at `dur`, so once the note is released the level it had reached is frozen and
    // only the release factor keeps shrinking it.
    double tt = std::fmin(t, dur);
    // Linear attack from 0 to 1. With attack 0.006, t = 0.003 gives 0.5.
    if (tt < attack)
        e = tt / attack;
    else
        e = sustain + (1 - sustain) * std::exp(-(tt - attack) / decay);
    if (t > dur)
        e *= std::exp(-(t - dur) / release);
    return e;
}

size_t frames(double seconds)
{
    // Truncates to whole samples.
    return static_cast<size_t>(seconds * SYNTH_RATE);
}

// ---- instruments -----------------------------------------------------------------------------

Wave lead_pulse(double note, double dur, double duty, double cutoff)
{
    // The extra 0.25 s holds the release tail. With a 0.07 s release that is roughly three and a
    // half time constants.
    Wave w(frames(dur + 0.25));
    double f = midi_hz(note);
    // The second oscillator starts at a different phase so the two do not begin in step.
    double p1 = 0, p2 = 0.37;
    Svf tone;
    for (size_t i = 0; i < w.size(); i++) {
        double t = static_cast<double>(i) / SYNTH_RATE;
        // Vibrato starts after 0.18 s and fades in over 0.25 s. It swings ±0.22 semitone at 5.2
        // Hz, written as the frequency ratio 2^(semitones/12); before 0.18 s the ratio is 1.
        double vib = t > 0.18 ? std::pow(2.0, 0.22 / 12 * std::sin(2 * SYNTH_PI * 5.2 * (t - 0.18)) * std::fmin(1.0, (t - 0.18) * 4)) : 1.0;
        // The second oscillator runs 1.0035 times faster, about 6 cents sharp, giving a slow
        // beating against the first.
        double dt1 = f * vib / SYNTH_RATE, dt2 = dt1 * 1.0035;
        // Phases are kept in [0, 1) by fmod.
        p1 = std::fmod(p1 + dt1, 1.0);
        p2 = std::fmod(p2 + dt2, 1.0);
        double v = osc_pulse(p1, dt1, duty) + 0.5 * osc_pulse(p2, dt2, duty);
        // `tone` keeps its state from sample to sample, so it must live outside the loop.
        tone.run(v, cutoff, 0.8);
        w[i] = tone.low * envelope(t, dur, 0.006, 0.12, 0.7, 0.07) * 0.6;
    }
    return w;
}

Wave lead_soft(double note, double dur)
{
    // The 0.4 s tail covers the 0.15 s release.
    Wave w(frames(dur + 0.4));
    double f = midi_hz(note);
    double p = 0;
    for (size_t i = 0; i < w.size(); i++) {
        double t = static_cast<double>(i) / SYNTH_RATE;
        // Slower, later vibrato than the pulse lead: it starts at 0.3 s, fades in over 0.5 s, and
        // swings 0.18 semitone at 4.6 Hz.
        double vib = t > 0.3 ? std::pow(2.0, 0.18 / 12 * std::sin(2 * SYNTH_PI * 4.6 * (t - 0.3)) * std::fmin(1.0, (t - 0.3) * 2)) : 1.0;
        p = std::fmod(p + f * vib / SYNTH_RATE, 1.0);
        // A sine at the fundamental, plus a triangle at twice the phase (one octave up), plus a
        // faint sine at three times the frequency.
        double v = std::sin(2 * SYNTH_PI * p) + 0.25 * osc_triangle(std::fmod(2 * p, 1.0)) +
                   0.08 * std::sin(6 * SYNTH_PI * p);
        w[i] = v * envelope(t, dur, 0.04, 0.4, 0.75, 0.15) * 0.55;
    }
    return w;
}

Wave bass(double note, double dur, double bright)
{
    // A short tail that matches the 0.025 s release.
    Wave w(frames(dur + 0.08));
    double f = midi_hz(note);
    double dt = f / SYNTH_RATE;
    double p = 0;
    Svf tone;
    for (size_t i = 0; i < w.size(); i++) {
        double t = static_cast<double>(i) / SYNTH_RATE;
        p = std::fmod(p + dt, 1.0);
        // The cutoff starts at 180 + bright Hz and falls toward 180 Hz. With bright 900 it begins
        // at 1080 Hz and is near 402 Hz after 0.1 s.
        tone.run(osc_saw(p, dt), 180 + bright * std::exp(-t * 14), 1.6);
        // A plain sine at the fundamental is mixed under the filtered saw.
        double v = 0.8 * tone.low + 0.5 * std::sin(2 * SYNTH_PI * p);
        w[i] = v * envelope(t, dur, 0.004, 0.2, 0.8, 0.025);
    }
    return w;
}

Wave pad(const std::vector<int>& notes, double dur, double cutoff)
{
    // Every chord note gets three slightly detuned saws. A four-note chord sums twelve, hence the
    // small 0.12 scale applied later.
    Wave w(frames(dur + 0.6));
    // Detune is in semitones and is passed to midi_hz as a fractional note.
    const double detune[] = {-0.07, 0.0, 0.08};
    for (int n : notes) {
        for (double d : detune) {
            double f = midi_hz(n + d);
            double dt = f / SYNTH_RATE;
            // The start phase comes from the note and the detune, so voices differ but every build
            // renders the same. For n = 60 and d = -0.07: 18.6 - 0.49 = 18.11, giving 0.11.
            double p = std::fmod(0.31 * n + 7 * d, 1.0);
            // fmod keeps the sign of its first argument, so a negative result is moved back into
            // [0, 1).
            if (p < 0)
                p += 1.0;
            for (size_t i = 0; i < w.size(); i++) {
                p = std::fmod(p + dt, 1.0);
                w[i] += osc_saw(p, dt);
            }
        }
    }
    Svf tone;
    for (size_t i = 0; i < w.size(); i++) {
        double t = static_cast<double>(i) / SYNTH_RATE;
        // The cutoff wobbles ±15% at 0.5 Hz.
        tone.run(w[i], cutoff * (1 + 0.15 * std::sin(2 * SYNTH_PI * 0.5 * t)), 0.7);
        // Sustain is 1.0, so the decay term has no effect. The pad only fades in over the 0.35 s
        // attack and out over 0.4 s.
        w[i] = tone.low * envelope(t, dur, 0.35, 1.0, 1.0, 0.4) * 0.12;
    }
    return w;
}

Wave pluck(double note, double dur, double duty)
{
    Wave w(frames(dur + 0.15));
    double f = midi_hz(note);
    double dt = f / SYNTH_RATE;
    double p = 0;
    Svf tone;
    for (size_t i = 0; i < w.size(); i++) {
        double t = static_cast<double>(i) / SYNTH_RATE;
        p = std::fmod(p + dt, 1.0);
        // The cutoff sweeps from 4400 Hz down toward 900 Hz at rate 25 per second.
        tone.run(osc_pulse(p, dt, duty), 900 + 3500 * std::exp(-t * 25), 0.9);
        // A 2 ms ramp in, then a decay at 9 per second regardless of `dur`. After `dur`, an extra
        // 0.03 s release closes the note.
        w[i] = tone.low * std::fmin(1.0, t / 0.002) * std::exp(-t * 9) * (t > dur ? std::exp(-(t - dur) / 0.03) : 1.0) * 0.5;
    }
    return w;
}

// A soft electric piano: a sine whose brightness (FM index) fades after the strike.
Wave epiano(double note, double dur)
{
    Wave w(frames(dur + 0.8));
    double f = midi_hz(note);
    // Both phases advance at the note frequency, so the modulator runs at a 1:1 ratio to the
    // carrier.
    double pc = 0, pm = 0;
    for (size_t i = 0; i < w.size(); i++) {
        double t = static_cast<double>(i) / SYNTH_RATE;
        pc = std::fmod(pc + f / SYNTH_RATE, 1.0);
        pm = std::fmod(pm + f / SYNTH_RATE, 1.0);
        // The modulation index starts at 1.45 and settles toward 0.15.
        double index = 1.3 * std::exp(-t * 6) + 0.15;
        double v = std::sin(2 * SYNTH_PI * pc + index * std::sin(2 * SYNTH_PI * pm));
        // A 3 ms ramp in and a decay at 1.6 per second, then a 0.25 s release after `dur`.
        w[i] = v * std::fmin(1.0, t / 0.003) * std::exp(-t * 1.6) * (t > dur ? std::exp(-(t - dur) / 0.25) : 1.0) * 0.45;
    }
    return w;
}

Wave kick()
{
    Wave w(frames(0.32));
    double p = 0;
    // A fixed seed makes the click identical on every build.
    Noise n{0x1234567u};
    for (size_t i = 0; i < w.size(); i++) {
        double t = static_cast<double>(i) / SYNTH_RATE;
        // Pitch falls from 164 Hz to 44 Hz at rate 35. The phase accumulates in cycles without
        // wrapping, since sin is periodic.
        p += (44 + 120 * std::exp(-t * 35)) / SYNTH_RATE;
        // A 3 ms burst of noise that fades linearly to zero.
        double click = t < 0.003 ? n.next() * 0.3 * (1 - t / 0.003) : 0;
        // Body decays at 10 per second, with a 1 ms ramp in at the start.
        w[i] = (std::sin(2 * SYNTH_PI * p) * std::exp(-t * 10) + click) * std::fmin(1.0, t / 0.001);
    }
    return w;
}

Wave snare(uint32_t seed)
{
    Wave w(frames(0.28));
    Noise n{seed};
    Svf band;
    double p = 0;
    for (size_t i = 0; i < w.size(); i++) {
        double t = static_cast<double>(i) / SYNTH_RATE;
        // The noise is filtered at 2600 Hz. The band output plus some of the high output forms the
        // rattle.
        band.run(n.next(), 2600, 0.7);
        // The tonal body drops from 240 Hz to 180 Hz.
        p += (180 + 60 * std::exp(-t * 40)) / SYNTH_RATE;
        // The noise decays at 16 per second and the tone faster, at 28 per second.
        w[i] = (0.9 * (band.band + 0.4 * band.high) * std::exp(-t * 16) + 0.6 * std::sin(2 * SYNTH_PI * p) * std::exp(-t * 28)) *
               std::fmin(1.0, t / 0.001);
    }
    return w;
}

Wave hat(double decay, uint32_t seed, double cutoff)
{
    // The buffer is six decay time constants long, capped at 0.4 s. For example, 0.025 gives 0.15
    // s, while 0.12 would give 0.72 s and is capped.
    Wave w(frames(std::fmin(0.4, decay * 6)));
    Noise n{seed};
    Svf hp;
    for (size_t i = 0; i < w.size(); i++) {
        double t = static_cast<double>(i) / SYNTH_RATE;
        hp.run(n.next(), cutoff, 0.8);
        // Only the filter's high output is used.
        w[i] = hp.high * std::exp(-t / decay) * std::fmin(1.0, t / 0.0015) * 0.5;
    }
    return w;
}

// ---- notation ---------------------------------------------------------------------------------

// "C#5.4": a note name, its octave (C4 is middle C) and its length in sixteenths; "r.4" is a rest.
struct Note {
    // A MIDI-style note number, where C4 is 60.
    int pitch;   // -1 for a rest
    // Length in sixteenths.
    int len;
};

// Spaces and '|' are skipped and carry no timing. Each token must follow the "Name octave .
// length" form exactly. For example, "C#5.4" gives pitch 0 + 1 + 12*6 = 73 and length 4.
std::vector<Note> parse_melody(const std::string& text)
{
    // Indexed by the letter minus 'A'. Values are semitones above C, so A is 9 and B is 11.
    static const int semis[] = {9, 11, 0, 2, 4, 5, 7};   // A..G
    std::vector<Note> out;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ' || c == '|') {
            i++;
            continue;
        }
        int pitch = -1;
        if (c == 'r') {
            i++;
        } else {
            pitch = semis[c - 'A'];
            i++;
            if (text[i] == '#') {
                pitch++;
                i++;
            } else if (text[i] == 'b') {
                pitch--;
                i++;
            }
            // The octave is a single digit. Adding 1 before multiplying by 12 is what puts C4 at
            // 60.
            pitch += 12 * (text[i] - '0' + 1);
            i++;
        }
        // Skips the '.' between the octave and the length.
        i++;   // '.'
        int len = 0;
        // Lengths may have several digits, such as 16.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            len = len * 10 + (text[i++] - '0');
        // A rest is stored with pitch -1 and still has a length.
        out.push_back({pitch, len});
    }
    return out;
}

// A chord name: root (with # or b) and quality "", "m", "7", "m7", "maj7", "sus4".
std::vector<int> chord_intervals(const std::string& name, int* root_pc)
{
    static const int semis[] = {9, 11, 0, 2, 4, 5, 7};
    // Uses the same letter-to-semitone table as parse_melody.
    int pc = semis[name[0] - 'A'];
    size_t i = 1;
    if (i < name.size() && name[i] == '#') {
        pc++;
        i++;
    } else if (i < name.size() && name[i] == 'b') {
        pc--;
        i++;
    }
    *root_pc = (pc + 12) % 12;
    std::string q = name.substr(i);
    if (q == "m")
        return {0, 3, 7};
    if (q == "7")
        return {0, 4, 7, 10};
    if (q == "m7")
        return {0, 3, 7, 10};
    if (q == "maj7")
        return {0, 4, 7, 11};
    if (q == "sus4")
        return {0, 5, 7};
    // An empty quality, or any unrecognised one, gives a major triad.
    return {0, 4, 7};
}

// Chord tones packed into the octave from `low` up: close voicings that move little from chord to chord.
std::vector<int> voicing(const std::string& name, int low)
{
    // Each chord tone is moved by whole octaves into [low, low+12) and the result is sorted
    // upward. For "A" with low 62, the tones become 69, 73 and 64, sorted as 64, 69, 73.
    int root = 0;
    std::vector<int> notes;
    for (int iv : chord_intervals(name, &root)) {
        int n = root + iv;
        while (n < low)
            n += 12;
        while (n >= low + 12)
            n -= 12;
        notes.push_back(n);
    }
    // A small exchange sort that leaves the notes in ascending order.
    for (size_t a = 0; a < notes.size(); a++)
        for (size_t b = a + 1; b < notes.size(); b++)
            if (notes[b] < notes[a])
                std::swap(notes[a], notes[b]);
    return notes;
}

int bass_root(const std::string& name)
{
    int root = 0;
    chord_intervals(name, &root);
    // Always lands in 36..47, one octave above C2 at 36.
    return 36 + root;   // C2..B2
}

// ---- parts ------------------------------------------------------------------------------------

enum class LeadKind { Pulse, Soft };

struct Lead {
    // Pulse uses `duty` and `cutoff`. Soft ignores both.
    LeadKind kind;
    double duty;
    double cutoff;
    double gain;
    // 0 is hard left and 1 is hard right, as in Mix::add.
    double pan;
    // The share of the note sent to the echo bus.
    double send;
};

void play_melody(Mix& m, int bar, const std::string& text, const Lead& lead, int transpose)
{
    // Steps count from the start of the loop, so bar 4 begins at step 64.
    double step = bar * 16;
    for (const Note& n : parse_melody(text)) {
        if (n.pitch >= 0) {
            // Each note sounds for 92% of its length, leaving a small gap before the next.
            double dur = m.seconds(n.len) * 0.92;
            Wave w = lead.kind == LeadKind::Pulse ? lead_pulse(n.pitch + transpose, dur, lead.duty, lead.cutoff)
                                                  : lead_soft(n.pitch + transpose, dur);
            m.add(step, w, lead.gain, lead.pan, lead.send);
        }
        // Rests advance the position without adding sound.
        step += n.len;
    }
}

// Bass rhythm: one character per sixteenth. 'R' root, 'O' root an octave up, 'F' the fifth,
// 'r' a short root, '-' holds the previous note, '.' silence.
void play_bass(Mix& m, int bar, const std::vector<std::string>& chords, const std::string& rhythm, double gain,
               double bright)
{
    // Each chord fills one bar. The rhythm string must have at least 16 characters.
    for (size_t c = 0; c < chords.size(); c++) {
        int root = bass_root(chords[c]);
        for (int s = 0; s < 16; s++) {
            char k = rhythm[static_cast<size_t>(s)];
            if (k == '.' || k == '-')
                continue;
            int len = 1;
            // A note's length counts the '-' that follow it, but never past the end of the bar. In
            // "R-.R", the first R lasts two sixteenths.
            while (s + len < 16 && rhythm[static_cast<size_t>(s + len)] == '-')
                len++;
            // Any letter other than 'O' or 'F', including 'r', plays the root.
            int note = k == 'O' ? root + 12 : k == 'F' ? root + 7 : root;
            // 'r' sounds for 45% of its length and the others for 85%.
            double dur = m.seconds(len) * (k == 'r' ? 0.45 : 0.85);
            // Bass stays centred and sends nothing to the echo.
            m.add((bar + static_cast<int>(c)) * 16 + s, bass(note, dur, bright), gain, 0.5, 0.0);
        }
    }
}

void play_pads(Mix& m, int bar, const std::vector<std::string>& chords, int low, double gain, double cutoff)
{
    // One pad per bar, lasting 96% of it. The pad's 0.6 s tail overlaps the next chord.
    for (size_t c = 0; c < chords.size(); c++)
        m.add((bar + static_cast<int>(c)) * 16, pad(voicing(chords[c], low), m.seconds(16) * 0.96, cutoff), gain, 0.5, 0.15);
}

// Arpeggio over the chord tones: `order` lists indexes into the voicing (plus 12 per '+' suffix).
void play_arp(Mix& m, int bar, const std::vector<std::string>& chords, int low, int every, double gain, double pan,
              bool piano)
{
    for (size_t c = 0; c < chords.size(); c++) {
        std::vector<int> v = voicing(chords[c], low);
        // `up` is the voicing followed by the same notes an octave higher. A three-note voicing
        // gives six notes.
        std::vector<int> up = v;
        for (int n : v)
            up.push_back(n + 12);
        int i = 0;
        for (int s = 0; s < 16; s += every, i++) {
            // Walks up `up` and back down without repeating the ends. With six notes the period is
            // 10: i = 0..5 gives k = 0..5, and i = 6..9 gives 4, 3, 2, 1.
            size_t k = static_cast<size_t>(i) % (up.size() * 2 - 2);
            if (k >= up.size())
                k = up.size() * 2 - 2 - k;
            // `every` is the spacing between notes in sixteenths. With 2, eight notes fall in each
            // bar.
            double dur = m.seconds(every) * 0.9;
            Wave w = piano ? epiano(up[k], dur) : pluck(up[k], dur, 0.125);
            // Notes on the beat (every fourth sixteenth) play at full gain. The others play at
            // 0.8.
            m.add((bar + static_cast<int>(c)) * 16 + s, w, gain * (s % 4 == 0 ? 1.0 : 0.8), pan, 0.3);
        }
    }
}

struct Kit {
    // Each wave is rendered once per track and reused for every hit.
    Wave kick, snare, hat, open;
};

// Drum rows, one character per sixteenth: 'x' full, 'o' soft, '.' none.
struct Beat {
    // Each row has 16 characters, or is empty for a silent row.
    std::string kick, snare, hat, open;
};

void play_drums(Mix& m, int bar, int bars, const Kit& kit, const Beat& beat, const Beat* fill, double gain)
{
    for (int b = 0; b < bars; b++) {
        // When a fill is given, it replaces the last bar of this run.
        const Beat& use = fill != nullptr && b == bars - 1 ? *fill : beat;
        for (int s = 0; s < 16; s++) {
            double step = (bar + b) * 16 + s;
            auto hit = [&](const std::string& row, const Wave& w, double g, double pan) {
                // An empty row counts as silence at every step.
                char c = row.empty() ? '.' : row[static_cast<size_t>(s)];
                if (c == 'x')
                    m.add(step, w, gain * g, pan, 0.0);
                else if (c == 'o')
                    m.add(step, w, gain * g * 0.45, pan, 0.0);
            };
            // Each drum has its own gain and pan, and none sends to the echo.
            hit(use.kick, kit.kick, 1.0, 0.5);
            hit(use.snare, kit.snare, 0.7, 0.45);
            hit(use.hat, kit.hat, 0.5, 0.62);
            hit(use.open, kit.open, 0.45, 0.38);
        }
    }
}

// ---- the tracks -------------------------------------------------------------------------------

std::vector<std::string> repeat(const std::vector<std::string>& v, int times)
{
    std::vector<std::string> out;
    for (int i = 0; i < times; i++)
        out.insert(out.end(), v.begin(), v.end());
    return out;
}

// "Skyward": bright and quick, D major, for the climb.
Mix skyward()
{
    // 132 bpm, 48 bars, no swing.
    Mix m(132, 48, 0.0);
    // The short-decay hat is the closed hat and the longer one is the open hat.
    Kit kit{kick(), snare(0xace1u), hat(0.025, 0xbeefu, 7000), hat(0.12, 0xf00du, 6000)};
    Beat beat{"x...x...x...x...", "....x.......x...", "o.x.o.x.o.x.o.xo", "..............x."};
    Beat fill{"x...x...x...x...", "....x.......x.xx", "o.x.o.x.o.x.....", ""};
    Beat light{"x.......x.......", "", "..x...x...x...x.", ""};
    std::vector<std::string> verse = {"D", "A", "Bm", "G"};
    std::vector<std::string> chorus = {"Em", "G", "D", "A", "Em", "G", "A", "A"};
    // A pulse lead with duty 0.25, cutoff 4200 Hz, gain 0.7, slightly right of centre, sending
    // 0.22 to the echo.
    Lead lead{LeadKind::Pulse, 0.25, 4200, 0.7, 0.58, 0.22};
    const std::string a = "F#5.4 A5.4 D6.6 C#6.2 | E6.4 C#6.4 A5.8 | B5.4 D6.4 F#6.4 E6.2 D6.2 | D6.6 B5.2 G5.8 |"
                          "F#5.2 F#5.2 A5.4 D6.4 E6.4 | C#6.4 E6.4 A6.8 | F#6.4 E6.2 D6.2 B5.4 D6.4 | B5.4 A5.4 G5.2 A5.6";
    const std::string b = "G5.6 F#5.2 E5.4 B5.4 | D6.6 B5.2 G5.8 | A5.4 F#5.4 A5.4 D6.4 | C#6.8 E6.8 |"
                          "G6.6 F#6.2 E6.4 D6.4 | B5.6 D6.2 G6.8 | F#6.4 E6.4 C#6.4 A5.4 | E6.16";
    // Root on the first sixteenth, held for two. The octave-up root falls on the fifth sixteenth.
    const std::string bass_rhythm = "R-.RO-.RR-.RO-.R";
    // intro 0-3, verse 4-11, chorus 12-19, break 20-23, verse with harmony 24-31,
    // chorus with harmony 32-39, running counter-melody 40-47
    play_drums(m, 0, 4, kit, light, &fill, 0.9);
    // The intro's four chords fill bars 0–3.
    play_bass(m, 0, verse, bass_rhythm, 0.55, 900);
    play_arp(m, 0, verse, 62, 1, 0.22, 0.25, false);
    play_drums(m, 4, 8, kit, beat, &fill, 0.9);
    // The verse is repeated twice so it covers the eight verse bars.
    play_bass(m, 4, repeat(verse, 2), bass_rhythm, 0.55, 900);
    play_arp(m, 4, repeat(verse, 2), 62, 2, 0.2, 0.25, false);
    play_melody(m, 4, a, lead, 0);
    play_drums(m, 12, 8, kit, beat, &fill, 0.9);
    // The chorus has eight chords, so it fills bars 12–19 by itself.
    play_bass(m, 12, chorus, "R-.RR-.RR-.RO-O-", 0.55, 1200);
    play_pads(m, 12, chorus, 57, 0.8, 1800);
    play_arp(m, 12, chorus, 62, 2, 0.18, 0.25, false);
    play_melody(m, 12, b, lead, 0);
    play_drums(m, 20, 4, kit, light, &fill, 0.8);
    play_pads(m, 20, {"Bm", "G", "D", "A"}, 57, 0.9, 1400);
    play_arp(m, 20, {"Bm", "G", "D", "A"}, 62, 1, 0.24, 0.3, false);
    // Each bar of the break holds a single long root note.
    play_bass(m, 20, {"Bm", "G", "D", "A"}, "R-------R-------", 0.5, 500);
    play_drums(m, 24, 8, kit, beat, &fill, 0.9);
    play_bass(m, 24, repeat(verse, 2), bass_rhythm, 0.55, 900);
    play_pads(m, 24, repeat(verse, 2), 57, 0.6, 1600);
    play_melody(m, 24, a, lead, 0);
    // A copy of the lead played an octave lower, quieter, further left and at duty 0.5.
    Lead harmony = lead;
    harmony.gain = 0.25;
    harmony.pan = 0.3;
    harmony.duty = 0.5;
    play_melody(m, 24, a, harmony, -12);
    const std::string c = "A5.2 B5.2 A5.2 F#5.2 D5.4 F#5.4 | E5.2 F#5.2 E5.2 C#5.2 A4.8 | F#5.2 G5.2 F#5.2 D5.2 B4.4 D5.4 |"
                          "G5.4 F#5.4 E5.4 D5.4 | A5.2 B5.2 A5.2 F#5.2 D6.4 C#6.4 | E6.4 C#6.4 A5.8 |"
                          "B5.2 C#6.2 D6.2 F#6.2 E6.4 D6.4 | B5.4 A5.4 G5.4 A5.4";
    play_drums(m, 32, 8, kit, beat, &fill, 0.9);
    play_bass(m, 32, chorus, "R-.RR-.RR-.RO-O-", 0.55, 1200);
    play_pads(m, 32, chorus, 57, 0.8, 2000);
    play_arp(m, 32, chorus, 62, 1, 0.16, 0.25, false);
    play_melody(m, 32, b, lead, 0);
    play_melody(m, 32, b, harmony, -12);
    play_drums(m, 40, 8, kit, beat, &fill, 0.9);
    play_bass(m, 40, repeat(verse, 2), bass_rhythm, 0.55, 1000);
    play_arp(m, 40, repeat(verse, 2), 62, 1, 0.16, 0.25, false);
    play_pads(m, 40, repeat(verse, 2), 57, 0.5, 1600);
    play_melody(m, 40, c, lead, 0);
    return m;
}

// "Deep Rock": minor and driving, A minor, a heavier groove for the caves.
Mix deep_rock()
{
    // 112 bpm, 48 bars, no swing.
    Mix m(112, 48, 0.0);
    Kit kit{kick(), snare(0x5eedu), hat(0.03, 0xc0deu, 6500), hat(0.15, 0xfaceu, 5000)};
    Beat beat{"x.....x.x.......", "....x.......x...", "x.x.x.x.x.x.x.x.", ""};
    Beat fill{"x.....x.x.......", "....x.......xoxx", "x.x.x.x.x.x.....", ""};
    // A half-time groove used for the intro and the break.
    Beat half{"x.........x.....", "........x.......", "x.o.x.o.x.o.x.o.", "..............x."};
    std::vector<std::string> verse = {"Am", "F", "C", "G"};
    std::vector<std::string> bridge = {"Dm", "Am", "F", "E", "Dm", "Am", "E", "E"};
    Lead lead{LeadKind::Pulse, 0.5, 2400, 0.6, 0.55, 0.35};
    const std::string a = "A4.3 C5.3 E5.2 A5.4 G5.2 E5.2 | F5.6 E5.2 C5.8 | E5.3 G5.3 C6.2 B5.4 G5.4 | D5.6 B4.2 G4.8 |"
                          "A4.3 C5.3 E5.2 A5.4 B5.2 C6.2 | A5.6 G5.2 F5.8 | E5.4 G5.4 C6.4 E6.4 | D6.8 B5.8";
    const std::string b = "F5.4 A5.4 D6.4 C6.4 | C6.4 B5.2 A5.2 E5.8 | F5.4 A5.4 C6.6 A5.2 | G#5.8 B5.8 |"
                          "D6.4 F6.4 E6.4 D6.4 | C6.6 B5.2 A5.8 | B5.4 G#5.4 E5.4 G#5.4 | B5.8 E5.8";
    // Alternates full and short roots on every sixteenth, with a fifth and an octave near the end
    // of the bar.
    const std::string drive = "RrRrRrRrRrRrFrOr";
    play_drums(m, 0, 4, kit, half, &fill, 0.95);
    play_bass(m, 0, verse, drive, 0.6, 700);
    play_pads(m, 0, verse, 57, 0.7, 900);
    play_drums(m, 4, 8, kit, beat, &fill, 0.95);
    play_bass(m, 4, repeat(verse, 2), drive, 0.6, 900);
    play_melody(m, 4, a, lead, 0);
    play_drums(m, 12, 8, kit, beat, &fill, 0.95);
    play_bass(m, 12, bridge, "R-R-R-R-R-R-F-O-", 0.6, 1100);
    play_pads(m, 12, bridge, 57, 0.7, 1300);
    play_melody(m, 12, b, lead, 0);
    play_drums(m, 20, 4, kit, half, &fill, 0.85);
    play_bass(m, 20, verse, "R-------R---F---", 0.55, 600);
    play_pads(m, 20, verse, 57, 0.9, 1100);
    play_arp(m, 20, verse, 64, 2, 0.22, 0.7, false);
    play_drums(m, 24, 8, kit, beat, &fill, 0.95);
    play_bass(m, 24, repeat(verse, 2), drive, 0.6, 900);
    play_arp(m, 24, repeat(verse, 2), 64, 2, 0.14, 0.7, false);
    play_melody(m, 24, a, lead, 0);
    // A copy of the lead, quieter, brighter and left of centre, played an octave up.
    Lead octave = lead;
    octave.gain = 0.22;
    octave.pan = 0.35;
    octave.cutoff = 3200;
    play_melody(m, 24, a, octave, 12);
    const std::string c = "E5.2 E5.2 A5.2 E5.2 B5.2 E5.2 C6.4 | C6.2 A5.2 F5.2 A5.2 C6.4 A5.4 |"
                          "G5.2 E5.2 C5.2 E5.2 G5.4 C6.4 | B5.4 D6.4 G5.8 |"
                          "E5.2 E5.2 A5.2 E5.2 B5.2 E5.2 C6.4 | D6.2 C6.2 A5.2 F5.2 A5.4 C6.4 |"
                          "E6.4 D6.4 C6.4 G5.4 | B5.8 D6.8";
    play_drums(m, 32, 8, kit, beat, &fill, 0.95);
    play_bass(m, 32, bridge, "R-R-R-R-R-R-F-O-", 0.6, 1100);
    play_pads(m, 32, bridge, 57, 0.7, 1500);
    play_melody(m, 32, b, lead, 0);
    play_melody(m, 32, b, octave, 12);
    play_drums(m, 40, 8, kit, beat, &fill, 0.95);
    play_bass(m, 40, repeat(verse, 2), drive, 0.6, 1000);
    play_pads(m, 40, repeat(verse, 2), 57, 0.5, 1000);
    play_melody(m, 40, c, lead, 0);
    return m;
}

// "Cloud Drift": slow, warm and swung, F major, for a calmer climb.
Mix cloud_drift()
{
    // 88 bpm and 32 bars. Off-beat sixteenths are delayed by 0.18 of a sixteenth.
    Mix m(88, 32, 0.18);
    Kit kit{kick(), snare(0x7777u), hat(0.02, 0x1111u, 8000), hat(0.09, 0x2222u, 7000)};
    Beat beat{"x.........x.....", "........o.......", "o.oxo.oxo.oxo.ox", ""};
    Beat fill{"x.........x.....", "........o...o.oo", "o.oxo.oxo.oxo...", ""};
    Beat soft{"", "", "o.o.o.o.o.o.o.o.", ""};
    std::vector<std::string> verse = {"Fmaj7", "G", "Em7", "Am7"};
    std::vector<std::string> bridge = {"Dm7", "Gm7", "Bbmaj7", "C", "Dm7", "Gm7", "Bbmaj7", "C"};
    // A soft lead, so duty and cutoff are not used.
    Lead lead{LeadKind::Soft, 0.5, 0, 0.6, 0.55, 0.3};
    const std::string a = "A5.6 C6.2 E6.8 | D6.6 B5.2 G5.8 | G5.4 B5.4 D6.8 | C6.6 B5.2 A5.8 |"
                          "A5.4 C6.4 F6.4 E6.4 | D6.8 B5.4 D6.4 | E6.6 D6.2 B5.8 | A5.16";
    const std::string b = "F5.4 A5.4 C6.4 D6.4 | D6.6 Bb5.2 G5.8 | F5.4 A5.4 D6.8 | E6.6 D6.2 C6.8 |"
                          "A5.6 C6.2 F6.8 | F6.4 D6.4 Bb5.8 | A5.4 C6.4 D6.8 | E6.8 G5.8";
    const std::string walk = "R-----R-F-------";
    // No fill, so all four bars use the same soft pattern.
    play_drums(m, 0, 4, kit, soft, nullptr, 0.7);
    play_arp(m, 0, verse, 57, 2, 0.5, 0.4, true);
    play_pads(m, 0, verse, 53, 0.6, 900);
    play_drums(m, 4, 8, kit, beat, &fill, 0.75);
    play_bass(m, 4, repeat(verse, 2), walk, 0.55, 350);
    play_arp(m, 4, repeat(verse, 2), 57, 2, 0.42, 0.4, true);
    play_melody(m, 4, a, lead, 0);
    play_drums(m, 12, 8, kit, beat, &fill, 0.75);
    play_bass(m, 12, bridge, "R-----R-F-----O-", 0.55, 400);
    play_arp(m, 12, bridge, 57, 2, 0.42, 0.4, true);
    play_pads(m, 12, bridge, 53, 0.5, 1000);
    play_melody(m, 12, b, lead, 0);
    play_drums(m, 20, 8, kit, beat, &fill, 0.75);
    play_bass(m, 20, repeat(verse, 2), walk, 0.55, 350);
    play_arp(m, 20, repeat(verse, 2), 57, 2, 0.42, 0.4, true);
    play_pads(m, 20, repeat(verse, 2), 53, 0.5, 900);
    play_melody(m, 20, a, lead, 0);
    // A quiet copy of the lead an octave up, doubling the second verse.
    Lead high = lead;
    high.gain = 0.2;
    high.pan = 0.3;
    play_melody(m, 20, a, high, 12);
    play_drums(m, 28, 4, kit, soft, nullptr, 0.7);
    // An outro in bars 28–31 that ends on C, which leads round into the intro.
    play_arp(m, 28, {"Dm7", "Bbmaj7", "C", "C"}, 57, 2, 0.5, 0.4, true);
    play_pads(m, 28, {"Dm7", "Bbmaj7", "C", "C"}, 53, 0.7, 900);
    play_bass(m, 28, {"Dm7", "Bbmaj7", "C", "C"}, "R---------------", 0.5, 300);
    return m;
}

// ---- mastering and encoding --------------------------------------------------------------------

// Ping-pong echo of the send bus, three sixteenths apart, run round the loop until it has settled.
void add_echo(Mix& m, double feedback)
{
    // The delay is three sixteenths in samples.
    size_t d = static_cast<size_t>(std::lround(3 * m.sps));
    Wave el(m.len, 0), er(m.len, 0);
    // Reads at i - d wrap to the end of the loop. Each pass therefore picks up the tail computed
    // in the pass before, and four passes let the feedback that crosses the loop point build up.
    for (size_t pass = 0; pass < 4; pass++) {
        for (size_t i = 0; i < m.len; i++) {
            size_t j = (i + m.len - d) % m.len;
            // Left takes half the send plus the right side's feedback. Right takes the left side's
            // feedback plus 0.15 of the send, so echoes bounce between sides and shrink by
            // `feedback` each time.
            el[i] = m.echo[j] * 0.5 + er[j] * feedback;
            er[i] = el[j] * feedback + m.echo[j] * 0.15;
        }
    }
    for (size_t i = 0; i < m.len; i++) {
        // The echo is mixed in only after all passes are done.
        m.l[i] += el[i];
        m.r[i] += er[i];
    }
}

// Music peaks well below full scale so that the effects ride clearly on top of it.
std::vector<float> master(const Mix& m, double peak_db)
{
    double peak = 0;
    for (size_t i = 0; i < m.len; i++)
        peak = std::fmax(peak, std::fmax(std::fabs(m.l[i]), std::fabs(m.r[i])));
    // The gain scales the loudest sample to exactly db_gain(peak_db). A silent mix is left at gain
    // 1 instead of dividing by zero.
    double k = peak > 0 ? db_gain(peak_db) / peak : 1.0;
    // Interleaved stereo: left, then right, for each frame.
    std::vector<float> out(m.len * 2);
    for (size_t i = 0; i < m.len; i++) {
        out[2 * i] = static_cast<float>(m.l[i] * k);
        out[2 * i + 1] = static_cast<float>(m.r[i] * k);
    }
    return out;
}

// Starts oggenc on one track; the encoders run while the next track is being synthesised.
pid_t start_encoder(const std::string& wav, const std::string& ogg, const std::string& serial)
{
    // The child replaces itself with oggenc. The parent gets the child's pid back, or -1 if fork
    // failed.
    pid_t pid = fork();
    if (pid == 0) {
        // A fixed stream serial keeps the files identical from build to build.
        execlp("oggenc", "oggenc", "-Q", "-q", "3", "--serial", serial.c_str(), "-o", ogg.c_str(), wav.c_str(),
               static_cast<char*>(nullptr));
        // If exec fails, the child leaves with status 127 through _exit, without running the
        // parent's code or exit handlers.
        _exit(127);
    }
    return pid;
}

void finish_encoder(pid_t pid, const std::string& wav, const std::string& ogg)
{
    int status = 0;
    // Success needs a valid pid, a reaped child and a normal exit with status 0. A failed fork
    // (-1) counts as failure.
    bool ok = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // The WAV is deleted whether or not encoding succeeded.
    std::remove(wav.c_str());
    if (!ok) {
        std::fprintf(stderr, "cliffhop-assets: oggenc failed for %s (is vorbis-tools installed?)\n", ogg.c_str());
        std::exit(1);
    }
}

}  // namespace

void make_music(const std::string& dir)
{
    struct Track {
        const char* name;
        Mix (*compose)();
    };
    // The tracks are composed in this order and get stream serials 1, 2 and 3.
    const Track tracks[] = {{"skyward", skyward}, {"deep_rock", deep_rock}, {"cloud_drift", cloud_drift}};
    struct Encoding {
        pid_t pid;
        std::string wav, ogg;
    };
    std::vector<Encoding> encodings;
    int serial = 1;
    for (const Track& t : tracks) {
        // Each track is composed, echoed with feedback 0.38, mastered to -7 dB and written as
        // two-channel WAV before its encoder starts.
        Mix m = t.compose();
        add_echo(m, 0.38);
        std::string wav = dir + "/music/" + t.name + ".wav";
        std::string ogg = dir + "/music/" + t.name + ".ogg";
        write_wav(wav, master(m, -7.0), 2);
        encodings.push_back({start_encoder(wav, ogg, std::to_string(serial++)), wav, ogg});
    }
    // All encoders are waited for only after every track has been written, so encoding overlaps
    // synthesis.
    for (const Encoding& e : encodings)
        finish_encoder(e.pid, e.wav, e.ogg);

    // The config file is written at the top of the data folder and names the music folder on its
    // first line that is not a comment.
    std::FILE* f = std::fopen((dir + "/musicdir.cfg").c_str(), "w");
    if (f == nullptr) {
        std::fprintf(stderr, "cliffhop-assets: cannot write musicdir.cfg\n");
        std::exit(1);
    }
    std::fputs("# The folder the game picks its music from, relative to the game's folder or absolute.\n"
               "# To hear your own music, put the name of a folder holding .ogg, .mp3, .mod, .xm or .it\n"
               "# files on the first line that is not a comment, e.g. /home/me/Music (no spaces).\n"
               "music\n",
               f);
    std::fclose(f);
}
