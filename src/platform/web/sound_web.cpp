// The audio device, sound effects on mixing channels, and one streamed music track: the browser's Web Audio.
//
// The page makes the audio context when the player first presses a key or clicks (browsers keep
// sound off until then). Effects are decoded from the same WAV files as on the desktop, music
// from the same Ogg files; what plays where is kept here, the sound itself in the page.
#include "platform/sound.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <vector>
#include <emscripten.h>

namespace {

// Per-slot state; `loaded` is set only once a WAV file's bytes have been handed to the page, and
// `volume` runs 0..128, where 128 plays at full gain.
struct Slot {
    bool loaded = false;
    int volume = 128;
};
// Indexed directly by slot number, 0 .. SOUND_SLOTS - 1, which in_range checks before every
// access.
std::array<Slot, SOUND_SLOTS> slots;
// Channels at or above this count are refused by play_sound_on, and an automatic pick searches
// only from `reserved_channels` up to it.
int channel_count = SOUND_CHANNELS;
int reserved_channels = 0;
bool device_open = false;
// True from the moment the Ogg bytes are handed over, before the page has finished decoding them.
bool track_loaded = false;
// Kept across loads and frees; applied to the gain each time a track is played.
int track_volume = 128;

bool in_range(int slot)
{
    return slot >= 0 && slot < SOUND_SLOTS;
}

// A file that cannot be opened gives an empty vector, which the callers' size and header checks
// then reject.
std::vector<uint8_t> read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The page's side: a context, decoded buffers by slot, a source per channel, one music source.
EM_JS(int, web_audio_open, (), {
    if (typeof window === 'undefined') return 0;
    var A = window.cliffhopAudio;
    if (!A || !A.context) return 0;
    A.buffers = A.buffers || {};
    A.channels = A.channels || {};
    return 1;
});
// The buffer is cleared before the asynchronous decode, so a play during decoding, or after a
// failed decode, finds nothing and stays silent.
EM_JS(void, web_audio_load, (int slot, const uint8_t* data, int size), {
    var A = window.cliffhopAudio;
    var bytes = HEAPU8.slice(data, data + size).buffer;
    A.buffers[slot] = null;
    A.context.decodeAudioData(bytes).then(function(b) { A.buffers[slot] = b; }, function() {});
});
// loops < 0 repeats forever, 0 plays once, and n > 0 plays n + 1 times by looping and stopping at
// the end time; e.g. loops 2 on a 0.5 s sound stops after 1.5 s. The onended check keeps an older
// source's end from deleting the entry that replaced it.
EM_JS(void, web_audio_play, (int slot, int channel, int loops, int volume), {
    var A = window.cliffhopAudio;
    var b = A.buffers[slot];
    if (!b) return;
    var old = A.channels[channel];
    if (old) { try { old.source.stop(); } catch (e) {} }
    var source = A.context.createBufferSource();
    var gain = A.context.createGain();
    gain.gain.value = volume / 128;
    source.buffer = b;
    source.connect(gain).connect(A.context.destination);
    var entry = { source: source, slot: slot, end: Infinity };
    if (loops < 0) source.loop = true;
    else entry.end = A.context.currentTime + b.duration * (loops + 1);
    if (loops > 0) { source.loop = true; source.start(0); source.stop(entry.end); }
    else source.start(0);
    source.onended = function() { if (A.channels[channel] === entry) delete A.channels[channel]; };
    A.channels[channel] = entry;
});
// A negative channel stops every channel.
EM_JS(void, web_audio_halt, (int channel), {
    var A = window.cliffhopAudio;
    var stop = function(c) { var e = A.channels[c]; if (e) { try { e.source.stop(); } catch (x) {} delete A.channels[c]; } };
    if (channel < 0) { for (var c in A.channels) stop(c); } else stop(channel);
});
// -1 means the channel is idle; callers use it to test whether a channel is busy.
EM_JS(int, web_audio_channel_slot, (int channel), {
    var e = window.cliffhopAudio.channels[channel];
    return e ? e.slot : -1;
});
// Each load bumps a generation number, so a slower decode of an earlier track that finishes
// afterwards is dropped instead of installed.
EM_JS(void, web_music_load, (const uint8_t* data, int size), {
    var A = window.cliffhopAudio;
    if (A.music) { try { A.music.stop(); } catch (e) {} A.music = null; }
    A.track = null;
    A.trackWanted = false;
    var generation = A.trackGeneration = (A.trackGeneration || 0) + 1;
    A.context.decodeAudioData(HEAPU8.slice(data, data + size).buffer).then(function(b) {
        if (A.trackGeneration !== generation) return;
        A.track = b;
        if (A.trackWanted) A.startTrack();
    }, function() {});
    A.startTrack = function() {
        // Does nothing until the decode has finished or while a source already plays, so repeated
        // plays never stack copies.
        if (!A.track || A.music) return;
        var source = A.context.createBufferSource();
        source.buffer = A.track;
        source.loop = true;
        // One gain node is shared by every track, created by whichever call needs it first.
        A.musicGain = A.musicGain || A.context.createGain();
        A.musicGain.connect(A.context.destination);
        source.connect(A.musicGain);
        source.start(0);
        A.music = source;
    };
});
EM_JS(void, web_music_play, (int volume), {
    var A = window.cliffhopAudio;
    A.trackWanted = true;
    A.musicGain = A.musicGain || A.context.createGain();
    A.musicGain.gain.value = volume / 128;
    if (A.startTrack) A.startTrack();
});
// Clearing trackWanted also stops a decode that finishes later from starting the track.
EM_JS(void, web_music_halt, (), {
    var A = window.cliffhopAudio;
    A.trackWanted = false;
    if (A.music) { try { A.music.stop(); } catch (e) {} A.music = null; }
});
EM_JS(void, web_music_volume, (int volume), {
    var A = window.cliffhopAudio;
    A.musicGain = A.musicGain || A.context.createGain();
    A.musicGain.gain.value = volume / 128;
});

bool open_audio_device()
{
    device_open = web_audio_open() != 0;
    return device_open;
}

void close_audio_device()
{
    // The page's audio object is only touched after a successful open, since it may not exist
    // before that.
    if (device_open) {
        web_audio_halt(-1);
        web_music_halt();
    }
    device_open = false;
}

void set_mixing_channels(int count, int reserved)
{
    channel_count = std::max(count, 0);
    // e.g. set_mixing_channels(8, 10) keeps 8 reserved, which leaves no channel for automatic
    // picks.
    reserved_channels = std::clamp(reserved, 0, channel_count);
}

bool load_sound(int slot, const std::string& path)
{
    if (!in_range(slot))
        return false;
    // Cleared first, so any failure below leaves the slot unloaded with its volume back at 128.
    slots[static_cast<size_t>(slot)] = Slot{};
    const std::vector<uint8_t> bytes = read_bytes(path);
    // A WAV file begins with a 12-byte RIFF header; the size test keeps the 4-byte comparison
    // inside the data.
    if (!device_open || bytes.size() < 12 || !std::equal(bytes.begin(), bytes.begin() + 4, "RIFF"))
        return false;
    web_audio_load(slot, bytes.data(), static_cast<int>(bytes.size()));
    slots[static_cast<size_t>(slot)].loaded = true;
    return true;
}

bool sound_loaded(int slot)
{
    return in_range(slot) && slots[static_cast<size_t>(slot)].loaded;
}

void free_sounds()
{
    if (device_open)
        web_audio_halt(-1);
    slots = {};
}

void play_sound_on(int slot, int channel, int loops)
{
    if (!sound_loaded(slot) || channel >= channel_count)
        return;
    if (channel < 0) {
        // Takes the first idle channel at or above the reserved ones; the loop ends once one is
        // found. With all of them busy, nothing plays and nothing is cut off.
        for (int c = reserved_channels; c < channel_count && channel < 0; c++)
            if (web_audio_channel_slot(c) < 0)
                channel = c;
        if (channel < 0)
            return;
    }
    // An explicit channel may be a reserved one; whatever plays there is stopped and replaced.
    web_audio_play(slot, channel, loops, slots[static_cast<size_t>(slot)].volume);
}

void halt_channel(int channel)
{
    if (device_open)
        web_audio_halt(channel);
}

void set_sound_volume(int slot, int volume)
{
    // Affects later plays only; sounds already playing keep their gain.
    if (sound_loaded(slot))
        slots[static_cast<size_t>(slot)].volume = std::clamp(volume, 0, 128);
}

int sound_volume(int slot)
{
    return sound_loaded(slot) ? slots[static_cast<size_t>(slot)].volume : 0;
}

int channels_playing(int channel)
{
    if (!device_open)
        return 0;
    if (channel >= 0)
        return web_audio_channel_slot(channel) >= 0 ? 1 : 0;
    int n = 0;
    // With a negative channel, counts the busy channels below channel_count.
    for (int c = 0; c < channel_count; c++)
        n += web_audio_channel_slot(c) >= 0 ? 1 : 0;
    return n;
}

int channel_sound(int channel)
{
    return device_open ? web_audio_channel_slot(channel) : -1;
}

int mixing_channel_count()
{
    return channel_count;
}

bool load_music(const std::string& path)
{
    // Freed first, so a failed load leaves no track behind.
    free_music();
    if (!device_open || !music_file_playable(path))
        return false;
    const std::vector<uint8_t> bytes = read_bytes(path);
    web_music_load(bytes.data(), static_cast<int>(bytes.size()));
    // Set before decoding ends; play requests made meanwhile start the track once the decode
    // completes.
    track_loaded = true;
    return true;
}

void free_music()
{
    if (track_loaded)
        web_music_halt();
    track_loaded = false;
}

bool music_loaded()
{
    return track_loaded;
}

void play_music_looping()
{
    if (track_loaded)
        web_music_play(track_volume);
}

void halt_music()
{
    if (track_loaded)
        web_music_halt();
}

bool music_playing()
{
    // Reports that play was asked for and not halted, which can be true before the decoded track
    // is audible.
    return track_loaded && EM_ASM_INT({ return window.cliffhopAudio.trackWanted ? 1 : 0; }) != 0;
}

void set_music_volume(int volume)
{
    track_volume = std::clamp(volume, 0, 128);
    // Stored even while the device is closed; the next play applies it.
    if (device_open)
        web_music_volume(track_volume);
}

int music_volume()
{
    return track_volume;
}

bool music_file_playable(const std::string& path)
{
    // The browsers the page is for decode Ogg Vorbis; the game's own music is made as Ogg files.
    std::ifstream in(path, std::ios::binary);
    char head[4] = {};
    // A file shorter than 4 bytes, or one that cannot be opened, fails the read and counts as not
    // playable.
    return in.read(head, 4) && std::equal(head, head + 4, "OggS");
}
